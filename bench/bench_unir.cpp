// Merge benchmark: 20 files merged by the merge job (each input opened once, the run, the check
// of the output) and by its Ghostscript run with the output check alone, against the same
// vector run by the `gs` program. Prints the medians and their ratios.
//
//   build/bin/bench_unir [runs]
//
// One merge of 20 files of 40 pages (800 pages, each page with a bookmark and a link to the
// next page) by the job's Ghostscript run and output check, with the carrying of bookmarks,
// links and attachments ("com") or without it ("sem"), for farm-bench to time one against the
// other; the inputs are written into PASTA on the first call:
//
//   build/bin/bench_unir --estrutura PASTA com|sem [pdfa]

#include "BenchTiming.h"
#include "QuietHost.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/ghostscript/PdfA.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/jobs/untUnir.h"
#include "core/pdf/CarriedStructure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Writes a PDF of `pages` text pages with Ghostscript itself; with `marks`, each page has a
// bookmark and a link to the next page.
void makeInput(const QString& path, int pages, const char* label, bool marks = false)
{
    QString ps = QStringLiteral("/Helvetica findfont 14 scalefont setfont ");
    for (int p = 1; p <= pages; ++p) {
        if (marks)
            ps += QStringLiteral("[/Title (Pagina %1) /Page %1 /OUT pdfmark "
                                 "[/Rect [72 40 300 60] /Border [0 0 0] /Page %2 /Subtype /Link "
                                 "/ANN pdfmark ")
                      .arg(p)
                      .arg(p % pages + 1);
        for (int line = 0; line < 40; ++line)
            ps += QStringLiteral("72 %1 moveto (%2 pagina %3 linha %4 texto de exemplo para medir) "
                                 "show ")
                      .arg(760 - line * 17)
                      .arg(QString::fromLatin1(label))
                      .arg(p)
                      .arg(line);
        ps += QStringLiteral("showpage ");
    }
    QFile psFile(path + QStringLiteral(".ps"));
    psFile.open(QIODevice::WriteOnly);
    psFile.write(ps.toLatin1());
    psFile.close();
    runGhostscript({"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite", gsOutputFileArg(path),
                    psFile.fileName().toStdString()});
}

} // namespace

// One merge of the 800-page inputs in `pasta` (written when missing), with or without the
// carrying of their structure.
int mergeOnce(const QString& pasta, bool carry, bool pdfa)
{
    QStringList inputs;
    std::vector<int> pages;
    for (int f = 0; f < 20; ++f) {
        inputs << QDir(pasta).filePath(QStringLiteral("marcado%1.pdf").arg(f));
        pages.push_back(40);
        if (!QFile::exists(inputs.last()))
            makeInput(inputs.last(), 40, "Parte", true);
    }
    QTemporaryDir defDir;
    const QString def = pdfa ? writePdfaDefinition(defDir.path()) : QString();
    const auto sources = mergedSources(inputs, pages);
    const QString out = QDir(pasta).filePath(QStringLiteral("unido.pdf"));
    const GsOutcome outcome = runGhostscriptToPdf(
        [&](const QString& temp) { return vetorUnir(temp, inputs, pdfa, def); }, out, 800, {},
        [&](const QString& temp) {
            if (!carry)
                return;
            QElapsedTimer t;
            t.start();
            const CarryResult r = carryStructure(sources, temp, pdfa);
            std::printf("carrying: %.1f ms%s\n", double(t.nsecsElapsed()) / 1e6,
                        r.failure.isEmpty() ? "" : " (failed)");
        });
    return outcome.ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--estrutura") == 0)
        return mergeOnce(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "com") == 0,
                         argc > 4 && qstrcmp(argv[4], "pdfa") == 0);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    QStringList inputs;
    int pages = 0;
    for (int f = 0; f < 20; ++f) {
        inputs << dir.filePath(QStringLiteral("entrada%1.pdf").arg(f));
        const int n = 5 + (f % 4) * 5; // 5 to 20 pages
        makeInput(inputs.last(), n, "Parte");
        pages += n;
    }
    const QString def = writePdfaDefinition(dir.path());
    std::printf("Merge of 20 files, %d pages (median of %d; load %s)\n", pages, runs,
                qPrintable(machineLoad()));

    for (bool pdfa : {false, true}) {
        const QString out = dir.filePath(QStringLiteral("unido.pdf"));
        QuietHost host;
        const double job = medianSeconds(runs, [&] {
            TUnir unir(host, MergeRequest{inputs, out, pdfa});
            JobUi ui(host, nullptr);
            return unir.JuntaPdfs(ui, out, inputs, pdfa).succeeded();
        });
        const double run = medianSeconds(runs, [&] {
            return runGhostscriptToPdf(
                       [&](const QString& temp) { return vetorUnir(temp, inputs, pdfa, def); }, out,
                       pages)
                .ok;
        });
        const double proc = medianSeconds(runs, [&] {
            QStringList args;
            for (const auto& a :
                 vetorUnir(dir.filePath(QStringLiteral("proc.pdf")), inputs, pdfa, def))
                args << QString::fromStdString(a);
            args.removeFirst();
            QProcess gs;
            gs.start(QStringLiteral("gs"), args);
            return gs.waitForFinished(-1) && gs.exitCode() == 0;
        });
        std::printf("PDF/A %s: job %.3f s, run with check %.3f s, gs process %.3f s; "
                    "job/gs = %.2f, run/gs = %.2f (target <= 0.95)\n",
                    pdfa ? "sim" : "nao", job, run, proc, job / proc, run / proc);
    }
    return 0;
}
