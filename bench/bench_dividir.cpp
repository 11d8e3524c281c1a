// Split of a 200-page file by every page: the split job against the same Ghostscript vectors run
// as `gs` processes, and against `qpdf --split-pages`. Prints seconds and ratios.
//
// Usage: bench_dividir [repetitions] (default 1; the best time of each is kept)

#include "QuietHost.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/ghostscript/PdfA.h"
#include "core/jobs/untDividir.h"
#include "core/pdf/PdfInspection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

constexpr int kPages = 200;

bool runProcess(const QString& program, const std::vector<std::string>& args)
{
    QStringList list;
    for (size_t i = 1; i < args.size(); ++i) // the first element names the program
        list << QString::fromStdString(args[i]);
    QProcess p;
    p.start(program, list);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void emptyFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

double best(int reps, const std::function<bool()>& once)
{
    double bestSeconds = 1e30;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        if (!once()) {
            std::fprintf(stderr, "run failed\n");
            return -1;
        }
        bestSeconds = std::min(bestSeconds, t.nsecsElapsed() / 1e9);
    }
    return bestSeconds;
}

int partsIn(const QString& folder)
{
    return int(QDir(folder).entryList({"*-Parte*.pdf"}, QDir::Files).size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    QTemporaryDir dir;
    const QString input = dir.filePath("Entrada.pdf");
    const auto made = runGhostscript(
        {"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite", gsOutputFileArg(input), "-c",
         "/Helvetica findfont 24 scalefont setfont 1 1 " + std::to_string(kPages) +
             " { 72 720 moveto (Pagina ) show 6 string cvs show showpage } for"});
    if (inspectPdf(input).pages != kPages) {
        std::fprintf(stderr, "could not make the input: %s\n", qPrintable(made.output));
        return 1;
    }
    const QString work = dir.filePath("Temp");
    const QString out = dir.filePath("partes") + "/";

    std::printf("Split of a %d-page file by every page (best of %d)\n", kPages, reps);
    const double qpdf = best(reps, [&] {
        emptyFolder(out);
        QProcess p;
        p.start("qpdf", {"--split-pages=1", input, out + "Entrada-Parte%d.pdf"});
        return p.waitForFinished(-1) && p.exitCode() == 0 &&
               QDir(out).entryList(QDir::Files).size() == kPages;
    });
    std::printf("qpdf --split-pages:                 %8.2f s\n", qpdf);
    for (bool pdfa : {false, true}) {
        QuietHost host;
        const double job = best(reps, [&] {
            emptyFolder(work);
            emptyFolder(out);
            SplitRequest p;
            p.inputFile = input;
            p.outDrct = out;
            p.modo = SplitRequest::Modo::Paginas;
            p.pdfa = pdfa;
            p.diretorio = work;
            TDividir dividir(host, p);
            JobUi ui(host, nullptr);
            const JobReport r = dividir.DividePdf(ui, out, input, work, pdfa, true);
            return r.succeeded() && partsIn(out) == kPages;
        });

        QTemporaryDir defDir;
        const QString def = pdfa ? writePdfaDefinition(defDir.path()) : QString();
        const double processes = best(reps, [&] {
            emptyFolder(work);
            emptyFolder(out);
            const QString key = GeraKey();
            if (!runProcess("gs", vetorPaginas(input, work, key)))
                return false;
            const PlanoDividir plano = agruparPorQuantidade(kPages, 1);
            for (const auto& parte : plano.partes) {
                QStringList pages;
                for (int pg : parte.paginas)
                    pages << arquivoPagina(work, key, pg);
                const QString name = nomeParte(out, input, parte.tipo, parte.numero);
                const auto v = parte.ultima ? vetorJuntarUltimaParte(name, pages, pdfa, def)
                                            : vetorJuntarParte(name, pages, pdfa, def);
                if (!runProcess("gs", v))
                    return false;
            }
            return partsIn(out) == kPages;
        });

        std::printf("%s\n", pdfa ? "PDF/A parts:" : "plain parts:");
        std::printf("  split job (libgs in process): %8.2f s\n", job);
        std::printf("  same vectors as gs processes: %8.2f s   job/processes = %.2f\n", processes,
                    job / processes);
        std::printf("  job/qpdf = %.1f\n", job / qpdf);
    }

    return 0;
}
