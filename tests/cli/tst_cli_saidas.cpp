// Every subcommand, as a user would run it: an output never takes the place of an input (by
// name, through a link, or as a hard link), and a full disk replaces nothing and says so.

#include "Fixtures.h"
#include "ImageFixtures.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace fixtures;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own ZOLVANE_HOME and its own folder for inputs and outputs; both temporary
// folders are removed when the test ends.
class CliSaidas : public ::testing::Test
{
protected:
    ToolResult cli(const QStringList& args, const QByteArray& input = {}) const
    {
        return runTool(binPath("zolvane-cli"), args, input, {"ZOLVANE_HOME=" + home.path()});
    }
    // Runs the tool under a file-size limit of limite bytes, so any write past that size fails the
    // way a full disk would.
    ToolResult cliSemEspaco(const QStringList& args, qint64 limite) const
    {
        return runToolWithFileSizeLimit(binPath("zolvane-cli"), args, limite,
                                        {"ZOLVANE_HOME=" + home.path()});
    }
    QString f(const QString& name) const { return dir.filePath(name); }
    // hard selects link(2), otherwise symlink(2); the test stops when the call does not return 0.
    void link(const QString& from, const QString& to, bool hard) const
    {
        const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
        ASSERT_EQ(hard ? ::link(a.constData(), b.constData())
                       : ::symlink(a.constData(), b.constData()),
                  0);
    }
    // No temporary file of a failed run is left beside the outputs.
    QStringList sobras() const
    {
        // Looks only in the folder itself, not in subfolders, for hidden names that start with a
        // dot and end in .tmp.
        return QDir(dir.path())
            .entryList(QDir::Files | QDir::Hidden)
            .filter(QRegularExpression("^\\..*\\.tmp$"));
    }

    QTemporaryDir home;
    QTemporaryDir dir;
};

} // namespace

TEST_F(CliSaidas, NoOutputReplacesAnInput)
{
    makePdf(f("a.pdf"), 2, "Contrato");
    makePdf(f("a-Otimizado.pdf"), 1, "Outro");
    makePdf(f("a-Protegido.pdf"), 1, "Outro");
    makePdf(f("s.pdf"), 1, "Assinado");
    makeJpeg(f("foto.jpg"), 40, 30);
    // The data is a JPEG while the name says PDF, so converter-jpg is given the same path as both
    // its input and its output.
    ASSERT_TRUE(QFile::rename(f("foto.jpg"), f("foto.pdf"))); // a JPEG someone named .pdf
    // rigida.pdf becomes a second name for a.pdf's data, so writing to it would change a.pdf.
    link(f("a.pdf"), f("rigida.pdf"), true);
    link(f("s.pdf"), f("ligacao.pdf"), false);

    // Each case names an output that resolves to an input, by the same path, through a symbolic
    // link or through a hard link; protegido is the file whose bytes must not change.
    const struct
    {
        const char* what;
        QStringList args;
        QByteArray input;
        QString protegido; // the input that must stay as it was
    } cases[] = {
        {"report over the verified file",
         {"verificar", "--relatorio", f("s.pdf"), f("s.pdf")},
         {},
         f("s.pdf")},
        {"report through a link",
         {"verificar", "--relatorio", f("ligacao.pdf"), f("s.pdf")},
         {},
         f("s.pdf")},
        {"optimised over the second input",
         {"otimizar", f("a.pdf"), f("a-Otimizado.pdf")},
         {},
         f("a-Otimizado.pdf")},
        {"protected over the second input",
         {"proteger", f("a.pdf"), f("a-Protegido.pdf")},
         "segredo\n",
         f("a-Protegido.pdf")},
        {"images over the image",
         {"converter-jpg", "-o", f("foto.pdf"), f("foto.pdf")},
         {},
         f("foto.pdf")},
        {"merge over a hard link of an input",
         {"unir", "-o", f("rigida.pdf"), f("a.pdf"), f("s.pdf")},
         {},
         f("a.pdf")},
    };
    for (const auto& c : cases) {
        // The protected file is read before each run, so the comparison after it catches any
        // change at all, even one that leaves the size the same.
        const QByteArray antes = readAll(c.protegido);
        const auto r = cli(c.args, c.input);
        // Any nonzero exit passes here; the message check accepts either the shared wording or the
        // merge command's own.
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_EQ(readAll(c.protegido), antes) << c.what;
        EXPECT_TRUE(r.err.contains("é um dos arquivos de entrada") ||
                    r.err.contains("O arquivo final não pode ser um dos arquivos a serem unidos"))
            << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(sobras().isEmpty()) << c.what;
    }
    // The inputs that were not in the way were still done.
    EXPECT_TRUE(QFile::exists(f("a-Otimizado-Otimizado.pdf")));
}

TEST_F(CliSaidas, AFullDiskReplacesNothingAndSaysSo)
{
    // Pages of about 30 KB each; no file may grow past 12 KB.
    makePdf(f("grande.pdf"), 3, "Grande", 30000);
    makePdf(f("s.pdf"), 1, "Assinado");
    // velho is written to every output path before the runs, and after each failed run that path
    // must still hold exactly these bytes.
    const QByteArray velho = "relatório antigo";
    writeFile(f("relatorio.pdf"), velho);
    writeFile(f("grande-Parte1.pdf"), velho);
    writeFile(f("grande-Otimizado.pdf"), velho);
    writeFile(f("grande-Pagina00001.png"), velho);

    // limite is 4096 for the report on a one-page file and 12 * 1024 = 12288 bytes for the jobs on
    // pages of about 30 KB, so the first write past that size fails.
    const struct
    {
        const char* what;
        QStringList args;
        QString existente;
        qint64 limite;
    } cases[] = {
        {"report",
         {"verificar", "--relatorio", f("relatorio.pdf"), f("s.pdf")},
         f("relatorio.pdf"),
         4096},
        {"split", {"dividir", "--cada", "1", f("grande.pdf")}, f("grande-Parte1.pdf"), 12 * 1024},
        {"optimise",
         {"otimizar", "--sem-pdfa", f("grande.pdf")},
         f("grande-Otimizado.pdf"),
         12 * 1024},
        {"export",
         {"exportar", "--tipo", "png", f("grande.pdf")},
         f("grande-Pagina00001.png"),
         12 * 1024},
    };
    for (const auto& c : cases) {
        const auto r = cliSemEspaco(c.args, c.limite);
        // Exit 1 marks a job that failed while writing, not a refusal at the start.
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("não há espaço livre no disco"))
            << c.what << ": " << r.err.toStdString();
        // The run must name the full disk as the cause, not give the generic line that no page was
        // produced.
        EXPECT_FALSE(r.err.contains("nenhuma página foi gerada")) << c.what;
        EXPECT_EQ(readAll(c.existente), velho) << c.what;
        EXPECT_TRUE(sobras().isEmpty()) << c.what << ": " << sobras().join(' ').toStdString();
    }
}

TEST_F(CliSaidas, AFullTmpfsReplacesNoReport)
{
    // 48 * 1024 = 49152 bytes; the 40 KB report already there leaves room for only a few kilobytes
    // more.
    TinyTmpfs disk(48 * 1024);
    // When no tmpfs can be mounted the test is skipped, not failed.
    if (!disk.ok())
        GTEST_SKIP() << "no tmpfs can be mounted here (the file-size limit test covers this)";
    makePdf(f("s.pdf"), 1, "Assinado");
    const QString relatorio = disk.filePath("relatorio.pdf");
    writeFile(relatorio, QByteArray(40 * 1024, 'r'));
    const auto r = cli({"verificar", "--relatorio", relatorio, f("s.pdf")});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("zolvane-cli: " + relatorio + ": não há espaço livre no disco"))
        << r.err.toStdString();
    EXPECT_EQ(readAll(relatorio), QByteArray(40 * 1024, 'r'));
    // The old report is the only entry left, so no hidden temporary file stays behind on the small
    // disk.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"relatorio.pdf"});
}

TEST_F(CliSaidas, AnExportOntoAFullTmpfsStopsEarlyAndListsThePagesWritten)
{
    // A PNG page of these takes some 50 kB: the first check lets ten pages start on 400 kB, the
    // pages written show that the rest will not fit; forty pages are refused before the run.
    TinyTmpfs disk(400 * 1024);
    if (!disk.ok())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // someWritten tells whether a case expects some pages to have been written before the stop.
    const struct
    {
        int pages;
        bool someWritten;
    } cases[] = {{10, true}, {40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        const QString input = f(QString("doc%1.pdf").arg(c.pages));
        makePdf(input, c.pages, "Doc");
        // Each case writes into its own folder on the small disk, so the second case does not
        // count the first case's pages.
        const QString pasta = disk.filePath(QString("p%1").arg(c.pages));
        ASSERT_TRUE(QDir().mkpath(pasta));
        const auto r = cli({"exportar", "--tipo", "png", "-d", pasta, input});
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(input + ": não há espaço livre no disco"))
            << r.err.toStdString();
        // Standard output lists each page that was written, one path per line.
        const QStringList listed = r.out.split('\n', Qt::SkipEmptyParts);
        const QStringList onDisk =
            QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
        // What is listed and what is on disk must match in number, with hidden files and folders
        // counted too.
        EXPECT_EQ(listed.size(), onDisk.size()) << onDisk.join(' ').toStdString();
        if (c.someWritten) {
            EXPECT_GE(listed.size(), 1);
            EXPECT_LE(listed.size(), 8); // the first pages, not a run to the end
        } else {
            EXPECT_TRUE(listed.isEmpty());
        }
        // What is listed is there, whole, and in page order from the first.
        for (int i = 0; i < listed.size(); ++i) {
            // arg(i + 1, 5, 10, '0') pads the page number to five digits, so page 1 gives
            // "-Pagina00001.png".
            EXPECT_TRUE(listed[i].endsWith(QString("-Pagina%1.png").arg(i + 1, 5, 10, QChar('0'))));
            // Each listed file must end with the eight bytes compared here, so no page was cut off
            // partway.
            EXPECT_TRUE(readAll(listed[i]).endsWith(QByteArray("IEND\xAE\x42\x60\x82", 8)));
        }
        // When pages were listed, standard error gives the count written out of the total, for
        // example "(gravadas 3 de 10 páginas)"; when none were listed this check is waived.
        EXPECT_TRUE(r.err.contains(
                        QString("(gravadas %1 de %2 páginas)").arg(listed.size()).arg(c.pages)) ||
                    listed.isEmpty());
    }
}

TEST_F(CliSaidas, AFullWorkFolderIsNamedInPortuguese)
{
    TinyTmpfs disk(256 * 1024);
    if (!disk.ok())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    makePdf(f("a.pdf"), 2, "Doc");
    // The locked copy needs its password, which the run below reads from standard input.
    makeLockedPdf(f("a.pdf"), f("trancado.pdf"), "segredo");
    // ZOLVANE_HOME points at the small disk while -d sends the output to the ordinary temporary
    // folder, so only the work folder runs short of space.
    const QString pastaHome = disk.filePath("home");
    ASSERT_TRUE(QDir().mkpath(pastaHome));
    // The work folder (under ZOLVANE_HOME) is left with a few kilobytes.
    writeFile(disk.filePath("cheio"), QByteArray(250 * 1024, 'x'));
    const auto r = runTool(binPath("zolvane-cli"),
                           {"otimizar", "--sem-pdfa", "-d", dir.path(), f("trancado.pdf")},
                           "segredo\n", {"ZOLVANE_HOME=" + pastaHome});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The reason must name the work folder, not the output folder, as the place without space.
    EXPECT_TRUE(r.err.contains(f("trancado.pdf") + ": não há espaço livre na pasta de trabalho"))
        << r.err.toStdString();
    // Ghostscript's English stays out of the reason: at most on a line of its own.
    for (const QString& line : r.err.split('\n', Qt::SkipEmptyParts)) {
        // Lines carrying ": detalhe: " may quote the tool's own output; every other line must not
        // contain "Error".
        const bool detalhe = line.contains(": detalhe: ");
        EXPECT_TRUE(detalhe || !line.contains("Error")) << line.toStdString();
    }
}
