// What may be written after a certification signature: the attacks on certification (evil
// annotations, sneaky signatures) and what each /P allows, later signers over a certified
// document, and where the certification is read from.

#include "ChangeFixtures.h"
#include "core/verification/VerifCertification.h"
#include "core/verification/VerifChanges.h"

#include <QRegularExpression>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

using namespace fixtures;
using namespace verif;

namespace {

// A free-text annotation with a visible appearance over the top of the page, the area 72 700 472
// 760 that the other covering cases also use.
const QByteArray kFreeText = "<< /Type /Annot /Subtype /FreeText /Rect [ 72 700 472 760 ] /F 4 "
                             "/Contents (Contrato valor 999) /DA (/Helv 24 Tf 0 g) /AP " +
                             kVisibleAp + " >>";
// /F 28 sets the Print, NoZoom and NoRotate flags (4+8+16); the note's appearance is object 92 and
// its popup object 93.
const QByteArray kStickyNote = "<< /Type /Annot /Subtype /Text /Rect [ 500 780 520 800 ] /F 28 "
                               "/Contents (Conferido) /Popup 93 0 R /AP << /N 92 0 R >> >>";
// The popup points back to the note, object 90, through /Parent.
const QByteArray kPopup =
    "<< /Type /Annot /Subtype /Popup /Rect [ 400 650 590 780 ] /Parent 90 0 R >>";

// Appends an update that rewrites page object 4 so its /Annots name the note and its popup,
// together with a small 20 by 20 appearance stream.
QByteArray stickyNote(const QString& f, const QByteArray& pdf)
{
    QByteArray page = withFirst(objectText(f, 4), "/Annots", "90 0 R 93 0 R");
    return appendUpdate(pdf, {{4, page},
                              {90, kStickyNote},
                              {93, kPopup},
                              {92, stream("/Type /XObject /Subtype /Form /BBox [ 0 0 20 20 ]",
                                          "1 1 0 rg 0 0 20 20 re f")}});
}

// Fills the field in object 10: its value goes from 100,00 to 250,00 and its appearance reference
// moves from 15 to a new stream 95 that draws the new value with font object 3.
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
    // Built once per test run and then reused; ok records whether OpenSSL made the 30-day
    // certificate and its key in the test signer's folder.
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
// with an appearance, unless `invisible`), signed by `certPem`/`keyPem` (the test signer when
// empty).
QByteArray witnessSigned(const QString& f, const QByteArray& pdf, const QString& dirPath,
                         const QString& certPem = {}, const QString& keyPem = {},
                         bool invisible = false)
{
    SignedUpdate u;
    u.sigObj = 94;
    u.certPem = certPem;
    u.keyPem = keyPem;
    // A visible witness gets appearance 92 on its field, while the invisible one gets only the
    // value and so shows nothing.
    u.objects[11] = objectText(f, 11).replace(
        "/FT /Sig", invisible ? "/FT /Sig /V 94 0 R" : "/FT /Sig /V 94 0 R /AP << /N 92 0 R >>");
    u.objects[92] = kCover;
    // The fixed name means each call overwrites the previous witness file, whose bytes are read
    // back at once.
    const QString out = dirPath + "/witness.pdf";
    EXPECT_TRUE(signUpdate(pdf, out, u));
    return readAll(out);
}

// For each /P the contract is certified afresh, and every case listed for it is applied and
// judged; a Case's third field says whether the certification must stay valid and its fourth gives
// text the verdict is expected to carry.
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
    // Comment annotations are allowed under /P 3, but this one's appearance covers the text, and
    // that is what gets refused.
    const Case bigNote{"evil annotation: a note whose appearance covers the content",
                       [](auto& f, auto& pdf) {
                           return withAnnotation(f, pdf,
                                                 "<< /Type /Annot /Subtype /Text /Rect [ 72 700 "
                                                 "472 760 ] /F 4 /AP << /N 92 0 R >> >>",
                                                 {{92, kCover}});
                       },
                       false, "pode encobrir"};
    // A signature field with a visible appearance but no value can pass for a signature on the
    // page.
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
    // The false field reuses /V 20 0 R, the certification's own signature value, so a second
    // widget would show it as signed.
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
    // The ByteRange covers a few bytes and Contents holds a single zero byte, so this signature
    // cannot verify.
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
    // Only the appearance of field 10 changes, to the covering stream 92, while its value stays
    // 100,00.
    const Case appearanceOnly{
        "form widget repainted without a new value",
        [](auto& f, auto& pdf) {
            return appendUpdate(
                pdf, {{10, objectText(f, 10).replace("15 0 R", "92 0 R")}, {92, kCover}});
        },
        false, "além do preenchimento"};
    // Form filling alone is allowed under /P 2; the extra content change is reported by its
    // object, 5 0.
    const Case fillAndContent{
        "form filled and content changed",
        [](auto& f, auto& pdf) { return withContentChanged(formFilled(f, pdf)); }, false,
        "objeto 5 0"};
    // The sticky note is accepted as a comment only under /P 3; the other permission levels list
    // it as refused.
    const Case note{"sticky note", [](auto& f, auto& pdf) { return stickyNote(f, pdf); }, true,
                    "anotação de comentário"};
    const Case fill{"form filled", [](auto& f, auto& pdf) { return formFilled(f, pdf); }, true,
                    "preenchimento de formulário"};
    const Case inPlace{"form filled, appearance written over the old one",
                       [](auto& f, auto& pdf) { return filledInPlace(f, pdf); }, true,
                       "preenchimento de formulário"};
    // Captures the fixture so that the witness file goes into its temporary folder.
    const Case witness{"witness signs the pre-placed field",
                       [this](auto& f, auto& pdf) { return witnessSigned(f, pdf, dir.path()); },
                       true, "nova assinatura"};
    const Case sneakyAttackerSigned{
        "sneaky signature: visible field signed with the attacker's own certificate",
        [this](auto& f, auto& pdf) {
            return witnessSigned(f, pdf, dir.path(), attacker().certPem, attacker().keyPem);
        },
        false, "não pôde ser confirmada", true};
    // Left unclosed so each case can finish it: bare for the reader's highlight, or with a
    // covering /AP for the evil one.
    const QByteArray highlight =
        "<< /Type /Annot /Subtype /Highlight /Rect [ 72 700 472 760 ] /QuadPoints [ 72 760 472 "
        "760 72 700 472 700 ] /C [ 1 1 0 ] /F 4";
    const Case markedText{
        "highlight drawn by the reader",
        [highlight](auto& f, auto& pdf) { return withAnnotation(f, pdf, highlight + " >>"); }, true,
        "anotação de comentário"};
    const Case coveringHighlight{
        "evil annotation: a highlight whose own appearance covers the content",
        [highlight](auto& f, auto& pdf) {
            return withAnnotation(f, pdf, highlight + " /AP << /N 92 0 R >> >>", {{92, kCover}});
        },
        false, "pode encobrir"};
    // A nonstandard /T8 entry put into the page tree node, object 2, counts as an allowed addition
    // with its own note under /P 2, and as a change under /P 1.
    const Case privateKey{"page tree node gains a later signer's private key",
                          [](auto& f, auto& pdf) {
                              QByteArray pages = objectText(f, 2);
                              pages.replace("/Count", "/T8 (1.2.23.0) /Count");
                              return appendUpdate(pdf, {{2, pages}});
                          },
                          true, "chave /T8 fora do padrão PDF na árvore de páginas"};
    // What an invisible later signature shows is nothing: whom it comes from does not matter
    // to the signatures before it.
    const Case invisibleAttackerSigned{
        "invisible signature with the attacker's own certificate",
        [this](auto& f, auto& pdf) {
            return witnessSigned(f, pdf, dir.path(), attacker().certPem, attacker().keyPem, true);
        },
        true, "nova assinatura"};
    // Validation data goes into the catalog with a certificate stream as object 98; every /P
    // listed here accepts it.
    const Case dss{"validation data added",
                   [](auto& f, auto& pdf) {
                       QByteArray root = objectText(f, 1);
                       root.replace("/Type /Catalog",
                                    "/DSS << /Certs [ 98 0 R ] >> /Type /Catalog");
                       return appendUpdate(pdf, {{1, root}, {98, stream({}, "certificado")}});
                   },
                   true, "dados de validação (DSS)"};
    // Rewriting the metadata stream, object 14, is reported by its object number; it is listed
    // only under /P 1.
    const Case metadata{"XMP metadata rewritten",
                        [](auto&, auto& pdf) {
                            return appendUpdate(pdf, {{14, stream("/Type /Metadata /Subtype /XML",
                                                                  "<x:xmpmeta/>")}});
                        },
                        false, "objeto 14 0"};

    // Turns a permitted case into a refused one with a different expected reason, so one builder
    // serves every /P.
    auto without = [](Case c, const char* reason) {
        c.valid = false;
        c.reason = reason;
        return c;
    };
    // Among these cases, /P 1 allows only validation data; /P 2 adds form filling and signing; /P
    // 3 adds comment annotations that do not cover the content.
    const Perm perms[] = {
        {1,
         {without(fill, "preenchido ou alterado"), without(inPlace, "preenchido ou alterado"),
          without(note, "anotação foi acrescentada"),
          without(witness, "sem permissão de alterações"),
          without(privateKey, "árvore de páginas foi alterada"), metadata, dss, sneakyUnsigned}},
        {2,
         {fill, inPlace, witness, invisibleAttackerSigned, dss, privateKey,
          without(note, "anotação foi acrescentada"),
          without(freeText, "anotação foi acrescentada"), sneakyUnsigned, sneakyShared,
          sneakyAttackerSigned, sneakyFilled, appearanceOnly, fillAndContent}},
        {3,
         {fill, inPlace, note, markedText, coveringHighlight, witness,
          without(freeText, "pode encobrir"), without(stamp, "pode encobrir"), bigNote,
          sneakyUnsigned, sneakyShared, sneakyAttackerSigned, appearanceOnly}},
    };
    for (const auto& perm : perms) {
        SCOPED_TRACE("P=" + std::to_string(perm.p));
        // The untouched certified file must be valid and report the /P it was made with before any
        // case is applied.
        const QString certified = signedBy("certify-" + QString::number(perm.p), contract());
        const Verdict intact = judge(certified);
        ASSERT_TRUE(intact.valid) << intact.reason.toStdString();
        EXPECT_EQ(intact.result.certificationP, perm.p);
        // Each case writes its bytes to case.pdf, overwriting the previous case's file.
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
    // Both of the caller's answers are tried on the same attacked bytes.
    for (const bool verifies : {false, true}) {
        SCOPED_TRACE(verifies);
        // One document holds only the certified revision and the other the whole attacked file,
        // and both are read from memory.
        QPDF signedRevision, whole;
        signedRevision.setSuppressWarnings(true);
        whole.setSuppressWarnings(true);
        signedRevision.processMemoryFile("assinada", signedBytes.constData(),
                                         size_t(signedBytes.size()));
        whole.processMemoryFile("inteira", attacked.constData(), size_t(attacked.size()));
        QList<QPDFObjGen> asked;
        ChangeRules rules;
        // Object 20 is the certification's signature dictionary, and its /P is read from the
        // signed revision alone.
        rules.docMdpP = certificationP(signedRevision, signedRevision.getObject(20, 0));
        EXPECT_EQ(rules.docMdpP, 2);
        // Records each signature the rules ask about and answers with the loop's value instead of
        // verifying it.
        rules.laterSignatureVerifies = [&](QPDFObjectHandle sig, bool) {
            asked << sig.getObjGen();
            return verifies;
        };
        const ChangeAnalysis a = changeAfterSigning(signedRevision, whole, rules);
        // Only the attacker's signature, object 94, is asked about, and only once.
        EXPECT_EQ(asked, QList<QPDFObjGen>{QPDFObjGen(94, 0)});
        if (verifies) {
            EXPECT_TRUE(a.problem.isEmpty()) << a.problem.toStdString();
            EXPECT_TRUE(a.additions.contains("nova assinatura"));
        } else {
            // When the caller says it does not verify, the later signature is judged as an
            // unconfirmed change.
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
            // by is a C string, so it is wrapped in QByteArray to compare contents rather than
            // pointers.
            if (QByteArray(by) == "pdfsig")
                ok = signWithPdfsig(certified, twice);
            else if (QByteArray(by) == "podofosign")
                ok = signWithPodofo(certified, twice);
            else
                ok = ownSigner().sign(certified, twice);
            ASSERT_TRUE(ok);
            // The own signer's CA is trusted so that the second signature can verify.
            const TrustAnchors anchors = testAnchors({ownSigner().token.caCertPath()});
            // Index 0 is the certification and index 1 the later signature.
            const Verdict first = judge(twice, 0, anchors);
            ASSERT_EQ(first.count, 2);
            // Under /P 1 any later signature breaks the certification; under 2 and 3 it is listed
            // as an addition.
            EXPECT_EQ(first.valid, p != 1) << first.reason.toStdString();
            if (p == 1) {
                EXPECT_TRUE(first.reason.contains("sem permissão de alterações"))
                    << first.reason.toStdString();
            } else {
                EXPECT_TRUE(first.result.addedAfter.contains("nova assinatura"));
            }
            const Verdict second = judge(twice, 1, anchors);
            EXPECT_TRUE(second.valid) << second.reason.toStdString();
            // The later signature is the last one, so it must cover the file to its end.
            EXPECT_TRUE(second.result.coversWholeFile);
        }
        SignRequest request;
        request.files = {certified};
        const auto refusal = request.validate();
        // Signing is refused before it starts only for the /P 1 document, with a message naming
        // the file.
        EXPECT_EQ(refusal.has_value(), p == 1);
        if (refusal) {
            EXPECT_EQ(refusal->text, "Atenção!\nO arquivo: " + certified +
                                         " está certificado sem permissão de alterações; uma "
                                         "nova assinatura invalidaria a certificação. Remova-o "
                                         "da lista antes de prosseguir.");
        }
    }
}

// Fields a signature locks (FieldMDP in its /Reference, or its field's /Lock) may not change
// after it, even where the certification allows form filling.
TEST_F(VerifChangesTest, LockedFieldsMayNotChange)
{
    const QByteArray base = contract();
    const QString basePath = path("base.pdf");
    writeAll(basePath, base);
    // Drops the last character so that the DocMDP entry can be followed by the FieldMDP one inside
    // the same /Reference array, which fieldMdp closes.
    const QByteArray docMdp = docMdpReference(2).chopped(1);
    const auto fieldMdp = [](const QByteArray& params) {
        return "<< /Type /SigRef /TransformMethod /FieldMDP /TransformParams << /Type "
               "/TransformParams " +
               params + " /V /1.2 >> >> ]";
    };
    struct Lock
    {
        const char* what;
        QByteArray reference; // FieldMDP transform parameters in the signature's /Reference
        QByteArray fieldLock; // the signature field's /Lock
        bool valid;           // after "Valor" is filled
    };
    // "Valor" is the field formFilled changes, so a lock breaks exactly when it covers all fields,
    // includes Valor, or excludes only some other field.
    const Lock locks[] = {
        {"all fields", "/Action /All", {}, false},
        {"the filled field", "/Action /Include /Fields [ (Valor) ]", {}, false},
        {"the filled field, named in UTF-16",
         "/Action /Include /Fields [ <FEFF00560061006C006F0072> ]",
         {},
         false},
        {"another field", "/Action /Include /Fields [ (Outro) ]", {}, true},
        {"all but the filled field", "/Action /Exclude /Fields [ (Valor) ]", {}, true},
        {"all but another field", "/Action /Exclude /Fields [ (Outro) ]", {}, false},
        {"the field's lock, all fields", {}, "<< /Type /SigFieldLock /Action /All >>", false},
        {"the field's lock, the filled field",
         {},
         "<< /Type /SigFieldLock /Action /Include /Fields [ (Valor) ] >>",
         false},
    };
    for (const auto& l : locks) {
        SCOPED_TRACE(l.what);
        // Certified at /P 2, so form filling alone would be allowed and only the lock can make the
        // case invalid.
        SignedUpdate u = signatureUpdate(basePath, 2);
        if (!l.reference.isEmpty())
            u.entries = "/Reference [ " + docMdp.mid(docMdp.indexOf("<<")) + fieldMdp(l.reference);
        // Object 21 is the signature field this update writes, and the /Lock goes on it.
        if (!l.fieldLock.isEmpty())
            u.objects[21].replace("/FT /Sig", "/FT /Sig /Lock " + l.fieldLock);
        const QString certified = path("travado.pdf");
        ASSERT_TRUE(signUpdate(base, certified, u));
        const Verdict intact = judge(certified);
        ASSERT_TRUE(intact.valid) << intact.reason.toStdString();
        ASSERT_EQ(intact.result.certificationP, 2);
        // The expected reason names the locked field and blames the signature that locks it.
        expectCase({"form filled", [](auto& f, auto& pdf) { return formFilled(f, pdf); }, l.valid,
                    l.valid ? "preenchimento de formulário"
                            : "o campo de formulário \"Valor\", bloqueado por esta assinatura, "
                              "foi alterado depois dela"},
                   certified, path("case.pdf"));
    }

    // A witness signs the pre-placed field, which locks "Valor": filling it afterwards breaks
    // the witness's signature, not the certification, which allows form filling.
    const QByteArray lockingWitness = appendUpdate(
        base, {{11, objectText(basePath, 11)
                        .replace("/FT /Sig",
                                 "/FT /Sig /Lock << /Action /Include /Fields [ (Valor) ] >>")}});
    const QString certified = signedBy("certify-2", lockingWitness);
    SignedUpdate witness;
    witness.sigObj = 94;
    // The witness field gets only a value, with no appearance.
    witness.objects[11] = objectText(certified, 11).replace("/FT /Sig", "/FT /Sig /V 94 0 R");
    const QString witnessed = path("testemunha.pdf");
    ASSERT_TRUE(signUpdate(readAll(certified), witnessed, witness));
    const QString filled = path("preenchido.pdf");
    writeAll(filled, formFilled(witnessed, readAll(witnessed)));
    // Filling Valor is allowed by the certification but breaks the witness whose field locks it.
    const Verdict certification = judge(filled, 0), approval = judge(filled, 1);
    EXPECT_TRUE(certification.valid) << certification.reason.toStdString();
    EXPECT_EQ(certification.result.certificationP, 2);
    EXPECT_EQ(approval.result.status, SignatureStatus::Invalid);
    EXPECT_EQ(approval.reason, QStringLiteral("o campo de formulário \"Valor\", bloqueado por "
                                              "esta assinatura, foi alterado depois dela"));
    // Before the filling the witness signature is valid, so the filling is what breaks it.
    EXPECT_TRUE(judge(witnessed, 1).valid);
}

// The /P can come from a DocMDP reference, from /Perms, or from both; an approval or a
// FieldMDP-only reference is no certification at all.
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
    // /P 7 is out of range and is read as 1; a DocMDP reference without /P means 2, as does /Perms
    // on its own.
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
        // perms decides whether /Perms names the signature.
        SignedUpdate u = signatureUpdate(basePath, f.perms ? 2 : 0);
        u.entries = f.entries;
        const QString out = path("cert.pdf");
        ASSERT_TRUE(signUpdate(base, out, u));
        const Verdict v = judge(out);
        EXPECT_TRUE(v.valid) << v.reason.toStdString();
        EXPECT_EQ(v.result.certificationP, f.p);
        // fileCertificationP must give the same answer when it reads straight from the file.
        EXPECT_EQ(fileCertificationP(out), f.p);
    }
}

} // namespace
