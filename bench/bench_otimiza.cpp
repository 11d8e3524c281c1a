// Optimise benchmark: the output size of each input at every reduction setting, with and
// without PDF/A, against the input's size, and the time of each run. Runs the optimise job's
// own work method in this process.
//
//   build/bin/bench_otimiza [--escanear ORIGEM.pdf] [--fotos IMAGEM.jpg...] [ENTRADA.pdf...]
//   build/bin/bench_otimiza --lado-a-lado [repetições]
//
// --lado-a-lado times the job on 8 files (made here, 40 text pages each) with its runs side by
// side against one after another (medians) and prints the ratio.
// --escanear makes a "scanned pages" PDF first: the first 8 pages of ORIGEM rendered at 300 dpi
// as greyscale JPEG (quality 85) and joined by the images job, as a scanner would deliver them.
// --fotos makes a PDF of the given JPEG photographs with the images job.

#include "BenchTiming.h"
#include "QuietHost.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/ghostscript/SideBySide.h"
#include "core/jobs/untConverterJPG.h"
#include "core/jobs/untOtimiza.h"
#include "core/pdf/PdfInspection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Runs the images job's joining method in this process, with `work` as its work folder. Returns
// `out` when the report lists no failures and an empty string otherwise; callers skip an empty
// result.
QString imagesToPdf(const QStringList& jpegs, const QString& out, const QString& work)
{
    QuietHost host;
    JobUi ui(host, nullptr);
    TconverterJPG job(host, ImagesRequest{jpegs, out, true, work});
    const JobReport r = job.JuntaJPGs(ui, out, jpegs, true);
    if (!r.failures.isEmpty()) {
        std::fprintf(stderr, "falha: %s\n", qPrintable(r.failures.first().reason));
        return {};
    }
    return out;
}

QString scannedPdf(const QString& source, const QString& folder)
{
    const QString pages = folder + QStringLiteral("/scan");
    QDir().mkpath(pages);
    // Ghostscript writes one greyscale JPEG per page into folder/scan, named p01.jpg, p02.jpg and
    // so on, for at most the first 8 pages.
    runGhostscript(
        {"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=jpeggray", "-r300", "-dJPEGQ=85",
         "-dLastPage=8",
         gsOutputFilePatternArg(pages + QStringLiteral("/p"), QStringLiteral("%02d.jpg")),
         source.toStdString()});
    QStringList jpegs;
    // Sorting by name keeps page order because the numbers are zero-padded (p02 before p10).
    for (const auto& f : QDir(pages).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        jpegs << pages + QLatin1Char('/') + f;
    return imagesToPdf(jpegs, folder + QStringLiteral("/escaneado.pdf"), folder + "/w1");
}

int sideBySide(int reps, const QString& folder)
{
    QStringList inputs;
    // Each file has 40 pages of 46 lines (0 to 45), starting at y=700 and 14 points apart; a file
    // whose page count is not 40 ends the bench with exit code 1.
    for (int f = 1; f <= 8; ++f) {
        inputs << folder + QStringLiteral("/entrada%1.pdf").arg(f);
        runGhostscript({"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite",
                        gsOutputFileArg(inputs.last()), "-c",
                        "/Helvetica findfont 12 scalefont setfont 1 1 40 { 0 1 45 { 700 exch 14 "
                        "mul sub 60 exch moveto (Arquivo " +
                            std::to_string(f) +
                            " texto de exemplo para medir a compactacao) show } for showpage } "
                            "for"});
        if (TotalPaginasPDF(inputs.last()) != 40) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(inputs.last()));
            return 1;
        }
    }
    const QString out = folder + QStringLiteral("/saida");
    QuietHost host;
    JobUi ui(host, nullptr);
    // Each run sets how many runs go at once, empties the output folder, optimises all eight files
    // and sets the width back to 0; it counts as good only when the job succeeds and writes one
    // output per input. Width 0 is timed as side by side, width 1 as one after another.
    const auto job = [&](int width) {
        return [&, width] {
            setRunsAtOnce(width);
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            TOtimiza otimiza(host, OptimizeRequest{inputs, false, false, 0, out});
            const JobReport r = otimiza.OtimizaPdfs(ui, inputs, false, false, 0);
            setRunsAtOnce(0);
            return r.succeeded() && r.written.size() == inputs.size();
        };
    };
    std::printf(
        "Optimise 8 files of 40 pages (median of 2 blocks of %d; load %s; %d runs at once)\n", reps,
        qPrintable(machineLoad()), runsAtOnce());
    // Blocks in the order a, b, b, a, each after one run that is not counted, so each mode gets
    // 2×reps timed runs.
    const auto [side, one] = medianSecondsInBlocks(reps, job(0), job(1));
    std::printf("one after another: %.2f s\nside by side:      %.2f s\n", one, side);
    std::printf("side by side / one after another = %.2f (target <= 0.60)\n", side / one);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (argc > 1 && QByteArray(argv[1]) == "--lado-a-lado")
        return sideBySide(argc > 2 ? std::max(1, std::atoi(argv[2])) : 3, dir.path());
    QStringList inputs;
    QStringList photos;
    QString scanSource;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // --fotos takes the following arguments as photos until one starts with "--" or ends in
        // .pdf (any case): "--fotos a.jpg b.jpg x.pdf" gives two photos, and x.pdf becomes an
        // input.
        if (args[i] == QLatin1String("--escanear") && i + 1 < args.size())
            scanSource = args[++i];
        else if (args[i] == QLatin1String("--fotos"))
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")) &&
                   !args[i + 1].endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                photos << QFileInfo(args[++i]).absoluteFilePath();
        else
            inputs << QFileInfo(args[i]).absoluteFilePath();
    }
    // Made PDFs go after the named inputs, and only when making them worked.
    if (!scanSource.isEmpty())
        if (const QString s = scannedPdf(scanSource, dir.path()); !s.isEmpty())
            inputs << s;
    if (!photos.isEmpty())
        if (const QString s = imagesToPdf(photos, dir.filePath(QStringLiteral("fotos.pdf")),
                                          dir.filePath(QStringLiteral("w2")));
            !s.isEmpty())
            inputs << s;
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "Uso: bench_otimiza [--escanear ORIGEM.pdf] [--fotos IMAGEM.jpg...] "
                             "[ENTRADA.pdf...]\n");
        return 2;
    }

    // Each row is a label, the box flag and the level passed to the job; the first row turns the
    // box off.
    const struct
    {
        const char* name;
        bool box;
        int level;
    } settings[] = {{"/default", false, 0},
                    {"Alto (/screen)", true, 0},
                    {"Médio (/ebook)", true, 1},
                    {"Baixo (/printer)", true, 2}};
    QuietHost host;
    JobUi ui(host, nullptr);
    std::printf("| entrada | páginas | tamanho | ajuste | PDF/A | saída | saída/entrada | ms |\n");
    std::printf("|---|---:|---:|---|---|---:|---:|---:|\n");
    // Each input gets 4 settings × 2 PDF/A choices = 8 runs, each one a table row.
    for (const auto& input : inputs) {
        const qint64 inSize = QFileInfo(input).size();
        for (const auto& s : settings) {
            for (bool pdfa : {false, true}) {
                const QString out = dir.filePath(QStringLiteral("out"));
                // The output folder is emptied before each run, so the size read below belongs to
                // this run's file.
                QDir(out).removeRecursively();
                QDir().mkpath(out);
                TOtimiza job(host, OptimizeRequest{{input}, s.box, pdfa, s.level, out});
                QElapsedTimer t;
                t.start();
                const JobReport r = job.OtimizaPdfs(ui, {input}, s.box, pdfa, s.level);
                // Only the job's work method is timed, not the folder setup or the size reads.
                const qint64 ms = t.elapsed();
                const QString written =
                    nomeArquivoSaida(input, out, QStringLiteral("-Otimizado.pdf"));
                // A failed run shows -1 as its size, which also makes its ratio negative.
                const qint64 outSize = r.succeeded() ? QFileInfo(written).size() : -1;
                std::printf("| %s | %d | %lld | %s | %s | %lld | %.2f%s | %lld |\n",
                            qPrintable(QFileInfo(input).fileName()), TotalPaginasPDF(input), inSize,
                            s.name, pdfa ? "sim" : "não", outSize, double(outSize) / double(inSize),
                            outSize > inSize ? " (maior)" : "", ms);
            }
        }
    }
    return 0;
}
