// The forms other producers give a signature (RSA-PSS, no signed attributes, CAdES, the old
// adbe.pkcs7.sha1, weak digests, formats the verifier does not read) and dictionaries whose
// /Type or /SubFilter lies about what /Contents holds.

#include "Fixtures.h"
#include "TestPki.h"
#include "VerifFixtures.h"
#include "core/verification/SignatureVerifier.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace verif;

namespace {

// One crafted signature and the verdict expected for it; the loop turns every case into a file,
// verifies it and checks the status, the reason and the integrity fields that follow from that
// status.
struct Case
{
    const char* what;
    CraftOptions options;
    SignatureStatus status;
    const char* reason;    // a part of the reason given; empty for a valid one
    bool tampered = false; // a signed byte is changed afterwards
};

// Starts from default CraftOptions and applies one change to them. The parameter is a plain
// function pointer, so every lambda passed in must capture nothing.
CraftOptions with(void (*change)(CraftOptions&))
{
    CraftOptions o;
    change(o);
    return o;
}

TEST(VerifFormats, OtherProducersFormsAndLyingDictionaries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The shared test signer must exist before its CA certificate is used as the trust anchor
    // below.
    ASSERT_TRUE(testSigner().ok);
    const QString plain = dir.path() + "/plain.pdf";
    makePdf(plain, 1, QStringLiteral("Contrato"));
    // The test CA's PEM is the only certificate passed as an anchor, so every crafted signature
    // chains to one trusted root.
    const TrustAnchors testCa{false, {}, {testSigner().caPem}};
    using S = SignatureStatus;
    // Both SHA-1 cases expect this same part of the reason, whether the signer's own digest is
    // SHA-1 or SHA-256.
    const char* const weakSha1 = "resumo SHA-1, que não garante mais";
    const Case cases[] = {
        {"RSA-PSS", with([](CraftOptions& o) {
             // These option strings make the CMS producer use PSS padding instead of PKCS#1 v1.5;
             // the verifier must accept either padding.
             o.cmsArgs = {"-keyopt", "rsa_padding_mode:pss"};
         }),
         S::Valid, ""},
        {"RSA-PSS without signed attributes", with([](CraftOptions& o) {
             // With no signed attributes the RSA signature is made over the document digest
             // itself, with no message-digest attribute in between.
             o.cmsArgs = {"-noattr", "-keyopt", "rsa_padding_mode:pss"};
         }),
         S::Valid, ""},
        {"PKCS#1 without signed attributes", with([](CraftOptions& o) { o.cmsArgs = {"-noattr"}; }),
         S::Valid, ""},
        {"ETSI.CAdES.detached", with([](CraftOptions& o) {
             o.subFilter = "ETSI.CAdES.detached";
             // The CAdES output is paired with the matching /SubFilter, so the declared format and
             // the contents agree.
             o.cmsArgs = {"-cades"};
         }),
         S::Valid, ""},
        {"/Type of another kind", with([](CraftOptions& o) { o.type = "Assinatura"; }), S::Valid,
         ""},
        {"adbe.pkcs7.sha1", with([](CraftOptions& o) {
             // The old embedded form with an all-SHA-1 digest reads as Indeterminate with the
             // weak-SHA-1 reason, not as Invalid.
             o.embeddedSha1 = true;
             o.digest = "sha1";
         }),
         S::Indeterminate, weakSha1},
        {"adbe.pkcs7.sha1 signed with SHA-256",
         with([](CraftOptions& o) { o.embeddedSha1 = true; }), S::Indeterminate, weakSha1},
        {"adbe.pkcs7.sha1 over changed bytes", with([](CraftOptions& o) {
             // The same SHA-1 form with a changed byte must come out Invalid: a digest mismatch
             // outranks the weak-digest Indeterminate.
             o.embeddedSha1 = true;
             o.digest = "sha1";
         }),
         S::Invalid, "resumo não confere", true},
        {"MD5 digest", with([](CraftOptions& o) { o.digest = "md5"; }), S::Indeterminate,
         "resumo MD5, que não garante mais"},
        {"MD5 digest over changed bytes", with([](CraftOptions& o) { o.digest = "md5"; }),
         S::Invalid, "resumo não confere", true},
        {"time-stamp token presented as a signature", with([](CraftOptions& o) {
             // The contents hold a time-stamp token, but the dictionary declares an ordinary
             // detached signature; the mismatch makes it Invalid.
             o.docTimeStamp = true;
             o.type = "Sig";
             o.subFilter = "adbe.pkcs7.detached";
         }),
         S::Invalid, "não corresponde ao formato declarado"},
        {"signature presented as a document time-stamp", with([](CraftOptions& o) {
             // The reverse mismatch: a CMS signature under a document time-stamp's /Type and
             // /SubFilter.
             o.type = "DocTimeStamp";
             o.subFilter = "ETSI.RFC3161";
         }),
         S::Invalid, "não corresponde ao formato declarado"},
        {"detached signature declared adbe.pkcs7.sha1",
         with([](CraftOptions& o) { o.subFilter = "adbe.pkcs7.sha1"; }), S::Invalid,
         "não corresponde ao formato declarado"},
        {"adbe.pkcs7.sha1 declared detached", with([](CraftOptions& o) {
             // Embedded-SHA-1 contents declared detached, the mirror of the case just above.
             o.embeddedSha1 = true;
             o.subFilter = "adbe.pkcs7.detached";
         }),
         S::Invalid, "não corresponde ao formato declarado"},
        {"format not read (adbe.x509.rsa_sha1)",
         with([](CraftOptions& o) { o.subFilter = "adbe.x509.rsa_sha1"; }), S::Indeterminate,
         "formato de assinatura adbe.x509.rsa_sha1 não é suportado"},
    };
    // Every case writes to the same file name inside the one temporary directory, starting each
    // time from the unsigned plain.pdf.
    for (const auto& c : cases) {
        // Names the failing case in every assertion message inside this iteration.
        SCOPED_TRACE(c.what);
        const QString file = dir.path() + "/formato.pdf";
        ASSERT_TRUE(craftSigned(plain, file, c.options));
        if (c.tampered) {
            QByteArray pdf = readAll(file);
            // The page text must appear uncompressed in the file. ASSERT_GT rules out -1 (not
            // found) and offset 0. The byte 'C' of "Contrato" becomes 'K', which lies inside the
            // signed byte range.
            const qint64 at = pdf.indexOf("Contrato pagina 1");
            ASSERT_GT(at, 0);
            pdf[at] = 'K';
            writeAll(file, pdf);
        }
        SignatureVerifier v(file, testCa);
        // Each crafted file holds exactly one signature field.
        ASSERT_EQ(v.numSignatures(), 1);
        const SignatureResult r = v.result(0);
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        // For Valid cases the expected reason is empty, and contains("") always holds, so the next
        // check is what pins the reason down.
        EXPECT_TRUE(r.reason.contains(QString::fromUtf8(c.reason))) << r.reason.toStdString();
        // A reason is given exactly when the status is not Valid.
        EXPECT_EQ(r.reason.isEmpty(), c.status == S::Valid);
        // Only Valid counts as Intact, so even the weak-digest Indeterminate cases must not report
        // the document as intact.
        EXPECT_EQ(r.integrity == Integrity::Intact, c.status == S::Valid);
        // An integrity problem text is present exactly when integrity is not Intact.
        EXPECT_EQ(r.integrityProblem.isEmpty(), r.integrity == Integrity::Intact);
        // The docTimeStamp case is declared as a signature, so it is not reported as a document
        // time-stamp either.
        EXPECT_FALSE(r.isDocumentTimestamp); // none of them holds a time-stamp token
    }
}

// The ICP-Brasil profile (PBAD) is a CAdES detached signature that names its signature policy:
// read as such, with the policy shown by name when it is one of the ICP-Brasil PAdES policies.
TEST(VerifFormats, IcpBrasilProfileAndItsSignaturePolicy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(testSigner().ok);
    const QString plain = dir.path() + "/plain.pdf";
    makePdf(plain, 1, QStringLiteral("Contrato"));
    // A TestCert built from the shared signer's files lets the in-process CMS builder sign,
    // instead of the cmsArgs route.
    const pki::TestCert signer = pki::fromFiles(testSigner().certPem, testSigner().keyPem);
    struct PolicyCase
    {
        const char* what;
        QByteArray filter, subFilter, policy;
        // Empty when the OID is not one of the named ICP-Brasil policies, or when there is no
        // policy.
        const char* policyName;
    };
    // The "-" /SubFilter stands for the case with no /SubFilter at all. The third case uses
    // another /Filter and an OID outside the table, so it gets no name. The fourth carries no
    // policy, so both the OID and the name stay empty.
    const PolicyCase cases[] = {
        {"PBAD.PAdES, AD-RB v1.3", "PBAD_PAdES", "PBAD.PAdES", "2.16.76.1.7.1.11.1.3",
         "ICP-Brasil PAdES AD-RB v1.3"},
        {"PBAD_PAdES without /SubFilter, AD-RT v1.0", "PBAD_PAdES", "-", "2.16.76.1.7.1.12.1",
         "ICP-Brasil PAdES AD-RT v1.0"},
        {"ETSI.CAdES.detached, a policy of someone else", "Adobe.PPKLite", "ETSI.CAdES.detached",
         "1.3.6.1.4.1.99999.7", ""},
        {"PBAD.PAdES without a policy", "PBAD_PAdES", "PBAD.PAdES", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CraftOptions o;
        o.filter = c.filter;
        o.subFilter = c.subFilter;
        o.cms.signer = &signer;
        // Every case carries the signing-certificate-v2 attribute that the CAdES form expects.
        o.cms.signingCertificateV2 = true;
        // An empty OID means no signature-policy attribute is added.
        o.cms.policyOid = c.policy;
        const QString file = dir.path() + "/pbad.pdf";
        ASSERT_TRUE(craftSigned(plain, file, o));
        SignatureVerifier v(file, TrustAnchors{false, {}, {testSigner().caPem}});
        ASSERT_EQ(v.numSignatures(), 1);
        const SignatureResult r = v.result(0);
        // Each case is Valid: a policy that is unknown or missing lowers nothing.
        EXPECT_EQ(r.status, SignatureStatus::Valid) << r.reason.toStdString();
        EXPECT_EQ(r.integrity, Integrity::Intact);
        // The OID is reported as found even when it has no name, and it is empty when there is no
        // policy.
        EXPECT_EQ(r.policyOid, QString::fromLatin1(c.policy));
        EXPECT_EQ(r.policyName, QString::fromUtf8(c.policyName));
    }
}

TEST(VerifFormats, ADictionaryClaimingAnotherSignaturesContentsIsNoSignature)
{
    // A later update adds a second signature dictionary with the first one's /ByteRange and
    // /Contents and its own /Name and /Reason: one signing shown as two.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.path() + "/plain.pdf", file = dir.path() + "/uma.pdf";
    makePdf(plain, 1, QStringLiteral("Contrato"));
    ASSERT_TRUE(craftSigned(plain, file));
    // Only the first "/V n 0 R" in the file is used: the value of the original signature field.
    static const QRegularExpression value("/V (\\d+) 0 R");
    const QByteArray pdf = readAll(file);
    // A missing match gives an empty capture, and toInt turns that into 0, which the next
    // assertion rejects.
    const int sigObj = value.match(QString::fromLatin1(pdf)).captured(1).toInt();
    ASSERT_GT(sigObj, 0);
    // The copy keeps the first signature's /ByteRange and /Contents. Only the signer name is
    // swapped and a /Reason is put before /M. If either text is absent, replace leaves the copy
    // unchanged and the name check below fails.
    const QByteArray copy = objectText(file, sigObj)
                                .replace("(Fulano de Tal)", "(Beltrano Falso)")
                                .replace("/M (", "/Reason (Aprovo o pagamento) /M (");
    const QString twice = dir.path() + "/duas.pdf";
    // The incremental update puts the new widget 200 first in the form's /Fields and in page 4's
    // /Annots. Widget 200's /V points to object 201, which holds the copied dictionary.
    writeAll(twice, appendUpdate(pdf, {{1, withFirst(objectText(file, 1), "/Fields", "200 0 R")},
                                       {4, withFirst(objectText(file, 4), "/Annots", "200 0 R")},
                                       {200, "<< /FT /Sig /T (Copia) /V 201 0 R /Type /Annot "
                                             "/Subtype /Widget /Rect [ 0 0 0 0 ] /F 132 /P 4 0 R "
                                             ">>"},
                                       {201, copy}}));
    SignatureVerifier v(twice, TrustAnchors{false, {}, {testSigner().caPem}});
    // Two signature fields are reported even though there is only one CMS signature.
    ASSERT_EQ(v.numSignatures(), 2);
    // The copy is listed first in the form.
    EXPECT_EQ(v.result(1).status, SignatureStatus::Valid) << v.result(1).reason.toStdString();
    const SignatureResult r = v.result(0);
    EXPECT_EQ(r.declaredName, "Beltrano Falso");
    // The copy verifies nothing of its own, and its reason names /Contents as already claimed by
    // another signature.
    EXPECT_EQ(r.status, SignatureStatus::Invalid);
    EXPECT_TRUE(r.reason.contains("(/Contents)")) << r.reason.toStdString();
}

} // namespace
