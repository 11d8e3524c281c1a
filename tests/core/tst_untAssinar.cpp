// Sign job: start checks, the stamp options, output names, and real runs
// with a SoftHSM2 token, judged by pdfsig and qpdf.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "TestToken.h"
#include "VerifFixtures.h"
#include "core/jobs/untAssinar.h"
#include "core/product/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    RecordingHost run(SignRequest p, TokenPinPrompt* prompt)
    {
        if (p.pkcs11Module.isEmpty())
            p.pkcs11Module = TestToken::modulePath();
        p.pinPrompt = prompt;
        RecordingHost host;
        EXPECT_TRUE(runJobToEnd(new TAssinar(host, std::move(p))));
        return host;
    }
};

} // namespace

TEST(AssinarInicio, ChecksInOrderWithTheirMessages)
{
    QTemporaryDir dir;
    const QString ok = dir.filePath("ok.pdf");
    const QString locked = dir.filePath("trancado.pdf");
    const QString missing = dir.filePath("nao-existe.pdf");
    makePdf(ok, 1);
    makeLockedPdf(ok, locked);
    const QString lista = "Informe um ou mais arquivos PDFs para serem assinados !";
    const QString pagina = "Informe em qual página dos arquivos deseja que seja apresentado o "
                           "carimbo de assinatura !";
    const QString trancado = "Atenção!\nO arquivo:" + locked +
                             " está bloqueado por senha. Desbloqueie o arquivo ou remova-o da "
                             "lista antes de prosseguir.";
    const QString danificado = "O arquivo:" + missing +
                               " está danificado ou não foi encontrado. Corrija o arquivo ou "
                               "remova-o da lista antes de prosseguir.";
    const struct
    {
        QStringList files;
        bool show;
        StampPage page;
        std::optional<SignCheck> check; // nothing: the run may start
        QString title, text;
        bool hookRuns; // the step between the page check and the file checks
    } cases[] = {
        {{}, true, StampPage::Unchosen, SignCheck::FileList, "Aviso", lista, false},
        {{ok}, true, StampPage::Unchosen, SignCheck::StampPage, "Aviso", pagina, false},
        {{ok, locked, missing},
         false,
         StampPage::Unchosen,
         SignCheck::Files,
         "ALERTA",
         trancado,
         true},
        {{ok, missing}, true, StampPage::First, SignCheck::Files, "ALERTA", danificado, true},
        {{ok}, true, StampPage::Last, std::nullopt, "", "", true},
        {{ok}, false, StampPage::Unchosen, std::nullopt, "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SignRequest request;
        request.files = c.files;
        request.stamp.show = c.show;
        request.stamp.page = c.page;
        bool hookRan = false;
        const auto r = request.validate([&] { hookRan = true; });
        EXPECT_EQ(hookRan, c.hookRuns);
        ASSERT_EQ(r.has_value(), c.check.has_value());
        if (!r)
            continue;
        EXPECT_EQ(r->check, *c.check);
        EXPECT_EQ(r->title, c.title);
        EXPECT_EQ(r->text, c.text);
    }
}

TEST(AssinarCarimbo, PageSizeAndImageOfTheStamp)
{
    const struct
    {
        StampPage page;
        StampSize size;
        QString imagePath;
        int pageOf12, width;
        bool custom;
    } cases[] = {
        {StampPage::Last, StampSize::Small, "", 12, 216, false},
        {StampPage::First, StampSize::Medium, "  ", 1, 432, false},
        {StampPage::Last, StampSize::Large, "/img/carimbo.jpg", 12, 648, true},
    };
    for (const auto& c : cases) {
        StampOptions o;
        o.page = c.page;
        o.size = c.size;
        o.imagePath = c.imagePath;
        EXPECT_EQ(o.pageNumber(12), c.pageOf12);
        EXPECT_EQ(o.width(), c.width);
        EXPECT_EQ(o.customImage(), c.custom);
    }
    EXPECT_EQ(StampOptions::kHeight, 72);
    const StampOptions defaults;
    EXPECT_FALSE(defaults.show) << "no stamp unless asked";
    EXPECT_EQ(defaults.lines, (QStringList{"Assinado digitalmente por: cert_cn",
                                           "Data e hora da assinatura: current_dt",
                                           "Serial do certificado: cert_serial_hex",
                                           QStringLiteral("Zolvane v") + ZolvaneVersion::kText}));
}

TEST(AssinarSaida, Names)
{
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", ""), "/docs/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", "   "), "/docs/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", "/saida/"), "/saida/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", "/saida"), "/saida/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/Relatório Final.PDF", ""),
              "/docs/Relatório Final-Assinado.pdf");
}

TEST(TAssinar, SignsEveryFileBesideItsInput)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf", 2), b = s.pdf("b.pdf", 3);
    ScriptedPinPrompt prompt;
    SignRequest p;
    p.files = {a, b};
    const RecordingHost host = s.run(p, &prompt);

    for (const QString& out :
         {s.dir.filePath("a-Assinado.pdf"), s.dir.filePath("b-Assinado.pdf")}) {
        EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."}) << out.toStdString();
        EXPECT_TRUE(qpdfCheck(out));
    }
    EXPECT_EQ(prompt.asked, 1) << "the PIN is asked once for the whole run";
    EXPECT_EQ(host.calls, (QStringList{"texto:Assinando digitalmente os arquivos informados.",
                                       "max:2", "pos:0", "pos:0", "pos:1", "fim"}));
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
    SignRequest p;
    p.files = {a};
    p.outputFolder = saida;
    p.stamp.show = true;
    p.stamp.page = StampPage::Last;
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
        SignRequest p;
        p.files = {a, b};
        p.pkcs11Module = TestToken::modulePath();
        if (name.startsWith("image")) {
            p.stamp.show = true;
            p.stamp.page = StampPage::First;
            p.stamp.imagePath = dir.filePath("carimbo.jpg");
            if (name == "image not a JPEG")
                writeFile(p.stamp.imagePath, "isto nao e um JPEG");
        }
        p.pinPrompt = &prompt;
        RecordingHost host;
        ASSERT_TRUE(runJobToEnd(new TAssinar(host, p)));
        QString expected = c.message + "\nArquivo: " + (c.aboutImage ? p.stamp.imagePath : a);
        if (!c.reason.isEmpty())
            expected += "\nMotivo: " + c.reason;
        expected += "\nArquivos não assinados:\n" + b; // the run ends at the first file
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
    SignRequest p;
    p.files = {a, b, c};
    const RecordingHost host = s.run(p, &prompt);
    EXPECT_EQ(pdfsigVerdicts(s.dir.filePath("a-Assinado.pdf")), QStringList{"Signature is Valid."});
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("b-Assinado.pdf")));
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("c-Assinado.pdf"))) << "not attempted";
    // The message names the file and why, then what was signed before it and what was not.
    EXPECT_EQ(host.stopMessages(),
              QStringList{"ATENÇÃO! Não foi possível ler o arquivo PDF a ser assinado!\nArquivo: " +
                          b + "\nMotivo: arquivo danificado ou ilegível" +
                          "\nArquivos assinados antes da falha:\n" +
                          s.dir.filePath("a-Assinado.pdf") + "\nArquivos não assinados:\n" + c});
    EXPECT_EQ(host.report().stop.pending, QStringList{c});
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
    SignRequest p;
    p.files = {a, b, c};
    const RecordingHost host = s.run(p, &prompt);
    EXPECT_TRUE(QFileInfo::exists(s.dir.filePath("a-Assinado.pdf")));
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("b-Assinado.pdf")));
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("c-Assinado.pdf"))) << "not attempted";
    EXPECT_EQ(host.stopMessages(),
              QStringList{"O arquivo: " + b +
                          " está certificado sem permissão de alterações; uma "
                          "nova assinatura invalidaria a certificação.\n"
                          "Arquivos assinados antes da falha:\n" +
                          s.dir.filePath("a-Assinado.pdf") + "\nArquivos não assinados:\n" + c});
}

TEST(TAssinar, SigningASignedFileKeepsBothSignaturesValid)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf", 2);
    ScriptedPinPrompt prompt;
    SignRequest p;
    p.files = {a};
    p.stamp.show = true;
    p.stamp.page = StampPage::First;
    p.stamp.vertical = StampVertical::Top;
    p.stamp.horizontal = StampHorizontal::Left;
    p.stamp.size = StampSize::Small;
    s.run(p, &prompt);
    p.files = {s.dir.filePath("a-Assinado.pdf")};
    p.stamp.page = StampPage::Last;
    p.stamp.vertical = StampVertical::Bottom;
    p.stamp.horizontal = StampHorizontal::Right;
    p.stamp.imageSide = StampImageSide::Right;
    p.stamp.opacityPercent = 50;
    p.stamp.size = StampSize::Medium;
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
    const QString z = s.dir.filePath("z.pdf"), zSigned = s.dir.filePath("z-Assinado.pdf");
    makePdf(x, 1, "X");
    makePdf(y, 1, "Y");
    makePdf(z, 1, "Z");
    makePdf(zSigned, 1, "Outro");
    const struct
    {
        QStringList files;
        QString folder;
        QString clash;
    } cases[] = {
        // Two inputs that would write the same output.
        {{x, y},
         saida,
         saida + "doc-Assinado.pdf: outro arquivo da lista geraria o mesmo arquivo de destino " +
             saida + "doc-Assinado.pdf"},
        // An output that is a listed input.
        {{z, zSigned},
         "",
         zSigned + ": o arquivo de destino " + zSigned +
             " é um dos arquivos de entrada e não será substituído"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clash.toStdString());
        ScriptedPinPrompt prompt;
        SignRequest p;
        p.files = c.files;
        p.outputFolder = c.folder;
        const RecordingHost host = s.run(p, &prompt);
        // The whole batch is refused before the token is asked for anything.
        ASSERT_EQ(host.stopMessages().size(), 1);
        EXPECT_EQ(host.stopMessages()[0],
                  "ATENÇÃO! Não foi possível assinar digitalmente o arquivo PDF!\nNenhum arquivo "
                  "foi assinado: o destino destes arquivos substituiria um arquivo da lista ou "
                  "outro destino:\n" +
                      c.clash);
        EXPECT_EQ(host.report().stop.pending, c.files);
        EXPECT_TRUE(host.report().written.isEmpty());
        EXPECT_EQ(prompt.asked, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(saida + "doc-Assinado.pdf"));
    EXPECT_TRUE(pdfText(zSigned).contains("Outro pagina 1"));
}

TEST(TAssinar, ACancelFinishesTheFileBeingSignedAndNamesTheRest)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QStringList files{s.pdf("a.pdf"), s.pdf("b.pdf"), s.pdf("c.pdf"), s.pdf("d.pdf")};
    ScriptedPinPrompt prompt;
    SignRequest p;
    p.files = files;
    p.pkcs11Module = TestToken::modulePath();
    p.pinPrompt = &prompt;
    // Cancelled while the gauge shows the second file: that one is still signed whole.
    CancellingHost host(1);
    auto* job = new TAssinar(host, p);
    host.job = job;
    ASSERT_TRUE(runJobToEnd(job));
    EXPECT_EQ(host.report().stop.kind, JobStop::Kind::Cancelled);
    EXPECT_EQ(host.report().written,
              (QStringList{s.dir.filePath("a-Assinado.pdf"), s.dir.filePath("b-Assinado.pdf")}));
    EXPECT_EQ(host.report().stop.pending, files.mid(2));
    EXPECT_TRUE(host.report().failures.isEmpty());
    for (const QString& out : host.report().written)
        EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."}) << out.toStdString();
    EXPECT_EQ(filesIn(s.dir.path()), (QStringList{"a-Assinado.pdf", "a.pdf", "b-Assinado.pdf",
                                                  "b.pdf", "c.pdf", "d.pdf"}));
}

TEST(TAssinar, ACancelDuringThePinQuestionIsACancelNotAFailure)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QStringList files{s.pdf("a.pdf"), s.pdf("b.pdf")};
    // The front end's question ends without a PIN because the user cancelled the run.
    struct CancellingPrompt : TokenPinPrompt
    {
        Job* job = nullptr;
        bool askPin(const PinQuestion&, SecretBytes&) override
        {
            job->cancelar();
            return false;
        }
    } prompt;
    SignRequest p;
    p.files = files;
    p.pkcs11Module = TestToken::modulePath();
    p.pinPrompt = &prompt;
    RecordingHost host;
    auto* job = new TAssinar(host, p);
    prompt.job = job;
    ASSERT_TRUE(runJobToEnd(job));
    EXPECT_EQ(host.report().stop.kind, JobStop::Kind::Cancelled);
    EXPECT_EQ(host.report().stop.pending, files);
    EXPECT_TRUE(host.report().failures.isEmpty());
    EXPECT_TRUE(host.report().written.isEmpty());
    EXPECT_EQ(filesIn(s.dir.path()), (QStringList{"a.pdf", "b.pdf"}));
}
