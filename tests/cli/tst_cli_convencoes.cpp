// zolvane-cli's command-line conventions, the same for every subcommand: help on standard
// output, --version, "--opção=valor", "--" ending the options, -q, and the messages that
// replace the parser's own.

#include "Fixtures.h"
#include "core/product/Version.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the tool with no standard input and no extra environment; nothing under test here needs a
// token.
fixtures::ToolResult cli(const QStringList& args)
{
    return fixtures::runTool(fixtures::binPath("zolvane-cli"), args);
}

// All nine subcommands must follow the same help conventions.
const char* const kSubcommands[] = {"unir",          "dividir", "exportar",  "otimizar", "proteger",
                                    "converter-jpg", "assinar", "verificar", "estender"};

TEST(CliConvencoes, HelpAndVersionOnStandardOutput)
{
    const auto version = cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The whole of standard output is exactly the name, the version text and a newline.
    EXPECT_EQ(version.out, QStringLiteral("zolvane-cli ") + ZolvaneVersion::kText + "\n");
    EXPECT_TRUE(version.err.isEmpty());
    for (const char* sub : kSubcommands) {
        SCOPED_TRACE(sub);
        for (const char* help : {"--help", "-h"}) {
            const auto r = cli({sub, help});
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("Uso: zolvane-cli ") + sub));
            // --quiet is shared by every subcommand, so each help text must list it.
            EXPECT_TRUE(r.out.contains("--quiet"));
            EXPECT_FALSE(r.err.contains("Uso:")) << r.err.toStdString();
        }
    }
    // Asked-for help goes to standard output; help after a mistake to standard error.
    const auto none = cli({});
    // No subcommand at all is a usage error: status 2, with the list of subcommands on standard
    // error.
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_TRUE(none.err.contains("Subcomandos"));
}

TEST(CliConvencoes, UsageErrorsInPortuguese)
{
    const struct
    {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"otimizar", "--rapido", "a.pdf"}, "Opção desconhecida: --rapido"},
        {{"otimizar", "-rapido", "a.pdf"}, "Opção desconhecida: -rapido"},
        {{"otimizar", "-x", "a.pdf"}, "Opção desconhecida: -x"},
        {{"otimizar", "--rapido=sim", "a.pdf"}, "Opção desconhecida: --rapido"},
        {{"otimizar", "--sem-pdfa=sim", "a.pdf"}, "A opção --sem-pdfa não leva valor."},
        {{"otimizar", "a.pdf", "-d"}, "Falta a pasta depois de -d."},
        {{"exportar", "a.pdf", "--tipo"}, "Falta o valor depois de --tipo."},
        {{"dividir", "--cada"}, "Falta a quantidade depois de --cada."},
        {{"dividir", "--cada=2", "--tamanho=3", "a.pdf"}, "Informe uma forma de dividir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // After a usage error the usage text follows on standard error, and standard output stays
        // empty.
        EXPECT_TRUE(r.err.contains("Uso: zolvane-cli")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(CliConvencoes, ValuesAfterEqualsAndFilesAfterDoubleDash)
{
    QTemporaryDir dir;
    const QString traco = dir.filePath("-traço.pdf"), outro = dir.filePath("outro.pdf");
    fixtures::makePdf(traco, 3, "Traco");
    fixtures::makePdf(outro, 1, "Outro");
    const QString pasta = dir.filePath("partes");
    QDir().mkpath(pasta);

    // "--" ends the options: a file whose name starts with "-" is a file. The relative
    // name resolves against the working folder.
    fixtures::ToolResult r;
    {
        // The working folder is switched so the relative "-traço.pdf" resolves inside dir, and it
        // is put back before any check runs.
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        r = cli({"dividir", "--cada=1", "-d", pasta, "--", "-traço.pdf"});
        QDir::setCurrent(old);
    }
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // --cada=1 on a three-page input gives three one-page parts named after the input.
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(fixtures::pdfinfoPages(QString("%1/-traço-Parte%2.pdf").arg(pasta).arg(page)), 1)
            << page;

    // --opção=valor and --opção valor mean the same.
    const auto igual = cli({"otimizar", "--nivel=baixo", "--sem-pdfa", "-d", pasta, outro});
    EXPECT_EQ(igual.exitCode, 0) << igual.err.toStdString();
    EXPECT_EQ(fixtures::pdfinfoPages(pasta + "/outro-Otimizado.pdf"), 1);
}

TEST(CliConvencoes, QuietKeepsTheWrittenFilesAndTheErrors)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf");
    fixtures::makePdf(a, 1);
    // With no -d, the output goes beside the input.
    const auto ok = cli({"otimizar", "-q", "--sem-pdfa", a});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_TRUE(ok.err.isEmpty()) << ok.err.toStdString(); // no note about the copy
    EXPECT_EQ(ok.out, dir.filePath("a-Otimizado.pdf") + "\n");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("a-Otimizado.pdf")));

    // The target folder does not exist, so writing fails with status 1; --quiet does not hide the
    // error.
    const auto failed = cli({"otimizar", "--quiet", "-d", dir.filePath("nao/existe"), a});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.contains("não foi possível gravar o arquivo de destino"))
        << failed.err.toStdString();
}

} // namespace
