// zolvane-cli: help texts, exit statuses and the merge subcommand, run as a user would.

#include "Fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

fixtures::ToolResult cli(const QStringList& args)
{
    return fixtures::runTool(fixtures::binPath("zolvane-cli"), args);
}

TEST(CliUnir, HelpListsTheSubcommands)
{
    const auto help = cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("unir"));
    EXPECT_TRUE(help.out.contains("Subcomandos"));
    const auto sub = cli({"unir", "--help"});
    EXPECT_EQ(sub.exitCode, 0);
    EXPECT_TRUE(sub.out.contains("--sem-pdfa"));
    // With no subcommand, or one the tool does not know, the exit is 2, the same code as other
    // command-line refusals.
    EXPECT_EQ(cli({}).exitCode, 2);
    EXPECT_EQ(cli({"inventado"}).exitCode, 2);
}

TEST(CliUnir, MergesAndRefusesBadStarts)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("um arquivo.pdf"), b = dir.filePath("dois.pdf");
    fixtures::makePdf(a, 2, "Um");
    fixtures::makePdf(b, 3, "Dois");
    fixtures::makeLockedPdf(b, dir.filePath("trancado.pdf"));

    const QString out = dir.filePath("saída.pdf");
    // The pages follow the order of the arguments, 2 from a and 3 from b for 5 in all, and success
    // prints only the output path.
    const auto ok = cli({"unir", "--sem-pdfa", "-o", out, a, b});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(fixtures::pdfinfoPages(out), 5);
    EXPECT_EQ(ok.out, out + "\n");
    EXPECT_TRUE(ok.err.isEmpty()) << ok.err.toStdString();

    // Each refusal exits 2 before writing: a single input, an output name without .pdf, a locked
    // or missing input, an output equal to an input, and an unknown option.
    const struct
    {
        QStringList args;
        const char* message;
    } refused[] = {
        {{"unir", "-o", out, a}, "Informe dois ou mais arquivos PDFs para serem unidos !"},
        {{"unir", "-o", dir.filePath("x.txt"), a, b}, "Informe o nome do arquivo PDF destino !"},
        {{"unir", "-o", dir.filePath("x.pdf"), a, dir.filePath("trancado.pdf")},
         "está bloqueado por senha"},
        {{"unir", "-o", dir.filePath("x.pdf"), a, dir.filePath("nada.pdf")},
         "está danificado ou não foi encontrado"},
        {{"unir", "-o", a, a, b}, "O arquivo final não pode ser um dos arquivos a serem unidos !"},
        {{"unir", "--talvez", "-o", out, a, b}, "Opção desconhecida"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.message);
        const auto res = cli(r.args);
        EXPECT_EQ(res.exitCode, 2);
        EXPECT_TRUE(res.err.contains(QString(r.message))) << res.err.toStdString();
    }
    // x.pdf was the target of three refused runs and none of them created it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.pdf")));
}

TEST(CliUnir, AFailedJobExitsWithOne)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf"), b = dir.filePath("b.pdf");
    fixtures::makePdf(a, 1);
    fixtures::makePdf(b, 1);
    // The output's parent folders do not exist, so the job fails while writing and exits 1 instead
    // of 2.
    const auto res = cli({"unir", "-o", dir.filePath("sem/pasta/x.pdf"), a, b});
    EXPECT_EQ(res.exitCode, 1);
    EXPECT_TRUE(res.err.contains("não foi possível gravar o arquivo de destino"));
}

} // namespace
