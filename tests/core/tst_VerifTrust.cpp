// Trust and identity in the verifier's verdict: chains to the anchors, validity at the signing
// time, key usage, embedded revocation data, time-stamps, the ICP-Brasil name forms and
// policies, and the anchors' own forms (folders, single files, PEM and DER).

#include "Fixtures.h"
#include "TestPki.h"
#include "VerifFixtures.h"
#include "core/pdf/PdfDate.h"
#include "core/verification/SignatureVerifier.h"
#include "core/verification/TrustStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace fixtures;
using namespace verif;
using pki::CertOrder;
using pki::TestCert;

namespace {

// Formats a time as a PDF date "D:" followed by year, month, day, hours, minutes and seconds in
// UTC, closed by "Z". It keeps whole seconds only, which is why the tests compare times the
// verifier parses back with toSecsSinceEpoch and not with full equality.
QByteArray pdfDate(const QDateTime& t)
{
    return "D:" + t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z";
}

// Taken once, when the program starts. Every validity window, time-stamp time and expected date in
// a reason is an offset from this one instant, so a string like kNow.addDays(-30).toString(day)
// names the same day the verifier prints for that certificate.
const QDateTime kNow = QDateTime::currentDateTimeUtc();

// Uses i2d_X509 twice: first with a null output to learn the DER length and size the buffer, then
// to write into it. The second call moves the pointer it is given past the written bytes, so it
// gets a copy, p, and out keeps pointing at the start.
QByteArray derOf(X509* cert)
{
    QByteArray out(i2d_X509(cert, nullptr), '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    i2d_X509(cert, &p);
    return out;
}

// A stream object holding `data` as it is.
QByteArray stream(const QByteArray& data)
{
    // /Length is the byte count of data alone; the newline written before "endstream" is not
    // counted. Used to put raw DER certificates and CRLs into appended objects for the document
    // security store.
    return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// ICP-Brasil otherName of a pessoa física: birth date, CPF, NIS, RG and its issuer.
const QByteArray kCpfName = "otherName:2.16.76.1.3.1;UTF8:15031980123456789010000000000000000"
                            "00000000SSPSP";

// One PKI is built once per suite and shared read-only by every test: a root, an intermediate
// under it, a leaf with the ICP-Brasil otherName, an unrelated self-signed root and a time-stamp
// authority under the intermediate. Each test gets its own temporary folder and a fresh unsigned
// one-page PDF.
class VerifTrustTest : public ::testing::Test
{
protected:
    // The order of issue matters: each pki::issue call needs its issuer already made, so root
    // comes first, then mid, then leaf and tsa. strangerRoot has no issuer and can come anywhere.
    static void SetUpTestSuite()
    {
        // Held on the heap so the folder lives until TearDownTestSuite. The pemPath of every
        // static certificate points into it, and rootOnly hands that path to the verifier.
        pkiDir = std::make_unique<QTemporaryDir>();
        const QString f = pkiDir->path();
        CertOrder rootSpec;
        rootSpec.commonName = QStringLiteral("Raiz Teste Zolvane");
        rootSpec.ca = true;
        root = pki::issue(rootSpec, nullptr, f, "root");
        // A copy of rootSpec, so the intermediate is also a CA; only the name changes.
        CertOrder midSpec = rootSpec;
        midSpec.commonName = QStringLiteral("AC Intermediária Teste");
        mid = pki::issue(midSpec, &root, f, "mid");
        CertOrder leafSpec;
        // commonName is not set, so the holder name the tests expect comes from CertOrder's
        // defaults. The CPF the tests expect, "12345678901", comes from this otherName.
        leafSpec.subjectAltName = kCpfName;
        leaf = pki::issue(leafSpec, &mid, f, "leaf");
        // Same shape as the real root but self-signed on its own key. Tests use it as a wrong
        // anchor, as the issuer of an untrusted chain, and as the signer of CRLs and OCSP answers
        // that must be ignored.
        CertOrder other = rootSpec;
        other.commonName = QStringLiteral("Raiz Desconhecida");
        strangerRoot = pki::issue(other, nullptr, f, "stranger-root");
        // The critical timeStamping extended key usage is what makes this certificate acceptable
        // as a time-stamp authority. It is issued under mid, so its chain also ends at the root
        // that rootOnly trusts.
        CertOrder tsaSpec{QStringLiteral("Carimbo do Tempo Teste")};
        tsaSpec.extendedKeyUsage = "critical,timeStamping";
        tsa = pki::issue(tsaSpec, &mid, f, "tsa");
    }
    // Removes the folder, and every PEM file in it, once all tests in the suite are done.
    static void TearDownTestSuite() { pkiDir.reset(); }

    // The check on testSigner().ok stops a test at setup if the shared test signer is unusable.
    // TimeIsProvenOnlyByATimeStamp later signs with it and trusts its CA.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(testSigner().ok);
        plain = path("plain.pdf");
        makePdf(plain, 1, QStringLiteral("Contrato"));
    }

    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // Each certificate gets its own file name from the issued counter, so certificates made within
    // one test never overwrite one another. Certificates are issued under mid unless another
    // issuer is given.
    TestCert issueLeaf(const CertOrder& wanted, const TestCert* issuer = &mid)
    {
        return pki::issue(wanted, issuer, dir.path(), "cert" + QString::number(++issued));
    }

    // Signs the plain file with `cms` (the signer's chain up to the intermediate included
    // unless said otherwise) and returns the verdict against `anchors`.
    SignatureResult verdict(CraftOptions o, const TrustAnchors& anchors)
    {
        // The same counter as issueLeaf keeps signed files and certificate files from sharing a
        // name. EXPECT rather than ASSERT lets the caller go on to check the verdict even when
        // crafting is reported as failed.
        const QString file = path("signed" + QString::number(++issued) + ".pdf");
        EXPECT_TRUE(craftSigned(plain, file, o));
        // Each call builds its own verifier from the anchors it is given, so the trust store is
        // loaded again for every verdict.
        SignatureVerifier v(file, anchors);
        EXPECT_EQ(v.numSignatures(), 1);
        return v.result(0);
    }

    // TrustAnchors holds, in order, whether to use the system store, folders of anchors and single
    // anchor files. This one trusts only the suite's root file and nothing from the system.
    static TrustAnchors rootOnly() { return {false, {}, {root.pemPath}}; }

    // static inline lets these members be defined in the class itself, with no definition
    // elsewhere; they stay alive between tests.
    static inline std::unique_ptr<QTemporaryDir> pkiDir;
    static inline TestCert root, mid, leaf, strangerRoot, tsa;
    QTemporaryDir dir;
    QString plain;
    int issued = 0;
};

// Returns options with only the signer and the extra certificates set; everything else, including
// /M, keeps CraftOptions' defaults. An empty chain means the CMS carries the signer's certificate
// alone.
CraftOptions signedBy(const TestCert& signer, std::vector<const TestCert*> chain = {})
{
    CraftOptions o;
    o.cms.signer = &signer;
    o.cms.extraCerts = std::move(chain);
    return o;
}

TEST_F(VerifTrustTest, HonestSignatureIsValidOnlyWithItsRootAsAnAnchor)
{
    // The CMS carries the intermediate but not the root, so trust can only come from the anchor
    // given to the verifier.
    const CraftOptions o = signedBy(leaf, {&mid});
    const SignatureResult trusted = verdict(o, rootOnly());
    EXPECT_EQ(trusted.status, SignatureStatus::Valid) << trusted.reason.toStdString();
    EXPECT_TRUE(trusted.reason.isEmpty());
    EXPECT_EQ(trusted.failedCheck, FailedCheck::None);
    EXPECT_TRUE(trusted.hint.isEmpty());
    EXPECT_TRUE(trusted.certificate.trusted);
    EXPECT_EQ(trusted.certificate.trustReason,
              QStringLiteral("cadeia confiável até a autoridade raiz Raiz Teste Zolvane"));
    EXPECT_EQ(trusted.certificate.holder, "Maria Souza Teste");
    EXPECT_EQ(trusted.certificate.issuer, QStringLiteral("AC Intermediária Teste"));
    EXPECT_EQ(trusted.certificate.cpfCnpj, "12345678901");
    EXPECT_FALSE(trusted.qualified); // no ICP-Brasil policy
    EXPECT_FALSE(trusted.certificate.revocationChecked);
    EXPECT_TRUE(trusted.coversWholeFile);
    EXPECT_EQ(trusted.declaredName, "Fulano de Tal");
    // /M is the signer's claim: shown, never the time it is judged at.
    EXPECT_FALSE(trusted.timeFromTimestamp);
    EXPECT_FALSE(trusted.signingTime.isValid());
    EXPECT_EQ(trusted.timeProof, TimeProof::None);
    // declaredTime is /M parsed with readPdfDate, and pdfDate is its raw text; signingTime stays
    // invalid because no time-stamp proves a time.
    EXPECT_EQ(trusted.declaredTime, readPdfDate(QString::fromLatin1(o.date)));
    EXPECT_EQ(trusted.pdfDate, QString::fromLatin1(o.date));
    EXPECT_LE(trusted.certificate.notBefore, kNow);
    EXPECT_GE(trusted.certificate.notAfter, kNow);

    // Without the root (the system store does not know it): intact, but not trusted.
    for (const TrustAnchors& anchors : {TrustAnchors{false, {}, {}}, TrustAnchors{true, {}, {}},
                                        TrustAnchors{false, {}, {strangerRoot.pemPath}}}) {
        // Three anchor sets with no usable root: none at all, the system store, and an unrelated
        // root. The reason names the missing root, Raiz Teste Zolvane, in each case, because the
        // carried chain stops at mid, and that name is mid's issuer.
        const SignatureResult r = verdict(o, anchors);
        EXPECT_EQ(r.status, SignatureStatus::Indeterminate);
        EXPECT_EQ(r.reason, "a cadeia de certificação do assinante não chega a uma autoridade "
                            "raiz confiável: falta o certificado da autoridade Raiz Teste "
                            "Zolvane");
        EXPECT_EQ(r.failedCheck, FailedCheck::Chain);
        // What to trust: the authority above the intermediate the signature carries.
        EXPECT_TRUE(r.hint.contains("\"Raiz Teste Zolvane\"")) << r.hint.toStdString();
        EXPECT_FALSE(r.certificate.trusted);
        EXPECT_EQ(r.certificate.holder, "Maria Souza Teste");
    }
}

TEST_F(VerifTrustTest, IdentityAttacksAndCertificateProblemsAreNeverValid)
{
    CertOrder copy; // the leaf's subject, but a certificate of its own
    copy.subjectAltName = kCpfName;
    copy.policies = "2.16.76.1.2.3.10";
    // No issuer is given, so the certificate is self-signed. It carries the leaf's otherName and
    // an ICP-Brasil policy but has no link to any anchor.
    const TestCert selfSigned = pki::issue(copy, nullptr, dir.path(), "copy");
    CertOrder expiredSpec;
    expiredSpec.notBefore = kNow.addDays(-400);
    expiredSpec.notAfter = kNow.addDays(-30);
    const TestCert expired = issueLeaf(expiredSpec);
    CertOrder encipherOnly;
    encipherOnly.keyUsage = "critical,keyEncipherment";
    const TestCert wrongUsage = issueLeaf(encipherOnly);
    CertOrder strangerSpec;
    strangerSpec.policies = "2.16.76.1.2.3.10";
    const TestCert stranger = issueLeaf(strangerSpec, &strangerRoot);
    // An intermediate (ca set) issued by the trusted root that expired yesterday. Its leaf, made
    // just below, is itself in date, so the failure can only come from the chain.
    const TestCert expiredMid = [&] {
        CertOrder s;
        s.commonName = QStringLiteral("AC Vencida");
        s.ca = true;
        s.notBefore = kNow.addDays(-400);
        s.notAfter = kNow.addDays(-1);
        return issueLeaf(s, &root);
    }();
    const TestCert underExpiredMid = issueLeaf(CertOrder{}, &expiredMid);
    CertOrder futureSpec;
    futureSpec.notBefore = kNow.addDays(10);
    futureSpec.notAfter = kNow.addDays(400);
    const TestCert notYetValid = issueLeaf(futureSpec);
    const QString day = QStringLiteral("dd/MM/yyyy");

    struct Case
    {
        const char* what;
        CraftOptions options;
        SignatureStatus status;
        QString reason;
        FailedCheck check;
    };
    // Takes the options by value, applies the change and returns the copy, so each case starts
    // from signedBy's fresh options and no case changes another's.
    const auto with = [](CraftOptions o, auto change) {
        change(o);
        return o;
    };
    using F = FailedCheck;
    // Each case is signed and judged against rootOnly(). The reason must match in full, and the
    // failed check must match the one named in the case.
    const Case cases[] = {
        {"self-signed copy of a subject with an ICP-Brasil policy", signedBy(selfSigned),
         SignatureStatus::Indeterminate,
         "o certificado do assinante é autoassinado e não pertence a uma autoridade "
         "certificadora confiável",
         F::Chain},
        {"untrusted root", signedBy(stranger, {&strangerRoot}), SignatureStatus::Indeterminate,
         "a cadeia de certificação do assinante não chega a uma autoridade raiz confiável: a "
         "autoridade raiz Raiz Desconhecida não está entre as confiáveis",
         F::Chain},
        // /M inside the validity proves nothing: without a time-stamp it is judged today.
        {"expired, /M inside its validity",
         with(signedBy(expired, {&mid}),
              [](CraftOptions& o) { o.date = pdfDate(kNow.addDays(-60)); }),
         SignatureStatus::Indeterminate,
         "o certificado do assinante venceu em " + kNow.addDays(-30).toString(day) +
             " e não há carimbo do tempo que prove que a assinatura é anterior",
         F::Time},
        {"not yet valid, /M dated into its validity",
         with(signedBy(notYetValid, {&mid}),
              [](CraftOptions& o) { o.date = pdfDate(kNow.addDays(20)); }),
         SignatureStatus::Indeterminate,
         "o certificado do assinante só começa a valer em " + kNow.addDays(10).toString(day),
         F::Time},
        // A claimed time before the certificate says nothing either way.
        {"/M before the certificate was issued",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.date = "D:20000101000000Z"; }),
         SignatureStatus::Valid, "", F::None},
        {"issuer expired", signedBy(underExpiredMid, {&expiredMid}), SignatureStatus::Indeterminate,
         "um certificado da cadeia do assinante (AC Vencida) estava fora da validade hoje, e não "
         "há carimbo do tempo que prove que a assinatura é anterior",
         F::Time},
        {"key for encipherment only", signedBy(wrongUsage, {&mid}), SignatureStatus::Indeterminate,
         "o certificado do assinante não é próprio para assinaturas (uso da chave)", F::Chain},
        {"SHA-1 digest",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.cms.md = EVP_sha1(); }),
         SignatureStatus::Indeterminate,
         "a assinatura usa o resumo SHA-1, que não garante mais que o conteúdo é o assinado",
         F::Cryptography},
        {"chain not carried", signedBy(leaf), SignatureStatus::Indeterminate,
         "a cadeia de certificação do assinante não chega a uma autoridade raiz confiável: falta "
         "o certificado da autoridade AC Intermediária Teste",
         F::Chain},
        {"ECDSA without signed attributes",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.cms.noSignedAttributes = true; }),
         SignatureStatus::Valid, "", F::None},
        {"plain ECDSA (r and s side by side)",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.cms.plainEcdsa = true; }),
         SignatureStatus::Valid, "", F::None},
        {"plain ECDSA without signed attributes",
         with(signedBy(leaf, {&mid}),
              [](CraftOptions& o) {
                  // Both variants at once: r and s side by side, and no signed attributes.
                  o.cms.plainEcdsa = true;
                  o.cms.noSignedAttributes = true;
              }),
         SignatureStatus::Valid, "", F::None},
        {"forged /Name",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.name = "Presidente da Silva"; }),
         SignatureStatus::Valid, "", F::None},
    };
    // Every case must also come out not qualified and without a time from a time-stamp, and carry
    // a hint exactly when it is not valid.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SignatureResult r = verdict(c.options, rootOnly());
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.failedCheck, c.check);
        EXPECT_EQ(r.hint.isEmpty(), c.status == SignatureStatus::Valid) << r.hint.toStdString();
        EXPECT_FALSE(r.qualified);
        EXPECT_FALSE(r.timeFromTimestamp);
        // SHA-1 is about the signature, not about the certificate.
        EXPECT_EQ(r.certificate.trusted,
                  c.status == SignatureStatus::Valid || std::string(c.what) == "SHA-1 digest");
    }
    // The forged /Name is kept apart: the signer shown comes from the certificate.
    const SignatureResult forged = verdict(
        with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.name = "Presidente da Silva"; }),
        rootOnly());
    // The holder shown comes from the certificate, while declaredName keeps the /Name text the
    // signer wrote.
    EXPECT_EQ(forged.certificate.holder, "Maria Souza Teste");
    EXPECT_EQ(forged.declaredName, "Presidente da Silva");
}

// Each case issues a leaf under mid whose common name ends in digits like a CPF. Qualified must be
// true only when the chain reaches a trusted root and the policy is ICP-Brasil's.
TEST_F(VerifTrustTest, QualifiedNeedsATrustedChainAndAnIcpBrasilPolicy)
{
    struct Case
    {
        const char* what;
        QByteArray policies;
        QByteArray altName;
        bool rootTrusted;
        bool qualified;
        const char* cpfCnpj;
    };
    const Case cases[] = {
        {"ICP-Brasil policy, CPF", "2.16.76.1.2.3.10", kCpfName, true, true, "12345678901"},
        {"ICP-Brasil policy, CNPJ", "2.16.76.1.2.1.51",
         "otherName:2.16.76.1.3.3;UTF8:12345678000190", true, true, "12345678000190"},
        {"ICP-Brasil policy, untrusted root", "2.16.76.1.2.3.10", kCpfName, false, false,
         "12345678901"},
        {"another policy", "1.3.6.1.4.1.99999.1", kCpfName, true, false, "12345678901"},
        {"CPF of zeros", "2.16.76.1.2.3.10",
         "otherName:2.16.76.1.3.1;UTF8:000000000000000000000000000000000000000000000", true, true,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CertOrder wanted;
        // The common name holds CPF-like digits, yet the CPF-of-zeros case expects an empty
        // cpfCnpj, so cpfCnpj must come from the otherName, not from this name.
        wanted.commonName = QStringLiteral("JOÃO DA SILVA:12345678901");
        wanted.policies = c.policies;
        wanted.subjectAltName = c.altName;
        const TestCert cert = issueLeaf(wanted);
        const SignatureResult r = verdict(signedBy(cert, {&mid}),
                                          c.rootTrusted ? rootOnly() : TrustAnchors{false, {}, {}});
        EXPECT_EQ(r.qualified, c.qualified);
        EXPECT_EQ(r.status,
                  c.rootTrusted ? SignatureStatus::Valid : SignatureStatus::Indeterminate);
        // icpBrasilPolicy must follow the policy OID alone, with or without trust: true exactly
        // when it starts with 2.16.76.1.2., as in the "untrusted root" case, which has the flag
        // but is not qualified.
        EXPECT_EQ(r.certificate.icpBrasilPolicy, QByteArray(c.policies).startsWith("2.16.76.1.2."));
        EXPECT_EQ(r.certificate.holder, QStringLiteral("JOÃO DA SILVA:12345678901"));
        EXPECT_EQ(r.certificate.cpfCnpj, c.cpfCnpj);
    }
}

TEST_F(VerifTrustTest, EmbeddedRevocationData)
{
    const TestCert signer = issueLeaf(CertOrder{});
    // CRLs signed by mid, the signer's issuer, with this update an hour ago and next update a week
    // ahead, so they are current now. Each pair lists a revoked certificate and its revocation
    // time.
    const auto crl = [&](std::vector<std::pair<X509*, QDateTime>> revoked) {
        return pki::makeCrl(mid, revoked, kNow.addSecs(-3600), kNow.addDays(7));
    };
    struct Case
    {
        const char* what;
        std::function<void(pki::CmsSpec&)> embed;
        QByteArray date; // /M
        SignatureStatus status;
        bool checked;
        QString reason;
    };
    // /M either today or a week ago; without a time-stamp the two give the same verdict for a
    // revocation.
    const QByteArray today = pdfDate(kNow), lastWeek = pdfDate(kNow.addDays(-7));
    // Without a time-stamp, a revocation leaves the signature unproven whatever /M says.
    const QString revokedNoProof =
        QStringLiteral("o certificado do assinante foi revogado em ") +
        kNow.addDays(-2).toString(QStringLiteral("dd/MM/yyyy")) +
        QStringLiteral(" e não há carimbo do tempo que prove que a assinatura é anterior");
    // The signer is revoked two days before kNow. Time-stamp cases place the proven time on either
    // side of that: seven days ago is before it and Valid, one day ago is after it and
    // Indeterminate.
    const auto revokedTwoDaysAgo = [&](pki::CmsSpec& s) {
        s.archivedCrls = {crl({{signer.cert.get(), kNow.addDays(-2)}})};
    };
    // checked is the expected revocationChecked: true only when the CRL or OCSP answer comes from
    // the signer's own issuer, whatever it says.
    const Case cases[] = {
        {"CRL without the certificate", [&](pki::CmsSpec& s) { s.crls = {crl({})}; }, today,
         SignatureStatus::Valid, true, ""},
        {"archived CRL: revoked, /M after it", revokedTwoDaysAgo, today,
         SignatureStatus::Indeterminate, true, revokedNoProof},
        {"archived CRL: revoked, /M before it", revokedTwoDaysAgo, lastWeek,
         SignatureStatus::Indeterminate, true, revokedNoProof},
        {"archived CRL: revoked after a trusted time-stamp",
         [&](pki::CmsSpec& s) {
             revokedTwoDaysAgo(s);
             s.timeStampAuthority = &tsa;
             s.timeStampAt = kNow.addDays(-7);
         },
         lastWeek, SignatureStatus::Valid, true, ""},
        {"archived CRL: revoked before a trusted time-stamp",
         [&](pki::CmsSpec& s) {
             revokedTwoDaysAgo(s);
             s.timeStampAuthority = &tsa;
             s.timeStampAt = kNow.addDays(-1);
         },
         lastWeek, SignatureStatus::Indeterminate, true,
         QStringLiteral("o certificado do assinante foi revogado em ") +
             kNow.addDays(-2).toString(QStringLiteral("dd/MM/yyyy")) +
             QStringLiteral(", antes da data comprovada pelo carimbo do tempo")},
        {"CRL signed by another authority",
         [&](pki::CmsSpec& s) {
             // A CRL that lists the signer but is signed by strangerRoot must be ignored entirely:
             // the signature stays Valid and revocation counts as unchecked.
             s.crls = {pki::makeCrl(strangerRoot, {{signer.cert.get(), kNow.addDays(-2)}},
                                    kNow.addSecs(-3600), kNow.addDays(7))};
         },
         today, SignatureStatus::Valid, false, ""},
        {"OCSP good",
         [&](pki::CmsSpec& s) {
             // The first argument of makeOcsp is the responder that signs the answer, as the
             // stranger case below shows. Without a revocation time the answer says good.
             s.archivedOcsps = {pki::makeOcsp(mid, mid, signer.cert.get(), kNow.addSecs(-60))};
         },
         today, SignatureStatus::Valid, true, ""},
        {"OCSP revoked",
         [&](pki::CmsSpec& s) {
             // The extra time marks the certificate revoked two days ago, which gives the same
             // reason as the archived CRL.
             s.archivedOcsps = {
                 pki::makeOcsp(mid, mid, signer.cert.get(), kNow.addSecs(-60), kNow.addDays(-2))};
         },
         today, SignatureStatus::Indeterminate, true, revokedNoProof},
        {"OCSP revoked, signed by a stranger",
         [&](pki::CmsSpec& s) {
             // A revocation signed by strangerRoot is not believed; the signature stays Valid and
             // revocation unchecked.
             s.archivedOcsps = {pki::makeOcsp(strangerRoot, mid, signer.cert.get(),
                                              kNow.addSecs(-60), kNow.addDays(-1))};
         },
         today, SignatureStatus::Valid, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the signer with mid carried, then sets /M and embeds that case's
        // revocation data into the CMS.
        CraftOptions o = signedBy(signer, {&mid});
        o.date = c.date;
        c.embed(o.cms);
        const SignatureResult r = verdict(o, rootOnly());
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(r.certificate.revocationChecked, c.checked);
        EXPECT_EQ(r.reason, c.reason);
        // Every failure in this test must be filed as a time failure, since revocation is judged
        // against the proven time.
        EXPECT_EQ(r.failedCheck,
                  c.status == SignatureStatus::Valid ? FailedCheck::None : FailedCheck::Time);
    }
}

TEST_F(VerifTrustTest, DocumentSecurityStoreCompletesTheChainAndRevocation)
{
    const TestCert signer = issueLeaf(CertOrder{});
    const QString signedFile = path("dss-signed.pdf");
    // With mid left out of the CMS, the chain can only be completed by the document security store
    // appended below; the check just after shows it is incomplete at first.
    CraftOptions o = signedBy(signer); // the intermediate is not in the CMS
    o.date = pdfDate(kNow);
    ASSERT_TRUE(craftSigned(plain, signedFile, o));
    EXPECT_EQ(SignatureVerifier(signedFile, rootOnly()).result(0).status,
              SignatureStatus::Indeterminate);

    const QByteArray pdf = readAll(signedFile);
    // Object 1 is taken as the catalog. chop(2) removes its closing ">>" so a /DSS entry can be
    // added and the dictionary closed again; this expects the text to end in exactly ">>".
    QByteArray catalog = objectText(signedFile, 1);
    catalog.chop(2);
    catalog += "/DSS 80 0 R >>";
    struct Case
    {
        const char* what;
        QByteArray crl;
        SignatureStatus status;
        bool checked;
    };
    const Case cases[] = {
        {"intermediate only", {}, SignatureStatus::Valid, false},
        {"intermediate and a CRL", pki::makeCrl(mid, {}, kNow.addSecs(-60), kNow.addDays(7)),
         SignatureStatus::Valid, true},
        {"intermediate and a CRL that revokes",
         pki::makeCrl(mid, {{signer.cert.get(), kNow.addDays(-3)}}, kNow.addSecs(-60),
                      kNow.addDays(7)),
         SignatureStatus::Indeterminate, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Object 1 replaces the catalog in the update, and object 81 holds mid's DER as a stream
        // listed under /Certs.
        QMap<int, QByteArray> objects{{1, catalog}, {81, stream(derOf(mid.cert.get()))}};
        QByteArray dss = "<< /Certs [ 81 0 R ]";
        // The CRL goes into a VRI entry under an ad hoc key; revocationChecked must still be true,
        // so the CRL has to be found from the store whatever that key is.
        if (!c.crl.isEmpty()) {
            objects[82] = stream(c.crl);
            dss += " /VRI << /ABCDEF << /CRL [ 82 0 R ] >> >>";
        }
        objects[80] = dss + " >>";
        const QString file = path("dss.pdf");
        // appendUpdate writes the objects as an incremental update after the signed bytes, which
        // is why the signature no longer covers the whole file.
        writeAll(file, appendUpdate(pdf, objects));
        const SignatureResult r = SignatureVerifier(file, rootOnly()).result(0);
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(r.certificate.revocationChecked, c.checked);
        EXPECT_FALSE(r.coversWholeFile);
    }
}

// Only a time-stamp proves when a signature existed: its own (over the signature value) or a
// later document time-stamp that covers it. Expiry and the start of validity are judged at
// that proof, or today without one; /M is the signer's claim.
TEST_F(VerifTrustTest, TimeIsProvenOnlyByATimeStamp)
{
    CertOrder expiredSpec;
    expiredSpec.notBefore = kNow.addDays(-400);
    expiredSpec.notAfter = kNow.addDays(-10);
    const TestCert expired = issueLeaf(expiredSpec);
    CertOrder lateSpec;
    lateSpec.notBefore = kNow.addDays(-5);
    // Valid only from five days ago, so /M at thirty days ago, and the time-stamp twenty days ago
    // in the last case, both come before it.
    const TestCert late = issueLeaf(lateSpec);
    CertOrder strangeSpec{QStringLiteral("Carimbo Estranho")};
    strangeSpec.extendedKeyUsage = "critical,timeStamping";
    // Has the time-stamping usage but is issued under strangerRoot, so its time-stamp is refused
    // for want of trust.
    const TestCert untrustedTsa = pki::issue(strangeSpec, &strangerRoot, dir.path(), "tsa2");
    const QString day = QStringLiteral("dd/MM/yyyy");
    const QString expiredNoProof = "o certificado do assinante venceu em " +
                                   kNow.addDays(-10).toString(day) +
                                   " e não há carimbo do tempo que prove que a assinatura é "
                                   "anterior";
    struct Case
    {
        const char* what;
        const TestCert* signer;
        const TestCert* authority; // the signature's own time-stamp, if any
        QDateTime at;
        SignatureStatus status;
        TimeProof proof;
        QString reason;
        bool stampRefused; // the signature's time-stamp is there but proves nothing
    };
    // stampRefused marks cases where a time-stamp is present but proves nothing: an untrusted
    // authority, a holder without the time-stamping usage, or a time in the future. Their proof is
    // None and their reason is that of no time-stamp.
    const Case cases[] = {
        {"expired, no time-stamp",
         &expired,
         nullptr,
         {},
         SignatureStatus::Indeterminate,
         TimeProof::None,
         expiredNoProof,
         false},
        {"expired, time-stamp inside its validity", &expired, &tsa, kNow.addDays(-20),
         SignatureStatus::Valid, TimeProof::SignatureTimeStamp, "", false},
        {"expired, time-stamp after it expired", &expired, &tsa, kNow.addDays(-5),
         SignatureStatus::Indeterminate, TimeProof::SignatureTimeStamp,
         "o certificado do assinante venceu em " + kNow.addDays(-10).toString(day) +
             ", antes da data comprovada pelo carimbo do tempo (" + kNow.addDays(-5).toString(day) +
             ")",
         false},
        {"expired, time-stamp by an untrusted authority", &expired, &untrustedTsa,
         kNow.addDays(-20), SignatureStatus::Indeterminate, TimeProof::None, expiredNoProof, true},
        {"expired, time-stamp by a trusted holder who is no time-stamp authority", &expired, &leaf,
         kNow.addDays(-20), SignatureStatus::Indeterminate, TimeProof::None, expiredNoProof, true},
        {"expired, time-stamp dated in the future", &expired, &tsa, kNow.addDays(3),
         SignatureStatus::Indeterminate, TimeProof::None, expiredNoProof, true},
        {"time-stamp older than the certificate", &late, &tsa, kNow.addDays(-20),
         SignatureStatus::Invalid, TimeProof::SignatureTimeStamp,
         "o carimbo do tempo prova que a assinatura existia em " + kNow.addDays(-20).toString(day) +
             ", antes de o certificado do assinante começar a valer (" +
             kNow.addDays(-5).toString(day) + ")",
         false},
    };
    // Every signature carries mid, has /M thirty days ago, and has its own time-stamp when the
    // case names an authority.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CraftOptions o = signedBy(*c.signer, {&mid});
        o.date = pdfDate(kNow.addDays(-30)); // inside every certificate's validity but late's
        o.cms.timeStampAuthority = c.authority;
        o.cms.timeStampAt = c.at;
        const SignatureResult r = verdict(o, rootOnly());
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.timeProof, c.proof);
        EXPECT_EQ(r.timeFromTimestamp, c.proof != TimeProof::None);
        if (c.proof != TimeProof::None) {
            // Compared in whole seconds because the time-stamp and the parsed date drop fractions.
            EXPECT_EQ(r.signingTime.toSecsSinceEpoch(), c.at.toSecsSinceEpoch());
            EXPECT_EQ(r.timeStampServer, QStringLiteral("Carimbo do Tempo Teste"));
        }
        EXPECT_EQ(!r.timeStampProblem.isEmpty(), c.stampRefused)
            << r.timeStampProblem.toStdString();
        EXPECT_EQ(r.failedCheck,
                  c.status == SignatureStatus::Valid ? FailedCheck::None : FailedCheck::Time);
        EXPECT_EQ(r.hint.isEmpty(), c.status == SignatureStatus::Valid) << r.hint.toStdString();
        EXPECT_EQ(r.declaredTime.toSecsSinceEpoch(),
                  readPdfDate(QString::fromLatin1(o.date)).toSecsSinceEpoch());
    }

    // A later document time-stamp that covers the signature proves its time too; one written
    // before it covers nothing of it.
    const QString signedFile = path("vencida.pdf"), stamped = path("vencida-carimbada.pdf");
    // The expired signer with no time-stamp of its own; only the document time-stamp added next
    // can prove its time.
    CraftOptions o = signedBy(expired, {&mid});
    o.date = pdfDate(kNow.addDays(-30));
    ASSERT_TRUE(craftSigned(plain, signedFile, o));
    CraftOptions docStamp;
    docStamp.docTimeStamp = true;
    docStamp.cms.signer = &tsa;
    docStamp.cms.extraCerts = {&mid};
    // A stamp twenty days ago comes before the signer's expiry ten days ago, so the signature is
    // Valid; one five days ago comes after it, so Indeterminate. Each pass overwrites the same
    // stamped file.
    for (const QDateTime& at : {kNow.addDays(-20), kNow.addDays(-5)}) {
        docStamp.stampAt = at;
        ASSERT_TRUE(craftSigned(signedFile, stamped, docStamp));
        SignatureVerifier v(stamped, rootOnly());
        ASSERT_EQ(v.numSignatures(), 2);
        // Results are picked out by isDocumentTimestamp, as the test makes no assumption about
        // which of the two comes first.
        const SignatureResult sig = v.result(0).isDocumentTimestamp ? v.result(1) : v.result(0);
        const SignatureResult ts = v.result(0).isDocumentTimestamp ? v.result(0) : v.result(1);
        EXPECT_TRUE(ts.isDocumentTimestamp);
        EXPECT_EQ(ts.status, SignatureStatus::Valid) << ts.reason.toStdString();
        EXPECT_EQ(sig.timeProof, TimeProof::DocumentTimeStamp);
        EXPECT_EQ(sig.signingTime.toSecsSinceEpoch(), at.toSecsSinceEpoch());
        EXPECT_EQ(sig.status,
                  at < kNow.addDays(-10) ? SignatureStatus::Valid : SignatureStatus::Indeterminate)
            << sig.reason.toStdString();
    }
    // docStamp still holds the last stampAt from the loop. The stamp is applied to the plain file
    // first and the signature after it, so the stamp precedes the signature and proves nothing
    // about it.
    ASSERT_TRUE(craftSigned(plain, path("carimbo-antes.pdf"), docStamp));
    ASSERT_TRUE(craftSigned(path("carimbo-antes.pdf"), stamped, o));
    SignatureVerifier before(stamped, rootOnly());
    ASSERT_EQ(before.numSignatures(), 2);
    for (int i = 0; i < 2; ++i) {
        const SignatureResult r = before.result(i);
        if (r.isDocumentTimestamp)
            continue;
        EXPECT_EQ(r.timeProof, TimeProof::None);
        EXPECT_EQ(r.status, SignatureStatus::Indeterminate);
        EXPECT_EQ(r.reason, expiredNoProof);
    }

    // A document time-stamp is judged at its own time.
    CraftOptions stamp;
    // No signer is set here, so the crafting default is used; the anchors trust testSigner's CA,
    // which shows the default chains to it.
    stamp.docTimeStamp = true;
    const QString file = path("carimbo.pdf");
    ASSERT_TRUE(craftSigned(plain, file, stamp));
    const SignatureResult r =
        SignatureVerifier(file, TrustAnchors{false, {}, {testSigner().caPem}}).result(0);
    EXPECT_EQ(r.status, SignatureStatus::Valid) << r.reason.toStdString();
    EXPECT_TRUE(r.isDocumentTimestamp);
    EXPECT_TRUE(r.timeFromTimestamp);
    EXPECT_FALSE(r.declaredTime.isValid());
    // A stamp made just now must be judged at its own time, within two minutes of the clock.
    EXPECT_LE(qAbs(r.signingTime.secsTo(QDateTime::currentDateTimeUtc())), 120);

    // The same by a trusted holder who is no time-stamp authority: nobody vouches for its time.
    const TestCert holder = pki::fromFiles(testSigner().certPem, testSigner().keyPem);
    // The holder's certificate chains to the same trusted CA but lacks the time-stamping usage, so
    // nobody vouches for the time.
    stamp.cms.signer = &holder;
    ASSERT_TRUE(craftSigned(plain, file, stamp));
    const SignatureResult byHolder =
        SignatureVerifier(file, TrustAnchors{false, {}, {testSigner().caPem}}).result(0);
    EXPECT_EQ(byHolder.status, SignatureStatus::Indeterminate);
    EXPECT_EQ(byHolder.reason, QStringLiteral("o certificado do carimbo do tempo não é de uma "
                                              "autoridade de carimbo do tempo (uso estendido da "
                                              "chave)"));
}

// The signer's certificate must be the one the signer signed for, and it must be at hand.
TEST_F(VerifTrustTest, SignerCertificateMustBeIdentified)
{
    CertOrder sameKeySpec; // the leaf's key under another name: a certificate put in its place
    sameKeySpec.commonName = QStringLiteral("Impostor da Silva");
    // The impostor reuses the leaf's key pair under another name, so its signature checks out
    // mathematically and only the signing-certificate attribute can catch the swap.
    sameKeySpec.sameKeyAs = &leaf;
    const TestCert impostor = issueLeaf(sameKeySpec);
    const auto with = [](CraftOptions o, auto change) {
        change(o);
        return o;
    };
    struct Case
    {
        const char* what;
        CraftOptions options;
        SignatureStatus status;
        const char* reason;
        FailedCheck check;
        // When set, the loop changes the file after signing, before it is verified.
        bool tampered = false;
    };
    using F = FailedCheck;
    // The reason expected when neither the CMS nor the document holds the signer's certificate.
    const char* const notAtHand =
        "o certificado do assinante não está na assinatura nem no documento";
    const Case cases[] = {
        {"signing-certificate-v2 naming the signer's certificate",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.cms.signingCertificateV2 = true; }),
         SignatureStatus::Valid, "", F::None},
        {"signing-certificate (first version) naming the signer's certificate",
         with(signedBy(leaf, {&mid}),
              [](CraftOptions& o) {
                  o.cms.signingCertificateV2 = true;
                  o.cms.firstVersion = true;
              }),
         SignatureStatus::Valid, "", F::None},
        {"signing-certificate (first version) naming another certificate of the same key",
         with(signedBy(impostor, {&mid}),
              [](CraftOptions& o) {
                  // Signs with the impostor while the attribute names the leaf, so the certificate
                  // carried does not match the one named.
                  o.cms.namedCertificate = &leaf;
                  o.cms.firstVersion = true;
              }),
         SignatureStatus::Indeterminate,
         "o certificado que acompanha a assinatura não é o que o assinante indicou (atributo "
         "signing-certificate)",
         F::SignerCertificate},
        {"signing-certificate-v2 naming another certificate of the same key",
         with(signedBy(impostor, {&mid}), [](CraftOptions& o) { o.cms.namedCertificate = &leaf; }),
         SignatureStatus::Indeterminate,
         "o certificado que acompanha a assinatura não é o que o assinante indicou (atributo "
         "signing-certificate)",
         F::SignerCertificate},
        {"no certificate at all",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.cms.noCertificates = true; }),
         SignatureStatus::Indeterminate, notAtHand, F::SignerCertificate},
        {"no certificate, signed bytes changed",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.cms.noCertificates = true; }),
         SignatureStatus::Invalid, "o conteúdo assinado foi alterado (o resumo não confere)",
         F::Cryptography, true},
        {"plain ECDSA value changed",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.cms.plainEcdsa = true; }),
         SignatureStatus::Invalid, "a assinatura não confere com o certificado do assinante",
         F::Cryptography, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One file name serves every case; each case overwrites it.
        const QString file = path("identidade.pdf");
        ASSERT_TRUE(craftSigned(plain, file, c.options));
        if (c.tampered) {
            QByteArray pdf = readAll(file);
            if (c.options.cms.plainEcdsa) {
                // The last hex digits of the signature value (s) before the zero padding.
                const ByteRange range = byteRange(pdf);
                // v[2] is where the second signed range starts, just past the closing ">" of
                // /Contents, so v[2]-2 is the last hex digit. The loop steps back over the
                // trailing "0" padding to the last real digit of s, and the flip below always
                // changes that digit.
                qint64 end = range.v[2] - 2;
                while (pdf[end] == '0')
                    --end;
                pdf[end] = pdf[end] == '1' ? '2' : '1';
            } else {
                // Changes one byte of page text inside the signed ranges, so the digest no longer
                // matches.
                const qint64 at = pdf.indexOf("Contrato pagina 1");
                ASSERT_GT(at, 0);
                pdf[at] = 'K';
            }
            writeAll(file, pdf);
        }
        SignatureVerifier v(file, rootOnly());
        ASSERT_EQ(v.numSignatures(), 1);
        const SignatureResult r = v.result(0);
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(r.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(r.failedCheck, c.check);
        EXPECT_EQ(r.hint.isEmpty(), c.status == SignatureStatus::Valid);
    }

    // The certificates kept in the document's security store identify the signer as well.
    const QString bare = path("sem-certificado.pdf");
    // The CMS carries no certificate at all, not even the signer's; the appended store supplies
    // both the leaf and mid.
    ASSERT_TRUE(craftSigned(
        plain, bare, with(signedBy(leaf), [](CraftOptions& o) { o.cms.noCertificates = true; })));
    QByteArray catalog = objectText(bare, 1);
    catalog.chop(2);
    const QString withDss = path("dss-certificado.pdf");
    // The DSS lists leaf and mid as streams 81 and 82; the verdict must be Valid with the holder
    // taken from that leaf.
    writeAll(withDss, appendUpdate(readAll(bare), {{1, catalog + "/DSS 80 0 R >>"},
                                                   {80, "<< /Certs [ 81 0 R 82 0 R ] >>"},
                                                   {81, stream(derOf(leaf.cert.get()))},
                                                   {82, stream(derOf(mid.cert.get()))}}));
    const SignatureResult fromDss = SignatureVerifier(withDss, rootOnly()).result(0);
    EXPECT_EQ(fromDss.status, SignatureStatus::Valid) << fromDss.reason.toStdString();
    EXPECT_EQ(fromDss.certificate.holder, "Maria Souza Teste");
}

// Algorithms that no longer prove a signature, judged at its proof of existence: RSA and DSA
// keys below 2048 bits, SHA-1 in a certificate's signature (but not in a trust anchor's own),
// each accepted only for a signature a time-stamp proves older than their end.
TEST_F(VerifTrustTest, WeakAlgorithmsCountOnlyBeforeTheirEnd)
{
    // The fixed times in this test lie before the ends named in the expected reasons; the in2013
    // time-stamps count for that reason, and the ones made today do not.
    const QDateTime longAgo(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC);
    CertOrder oldRootSpec;
    oldRootSpec.commonName = QStringLiteral("Raiz Antiga Teste");
    oldRootSpec.ca = true;
    oldRootSpec.notBefore = longAgo;
    const TestCert oldRoot = pki::issue(oldRootSpec, nullptr, dir.path(), "raiz-antiga");
    CertOrder sha1RootSpec = oldRootSpec;
    sha1RootSpec.commonName = QStringLiteral("Raiz SHA-1 Teste");
    // A self-signed SHA-1 root, passed as an anchor below; the last case expects Valid, so an
    // anchor's own SHA-1 signature is not held against the chain.
    sha1RootSpec.signatureDigest = EVP_sha1();
    const TestCert sha1Root = pki::issue(sha1RootSpec, nullptr, dir.path(), "raiz-sha1");
    CertOrder sha1MidSpec = oldRootSpec;
    sha1MidSpec.commonName = QStringLiteral("AC SHA-1 Teste");
    sha1MidSpec.signatureDigest = EVP_sha1();
    // An intermediate whose certificate oldRoot signs with SHA-1; its leaf fails with the
    // authority named in the reason.
    const TestCert sha1Mid = pki::issue(sha1MidSpec, &oldRoot, dir.path(), "ac-sha1");
    CertOrder oldTsaSpec{QStringLiteral("Carimbo Antigo Teste")};
    oldTsaSpec.notBefore = longAgo;
    oldTsaSpec.extendedKeyUsage = "critical,timeStamping";
    // Valid from longAgo and chaining to oldRoot, so it can stamp at in2013 and be trusted then.
    const TestCert oldTsa = pki::issue(oldTsaSpec, &oldRoot, dir.path(), "carimbo-antigo");
    // Every leaf starts at the same fixed notBefore, so it is inside its validity at in2013;
    // change tweaks key size or digest, and issued keeps file names apart.
    const auto leafWith = [&](auto change, const TestCert& issuer) {
        CertOrder order;
        order.notBefore = QDateTime(QDate(2012, 1, 1), QTime(0, 0), Qt::UTC);
        change(order);
        return pki::issue(order, &issuer, dir.path(), "folha" + QString::number(++issued));
    };
    const TestCert rsa1024 = leafWith([](CertOrder& s) { s.rsaBits = 1024; }, oldRoot);
    const TestCert rsa2048 = leafWith([](CertOrder& s) { s.rsaBits = 2048; }, oldRoot);
    const TestCert sha1Leaf =
        leafWith([](CertOrder& s) { s.signatureDigest = EVP_sha1(); }, oldRoot);
    const TestCert underSha1Mid = leafWith([](CertOrder&) {}, sha1Mid);
    const TestCert underSha1Root = leafWith([](CertOrder&) {}, sha1Root);
    // Both old roots are anchors, and nothing from the system store is used.
    const TrustAnchors anchors{false, {}, {oldRoot.pemPath, sha1Root.pemPath}};

    const QString noProof = ", e nenhum carimbo do tempo prova que ela é anterior a ";
    struct Case
    {
        const char* what;
        const TestCert* signer;
        std::vector<const TestCert*> chain;
        QDateTime stampAt; // a time-stamp by an authority of that time, when valid
        SignatureStatus status;
        QString reason;
    };
    const QDateTime in2013(QDate(2013, 6, 1), QTime(12, 0), Qt::UTC);
    // "RSA 1024, time-stamped today" fails like no time-stamp at all, since a proven time after
    // the end proves nothing; failures are filed under cryptography.
    const Case cases[] = {
        {"RSA 2048", &rsa2048, {}, {}, SignatureStatus::Valid, ""},
        {"RSA 1024",
         &rsa1024,
         {},
         {},
         SignatureStatus::Indeterminate,
         "o certificado do assinante usa chave RSA de 1024 bits, que não garante mais a "
         "assinatura" +
             noProof + "01/01/2014"},
        {"RSA 1024, time-stamped in 2013", &rsa1024, {}, in2013, SignatureStatus::Valid, ""},
        {"RSA 1024, time-stamped today",
         &rsa1024,
         {},
         kNow.addSecs(-60),
         SignatureStatus::Indeterminate,
         "o certificado do assinante usa chave RSA de 1024 bits, que não garante mais a "
         "assinatura" +
             noProof + "01/01/2014"},
        {"signer's certificate signed with SHA-1",
         &sha1Leaf,
         {},
         {},
         SignatureStatus::Indeterminate,
         "o certificado do assinante usa assinatura com SHA-1, que não garante mais a assinatura" +
             noProof + "01/01/2016"},
        {"signer's certificate signed with SHA-1, time-stamped in 2013",
         &sha1Leaf,
         {},
         in2013,
         SignatureStatus::Valid,
         ""},
        {"authority's certificate signed with SHA-1",
         &underSha1Mid,
         {&sha1Mid},
         {},
         SignatureStatus::Indeterminate,
         "o certificado da autoridade \"AC SHA-1 Teste\" usa assinatura com SHA-1, que não "
         "garante mais a assinatura" +
             noProof + "01/01/2016"},
        {"trust anchor signed by itself with SHA-1",
         &underSha1Root,
         {},
         {},
         SignatureStatus::Valid,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CraftOptions o = signedBy(*c.signer, c.chain);
        // Only cases with a stamp time get a time-stamp, from oldTsa; timeFromTimestamp must
        // follow that.
        if (c.stampAt.isValid()) {
            o.cms.timeStampAuthority = &oldTsa;
            o.cms.timeStampAt = c.stampAt;
        }
        const SignatureResult r = verdict(o, anchors);
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.failedCheck, c.status == SignatureStatus::Valid ? FailedCheck::None
                                                                    : FailedCheck::Cryptography);
        EXPECT_EQ(r.timeFromTimestamp, c.stampAt.isValid());
        EXPECT_EQ(r.hint.isEmpty(), c.status == SignatureStatus::Valid) << r.hint.toStdString();
    }
}

TEST_F(VerifTrustTest, AnchorsFromFoldersAndFilesInPemAndDer)
{
    const QString folder = path("raizes");
    QDir().mkpath(folder);
    // DER encoding by the same two-call i2d_X509 pattern as derOf.
    QByteArray der(i2d_X509(root.cert.get(), nullptr), '\0');
    auto* p = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(root.cert.get(), &p);
    // The upper-case .CER must still be read: the folder case expects one anchor from it.
    writeFile(folder + "/raiz.CER", der);
    // A .pem file that holds no certificate; it must be the one unreadable entry in the folder
    // case.
    writeFile(folder + "/lixo.pem", "não é um certificado");
    // A valid PEM under a .txt name that the folder case must not count: the counts expected are
    // one anchor and one unreadable file.
    writeFile(folder + "/ignorado.txt", readAll(root.pemPath));
    const QString bundle = path("varias.pem");
    // Two PEM certificates in one file; both must load as user anchors.
    writeFile(bundle, readAll(strangerRoot.pemPath) + readAll(root.pemPath));

    struct Case
    {
        const char* what;
        TrustAnchors anchors;
        int count;
        int unreadable;
    };
    const Case cases[] = {
        {"folder with a DER root", {false, {folder}, {}}, 1, 1},
        {"PEM file holding two roots", {false, {}, {bundle}}, 2, 0},
    };
    const CraftOptions o = signedBy(leaf, {&mid});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loads the store directly to check its counts, while verdict loads its own from the same
        // anchors.
        const auto store = TrustStore::load(c.anchors);
        EXPECT_EQ(store->userAnchorCount(), c.count);
        EXPECT_EQ(store->unreadable().size(), c.unreadable);
        EXPECT_EQ(verdict(o, c.anchors).status, SignatureStatus::Valid);
    }
    // One store shared by the verifiers of a pass.
    const auto shared = TrustStore::load(rootOnly());
    const QString file = path("partilhado.pdf");
    CraftOptions now = o;
    // /M is set to now, so the time of the signature is the same one verdict signs with.
    now.date = pdfDate(kNow);
    ASSERT_TRUE(craftSigned(plain, file, now));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SignatureVerifier(file, shared).result(0).status, SignatureStatus::Valid);
}

} // namespace
