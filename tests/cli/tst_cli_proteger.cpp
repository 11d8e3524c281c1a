// zolvane-cli proteger: the password comes from standard input only, never from the command
// line, and never shows in the output.

#include "Fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// input becomes the tool's standard input, and ZOLVANE_HOME points at a temporary folder so the
// work folder can be inspected after the run.
fixtures::ToolResult cli(const QStringList& args, const QByteArray& input, const QString& home)
{
    return fixtures::runTool(fixtures::binPath("zolvane-cli"), args, input,
                             {"ZOLVANE_HOME=" + home});
}

TEST(CliProteger, ReadsThePasswordFromStandardInput)
{
    QTemporaryDir dir, home;
    const QString a = dir.filePath("contrato.pdf");
    fixtures::makePdf(a, 3, "Contrato");

    // The password has a leading space and accented letters; the checks below show it is used byte
    // for byte without trimming, and only the final newline is dropped.
    const auto r = cli({"proteger", "--nivel", "baixo", a}, " senha ção\n", home.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = dir.filePath("contrato-Protegido.pdf");
    EXPECT_EQ(fixtures::pdfinfoPages(out, " senha ção"), 3);
    // A result of -1 means pdfinfo could not open the file: the trimmed password fails, and so
    // does no password at all.
    EXPECT_EQ(fixtures::pdfinfoPages(out, "senha ção"), -1);
    EXPECT_EQ(fixtures::pdfinfoPages(out), -1);
    // qpdf prints the encryption revision and which password matched; the one given on standard
    // input must be the owner password.
    const auto enc = fixtures::runTool("qpdf", {"--show-encryption", "--password= senha ção", out});
    EXPECT_TRUE(enc.out.contains("R = 6"));
    EXPECT_TRUE(enc.out.contains("Supplied password is owner password"));
    EXPECT_FALSE(r.err.contains("senha ção"));
    EXPECT_EQ(r.out, out + "\n");
    // No file, hidden or not, is left in the work folder's Temp after the run.
    EXPECT_TRUE(QDir(home.filePath("Temp")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(CliProteger, Refusals)
{
    QTemporaryDir dir, home;
    const QString a = dir.filePath("a.pdf");
    fixtures::makePdf(a, 1);
    // Every refusal exits 2 before anything is written: whitespace-only and empty input both count
    // as no password, 16 characters is over the stated limit, and --senha is rejected so the
    // password cannot come from the command line.
    const struct
    {
        QStringList args;
        QByteArray input;
        const char* message;
    } cases[] = {
        {{"proteger"}, "x\n", "Informe um ou mais arquivos PDFs para serem protegidos !"},
        {{"proteger", a}, "   \n", "Informe a senha a ser atribuída aos arquivos PDFs"},
        {{"proteger", a}, "", "Informe a senha a ser atribuída aos arquivos PDFs"},
        {{"proteger", a}, "1234567890123456\n", "no máximo 15 caracteres"},
        {{"proteger", "--senha", "x", a}, "x\n", "Opção desconhecida: --senha"},
        {{"proteger", "-d", dir.path(), a, dir.filePath("sumiu.pdf")},
         "x\n",
         "está danificado ou não foi encontrado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = cli(c.args, c.input, home.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    // None of the refused runs created the protected output.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a-Protegido.pdf")));
}

} // namespace
