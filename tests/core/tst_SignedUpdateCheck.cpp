// The check of a signed file against its input: a real signed output passes, and every way its
// update can come out wrong on disk (cut short, an offset off by one, a /Prev or startxref that
// points elsewhere, a /ByteRange that does not match) is refused.

#include "Fixtures.h"
#include "TestToken.h"
#include "core/pdf/PdfRevisions.h"
#include "core/signing/SignaturePlan.h"
#include "core/signing/SignedFileWriter.h"
#include "core/signing/SignedUpdateCheck.h"
#include "core/signing/SigningDocument.h"
#include "core/token/TokenCertificate.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace fixtures;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the number that follows `key` (after its last occurrence from `from`) with `value`
// of the same width, so nothing else moves.
QByteArray withNumberAfter(QByteArray bytes, const QByteArray& key, qsizetype from,
                           const std::function<qint64(qint64)>& change)
{
    qsizetype at = bytes.indexOf(key, from);
    EXPECT_GE(at, 0) << key.toStdString();
    at += key.size();
    while (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r')
        ++at;
    qsizetype end = at;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
        ++end;
    const QByteArray now = bytes.mid(at, end - at);
    const QByteArray next =
        QByteArray::number(change(now.toLongLong())).rightJustified(now.size(), '0');
    EXPECT_EQ(next.size(), now.size());
    bytes.replace(at, now.size(), next);
    return bytes;
}

class SignedUpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(token.ok()) << token.error().toStdString();
        cert = token.addCertificate();
        tc = std::make_unique<TokenCertificate>(session, &prompt);
        ASSERT_EQ(tc->loadFromSmartcard(cert.serialHex), TokenStatus::Ok);
    }
    void TearDown() override { tc.reset(); }

    // Signs `in` into `out` with the stamp on its last page.
    void sign(const QString& in, const QString& out)
    {
        SigningDocument doc;
        ASSERT_TRUE(doc.loadFile(in)) << doc.lastError().toStdString();
        ASSERT_TRUE(doc.setSigningCert(*tc));
        StampOptions stamp;
        stamp.show = true;
        stamp.lines = defaultStampLines();
        ASSERT_TRUE(doc.signPdf(stamp, out)) << doc.lastError().toStdString();
    }

    // The check of `out` against the input `in`, as the signer runs it.
    int check(const QString& in, const QString& out, QString& error)
    {
        QString why;
        const auto opened = openPdfForSigning(in, why);
        EXPECT_TRUE(opened) << why.toStdString();
        QFile input(in);
        EXPECT_TRUE(input.open(QIODevice::ReadOnly));
        const UpdateOrigin origin{&opened->pdf, updateBaseOf(input).offset(),
                                  lastStartXref(in).value_or(-1), false};
        return checkSignedUpdate(origin, out, error);
    }

    TestToken token;
    IssuedCertificate cert;
    Pkcs11Session session{TestToken::modulePath()};
    ScriptedPinPrompt prompt;
    std::unique_ptr<TokenCertificate> tc;
    QTemporaryDir dir;
};

TEST_F(SignedUpdateCheckTest, ARightOutputPassesAndEveryDamagedCopyIsRefused)
{
    const QString plain = dir.filePath("entrada.pdf");
    makePdf(plain, 5);
    // The same input with its objects in object streams: its update ends with a stream too.
    const QString streams = dir.filePath("fluxos.pdf");
    const auto r = runTool("qpdf", {"--object-streams=generate", plain, streams});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    for (const QString& in : {plain, streams}) {
        SCOPED_TRACE(in.toStdString());
        const QString out = dir.filePath("assinado.pdf");
        QFile::remove(out);
        sign(in, out);
        QString error;
        const int sig = check(in, out, error);
        EXPECT_GT(sig, 0) << error.toStdString();
        EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});

        const QByteArray good = readFile(out);
        const qsizetype base = readFile(in).size();
        const qsizetype sigAt = good.indexOf("/Type /Sig", base);
        const qsizetype xrefAt = good.lastIndexOf("startxref");
        const bool table = good.indexOf("\nxref\n", base) > 0;
        const struct
        {
            const char* name;
            QByteArray bytes;
        } cases[] = {
            {"cortado no fim", good.left(good.size() - 20)},
            {"cortado no meio", good.left(good.size() / 2)},
            {"copia da entrada curta", good.left(base / 2) + good.mid(base / 2 + 40)},
            {"lixo depois do fim", good + "1 0 obj\n<< >>\nendobj\n"},
            {"startxref errado",
             withNumberAfter(good, "startxref", xrefAt, [](qint64 v) { return v - 1; })},
            {"prev errado",
             withNumberAfter(good, "/Prev", base, [](qint64 v) { return v > 10 ? v - 7 : v + 7; })},
            {"byterange errado",
             withNumberAfter(good, "/ByteRange [0", sigAt, [](qint64 v) { return v + 1; })},
            {"contents com letra estranha",
             QByteArray(good).replace(good.indexOf("/Contents <", sigAt) + 12, 1, "x")},
            {"assinatura trocada por outro tipo",
             QByteArray(good).replace(sigAt, 10, "/Type /Xig")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString bad = dir.filePath("estragado.pdf");
            writeFile(bad, c.bytes);
            QString why;
            EXPECT_EQ(check(in, bad, why), 0);
            EXPECT_FALSE(why.isEmpty());
        }
        // An object of the update a byte away from where the table says.
        if (table) {
            const qsizetype section = good.indexOf("\nxref\n", base) + 6;
            const qsizetype entry = good.indexOf('\n', section) + 1;
            QString why;
            writeFile(dir.filePath("offset.pdf"),
                      withNumberAfter(good, "", entry, [](qint64 v) { return v + 1; }));
            EXPECT_EQ(check(in, dir.filePath("offset.pdf"), why), 0);
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

} // namespace
