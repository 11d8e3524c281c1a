// zolvane-cli estender, run as a user would against a PKI and a time-stamp server on loopback:
// the extended file written and named, usage errors, and a revoked signer refused with nothing
// written.

#include "Fixtures.h"
#include "PkiServer.h"
#include "TsaServer.h"
#include "VerifFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace verif;

namespace {

ToolResult cli(const QStringList& args)
{
    return runTool(binPath("zolvane-cli"), args);
}

class CliEstender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pki.ok());
        ASSERT_TRUE(tsa.ok());
        makePdf(dir.filePath("base.pdf"), 1);
        CraftOptions o;
        o.cms.signer = &pki.signer();
        ASSERT_TRUE(craftSigned(dir.filePath("base.pdf"), in, o));
    }

    QTemporaryDir dir;
    PkiServer pki;
    TsaServer tsa{pki};
    QString in = dir.filePath("assinado.pdf");
    QString out = dir.filePath("assinado-LTA.pdf");
};

TEST_F(CliEstender, WritesTheExtendedFile)
{
    const auto r = cli({"estender", "--nivel", "B-LTA", "--carimbo-tempo", tsa.url(),
                        "--ac-confiavel", pki.root().pemPath, "-o", out, in});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(out)) << r.out.toStdString();
    EXPECT_TRUE(readAll(out).startsWith(readAll(in)));
    EXPECT_TRUE(readAll(out).contains("/DocTimeStamp"));
    EXPECT_TRUE(qpdfCheck(out));
}

TEST_F(CliEstender, RefusesWithoutWriting)
{
    const QString root = pki.root().pemPath;
    const struct
    {
        const char* what;
        QStringList args;
        int status;
        const char* says;
    } cases[] = {
        {"sem nível", {"-o", out, in}, 2, "--nivel B-LT"},
        {"nível desconhecido", {"--nivel", "B-T", "-o", out, in}, 2, "--nivel B-LT"},
        {"B-LTA sem servidor",
         {"--nivel", "B-LTA", "--ac-confiavel", root, "-o", out, in},
         2,
         "servidor de carimbo do tempo"},
        {"tempo limite", {"--nivel", "B-LT", "--tempo-limite", "0", "-o", out, in}, 2, "300"},
        {"saída igual à entrada", {"--nivel", "B-LT", "-o", in, in}, 2, "próprio arquivo"},
        {"raiz desconhecida", {"--nivel", "B-LT", "-o", out, in}, 1, "Raiz Zolvane Teste"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = cli(QStringList{"estender"} + c.args);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    // A revoked signer is named with the date and the server that said so.
    pki.revoke(pki.signer());
    const auto r = cli({"estender", "--nivel", "B-LT", "--ac-confiavel", root, "-o", out, in});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Ana Pereira Teste")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("foi revogado")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
