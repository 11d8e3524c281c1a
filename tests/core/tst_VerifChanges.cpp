// What may be written after a signature: the attack classes on incremental updates (changed
// content, pages or catalog, updates without their cross-reference section, /Prev tricks),
// the shadow attacks (hide, replace, hide-and-replace), the attacks on certification (evil
// annotations, sneaky signatures), against files signed by independent signers and by our
// own, and the honest updates that must keep a signature valid.

#include "Fixtures.h"
#include "TestToken.h"
#include "VerifFixtures.h"
#include "core/jobs/untAssinar.h"
#include "core/signing/SigningDocument.h"
#include "core/token/Pkcs11Session.h"
#include "core/token/TokenCertificate.h"
#include "core/verification/SignatureVerifier.h"
#include "core/verification/VerifCertification.h"
#include "core/verification/VerifChanges.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <memory>

using namespace fixtures;
using namespace verif;

namespace {

QByteArray stream(const QByteArray& entries, const QByteArray& data)
{
    return "<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" +
           data + "\nendstream";
}

const QByteArray kFakeContent = "BT /F1 24 Tf 72 720 Td (Contrato valor 999) Tj ET";

// A one-page contract with what the attacks play with: a text field with its appearance, an
// empty signature field placed on the page, a red box annotation, XMP metadata, a document
// information dictionary, and object 7, a stream nothing refers to that holds the text of
// another object 5 ("prepared" by the one who had the document signed). `prepared` adds the
// shadow attacks' set-up: the content stream typed /ObjStm and listed in a /DSS, the second
// content stream as the catalog's /Metadata, the font as the trailer's /Info, the text field's
// appearance among the page's resources, and the page drawing object 50, which the file does
// not hold.
QByteArray contract(bool prepared = false)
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
TrustAnchors testAnchors(const QStringList& more = {})
{
    return TrustAnchors{false, {}, QStringList{testSigner().caPem} + more};
}

Verdict judge(const QString& file, int index = 0, const TrustAnchors& anchors = testAnchors())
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
void expectCase(const Case& c, const QString& signedFile, const QString& out,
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

QByteArray withAnnotation(const QString& signedFile, const QByteArray& pdf, const QByteArray& a,
                          QMap<int, QByteArray> more = {})
{
    more[90] = a;
    more[4] = withFirst(objectText(signedFile, 4), "/Annots", "90 0 R");
    return appendUpdate(pdf, more);
}

QByteArray withField(const QString& signedFile, const QByteArray& pdf, const QByteArray& field,
                     QMap<int, QByteArray> more = {})
{
    more[91] = field;
    more[12] = withFirst(objectText(signedFile, 12), "/Fields", "91 0 R");
    more[4] = withFirst(objectText(signedFile, 4), "/Annots", "91 0 R");
    return appendUpdate(pdf, more);
}

const QByteArray kVisibleAp = "<< /N 92 0 R >>";
const QByteArray kCover = stream("/Type /XObject /Subtype /Form /BBox [ 0 0 400 60 ] /Resources "
                                 "<< /Font << /F1 3 0 R >> >>",
                                 "1 1 1 rg 0 0 400 60 re f BT 0 g /F1 24 Tf 4 20 Td (Contrato "
                                 "valor 999) Tj ET");

// The incremental saving attacks and the shadow attacks, on an approval signature.
const Case kApprovalAttacks[] = {
    {"content stream replaced", [](auto&, auto& pdf) { return withContentChanged(pdf); }, false,
     "alterado depois da assinatura (objeto 5 0)"},
    {"page added",
     [](auto&, auto& pdf) {
         return appendUpdate(
             pdf, {{2, "<< /Type /Pages /Kids [ 4 0 R 93 0 R ] /Count 2 >>"},
                   {93, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 595 842 ] /Contents 7 0 R "
                        ">>"}});
     },
     false, "páginas foram acrescentadas"},
    {"catalog replaced by a new one",
     [](auto& f, auto& pdf) {
         QByteArray out = appendUpdate(pdf, {{94, objectText(f, 1)}});
         const qint64 at = out.lastIndexOf("/Root 1 0 R");
         return out.replace(at, 11, "/Root 94 0 R");
     },
     false, "catálogo do documento foi substituído"},
    {"catalog gains an open action",
     [](auto& f, auto& pdf) {
         QByteArray root = objectText(f, 1);
         root.replace("/Type /Catalog", "/OpenAction << /S /URI /URI (http://127.0.0.1/) >> "
                                        "/Type /Catalog");
         return appendUpdate(pdf, {{1, root}});
     },
     false, "catálogo do documento foi alterado"},
    {"objects appended without a cross-reference section",
     [](auto&, auto& pdf) { return pdf + "5 0 obj\n" + stream({}, kFakeContent) + "\nendobj\n"; },
     false, "fora de uma revisão"},
    {"update without trailer",
     [](auto&, auto& pdf) {
         const qint64 at = pdf.size();
         return pdf + "5 0 obj\n" + stream({}, kFakeContent) + "\nendobj\nxref\n5 1\n" +
                QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
     },
     false, "fora de uma revisão"},
    {"cross-reference section alone, pointing object 5 into a stream of the signed revision",
     [](auto&, auto& pdf) {
         const qint64 hidden = pdf.indexOf("5 0 obj\n", pdf.indexOf("\n7 0 obj"));
         EXPECT_GT(hidden, 0);
         QByteArray out = appendUpdate(pdf, {{5, "null"}});
         // The update's own object 5 is dropped: its entry names the hidden one.
         const qint64 own = out.lastIndexOf("5 0 obj\nnull");
         const QByteArray entry = QByteArray::number(own).rightJustified(10, '0');
         return out.replace(out.lastIndexOf(entry), 10,
                            QByteArray::number(hidden).rightJustified(10, '0'));
     },
     false, "objeto 5 0"},
    {"/Prev of the update naming its own section",
     [](auto&, auto& pdf) {
         QByteArray out = withContentChanged(pdf);
         static const QRegularExpression last("startxref\\s+(\\d+)\\s+%%EOF\\s*$");
         const QByteArray self = last.match(QString::fromLatin1(out)).captured(1).toLatin1();
         const qint64 prevAt = out.lastIndexOf("/Prev ") + 6;
         const qint64 prevEnd = out.indexOf(' ', prevAt);
         return out.replace(prevAt, prevEnd - prevAt, self);
     },
     false, ""},
    {"hide-and-replace: page contents switched to the prepared stream",
     [](auto& f, auto& pdf) {
         QByteArray page = objectText(f, 4);
         page.replace("/Contents [ 5 0 R", "/Contents [ 7 0 R");
         return appendUpdate(pdf, {{4, page}});
     },
     false, "página 1 foi alterada"},
    {"hide: second content stream emptied",
     [](auto&, auto& pdf) {
         return appendUpdate(pdf, {{6, stream({}, " ")}});
     },
     false, "objeto 6 0"},
    {"hide: covering annotation hidden by its flags",
     [](auto& f, auto& pdf) {
         return appendUpdate(pdf, {{13, objectText(f, 13).replace("/F 4", "/F 2")}});
     },
     false, "objeto 13 0"},
    {"hide: covering annotation removed from the page",
     [](auto& f, auto& pdf) {
         return appendUpdate(pdf, {{4, objectText(f, 4).replace(" 13 0 R", "")}});
     },
     false, "anotação da página 1 foi removida"},
    {"replace: form field value and appearance",
     [](auto& f, auto& pdf) {
         return appendUpdate(
             pdf,
             {{10, objectText(f, 10).replace("(100,00)", "(999,00)").replace("15 0 R", "95 0 R")},
              {95, stream("/Type /XObject /Subtype /Form /BBox [ 0 0 200 20 ]",
                          "BT /Helv 12 Tf 2 5 Td (999,00) Tj ET")}});
     },
     false, "campo de formulário foi preenchido ou alterado"},
    {"replace: font swapped",
     [](auto&, auto& pdf) {
         return appendUpdate(pdf, {{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
     },
     false, "objeto 3 0"},
    {"replace: form font swapped",
     [](auto& f, auto& pdf) {
         return appendUpdate(pdf, {{12, objectText(f, 12).replace("/Helv 3 0 R", "/Helv 96 0 R")},
                                   {96, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
     },
     false, "recursos do formulário"},
    {"security store added that lists the content stream, content changed",
     [](auto& f, auto& pdf) {
         QByteArray root = objectText(f, 1);
         root.replace("/Type /Catalog", "/DSS << /Certs [ 5 0 R ] >> /Type /Catalog");
         return appendUpdate(pdf, {{1, root}, {5, stream({}, kFakeContent)}});
     },
     false, "objeto 5 0"},
    {"information dictionary pointed at the font, font changed",
     [](auto&, auto& pdf) {
         return appendUpdate(pdf, {{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}},
                             "/Info 3 0 R");
     },
     false, "objeto 3 0"},
    {"visible signature field without signature",
     [](auto& f, auto& pdf) {
         return withField(f, pdf,
                          "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Falsa) /Rect [ 72 700 "
                          "472 760 ] /P 4 0 R /F 4 /AP " +
                              kVisibleAp + " >>",
                          {{92, kCover}});
     },
     false, "visível e sem assinatura"},
    {"new text field",
     [](auto& f, auto& pdf) {
         return withField(f, pdf,
                          "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Novo) /V (999) /Rect [ "
                          "72 700 472 760 ] /P 4 0 R /F 4 /AP " +
                              kVisibleAp + " >>",
                          {{92, kCover}});
     },
     false, "não é de assinatura"},
    // Honest updates.
    {"validation data added",
     [](auto& f, auto& pdf) {
         QByteArray root = objectText(f, 1);
         root.replace("/Type /Catalog", "/DSS 97 0 R /Type /Catalog");
         return appendUpdate(pdf, {{1, root},
                                   {97, "<< /Certs [ 98 0 R ] /VRI << >> >>"},
                                   {98, stream({}, "certificado")}});
     },
     true, "dados de validação (DSS)"},
    {"XMP metadata rewritten",
     [](auto&, auto& pdf) {
         return appendUpdate(pdf, {{14, stream("/Type /Metadata /Subtype /XML",
                                               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>novo"
                                               "</x:xmpmeta>")}});
     },
     true, "metadados XMP"},
    {"information dictionary rewritten",
     [](auto&, auto& pdf) {
         return appendUpdate(pdf, {{9, "<< /Title (Contrato) /Producer (Outro) >>"}},
                             "/Info 9 0 R");
     },
     true, "informações do documento"},
    {"invisible empty signature field added",
     [](auto& f, auto& pdf) {
         return withField(f, pdf,
                          "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Depois) /Rect [ 0 0 0 "
                          "0 ] /P 4 0 R /F 4 >>");
     },
     true, "campo de assinatura vazio"},
    {"unreferenced object appended",
     [](auto&, auto& pdf) {
         return appendUpdate(pdf, {{99, stream({}, kFakeContent)}});
     },
     true, "objetos não referenciados"},
    {"comment after the last end of file",
     [](auto&, auto& pdf) { return pdf + "% anotado depois\n"; }, true,
     "dados depois do fim do arquivo"},
};

TEST_F(VerifChangesTest, ApprovalSignatureAgainstAttacksAndHonestUpdates)
{
    // (@signpdf is left out: it rewrites the form with its own field alone.)
    for (const char* by : {"openssl", "pdfsig", "podofosign", "zolvane"}) {
        SCOPED_TRACE(by);
        const QString signedFile = signedBy(by, contract());
        const TrustAnchors anchors = QByteArray(by) == "zolvane"
                                         ? testAnchors({ownSigner().token.caCertPath()})
                                         : testAnchors();
        const Verdict intact = judge(signedFile, 0, anchors);
        ASSERT_TRUE(intact.valid) << intact.reason.toStdString();
        EXPECT_TRUE(intact.result.coversWholeFile);
        EXPECT_TRUE(intact.result.addedAfter.isEmpty());
        EXPECT_FALSE(intact.result.certificationP.has_value());
        for (const auto& c : kApprovalAttacks)
            expectCase(c, signedFile, path("case.pdf"), anchors);
    }
}

// The value changed and its appearance written over the old appearance object.
QByteArray filledInPlace(const QString& f, const QByteArray& pdf)
{
    return appendUpdate(pdf, {{10, objectText(f, 10).replace("(100,00)", "(250,00)")},
                              {15, stream("/Type /XObject /Subtype /Form /BBox [ 0 0 200 20 ] "
                                          "/Resources << /Font << /Helv 3 0 R >> >>",
                                          "BT /Helv 12 Tf 2 5 Td (250,00) Tj ET")}});
}

// The set-up of the shadow attacks was signed; a later revision switches it on.
TEST_F(VerifChangesTest, PreparedShadowObjectsMayNotChange)
{
    const Case cases[] = {
        {"content stream typed /ObjStm and listed in the security store",
         [](auto&, auto& pdf) {
             return appendUpdate(pdf, {{5, stream({}, kFakeContent)}});
         },
         false, "objeto 5 0"},
        {"content stream that is also the catalog's metadata",
         [](auto&, auto& pdf) {
             return appendUpdate(pdf, {{6, stream("/Type /Metadata /Subtype /XML", kFakeContent)}});
         },
         false, "objeto 6 0"},
        {"font that is also the information dictionary",
         [](auto&, auto& pdf) {
             return appendUpdate(pdf, {{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier "
                                           "/Title (x) >>"}});
         },
         false, "objeto 3 0"},
        {"object the page drew but the file lacked",
         [](auto&, auto& pdf) {
             return appendUpdate(pdf, {{50, stream({}, kFakeContent)}});
         },
         false, "faltava na versão assinada"},
    };
    for (const char* by : {"openssl", "pdfsig"}) {
        SCOPED_TRACE(by);
        const QString signedFile = signedBy(by, contract(true));
        ASSERT_TRUE(judge(signedFile).valid);
        for (const auto& c : cases)
            expectCase(c, signedFile, path("case.pdf"));
    }
    // Form filling may rewrite a widget's appearance, not an appearance the page draws too.
    const QString certified = signedBy("certify-2", contract(true));
    ASSERT_TRUE(judge(certified).valid);
    expectCase({"form filled over an appearance that is also a page resource",
                [](auto& f, auto& pdf) { return filledInPlace(f, pdf); }, false, "objeto 15 0"},
               certified, path("case.pdf"));
}

const QByteArray kFreeText = "<< /Type /Annot /Subtype /FreeText /Rect [ 72 700 472 760 ] /F 4 "
                             "/Contents (Contrato valor 999) /DA (/Helv 24 Tf 0 g) /AP " +
                             kVisibleAp + " >>";
const QByteArray kStickyNote = "<< /Type /Annot /Subtype /Text /Rect [ 500 780 520 800 ] /F 28 "
                               "/Contents (Conferido) /Popup 93 0 R /AP << /N 92 0 R >> >>";
const QByteArray kPopup =
    "<< /Type /Annot /Subtype /Popup /Rect [ 400 650 590 780 ] /Parent 90 0 R >>";

QByteArray stickyNote(const QString& f, const QByteArray& pdf)
{
    QByteArray page = withFirst(objectText(f, 4), "/Annots", "90 0 R 93 0 R");
    return appendUpdate(pdf, {{4, page},
                              {90, kStickyNote},
                              {93, kPopup},
                              {92, stream("/Type /XObject /Subtype /Form /BBox [ 0 0 20 20 ]",
                                          "1 1 0 rg 0 0 20 20 re f")}});
}

QByteArray formFilled(const QString& f, const QByteArray& pdf)
{
    return appendUpdate(
        pdf, {{10, objectText(f, 10).replace("(100,00)", "(250,00)").replace("15 0 R", "95 0 R")},
              {95, stream("/Type /XObject /Subtype /Form /BBox [ 0 0 200 20 ] /Resources << /Font "
                          "<< /Helv 3 0 R >> >>",
                          "BT /Helv 12 Tf 2 5 Td (250,00) Tj ET")}});
}

// A self-signed certificate that copies the test signer's name: the attacker's own.
const TestSigner& attacker()
{
    static const TestSigner a = [] {
        TestSigner t;
        t.certPem = testSigner().folder + "/atacante.pem";
        t.keyPem = testSigner().folder + "/atacante.key";
        t.ok = runTool("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                   t.keyPem, "-out", t.certPem, "-days", "30", "-subj",
                                   "/CN=José da Silva Teste", "-utf8"})
                   .exitCode == 0;
        EXPECT_TRUE(t.ok);
        return t;
    }();
    return a;
}

// A second signature written by the test over `pdf` into the pre-placed field 11 (visible,
// with an appearance), signed by `certPem`/`keyPem` (the test signer when empty).
QByteArray witnessSigned(const QString& f, const QByteArray& pdf, const QString& dirPath,
                         const QString& certPem = {}, const QString& keyPem = {})
{
    SignedUpdate u;
    u.sigObj = 94;
    u.certPem = certPem;
    u.keyPem = keyPem;
    u.objects[11] = objectText(f, 11).replace("/FT /Sig", "/FT /Sig /V 94 0 R /AP << /N 92 0 R >>");
    u.objects[92] = kCover;
    const QString out = dirPath + "/witness.pdf";
    EXPECT_TRUE(signUpdate(pdf, out, u));
    return readAll(out);
}

TEST_F(VerifChangesTest, CertificationPermissions)
{
    struct Perm
    {
        int p;
        std::vector<Case> cases;
    };
    const Case freeText{"evil annotation: free text over the content",
                        [](auto& f, auto& pdf) {
                            return withAnnotation(f, pdf, kFreeText, {{92, kCover}});
                        },
                        false, ""};
    const Case stamp{"evil annotation: stamp over the content",
                     [](auto& f, auto& pdf) {
                         return withAnnotation(f, pdf,
                                               "<< /Type /Annot /Subtype /Stamp /Rect [ 72 700 "
                                               "472 760 ] /F 4 /AP << /N 92 0 R >> >>",
                                               {{92, kCover}});
                     },
                     false, ""};
    const Case bigNote{"evil annotation: a note whose appearance covers the content",
                       [](auto& f, auto& pdf) {
                           return withAnnotation(f, pdf,
                                                 "<< /Type /Annot /Subtype /Text /Rect [ 72 700 "
                                                 "472 760 ] /F 4 /AP << /N 92 0 R >> >>",
                                                 {{92, kCover}});
                       },
                       false, "pode encobrir"};
    const Case sneakyUnsigned{
        "sneaky signature: visible field without signature",
        [](auto& f, auto& pdf) {
            return withField(f, pdf,
                             "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Falsa) /Rect [ 72 "
                             "700 472 760 ] /P 4 0 R /F 4 /AP " +
                                 kVisibleAp + " >>",
                             {{92, kCover}});
        },
        false, "visível e sem assinatura"};
    const Case sneakyShared{
        "sneaky signature: visible field sharing the certification's value",
        [](auto& f, auto& pdf) {
            return withField(f, pdf,
                             "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Falsa) /V 20 0 R "
                             "/Rect [ 72 700 472 760 ] /P 4 0 R /F 4 /AP " +
                                 kVisibleAp + " >>",
                             {{92, kCover}});
        },
        false, "não se confirma"};
    const Case sneakyFilled{
        "sneaky signature: pre-placed field filled with a signature that does not verify",
        [](auto& f, auto& pdf) {
            return appendUpdate(
                pdf, {{11, objectText(f, 11).replace("/FT /Sig",
                                                     "/FT /Sig /V 94 0 R /AP << /N 92 0 R >>")},
                      {92, kCover},
                      {94, "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                           "/ByteRange [ 0 10 20 30 ] /Contents <00> >>"}});
        },
        false, "não se confirma"};
    const Case appearanceOnly{
        "form widget repainted without a new value",
        [](auto& f, auto& pdf) {
            return appendUpdate(
                pdf, {{10, objectText(f, 10).replace("15 0 R", "92 0 R")}, {92, kCover}});
        },
        false, "além do preenchimento"};
    const Case fillAndContent{
        "form filled and content changed",
        [](auto& f, auto& pdf) { return withContentChanged(formFilled(f, pdf)); }, false,
        "objeto 5 0"};
    const Case note{"sticky note", [](auto& f, auto& pdf) { return stickyNote(f, pdf); }, true,
                    "anotação de comentário"};
    const Case fill{"form filled", [](auto& f, auto& pdf) { return formFilled(f, pdf); }, true,
                    "preenchimento de formulário"};
    const Case inPlace{"form filled, appearance written over the old one",
                       [](auto& f, auto& pdf) { return filledInPlace(f, pdf); }, true,
                       "preenchimento de formulário"};
    const Case witness{"witness signs the pre-placed field",
                       [this](auto& f, auto& pdf) { return witnessSigned(f, pdf, dir.path()); },
                       true, "nova assinatura"};
    const Case sneakyAttackerSigned{
        "sneaky signature: visible field signed with the attacker's own certificate",
        [this](auto& f, auto& pdf) {
            return witnessSigned(f, pdf, dir.path(), attacker().certPem, attacker().keyPem);
        },
        false, "não pôde ser confirmada", true};
    const Case dss{"validation data added",
                   [](auto& f, auto& pdf) {
                       QByteArray root = objectText(f, 1);
                       root.replace("/Type /Catalog",
                                    "/DSS << /Certs [ 98 0 R ] >> /Type /Catalog");
                       return appendUpdate(pdf, {{1, root}, {98, stream({}, "certificado")}});
                   },
                   true, "dados de validação (DSS)"};
    const Case metadata{"XMP metadata rewritten",
                        [](auto&, auto& pdf) {
                            return appendUpdate(pdf, {{14, stream("/Type /Metadata /Subtype /XML",
                                                                  "<x:xmpmeta/>")}});
                        },
                        false, "objeto 14 0"};

    auto without = [](Case c, const char* reason) {
        c.valid = false;
        c.reason = reason;
        return c;
    };
    const Perm perms[] = {
        {1,
         {without(fill, "preenchido ou alterado"), without(inPlace, "preenchido ou alterado"),
          without(note, "anotação foi acrescentada"),
          without(witness, "sem permissão de alterações"), metadata, dss, sneakyUnsigned}},
        {2,
         {fill, inPlace, witness, dss, without(note, "anotação foi acrescentada"),
          without(freeText, "anotação foi acrescentada"), sneakyUnsigned, sneakyShared,
          sneakyAttackerSigned, sneakyFilled, appearanceOnly, fillAndContent}},
        {3,
         {fill, inPlace, note, witness, without(freeText, "pode encobrir"),
          without(stamp, "pode encobrir"), bigNote, sneakyUnsigned, sneakyShared,
          sneakyAttackerSigned, appearanceOnly}},
    };
    for (const auto& perm : perms) {
        SCOPED_TRACE("P=" + std::to_string(perm.p));
        const QString certified = signedBy("certify-" + QString::number(perm.p), contract());
        const Verdict intact = judge(certified);
        ASSERT_TRUE(intact.valid) << intact.reason.toStdString();
        EXPECT_EQ(intact.result.certificationP, perm.p);
        for (const auto& c : perm.cases)
            expectCase(c, certified, path("case.pdf"));
    }
}

// The sneaky signature signed by the attacker's own key: whether it counts as a signature is
// the caller's to say; the change rules follow that answer.
TEST_F(VerifChangesTest, LaterSignatureCountsOnlyWhenTheCallerSaysItVerifies)
{
    const QString certified = signedBy("certify-2", contract());
    const QByteArray signedBytes = readAll(certified);
    const QByteArray attacked =
        witnessSigned(certified, signedBytes, dir.path(), attacker().certPem, attacker().keyPem);
    for (const bool verifies : {false, true}) {
        SCOPED_TRACE(verifies);
        QPDF signedRevision, whole;
        signedRevision.setSuppressWarnings(true);
        whole.setSuppressWarnings(true);
        signedRevision.processMemoryFile("assinada", signedBytes.constData(),
                                         size_t(signedBytes.size()));
        whole.processMemoryFile("inteira", attacked.constData(), size_t(attacked.size()));
        QList<QPDFObjGen> asked;
        ChangeRules rules;
        rules.docMdpP = certificationP(signedRevision, signedRevision.getObject(20, 0));
        EXPECT_EQ(rules.docMdpP, 2);
        rules.laterSignatureVerifies = [&](QPDFObjectHandle sig) {
            asked << sig.getObjGen();
            return verifies;
        };
        const ChangeAnalysis a = changeAfterSigning(signedRevision, whole, rules);
        EXPECT_EQ(asked, QList<QPDFObjGen>{QPDFObjGen(94, 0)});
        if (verifies) {
            EXPECT_TRUE(a.problem.isEmpty()) << a.problem.toStdString();
            EXPECT_TRUE(a.additions.contains("nova assinatura"));
        } else {
            EXPECT_TRUE(a.problem.contains("não se confirma")) << a.problem.toStdString();
        }
    }
}

// Later signers over a certification that allows signing: pdfsig, podofosign and our own
// signer (a visible stamp) keep the certification valid; over one that allows no change,
// every one of them breaks it, and our signer refuses to sign.
TEST_F(VerifChangesTest, SigningACertifiedDocument)
{
    for (const int p : {1, 2, 3}) {
        SCOPED_TRACE("P=" + std::to_string(p));
        const QString certified = signedBy("certify-" + QString::number(p), contract());
        for (const char* by : {"pdfsig", "podofosign", "zolvane"}) {
            SCOPED_TRACE(by);
            const QString twice = path(QString("twice-") + by + ".pdf");
            bool ok = false;
            if (QByteArray(by) == "pdfsig")
                ok = signWithPdfsig(certified, twice);
            else if (QByteArray(by) == "podofosign")
                ok = signWithPodofo(certified, twice);
            else
                ok = ownSigner().sign(certified, twice);
            ASSERT_TRUE(ok);
            const TrustAnchors anchors = testAnchors({ownSigner().token.caCertPath()});
            const Verdict first = judge(twice, 0, anchors);
            ASSERT_EQ(first.count, 2);
            EXPECT_EQ(first.valid, p != 1) << first.reason.toStdString();
            if (p == 1) {
                EXPECT_TRUE(first.reason.contains("sem permissão de alterações"))
                    << first.reason.toStdString();
            } else {
                EXPECT_TRUE(first.result.addedAfter.contains("nova assinatura"));
            }
            const Verdict second = judge(twice, 1, anchors);
            EXPECT_TRUE(second.valid) << second.reason.toStdString();
            EXPECT_TRUE(second.result.coversWholeFile);
        }
        SignRequest request;
        request.files = {certified};
        const auto refusal = request.validate();
        EXPECT_EQ(refusal.has_value(), p == 1);
        if (refusal) {
            EXPECT_EQ(refusal->text, "Atenção!\nO arquivo: " + certified +
                                         " está certificado sem permissão de alterações; uma "
                                         "nova assinatura invalidaria a certificação. Remova-o "
                                         "da lista antes de prosseguir.");
        }
    }
}

TEST_F(VerifChangesTest, CertificationIsReadFromTheSignature)
{
    const QByteArray base = contract();
    const QString basePath = path("base.pdf");
    writeAll(basePath, base);
    struct Form
    {
        const char* what;
        QByteArray entries;
        bool perms;
        std::optional<int> p;
    };
    const Form forms[] = {
        {"reference with /P 1", docMdpReference(1), true, 1},
        {"reference with /P 3, no /Perms", docMdpReference(3), false, 3},
        {"reference without /P",
         "/Reference [ << /Type /SigRef /TransformMethod /DocMDP /TransformParams << /Type "
         "/TransformParams >> >> ]",
         false, 2},
        {"reference with /P 7", docMdpReference(7), false, 1},
        {"only /Perms names it", {}, true, 2},
        {"approval", {}, false, std::nullopt},
        {"field locking only",
         "/Reference [ << /Type /SigRef /TransformMethod /FieldMDP /TransformParams << /Action "
         "/All >> >> ]",
         false, std::nullopt},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        SignedUpdate u = signatureUpdate(basePath, f.perms ? 2 : 0);
        u.entries = f.entries;
        const QString out = path("cert.pdf");
        ASSERT_TRUE(signUpdate(base, out, u));
        const Verdict v = judge(out);
        EXPECT_TRUE(v.valid) << v.reason.toStdString();
        EXPECT_EQ(v.result.certificationP, f.p);
        EXPECT_EQ(fileCertificationP(out), f.p);
    }
}

// Later revisions shaped to make a naive walk run forever: every one ends with a verdict.
TEST_F(VerifChangesTest, HostileLaterRevisionsEndWithAVerdict)
{
    const QString signedFile = signedBy("openssl", contract());
    const QByteArray pdf = readAll(signedFile);
    const auto fieldsWith = [&](const QByteArray& first) {
        return withFirst(objectText(signedFile, 12), "/Fields", first);
    };
    QMap<int, QByteArray> dag{{12, fieldsWith("100 0 R")}};
    for (int i = 100; i < 300; ++i) {
        QByteArray kids;
        for (int k = 0; k < 40; ++k)
            kids += QByteArray::number(i + 1) + " 0 R ";
        dag[i] = "<< /FT /Sig /T (f" + QByteArray::number(i) + ") /Kids [ " + kids + "] >>";
    }
    QByteArray manyAnnots;
    for (int k = 0; k < 20000; ++k)
        manyAnnots += "13 0 R ";
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool valid; // the same display, or not
    } cases[] = {
        {"new fields sharing their kids, 200 levels deep", appendUpdate(pdf, dag), false},
        {"new field that is its own kid",
         appendUpdate(pdf, {{12, fieldsWith("100 0 R")},
                            {100, "<< /FT /Sig /T (laco) /Kids [ 100 0 R 100 0 R ] >>"}}),
         true},
        {"page listing one annotation 20000 times",
         appendUpdate(pdf, {{4, objectText(signedFile, 4).replace("13 0 R", manyAnnots)}}), true},
        {"page tree pointing back at itself",
         appendUpdate(pdf, {{2, "<< /Type /Pages /Kids [ 4 0 R 2 0 R ] /Count 1 >>"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("hostil.pdf");
        writeAll(file, c.bytes);
        const Verdict v = judge(file);
        ASSERT_GE(v.count, 1);
        EXPECT_EQ(v.valid, c.valid) << v.reason.toStdString();
    }
}

} // namespace
