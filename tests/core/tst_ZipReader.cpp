// Reading ZIP archives written by the zip program: stored and deflated entries come back byte
// for byte; damaged, encrypted and oversized entries are skipped with their reason; what is no
// ZIP archive, or is cut short, is refused.

#include "Fixtures.h"
#include "core/platform/ZipReader.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Returns an empty array when the file can't be opened, so a missing fixture compares as empty
// data instead of stopping the test.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the 32-bit little-endian field at `offset` of the first central directory header.
QByteArray withCentralField(QByteArray zip, int offset, quint32 value)
{
    // Finds the first central directory header by its signature, and the offset counts from that
    // signature's first byte.
    const qsizetype at = zip.indexOf(QByteArray("PK\x01\x02", 4));
    // Writes the value low byte first, so 10 at offset 24 becomes the bytes 0a 00 00 00.
    for (int i = 0; i < 4; ++i)
        zip[at + offset + i] = char((value >> (8 * i)) & 0xff);
    return zip;
}

TEST(ZipReader, ReadsWhatTheZipProgramWritesAndSkipsOrRefusesTheRest)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("raiz.pem");
    // A 28-byte line repeated 40 times gives 1120 bytes of repetitive text for deflate to shrink.
    writeFile(text, QByteArray("-----BEGIN CERTIFICATE-----\n").repeated(40));
    // Random bytes give the second entry 3000 bytes of binary content with no pattern.
    QByteArray noise(3000, '\0');
    for (auto& c : noise)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString binary = dir.filePath("ac.crt");
    writeFile(binary, noise);
    const QString deflated = dir.filePath("deflated.zip"), stored = dir.filePath("stored.zip"),
                  locked = dir.filePath("locked.zip");
    makeZip(deflated, {text, binary});
    // The -0 option makes zip store entries without compression, so their bytes appear in the
    // archive as written.
    makeZip(stored, {text, binary}, {"-0"});
    // The -P option sets a password, so raiz.pem is stored encrypted.
    makeZip(locked, {text}, {"-P", "segredo"});

    for (const QString& zip : {deflated, stored}) {
        SCOPED_TRACE(zip.toStdString());
        QString erro;
        const auto contents = ZipReader::read(bytesOf(zip), {}, &erro);
        ASSERT_TRUE(contents.has_value()) << erro.toStdString();
        // Entries are expected in the order the files were handed to makeZip.
        ASSERT_EQ(contents->entries.size(), 2);
        EXPECT_EQ(contents->entries[0].name, "raiz.pem");
        EXPECT_EQ(contents->entries[0].data, bytesOf(text));
        EXPECT_EQ(contents->entries[1].name, "ac.crt");
        EXPECT_EQ(contents->entries[1].data, noise);
        EXPECT_TRUE(contents->skipped.isEmpty());
    }

    // Entries that are not read, each named with why.
    const QByteArray good = bytesOf(stored);
    QByteArray flipped = good;
    // This works only on the stored archive, where the certificate text sits uncompressed and can
    // be found.
    flipped[flipped.indexOf("-----BEGIN") + 3] = 'X'; // the stored bytes no longer fit the CRC
    struct Skipped
    {
        const char* what;
        QByteArray zip;
        ZipReader::Limits limits;
        const char* skipped;
    };
    // In the last case only the first limit shrinks, to 100 bytes, below raiz.pem's 1120, and one
    // oversized entry is skipped rather than the whole archive refused.
    const Skipped skips[] = {
        {"bytes changed", flipped, {}, "raiz.pem (danificado)"},
        {"declared size smaller than the real one",
         withCentralField(bytesOf(deflated), 24, 10),
         {},
         "raiz.pem (danificado)"},
        {"encrypted", bytesOf(locked), {}, "raiz.pem (protegido por senha)"},
        {"larger than the limit", good, {100, 64 * 1024 * 1024, 100}, "raiz.pem (grande demais)"},
    };
    for (const auto& c : skips) {
        SCOPED_TRACE(c.what);
        // A skipped entry still yields contents, and only the first skipped name is compared.
        const auto contents = ZipReader::read(c.zip, c.limits);
        ASSERT_TRUE(contents.has_value());
        ASSERT_FALSE(contents->skipped.isEmpty());
        EXPECT_EQ(contents->skipped.first(), c.skipped);
    }

    // Archives refused as a whole.
    struct Refused
    {
        const char* what;
        QByteArray zip;
        ZipReader::Limits limits;
        const char* reason;
    };
    // Dropping the last 30 bytes removes the end-of-central-directory record, which takes at least
    // 22 bytes. Zeroing offset 0 erases the header signature itself. One allowed entry is fewer
    // than the two present, and a 3500-byte content limit is below the 1120 + 3000 = 4120 bytes
    // the archive holds.
    const Refused refusals[] = {
        {"not a ZIP archive",
         "-----BEGIN CERTIFICATE-----",
         {},
         "o arquivo não é um arquivo ZIP válido"},
        {"empty", {}, {}, "o arquivo não é um arquivo ZIP válido"},
        {"cut short", good.left(good.size() - 30), {}, "o arquivo não é um arquivo ZIP válido"},
        {"central directory damaged",
         withCentralField(good, 0, 0),
         {},
         "o arquivo não é um arquivo ZIP válido"},
        {"too many entries",
         good,
         {1024 * 1024, 64 * 1024 * 1024, 1},
         "o arquivo ZIP tem arquivos demais"},
        {"too much content",
         good,
         {1024 * 1024, 3500, 100},
         "o conteúdo do arquivo ZIP é grande demais"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        QString erro;
        EXPECT_FALSE(ZipReader::read(c.zip, c.limits, &erro).has_value());
        // The reason must match exactly, and it is read as UTF-8 because of its accented letters.
        EXPECT_EQ(erro, QString::fromUtf8(c.reason));
    }
}

TEST(ZipReader, EveryCutAndEveryChangedByteIsReadSafely)
{
    // Whatever the bytes say, the reader stays inside them (the sanitizer build watches) and
    // gives back only entries whose bytes match their CRC.
    QTemporaryDir dir;
    const QString a = dir.filePath("a.crt"), b = dir.filePath("b.pem");
    writeFile(a, QByteArray("certificado A ").repeated(20));
    writeFile(b, "B");
    const QString zip = dir.filePath("x.zip");
    makeZip(zip, {a, b});
    const QByteArray good = bytesOf(zip);
    ASSERT_GT(good.size(), 100);
    // A refusal is accepted, but any entry that is returned must equal one of the two original
    // files byte for byte.
    const auto check = [&](const QByteArray& bytes) {
        const auto contents = ZipReader::read(bytes);
        if (!contents)
            return;
        for (const auto& e : contents->entries)
            EXPECT_TRUE(e.data == bytesOf(a) || e.data == "B") << e.name.toStdString();
    };
    // Reads every prefix, from the empty array up to one byte short of the whole archive.
    for (qsizetype n = 0; n < good.size(); ++n)
        check(good.left(n));
    for (qsizetype i = 0; i < good.size(); ++i)
        for (const char value : {'\x00', '\xff', char(good[i] ^ 0x01)}) {
            QByteArray changed = good;
            changed[i] = value;
            check(changed);
        }
}

} // namespace
