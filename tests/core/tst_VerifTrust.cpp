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
using pki::CertSpec;
using pki::TestCert;

namespace {

QByteArray pdfDate(const QDateTime& t)
{
    return "D:" + t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z";
}

const QDateTime kNow = QDateTime::currentDateTimeUtc();

// ICP-Brasil otherName of a pessoa física: birth date, CPF, NIS, RG and its issuer.
const QByteArray kCpfName = "otherName:2.16.76.1.3.1;UTF8:15031980123456789010000000000000000"
                            "00000000SSPSP";

class VerifTrustTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pkiDir = std::make_unique<QTemporaryDir>();
        const QString f = pkiDir->path();
        CertSpec rootSpec;
        rootSpec.commonName = QStringLiteral("Raiz Teste Zolvane");
        rootSpec.ca = true;
        root = pki::issue(rootSpec, nullptr, f, "root");
        CertSpec midSpec = rootSpec;
        midSpec.commonName = QStringLiteral("AC Intermediária Teste");
        mid = pki::issue(midSpec, &root, f, "mid");
        CertSpec leafSpec;
        leafSpec.subjectAltName = kCpfName;
        leaf = pki::issue(leafSpec, &mid, f, "leaf");
        CertSpec other = rootSpec;
        other.commonName = QStringLiteral("Raiz Desconhecida");
        strangerRoot = pki::issue(other, nullptr, f, "stranger-root");
        CertSpec tsaSpec{QStringLiteral("Carimbo do Tempo Teste")};
        tsaSpec.extendedKeyUsage = "critical,timeStamping";
        tsa = pki::issue(tsaSpec, &mid, f, "tsa");
    }
    static void TearDownTestSuite() { pkiDir.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(testSigner().ok);
        plain = path("plain.pdf");
        makePdf(plain, 1, QStringLiteral("Contrato"));
    }

    QString path(const QString& name) const { return dir.path() + "/" + name; }

    TestCert issueLeaf(const CertSpec& wanted, const TestCert* issuer = &mid)
    {
        return pki::issue(wanted, issuer, dir.path(), "cert" + QString::number(++issued));
    }

    // Signs the plain file with `cms` (the signer's chain up to the intermediate included
    // unless said otherwise) and returns the verdict against `anchors`.
    SignatureResult verdict(CraftOptions o, const TrustAnchors& anchors)
    {
        const QString file = path("signed" + QString::number(++issued) + ".pdf");
        EXPECT_TRUE(craftSigned(plain, file, o));
        SignatureVerifier v(file, anchors);
        EXPECT_EQ(v.numSignatures(), 1);
        return v.result(0);
    }

    static TrustAnchors rootOnly() { return {false, {}, {root.pemPath}}; }

    static inline std::unique_ptr<QTemporaryDir> pkiDir;
    static inline TestCert root, mid, leaf, strangerRoot, tsa;
    QTemporaryDir dir;
    QString plain;
    int issued = 0;
};

CraftOptions signedBy(const TestCert& signer, std::vector<const TestCert*> chain = {})
{
    CraftOptions o;
    o.cms.signer = &signer;
    o.cms.extraCerts = std::move(chain);
    return o;
}

TEST_F(VerifTrustTest, HonestSignatureIsValidOnlyWithItsRootAsAnAnchor)
{
    const CraftOptions o = signedBy(leaf, {&mid});
    const SignatureResult trusted = verdict(o, rootOnly());
    EXPECT_EQ(trusted.status, SignatureStatus::Valid) << trusted.reason.toStdString();
    EXPECT_TRUE(trusted.reason.isEmpty());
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
    EXPECT_FALSE(trusted.timeFromTimestamp);
    EXPECT_EQ(trusted.signingTime, readPdfDate(QString::fromLatin1(o.date)));
    EXPECT_EQ(trusted.pdfDate, QString::fromLatin1(o.date));
    EXPECT_LE(trusted.certificate.notBefore, kNow);
    EXPECT_GE(trusted.certificate.notAfter, kNow);

    // Without the root (the system store does not know it): intact, but not trusted.
    for (const TrustAnchors& anchors : {TrustAnchors{false, {}, {}}, TrustAnchors{true, {}, {}},
                                        TrustAnchors{false, {}, {strangerRoot.pemPath}}}) {
        const SignatureResult r = verdict(o, anchors);
        EXPECT_EQ(r.status, SignatureStatus::Indeterminate);
        EXPECT_EQ(r.reason, "a cadeia de certificação do assinante não chega a uma autoridade "
                            "raiz confiável: falta o certificado da autoridade Raiz Teste "
                            "Zolvane");
        EXPECT_FALSE(r.certificate.trusted);
        EXPECT_EQ(r.certificate.holder, "Maria Souza Teste");
    }
}

TEST_F(VerifTrustTest, IdentityAttacksAndCertificateProblemsAreNeverValid)
{
    CertSpec copy; // the leaf's subject, but a certificate of its own
    copy.subjectAltName = kCpfName;
    copy.policies = "2.16.76.1.2.3.10";
    const TestCert selfSigned = pki::issue(copy, nullptr, dir.path(), "copy");
    CertSpec expiredSpec;
    expiredSpec.notBefore = kNow.addDays(-400);
    expiredSpec.notAfter = kNow.addDays(-30);
    const TestCert expired = issueLeaf(expiredSpec);
    CertSpec encipherOnly;
    encipherOnly.keyUsage = "critical,keyEncipherment";
    const TestCert wrongUsage = issueLeaf(encipherOnly);
    CertSpec strangerSpec;
    strangerSpec.policies = "2.16.76.1.2.3.10";
    const TestCert stranger = issueLeaf(strangerSpec, &strangerRoot);
    const TestCert expiredMid = [&] {
        CertSpec s;
        s.commonName = QStringLiteral("AC Vencida");
        s.ca = true;
        s.notBefore = kNow.addDays(-400);
        s.notAfter = kNow.addDays(-1);
        return issueLeaf(s, &root);
    }();
    const TestCert underExpiredMid = issueLeaf(CertSpec{}, &expiredMid);

    struct Case
    {
        const char* what;
        CraftOptions options;
        SignatureStatus status;
        const char* reason;
    };
    const auto with = [](CraftOptions o, auto change) {
        change(o);
        return o;
    };
    const Case cases[] = {
        {"self-signed copy of a subject with an ICP-Brasil policy", signedBy(selfSigned),
         SignatureStatus::Indeterminate,
         "o certificado do assinante é autoassinado e não pertence a uma autoridade "
         "certificadora confiável"},
        {"untrusted root", signedBy(stranger, {&strangerRoot}), SignatureStatus::Indeterminate,
         "a cadeia de certificação do assinante não chega a uma autoridade raiz confiável: a "
         "autoridade raiz Raiz Desconhecida não está entre as confiáveis"},
        {"expired at the signing time", signedBy(expired, {&mid}), SignatureStatus::Indeterminate,
         "o certificado do assinante estava vencido na data da assinatura"},
        {"not yet valid at the signing time",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.date = "D:20000101000000Z"; }),
         SignatureStatus::Indeterminate,
         "o certificado do assinante ainda não era válido na data da assinatura"},
        {"issuer expired at the signing time", signedBy(underExpiredMid, {&expiredMid}),
         SignatureStatus::Indeterminate,
         "um certificado da cadeia do assinante estava fora da validade na data da assinatura"},
        {"key for encipherment only", signedBy(wrongUsage, {&mid}), SignatureStatus::Indeterminate,
         "o certificado do assinante não é próprio para assinaturas (uso da chave)"},
        {"SHA-1 digest",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.cms.md = EVP_sha1(); }),
         SignatureStatus::Indeterminate,
         "a assinatura usa o resumo SHA-1, que não garante mais que o conteúdo é o assinado"},
        {"chain not carried", signedBy(leaf), SignatureStatus::Indeterminate,
         "a cadeia de certificação do assinante não chega a uma autoridade raiz confiável: falta "
         "o certificado da autoridade AC Intermediária Teste"},
        {"ECDSA without signed attributes",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.cms.noSignedAttributes = true; }),
         SignatureStatus::Valid, ""},
        {"forged /Name",
         with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.name = "Presidente da Silva"; }),
         SignatureStatus::Valid, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SignatureResult r = verdict(c.options, rootOnly());
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(r.reason, QString::fromUtf8(c.reason));
        EXPECT_FALSE(r.qualified);
        // SHA-1 is about the signature, not about the certificate.
        EXPECT_EQ(r.certificate.trusted,
                  c.status == SignatureStatus::Valid || std::string(c.what) == "SHA-1 digest");
    }
    // The forged /Name is kept apart: the signer shown comes from the certificate.
    const SignatureResult forged = verdict(
        with(signedBy(leaf, {&mid}), [](CraftOptions& o) { o.name = "Presidente da Silva"; }),
        rootOnly());
    EXPECT_EQ(forged.certificate.holder, "Maria Souza Teste");
    EXPECT_EQ(forged.declaredName, "Presidente da Silva");
}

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
        CertSpec wanted;
        wanted.commonName = QStringLiteral("JOÃO DA SILVA:12345678901");
        wanted.policies = c.policies;
        wanted.subjectAltName = c.altName;
        const TestCert cert = issueLeaf(wanted);
        const SignatureResult r = verdict(signedBy(cert, {&mid}),
                                          c.rootTrusted ? rootOnly() : TrustAnchors{false, {}, {}});
        EXPECT_EQ(r.qualified, c.qualified);
        EXPECT_EQ(r.status,
                  c.rootTrusted ? SignatureStatus::Valid : SignatureStatus::Indeterminate);
        EXPECT_EQ(r.certificate.icpBrasilPolicy, QByteArray(c.policies).startsWith("2.16.76.1.2."));
        EXPECT_EQ(r.certificate.holder, QStringLiteral("JOÃO DA SILVA:12345678901"));
        EXPECT_EQ(r.certificate.cpfCnpj, c.cpfCnpj);
    }
}

TEST_F(VerifTrustTest, EmbeddedRevocationData)
{
    const TestCert signer = issueLeaf(CertSpec{});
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
        const char* reason;
    };
    const QByteArray today = pdfDate(kNow), lastWeek = pdfDate(kNow.addDays(-7));
    const Case cases[] = {
        {"CRL without the certificate", [&](pki::CmsSpec& s) { s.crls = {crl({})}; }, today,
         SignatureStatus::Valid, true, ""},
        {"archived CRL: revoked before signing",
         [&](pki::CmsSpec& s) {
             s.archivedCrls = {crl({{signer.cert.get(), kNow.addDays(-2)}})};
         },
         today, SignatureStatus::Invalid, true,
         "o certificado do assinante foi revogado antes da assinatura"},
        {"archived CRL: revoked after the date the signature declares",
         [&](pki::CmsSpec& s) {
             s.archivedCrls = {crl({{signer.cert.get(), kNow.addDays(-2)}})};
         },
         lastWeek, SignatureStatus::Indeterminate, true,
         "o certificado do assinante foi revogado depois da data declarada na assinatura, e "
         "nenhum carimbo do tempo comprova que ela é anterior à revogação"},
        {"archived CRL: revoked after a trusted time-stamp",
         [&](pki::CmsSpec& s) {
             s.archivedCrls = {crl({{signer.cert.get(), kNow.addDays(-2)}})};
             s.timeStampAuthority = &tsa;
             s.timeStampAt = kNow.addDays(-7);
         },
         lastWeek, SignatureStatus::Valid, true, ""},
        {"CRL signed by another authority",
         [&](pki::CmsSpec& s) {
             s.crls = {pki::makeCrl(strangerRoot, {{signer.cert.get(), kNow.addDays(-2)}},
                                    kNow.addSecs(-3600), kNow.addDays(7))};
         },
         today, SignatureStatus::Valid, false, ""},
        {"OCSP good",
         [&](pki::CmsSpec& s) {
             s.archivedOcsps = {pki::makeOcsp(mid, mid, signer.cert.get(), kNow.addSecs(-60))};
         },
         today, SignatureStatus::Valid, true, ""},
        {"OCSP revoked before signing",
         [&](pki::CmsSpec& s) {
             s.archivedOcsps = {
                 pki::makeOcsp(mid, mid, signer.cert.get(), kNow.addSecs(-60), kNow.addDays(-1))};
         },
         today, SignatureStatus::Invalid, true,
         "o certificado do assinante foi revogado antes da assinatura"},
        {"OCSP revoked, signed by a stranger",
         [&](pki::CmsSpec& s) {
             s.archivedOcsps = {pki::makeOcsp(strangerRoot, mid, signer.cert.get(),
                                              kNow.addSecs(-60), kNow.addDays(-1))};
         },
         today, SignatureStatus::Valid, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CraftOptions o = signedBy(signer, {&mid});
        o.date = c.date;
        c.embed(o.cms);
        const SignatureResult r = verdict(o, rootOnly());
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(r.certificate.revocationChecked, c.checked);
        EXPECT_EQ(r.reason, QString::fromUtf8(c.reason));
    }
}

TEST_F(VerifTrustTest, DocumentSecurityStoreCompletesTheChainAndRevocation)
{
    const TestCert signer = issueLeaf(CertSpec{});
    const QString signedFile = path("dss-signed.pdf");
    CraftOptions o = signedBy(signer); // the intermediate is not in the CMS
    o.date = pdfDate(kNow);
    ASSERT_TRUE(craftSigned(plain, signedFile, o));
    EXPECT_EQ(SignatureVerifier(signedFile, rootOnly()).result(0).status,
              SignatureStatus::Indeterminate);

    const auto derOf = [](X509* cert) {
        QByteArray out(i2d_X509(cert, nullptr), '\0');
        auto* p = reinterpret_cast<unsigned char*>(out.data());
        i2d_X509(cert, &p);
        return out;
    };
    const auto stream = [](const QByteArray& data) {
        return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
               "\nendstream";
    };
    const QByteArray pdf = readAll(signedFile);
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
         SignatureStatus::Invalid, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMap<int, QByteArray> objects{{1, catalog}, {81, stream(derOf(mid.cert.get()))}};
        QByteArray dss = "<< /Certs [ 81 0 R ]";
        if (!c.crl.isEmpty()) {
            objects[82] = stream(c.crl);
            dss += " /VRI << /ABCDEF << /CRL [ 82 0 R ] >> >>";
        }
        objects[80] = dss + " >>";
        const QString file = path("dss.pdf");
        writeAll(file, appendUpdate(pdf, objects));
        const SignatureResult r = SignatureVerifier(file, rootOnly()).result(0);
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(r.certificate.revocationChecked, c.checked);
        EXPECT_FALSE(r.coversWholeFile);
    }
}

TEST_F(VerifTrustTest, SignatureTimeStampGivesTheSigningTime)
{
    // /M claims a time before the certificate; the time-stamp says when it really was.
    CertSpec strangeSpec{QStringLiteral("Carimbo Estranho")};
    strangeSpec.extendedKeyUsage = "critical,timeStamping";
    const TestCert untrustedTsa = pki::issue(strangeSpec, &strangerRoot, dir.path(), "tsa2");
    struct Case
    {
        const char* what;
        const TestCert* authority;
        QDateTime at;
        SignatureStatus status;
        bool fromStamp;
    };
    const Case cases[] = {
        {"trusted time-stamp inside the validity", &tsa, kNow.addSecs(-120), SignatureStatus::Valid,
         true},
        {"trusted time-stamp after the certificate expired", &tsa, kNow.addDays(5000),
         SignatureStatus::Indeterminate, false},
        {"time-stamp by an untrusted authority", &untrustedTsa, kNow.addSecs(-120),
         SignatureStatus::Indeterminate, false},
        {"time-stamp by a trusted holder who is no time-stamp authority", &leaf, kNow.addSecs(-120),
         SignatureStatus::Indeterminate, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CraftOptions o = signedBy(leaf, {&mid});
        o.date = "D:20000101000000Z";
        o.cms.timeStampAuthority = c.authority;
        o.cms.timeStampAt = c.at;
        const SignatureResult r = verdict(o, rootOnly());
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(r.timeFromTimestamp, c.fromStamp);
        if (c.fromStamp) {
            EXPECT_EQ(r.signingTime.toSecsSinceEpoch(), c.at.toSecsSinceEpoch());
        }
        EXPECT_EQ(r.declaredTime, QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
    }

    // A document time-stamp is judged at its own time.
    CraftOptions stamp;
    stamp.docTimeStamp = true;
    const QString file = path("carimbo.pdf");
    ASSERT_TRUE(craftSigned(plain, file, stamp));
    const SignatureResult r =
        SignatureVerifier(file, TrustAnchors{false, {}, {testSigner().caPem}}).result(0);
    EXPECT_EQ(r.status, SignatureStatus::Valid) << r.reason.toStdString();
    EXPECT_TRUE(r.isDocumentTimestamp);
    EXPECT_TRUE(r.timeFromTimestamp);
    EXPECT_FALSE(r.declaredTime.isValid());
    EXPECT_LE(qAbs(r.signingTime.secsTo(QDateTime::currentDateTimeUtc())), 120);

    // The same by a trusted holder who is no time-stamp authority: nobody vouches for its time.
    const TestCert holder = pki::fromFiles(testSigner().certPem, testSigner().keyPem);
    stamp.cms.signer = &holder;
    ASSERT_TRUE(craftSigned(plain, file, stamp));
    const SignatureResult byHolder =
        SignatureVerifier(file, TrustAnchors{false, {}, {testSigner().caPem}}).result(0);
    EXPECT_EQ(byHolder.status, SignatureStatus::Indeterminate);
    EXPECT_EQ(byHolder.reason, QStringLiteral("o certificado do carimbo do tempo não é de uma "
                                              "autoridade de carimbo do tempo (uso estendido da "
                                              "chave)"));
}

TEST_F(VerifTrustTest, AnchorsFromFoldersAndFilesInPemAndDer)
{
    const QString folder = path("raizes");
    QDir().mkpath(folder);
    QByteArray der(i2d_X509(root.cert.get(), nullptr), '\0');
    auto* p = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(root.cert.get(), &p);
    writeFile(folder + "/raiz.CER", der);
    writeFile(folder + "/lixo.pem", "não é um certificado");
    writeFile(folder + "/ignorado.txt", readAll(root.pemPath));
    const QString bundle = path("varias.pem");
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
        const auto store = TrustStore::load(c.anchors);
        EXPECT_EQ(store->userAnchorCount(), c.count);
        EXPECT_EQ(store->unreadable().size(), c.unreadable);
        EXPECT_EQ(verdict(o, c.anchors).status, SignatureStatus::Valid);
    }
    // One store shared by the verifiers of a pass.
    const auto shared = TrustStore::load(rootOnly());
    const QString file = path("partilhado.pdf");
    CraftOptions now = o;
    now.date = pdfDate(kNow);
    ASSERT_TRUE(craftSigned(plain, file, now));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SignatureVerifier(file, shared).result(0).status, SignatureStatus::Valid);
}

} // namespace
