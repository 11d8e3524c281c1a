// zolvane-cli verificar, run as a user would: text lines, JSON, the report file, exit statuses.

#include "Fixtures.h"
#include "TestToken.h"
#include "VerifFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace verif;

namespace {

ToolResult cli(const QStringList& args)
{
    return runTool(binPath("zolvane-cli"), args);
}

class CliVerificar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testSigner().ok);
        plain = dir.filePath("rascunho.pdf");
        makePdf(plain, 1, "Contrato");
        ASSERT_TRUE(signWithSignpdf(plain, dir.filePath("uma.pdf"), "Maria Souza"));
        signedTwice = dir.filePath("contrato assinado.pdf");
        ASSERT_TRUE(signWithPdfsig(dir.filePath("uma.pdf"), signedTwice));
        tampered = dir.filePath("alterado.pdf");
        QByteArray bytes = readAll(dir.filePath("uma.pdf"));
        bytes.replace("Contrato pagina 1", "Contrato pagina 9");
        writeAll(tampered, bytes);
    }

    QTemporaryDir dir;
    QString plain, signedTwice, tampered;
};

TEST_F(CliVerificar, PrintsOneLinePerFileAndSignature)
{
    const auto r = cli({"verificar", signedTwice, tampered, plain});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
    EXPECT_EQ(lines[0], signedTwice + ": assinado, 2 assinatura(s)");
    EXPECT_TRUE(lines[1].startsWith("  assinatura 1: válida, Qualificada, assinador Maria Souza, "
                                    "data "));
    EXPECT_TRUE(lines[2].startsWith("  assinatura 2: válida, Qualificada, assinador José da Silva "
                                    "Teste"));
    EXPECT_EQ(lines[3], tampered + ": assinado, 1 assinatura(s)");
    EXPECT_TRUE(lines[4].startsWith("  assinatura 1: NÃO válida")) << lines[4].toStdString();
    EXPECT_TRUE(lines[4].contains("resumo não confere"));
    EXPECT_EQ(lines[5], plain + ": sem assinatura");
}

TEST_F(CliVerificar, JsonAndReport)
{
    const QString report = dir.filePath("relatório.pdf");
    const auto r = cli({"verificar", "--json", "--relatorio", report, signedTwice, plain});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(files.size(), 2) << r.out.toStdString();
    const QJsonObject first = files[0].toObject();
    EXPECT_EQ(first["arquivo"].toString(), signedTwice);
    EXPECT_TRUE(first["assinado"].toBool());
    EXPECT_EQ(first["quantidade"].toInt(), 2);
    const QJsonArray sigs = first["assinaturas"].toArray();
    ASSERT_EQ(sigs.size(), 2);
    EXPECT_TRUE(sigs[0].toObject()["valida"].toBool());
    EXPECT_EQ(sigs[0].toObject()["tipo"].toString(), "Qualificada");
    EXPECT_EQ(sigs[0].toObject()["assinador"].toString(), "Maria Souza");
    EXPECT_TRUE(sigs[0].toObject()["datahora"].toString().contains(" Fuso:"));
    EXPECT_FALSE(files[1].toObject()["assinado"].toBool());
    EXPECT_EQ(files[1].toObject()["quantidade"].toInt(), 0);
    EXPECT_TRUE(files[1].toObject()["assinaturas"].toArray().isEmpty());

    const QString text = pdfText(report);
    EXPECT_TRUE(text.contains("Relatório - Arquivos Assinaturas Verificadas"));
    EXPECT_TRUE(text.contains("\"Maria Souza\""));
    EXPECT_TRUE(text.contains("Página: 1 / 1"));
    EXPECT_TRUE(runTool("pdfinfo", {report}).out.contains("Zolvane"));
}

TEST_F(CliVerificar, ExitStatuses)
{
    makeLockedPdf(plain, dir.filePath("senha.pdf"));
    const struct
    {
        QStringList args;
        int exit;
        QString err;
    } cases[] = {
        {{"verificar"}, 2, "Informe um ou mais arquivos PDFs para serem verificados !"},
        {{"verificar", "--inventada", plain}, 2, "Opção desconhecida"},
        {{"verificar", "--relatorio", dir.filePath("r.txt"), plain}, 2, ".pdf"},
        {{"verificar", plain, dir.filePath("senha.pdf")}, 2, "está bloqueado por senha"},
        {{"verificar", plain, dir.filePath("nao-existe.pdf")}, 1, ""},
        {{"verificar", tampered}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
    EXPECT_TRUE(cli({"verificar", plain, dir.filePath("nao-existe.pdf")})
                    .out.contains("não pôde ser lido (arquivo não encontrado)"));
}

// Signatures made by our own signer (zolvane-cli assinar with a SoftHSM2 token): the first of
// two stays valid, an independent signer may add a third, and a change after them all makes
// every one not valid.
TEST_F(CliVerificar, OurOwnSignaturesTwiceInOneFile)
{
    TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    token.addCertificate();
    const QString env = "SOFTHSM2_CONF=" + token.configPath();
    const auto sign = [&](const QStringList& options, const QString& input, const QString& out) {
        QStringList args{"assinar", "--modulo-pkcs11", TestToken::modulePath()};
        args << options << "-d" << out << input;
        QDir().mkpath(out);
        const auto r = runTool(binPath("zolvane-cli"), args, TestToken::pin() + "\n", {env});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    };
    sign({"--carimbo", "primeira"}, plain, dir.filePath("um"));
    const QString once = dir.filePath("um/rascunho-Assinado.pdf");
    sign({}, once, dir.filePath("dois"));
    const QString twice = dir.filePath("dois/rascunho-Assinado-Assinado.pdf");
    ASSERT_TRUE(QFileInfo::exists(twice));
    const QString thrice = dir.filePath("tres.pdf");
    ASSERT_TRUE(signWithPdfsig(twice, thrice));

    const auto verdicts = [&](const QString& file) {
        QList<bool> valid;
        const auto r = cli({"verificar", "--json", file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const auto files = QJsonDocument::fromJson(r.out.toUtf8()).array();
        for (const auto& sig : files.at(0).toObject()["assinaturas"].toArray())
            valid << sig.toObject()["valida"].toBool();
        return valid;
    };
    EXPECT_EQ(verdicts(once), (QList<bool>{true}));
    EXPECT_EQ(verdicts(twice), (QList<bool>{true, true}));
    EXPECT_EQ(verdicts(thrice), (QList<bool>{true, true, true}));
    const auto names = QJsonDocument::fromJson(cli({"verificar", "--json", twice}).out.toUtf8())
                           .array()
                           .at(0)
                           .toObject()["assinaturas"]
                           .toArray();
    EXPECT_EQ(names.at(0).toObject()["assinador"].toString(), "JOÃO DA SILVA");
    EXPECT_EQ(names.at(0).toObject()["tipo"].toString(), "Qualificada");

    const QString changed = dir.filePath("alterado-depois.pdf");
    writeAll(changed, withContentChanged(readAll(thrice)));
    EXPECT_EQ(verdicts(changed), (QList<bool>{false, false, false}));
}

} // namespace
