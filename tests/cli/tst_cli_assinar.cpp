// zolvane-cli assinar, run as a user would, against a SoftHSM2 token made by the test: the PIN
// from standard input, the stamp options, exit statuses and refused starts.

#include "Fixtures.h"
#include "PkiServer.h"
#include "TestToken.h"
#include "TsaServer.h"
#include "core/signing/StampOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

using namespace fixtures;

namespace {

// The page (from 1) and /Rect of the signature widget of `path` (page 0 when there is none).
std::pair<int, QRectF> signatureWidget(const QString& path)
{
    // signatureWidget walks the pages in order and returns at the first annotation whose /FT is
    // /Sig, so a file with several signature fields reports only the earliest one.
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    auto pages = pdf.getAllPages();
    // The index counts from 0, so the returned page is i + 1; a document with a single page and a
    // signature gives page 1.
    for (size_t i = 0; i < pages.size(); ++i)
        for (auto annot : pages[i].getKey("/Annots").aitems())
            if (annot.getKey("/FT").isNameAndEquals("/Sig")) {
                // The QRectF is built from the lower-left and upper-right corners in PDF units,
                // with y growing upwards, so top() holds the lower edge (lly) and bottom() the
                // upper edge (ury); the assertions below rely on that.
                const auto r = annot.getKey("/Rect").getArrayAsRectangle();
                return {int(i) + 1, QRectF(QPointF(r.llx, r.lly), QPointF(r.urx, r.ury))};
            }
    // Page 0 never names a real page, since pages count from 1, so it marks a file with no
    // signature field.
    return {0, {}};
}

// Each test's own token, a certificate added to it and a scratch folder; the members are built in
// declaration order, so the token exists before addCertificate is called on it.
struct Cli
{
    TestToken token;
    IssuedCertificate cert = token.addCertificate();
    QTemporaryDir dir;

    // By default standard input carries the test token's PIN followed by a newline, the way a user
    // would type it.
    ToolResult run(QStringList args, const QByteArray& stdinData = TestToken::pin() + "\n",
                   bool withModule = true, const QStringList& env = {})
    {
        // Both inserts go at index 1, so the second pushes the first along: {"assinar", a} becomes
        // {"assinar", "--modulo-pkcs11", modulePath, a}. Cases that pass their own module path set
        // withModule to false so theirs is the only one.
        if (withModule)
            args.insert(1, TestToken::modulePath()), args.insert(1, "--modulo-pkcs11");
        // A closed standard input reads as end of file: no PIN.
        return runTool(binPath("zolvane-cli"), args, stdinData.isEmpty() ? "" : stdinData,
                       QStringList{"SOFTHSM2_CONF=" + token.configPath()} + env);
    }
};

} // namespace

TEST(CliAssinar, SignsWithAStampIntoAFolder)
{
    Cli c;
    ASSERT_TRUE(c.token.ok()) << c.token.error().toStdString();
    const QString a = c.dir.filePath("contrato.pdf"), b = c.dir.filePath("anexo.pdf");
    makePdf(a, 3, "Contrato");
    makePdf(b, 1, "Anexo");
    const QString saida = c.dir.filePath("assinados");
    QDir().mkpath(saida);

    // The stamp goes on the last page, at the top, centred, at the large size with 40 % opacity,
    // and both outputs go into the "assinados" folder.
    const auto r = c.run({"assinar", "--carimbo", "ultima", "--vertical", "topo", "--horizontal",
                          "meio", "--tamanho", "grande", "--opacidade", "40", "-d", saida, a, b});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The written files on standard output, one plain path a line; nothing else to say.
    EXPECT_EQ(r.out.trimmed().split('\n'),
              (QStringList{saida + "/contrato-Assinado.pdf", saida + "/anexo-Assinado.pdf"}));
    // A successful run writes nothing at all to standard error.
    EXPECT_TRUE(r.err.trimmed().isEmpty()) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(TestToken::pin())) << "the PIN is never echoed";
    for (const QString& out : {saida + "/contrato-Assinado.pdf", saida + "/anexo-Assinado.pdf"})
        EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."}) << out.toStdString();
    // The holder's name must be readable in the text pdftotext extracts from the signed contract.
    EXPECT_TRUE(pdfText(saida + "/contrato-Assinado.pdf", 3).contains("JOÃO DA SILVA"));
    // The last page, at the top; "grande" is 648 points wide, shrunk to the A4 page's 595.
    const auto [page, rect] = signatureWidget(saida + "/contrato-Assinado.pdf");
    // The contract has three pages, so "ultima" puts the widget on page 3.
    EXPECT_EQ(page, 3);
    const double m = StampOptions::kMarginPoints; // 10 mm from the edges
    // Shrunk to fit, the stamp fills the whole width between the margins, from m to 595 - m; so
    // "meio" cannot move it sideways here.
    EXPECT_NEAR(rect.left(), m, 0.01);
    EXPECT_NEAR(rect.right(), 595 - m, 0.01);
    // With the top edge at 842 - m, the height is 72 scaled by the same factor as the width: about
    // 72 × 538.3 / 648 ≈ 59.8 when m is about 28.35, which puts the lower edge near 753.8.
    EXPECT_NEAR(rect.bottom(), 842 - m, 0.01);
    EXPECT_NEAR(rect.top(), 842 - m - 72 * (595 - 2 * m) / 648, 0.01);
}

// Each failure happens after the options were accepted, so the status is 1 and the message starts
// with the input's name.
TEST(CliAssinar, PinAndTokenFailuresEndWithStatusOne)
{
    Cli c;
    ASSERT_TRUE(c.token.ok()) << c.token.error().toStdString();
    const QString a = c.dir.filePath("a.pdf");
    makePdf(a, 1);
    const struct
    {
        const char* name;
        QStringList args;
        QByteArray stdinData;
        // withModule is false only where the case supplies its own --modulo-pkcs11 pointing at a
        // path that does not exist.
        bool withModule;
        const char* message;
    } cases[] = {
        {"wrong PIN", {"assinar", a}, "111111\n", true, "a.pdf: o Token recusou o PIN informado"},
        {"no PIN given",
         {"assinar", a},
         "",
         true,
         "a.pdf: Assinatura cancelada: o PIN do Token não foi informado."},
        {"module missing",
         {"assinar", "--modulo-pkcs11", "/nao/existe.so", a},
         "123456\n",
         false,
         "a.pdf: nenhum módulo de Token (PKCS#11) foi encontrado neste computador"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // An empty stdinData reaches the program as a closed standard input, which it reads as no
        // PIN given.
        const auto r = c.run(k.args, k.stdinData, k.withModule);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(k.message)) << r.err.toStdString();
        // No failure leaves a half-written signed file behind.
        EXPECT_FALSE(QFileInfo::exists(c.dir.filePath("a-Assinado.pdf")));
    }
}

// Every case is rejected while the arguments are checked, with status 2, before any token is
// touched; that is why token.ok() is not asserted.
TEST(CliAssinar, RefusedStartsEndWithStatusTwo)
{
    Cli c;
    const QString a = c.dir.filePath("a.pdf");
    makePdf(a, 1);
    // The password-protected copy must be refused at the start even when a readable file is listed
    // beside it.
    makeLockedPdf(a, c.dir.filePath("trancado.pdf"));
    const struct
    {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"assinar"}, "Informe um ou mais arquivos PDFs para serem assinados !"},
        {{"assinar", a, c.dir.filePath("trancado.pdf")}, "está bloqueado por senha"},
        {{"assinar", "--carimbo", "meio", a}, "primeira ou ultima"},
        {{"assinar", "--vertical", "topo", a}, "--carimbo"},
        {{"assinar", "--carimbo", "primeira", "--opacidade", "150", a}, "de 0 a 100"},
        {{"assinar", "--pin", "123456", a}, "Opção desconhecida"},
        {{"assinar", "--nivel", "B-X", a}, "Informe o nível: B-B, B-T, B-LT ou B-LTA."},
        {{"assinar", "--politica", "AD-XX", a}, "AD-RB, AD-RT, AD-RC ou AD-RA"},
        {{"assinar", "--politica", "ad-rt", a},
         "A política AD-RT exige o nível B-T ou superior; o nível escolhido é B-B."},
        {{"assinar", "--nivel", "B-T", a}, "precisa de um carimbo do tempo"},
        {{"assinar", "--nivel", "B-T", "--carimbo-tempo", "127.0.0.1:9", a},
         "não é válido: 127.0.0.1:9"},
        {{"assinar", "--nivel", "B-T", "--carimbo-tempo", "http://127.0.0.1:9/", "--tempo-limite",
          "0", a},
         "de 1 a 600"},
    };
    // The message itself names the failing case in the trace, since the cases have no other name.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        const auto r = c.run(k.args);
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(k.message))) << r.err.toStdString();
    }
    // Checked once after all cases: none of the refused starts wrote an output.
    EXPECT_FALSE(QFileInfo::exists(c.dir.filePath("a-Assinado.pdf")));
    // Help is run without the token's environment and still exits 0, listing --imagem-carimbo.
    const auto help = runTool(binPath("zolvane-cli"), {"assinar", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--imagem-carimbo"));
}

TEST(CliAssinar, TimeStampedWithAPolicyAndTheServerLogin)
{
    Cli c;
    ASSERT_TRUE(c.token.ok()) << c.token.error().toStdString();
    TsaServer server;
    ASSERT_TRUE(server.ok());
    // The time-stamp server now answers only requests carrying this user and password.
    server.requireLogin("carimbador", "segredo");
    const QString a = c.dir.filePath("a.pdf");
    makePdf(a, 1);
    const QString out = c.dir.filePath("a-Assinado.pdf");
    // The level is given in lower case ("b-t") and is accepted as B-T.
    const QStringList args{
        "assinar",        "--nivel", "b-t", "--politica", "AD-RT", "--carimbo-tempo", server.url(),
        "--tempo-limite", "5",       a};

    // The login from the environment.
    auto r = c.run(args, TestToken::pin() + "\n", true,
                   {"ZOLVANE_CARIMBO_USUARIO=carimbador", "ZOLVANE_CARIMBO_SENHA=segredo"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), out);
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    const auto shown = runTool("pdfsig", {out});
    // pdfsig reports the CAdES subfilter that the AD-RT policy calls for.
    EXPECT_TRUE(shown.out.contains("ETSI.CAdES.detached")) << shown.out.toStdString();
    // Each run removes the output, so the existence checks after the failing runs refer only to
    // that run.
    QFile::remove(out);

    // Asked on standard input before the PIN (user, password, PIN), never shown back; a wrong
    // one ends the run with status 1, the server named, and no file.
    r = c.run(args, "carimbador\nsegredo\n" + TestToken::pin() + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("segredo"));
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    QFile::remove(out);
    r = c.run(args, "carimbador\nerrada\n" + TestToken::pin() + "\n");
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("o servidor de carimbo do tempo " + server.url() +
                               " recusou o usuário e a senha informados"))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    // A server that is not there.
    const QString down = QStringLiteral("http://127.0.0.1:%1/").arg(TsaServer::closedPort());
    r = c.run({"assinar", "--nivel", "B-T", "--carimbo-tempo", down, a});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("não foi possível conectar ao servidor " + down))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// B-LTA with AD-RA on a loopback PKI: the signature time-stamp, the validation data of both
// chains and the document time-stamp over them, read back by pdfsig, by an independent look at
// the file's store and by our verifier. A revoked signer is refused before the PIN is read.
TEST(CliAssinar, LongTermLevelWithAPolicyAndARevokedSignerRefusedBeforeThePin)
{
    // One loopback PKI issues both the signer and the time-stamp authority, and so serves their
    // revocation answers.
    PkiServer pki;
    ASSERT_TRUE(pki.ok());
    TsaServer tsa(pki);
    ASSERT_TRUE(tsa.ok());
    TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    // The signer is stored with its intermediate, so the chain can be built up to the root given
    // with --ac-confiavel.
    token.addIssued(pki.signer(), QStringLiteral("Ana Pereira Teste"), {&pki.intermediate()});
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf");
    makePdf(a, 2);
    const QString out = dir.filePath("a-Assinado.pdf");
    // Same as Cli::run, but with this test's own token: the module option goes right after the
    // subcommand.
    auto run = [&](const QStringList& args, const QByteArray& in) {
        return runTool(binPath("zolvane-cli"),
                       QStringList{args.first(), "--modulo-pkcs11", TestToken::modulePath()} +
                           args.mid(1),
                       in, {"SOFTHSM2_CONF=" + token.configPath()});
    };
    const QStringList args{
        "assinar",         "--nivel", "B-LTA",          "--politica",       "AD-RA",
        "--carimbo-tempo", tsa.url(), "--ac-confiavel", pki.root().pemPath, a};

    auto r = run(args, TestToken::pin() + "\n");
    // ASSERT stops the test here, because every check that follows reads the output file.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), out);
    // pdfsig checks the signature; it leaves the document time-stamp unverified.
    EXPECT_EQ(pdfsigVerdicts(out).value(0), QStringLiteral("Signature is Valid."));
    // The store holds both chains' certificates and revocation answers.
    const auto catalog = runTool("qpdf", {"--json", "--json-key=qpdf", out});
    // These are plain text searches over qpdf's JSON dump of the file's objects.
    EXPECT_TRUE(catalog.out.contains("/DSS")) << "no /DSS";
    EXPECT_TRUE(catalog.out.contains("/OCSPs") || catalog.out.contains("/CRLs"));
    EXPECT_TRUE(catalog.out.contains("/DocTimeStamp"));
    EXPECT_TRUE(catalog.out.contains("/VRI"));

    const auto v = runTool(binPath("zolvane-cli"),
                           {"verificar", "--json", "--ac-confiavel", pki.root().pemPath, out});
    // The top array holds one entry per file checked; its "assinaturas" lists that file's
    // signatures in order.
    const QJsonArray sigs =
        QJsonDocument::fromJson(v.out.toUtf8()).array().at(0).toObject()["assinaturas"].toArray();
    // At least two: the signature itself and the document time-stamp added after it.
    ASSERT_GE(sigs.size(), 2) << v.out.toStdString();
    const QJsonObject first = sigs.at(0).toObject();
    EXPECT_EQ(first["situacao"].toString(), QStringLiteral("valida")) << v.out.toStdString();
    EXPECT_EQ(first["nivel"].toString(), QStringLiteral("B-LTA")) << v.out.toStdString();
    EXPECT_TRUE(first["politica"].toObject()["nome"].toString().contains("AD-RA"));
    EXPECT_EQ(first["politica"].toObject()["hash"].toString(), QStringLiteral("confere"));
    EXPECT_EQ(first["prova_de_existencia"].toObject()["tipo"].toString(),
              QStringLiteral("carimbo_da_assinatura"));
    EXPECT_EQ(first["prova_de_existencia"].toObject()["servidor"].toString(),
              QStringLiteral("Carimbo do Tempo Teste"));
    // The last entry is the document time-stamp laid over the validation data.
    EXPECT_TRUE(sigs.last().toObject()["carimbo_do_tempo_do_documento"].toBool());
    QFile::remove(out);

    // A revoked time-stamp authority: its token cannot be kept as proof, so nothing is written.
    pki.revoke(pki.timeStamping());
    r = run(args, TestToken::pin() + "\n");
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Carimbo do Tempo Teste") && r.err.contains("revogado"))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    // Revoked: refused before the PIN (no PIN on standard input), the revocation named, no file.
    pki.revoke(pki.signer());
    // An empty standard input leaves no PIN to read; the absence of "PIN" in the error shows the
    // run stopped before asking for it.
    r = run(args, QByteArray());
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("revogado")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("PIN")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}
