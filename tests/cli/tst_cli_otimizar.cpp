// zolvane-cli otimizar, run as a user would: levels, PDF/A switch, -d, refusals, exit codes.

#include "Fixtures.h"
#include "core/jobs/SizeText.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

fixtures::ToolResult cli(const QStringList& args)
{
    return fixtures::runTool(fixtures::binPath("zolvane-cli"), args);
}

TEST(CliOtimizar, WritesBesideTheInputsOrIntoTheFolder)
{
    QTemporaryDir dir;
    // The space in one name and the upper-case .PDF extension in the other check that each output
    // keeps the input's base name exactly as given and still ends in "-Otimizado.pdf".
    const QString a = dir.filePath("um arquivo.pdf"), scan = dir.filePath("Scan.PDF");
    fixtures::makePdf(a, 2, "Um");
    fixtures::makePdf(scan, 1, "Scan");

    // With no -d each output goes into the folder of its own input, and PDF/A is on by default,
    // which the pdfaid check below relies on.
    const auto beside = cli({"otimizar", "--nivel", "medio", a, scan});
    EXPECT_EQ(beside.exitCode, 0) << beside.err.toStdString();
    EXPECT_EQ(fixtures::pdfinfoPages(dir.filePath("um arquivo-Otimizado.pdf")), 2);
    EXPECT_EQ(fixtures::pdfinfoPages(dir.filePath("Scan-Otimizado.pdf")), 1);
    EXPECT_TRUE(fixtures::runTool("pdfinfo", {"-meta", dir.filePath("Scan-Otimizado.pdf")})
                    .out.contains("pdfaid:part='2'"));
    // The outputs on standard output; small text files only grow by the conversion to
    // PDF/A, and standard error says so.
    EXPECT_EQ(beside.out, dir.filePath("um arquivo-Otimizado.pdf") + "\n" +
                              dir.filePath("Scan-Otimizado.pdf") + "\n");
    // maior is the tail of the warning printed once for each output that came out larger; both
    // warnings come before both size lines on standard error.
    const QString maior =
        ": ficou maior que o original (a conversão para PDF/A acrescenta dados ao arquivo)\n";
    // Then each file's size before and after.
    const auto tamanho = [&](const QString& in, const QString& out) {
        // The expected size line is built with textoReducao from the real sizes on disk, so the
        // test follows that function's wording instead of fixing numbers.
        return "zolvane-cli: " + out + ": " +
               textoReducao({in, out, QFileInfo(in).size(), QFileInfo(out).size()}) + "\n";
    };
    EXPECT_EQ(beside.err, "zolvane-cli: " + dir.filePath("um arquivo-Otimizado.pdf") + maior +
                              "zolvane-cli: " + dir.filePath("Scan-Otimizado.pdf") + maior +
                              tamanho(a, dir.filePath("um arquivo-Otimizado.pdf")) +
                              tamanho(scan, dir.filePath("Scan-Otimizado.pdf")));
    // The reduction text itself must also say that the file grew, not only the separate warning.
    EXPECT_TRUE(beside.err.contains("maior)")) << beside.err.toStdString();

    const QString pasta = dir.filePath("saída");
    QDir().mkpath(pasta);
    // --sem-pdfa together with -d writes into the given folder without the PDF/A metadata, which
    // the pdfinfo -meta check confirms.
    const auto into = cli({"otimizar", "--sem-pdfa", "-d", pasta, a});
    EXPECT_EQ(into.exitCode, 0) << into.err.toStdString();
    EXPECT_EQ(into.out, pasta + "/um arquivo-Otimizado.pdf\n");
    EXPECT_FALSE(fixtures::runTool("pdfinfo", {"-meta", pasta + "/um arquivo-Otimizado.pdf"})
                     .out.contains("pdfaid"));
}

TEST(CliOtimizar, RefusalsAndFailures)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf");
    fixtures::makePdf(a, 1);
    fixtures::makeLockedPdf(a, dir.filePath("trancado.pdf"));
    // Each case pairs arguments with an exit code and a fragment of standard error: 2 when the
    // command line or an input is refused before any work, 1 when the job fails while writing.
    const struct
    {
        QStringList args;
        int exit;
        const char* message;
    } cases[] = {
        {{"otimizar"}, 2, "Informe um ou mais arquivos PDFs para serem convertidos !"},
        {{"otimizar", "--nivel", "enorme", a}, 2, "alto, medio ou baixo"},
        {{"otimizar", "--nivel"}, 2, "alto, medio ou baixo"},
        {{"otimizar", "--rapido", a}, 2, "Opção desconhecida: --rapido"},
        {{"otimizar", a, dir.filePath("trancado.pdf")}, 2, "está bloqueado por senha"},
        {{"otimizar", "-d", dir.filePath("nao/existe"), a},
         1,
         "não foi possível gravar o arquivo de destino"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exit);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    // None of the refused or failed runs may leave an output beside the input.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a-Otimizado.pdf")));
    // --help is not a refusal and exits 0.
    EXPECT_EQ(cli({"otimizar", "--help"}).exitCode, 0);
}

} // namespace
