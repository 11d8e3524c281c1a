// zolvane-cli verificar, run as a user would: text lines, JSON with the verdict, certificate and
// coverage of each signature, trusted roots given with --ac-confiavel, the report file, locked
// files listed with their errors, exit statuses.

#include "Fixtures.h"
#include "TestPki.h"
#include "TestToken.h"
#include "VerifFixtures.h"
#include "core/jobs/untVerificarAssinaturas.h"
#include "core/verification/SignaturePolicies.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace verif;

namespace {

ToolResult cli(const QStringList& args)
{
    return runTool(binPath("zolvane-cli"), args);
}

// SetUp builds three inputs: an unsigned one-page PDF, a copy signed with signpdf and then again
// with pdfsig, and a once-signed copy whose page text was changed.
class CliVerificar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // testSigner supplies the CA, keys and certificates that every test below uses; the
        // fixture stops when they are not ready.
        ASSERT_TRUE(testSigner().ok);
        plain = dir.filePath("rascunho.pdf");
        makePdf(plain, 1, "Contrato");
        // "Maria Souza" is the name the signature declares, which differs from the certificate's
        // holder; later checks read it back as nome_declarado.
        ASSERT_TRUE(signWithSignpdf(plain, dir.filePath("uma.pdf"), "Maria Souza"));
        signedTwice = dir.filePath("contrato assinado.pdf");
        ASSERT_TRUE(signWithPdfsig(dir.filePath("uma.pdf"), signedTwice));
        tampered = dir.filePath("alterado.pdf");
        QByteArray bytes = readAll(dir.filePath("uma.pdf"));
        // Both strings have the same length, so every offset in the file stays put and the
        // signature still parses while its digest no longer matches.
        bytes.replace("Contrato pagina 1", "Contrato pagina 9");
        writeAll(tampered, bytes);
    }

    QTemporaryDir dir;
    QString plain, signedTwice, tampered;
};

TEST_F(CliVerificar, PrintsOneLinePerFileAndSignature)
{
    // Passing the test CA as a trusted root lets the intact signatures come out valid rather than
    // indeterminate.
    const auto r =
        cli({"verificar", "--ac-confiavel", testSigner().caPem, signedTwice, tampered, plain});
    // Exit 0 even though one file has an invalid signature and one has none: the status follows
    // whether every file was read, not the verdicts.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Clique em OK")); // the window's text
    // The file and signature lines; the certificate and coverage lines are indented deeper.
    QStringList lines;
    // Dropping lines that start with four spaces leaves one line per file plus one per signature:
    // 1 + 2, 1 + 1 and 1 + 0, which makes 6.
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith("    "))
            lines << line;
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
    EXPECT_EQ(lines[0], signedTwice + ": assinado, 2 assinatura(s)");
    // The signer shown is the certificate's holder; the second signature, made with pdfsig,
    // carries no declared name, so its line goes straight from the signer to the date.
    EXPECT_TRUE(lines[1].startsWith("  assinatura 1: válida, Avançada, assinador José da Silva "
                                    "Teste, nome declarado: Maria Souza, data "))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("  assinatura 2: válida, Avançada, assinador José da Silva "
                                    "Teste, data "))
        << lines[2].toStdString();
    EXPECT_EQ(lines[3], tampered + ": assinado, 1 assinatura(s)");
    EXPECT_TRUE(lines[4].startsWith("  assinatura 1: NÃO válida")) << lines[4].toStdString();
    EXPECT_TRUE(lines[4].contains("resumo não confere"));
    EXPECT_EQ(lines[5], plain + ": sem assinatura");
    // This certificate line is one of the indented lines that were left out of lines above.
    EXPECT_TRUE(r.out.contains("    Certificado emitido por Zolvane Teste CA; confiável"));
}

TEST_F(CliVerificar, JsonAndReport)
{
    const QString report = dir.filePath("relatório.pdf");
    const auto r = cli({"verificar", "--json", "--relatorio", report, "--ac-confiavel",
                        testSigner().caPem, signedTwice, plain});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Standard output is a single JSON array with one object per file, in argument order.
    const QJsonArray files = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(files.size(), 2) << r.out.toStdString();
    const QJsonObject first = files[0].toObject();
    EXPECT_EQ(first["arquivo"].toString(), signedTwice);
    EXPECT_TRUE(first["assinado"].toBool());
    EXPECT_EQ(first["quantidade"].toInt(), 2);
    // erro is absent for files that were read; ExitStatuses shows it present for a locked file.
    EXPECT_FALSE(first.contains("erro"));
    const QJsonArray sigs = first["assinaturas"].toArray();
    ASSERT_EQ(sigs.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject s = sigs[i].toObject();
        EXPECT_TRUE(s["valida"].toBool());
        EXPECT_EQ(s["situacao"].toString(), "valida");
        EXPECT_EQ(s["motivo"].toString(), "");
        EXPECT_EQ(s["tipo"].toString(), "Avançada");
        EXPECT_EQ(s["assinador"].toString(), "José da Silva Teste");
        EXPECT_TRUE(s["certificacao"].isNull());
        // The date as shown and as ISO 8601 with its offset, the same instant.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} "
                                                      "\\d\\d:\\d\\d:\\d\\d \\(UTC[+\u2212]"
                                                      "\\d\\d:\\d\\d\\)$"))
                        .match(s["datahora"].toString())
                        .hasMatch())
            << s["datahora"].toString().toStdString();
        // datahora_iso must parse, and it lies within an hour of now because SetUp signed the file
        // moments earlier.
        const QDateTime iso = QDateTime::fromString(s["datahora_iso"].toString(), Qt::ISODate);
        ASSERT_TRUE(iso.isValid()) << s["datahora_iso"].toString().toStdString();
        EXPECT_LT(qAbs(iso.secsTo(QDateTime::currentDateTimeUtc())), 3600);
        const QJsonObject c = s["certificado"].toObject();
        EXPECT_EQ(c["titular"].toString(), "José da Silva Teste");
        EXPECT_EQ(c["cpf_cnpj"].toString(), "");
        EXPECT_EQ(c["emissor"].toString(), "Zolvane Teste CA");
        EXPECT_TRUE(c["confiavel"].toBool());
        EXPECT_TRUE(c["motivo_confianca"].isString());
        const QDateTime from = QDateTime::fromString(c["valido_de"].toString(), Qt::ISODate);
        const QDateTime to = QDateTime::fromString(c["valido_ate"].toString(), Qt::ISODate);
        // The signing instant must fall inside the certificate's validity period.
        EXPECT_TRUE(from.isValid() && to.isValid() && from < iso && iso < to);
    }
    EXPECT_EQ(sigs[0].toObject()["nome_declarado"].toString(), "Maria Souza");
    // The first signature does not reach the end of the file: the second was added after it.
    EXPECT_FALSE(sigs[0].toObject()["cobre_documento_inteiro"].toBool());
    EXPECT_TRUE(sigs[1].toObject()["cobre_documento_inteiro"].toBool());
    EXPECT_FALSE(files[1].toObject()["assinado"].toBool());
    EXPECT_EQ(files[1].toObject()["quantidade"].toInt(), 0);
    EXPECT_TRUE(files[1].toObject()["assinaturas"].toArray().isEmpty());

    // simplified() turns every run of whitespace into a single space, so phrases split over lines
    // in the PDF text still match.
    const QString text = pdfText(report).simplified();
    EXPECT_TRUE(text.contains("Relatório - Arquivos Assinaturas Verificadas"));
    EXPECT_TRUE(text.contains("nome declarado: Maria Souza"));
    EXPECT_TRUE(text.contains("Página: 1 / 1"));
    // pdfinfo's output for the report must mention Zolvane.
    EXPECT_TRUE(runTool("pdfinfo", {report}).out.contains("Zolvane"));
}

// Without the test CA among the roots the same intact signatures are indeterminate, never
// valid.
TEST_F(CliVerificar, AnUntrustedRootIsIndeterminate)
{
    // Without --ac-confiavel the chain ends at a root outside the trusted set.
    const auto r = cli({"verificar", "--json", signedTwice});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray sigs =
        QJsonDocument::fromJson(r.out.toUtf8()).array().at(0).toObject()["assinaturas"].toArray();
    ASSERT_EQ(sigs.size(), 2);
    for (const auto& v : sigs) {
        const QJsonObject s = v.toObject();
        EXPECT_FALSE(s["valida"].toBool());
        EXPECT_EQ(s["situacao"].toString(), "indeterminada");
        EXPECT_FALSE(s["motivo"].toString().isEmpty());
        EXPECT_FALSE(s["certificado"].toObject()["confiavel"].toBool());
        EXPECT_EQ(s["tipo"].toString(), "Avançada");
        // Which check failed and what would settle it: trust the root the chain ends at.
        EXPECT_EQ(s["verificacao_que_falhou"].toString(), "cadeia");
        EXPECT_EQ(s["verificacao_que_falhou_descricao"].toString(), "cadeia de certificação");
        // The remedy names the root the chain ends at, in double quotes.
        EXPECT_TRUE(s["o_que_resolveria"].toString().contains("\"Zolvane Teste CA\""))
            << s["o_que_resolveria"].toString().toStdString();
    }
}

// Forged and odd signatures as the JSON and the report give them: what is wrong, or what could
// not be checked, never more.
TEST_F(CliVerificar, ForgedAndOddSignaturesInTheJsonAndTheReport)
{
    // Three ways to craft an odd signature: a document time-stamp written with type Sig and a
    // detached subfilter, an MD5 digest, and a subfilter the verifier does not read.
    CraftOptions tokenAsSignature;
    tokenAsSignature.docTimeStamp = true;
    tokenAsSignature.type = "Sig";
    tokenAsSignature.subFilter = "adbe.pkcs7.detached";
    CraftOptions md5;
    md5.digest = "md5";
    CraftOptions notRead;
    notRead.subFilter = "adbe.x509.rsa_sha1";
    const struct
    {
        const char* file;
        CraftOptions options;
        bool undeclaredObjects; // objects appended in a revision that points back
        const char* situacao;
        const char* motivo;
    } cases[] = {
        {"carimbo.pdf", tokenAsSignature, false, "invalida", "não corresponde ao formato"},
        {"md5.pdf", md5, false, "indeterminada", "usa o resumo MD5"},
        {"x509.pdf", notRead, false, "indeterminada", "adbe.x509.rsa_sha1 não é suportado"},
        {"soltos.pdf", {}, true, "invalida", "fora de uma revisão"},
    };
    // One run checks all four files and writes one report, and the report text is then searched
    // for each case's reason.
    QStringList args{"verificar",      "--json",
                     "--relatorio",    dir.filePath("relatorio.pdf"),
                     "--ac-confiavel", testSigner().caPem};
    for (const auto& c : cases) {
        const QString file = dir.filePath(c.file);
        ASSERT_TRUE(craftSigned(plain, file, c.options)) << c.file;
        if (c.undeclaredObjects) {
            const QByteArray pdf = readAll(file);
            // The signed revision's own "N %%EOF" again.
            const QByteArray signedEnd = pdf.mid(pdf.lastIndexOf("startxref") + 10).trimmed();
            // The appended object comes after the signed range, and its startxref repeats the old
            // offset, so no cross-reference section lists it.
            writeAll(file, pdf +
                               "5 0 obj\n<< /Length 0 >>\nstream\n\nendstream\nendobj\n"
                               "startxref\n" +
                               signedEnd + "\n");
        }
        args << file;
    }
    const auto r = cli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // One JSON object per crafted file, in the order they were added to args.
    ASSERT_EQ(files.size(), int(std::size(cases))) << r.out.toStdString();
    const QString report = pdfText(dir.filePath("relatorio.pdf")).simplified();
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        const QJsonArray sigs = files[i].toObject()["assinaturas"].toArray();
        ASSERT_EQ(sigs.size(), 1);
        const QJsonObject s = sigs[0].toObject();
        EXPECT_FALSE(s["valida"].toBool());
        EXPECT_EQ(s["situacao"].toString(), cases[i].situacao);
        EXPECT_TRUE(s["motivo"].toString().contains(QString::fromUtf8(cases[i].motivo)))
            << s["motivo"].toString().toStdString();
        EXPECT_TRUE(report.contains(QString::fromUtf8(cases[i].motivo))) << cases[i].motivo;
    }
    // The token written as a signature must not be shown as a document time-stamp, and no case may
    // be called an intact document.
    EXPECT_FALSE(report.contains("Carimbo do tempo do documento"));
    EXPECT_FALSE(report.contains("documento íntegro"));
}

// The time the signer claims is shown as a claim; an expired certificate without a time-stamp
// is indeterminate with the check that failed and what would settle it; a document
// time-stamp is listed as one, with its server and time.
TEST_F(CliVerificar, ClaimedTimeFailedCheckAndDocumentTimeStamp)
{
    // Loads the test CA together with its private key, so a new certificate can be issued under
    // the same trusted root.
    const pki::TestCert ca = pki::fromFiles(testSigner().caPem, testSigner().folder + "/ca.key");
    pki::CertOrder expiredSpec;
    // Valid from 400 days ago until 10 days ago, so it has already expired.
    expiredSpec.notBefore = QDateTime::currentDateTimeUtc().addDays(-400);
    expiredSpec.notAfter = QDateTime::currentDateTimeUtc().addDays(-10);
    const pki::TestCert expired = pki::issue(expiredSpec, &ca, dir.path(), "vencido");
    CraftOptions o;
    o.cms.signer = &expired;
    // The declared time, 30 days ago in the form D:yyyyMMddHHmmssZ, falls inside the validity
    // period, but with no time-stamp it stays only the signer's claim.
    o.date =
        "D:" + QDateTime::currentDateTimeUtc().addDays(-30).toString("yyyyMMddHHmmss").toLatin1() +
        "Z";
    const QString old = dir.filePath("vencida.pdf"), stamp = dir.filePath("carimbo.pdf");
    ASSERT_TRUE(craftSigned(plain, old, o));
    CraftOptions docStamp;
    docStamp.docTimeStamp = true;
    ASSERT_TRUE(craftSigned(plain, stamp, docStamp));

    const auto r = cli({"verificar", "--json", "--ac-confiavel", testSigner().caPem, old, stamp});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(files.size(), 2) << r.out.toStdString();
    const QJsonObject s = files[0].toObject()["assinaturas"].toArray().at(0).toObject();
    EXPECT_EQ(s["situacao"].toString(), "indeterminada");
    EXPECT_TRUE(s["motivo"].toString().endsWith(
        "e não há carimbo do tempo que prove que a assinatura é anterior"))
        << s["motivo"].toString().toStdString();
    EXPECT_EQ(s["verificacao_que_falhou"].toString(), "tempo");
    EXPECT_TRUE(s["o_que_resolveria"].toString().contains("carimbo do tempo"));
    // With no time-stamp there is no proof of existence, and the time shown is the declared one.
    EXPECT_TRUE(s["prova_de_existencia"].isNull());
    EXPECT_EQ(s["datahora_iso"], s["datahora_declarada_iso"]);
    EXPECT_FALSE(s["carimbo_do_tempo_do_documento"].toBool());
    const QJsonObject t = files[1].toObject()["assinaturas"].toArray().at(0).toObject();
    EXPECT_EQ(t["situacao"].toString(), "valida");
    EXPECT_EQ(t["tipo"].toString(), "Carimbo do tempo do documento");
    EXPECT_TRUE(t["carimbo_do_tempo_do_documento"].toBool());
    EXPECT_TRUE(t["verificacao_que_falhou"].isNull());
    // For a document time-stamp the proof is the stamp itself, with the same time as datahora_iso.
    const QJsonObject proof = t["prova_de_existencia"].toObject();
    EXPECT_EQ(proof["tipo"].toString(), "carimbo_do_documento");
    EXPECT_EQ(proof["servidor"].toString(), "Carimbo do Tempo Zolvane Teste");
    EXPECT_EQ(proof["datahora_iso"], t["datahora_iso"]);

    // The same two files without --json, to check the wording of the text output.
    const auto text = cli({"verificar", "--ac-confiavel", testSigner().caPem, old, stamp});
    EXPECT_TRUE(text.out.contains("(declarada pelo assinante)")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("    Verificação que falhou: data (prova de existência). O que "
                                  "resolveria: "));
    EXPECT_TRUE(text.out.contains("assinatura 1: válida, Carimbo do tempo do documento, "
                                  "assinador Carimbo do Tempo Zolvane Teste, data "))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("    Carimbo do tempo do documento: servidor Carimbo do Tempo "
                                  "Zolvane Teste, hora "));
}

// A signature with its own time-stamp, an AD-RT policy with the table's hash and a /DSS
// written after it: the level, what the next one needs, the policy, the revocation and the
// proof of existence in the JSON (next to every key scripts already read), the text and the
// report.
TEST_F(CliVerificar, LevelPolicyRevocationAndTimeEverywhere)
{
    const pki::TestCert ca = pki::fromFiles(testSigner().caPem, testSigner().folder + "/ca.key");
    const pki::TestCert signer = pki::fromFiles(testSigner().certPem, testSigner().keyPem);
    const pki::TestCert tsa = pki::fromFiles(testSigner().tsaCertPem, testSigner().tsaKeyPem);
    // policyByOid returns null when the OID is not in the table, and the test stops there.
    const SignaturePolicy* rt = policyByOid(QStringLiteral("2.16.76.1.7.1.12.1.3"));
    ASSERT_TRUE(rt);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // (The test CA may be only seconds old: the time-stamp is made now.)
    const QDateTime stampAt = now, issued = now.addSecs(-60);
    // The CMS carries its own time-stamp at stampAt plus the policy OID and the hash the table
    // holds for it, so the policy hash check must pass.
    CraftOptions o;
    o.cms.signer = &signer;
    o.cms.timeStampAuthority = &tsa;
    o.cms.timeStampAt = stampAt;
    o.cms.policyOid = rt->oid.toLatin1();
    o.cms.policyHash = rt->hash;
    const QString stamped = dir.filePath("carimbada.pdf"), lt = dir.filePath("longo prazo.pdf");
    ASSERT_TRUE(craftSigned(plain, stamped, o));
    // withDss writes a /DSS after the signature with the signer and TSA certificates and one CRL
    // made by the CA with issued and a date a week ahead; the third list is left empty.
    writeAll(lt, withDss(stamped, {{certDer(signer.cert.get()), certDer(tsa.cert.get())},
                                   {pki::makeCrl(ca, {}, issued, now.addDays(7))},
                                   {}}));
    const QString report = dir.filePath("relatório.pdf");
    const auto r = cli(
        {"verificar", "--json", "--relatorio", report, "--ac-confiavel", testSigner().caPem, lt});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(files.size(), 1) << r.out.toStdString();
    const QJsonObject s = files[0].toObject()["assinaturas"].toArray().at(0).toObject();
    EXPECT_EQ(s["situacao"].toString(), "valida");
    // The signature time-stamp and the /DSS reach B-LT; the next level needs a document time-stamp
    // after the DSS, as the following field says.
    EXPECT_EQ(s["nivel"].toString(), "B-LT");
    EXPECT_EQ(s["falta_para_o_proximo_nivel"].toString(),
              "falta um carimbo do tempo de documento depois do DSS");
    const QJsonObject policy = s["politica"].toObject();
    EXPECT_EQ(policy["oid"].toString(), rt->oid);
    EXPECT_EQ(policy["nome"].toString(), rt->name());
    EXPECT_EQ(policy["hash"].toString(), "confere");
    EXPECT_EQ(policy["hash_descricao"].toString(), "hash da política confere");
    EXPECT_TRUE(policy["requisito_nao_atendido"].isNull());
    const QJsonObject revocation = s["revogacao"].toObject();
    EXPECT_EQ(revocation["situacao"].toString(), "boa");
    EXPECT_EQ(revocation["fonte"].toString(), "LCR");
    // Compared in whole seconds since the epoch, so the parts below a second in issued do not
    // matter.
    EXPECT_EQ(QDateTime::fromString(revocation["datahora_dados_iso"].toString(), Qt::ISODate)
                  .toSecsSinceEpoch(),
              issued.toSecsSinceEpoch());
    EXPECT_TRUE(revocation["revogado_em_iso"].isNull());
    const QJsonObject proof = s["prova_de_existencia"].toObject();
    EXPECT_EQ(proof["tipo"].toString(), "carimbo_da_assinatura");
    EXPECT_EQ(proof["servidor"].toString(), "Carimbo do Tempo Zolvane Teste");
    EXPECT_EQ(
        QDateTime::fromString(proof["datahora_iso"].toString(), Qt::ISODate).toSecsSinceEpoch(),
        stampAt.toSecsSinceEpoch());

    const QString level = QStringLiteral("Nível PAdES alcançado: B-LT; falta um carimbo do tempo "
                                         "de documento depois do DSS para B-LTA.");
    const QString policyLine =
        "Política de assinatura: " + rt->name() + " (" + rt->oid + "); hash da política confere.";
    // textoDataHora gives the date, the clock time and then more; keeping the first two
    // space-separated fields drops the offset in parentheses.
    const QString shownTime = textoDataHora(stampAt).section(QLatin1Char(' '), 0, 1);
    const auto text = cli({"verificar", "--ac-confiavel", testSigner().caPem, lt});
    for (const QString& expected :
         {"    " + level, "    " + policyLine, "data " + shownTime,
          QStringLiteral("Data comprovada pelo carimbo do tempo da assinatura (Carimbo do Tempo "
                         "Zolvane Teste)."),
          QStringLiteral("revogação: não revogado segundo LCR de ")})
        EXPECT_TRUE(text.out.contains(expected)) << expected.toStdString() << "\n"
                                                 << text.out.toStdString();
    const QString printed = pdfText(report).simplified();
    // The printed report must carry the same level line, policy line and time as the text output.
    for (const QString& expected : {level, policyLine, shownTime})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n"
                                                << printed.toStdString();
}

TEST_F(CliVerificar, ASignatureWithoutATimeSaysSoOnce)
{
    CraftOptions noDate;
    // Clearing date leaves the signature dictionary without a time, and -noattr keeps the signing
    // time out of the CMS, so no time exists anywhere.
    noDate.date.clear();
    noDate.cmsArgs = {"-noattr"}; // nor a signing-time in the CMS
    const QString file = dir.filePath("sem-data.pdf");
    ASSERT_TRUE(craftSigned(plain, file, noDate));
    const auto r = cli({"verificar", file});
    EXPECT_TRUE(r.out.contains(", sem data")) << r.out.toStdString();
    // "sem data" takes the place of the date; it must not follow the word "data".
    EXPECT_FALSE(r.out.contains("data sem data")) << r.out.toStdString();
}

TEST_F(CliVerificar, ExitStatuses)
{
    const QString locked = dir.filePath("senha.pdf");
    makeLockedPdf(plain, locked);
    const QString notACertificate = dir.filePath("nota.pem");
    writeFile(notACertificate, "nada");
    // Exit 2 for a bad command line or root certificate before any file is checked, 1 when a PDF
    // could not be read, 0 when every file was read even if a signature is invalid.
    const struct
    {
        QStringList args;
        int exit;
        QString err;
    } cases[] = {
        {{"verificar"}, 2, "Informe um ou mais arquivos PDFs para serem verificados !"},
        {{"verificar", "--inventada", plain}, 2, "Opção desconhecida"},
        {{"verificar", "--relatorio", dir.filePath("r.txt"), plain}, 2, ".pdf"},
        {{"verificar", plain, "--ac-confiavel"}, 2, "Falta o arquivo do certificado"},
        {{"verificar", "--ac-confiavel", notACertificate, plain},
         2,
         "O arquivo:" + notACertificate +
             " não pode ser usado como certificado raiz: o arquivo não é um certificado (PEM ou "
             "DER)"},
        {{"verificar", "--ac-confiavel", dir.filePath("nao-existe.pem"), plain},
         2,
         "o arquivo não foi encontrado ou não pôde ser lido"},
        {{"verificar", plain, dir.filePath("nao-existe.pdf")}, 1, ""},
        {{"verificar", locked, plain}, 1, ""},
        {{"verificar", tampered}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << r.err.toStdString();
        // An empty err matches any standard error, so those cases check only the exit code.
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        // No case may print the text meant for the window.
        EXPECT_FALSE(r.err.contains("Clique em OK"));
    }
    EXPECT_TRUE(cli({"verificar", plain, dir.filePath("nao-existe.pdf")})
                    .out.contains("não pôde ser lido (arquivo não encontrado)"));
    // A locked file is listed with its error, not as unsigned, and the next file is verified.
    const auto r = cli({"verificar", "--json", locked, plain});
    // The locked file still gets an object, with erro set and assinado false, and plain is
    // verified after it.
    const QJsonArray files = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(files.size(), 2) << r.out.toStdString();
    EXPECT_EQ(files[0].toObject()["erro"].toString(), "arquivo bloqueado por senha");
    EXPECT_FALSE(files[0].toObject()["assinado"].toBool());
    EXPECT_EQ(files[1].toObject()["arquivo"].toString(), plain);
    EXPECT_FALSE(files[1].toObject().contains("erro"));
    const auto help = cli({"verificar", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--ac-confiavel"));
    EXPECT_TRUE(help.out.contains("Saída 0: todos os arquivos foram verificados"));
}

// Signatures made by our own signer (zolvane-cli assinar with a SoftHSM2 token): the first of
// two stays valid, an independent signer may add a third, and a change after them all makes
// every one not valid.
TEST_F(CliVerificar, OurOwnSignaturesTwiceInOneFile)
{
    // TestToken prepares a SoftHSM2 token and addCertificate puts a certificate on it;
    // SOFTHSM2_CONF points the tool at that token's configuration.
    TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    token.addCertificate();
    const QString env = "SOFTHSM2_CONF=" + token.configPath();
    // sign runs assinar through the PKCS#11 module with the PIN on standard input, writes into out
    // (created first) and expects exit 0; the output name adds "-Assinado" to the input's base
    // name.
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
    // pdfsig adds a third signature made by a signer other than assinar.
    ASSERT_TRUE(signWithPdfsig(twice, thrice));

    // verdicts trusts both the token's CA and the test CA and returns valida for each signature,
    // in file order.
    const auto verdicts = [&](const QString& file) {
        QList<bool> valid;
        const auto r = cli({"verificar", "--json", "--ac-confiavel", token.caCertPath(),
                            "--ac-confiavel", testSigner().caPem, file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const auto files = QJsonDocument::fromJson(r.out.toUtf8()).array();
        for (const auto& sig : files.at(0).toObject()["assinaturas"].toArray())
            valid << sig.toObject()["valida"].toBool();
        return valid;
    };
    EXPECT_EQ(verdicts(once), (QList<bool>{true}));
    EXPECT_EQ(verdicts(twice), (QList<bool>{true, true}));
    EXPECT_EQ(verdicts(thrice), (QList<bool>{true, true, true}));
    // Only the token's CA is trusted here; the first signature's signer, type and verdict are read
    // from this run.
    const auto names =
        QJsonDocument::fromJson(
            cli({"verificar", "--json", "--ac-confiavel", token.caCertPath(), twice}).out.toUtf8())
            .array()
            .at(0)
            .toObject()["assinaturas"]
            .toArray();
    EXPECT_EQ(names.at(0).toObject()["assinador"].toString(), "JOÃO DA SILVA");
    // Our signer writes the holder's name as /Name; the test authority has no ICP-Brasil
    // policy, so the signature is advanced, not qualified.
    EXPECT_EQ(names.at(0).toObject()["tipo"].toString(), "Avançada");
    EXPECT_EQ(names.at(0).toObject()["situacao"].toString(), "valida");

    const QString changed = dir.filePath("alterado-depois.pdf");
    // A change to the content after all three signatures makes every verdict false.
    writeAll(changed, withContentChanged(readAll(thrice)));
    EXPECT_EQ(verdicts(changed), (QList<bool>{false, false, false}));
}

} // namespace
