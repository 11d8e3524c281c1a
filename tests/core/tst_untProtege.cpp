// Protect: validation order, the vector without any password, and real runs whose outputs are
// judged by qpdf and poppler (AES-256 revision 6, the password opens them, nothing else does),
// with no unencrypted copy left anywhere.

#include "Fixtures.h"
#include "ImageFixtures.h"
#include "RecordingHost.h"
#include "core/jobs/untProtege.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> strings(std::initializer_list<const char*> items)
{
    return {items.begin(), items.end()};
}

// Every file under `folder`, hidden ones included, as paths relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Shared by several cases below: a missing, empty or blank password gets this refusal, and so does
// a password that is fine when the listed file is locked.
const QString kSenhaMsg = "Informe a senha a ser atribuída aos arquivos PDFs selecionados !";

TEST(ProtegeValidacao, OrderAndMessages)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf"), t = dir.filePath("trancado.pdf");
    fixtures::makePdf(a, 1);
    // `t` is a password-locked PDF made from `a`, used to reach the locked-file refusal.
    fixtures::makeLockedPdf(a, t);
    const struct
    {
        QStringList files;
        QString senha;
        QString title;
        // Cases run in order and show the checks' order. An empty list is refused before the
        // password is looked at. A blank password is refused before the locked file in case two.
        // Sixteen characters are refused but fifteen pass. The locked-file alert comes only once
        // the password is valid.
        QString text; // empty: accepted
    } cases[] = {
        {{}, "", "Aviso", "Informe um ou mais arquivos PDFs para serem protegidos !"},
        {{t}, "   ", "Aviso", kSenhaMsg},
        {{a}, "", "Aviso", kSenhaMsg},
        {{a}, " \t ", "Aviso", kSenhaMsg},
        {{a}, "abcdefghijklmnop", "Aviso", "A senha pode ter no máximo 15 caracteres !"},
        {{a, t},
         "x",
         "ALERTA",
         "Atenção!\nO arquivo:" + t +
             " está bloqueado por senha. Desbloqueie o arquivo ou remova-o da lista antes de "
             "prosseguir."},
        {{a}, " senha", "", ""},
        {{a}, "abcdefghijklmno", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.senha.toStdString());
        ProtectRequest pedido;
        pedido.files = c.files;
        pedido.senha = SecretBytes::fromText(c.senha);
        const auto r = pedido.validate();
        if (c.text.isEmpty()) {
            // The streamed text is only evaluated when the check fails, that is when `r` holds a
            // refusal, so `r->text` is reached only when it exists.
            EXPECT_FALSE(r) << r->text.toStdString();
        } else {
            // ASSERT ends the whole test at the first case that wrongly passes, rather than
            // reading an empty optional below.
            ASSERT_TRUE(r);
            EXPECT_EQ(r->title, c.title);
            EXPECT_EQ(r->text, c.text);
        }
    }
}

TEST(ProtegeVetor, ReductionWithoutPasswordArguments)
{
    // With reduction off, the level is ignored and `/default` is used. None of the ten elements
    // carries the password, so it never appears on a command line.
    EXPECT_EQ(vetorProtege("/s/a-Protegido.pdf", "/e/a.pdf", false, 1),
              strings({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dQUIET",
                       "-dPDFSETTINGS=/default", "-dShowAnnots=false",
                       "-sOutputFile=/s/a-Protegido.pdf", "/e/a.pdf"}));
    // Reduction on at level 0 picks `/screen` at index 6.
    EXPECT_EQ(vetorProtege("/w/100%.pdf", "/e/a.pdf", true, 0)[6], "-dPDFSETTINGS=/screen");
    // A `%` in the output name is doubled, because Ghostscript reads `%` in `-sOutputFile` as a
    // page-number format.
    EXPECT_EQ(vetorProtege("/w/100%.pdf", "/e/a.pdf", true, 0)[8], "-sOutputFile=/w/100%%.pdf");
    // Level 9 yields nine elements, one fewer than the ten-element vector above.
    EXPECT_EQ(vetorProtege("/w/o.pdf", "/e/a.pdf", true, 9).size(), 9u);
}

class ProtegeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A second temporary folder serves as the job's work folder, so tests can prove it is left
        // empty.
        ASSERT_TRUE(trabalho.isValid());
        fixtures::makePdf(path("a.pdf"), 2, "Alfa");
        fixtures::makePdf(path("b c.pdf"), 1, "Beta");
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Builds a request with the fixture's work folder and runs the job to completion. An empty
    // `pasta` makes outputs land beside their inputs.
    RecordingHost run(const QStringList& files, const QString& senha, const QString& pasta = {},
                      bool reduzir = false, int nivel = 0)
    {
        RecordingHost host;
        ProtectRequest p;
        p.files = files;
        p.pdfatamanho = reduzir;
        p.senha = SecretBytes::fromText(senha);
        p.nivelreducao = nivel;
        p.caminhoarquivos = pasta;
        p.pastaTrabalho = trabalho.path();
        // True here means the job ran to its end, not that it succeeded; the failing runs below
        // also expect true.
        EXPECT_TRUE(runJobToEnd(new TProtege(host, std::move(p))));
        return host;
    }

    // Asserts that `out` is AES-256 (R6) with `senha` as user and owner password, opens with it
    // only, and shows `pages` pages with `label` on the first.
    void expectProtected(const QString& out, const QString& senha, int pages, const QString& label)
    {
        SCOPED_TRACE(out.toStdString());
        const auto enc =
            fixtures::runTool("qpdf", {"--show-encryption", "--password=" + senha, out});
        EXPECT_EQ(enc.exitCode, 0) << enc.err.toStdString();
        EXPECT_TRUE(enc.out.contains("R = 6")) << enc.out.toStdString();
        EXPECT_TRUE(enc.out.contains("Supplied password is owner password"));
        EXPECT_TRUE(enc.out.contains("Supplied password is user password"));
        EXPECT_TRUE(enc.out.contains("file encryption method: AESv3"));
        EXPECT_EQ(fixtures::pdfinfoPages(out, senha), pages);
        EXPECT_TRUE(fixtures::pdfText(out, 1, senha).contains(label));
        EXPECT_TRUE(fixtures::qpdfCheck(out, senha));
        // pdfinfoPages returns -1 when the file cannot be opened. Here it is opened with no
        // password.
        EXPECT_EQ(fixtures::pdfinfoPages(out), -1);
        // A wrong password: for " senha" this tries "senhax".
        EXPECT_EQ(fixtures::pdfinfoPages(out, senha.trimmed() + "x"), -1);
        // qpdf: exit 0 means "a password is required to open this file".
        EXPECT_EQ(fixtures::runTool("qpdf", {"--requires-password", out}).exitCode, 0);
    }

    QTemporaryDir dir;
    QTemporaryDir trabalho;
};

TEST_F(ProtegeTest, PasswordsAsTypedOpenTheOutputs)
{
    // Cases: a leading blank, the 15-character maximum, non-ASCII letters and a single character.
    const QString passwords[] = {" senha", "abcdefghijklmno", "çãoÉ-ü 1", "x"};
    for (const auto& senha : passwords) {
        SCOPED_TRACE(senha.toStdString());
        const auto host = run({path("a.pdf"), path("b c.pdf")}, senha);
        expectProtected(path("a-Protegido.pdf"), senha, 2, "Alfa pagina 1");
        expectProtected(path("b c-Protegido.pdf"), senha, 1, "Beta pagina 1");
        EXPECT_TRUE(host.report().succeeded());
        EXPECT_EQ(host.report().written,
                  (QStringList{path("a-Protegido.pdf"), path("b c-Protegido.pdf")}));
        EXPECT_TRUE(host.report().outputFolder.isEmpty());
        // Only progress calls are compared. The maximum equals the file count (2), and the
        // position is reported before and between files.
        EXPECT_EQ(host.calls.filter(QRegularExpression("^(texto|max|pos):")),
                  (QStringList{"texto:Convertendo para PDF/A os arquivos informados.", "max:2",
                               "pos:0", "pos:0", "pos:1"}));
        // No unencrypted copy anywhere: the work folder is empty and the inputs' folder holds
        // the inputs and the two protected outputs only.
        EXPECT_TRUE(filesUnder(trabalho.path()).isEmpty());
        // Outputs are named `<base>-Protegido.pdf` beside their inputs, and each loop pass
        // overwrites the previous pass's outputs.
        EXPECT_EQ(filesUnder(dir.path()),
                  (QStringList{"a-Protegido.pdf", "a.pdf", "b c-Protegido.pdf", "b c.pdf"}));
    }
    // A leading blank is part of the password.
    EXPECT_EQ(fixtures::pdfinfoPages(path("a-Protegido.pdf"), "x"), 2);
    run({path("a.pdf")}, " senha");
    EXPECT_EQ(fixtures::pdfinfoPages(path("a-Protegido.pdf"), "senha"), -1);
    EXPECT_EQ(fixtures::pdfinfoPages(path("a-Protegido.pdf"), " senha"), 2);
}

TEST_F(ProtegeTest, DefaultFolderAndReduction)
{
    // A photo page gives the reduction something sizeable to shrink.
    fixtures::makePhotoPdf(path("foto.pdf"), 1);
    const QString saida = path("protegidos/");
    QDir().mkpath(saida);
    const auto plain = run({path("foto.pdf")}, "segredo", saida);
    const qint64 full = QFileInfo(saida + "foto-Protegido.pdf").size();
    // Moves the unreduced output aside so the reduced run writes a fresh file of the same name.
    QFile::rename(saida + "foto-Protegido.pdf", saida + "cheio.pdf");
    const auto host = run({path("foto.pdf")}, "segredo", saida, true, 0);
    // The empty label makes the text check trivially true; only encryption and page count matter
    // here.
    expectProtected(saida + "foto-Protegido.pdf", "segredo", 1, "");
    // For example, an unreduced output of 400 KB requires the reduced one to be under 100 KB.
    EXPECT_LT(QFileInfo(saida + "foto-Protegido.pdf").size(), full / 4);
    EXPECT_EQ(host.report().written, QStringList{saida + "foto-Protegido.pdf"});
    // When an output folder is given, the report carries it back as typed, with the trailing
    // slash.
    EXPECT_EQ(host.report().outputFolder, saida);
    EXPECT_TRUE(filesUnder(trabalho.path()).isEmpty());
}

TEST_F(ProtegeTest, FailuresLeaveNoCopyAndAreReported)
{
    fixtures::makeLockedPdf(path("a.pdf"), path("trancado.pdf"));
    // A cut-off copy of `a.pdf`, used as damaged input.
    fixtures::makeTruncatedPdf(path("a.pdf"), path("cortado.pdf"), 200);
    const struct
    {
        QString input;
        QString pasta;
        QString reason;
    } cases[] = {
        {path("trancado.pdf"), "", "arquivo bloqueado por senha"},
        {path("cortado.pdf"), "", "arquivo danificado ou ilegível"},
        {path("sumiu.pdf"), "", "arquivo não encontrado"},
        {path("a.pdf"), path("nao/existe/"), "não foi possível gravar o arquivo de destino"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        // The input folder's listing is taken before each run, to prove a failure writes nothing
        // there, not even a partial output.
        const QStringList before = filesUnder(dir.path());
        const auto host = run({c.input}, "segredo", c.pasta);
        // Each failure is reported as one line: `<input>: <reason>`.
        EXPECT_EQ(host.failureLines(), QStringList{c.input + ": " + c.reason});
        EXPECT_TRUE(host.report().written.isEmpty());
        EXPECT_EQ(filesUnder(dir.path()), before);
        EXPECT_TRUE(filesUnder(trabalho.path()).isEmpty());
    }
}

TEST_F(ProtegeTest, AnUnusableWorkFolderFailsCleanly)
{
    // A regular file stands where the work folder's parent should be, so `/Temp` under it cannot
    // be created.
    const QString bloqueio = path("arquivo-no-lugar-da-pasta");
    fixtures::writeFile(bloqueio, "x");
    RecordingHost host;
    ProtectRequest p;
    p.files = {path("a.pdf")};
    p.senha = SecretBytes::fromText("segredo");
    p.pastaTrabalho = bloqueio + "/Temp";
    EXPECT_TRUE(runJobToEnd(new TProtege(host, std::move(p))));
    EXPECT_TRUE(
        host.failureLines().value(0).contains("não foi possível gravar na pasta de trabalho"));
    EXPECT_FALSE(QFileInfo::exists(path("a-Protegido.pdf")));
}

} // namespace

namespace {

TEST_F(ProtegeTest, RestrictionsOfTheInputAreKept)
{
    // Restricted by an owner password only: it opens without a password.
    const auto enc = fixtures::runTool("qpdf", {"--encrypt", "", "dono-secreto", "256",
                                                "--print=low", "--modify=none", "--extract=n", "--",
                                                path("a.pdf"), path("restrito.pdf")});
    ASSERT_EQ(enc.exitCode, 0) << enc.err.toStdString();
    // An unrestricted second input shows, by contrast, that restrictions come from the input and
    // not from the job.
    run({path("restrito.pdf"), path("b c.pdf")}, "segredo");

    const auto restrito = fixtures::runTool(
        "qpdf", {"--show-encryption", "--password=segredo", path("restrito-Protegido.pdf")});
    const auto livre = fixtures::runTool(
        "qpdf", {"--show-encryption", "--password=segredo", path("b c-Protegido.pdf")});
    const struct
    {
        const char* line;
        bool restrictedValue; // what the restricted input's output says
    } cases[] = {
        {"extract for any purpose: ", false},
        {"print low resolution: ", true},
        {"print high resolution: ", false},
        {"modify document assembly: ", false},
        {"modify forms: ", false},
        {"modify annotations: ", false},
        {"modify other: ", false},
    };
    for (const auto& c : cases) {
        // For example, "print low resolution: " becomes "print low resolution: allowed".
        const QString esperado = QString(c.line) + (c.restrictedValue ? "allowed" : "not allowed");
        EXPECT_TRUE(restrito.out.contains(esperado)) << c.line << restrito.out.toStdString();
        EXPECT_TRUE(livre.out.contains(QString(c.line) + "allowed")) << c.line;
        // This guards against any permission being denied on the unrestricted input's output.
        EXPECT_FALSE(livre.out.contains(QString(c.line) + "not allowed")) << c.line;
    }
    EXPECT_TRUE(restrito.out.contains("R = 6"));
    // The restrictions kept do not stop the page count from being read with the new password.
    EXPECT_EQ(fixtures::pdfinfoPages(path("restrito-Protegido.pdf"), "segredo"), 2);
}

} // namespace
