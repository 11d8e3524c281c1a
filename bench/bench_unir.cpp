// Merge benchmark: the merge job's Ghostscript run in this process against the same vector
// run by the `gs` program. Prints the medians and their ratio.
//
//   build/bin/bench_unir [runs]

#include "core/ghostscript/GhostscriptRun.h"
#include "core/ghostscript/PdfA.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/jobs/untUnir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Writes a PDF of `pages` text pages with Ghostscript itself.
void makeInput(const QString& path, int pages, const char* label)
{
    QString ps = QStringLiteral("/Helvetica findfont 14 scalefont setfont ");
    for (int p = 1; p <= pages; ++p) {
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QStringList inputs = {dir.filePath("a.pdf"), dir.filePath("b.pdf"),
                                dir.filePath("c.pdf")};
    makeInput(inputs[0], 20, "Alfa");
    makeInput(inputs[1], 35, "Beta");
    makeInput(inputs[2], 10, "Gama");
    const QString def = writePdfaDefinition(dir.path());

    for (bool pdfa : {false, true}) {
        std::vector<double> lib, proc;
        for (int i = 0; i < runs; ++i) {
            const QString out = dir.filePath(QStringLiteral("lib.pdf"));
            QElapsedTimer t;
            t.start();
            const auto outcome = runGhostscriptToPdf(
                [&](const QString& temp) { return vetorUnir(temp, inputs, pdfa, def); }, out, 65);
            lib.push_back(double(t.nsecsElapsed()) / 1e6);
            if (!outcome.ok) {
                std::fprintf(stderr, "falhou: %s\n", qPrintable(outcome.reason));
                return 1;
            }

            QStringList args;
            for (const auto& a : vetorUnir(dir.filePath("proc.pdf"), inputs, pdfa, def))
                args << QString::fromStdString(a);
            args.removeFirst();
            t.restart();
            QProcess gs;
            gs.start(QStringLiteral("gs"), args);
            gs.waitForFinished(-1);
            proc.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const double l = median(lib), p = median(proc);
        std::printf("unir 3 arquivos, 65 paginas, PDF/A %s: biblioteca %.1f ms (com verificacao), "
                    "processo gs %.1f ms, razao %.2f\n",
                    pdfa ? "sim" : "nao", l, p, l / p);
    }
    return 0;
}
