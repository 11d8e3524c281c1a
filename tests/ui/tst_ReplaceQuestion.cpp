// Every job that writes into a name that exists asks once, from the window, before it starts:
// "Substituir" replaces, "Manter os dois" writes under numbered names and keeps the old files,
// "Cancelar" starts nothing.

#include "ControlLookup.h"
#include "Fixtures.h"
#include "ImageFixtures.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "TestToken.h"
#include "core/jobs/JobRunner.h"
#include "core/jobs/untDividir.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/settings/AvisoToken.h"
#include "ui/settings/untAvisoToken.h"
#include "ui/tabs/FileListPanel.h"
#include "ui/tabs/SignTab.h"
#include "ui/window/untPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives each file-writing job through the main window with scripted dialogs and a recording
// shell, and checks the single replace question and what follows each answer. ReplaceQuestionTest
// gives every test a fresh settings home, a shown window and small source files.
// ReplaceQuestionTable adds a table of Trabalho entries whose iniciar lambdas fill a tab and press
// its button. A test queues its dialog answers before the click, then calls esperarJob so the job
// and its last dialogs are finished before any check. kAntigo marks an earlier output, and
// antigo() recognises a file that still holds it.
const QByteArray kAntigo = "resultado anterior, que ninguem quer perder";

class ReplaceQuestionTest : public ::testing::Test
{
public:
    // ZOLVANE_HOME is pointed at the empty temporary home and the settings are reset before the
    // window is made, so no settings from an earlier test reach it. The window is shown and made
    // active because the jobs ask their question from it. a.pdf has 2 pages and b.pdf has 1.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(dir.isValid());
        qputenv("ZOLVANE_HOME", home.path().toUtf8());
        dadosConfiguracao() = TDadosConfiguracao{};
        janela = std::make_unique<TfrmPrincipal>();
        janela->show();
        QApplication::setActiveWindow(janela.get());
        fixtures::makePdf(path("a.pdf"), 2, "Alfa");
        fixtures::makePdf(path("b.pdf"), 1, "Beta");
        fixtures::makeJpeg(path("foto.jpg"), 64, 48);
        QDir().mkpath(saida());
    }
    // Waits for any running job before the window is destroyed, so a job never outlives the window
    // it reports to. Then it undoes SetUp's settings and environment in reverse order.
    void TearDown() override
    {
        esperarJob();
        janela.reset();
        dadosConfiguracao() = TDadosConfiguracao{};
        qunsetenv("ZOLVANE_HOME");
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // A non-ASCII folder name with a trailing slash; callers append bare file names, as in saida()
    // + "unido.pdf".
    QString saida() const { return dir.path() + "/saída/"; }
    template <class T> T* ctl(const char* name) const { return controle<T>(janela.get(), name); }

    // Polls JobRunner::isBusy for up to 120000 ms and fails the test if the job is still running.
    // It then flushes deferred deletions and posted events, so objects the job scheduled for
    // deletion are gone and its closing dialogs have been recorded before the checks read them.
    static void esperarJob()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The file list is queued as the answer to the open dialog that incluirArquivos shows. The
    // list is cleared first so that a repeated call in the table loop replaces the previous
    // round's files instead of adding to them.
    void listar(ListTab tab, const QStringList& files)
    {
        dialogs.openAnswers.push_back(files);
        janela->painelDaLista(tab)->limparLista();
        janela->painelDaLista(tab)->incluirArquivos();
    }
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run whatever
    // the tab connects to it.
    void escolherRegra(int index)
    {
        ctl<QComboBox>("cmbxDividirPorPagina")->setCurrentIndex(index);
        Q_EMIT ctl<QComboBox>("cmbxDividirPorPagina")->activated(index);
    }

    QTemporaryDir home;
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<TfrmPrincipal> janela;
};

// One job as the user starts it: `iniciar` fills the tab and presses its start button; the
// job's outputs are `saidas`, and "Manter os dois" writes `numeradas`.
struct Trabalho
{
    const char* nome;
    std::function<void(ReplaceQuestionTest&)> iniciar;
    // Absolute paths under saida(). The table test writes kAntigo into each one before the job
    // starts.
    QStringList saidas;
    // Names the job must use instead when the answer is "Manter os dois". After the other two
    // answers none of them may exist.
    QStringList numeradas;
};

class ReplaceQuestionTable : public ReplaceQuestionTest
{
protected:
    // Built on each call because every path depends on this fixture's temporary dir. The lambdas
    // call t.saida() themselves instead of capturing s.
    std::vector<Trabalho> trabalhos()
    {
        const QString s = saida();
        return {
            {"unir",
             [](ReplaceQuestionTest& t) {
                 t.listar(ListTab::Unir, {t.path("a.pdf"), t.path("b.pdf")});
                 t.dialogs.saveAnswers = {t.saida() + "unido.pdf"};
                 t.ctl<QPushButton>("btbtnSalvarPDF")->click();
             },
             {s + "unido.pdf"},
             {s + "unido (2).pdf"}},
            {"converter JPG",
             [](ReplaceQuestionTest& t) {
                 t.listar(ListTab::UnirJPG, {t.path("foto.jpg")});
                 t.dialogs.saveAnswers = {t.saida() + "fotos.pdf"};
                 t.ctl<QPushButton>("btbtnSalvarPDFJPG")->click();
             },
             {s + "fotos.pdf"},
             {s + "fotos (2).pdf"}},
            {"dividir",
             [](ReplaceQuestionTest& t) {
                 t.ctl<QLineEdit>("edtArquivoDividir")->setText(t.path("a.pdf"));
                 t.ctl<QLineEdit>("edtDiretorioDividir")->setText(t.saida());
                 // The toggle is pressed only while the maximum-size group is enabled. That way
                 // the per-page rule is reachable whatever mode the previous round left the tab
                 // in.
                 if (t.ctl<QGroupBox>("grpbxDividirTamanhoMaximo")
                         ->isEnabledTo(t.ctl<QWidget>("tbshtDividir")))
                     t.ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
                 // With one part per page, the 2-page a.pdf gives a-Parte1.pdf and a-Parte2.pdf.
                 t.escolherRegra(kCadaPagina);
                 t.ctl<QPushButton>("btbtnDividir")->click();
             },
             {s + "a-Parte1.pdf", s + "a-Parte2.pdf"},
             {s + "a-Parte1 (2).pdf", s + "a-Parte2 (2).pdf"}},
            {"exportar",
             [](ReplaceQuestionTest& t) {
                 t.ctl<QLineEdit>("edtArquivoExportar")->setText(t.path("a.pdf"));
                 t.ctl<QLineEdit>("edtDiretorioExportar")->setText(t.saida());
                 t.ctl<QRadioButton>("rdbtnPDF")->setChecked(true);
                 // Exporting the 2-page a.pdf as PDF writes one file per page, with the page
                 // number in five digits.
                 t.ctl<QPushButton>("btbtnExportar")->click();
             },
             {s + "a-Pagina00001.pdf", s + "a-Pagina00002.pdf"},
             {s + "a-Pagina00001 (2).pdf", s + "a-Pagina00002 (2).pdf"}},
            {"otimizar",
             [](ReplaceQuestionTest& t) {
                 // This job shows no save dialog; it writes into the folder held in
                 // caminhoarquivos, which is set here to saida().
                 dadosConfiguracao().caminhoarquivos = t.saida();
                 t.listar(ListTab::Otimizar, {t.path("a.pdf"), t.path("b.pdf")});
                 t.ctl<QPushButton>("btbtnOtimizar")->click();
             },
             // Only the first output exists: only it moves to a numbered name.
             {s + "a-Otimizado.pdf"},
             {s + "a-Otimizado (2).pdf"}},
            {"proteger",
             [](ReplaceQuestionTest& t) {
                 dadosConfiguracao().caminhoarquivos = t.saida();
                 t.listar(ListTab::Proteger, {t.path("a.pdf")});
                 t.ctl<QLineEdit>("mskdtSenha")->setText("segredo");
                 t.ctl<QLineEdit>("mskdtConfirmarSenha")->setText("segredo");
                 t.ctl<QPushButton>("btbtnProteger")->click();
             },
             {s + "a-Protegido.pdf"},
             {s + "a-Protegido (2).pdf"}},
        };
    }
};

// Returns true only if the file opens and its whole content equals kAntigo; a missing or rewritten
// file gives false.
bool antigo(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll() == kAntigo;
}

TEST_F(ReplaceQuestionTable, EachJobAsksOnceAndDoesWhatTheAnswerSays)
{
    // The values follow the order of the question's buttons, which is checked below, and
    // choiceAnswers holds the index of the button to press.
    enum Resposta
    {
        Substituir = 0,
        ManterOsDois = 1,
        Cancelar = 2,
    };
    for (const Trabalho& t : trabalhos()) {
        for (const Resposta r : {Substituir, ManterOsDois, Cancelar}) {
            SCOPED_TRACE(std::string(t.nome) + " / resposta " + std::to_string(int(r)));
            // Each round starts from an empty folder that holds only the pre-filled outputs.
            // Numbered files left by an earlier keep-both round therefore cannot shift the next
            // number.
            QDir(saida()).removeRecursively();
            QDir().mkpath(saida());
            for (const QString& s : t.saidas)
                fixtures::writeFile(s, kAntigo);
            // Clears what the dialogs and the shell recorded, so the counts below cover this round
            // only.
            dialogs.shown.clear();
            shell.folders.clear();
            dialogs.choiceAnswers = {int(r)};
            t.iniciar(*this);
            esperarJob();

            // One question, before the job, naming every file it would replace; the save
            // dialog asked nothing of its own.
            ASSERT_EQ(dialogs.count("choice"), 1);
            // Dereferencing is fine here because the assertion above guarantees exactly one choice
            // entry.
            const auto& pergunta = *std::find_if(dialogs.shown.begin(), dialogs.shown.end(),
                                                 [](const auto& s) { return s.kind == "choice"; });
            EXPECT_EQ(pergunta.title, QString("Confirmação"));
            EXPECT_EQ(pergunta.buttons, (QStringList{"Substituir", "Manter os dois", "Cancelar"}));
            for (const QString& s : t.saidas)
                EXPECT_TRUE(pergunta.text.contains(s)) << pergunta.text.toStdString();
            // Jobs like unir ask for their target in a save dialog, while others take it from
            // fields or settings, so the count is 0 or 1.
            EXPECT_LE(dialogs.count("save"), 1);

            switch (r) {
            case Substituir:
                for (const QString& s : t.saidas)
                    EXPECT_TRUE(fixtures::qpdfCheck(s, "segredo")) << s.toStdString();
                for (const QString& n : t.numeradas)
                    EXPECT_FALSE(QFileInfo::exists(n)) << n.toStdString();
                EXPECT_EQ(dialogs.messages().size(), 1);
                break;
            case ManterOsDois:
                for (const QString& s : t.saidas)
                    EXPECT_TRUE(antigo(s)) << s.toStdString();
                for (const QString& n : t.numeradas)
                    EXPECT_TRUE(fixtures::qpdfCheck(n, "segredo")) << n.toStdString();
                ASSERT_EQ(dialogs.messages().size(), 1);
                EXPECT_TRUE(dialogs.messages().front().startsWith("Processamento concluído."))
                    << dialogs.messages().front().toStdString();
                break;
            case Cancelar:
                for (const QString& s : t.saidas)
                    EXPECT_TRUE(antigo(s)) << s.toStdString();
                for (const QString& n : t.numeradas)
                    EXPECT_FALSE(QFileInfo::exists(n)) << n.toStdString();
                EXPECT_TRUE(dialogs.messages().isEmpty());
                // Besides writing nothing and reporting nothing, a cancelled job hands no folder
                // to the shell.
                EXPECT_TRUE(shell.folders.isEmpty());
                break;
            }
        }
    }
}

// novo.pdf does not exist, so no question is asked, and merging the 2-page a.pdf with the 1-page
// b.pdf gives 3 pages.
TEST_F(ReplaceQuestionTest, NoQuestionWhenNothingWouldBeReplaced)
{
    listar(ListTab::Unir, {path("a.pdf"), path("b.pdf")});
    dialogs.shown.clear();
    dialogs.saveAnswers = {saida() + "novo.pdf"};
    ctl<QPushButton>("btbtnSalvarPDF")->click();
    esperarJob();
    EXPECT_EQ(dialogs.count("choice"), 0);
    EXPECT_EQ(fixtures::pdfinfoPages(saida() + "novo.pdf"), 3);
}

// Number 2 is already taken by one part of the set, so the whole set moves to (3), even though
// a-Parte1 (2).pdf is free and stays absent.
TEST_F(ReplaceQuestionTest, KeepingBothTwiceTakesTheNextFreeNumberForTheWholeSet)
{
    // Parts of two earlier splits: the plain set and the set numbered 2.
    for (const char* nome : {"a-Parte1.pdf", "a-Parte2.pdf", "a-Parte2 (2).pdf"})
        fixtures::writeFile(saida() + nome, kAntigo);
    ctl<QLineEdit>("edtArquivoDividir")->setText(path("a.pdf"));
    ctl<QLineEdit>("edtDiretorioDividir")->setText(saida());
    ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
    escolherRegra(kCadaPagina);
    // 1 is the index of "Manter os dois".
    dialogs.choiceAnswers = {1};
    ctl<QPushButton>("btbtnDividir")->click();
    esperarJob();
    EXPECT_EQ(fixtures::pdfinfoPages(saida() + "a-Parte1 (3).pdf"), 1);
    EXPECT_EQ(fixtures::pdfinfoPages(saida() + "a-Parte2 (3).pdf"), 1);
    EXPECT_FALSE(QFileInfo::exists(saida() + "a-Parte1 (2).pdf"));
    for (const char* nome : {"a-Parte1.pdf", "a-Parte2.pdf", "a-Parte2 (2).pdf"})
        EXPECT_TRUE(antigo(saida() + nome)) << nome;
}

TEST_F(ReplaceQuestionTest, SigningAsksBeforeThePin)
{
    // TestToken needs the software token module to be registered, so the test is skipped without
    // it.
    if (!QFileInfo::exists("/usr/share/p11-kit/modules/softhsm2.module"))
        GTEST_SKIP() << "SoftHSM2 is not registered with p11-kit here";
    fixtures::TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    token.addCertificate();
    // Replaces the token notice presenter with one that does nothing. It is reset to nullptr at
    // the end of the test.
    setAvisoTokenPresenter([](TfrmAvisoToken&) {});
    dadosConfiguracao().avisotipotoken = "-1";
    dadosConfiguracao().caminhoarquivos = saida();
    const QString assinado = saida() + "a-Assinado.pdf";
    fixtures::writeFile(assinado, kAntigo);
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(5);
    ctl<QListWidget>("lstbxArquivosAssinar")->addItem(path("a.pdf"));
    ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->setChecked(false);

    // Cancelar: no PIN is asked, nothing is signed.
    dialogs.choiceAnswers = {2};
    filho<SignTab>(janela.get())->btbtnAssinarClick();
    esperarJob();
    EXPECT_EQ(dialogs.count("choice"), 1) << dialogs.messages().join('|').toStdString();
    // secret counts PIN prompts. Zero prompts after cancelling shows that the question came before
    // the PIN.
    EXPECT_EQ(dialogs.count("secret"), 0);
    EXPECT_TRUE(antigo(assinado));

    // Manter os dois: the signed file goes beside the earlier one.
    dialogs.shown.clear();
    dialogs.choiceAnswers = {1};
    // A PIN is queued only for this round, because keeping both goes on to sign.
    dialogs.secretAnswers.push_back(QString::fromLatin1(fixtures::TestToken::pin()));
    filho<SignTab>(janela.get())->btbtnAssinarClick();
    esperarJob();
    EXPECT_EQ(dialogs.count("choice"), 1);
    EXPECT_TRUE(antigo(assinado));
    // pdfsig checks the signature in the numbered file, while the earlier file keeps kAntigo.
    const auto r = fixtures::runTool("pdfsig", {saida() + "a-Assinado (2).pdf"});
    EXPECT_TRUE(r.out.contains("Signature is Valid.")) << r.out.toStdString();
    // Puts the presenter back to nullptr so the empty one set above does not stay for later tests.
    setAvisoTokenPresenter(nullptr);
}

} // namespace
