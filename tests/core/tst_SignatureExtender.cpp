// Extending the signatures of files signed by another signer against a PKI served on loopback:
// B-LT then B-LTA, an archive time-stamp renewed twice, a certification with /P 1 kept valid,
// and every failing server or revoked certificate refused by name with nothing written.

#include "ChangeFixtures.h"
#include "DssReading.h"
#include "PkiServer.h"
#include "TsaServer.h"
#include "core/longterm/DssUpdate.h"
#include "core/longterm/SignatureExtender.h"
#include "core/verification/TrustStore.h"

#include <QFile>

#include <openssl/pem.h>
#include <qpdf/QPDF.hh>

using namespace verif;

namespace {

bool holds(const std::vector<QByteArray>& list, const QByteArray& der)
{
    return std::find(list.begin(), list.end(), der) != list.end();
}

class SignatureExtenderTest : public VerifChangesTest
{
protected:
    void SetUp() override
    {
        VerifChangesTest::SetUp();
        ASSERT_TRUE(pki.ok());
        ASSERT_TRUE(tsa.ok());
        options.timestamp.server = QUrl(tsa.url());
        options.timestamp.timeLimit = std::chrono::seconds(5);
        options.revocation.timeLimit = std::chrono::seconds(5);
        options.trust = TrustStore::load(anchors());
    }

    TrustAnchors anchors() const { return TrustAnchors{false, {}, {pki.root().pemPath}}; }

    // A one-page file signed by the PKI's signer with a signature time-stamp of its
    // authority; the CMS carries the signer's certificate alone (the intermediate is found
    // through the certificate's AIA).
    QString signedByAnother()
    {
        makePdf(path("base.pdf"), 1);
        CraftOptions o;
        o.cms.signer = &pki.signer();
        o.cms.timeStampAuthority = &pki.timeStamping();
        o.cms.timeStampAt = QDateTime::currentDateTimeUtc();
        EXPECT_TRUE(craftSigned(path("base.pdf"), path("outro.pdf"), o));
        return path("outro.pdf");
    }

    // Every signature of `file` valid for our verifier (the PKI's root trusted) and, but for
    // the last `timestamps` (which pdfsig does not verify), for pdfsig.
    void expectAllValid(const QString& file, int count, int timestamps)
    {
        EXPECT_TRUE(qpdfCheck(file));
        const QStringList verdicts = pdfsigVerdicts(file);
        ASSERT_EQ(verdicts.size(), count);
        EXPECT_EQ(verdicts.mid(0, count - timestamps),
                  QStringList(count - timestamps, QStringLiteral("Signature is Valid.")));
        SignatureVerifier v(file, anchors());
        ASSERT_EQ(v.numSignatures(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(v.result(i).status, SignatureStatus::Valid)
                << i << ": " << v.result(i).reason.toStdString();
            EXPECT_EQ(v.result(i).isDocumentTimestamp, i >= count - timestamps) << i;
        }
    }

    PkiServer pki;
    TsaServer tsa{pki};
    ExtendOptions options;
};

TEST_F(SignatureExtenderTest, ExtendsAnotherSignersFileToLtThenLtaAndRenewsTheArchiveStamp)
{
    const QString in = signedByAnother();
    const QByteArray original = readAll(in);

    options.level = LongTermLevel::BLT;
    const QString lt = path("lt.pdf");
    ExtendOutcome o = extendSignatures(in, options, lt);
    ASSERT_TRUE(o.ok()) << o.failure.toStdString();
    EXPECT_EQ(o.signatures, 1);
    EXPECT_EQ(readAll(in), original);
    EXPECT_TRUE(readAll(lt).startsWith(original));
    expectAllValid(lt, 1, 0);
    {
        // The signer's and the time-stamp authority's chains, and a response for each
        // certificate but the root, under the signature's VRI key.
        QPDF pdf;
        pdf.processFile(lt.toLocal8Bit().constData());
        auto dss = pdf.getRoot().getKey("/DSS");
        const auto certs = streamsOf(dss.getKey("/Certs"));
        for (const pki::TestCert* c :
             {&pki.signer(), &pki.intermediate(), &pki.root(), &pki.timeStamping()})
            EXPECT_TRUE(holds(certs, derOf(c->cert.get()))) << c->pemPath.toStdString();
        const auto ocsps = streamsOf(dss.getKey("/OCSPs"));
        EXPECT_EQ(ocsps.size() + streamsOf(dss.getKey("/CRLs")).size(), 3u); // signer, TSA, AC
        auto fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
        const std::string contents =
            fields.getArrayItem(0).getKey("/V").getKey("/Contents").getStringValue();
        auto vri = dss.getKey("/VRI").getKey(
            "/" + vriKey(QByteArray(contents.data(), qsizetype(contents.size()))).toStdString());
        ASSERT_TRUE(vri.isDictionary());
        EXPECT_TRUE(holds(streamsOf(vri.getKey("/Cert")), derOf(pki.signer().cert.get())));
    }

    // B-LTA, then renewed twice: each renewal adds the last stamp's data and a new stamp. The
    // signature's data is kept under the first stamp: a revocation after it stops nothing.
    options.level = LongTermLevel::BLTA;
    QString last = lt;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2)
            pki.revoke(pki.signer(), QDateTime::currentDateTimeUtc());
        const QString out = path(QString("lta%1.pdf").arg(round));
        o = extendSignatures(last, options, out);
        ASSERT_TRUE(o.ok()) << o.failure.toStdString();
        EXPECT_EQ(o.signatures, 1);
        EXPECT_EQ(o.timestamp.authority, QStringLiteral("Carimbo do Tempo Teste"));
        EXPECT_TRUE(readAll(out).startsWith(readAll(last)));
        expectAllValid(out, 1 + round, round);
        last = out;
    }
}

// An intermediate the file's store holds completes the chain when the address its
// certificates name for it does not answer; without it, the missing issuer is named.
TEST_F(SignatureExtenderTest, IntermediateFromTheStoreWhenItsAddressFails)
{
    const QString in = signedByAnother();
    DssAddition data;
    data.certs = {derOf(pki.intermediate().cert.get())};
    QString error;
    ASSERT_TRUE(writeDssUpdate(in, data, path("com-ac.pdf"), error)) << error.toStdString();
    pki.setFault(PkiServer::Path::Certs, PkiServer::Fault::Http500);
    options.level = LongTermLevel::BLT;

    ExtendOutcome o = extendSignatures(path("com-ac.pdf"), options, path("com-ac-lt.pdf"));
    EXPECT_TRUE(o.ok()) << o.failure.toStdString();
    EXPECT_EQ(pki.requests(PkiServer::Path::Certs), 0);

    o = extendSignatures(in, options, path("sem-ac-lt.pdf"));
    EXPECT_FALSE(o.ok());
    EXPECT_TRUE(o.failure.contains("falta o certificado do emissor de \"Ana Pereira Teste\""))
        << o.failure.toStdString();
    EXPECT_TRUE(o.failure.contains("HTTP 500")) << o.failure.toStdString();
    EXPECT_FALSE(QFile::exists(path("sem-ac-lt.pdf")));
}

TEST_F(SignatureExtenderTest, CertifiedFileStaysValidAtLta)
{
    makePdf(path("base.pdf"), 1);
    const QString keyPem = path("signer.key");
    {
        ssl::Bio bio(BIO_new_file(keyPem.toLocal8Bit().constData(), "w"));
        ASSERT_TRUE(bio && PEM_write_bio_PrivateKey(bio.get(), pki.signer().key.get(), nullptr,
                                                    nullptr, 0, nullptr, nullptr));
    }
    SignedUpdate update = signatureUpdate(path("base.pdf"), 1);
    update.certPem = pki.signer().pemPath;
    update.keyPem = keyPem;
    ASSERT_TRUE(signUpdate(readAll(path("base.pdf")), path("certificado.pdf"), update));
    const QString out = path("certificado-lta.pdf");
    const ExtendOutcome o = extendSignatures(path("certificado.pdf"), options, out);
    ASSERT_TRUE(o.ok()) << o.failure.toStdString();
    expectAllValid(out, 2, 1);
    SignatureVerifier v(out, anchors());
    EXPECT_EQ(v.result(0).certificationP, std::optional<int>(1));
}

TEST_F(SignatureExtenderTest, FailingServersAndRevokedCertificatesWriteNothing)
{
    const QString in = signedByAnother();
    TsaServer failing(pki, TsaServer::Mode::Http500), silent(pki, TsaServer::Mode::Silent);
    const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(TsaServer::closedPort());
    const struct
    {
        const char* what;
        std::function<void()> setUp;
        QString tsaUrl;
        QStringList says; // parts of the message
    } cases[] = {
        {"TSA fora do ar", [] {}, closed, {"não foi possível conectar", closed}},
        {"TSA HTTP 500", [] {}, failing.url(), {"HTTP 500", failing.url()}},
        {"TSA calado", [] {}, silent.url(), {"não respondeu", silent.url()}},
        {"OCSP e LCR fora",
         [&] {
             pki.setFault(PkiServer::Path::Ocsp, PkiServer::Fault::Http500);
             pki.setFault(PkiServer::Path::Crl, PkiServer::Fault::Http500);
         },
         tsa.url(),
         {"Ana Pereira Teste", "não pôde ser confirmada", "HTTP 500", pki.url()}},
        {"assinante revogado",
         [&] { pki.revoke(pki.signer()); },
         tsa.url(),
         {"Ana Pereira Teste", "foi revogado", pki.url()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        options.timestamp.server = QUrl(c.tsaUrl);
        options.timestamp.timeLimit = std::chrono::milliseconds(1500);
        const QString out = path("falhou.pdf");
        const ExtendOutcome o = extendSignatures(in, options, out);
        EXPECT_FALSE(o.ok());
        for (const QString& part : c.says)
            EXPECT_TRUE(o.failure.contains(part)) << o.failure.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size(), 0);
        pki.setFault(PkiServer::Path::Ocsp, PkiServer::Fault::None);
        pki.setFault(PkiServer::Path::Crl, PkiServer::Fault::None);
    }
}

} // namespace
