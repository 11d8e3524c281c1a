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
    EXPECT_TRUE(s["revogacao"].toObject()["consulta_online"].isNull());
    EXPECT_EQ(pki.requests(), 0);
}

TEST_F(CliVerificarOnline, OnlineTheIssuerAndTheStatusAreFetchedAndSaid)
{
    const QJsonObject s = json({"--online", "--ac-confiavel", pki.root().pemPath});
    EXPECT_EQ(s["situacao"].toString(), "valida") << s["motivo"].toString().toStdString();
    EXPECT_TRUE(s["certificado"].toObject()["motivo_confianca"].toString().contains(
        "Raiz Zolvane Teste On-line"))
        << s["certificado"].toObject()["motivo_confianca"].toString().toStdString();
    QStringList notes;
    for (const auto& v : s["verificacao_online"].toArray())
        notes << v.toString();
    ASSERT_EQ(notes.size(), 3) << notes.join('\n').toStdString();
    EXPECT_EQ(notes[0], "verificação online: certificado do emissor de Ana Pereira Teste obtido "
                        "pela internet (AC Intermediária Zolvane Teste)");
    for (const auto& [note, who] :
         {std::pair{notes[1], QString("Ana Pereira Teste")},
          std::pair{notes[2], QString("AC Intermediária Zolvane Teste")}}) {
        EXPECT_TRUE(note.startsWith("verificação online: OCSP de " + pki.url() + "/ocsp em "))
            << note.toStdString();
        EXPECT_TRUE(note.endsWith("(" + who + ": não revogado)")) << note.toStdString();
    }
    EXPECT_EQ(pki.requests(PkiServer::Path::Certs), 1);
    EXPECT_EQ(pki.requests(PkiServer::Path::Ocsp), 2);
    // The signer's revocation line names the query the status came from.
    const QJsonObject revocation = s["revogacao"].toObject();
    EXPECT_EQ(revocation["situacao"].toString(), "boa");
    EXPECT_EQ(revocation["consulta_online"].toString(), pki.url() + "/ocsp");

    // The text output gives the same lines under the signature.
    const auto text = runTool(binPath("zolvane-cli"), {"verificar", "--online", "--ac-confiavel",
                                                       pki.root().pemPath, signedFile});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains("  assinatura 1: válida")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("    " + notes[0] + "\n")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(", consulta on-line a " + pki.url() + "/ocsp"))
        << text.out.toStdString();
}

TEST_F(CliVerificarOnline, OnlineARevokedSignerOrServersThatFailAreSaid)
{
    const QStringList options{"--online", "--ac-confiavel", pki.root().pemPath};
    pki.setFault(PkiServer::Path::Ocsp, PkiServer::Fault::Http500);
    pki.revoke(pki.signer());
    QJsonObject s = json(options);
    EXPECT_EQ(s["situacao"].toString(), "indeterminada");
    QString notes = s["verificacao_online"].toVariant().toStringList().join('\n');
    EXPECT_TRUE(notes.contains("verificação online: lista de revogação de " + pki.url() +
                               "/crl/intermediaria.crl em "))
        << notes.toStdString();
    EXPECT_TRUE(notes.contains("(Ana Pereira Teste: revogado em ")) << notes.toStdString();

    // Nothing to be had: the verdict is the offline one, and the failures are named.
    pki.setFault(PkiServer::Path::Certs, PkiServer::Fault::Http500);
    pki.setFault(PkiServer::Path::Crl, PkiServer::Fault::Http500);
    s = json(options);
    EXPECT_EQ(s["situacao"].toString(), "indeterminada");
    EXPECT_EQ(s["verificacao_que_falhou"].toString(), "cadeia");
    notes = s["verificacao_online"].toVariant().toStringList().join('\n');
    EXPECT_TRUE(notes.startsWith("verificação online: o servidor " + pki.url() +
                                 "/certs/intermediaria.cer respondeu com o erro HTTP 500"))
        << notes.toStdString();
}
