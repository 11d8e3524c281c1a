// Split of a 400-page file by every page: the split job with its joins side by side, the same
// job with one run after another (the same vectors, in this process), and
// `qpdf --split-pages`. Prints the medians and the ratios.
//
// Usage: bench_dividir [repetitions] [pages] (defaults 3 and 400). The joins and the page split
// alternate, so a machine whose speed drifts weighs on both.

#include "BenchTiming.h"
#include "QuietHost.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/ghostscript/SideBySide.h"
#include "core/jobs/untDividir.h"
#include "core/pdf/PdfInspection.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void emptyFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

int partsIn(const QString& folder)
{
    return int(QDir(folder).entryList({"*-Parte*.pdf"}, QDir::Files).size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int pages = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    QTemporaryDir dir;
    const QString input = dir.filePath("Entrada.pdf");
    const auto made = runGhostscript(
        {"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite", gsOutputFileArg(input), "-c",
         "/Helvetica findfont 24 scalefont setfont 1 1 " + std::to_string(pages) +
             " { 72 720 moveto (Pagina ) show 6 string cvs show showpage } for"});
    if (inspectPdf(input).pages != pages) {
        std::fprintf(stderr, "could not make the input: %s\n", qPrintable(made.output));
        return 1;
    }
    const QString work = dir.filePath("Temp");
    const QString out = dir.filePath("partes") + "/";
    std::printf("Split of a %d-page file by every page (median of %d; load %s; %d runs at once)\n",
                pages, reps, qPrintable(machineLoad()), runsAtOnce());

    const double qpdf = medianSeconds(reps, [&] {
        emptyFolder(out);
        QProcess p;
        p.start("qpdf", {"--split-pages=1", input, out + "Entrada-Parte%d.pdf"});
        return p.waitForFinished(-1) && p.exitCode() == 0 && partsIn(out) == pages;
    });
    const auto job = [&](int width) {
        return [&, width] {
            setRunsAtOnce(width);
            QuietHost host;
            emptyFolder(work);
            emptyFolder(out);
            SplitRequest p;
            p.inputFile = input;
            p.outDrct = out;
            p.modo = SplitRequest::Modo::Paginas;
            p.pdfa = false;
            p.diretorio = work;
            TDividir dividir(host, p);
            JobUi ui(host, nullptr);
            const JobReport r = dividir.DividePdf(ui, out, input, work, false, true);
            setRunsAtOnce(0);
            return r.succeeded() && partsIn(out) == pages;
        };
    };
    const auto [sideBySide, oneByOne] = medianSecondsInTurn(reps, job(0), job(1));
    std::printf("qpdf --split-pages:               %8.2f s\n", qpdf);
    std::printf("split job, runs one after another: %8.2f s\n", oneByOne);
    std::printf("split job, runs side by side:      %8.2f s\n", sideBySide);
    std::printf("side by side / one after another = %.2f (target <= 0.60)\n",
                sideBySide / oneByOne);
    std::printf("side by side / qpdf = %.1f, one after another / qpdf = %.1f\n", sideBySide / qpdf,
                oneByOne / qpdf);
    return 0;
}
