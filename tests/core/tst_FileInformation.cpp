// The information panel's texts: size rounding, dates, page counts of real files.

#include "Fixtures.h"
#include "QtPrinters.h"
#include "core/files/FileInformation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileInformation, SizeRoundsHalfToEven)
{
    const struct
    {
        qint64 bytes;
        qint64 kib;
    } cases[] = {{0, 0},    {1, 0},    {511, 0},  {512, 0},  {513, 1},  {1024, 1},       {1535, 1},
                 {1536, 2}, {2048, 2}, {2560, 2}, {2561, 3}, {3584, 4}, {1048576, 1024}, {-5, 0}};
    // Expected KiB is bytes/1024 rounded half to even. 512 is exactly 0.5 and gives 0, 1536 is 1.5
    // and gives 2, and 2560 is 2.5 and gives 2. 513 and 2561 lie just above the half and round up,
    // and a negative size gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(sizeInKiB(c.bytes), c.kib) << c.bytes;
}

TEST(FileInformation, Placeholders)
{
    // The placeholders fill the panel while no file is selected; the folder line is fifty
    // underscores.
    const FileInformation p = FileInformation::placeholders();
    EXPECT_EQ(p.caption, QString("Informações do arquivo selecionado:"));
    EXPECT_EQ(p.folder, QString(50, '_'));
    EXPECT_EQ(p.size, QString("______ KBs"));
    EXPECT_EQ(p.created, QString("__/__/____"));
    EXPECT_EQ(p.modified, QString("__/__/____"));
    EXPECT_EQ(p.accessed, QString("__/__/____"));
    EXPECT_EQ(p.pages, QString("______ Páginas"));
}

TEST(FileInformation, DatesInBrazilianFormatWithoutZoneAndMidnightAlone)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QDateTime afternoon(QDate(2024, 12, 25), QTime(14, 3, 7));
    // Day, month and year are printed with seconds and no zone suffix. A time of exactly midnight
    // prints the day alone.
    EXPECT_EQ(panelDateTime(afternoon, br), QString("25/12/2024 14:03:07"));
    const QDateTime midnight(QDate(2024, 1, 5), QTime(0, 0));
    EXPECT_EQ(panelDateTime(midnight, br), QString("05/01/2024"));
}

class FileInformationFiles : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Each test gets its own temporary folder, which QTemporaryDir removes when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

TEST_F(FileInformationFiles, PdfJpegLockedDamagedAndMissing)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    fixtures::makePdf(path("tres.pdf"), 3);
    // The upper-case copy checks that reading the page count does not depend on the extension's
    // case.
    QFile::copy(path("tres.pdf"), path("MAIUSCULO.PDF"));
    fixtures::makeLockedPdf(path("tres.pdf"), path("trancado.pdf"));
    // 512 bytes that are not a PDF, so the pages cannot be read and the panel shows "danificado";
    // half-to-even rounding also makes its size "0 KBs".
    fixtures::writeFile(path("quebrado.pdf"), QByteArray(512, 'x'));
    fixtures::writeFile(path("foto.jpg"), QByteArray(1536, 'j'));
    // An empty file with a PDF name counts as damaged, not as a document with zero pages.
    fixtures::writeFile(path("vazio.pdf"), QByteArray());
    // Not files: reading them would block for ever or fail; the panel must say so at once.
    ASSERT_EQ(fixtures::runTool("mkfifo", {path("fila.pdf")}).exitCode, 0);
    ASSERT_TRUE(QDir().mkpath(path("pasta.pdf")));

    const struct
    {
        QString name;
        QString pages;
    } cases[] = {{"tres.pdf", "3"},
                 {"MAIUSCULO.PDF", "3"},
                 {"trancado.pdf", "protegido por senha"},
                 {"quebrado.pdf", "danificado"},
                 {"vazio.pdf", "danificado"},
                 {"fila.pdf", "ilegível"},
                 {"pasta.pdf", "ilegível"},
                 {"foto.jpg", "Não se aplica"}};
    // Every case must still produce information when the page count cannot be read; only the pages
    // text differs between the cases.
    for (const auto& c : cases) {
        const auto info = fileInformation(path(c.name), br);
        ASSERT_TRUE(info) << c.name.toStdString();
        EXPECT_EQ(info->pages, c.pages) << c.name.toStdString();
        EXPECT_EQ(info->caption, "Informações do arquivo selecionado: " + c.name);
        // The folder is the absolute path of the temporary folder with a trailing slash.
        EXPECT_EQ(info->folder, QDir(dir.path()).absolutePath() + "/");
    }
    EXPECT_EQ(fileInformation(path("quebrado.pdf"), br)->size, QString("0 KBs"));
    // 1536 bytes is 1.5 KiB, which rounds to 2.
    EXPECT_EQ(fileInformation(path("foto.jpg"), br)->size, QString("2 KBs"));
    EXPECT_EQ(fileInformation(path("vazio.pdf"), br)->size, QString("0 KBs"));

    const auto info = fileInformation(path("tres.pdf"), br);
    const QFileInfo fi(path("tres.pdf"));
    EXPECT_EQ(info->modified, panelDateTime(fi.lastModified(), br));
    EXPECT_EQ(info->accessed, panelDateTime(fi.lastRead(), br));
    // The creation time is not compared exactly. The test only checks that it parses in one of the
    // two forms panelDateTime produces.
    EXPECT_TRUE(QDateTime::fromString(info->created, "dd/MM/yyyy HH:mm:ss").isValid() ||
                QDate::fromString(info->created, "dd/MM/yyyy").isValid())
        << info->created.toStdString();

    // A missing path or an empty one yields no information at all, unlike unreadable files, which
    // still fill the panel.
    EXPECT_FALSE(fileInformation(path("nao-existe.pdf"), br).has_value());
    EXPECT_FALSE(fileInformation(QString(), br).has_value());
}

} // namespace
