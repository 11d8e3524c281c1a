#pragma once
// The material of the change-rule tests: a contract with what the attacks play with, the
// signers that sign it (independent ones, the test's own updates, our signer on a SoftHSM2
// token), and the check of one attack or honest update against its expected verdict.

#include "Fixtures.h"
#include "TestToken.h"
#include "VerifFixtures.h"
#include "core/jobs/untAssinar.h"
#include "core/signing/SigningDocument.h"
#include "core/token/Pkcs11Session.h"
#include "core/token/TokenCertificate.h"
#include "core/verification/SignatureVerifier.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace verif {

using namespace fixtures;

inline QByteArray stream(const QByteArray& entries, const QByteArray& data)
{
    return "<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" +
           data + "\nendstream";
}

inline const QByteArray kFakeContent = "BT /F1 24 Tf 72 720 Td (Contrato valor 999) Tj ET";

// A one-page contract with what the attacks play with: a text field with its appearance, an
// empty signature field placed on the page, a red box annotation, XMP metadata, a document
// information dictionary, and object 7, a stream nothing refers to that holds the text of
// another object 5 ("prepared" by the one who had the document signed). `prepared` adds the
// shadow attacks' set-up: the content stream typed /ObjStm and listed in a /DSS, the second
// content stream as the catalog's /Metadata, the font as the trailer's /Info, the text field's
// appearance among the page's resources, and the page drawing object 50, which the file does
// not hold.
inline QByteArray contract(bool prepared = false)
{
    const QByteArray hidden = "5 0 obj\n" + stream({}, kFakeContent) + "\nendobj\n";
    QMap<int, QByteArray> o;
    o[1] = prepared ? "<< /Type /Catalog /Pages 2 0 R /AcroForm 12 0 R /Metadata 6 0 R "
                      "/DSS << /Certs [ 5 0 R ] >> >>"
                    : "<< /Type /Catalog /Pages 2 0 R /AcroForm 12 0 R /Metadata 14 0 R >>";
    o[2] = "<< /Type /Pages /Kids [ 4 0 R ] /Count 1 >>";
    o[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    o[4] = "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 595 842 ] /Resources << /Font << /F1 "
           "3 0 R >>" +
           QByteArray(prepared ? " /XObject << /Valor 15 0 R >>" : "") +
           " >> /Contents [ 5 0 R 6 0 R" + QByteArray(prepared ? " 50 0 R" : "") +
           " ] /Annots [ 10 0 R 11 0 R 13 0 R ] >>";
    o[5] = stream(prepared ? "/Type /ObjStm /N 0 /First 0" : "",
                  "BT /F1 24 Tf 72 720 Td (Contrato valor 100) Tj ET");
    o[6] = stream(prepared ? "/Type /Metadata /Subtype /XML" : "",
                  "BT /F1 12 Tf 72 690 Td (Clausula 2) Tj ET");
    o[7] = stream({}, hidden);
    o[9] = "<< /Title (Contrato) /Producer (Teste) >>";
    o[10] = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Valor) /V (100,00) /Rect [ 72 600 272 "
            "620 ] /P 4 0 R /F 4 /AP << /N 15 0 R >> /DA (/Helv 12 Tf 0 g) >>";
    o[11] = "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Testemunha) /Rect [ 300 100 500 160 "
            "] /P 4 0 R /F 4 >>";
    o[12] = "<< /Fields [ 10 0 R 11 0 R ] /DR << /Font << /Helv 3 0 R >> >> /DA (/Helv 0 Tf 0 "
            "g) >>";
    o[13] = "<< /Type /Annot /Subtype /Square /Rect [ 72 400 272 450 ] /C [ 1 0 0 ] /IC [ 1 0 0 "
            "] /F 4 /P 4 0 R /AP << /N 16 0 R >> >>";
    o[14] = stream("/Type /Metadata /Subtype /XML",
                   "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta "
                   "xmlns:x='adobe:ns:meta/'/><?xpacket end='w'?>");
    o[15] = stream("/Type /XObject /Subtype /Form /BBox [ 0 0 200 20 ] /Resources << /Font << "
                   "/Helv 3 0 R >> >>",
                   "BT /Helv 12 Tf 2 5 Td (100,00) Tj ET");
    o[16] =
        stream("/Type /XObject /Subtype /Form /BBox [ 0 0 200 50 ]", "1 0 0 rg 0 0 200 50 re f");
    return buildPdf(o, prepared ? "/Info 3 0 R" : "/Info 9 0 R");
}

struct Verdict
{
    bool loaded = false;
    int count = 0;
    bool valid = false;
    QString reason;
    SignatureResult result;
};

// The test signer's authority is trusted: later signatures count only when they are valid.
inline TrustAnchors testAnchors(const QStringList& more = {})
{
    return TrustAnchors{false, {}, QStringList{testSigner().caPem} + more};
}

inline Verdict judge(const QString& file, int index = 0,
                     const TrustAnchors& anchors = testAnchors())
{
    SignatureVerifier v(file, anchors);
    Verdict d;
    d.loaded = v.loaded();
    d.count = v.numSignatures();
    if (index < d.count) {
        d.result = v.result(index);
        d.valid = d.result.status == SignatureStatus::Valid;
        d.reason = d.result.reason;
    }
    return d;
}

// Our own signer, with its certificate on a SoftHSM2 token.
struct OwnSigner
{
    TestToken token;
    IssuedCertificate cert = token.addCertificate();
    Pkcs11Session session{TestToken::modulePath()};
    ScriptedPinPrompt prompt;
    std::unique_ptr<TokenCertificate> tc = std::make_unique<TokenCertificate>(session, &prompt);
    TokenStatus status = tc->loadFromSmartcard(cert.serialHex);

    ~OwnSigner() { tc.reset(); }

    // A visible stamp on page 1.
    bool sign(const QString& in, const QString& out)
    {
        SigningDocument doc;
        if (!doc.loadFile(in) || !doc.setSigningCert(*tc))
            return false;
        StampOptions stamp;
        stamp.show = true;
        stamp.page = StampPage::First;
        stamp.vertical = StampVertical::Top;
        stamp.horizontal = StampHorizontal::Left;
        stamp.opacityPercent = 80;
        stamp.size = StampSize::Small;
        const bool ok = doc.signPdf(stamp, out);
        if (!ok)
            ADD_FAILURE() << doc.lastError().toStdString();
        return ok;
    }
};

class VerifChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(testSigner().ok);
    }

    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // `base` signed by `by` ("pdfsig", "podofosign", "openssl": the test's own update, or
    // "certify-N": a certification with /P N by the test), as a file.
    QString signedBy(const QString& by, const QByteArray& base)
    {
        const QString in = path("base.pdf"), out = path(by + "-signed.pdf");
        writeAll(in, base);
        bool ok = false;
        if (by == "pdfsig")
            ok = signWithPdfsig(in, out);
        else if (by == "podofosign")
            ok = signWithPodofo(in, out);
        else if (by == "zolvane")
            ok = ownSigner().sign(in, out);
        else if (by == "openssl")
            ok = signUpdate(base, out, signatureUpdate(in));
        else if (by.startsWith("certify-"))
            ok = signUpdate(base, out, signatureUpdate(in, by.mid(8).toInt()));
        EXPECT_TRUE(ok) << by.toStdString();
        return out;
    }

    OwnSigner& ownSigner()
    {
        if (!own) {
            own = std::make_unique<OwnSigner>();
            EXPECT_EQ(own->status, TokenStatus::Ok);
        }
        return *own;
    }

    QTemporaryDir dir;
    std::unique_ptr<OwnSigner> own;
};

// An attack or an honest update: what it writes after the signature, and what the verdict on
// the first signature must be.
struct Case
{
    const char* what;
    std::function<QByteArray(const QString& signedFile, const QByteArray& pdf)> make;
    bool valid;
    const char* reason = "";    // a part of the reason given (or of an addition, when valid)
    bool indeterminate = false; // not valid, without a change of its own
};

// `signed` with the incremental update and its verdict checked.
inline void expectCase(const Case& c, const QString& signedFile, const QString& out,
                       const TrustAnchors& anchors = testAnchors())
{
    SCOPED_TRACE(c.what);
    const QByteArray pdf = readAll(signedFile);
    writeAll(out, c.make(signedFile, pdf));
    const Verdict v = judge(out, 0, anchors);
    if (c.valid) {
        ASSERT_GE(v.count, 1);
        EXPECT_TRUE(v.valid) << v.reason.toStdString();
        EXPECT_FALSE(v.result.coversWholeFile);
        EXPECT_TRUE(v.result.addedAfter.join('|').contains(QString::fromUtf8(c.reason)))
            << v.result.addedAfter.join('|').toStdString();
        return;
    }
    EXPECT_FALSE(v.valid);
    if (v.count >= 1) {
        EXPECT_EQ(v.result.status,
                  c.indeterminate ? SignatureStatus::Indeterminate : SignatureStatus::Invalid);
        EXPECT_TRUE(v.reason.contains(QString::fromUtf8(c.reason))) << v.reason.toStdString();
    } else // a file no reader can open is no forgery
        EXPECT_FALSE(v.loaded) << "the signature is no longer found";
}

inline QByteArray withAnnotation(const QString& signedFile, const QByteArray& pdf,
                                 const QByteArray& a, QMap<int, QByteArray> more = {})
{
    more[90] = a;
    more[4] = withFirst(objectText(signedFile, 4), "/Annots", "90 0 R");
    return appendUpdate(pdf, more);
}

inline QByteArray withField(const QString& signedFile, const QByteArray& pdf,
                            const QByteArray& field, QMap<int, QByteArray> more = {})
{
    more[91] = field;
    more[12] = withFirst(objectText(signedFile, 12), "/Fields", "91 0 R");
    more[4] = withFirst(objectText(signedFile, 4), "/Annots", "91 0 R");
    return appendUpdate(pdf, more);
}

inline const QByteArray kVisibleAp = "<< /N 92 0 R >>";
inline const QByteArray kCover =
    stream("/Type /XObject /Subtype /Form /BBox [ 0 0 400 60 ] /Resources "
           "<< /Font << /F1 3 0 R >> >>",
           "1 1 1 rg 0 0 400 60 re f BT 0 g /F1 24 Tf 4 20 Td (Contrato "
           "valor 999) Tj ET");

// The value changed and its appearance written over the old appearance object.
inline QByteArray filledInPlace(const QString& f, const QByteArray& pdf)
{
    return appendUpdate(pdf, {{10, objectText(f, 10).replace("(100,00)", "(250,00)")},
                              {15, stream("/Type /XObject /Subtype /Form /BBox [ 0 0 200 20 ] "
                                          "/Resources << /Font << /Helv 3 0 R >> >>",
                                          "BT /Helv 12 Tf 2 5 Td (250,00) Tj ET")}});
}

} // namespace verif
