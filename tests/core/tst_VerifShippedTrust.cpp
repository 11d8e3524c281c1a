// The shipped trust at work: test authorities placed the way the shipped ICP-Brasil and gov.br
// certificates are (roots by group, intermediates beside them) make a signature that carries
// only the signer's certificate valid with nothing set, and not valid once its group is turned
// off; issuers that share a name are told apart by their key; a root that has expired vouches
// only for a time a time-stamp proves.

#include "Fixtures.h"
#include "TestPki.h"
#include "VerifFixtures.h"
#include "core/verification/SignatureVerifier.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace verif;
using pki::CertOrder;
using pki::TestCert;

namespace {

const QDateTime kNow = QDateTime::currentDateTimeUtc();

QByteArray pdfDate(const QDateTime& t)
{
    return "D:" + t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z";
}

CertOrder authority(const QString& name, int startDays = -400, int endDays = 3650)
{
    CertOrder s;
    s.commonName = name;
    s.ca = true;
    s.notBefore = kNow.addDays(startDays);
    s.notAfter = kNow.addDays(endDays);
    return s;
}

class VerifShippedTrustTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        shipped = dir.filePath("trust");
        roots = shipped + "/roots";
        intermediates = shipped + "/intermediates";
        QDir().mkpath(roots);
        QDir().mkpath(intermediates);
        plain = dir.filePath("plain.pdf");
        makePdf(plain, 1, QStringLiteral("Contrato"));
        icpRoot = pki::issue(authority("Raiz ICP Teste"), nullptr, roots, "icpbrasil-raiz-teste");
        govRoot = pki::issue(authority("Raiz Gov Teste"), nullptr, roots, "govbr-raiz-teste");
        icpMid = pki::issue(authority("AC Teste"), &icpRoot, intermediates, "ac-teste");
        govMid = pki::issue(authority("AC Final Teste"), &govRoot, intermediates, "ac-final-teste");
    }

    TestCert leafOf(const TestCert& issuer, CertOrder order = {})
    {
        return pki::issue(order, &issuer, dir.path(), "leaf" + QString::number(++made));
    }

    TrustAnchors shippedOnly(const QStringList& disabled = {}) const
    {
        TrustAnchors a{false, {}, {}};
        a.shippedFolder = shipped;
        a.disabledGroups = disabled;
        return a;
    }

    // The verdict of a signature by `signer` whose CMS carries only the signer's certificate
    // (as gov.br signatures do), unless `chain` is given.
    SignatureResult verdict(const TestCert& signer, const TrustAnchors& anchors,
                            std::vector<const TestCert*> chain = {},
                            const std::function<void(CraftOptions&)>& change = {})
    {
        CraftOptions o;
        o.date = pdfDate(kNow);
        o.cms.signer = &signer;
        o.cms.extraCerts = std::move(chain);
        if (change)
            change(o);
        const QString file = dir.filePath("signed" + QString::number(++made) + ".pdf");
        EXPECT_TRUE(craftSigned(plain, file, o));
        SignatureVerifier v(file, anchors);
        EXPECT_EQ(v.numSignatures(), 1);
        return v.result(0);
    }

    QTemporaryDir dir;
    QString shipped, roots, intermediates, plain;
    TestCert icpRoot, govRoot, icpMid, govMid;
    int made = 0;
};

TEST_F(VerifShippedTrustTest, SignerOnlySignaturesReachTheShippedRootsOfTheGroupsLeftOn)
{
    const TestCert icpLeaf = leafOf(icpMid);
    const TestCert govLeaf = leafOf(govMid);
    const TestCert unknownMid = pki::issue(authority("AC Desconhecida"), &icpRoot, dir.path(), "x");
    const TestCert strayLeaf = leafOf(unknownMid);
    const QString notTrusted =
        "a cadeia de certificação do assinante não chega a uma autoridade raiz confiável: ";
    struct Case
    {
        const char* what;
        const TestCert* signer;
        TrustAnchors anchors;
        SignatureStatus status;
        QString reason; // the trust line when valid
    };
    const Case cases[] = {
        {"ICP-Brasil chain, nothing set", &icpLeaf, shippedOnly(), SignatureStatus::Valid,
         "cadeia confiável até a autoridade raiz Raiz ICP Teste"},
        {"gov.br chain, nothing set", &govLeaf, shippedOnly(), SignatureStatus::Valid,
         "cadeia confiável até a autoridade raiz Raiz Gov Teste"},
        {"ICP-Brasil chain, ICP-Brasil off", &icpLeaf, shippedOnly({"icp-brasil"}),
         SignatureStatus::Indeterminate,
         notTrusted + "a autoridade raiz Raiz ICP Teste não está entre as confiáveis (o grupo "
                      "ICP-Brasil está desligado nas configurações)"},
        {"ICP-Brasil chain, gov.br off", &icpLeaf, shippedOnly({"gov.br"}), SignatureStatus::Valid,
         "cadeia confiável até a autoridade raiz Raiz ICP Teste"},
        {"gov.br chain, gov.br off", &govLeaf, shippedOnly({"gov.br"}),
         SignatureStatus::Indeterminate,
         notTrusted + "a autoridade raiz Raiz Gov Teste não está entre as confiáveis (o grupo "
                      "gov.br está desligado nas configurações)"},
        {"no shipped data", &icpLeaf, TrustAnchors{false, {}, {}}, SignatureStatus::Indeterminate,
         notTrusted + "falta o certificado da autoridade AC Teste"},
        {"intermediate that is not shipped", &strayLeaf, shippedOnly(),
         SignatureStatus::Indeterminate,
         notTrusted + "falta o certificado da autoridade "
                      "AC Desconhecida"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SignatureResult r = verdict(*c.signer, c.anchors);
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        EXPECT_EQ(c.status == SignatureStatus::Valid ? r.certificate.trustReason : r.reason,
                  c.reason);
        EXPECT_EQ(r.certificate.trusted, c.status == SignatureStatus::Valid);
    }
    // A root the signature carries itself is still not trusted when its group is off.
    const SignatureResult carried =
        verdict(icpLeaf, shippedOnly({"icp-brasil"}), {&icpMid, &icpRoot});
    EXPECT_EQ(carried.status, SignatureStatus::Indeterminate);
    EXPECT_EQ(carried.reason,
              notTrusted + "a autoridade raiz Raiz ICP Teste não está entre as confiáveis (o "
                           "grupo ICP-Brasil está desligado nas configurações)");
}

TEST_F(VerifShippedTrustTest, IssuersThatShareANameAreToldApartByTheirKey)
{
    // Two authorities by one name, with keys of their own; the first one by file order is not
    // the issuer of the second signer.
    const TestCert first =
        pki::issue(authority("AC Teste Multipla"), &icpRoot, intermediates, "ac-multipla-1");
    const TestCert second =
        pki::issue(authority("AC Teste Multipla"), &icpRoot, intermediates, "ac-multipla-2");
    const TestCert byFirst = leafOf(first);
    const TestCert bySecond = leafOf(second);
    for (const TestCert* signer : {&byFirst, &bySecond}) {
        const SignatureResult r = verdict(*signer, shippedOnly());
        EXPECT_EQ(r.status, SignatureStatus::Valid) << r.reason.toStdString();
        EXPECT_EQ(r.certificate.issuer, "AC Teste Multipla");
    }
    // Without the second one, the first (same name, another key) does not stand in for it.
    ASSERT_TRUE(QFile::remove(intermediates + "/ac-multipla-2.pem"));
    const SignatureResult r = verdict(bySecond, shippedOnly());
    EXPECT_EQ(r.status, SignatureStatus::Indeterminate);
    EXPECT_EQ(r.reason, "a cadeia de certificação do assinante não chega a uma autoridade raiz "
                        "confiável: falta o certificado da autoridade AC Teste Multipla");
}

TEST_F(VerifShippedTrustTest, AnExpiredRootVouchesOnlyForATimeATimeStampProves)
{
    // A root that expired ten days ago (as ICP-Brasil v1 to v3 have), with an authority and a
    // signer still inside their own validity, and a signature declared inside the root's life.
    const TestCert oldRoot = pki::issue(authority("Raiz Antiga Teste", -4000, -10), nullptr, roots,
                                        "icpbrasil-raiz-antiga");
    const TestCert oldMid =
        pki::issue(authority("AC Antiga Teste", -3000), &oldRoot, intermediates, "ac-antiga");
    CertOrder signerSpec;
    signerSpec.notBefore = kNow.addDays(-2000);
    const TestCert signer = leafOf(oldMid, signerSpec);
    CertOrder tsaSpec{QStringLiteral("Carimbo do Tempo Teste")};
    tsaSpec.extendedKeyUsage = "critical,timeStamping";
    tsaSpec.notBefore = kNow.addDays(-300);
    const TestCert tsa = leafOf(icpMid, tsaSpec);
    const QDateTime before = kNow.addDays(-100);

    const SignatureResult claimed =
        verdict(signer, shippedOnly(), {}, [&](CraftOptions& o) { o.date = pdfDate(before); });
    EXPECT_EQ(claimed.status, SignatureStatus::Indeterminate) << claimed.reason.toStdString();
    EXPECT_FALSE(claimed.certificate.trusted);
    EXPECT_FALSE(claimed.reason.isEmpty());

    const SignatureResult proven = verdict(signer, shippedOnly(), {}, [&](CraftOptions& o) {
        o.date = pdfDate(before);
        o.cms.timeStampAuthority = &tsa;
        o.cms.timeStampAt = before;
    });
    EXPECT_EQ(proven.status, SignatureStatus::Valid) << proven.reason.toStdString();
    EXPECT_TRUE(proven.timeFromTimestamp);
    EXPECT_EQ(proven.certificate.trustReason,
              "cadeia confiável até a autoridade raiz Raiz Antiga Teste");
}

} // namespace
