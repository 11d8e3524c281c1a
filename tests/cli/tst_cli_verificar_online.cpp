// zolvane-cli verificar on a file signed on the token by a signer of a loopback PKI whose
// signature carries no intermediate certificate: offline nothing leaves the machine and the
// chain stops short; with --online the issuer comes through AIA, the revocation status
// through OCSP or the CRL, and the output says so.

#include "Fixtures.h"
#include "PkiServer.h"
#include "TestToken.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

class CliVerificarOnline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pki.ok());
        ASSERT_TRUE(token.ok()) << token.error().toStdString();
        const IssuedCertificate issued = token.addIssued(pki.signer(), "Ana Pereira Teste");
        ASSERT_FALSE(issued.der.isEmpty());
        const QString plain = dir.filePath("contrato.pdf");
        makePdf(plain, 1, "Contrato");
        const auto r = runTool(
            binPath("zolvane-cli"),
            {"assinar", "--modulo-pkcs11", TestToken::modulePath(), "-d", dir.path(), plain},
            TestToken::pin() + "\n", {"SOFTHSM2_CONF=" + token.configPath()});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        signedFile = dir.filePath("contrato-Assinado.pdf");
        ASSERT_EQ(pdfsigVerdicts(signedFile), QStringList{"Signature is Valid."});
    }

    // The JSON of one signature, and the text output, of `verificar` with `options`.
    QJsonObject json(const QStringList& options)
    {
        const auto r = runTool(binPath("zolvane-cli"),
                               QStringList{"verificar", "--json"} << options << signedFile);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8())
            .array()
            .at(0)
            .toObject()["assinaturas"]
            .toArray()
            .at(0)
            .toObject();
    }

    PkiServer pki;
    TestToken token;
    QTemporaryDir dir;
    QString signedFile;
};

} // namespace

TEST_F(CliVerificarOnline, OfflineNothingIsFetched)
{
    const QJsonObject s = json({"--ac-confiavel", pki.root().pemPath});
    EXPECT_EQ(s["situacao"].toString(), "indeterminada");
    EXPECT_EQ(s["verificacao_que_falhou"].toString(), "cadeia");
    EXPECT_EQ(pki.requests(), 0);
}
