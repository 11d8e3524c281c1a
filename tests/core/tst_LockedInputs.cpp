// Locked inputs: the start check with the gathered passwords, and the jobs working on a
// decrypted copy in the run folder, judged by qpdf and poppler.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "core/jobs/LockedInputs.h"
#include "core/jobs/untDividir.h"
#include "core/jobs/untExportar.h"
#include "core/jobs/untOtimiza.h"
#include "core/jobs/untProtege.h"
#include "core/jobs/untUnir.h"
#include "core/pdf/PdfUnlock.h"
#include "core/platform/RunFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A password with accented letters, so a differently composed spelling of it can be tried.
const QString kSenha = QStringLiteral("Açaí-7x");

// An empty hash when the file cannot be read.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// Password sets that hold one password for one file.
InputPasswords senhasPara(const QString& path, const QString& senha)
{
    InputPasswords s;
    s.set(path, SecretBytes::fromText(senha));
    return s;
}

// Notes, at every progress step, the decrypted copies that exist in the run folder.
class WatchingHost : public RecordingHost
{
public:
    // After forwarding the step, adds up the files in every decrypted-copy folder of the run
    // folder; the total only grows, so a non-zero count means some step saw a copy.
    void setProgressPos(int pos) override
    {
        RecordingHost::setProgressPos(pos);
        for (const auto& d :
             QDir(RunFolder::privateFolder()).entryList({"desbloqueados-*"}, QDir::Dirs))
            copiesSeen += QDir(RunFolder::privateFolder() + d).entryList(QDir::Files).size();
    }
    int copiesSeen = 0;
};

class LockedInputsTest : public ::testing::Test
{
protected:
    // Set once before any test of the suite, so every run-folder path of the process resolves
    // inside this temporary home.
    static void SetUpTestSuite()
    {
        // The run folder of this process lives in a work folder of the test's own.
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("ZOLVANE_HOME", home_->path().toUtf8());
    }
    // Dropping the folder after the last test removes the home and what is left in it.
    static void TearDownTestSuite() { home_.reset(); }

    // Each test gets a clear two-page file and a locked three-page one; the plain source is
    // removed so the secret pages exist only inside the locked file, and its hash is kept to prove
    // later that it was never altered.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fixtures::makePdf(path("claro.pdf"), 2, "Claro");
        fixtures::makePdf(path("plano.pdf"), 3, "Secreto");
        fixtures::makeLockedPdf(path("plano.pdf"), path("Trancado.pdf"), kSenha);
        QFile::remove(path("plano.pdf"));
        QDir().mkpath(path("saida"));
        originalHash = hashOf(path("Trancado.pdf"));
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Decrypted-copy folders still present in the run folder.
    QStringList decryptedLeft() const
    {
        return QDir(RunFolder::privateFolder()).entryList({"desbloqueados-*"}, QDir::Dirs);
    }

    static std::unique_ptr<QTemporaryDir> home_;
    QTemporaryDir dir;
    QByteArray originalHash;
};

std::unique_ptr<QTemporaryDir> LockedInputsTest::home_;

TEST_F(LockedInputsTest, StartCheckWithPasswords)
{
    const QString trancado = path("Trancado.pdf");
    fixtures::writeFile(path("quebrado.pdf"), "lixo");
    InputPasswords recusado;
    recusado.decline(trancado);
    struct Case
    {
        const char* name;
        InputPasswords senhas;
        // When true, a file the user declined to unlock lets the start go on for the job to
        // report; when false, as for a merge, it stops the start.
        bool semRecusados;
        QString expected; // "" when the start goes on
    };
    const Case cases[] = {
        {"right password", senhasPara(trancado, kSenha), true, {}},
        {"the same password typed composed otherwise (NFKC)",
         senhasPara(trancado, QString::fromUtf8("Ac\u0327ai\u0301-7x")),
         true,
         {}},
        {"wrong password", senhasPara(trancado, "errada"), true, senhaIncorretaMessage(trancado)},
        {"no password gathered", {}, true, lockedListMessage(trancado)},
        {"declined: the job reports it", recusado, true, {}},
        {"declined, for a merge", recusado, false, lockedListMessage(trancado)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clear file is listed too, so any message must come from the locked one.
        const auto r = checkListedPdfs({path("claro.pdf"), trancado}, c.senhas, c.semRecusados);
        // No message compares as the empty string a case expects when the start goes on.
        EXPECT_EQ(r ? r->text : QString(), c.expected);
        if (r) {
            EXPECT_EQ(r->title, QString("ALERTA"));
        }
    }
    // A damaged file keeps its damaged message even when a password was gathered for it.
    EXPECT_EQ(
        checkListedPdfs({path("quebrado.pdf")}, senhasPara(path("quebrado.pdf"), kSenha))->text,
        damagedListMessage(path("quebrado.pdf")));
    EXPECT_EQ(senhaIncorretaMessage(trancado),
              "Atenção!\nA senha informada não abre o arquivo:" + trancado);
    EXPECT_EQ(pedidoDeSenha(trancado),
              QString("O arquivo Trancado.pdf está protegido por senha. Informe a senha para "
                      "abri-lo:"));
    // The file chooser of the split and export tabs takes a locked file, not a damaged one.
    EXPECT_FALSE(validarArquivoAbrivel(trancado));
    // A true result marks a refusal here: the damaged file is refused, the locked one is not.
    EXPECT_TRUE(validarArquivoAbrivel(path("quebrado.pdf")));
}

TEST_F(LockedInputsTest, UnlockedCopyAndWrongPassword)
{
    const QString copia = path("copia.pdf");
    // A wrong password returns the locked reason and writes no copy at all.
    EXPECT_EQ(writeUnlockedCopy(path("Trancado.pdf"), SecretBytes::fromText("errada"), copia),
              QString("arquivo bloqueado por senha"));
    EXPECT_FALSE(QFileInfo::exists(copia));
    // Inspection with a wrong password still sees the file as locked, not damaged.
    EXPECT_EQ(inspectPdfWithPassword(path("Trancado.pdf"), SecretBytes::fromText("errada")).state,
              PdfState::Locked);
    EXPECT_EQ(writeUnlockedCopy(path("Trancado.pdf"), SecretBytes::fromText(kSenha), copia),
              QString());
    // The copy made with the right password opens unencrypted with all three pages.
    const PdfInfo info = inspectPdf(copia);
    EXPECT_TRUE(info.ok());
    EXPECT_FALSE(info.encrypted);
    EXPECT_EQ(info.pages, 3);
}

// Each page job on a locked input with its password: outputs named from the original and
// right by poppler, the original untouched, the copy existed during the run and is gone after.
TEST_F(LockedInputsTest, JobsReadTheDecryptedCopy)
{
    const QString trancado = path("Trancado.pdf");
    const QString saida = path("saida") + "/";
    struct Case
    {
        const char* name;
        std::function<Job*(JobHost&)> make;
        QStringList outputs; // names in saida/
        QString password;    // of the outputs
        // False for the jobs that handle files one at a time, whose progress steps do not fall
        // while a copy exists.
        bool watched = true; // progress is reported while the copy exists (not per-file jobs)
    };
    const Case cases[] = {
        {"merge",
         [&](JobHost& h) {
             MergeRequest r{{path("claro.pdf"), trancado}, saida + "Unido.pdf", false};
             r.senhas = senhasPara(trancado, kSenha);
             return new TUnir(h, std::move(r));
         },
         {"Unido.pdf"},
         {}},
        {"split every page",
         [&](JobHost& h) {
             SplitRequest r;
             r.inputFile = trancado;
             r.outDrct = saida;
             r.modo = SplitRequest::Modo::Paginas;
             // Every page with one page per file gives one part per page, three from the
             // three-page input.
             r.modopaginas = kCadaPagina;
             r.paginasporarquivo = 1;
             r.pdfa = false;
             r.diretorio = RunFolder::privateFolder();
             // Parts are produced in the run folder and removed at the end, so only the named
             // outputs reach the output folder.
             r.apagarPaginasAoFinal = true;
             r.senhas = senhasPara(trancado, kSenha);
             return new TDividir(h, std::move(r));
         },
         {"Trancado-Parte1.pdf", "Trancado-Parte2.pdf", "Trancado-Parte3.pdf"},
         {}},
        {"export",
         [&](JobHost& h) {
             ExportRequest r{trancado, saida, "PDF", false};
             r.senhas = senhasPara(trancado, kSenha);
             return new TExportar(h, std::move(r));
         },
         {"Trancado-Pagina00001.pdf", "Trancado-Pagina00002.pdf", "Trancado-Pagina00003.pdf"},
         {}},
        {"optimise",
         [&](JobHost& h) {
             OptimizeRequest r{{trancado}, false, false, 0, saida};
             r.senhas = senhasPara(trancado, kSenha);
             return new TOtimiza(h, std::move(r));
         },
         {"Trancado-Otimizado.pdf"},
         {},
         false},
        {"protect with a new password",
         [&](JobHost& h) {
             ProtectRequest r;
             r.files = {trancado};
             r.senha = SecretBytes::fromText("nova");
             r.caminhoarquivos = saida;
             r.senhas = senhasPara(trancado, kSenha);
             return new TProtege(h, std::move(r));
         },
         {"Trancado-Protegido.pdf"},
         "nova",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output folder is emptied before each case, so its listing shows only this job's
        // outputs.
        QDir(saida).removeRecursively();
        QDir().mkpath(saida);
        WatchingHost host;
        ASSERT_TRUE(runJobToEnd(c.make(host)));
        EXPECT_TRUE(host.report().succeeded()) << host.failureLines().join("\n").toStdString();
        // Whether a copy was seen during progress must match the case's expectation.
        EXPECT_EQ(host.copiesSeen > 0, c.watched);
        // Sorted by name, so the list compares in order.
        EXPECT_EQ(QDir(saida).entryList(QDir::Files, QDir::Name), c.outputs);
        QString text;
        for (const auto& o : c.outputs)
            text += fixtures::pdfText(saida + o, 0, c.password);
        for (const char* page : {"Secreto pagina 1", "Secreto pagina 3"})
            EXPECT_TRUE(text.contains(page)) << page;
        // The password must appear neither in the outputs nor in anything the host was told.
        EXPECT_FALSE(text.contains(kSenha));
        EXPECT_FALSE(host.calls.join("\n").contains(kSenha));
        // The locked original is byte for byte as before the run.
        EXPECT_EQ(hashOf(trancado), originalHash);
        // The decrypted copy is gone once the job has ended.
        EXPECT_EQ(decryptedLeft(), QStringList());
    }
}

// A wrong password reaching a job, and a file the user chose not to unlock: the file fails as
// locked, the others are done, the password shows nowhere.
TEST_F(LockedInputsTest, WrongOrDeclinedPasswordFailsThatFileOnly)
{
    const QString trancado = path("Trancado.pdf");
    const QString saida = path("saida") + "/";
    InputPasswords recusado;
    recusado.decline(trancado);
    // A wrong password and a declined file must end the same way.
    const InputPasswords casos[] = {senhasPara(trancado, "errada-123"), recusado};
    for (const auto& senhas : casos) {
        QDir(saida).removeRecursively();
        QDir().mkpath(saida);
        // The locked file is listed first, so the clear file after it shows a failure does not
        // stop the rest.
        OptimizeRequest r{{trancado, path("claro.pdf")}, false, false, 0, saida};
        r.senhas = senhas;
        RecordingHost host;
        ASSERT_TRUE(runJobToEnd(new TOtimiza(host, std::move(r))));
        // The failure names the original path, not the copy's.
        EXPECT_EQ(host.failureLines(), QStringList{trancado + ": arquivo bloqueado por senha"});
        // Only the clear file's output was written.
        EXPECT_EQ(host.report().written, QStringList{saida + "claro-Otimizado.pdf"});
        EXPECT_FALSE(host.calls.join("\n").contains("errada-123"));
        EXPECT_EQ(decryptedLeft(), QStringList());
    }
    // A merge cannot leave a file out: it writes nothing.
    MergeRequest m{{path("claro.pdf"), trancado}, saida + "Unido.pdf", false};
    m.senhas = recusado;
    RecordingHost host;
    // A merge with a declined file still runs to its end, but reports the lock.
    ASSERT_TRUE(runJobToEnd(new TUnir(host, std::move(m))));
    EXPECT_EQ(host.failureLines(), QStringList{trancado + ": arquivo bloqueado por senha"});
    // Without every input no merged file is written.
    EXPECT_FALSE(QFileInfo::exists(saida + "Unido.pdf"));
}

} // namespace
