// The signing layer's document object end to end with a real SoftHSM2 token: outputs judged by
// pdfsig, qpdf --check and by reading the PDF structure back with qpdf.

#include "Fixtures.h"
#include "TestToken.h"
#include "signatures/SigningDocument.h"
#include "signatures/TokenCertificate.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

using namespace fixtures;

namespace {

// pdfsig's verdict per signature, in file order ("Signature is Valid.", ...).
QStringList pdfsigVerdicts(const QString& path)
{
    const auto r = runTool("pdfsig", {path});
    QStringList out;
    for (const QString& line : r.out.split('\n'))
        if (line.contains("Signature Validation:"))
            out << line.section(':', 1).trimmed();
    return out;
}

// qpdf --check with no warning at all.
bool qpdfClean(const QString& path)
{
    const auto r = runTool("qpdf", {"--check", path});
    return r.exitCode == 0;
}

struct Signer
{
    TestToken token;
    IssuedCertificate cert;
    Pkcs11Session session{TestToken::modulePath()};
    ScriptedPinPrompt prompt;
    std::unique_ptr<TokenCertificate> tc;

    explicit Signer(const TestCertificate& spec = {})
    {
        cert = token.addCertificate(spec);
        tc = std::make_unique<TokenCertificate>(session, &prompt);
        status = tc->loadFromSmartcard(cert.serialHex);
    }
    ~Signer() { tc.reset(); }
    TokenStatus status = TokenStatus::NoToken;
};

SigningOptions baseOptions()
{
    SigningOptions o;
    o.updateInt("contentType", 1);
    o.updateInt("messageDigest", 1);
    o.updateInt("signingCertificateV2", 1);
    o.updateBool("ltvOcsp", true);
    o.updateString("lockAfterSigning", "false");
    o.updateString("docMDP.add", "false");
    o.updateString("docMDP.accessPermissions", "1");
    return o;
}

SigningOptions stampOptions(int page, const QString& y, const QString& x, int width,
                            const QString& image = "green-check-green-circle",
                            const QString& opacity = "85")
{
    SigningOptions o = baseOptions();
    o.updateInt("page", page);
    o.updateString("appearance.y", y);
    o.updateString("appearance.x", x);
    o.updateString("appearance.margin_y", "0");
    o.updateInt("appearance.width", width);
    o.updateInt("appearance.height", 72);
    o.updateString("appearance.text[0]", "Assinado digitalmente por: cert_cn");
    o.updateString("appearance.text[1]", "Data e hora da assinatura: current_dt");
    o.updateString("appearance.text[2]", "Serial do certificado: cert_serial_hex");
    o.updateString("appearance.text[3]", "Zolvane v 4.0");
    o.updateString("appearance.image", image);
    o.updateString("appearance.imagePlacement", "left");
    o.updateString("appearance.imageOpacity", opacity);
    return o;
}

bool sign(Signer& s, const QString& in, const QString& out, const SigningOptions& o,
          const QByteArray& jpeg = {})
{
    SigningDocument doc;
    if (!doc.loadFile(in))
        return false;
    if (!jpeg.isEmpty() && !doc.setSignatureJpeg(jpeg))
        return false;
    if (!doc.setSigningCert(*s.tc))
        return false;
    const bool ok = doc.signPdf(o, out);
    if (!ok)
        ADD_FAILURE() << doc.lastError().toStdString();
    return ok;
}

} // namespace

TEST(SigningDocument, InvisibleSignatureIsValidAndKeepsTheInput)
{
    Signer s;
    ASSERT_EQ(s.status, TokenStatus::Ok);
    QTemporaryDir dir;
    const QString in = dir.filePath("entrada.pdf");
    makePdf(in, 3);
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    f.close();

    const QString out = dir.filePath("entrada-Assinado.pdf");
    ASSERT_TRUE(sign(s, in, out, baseOptions()));
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    EXPECT_TRUE(qpdfClean(out));
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_TRUE(o.readAll().startsWith(original)) << "an incremental update after the input";
    QFile again(in);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), original) << "the input is never changed";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file left behind";
}

TEST(SigningDocument, VisibleStampSignatureIsValid)
{
    Signer s;
    ASSERT_EQ(s.status, TokenStatus::Ok);
    QTemporaryDir dir;
    const QString in = dir.filePath("a.pdf");
    makePdf(in, 2);
    const QString out = dir.filePath("a-Assinado.pdf");
    ASSERT_TRUE(sign(s, in, out, stampOptions(2, "bottom", "right", 432)));
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    EXPECT_TRUE(qpdfClean(out));
    const QString text = pdfText(out, 2);
    EXPECT_TRUE(text.contains("Assinado digitalmente por: JOÃO DA SILVA")) << text.toStdString();
    EXPECT_TRUE(text.contains(s.cert.serialHex)) << text.toStdString();
}
