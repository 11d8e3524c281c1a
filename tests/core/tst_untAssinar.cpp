// Sign job: start checks, the stamp mapping, output names, the options object, and real runs
// with a SoftHSM2 token, judged by pdfsig and qpdf.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "TestToken.h"
#include "core/product/Version.h"
#include "VerifFixtures.h"
#include "core/jobs/untAssinar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A token with one valid signing certificate, and a run of the job against it.
struct SignRun
{
    TestToken token;
    IssuedCertificate cert = token.addCertificate();
    QTemporaryDir dir;

    QString pdf(const QString& name, int pages = 1)
    {
        const QString p = dir.filePath(name);
        makePdf(p, pages, name);
        return p;
    }

    RecordingHost run(ParametrosAssinar p, TokenPinPrompt* prompt)
    {
        if (p.moduloPkcs11.isEmpty())
            p.moduloPkcs11 = TestToken::modulePath();
        RecordingHost host;
        EXPECT_TRUE(runJobToEnd(new TAssinar(host, std::move(p), prompt)));
        return host;
    }
};

} // namespace

TEST(AssinarInicio, ChecksInOrderWithTheirMessages)
{
    EXPECT_EQ(validarListaAssinar(0)->text,
              "Informe um ou mais arquivos PDFs para serem assinados !");
    EXPECT_EQ(validarListaAssinar(0)->title, "Aviso");
    EXPECT_FALSE(validarListaAssinar(1));

    const QString pagina = "Informe em qual página dos arquivos deseja que seja apresentado o "
                           "carimbo de assinatura !";
    EXPECT_EQ(validarPaginaCarimbo(true, false, false)->text, pagina);
    EXPECT_FALSE(validarPaginaCarimbo(false, false, false)) << "no stamp: the page is not checked";
    EXPECT_FALSE(validarPaginaCarimbo(true, true, false));
    EXPECT_FALSE(validarPaginaCarimbo(true, false, true));

    QTemporaryDir dir;
    const QString ok = dir.filePath("ok.pdf");
    const QString locked = dir.filePath("trancado.pdf");
    makePdf(ok, 1);
    makeLockedPdf(ok, locked);
    const auto r = validarArquivosAssinar({ok, locked, dir.filePath("nao-existe.pdf")});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, "ALERTA");
    EXPECT_EQ(r->text, "Atenção!\nO arquivo:" + locked +
                           " está bloqueado por senha. Desbloqueie o arquivo ou remova-o da lista "
                           "antes de prosseguir.");
    EXPECT_EQ(validarArquivosAssinar({ok, dir.filePath("nao-existe.pdf")})->text,
              "O arquivo:" + dir.filePath("nao-existe.pdf") +
                  " está danificado ou não foi encontrado. Corrija o arquivo ou remova-o da "
                  "lista antes de prosseguir.");
}

TEST(AssinarCarimbo, ControlsMapToTheJobParameters)
{
    const struct
    {
        bool exibir, primeira;
        int vertical, horizontal, lado, opacidade, fonte;
        OpcoesCarimbo expected;
    } cases[] = {
        {false, true, 0, 0, 0, 40, 2, {"", "", "", "", "", 1}},
        {true, true, 0, 0, 0, 85, 0, {"Primeira", "top", "left", "left", "85", 1}},
        {true, false, 1, 1, 1, 40, 1, {"Última", "bottom", "middle", "right", "40", 2}},
        {true, false, 7, 2, 5, 0, 2, {"Última", "bottom", "right", "right", "0", 3}},
        {true, false, -1, -1, -1, 100, 2, {"Última", "bottom", "right", "right", "100", 3}},
    };
    for (const auto& c : cases) {
        const OpcoesCarimbo o = mapearCarimbo(c.exibir, c.primeira, c.vertical, c.horizontal,
                                              c.lado, c.opacidade, c.fonte);
        SCOPED_TRACE(o.strCarimbo.toStdString() + " " +
                     o.strPosicaoCarimboHorizontal.toStdString());
        EXPECT_EQ(o.strCarimbo, c.expected.strCarimbo);
        EXPECT_EQ(o.strPosicaoCarimboVertical, c.expected.strPosicaoCarimboVertical);
        EXPECT_EQ(o.strPosicaoCarimboHorizontal, c.expected.strPosicaoCarimboHorizontal);
        EXPECT_EQ(o.strPosicaoImagemCarimbo, c.expected.strPosicaoImagemCarimbo);
        EXPECT_EQ(o.strOpacidade, c.expected.strOpacidade);
        EXPECT_EQ(o.intTamanhoFonte, c.expected.intTamanhoFonte);
    }
    EXPECT_EQ(itensPosicaoVertical(), (QStringList{"Topo", "Rodapé"}));
    EXPECT_EQ(itensPosicaoHorizontal(), (QStringList{"Esquerda", "Meio", "Direita"}));
    EXPECT_EQ(itensLadoImagem(), (QStringList{"Esquerda", "Direita"}));
    EXPECT_EQ(itensTamanhoFonte(), (QStringList{"Pequena", "Média", "Grande"}));
}

TEST(AssinarSaida, NamesAndLocationLine)
{
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", ""), "/docs/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", "   "), "/docs/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", "/saida/"), "/saida/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", "/saida"), "/saida/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/Relatório Final.PDF", ""),
              "/docs/Relatório Final-Assinado.pdf");
    EXPECT_EQ(linhaLocalAssinar(" "), "O(s) Arquivo(s) assinado(s) foram gerados no diretório "
                                      "(pasta) original dos arquivos com sufixo -ASSINADO.");
    EXPECT_EQ(linhaLocalAssinar("/saida/"), "O(s) Arquivo(s) assinado(s) foram gerados no "
                                            "diretório (pasta) /saida/ com sufixo -ASSINADO.");
}

TEST(AssinarOpcoes, MembersAndJsonTypes)
{
    // Stamp off: exactly seven members, no page and no appearance.
    const SigningOptions off = opcoesAssinatura(mapearCarimbo(false, true, 0, 0, 0, 85, 1), 12, "");
    const QJsonObject o = off.object();
    EXPECT_EQ(o.keys(), (QStringList{"contentType", "docMDP", "lockAfterSigning", "ltvOcsp",
                                     "messageDigest", "signingCertificateV2"}));
    EXPECT_EQ(o["docMDP"].toObject().keys(), (QStringList{"accessPermissions", "add"}));
    for (const char* k : {"contentType", "messageDigest", "signingCertificateV2"}) {
        EXPECT_TRUE(o[k].isDouble()) << k;
        EXPECT_EQ(o[k].toInt(), 1) << k;
    }
    EXPECT_TRUE(o["ltvOcsp"].isBool());
    EXPECT_TRUE(o["ltvOcsp"].toBool());
    EXPECT_EQ(o["lockAfterSigning"], QJsonValue("false"));
    EXPECT_EQ(o["docMDP"].toObject()["add"], QJsonValue("false"));
    EXPECT_EQ(o["docMDP"].toObject()["accessPermissions"], QJsonValue("1"));

    // Stamp on: page, the appearance members with their types, width from the size.
    const struct
    {
        bool primeira;
        int fonte;
        QString imagem;
        int page, width;
        QString image;
    } cases[] = {
        {false, 0, "", 12, 216, "green-check-green-circle"},
        {true, 1, "  ", 1, 432, "green-check-green-circle"},
        {false, 2, "/img/carimbo.jpg", 12, 648, "custom-jpg"},
    };
    for (const auto& c : cases) {
        const SigningOptions on =
            opcoesAssinatura(mapearCarimbo(true, c.primeira, 0, 1, 1, 40, c.fonte), 12, c.imagem);
        const QJsonObject j = on.object();
        const QJsonObject a = j["appearance"].toObject();
        EXPECT_TRUE(j["page"].isDouble());
        EXPECT_EQ(j["page"].toInt(), c.page);
        EXPECT_TRUE(a["width"].isDouble());
        EXPECT_EQ(a["width"].toInt(), c.width);
        EXPECT_TRUE(a["height"].isDouble());
        EXPECT_EQ(a["height"].toInt(), 72);
        EXPECT_EQ(a["y"], QJsonValue("top"));
        EXPECT_EQ(a["x"], QJsonValue("middle"));
        EXPECT_EQ(a["margin_y"], QJsonValue("0"));
        EXPECT_EQ(a["image"], QJsonValue(c.image));
        EXPECT_EQ(a["imagePlacement"], QJsonValue("right"));
        EXPECT_EQ(a["imageOpacity"], QJsonValue("40"));
        EXPECT_EQ(a["text"].toArray(),
                  (QJsonArray{"Assinado digitalmente por: cert_cn",
                              "Data e hora da assinatura: current_dt",
                              "Serial do certificado: cert_serial_hex",
                              QStringLiteral("Zolvane v") + ZolvaneVersion::kText}));
        EXPECT_EQ(j.keys().size(), 8);
    }
}

TEST(TAssinar, SignsEveryFileBesideItsInput)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf", 2), b = s.pdf("b.pdf", 3);
    ScriptedPinPrompt prompt;
    ParametrosAssinar p;
    p.files = {a, b};
    const RecordingHost host = s.run(p, &prompt);

    for (const QString& out :
         {s.dir.filePath("a-Assinado.pdf"), s.dir.filePath("b-Assinado.pdf")}) {
        EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."}) << out.toStdString();
        EXPECT_TRUE(qpdfCheck(out));
    }
    EXPECT_EQ(prompt.asked, 1) << "the PIN is asked once for the whole run";
    EXPECT_EQ(host.calls,
              (QStringList{"texto:Assinando digitalmente os arquivos informados.", "max:2", "pos:0",
                           "pos:0", "pos:1", "fim"}));
    EXPECT_TRUE(host.report().succeeded());
    EXPECT_EQ(host.report().written.size(), 2);
    EXPECT_TRUE(host.report().outputFolder.isEmpty());
    EXPECT_EQ(filesIn(s.dir.path()),
              (QStringList{"a-Assinado.pdf", "a.pdf", "b-Assinado.pdf", "b.pdf"}));
}

TEST(TAssinar, StampOnTheLastPageIntoTheDefaultFolder)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf", 4);
    const QString saida = s.dir.filePath("saida") + "/";
    QDir().mkpath(saida);
    ScriptedPinPrompt prompt;
    ParametrosAssinar p;
    p.files = {a};
    p.caminhoarquivos = saida;
    p.carimbo = mapearCarimbo(true, false, 1, 2, 0, 85, 1);
    const RecordingHost host = s.run(p, &prompt);

    const QString out = saida + "a-Assinado.pdf";
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    EXPECT_TRUE(pdfText(out, 4).contains("Assinado digitalmente por: JOÃO DA SILVA"));
    EXPECT_FALSE(pdfText(out, 1).contains("Assinado digitalmente"));
    EXPECT_EQ(host.report().written, QStringList{out});
    EXPECT_EQ(host.report().outputFolder, saida);
}

TEST(TAssinar, EachFailureShowsItsMessageAndWritesNothing)
{
    // Each message names the file and the reason; a cancelled PIN prompt is no wrong PIN.
    struct Case
    {
        const char* name;
        QString message;
        bool aboutImage; // the file named is the stamp image, not the PDF
        QString reason;
    };
    const Case cases[] = {
        {"no token", "ATENÇÃO! Não foi possível detectar a presença do Token em uma porta USB!",
         false, "nenhum Token com certificado de assinatura foi encontrado"},
        {"wrong PIN", "ATENÇÃO! Não foi possível verificar a senha informada do Token!", false,
         "o Token recusou o PIN informado"},
        {"cancelled PIN", "Assinatura cancelada: o PIN do Token não foi informado.", false, ""},
        {"expired", "ATENÇÃO! O certificado digital do Token está vencido!", false,
         "o certificado do Token está fora do prazo de validade"},
        {"image missing",
         "ATENÇÃO! Não foi possível ler o arquivo .JPG para ser usado com "
         "imagem do carimbo de assinatura!",
         true, "arquivo não encontrado"},
        {"image not a JPEG",
         "ATENÇÃO! Falha a incorporar o arquivo .JPG como imagem do "
         "carimbo de assinatura!",
         true, "imagem JPEG danificada ou em formato não suportado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = c.name;
        TestToken token;
        ASSERT_TRUE(token.ok()) << token.error().toStdString();
        TestCertificate certificado;
        if (name == "expired") {
            certificado.notBeforeDays = -500;
            certificado.notAfterDays = -2;
        }
        token.addCertificate(certificado);
        if (name == "no token")
            token.removeTokens();
        QTemporaryDir dir;
        const QString a = dir.filePath("a.pdf"), b = dir.filePath("b.pdf");
        makePdf(a, 1);
        makePdf(b, 1);
        ScriptedPinPrompt prompt(name == "wrong PIN" ? QByteArray("000000") : TestToken::pin(),
                                 name == "cancelled PIN");
        ParametrosAssinar p;
        p.files = {a, b};
        p.moduloPkcs11 = TestToken::modulePath();
        if (name.startsWith("image")) {
            p.carimbo = mapearCarimbo(true, true, 0, 0, 0, 85, 0);
            p.caminhocarimboassinatura = dir.filePath("carimbo.jpg");
            if (name == "image not a JPEG")
                writeFile(p.caminhocarimboassinatura, "isto nao e um JPEG");
        }
        RecordingHost host;
        ASSERT_TRUE(runJobToEnd(new TAssinar(host, p, &prompt)));
        QString expected =
            c.message + "\nArquivo: " + (c.aboutImage ? p.caminhocarimboassinatura : a);
        if (!c.reason.isEmpty())
            expected += "\nMotivo: " + c.reason;
        EXPECT_EQ(host.stopMessages(), QStringList{expected});
        EXPECT_EQ(host.report().stop.kind, JobStop::Kind::SigningFailed);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("a-Assinado.pdf")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("b-Assinado.pdf")));
        EXPECT_EQ(filesIn(dir.path()).filter("Assinado").size() +
                      filesIn(dir.path()).filter(".tmp").size(),
                  0);
    }
}

TEST(TAssinar, AnUnreadableFileEndsTheRunThere)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf"), c = s.pdf("c.pdf");
    const QString b = s.dir.filePath("b.pdf");
    makeTruncatedPdf(a, b, 40);
    ScriptedPinPrompt prompt;
    ParametrosAssinar p;
    p.files = {a, b, c};
    const RecordingHost host = s.run(p, &prompt);
    EXPECT_EQ(pdfsigVerdicts(s.dir.filePath("a-Assinado.pdf")), QStringList{"Signature is Valid."});
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("b-Assinado.pdf")));
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("c-Assinado.pdf"))) << "not attempted";
    EXPECT_EQ(host.stopMessages(),
              QStringList{"ATENÇÃO! Não foi possível ler o arquivo PDF a ser assinado!\nArquivo: " +
                          b + "\nMotivo: arquivo danificado ou ilegível"});
}

TEST(TAssinar, ACertificationWithoutChangesEndsTheRunThere)
{
    // Certified with /P 1 after the start checks passed: refused before anything is written.
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf"), c = s.pdf("c.pdf");
    const QString b = s.dir.filePath("b.pdf");
    const QString plain = s.pdf("simples.pdf");
    ASSERT_TRUE(verif::signUpdate(verif::readAll(plain), b, verif::signatureUpdate(plain, 1)));
    ScriptedPinPrompt prompt;
    ParametrosAssinar p;
    p.files = {a, b, c};
    const RecordingHost host = s.run(p, &prompt);
    EXPECT_TRUE(QFileInfo::exists(s.dir.filePath("a-Assinado.pdf")));
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("b-Assinado.pdf")));
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("c-Assinado.pdf"))) << "not attempted";
    EXPECT_EQ(host.stopMessages(), QStringList{"O arquivo: " + b +
                                         " está certificado sem permissão de alterações; uma "
                                         "nova assinatura invalidaria a certificação."});
}

TEST(TAssinar, SigningASignedFileKeepsBothSignaturesValid)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf", 2);
    ScriptedPinPrompt prompt;
    ParametrosAssinar p;
    p.files = {a};
    p.carimbo = mapearCarimbo(true, true, 0, 0, 0, 85, 0);
    s.run(p, &prompt);
    p.files = {s.dir.filePath("a-Assinado.pdf")};
    p.carimbo = mapearCarimbo(true, false, 1, 2, 1, 50, 1);
    s.run(p, &prompt);
    const QString twice = s.dir.filePath("a-Assinado-Assinado.pdf");
    EXPECT_EQ(pdfsigVerdicts(twice), (QStringList{"Signature is Valid.", "Signature is Valid."}));
    const auto r = runTool("qpdf", {"--check", twice});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
}

TEST(TAssinar, AnOutputNeverReplacesAnInputOrAnotherOutput)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString saida = s.dir.filePath("saida") + "/";
    QDir().mkpath(s.dir.filePath("x"));
    QDir().mkpath(s.dir.filePath("y"));
    QDir().mkpath(saida);
    const QString x = s.dir.filePath("x/doc.pdf"), y = s.dir.filePath("y/doc.pdf");
    makePdf(x, 1, "X");
    makePdf(y, 1, "Y");
    ScriptedPinPrompt prompt;
    ParametrosAssinar p;
    p.files = {x, y};
    p.caminhoarquivos = saida;
    const RecordingHost host = s.run(p, &prompt);
    EXPECT_EQ(
        host.stopMessages(),
        QStringList{"ATENÇÃO! Não foi possível assinar digitalmente o arquivo PDF!\nArquivo: " +
                    saida + "doc-Assinado.pdf\nMotivo: outro arquivo da lista já gerou o " +
                    "arquivo de destino " + saida + "doc-Assinado.pdf"});
    EXPECT_TRUE(pdfText(saida + "doc-Assinado.pdf").contains("X pagina 1"))
        << "the first output is kept";

    // An output that is a listed input is refused before anything is written.
    const QString z = s.dir.filePath("z.pdf");
    makePdf(z, 1, "Z");
    makePdf(s.dir.filePath("z-Assinado.pdf"), 1, "Outro");
    p.files = {z, s.dir.filePath("z-Assinado.pdf")};
    p.caminhoarquivos = "";
    const RecordingHost clash = s.run(p, &prompt);
    ASSERT_EQ(clash.stopMessages().size(), 1);
    EXPECT_TRUE(clash.stopMessages()[0].endsWith("Motivo: o arquivo de destino " +
                                           s.dir.filePath("z-Assinado.pdf") +
                                           " é um dos arquivos de entrada e não será substituído"))
        << clash.stopMessages()[0].toStdString();
    EXPECT_TRUE(pdfText(s.dir.filePath("z-Assinado.pdf")).contains("Outro pagina 1"));
}
