// The optimise, protect and images tabs in the main window: options, validation paths with
// scripted dialogs, and real runs started from the window.

#include "ControlLookup.h"
#include "Fixtures.h"
#include "ImageFixtures.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "core/jobs/JobRunner.h"
#include "core/jobs/SizeText.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/common/untAviso.h"
#include "ui/tabs/ExportTab.h"
#include "ui/tabs/FileListPanel.h"
#include "ui/tabs/ImagesTab.h"
#include "ui/tabs/MergeTab.h"
#include "ui/tabs/OptimizeTab.h"
#include "ui/tabs/ProtectTab.h"
#include "ui/tabs/SignTab.h"
#include "ui/tabs/SplitTab.h"
#include "ui/window/untPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Besides a window with a temporary home, each test resets the global settings before and after,
// so a changed default folder does not leak into the next test. a.pdf has two pages, b.pdf has
// one, and trancado.pdf is a locked copy of b.pdf.
class TabOtimizarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(dir.isValid());
        qputenv("ZOLVANE_HOME", home.path().toUtf8());
        // The settings are reset before the window is built, so it starts from the defaults.
        dadosConfiguracao() = TDadosConfiguracao{};
        janela = std::make_unique<TfrmPrincipal>();
        janela->show();
        QApplication::setActiveWindow(janela.get());
        // Dialogs shown while the window starts are dropped, so checks count only the test's own
        // dialogs.
        dialogs.shown.clear();
        fixtures::makePdf(path("a.pdf"), 2, "Alfa");
        fixtures::makePdf(path("b.pdf"), 1, "Beta");
        fixtures::makeLockedPdf(path("b.pdf"), path("trancado.pdf"));
    }
    void TearDown() override
    {
        esperarJob();
        janela.reset();
        dadosConfiguracao() = TDadosConfiguracao{};
        qunsetenv("ZOLVANE_HOME");
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Lists `files` on `tab` through the open dialog, as the user does.
    void listar(ListTab tab, const QStringList& files)
    {
        // The open answer is queued before incluirArquivos runs. The record of the open dialog is
        // then cleared so later checks do not count it.
        dialogs.openAnswers.push_back(files);
        janela->painelDaLista(tab)->incluirArquivos();
        dialogs.shown.clear();
    }
    // Waits until no job runs (the window's end sequence included).
    static void esperarJob()
    {
        // Deferred deletions and pending events are handled after the busy flag clears. This lets
        // the window finish its end sequence before the assertions.
        EXPECT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // A control of the window by its object name; a tab widget by its type.
    template <class T> T* ctl(const char* name) const { return controle<T>(janela.get(), name); }
    template <class T> T* aba() const { return filho<T>(janela.get()); }
    QWidget* foco() const { return QApplication::focusWidget(); }

    QTemporaryDir home;
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<TfrmPrincipal> janela;
};

// Each level list stays disabled until its box is checked and defaults to "Alto". Index 2,
// "Baixo", must survive a disable and re-enable cycle.
TEST_F(TabOtimizarTest, LevelListsFollowTheirBoxesAndKeepTheirChoice)
{
    const struct
    {
        QCheckBox* box;
        QComboBox* levels;
    } pairs[] = {
        {ctl<QCheckBox>("chckbxQualidadePDFA"), ctl<QComboBox>("cmbxNivelReducaoCompactar")},
        {ctl<QCheckBox>("chckbxQualidadeProtegerPDFA"),
         ctl<QComboBox>("cmbxNivelReducaoProteger")}};
    for (const auto& p : pairs) {
        EXPECT_FALSE(p.box->isChecked());
        EXPECT_FALSE(p.levels->isEnabled());
        EXPECT_EQ(p.levels->currentText(), QString("Alto"));
        p.box->click();
        EXPECT_TRUE(p.levels->isEnabled());
        p.levels->setCurrentIndex(2);
        p.box->click();
        EXPECT_FALSE(p.levels->isEnabled());
        p.box->click();
        EXPECT_TRUE(p.levels->isEnabled());
        EXPECT_EQ(p.levels->currentText(), QString("Baixo"));
    }
    // The PDF/A box of the optimise tab starts checked.
    EXPECT_TRUE(ctl<QCheckBox>("chckbxCompactarcomPDFA")->isChecked());
}

TEST_F(TabOtimizarTest, PasswordFieldTakesFifteenHiddenCharacters)
{
    QLineEdit* senha = ctl<QLineEdit>("mskdtSenha");
    EXPECT_TRUE(senha->text().isEmpty());
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(senha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, senha),
              int('*'));
    senha->setFocus();
    // Eighteen characters are typed, a blank and seventeen letters. The 15-character limit keeps
    // the blank and a to n, so the leading blank is not trimmed.
    QTest::keyClicks(senha, " abcdefghijklmnopq");
    EXPECT_EQ(senha->text(), QString(" abcdefghijklmn"));
    EXPECT_FALSE(ctl<QCheckBox>("chckbxExibirSenha")->isChecked());
    // "Exibir a senha" shows and hides both fields.
    QLineEdit* confirmacao = ctl<QLineEdit>("mskdtConfirmarSenha");
    EXPECT_EQ(confirmacao->maxLength(), 15);
    EXPECT_EQ(confirmacao->echoMode(), QLineEdit::Password);
    ctl<QCheckBox>("chckbxExibirSenha")->click();
    EXPECT_EQ(senha->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(confirmacao->echoMode(), QLineEdit::Normal);
    ctl<QCheckBox>("chckbxExibirSenha")->click();
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirmacao->echoMode(), QLineEdit::Password);
    EXPECT_EQ(senha->text(), QString(" abcdefghijklmn"));
}

TEST_F(TabOtimizarTest, OptimiseValidationAndRun)
{
    // Calling the slot with an empty list warns and starts nothing.
    aba<OptimizeTab>()->btbtnOtimizarClick();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Informe um ou mais arquivos PDFs para serem convertidos !"});
    EXPECT_EQ(dialogs.shown.back().title, QString("Aviso"));
    EXPECT_FALSE(JobRunner::isBusy());

    // The locked file's password is asked for and cancelled: the missing file still stops it.
    listar(ListTab::Otimizar, {path("a.pdf"), path("trancado.pdf"), path("sumiu.pdf")});
    dialogs.secretAnswers = {std::nullopt};
    ctl<QPushButton>("btbtnOtimizar")->click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].kind, QString("secret"));
    EXPECT_EQ(dialogs.shown[1].title, QString("ALERTA"));
    EXPECT_EQ(dialogs.shown[1].text,
              "O arquivo:" + path("sumiu.pdf") +
                  " está danificado ou não foi encontrado. Corrija o arquivo ou remova-o da lista "
                  "antes de prosseguir.");
    EXPECT_FALSE(JobRunner::isBusy());
    EXPECT_FALSE(janela->frmAviso);

    // A real run into the default folder, which is taken when the job starts.
    janela->painelDaLista(ListTab::Otimizar)->limparLista();
    listar(ListTab::Otimizar, {path("a.pdf"), path("b.pdf")});
    const QString saida = path("saida/");
    QDir().mkpath(saida);
    // The default folder is set before the click and changed right after it. The outputs still
    // land in saida, so the folder is read when the job starts.
    dadosConfiguracao().caminhoarquivos = saida;
    // The quality box is turned on with level index 1. The PDF/A box, checked by default, is
    // clicked off.
    ctl<QCheckBox>("chckbxQualidadePDFA")->click();
    ctl<QComboBox>("cmbxNivelReducaoCompactar")->setCurrentIndex(1);
    ctl<QCheckBox>("chckbxCompactarcomPDFA")->click();
    dialogs.shown.clear();
    ctl<QPushButton>("btbtnOtimizar")->click();
    dadosConfiguracao().caminhoarquivos = path("outra/");
    esperarJob();
    EXPECT_EQ(fixtures::pdfinfoPages(saida + "a-Otimizado.pdf"), 2);
    EXPECT_EQ(fixtures::pdfinfoPages(saida + "b-Otimizado.pdf"), 1);
    // Ghostscript cannot make these small files smaller: the outputs are copies, and say so.
    const auto copia = [&](const QString& nome) {
        return "O arquivo:" + path(nome + ".pdf") + " já estava compacto; o arquivo " + saida +
               nome + "-Otimizado.pdf é uma cópia dele, sem alterações.\n";
    };
    // Each file's size before and after: a copy did not shrink.
    const auto tamanho = [&](const QString& nome) {
        // Before and after sizes use the same readable text, because a copy has the size of its
        // source.
        const QString t = tamanhoLegivel(QFileInfo(path(nome + ".pdf")).size());
        return nome + ".pdf: de " + t + " para " + t + " (quase não reduziu)\n";
    };
    // A single final message lists the copy notes in list order, then the sizes, then the folder
    // line.
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Processamento concluído.\n" + copia("a") + copia("b") + tamanho("a") +
                          tamanho("b") +
                          "Sempre verifique os arquivos gerados antes de utilizá-los!\nO(s) "
                          "Arquivo(s) otimizado(s) foram gerados no diretório (pasta) " +
                          saida + " com sufixo -Otimizado."});
    EXPECT_EQ(shell.folders, QStringList{saida});
    // The run keeps both files in the list and re-enables the start button.
    EXPECT_EQ(ctl<QListWidget>("lstbxArquivosOtimizar")->count(), 2);
    EXPECT_TRUE(ctl<QPushButton>("btbtnOtimizar")->isEnabled());
}

// The checks run in order: list, non-blank password, exact confirmation, then each locked file's
// password, then the run.
TEST_F(TabOtimizarTest, ProtectValidationOrderAndRun)
{
    aba<ProtectTab>()->btbtnProtegerClick();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Informe um ou mais arquivos PDFs para serem protegidos !"});

    listar(ListTab::Proteger, {path("a.pdf"), path("trancado.pdf")});
    // A password of only blanks counts as none and focuses the password field.
    ctl<QLineEdit>("mskdtSenha")->setText("   ");
    ctl<QPushButton>("btbtnProteger")->click();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Informe a senha a ser atribuída aos arquivos PDFs selecionados !"});
    EXPECT_EQ(foco(), ctl<QLineEdit>("mskdtSenha"));

    // The confirmation must repeat the password exactly: an empty one, a typo and a missing
    // leading blank are refused before any locked file is asked about or any job starts.
    ctl<QLineEdit>("mskdtSenha")->setText(" segredo");
    // All three confirmations are refused, and the last one shows that the blank in " segredo" is
    // part of the comparison.
    for (const char* confirmacao : {"", " segredp", "segredo"}) {
        SCOPED_TRACE(confirmacao);
        dialogs.shown.clear();
        ctl<QLineEdit>("mskdtConfirmarSenha")->setText(confirmacao);
        ctl<QPushButton>("btbtnProteger")->click();
        EXPECT_EQ(dialogs.messages(),
                  QStringList{"As senhas informadas não conferem. Digite a mesma senha nos dois "
                              "campos."});
        EXPECT_EQ(dialogs.shown.back().title, QString("Aviso"));
        EXPECT_EQ(foco(), ctl<QLineEdit>("mskdtConfirmarSenha"));
        EXPECT_FALSE(JobRunner::isBusy());
        EXPECT_FALSE(QFileInfo::exists(path("a-Protegido.pdf")));
    }

    dialogs.shown.clear();
    ctl<QLineEdit>("mskdtConfirmarSenha")->setText(" segredo");
    // The locked file's password is asked for once the new password passes; Cancelar leaves
    // that file out of the run.
    dialogs.secretAnswers = {std::nullopt};
    ctl<QPushButton>("btbtnProteger")->click();
    esperarJob();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].kind, QString("secret"));
    // The skipped locked file is reported, while a.pdf is still protected with " segredo".
    EXPECT_TRUE(dialogs.shown[1].text.contains("O arquivo:" + path("trancado.pdf") +
                                               " não pôde ser processado: arquivo bloqueado por "
                                               "senha"));
    EXPECT_EQ(fixtures::pdfinfoPages(path("a-Protegido.pdf"), " segredo"), 2);

    janela->painelDaLista(ListTab::Proteger)->limparLista();
    listar(ListTab::Proteger, {path("a.pdf")});
    dialogs.shown.clear();
    // The first run's output is there: the start asks once and the answer replaces it.
    dialogs.choiceAnswers = {0};
    ctl<QPushButton>("btbtnProteger")->click();
    esperarJob();
    const QString out = path("a-Protegido.pdf");
    ASSERT_EQ(dialogs.count("choice"), 1);
    EXPECT_TRUE(dialogs.shown.front().text.contains(out));
    EXPECT_EQ(fixtures::pdfinfoPages(out, " segredo"), 2);
    // The output opens with " segredo" but is expected to give -1 with "segredo", so the leading
    // blank really is in the password.
    EXPECT_EQ(fixtures::pdfinfoPages(out, "segredo"), -1);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Processamento concluído.\nSempre verifique os arquivos gerados antes "
                          "de utilizá-los!\nO(s) Arquivo(s) protegido(s) foram gerados no "
                          "diretório (pasta) original dos arquivos com sufixo -Protegido."});
    // Protected outputs sit beside their sources, so no folder is opened.
    EXPECT_TRUE(shell.folders.isEmpty());
    // The field keeps its text; the work folder keeps nothing.
    EXPECT_EQ(ctl<QLineEdit>("mskdtSenha")->text(), QString(" segredo"));
    // The work folder under the home holds no files after the run, hidden ones included.
    EXPECT_TRUE(QDir(home.filePath("Temp")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(TabOtimizarTest, ImagesValidationAndRun)
{
    // With no images the start warns, focuses the include button, and never opens the save dialog.
    aba<ImagesTab>()->btbtnSalvarPDFJPGClick();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Informe um ou mais arquivos JPG para serem unidos em um arquivo PDF!"});
    EXPECT_EQ(foco(), ctl<QPushButton>("btbtnIncluirJPG"));
    EXPECT_EQ(dialogs.count("save"), 0);

    fixtures::makeJpeg(path("um (1).jpg"), 200, 100);
    // The names include a blank, parentheses and a ".jpeg" extension. The second image is
    // grayscale.
    fixtures::makeJpeg(path("dois.jpeg"), 100, 200, "gradient:", {"-colorspace", "Gray"});
    listar(ListTab::UnirJPG, {path("um (1).jpg"), path("dois.jpeg")});

    // Cancelled save dialog: the box keeps its text.
    ctl<QLineEdit>("edtArquivofinalJPG")->setText(path("anterior.pdf"));
    // An empty save answer acts as a cancel: the start warns and the box keeps its earlier text.
    dialogs.saveAnswers.push_back(QString());
    ctl<QPushButton>("btbtnSalvarPDFJPG")->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Informe o arquivo final PDF !"});
    EXPECT_EQ(ctl<QLineEdit>("edtArquivofinalJPG")->text(), path("anterior.pdf"));

    // A name without ".pdf": the box is cleared and nothing starts.
    dialogs.shown.clear();
    // A name that does not end in ".pdf" clears the box and starts nothing.
    dialogs.saveAnswers.push_back(path("album.png"));
    ctl<QPushButton>("btbtnSalvarPDFJPG")->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Informe o nome do arquivo PDF destino !"});
    EXPECT_TRUE(ctl<QLineEdit>("edtArquivofinalJPG")->text().isEmpty());
    EXPECT_FALSE(JobRunner::isBusy());

    // A real run; stray files of the work folder go too.
    fixtures::writeFile(home.filePath("Temp/sobra.ps"), "x");
    dialogs.shown.clear();
    // An accented name with an upper-case ".PDF" extension is accepted as is.
    const QString out = path("Álbum.PDF");
    dialogs.saveAnswers.push_back(out);
    ctl<QPushButton>("btbtnSalvarPDFJPG")->click();
    EXPECT_EQ(ctl<QLineEdit>("edtArquivofinalJPG")->text(), out);
    esperarJob();
    // One page per image, in list order, with each image's size and colour kept: the gray image
    // stays gray.
    EXPECT_EQ(fixtures::pdfImages(out), (QStringList{"1 200 100 rgb", "2 100 200 gray"}));
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Processamento concluído.\nSempre verifique os arquivos gerados antes "
                          "de utilizá-los!\nO Arquivo final foi salvo como :\n" +
                          out});
    // The folder holding the output is opened, with its trailing separator.
    EXPECT_EQ(shell.folders, QStringList{dir.path() + "/"});
    EXPECT_TRUE(QDir(home.filePath("Temp")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(TabOtimizarTest, OnlyOneJobAtATime)
{
    fixtures::makeJpeg(path("foto.jpg"), 200, 100);
    listar(ListTab::Otimizar, {path("a.pdf")});
    listar(ListTab::UnirJPG, {path("foto.jpg")});
    // Optimisation is started first and is still busy when the images conversion is called
    // directly.
    ctl<QPushButton>("btbtnOtimizar")->click(); // the job waits for the window before it goes on
    ASSERT_TRUE(JobRunner::isBusy());
    ctl<QLineEdit>("edtArquivofinalJPG")->setText(path("imagens.pdf"));
    aba<ImagesTab>()->converterJPG();
    esperarJob();
    // The second request is dropped: no images PDF, the optimised file exists, and only one final
    // message is shown.
    EXPECT_FALSE(QFileInfo::exists(path("imagens.pdf")));
    EXPECT_TRUE(QFileInfo::exists(path("a-Otimizado.pdf")));
    EXPECT_EQ(dialogs.messages().size(), 1);
}

} // namespace
