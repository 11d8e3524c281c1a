// The split job against the bare tools, timed in turn (job, tool, job, tool, ...) so that a
// machine whose speed drifts weighs on both, on a text file of `pages` pages made on the spot:
// - every page without PDF/A against the bare page run `gs -sDEVICE=pdfwrite -o p%05d.pdf`
//   and against `qpdf --split-pages`;
// - every page with PDF/A against one whole-file `gs -dPDFA=2` conversion;
// - every 10 pages and odd/even pages without PDF/A against the bare page run;
// - by size (1 MB, PDF/A) against one `gs` merge of the file, with the largest part.
// Prints the medians and the ratios.
//
// Usage: bench_dividir [repetitions] [pages] (defaults 3 and 400)
//        bench_dividir --entrada FILE PAGES   (only writes the input, for timing the programs)

#include "BenchTiming.h"
#include "QuietHost.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/ghostscript/PdfA.h"
#include "core/jobs/untDividir.h"
#include "core/pdf/PdfInspection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void emptyFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

QStringList partsIn(const QString& folder)
{
    return QDir(folder).entryList({"*-Parte*.pdf"}, QDir::Files);
}

// A text file: each page a heading and 40 lines of text in Times.
bool makeInput(const QString& input, int pages)
{
    const auto made = runGhostscript(
        {"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite", gsOutputFileArg(input), "-c",
         "/Times-Roman findfont 11 scalefont setfont 1 1 " + std::to_string(pages) +
             " { 72 760 moveto (Processo folha ) show dup 6 string cvs show"
             " 1 1 40 { 72 exch 16 mul 740 exch sub moveto"
             " (Considerando o disposto no artigo, o requerente apresenta os documentos.) show"
             " } for pop showpage } for"});
    if (inspectPdf(input).pages == pages)
        return true;
    std::fprintf(stderr, "could not make the input: %s\n", qPrintable(made.output));
    return false;
}

bool runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QString(argv[1]) == "--entrada")
        return makeInput(QString::fromLocal8Bit(argv[2]), std::max(1, std::atoi(argv[3]))) ? 0 : 1;
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int pages = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    QTemporaryDir dir;
    const QString input = dir.filePath("Entrada.pdf");
    if (!makeInput(input, pages))
        return 1;
    const QString work = dir.filePath("Temp");
    const QString out = dir.filePath("partes") + "/";
    const QString bare = dir.filePath("gs") + "/";
    const QString def = writePdfaDefinition(dir.filePath("def"));
    std::printf("Split of a %d-page file (%lld bytes; median of %d; load %s)\n", pages,
                QFileInfo(input).size(), reps, qPrintable(machineLoad()));

    qint64 largest = 0;
    const auto job = [&](SplitRequest::Modo modo, int regra, int n, bool pdfa) {
        return [&, modo, regra, n, pdfa] {
            QuietHost host;
            emptyFolder(work);
            emptyFolder(out);
            SplitRequest p;
            p.inputFile = input;
            p.outDrct = out;
            p.modo = modo;
            p.modopaginas = regra;
            p.paginasporarquivo = n;
            p.tamanho = 1;
            p.pdfa = pdfa;
            p.diretorio = work;
            TDividir dividir(host, p);
            JobUi ui(host, nullptr);
            const JobReport r =
                dividir.DividePdf(ui, out, input, work, pdfa, modo == SplitRequest::Modo::Paginas);
            for (const auto& f : partsIn(out))
                largest = std::max(largest, QFileInfo(out + f).size());
            return r.succeeded() && !partsIn(out).isEmpty();
        };
    };
    const auto pageRun = [&] {
        emptyFolder(bare);
        return runTool("gs", {"-q", "-sDEVICE=pdfwrite", "-o", bare + "p%05d.pdf", input});
    };
    const auto pdfaConversion = [&] {
        emptyFolder(bare);
        return runTool("gs",
                       {"-q", "-dPDFA=2", "-dPDFACompatibilityPolicy=1",
                        "-sColorConversionStrategy=RGB", "-sDEVICE=pdfwrite",
                        "--permit-file-read=" + QFileInfo(pdfaIccProfile()).absolutePath() + "/",
                        "-o", bare + "a.pdf", def, input});
    };
    const auto merge = [&] {
        emptyFolder(bare);
        return runTool("gs", {"-q", "-sDEVICE=pdfwrite", "-o", bare + "m.pdf", input});
    };
    const auto qpdf = [&] {
        emptyFolder(bare);
        return runTool("qpdf", {"--split-pages=1", input, bare + "Entrada-Parte%d.pdf"});
    };
    const auto row = [&](const char* what, const std::function<bool()>& a, const char* tool,
                         const std::function<bool()>& b) {
        const auto [ta, tb] = medianSecondsInTurn(reps, a, b);
        std::printf("%-34s %8.2f s   %-24s %8.2f s   ratio %.2f\n", what, ta, tool, tb, ta / tb);
    };
    using M = SplitRequest::Modo;
    row("every page", job(M::Paginas, kCadaPagina, 1, false), "gs page run", pageRun);
    row("every page", job(M::Paginas, kCadaPagina, 1, false), "qpdf --split-pages", qpdf);
    row("every page, PDF/A", job(M::Paginas, kCadaPagina, 1, true), "gs PDF/A conversion",
        pdfaConversion);
    row("every 10 pages", job(M::Paginas, kCadaNPaginas, 10, false), "gs page run", pageRun);
    row("odd and even pages", job(M::Paginas, kParesImpares, 0, false), "gs page run", pageRun);
    largest = 0;
    row("by size, 1 MB, PDF/A", job(M::Tamanho, 0, 0, true), "gs merge", merge);
    std::printf("largest part by size: %lld bytes (limit 1000000)\n", largest);
    return 0;
}
