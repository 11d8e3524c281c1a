// The split and export tabs of the main window: choosers, modes, page rules, validation and
// real starts of both jobs. Dialogs are scripted; folders are recorded, never opened.

#include "ControlLookup.h"
#include "Fixtures.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "core/jobs/JobRunner.h"
#include "core/jobs/untDividir.h"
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
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The success text every completed split or export shows. The tests append the output folder to
// it, so an expected message is this prefix followed by the folder path.
const QString kCompleto = "Processamento concluído.\nSempre verifique os arquivos gerados antes "
                          "de utilizá-los!\nOs Arquivos foram gerados em :\n";

// Each test gets a fresh main window. Its home points at an empty temporary folder, and a second
// temporary folder holds the inputs and the output folder. The scripted dialogs answer and record
// every dialog the window shows, and the recording shell stores every folder or file the window
// would open.
class TabDividirTest : public ::testing::Test
{
protected:
    // ZOLVANE_HOME is set before the window is built, so the window starts from the empty
    // temporary home. Waiting for the window to become active is what lets the focus assertions in
    // the tests hold.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && dir.isValid());
        qputenv("ZOLVANE_HOME", home.path().toUtf8());
        w = std::make_unique<TfrmPrincipal>();
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Doze.pdf, with twelve pages, is the source for most tests. The output folder is created
        // here so that the typed-folder checks find it existing.
        fixtures::makePdf(path("Doze.pdf"), 12, "Doze");
        QDir().mkpath(saida());
    }
    void TearDown() override
    {
        // Waits up to two minutes for any running job before the window is destroyed, so no job
        // outlives the window it reports to.
        EXPECT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        w.reset();
        qunsetenv("ZOLVANE_HOME");
    }
    // A control of the window by its object name; a tab widget by its type.
    template <class T> T* ctl(const char* name) const { return controle<T>(w.get(), name); }
    // Finds a child of the window by its type, for tabs whose slots the tests call directly.
    template <class T> T* aba() const { return filho<T>(w.get()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Output folder with its trailing separator. Its name holds a non-ASCII letter, so accented
    // paths go through both jobs.
    QString saida() const { return dir.path() + "/saída/"; }

    // Presses a button the way the user does and waits for a started job to end.
    void clicar(QAbstractButton* b)
    {
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        // Objects scheduled for deferred deletion are destroyed here, so leftovers of the finished
        // job are gone before the next assertion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void escolherRegra(int index)
    {
        // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction.
        // The signal is emitted by hand so the tab's rule handler runs as if the user had picked
        // the item.
        ctl<QComboBox>("cmbxDividirPorPagina")->setCurrentIndex(index);
        Q_EMIT ctl<QComboBox>("cmbxDividirPorPagina")->activated(index);
    }
    // All item texts in list order. An empty combo box gives an empty list.
    QStringList itens(QComboBox* c) const
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    QTemporaryDir home;
    QTemporaryDir dir;
    // Answers are queued per dialog kind and consumed in order. shown records each dialog with its
    // kind, title and text, and messages() gives only the message texts.
    ScriptedDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<TfrmPrincipal> w;
};

// Every case runs on both tabs. The edit is preset to anterior.pdf before each case, so the check
// can tell whether the choice replaced the text, kept it ("=") or cleared it ("").
TEST_F(TabDividirTest, FileChooserOnBothTabs)
{
    // Trancado.pdf is a password-locked copy and Quebrado.pdf holds plain text. The copy without
    // an extension is a valid PDF whose name lacks ".pdf".
    fixtures::makeLockedPdf(path("Doze.pdf"), path("Trancado.pdf"));
    fixtures::writeFile(path("Quebrado.pdf"), "não é PDF");
    fixtures::writeFile(path("nota.txt"), "texto");
    ASSERT_TRUE(QFile::copy(path("Doze.pdf"), path("Doze sem extensão")));
    const struct
    {
        QStringList answer; // empty: cancelled
        QString title;      // of the message shown ("" for none)
        QString text;       // message text
        QString editAfter;  // "=" keeps the earlier text
    } cases[] = {
        {{}, "Aviso", "Informe o arquivo PDF !", "="},
        {{path("Doze.pdf")}, "", "", path("Doze.pdf")},
        // Judged by content, not by name: a text file is refused, a PDF without extension taken.
        {{path("nota.txt")},
         "ALERTA",
         "O arquivo:" + path("nota.txt") +
             " está danificado ou não foi encontrado. Corrija o arquivo ou remova-o da lista "
             "antes de prosseguir.",
         ""},
        {{path("Doze sem extensão")}, "", "", path("Doze sem extensão")},
        // A locked file is taken once its password is given (scripted below).
        {{path("Trancado.pdf")}, "", "", path("Trancado.pdf")},
        {{path("Quebrado.pdf")},
         "ALERTA",
         "O arquivo:" + path("Quebrado.pdf") +
             " está danificado ou não foi encontrado. Corrija o arquivo ou remova-o da lista "
             "antes de prosseguir.",
         ""},
        // A dialog that still allows several files: the first one is taken.
        {{path("Doze.pdf"), path("nota.txt")}, "", "", path("Doze.pdf")},
    };
    const std::pair<QPushButton*, QLineEdit*> tabs[] = {
        {ctl<QPushButton>("btbtnArquivoDividir"), ctl<QLineEdit>("edtArquivoDividir")},
        {ctl<QPushButton>("btbtnArquivoExportar"), ctl<QLineEdit>("edtArquivoExportar")}};
    // The locked case runs once per tab and each run consumes one answer, so two equal passwords
    // are queued.
    dialogs.secretAnswers = {QString("segredo123"), QString("segredo123")};
    for (const auto& [button, edit] : tabs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.answer.join(',').toStdString());
            edit->setText(path("anterior.pdf"));
            dialogs.shown.clear();
            // One open answer is queued per click. An empty list acts as a cancel.
            dialogs.openAnswers.push_back(c.answer);
            QTest::mouseClick(button, Qt::LeftButton);
            // The open dialog is always the first entry in shown. When a message follows, it is
            // entry 1, which the branch below reads.
            ASSERT_GE(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].kind, QString("open"));
            EXPECT_EQ(dialogs.shown[0].text,
                      QString("Arquivos PDF (*.pdf);;Todos os arquivos (*)"));
            if (c.title.isEmpty()) {
                EXPECT_EQ(dialogs.count("message"), 0);
            } else {
                ASSERT_EQ(dialogs.count("message"), 1);
                EXPECT_EQ(dialogs.shown[1].title, c.title);
                EXPECT_EQ(dialogs.shown[1].text, c.text);
            }
            // A refused file leaves the edit empty, while a cancel keeps the earlier anterior.pdf.
            EXPECT_EQ(edit->text(), c.editAfter == "=" ? path("anterior.pdf") : c.editAfter);
        }
        // The last case is an accepted choice, so focus must end on that tab's edit.
        EXPECT_EQ(QApplication::focusWidget(), edit); // after the last, accepted choice
    }
}

// Three answers are consumed by three clicks. The temporary dir gets one "/" appended, "/" already
// ends in a separator and stays as it is, and the empty answer is a cancel. The cancel keeps the
// text and shows that tab's own warning, the only message expected.
TEST_F(TabDividirTest, FolderChooserAddsOneSeparator)
{
    const struct
    {
        QLineEdit* edit;
        QPushButton* button;
        const char* cancelText;
    } tabs[] = {
        {ctl<QLineEdit>("edtDiretorioDividir"), ctl<QPushButton>("btbtnDiretorioDividir"),
         "Informe o diretório (pasta) para os arquivos PDFs a serem gerados !"},
        {ctl<QLineEdit>("edtDiretorioExportar"), ctl<QPushButton>("btbtnDiretorioExportar"),
         "Informe o diretório (pasta) para os arquivos a serem exportados !"},
    };
    for (const auto& t : tabs) {
        dialogs.shown.clear();
        dialogs.folderAnswers = {dir.path(), "/", ""};
        QTest::mouseClick(t.button, Qt::LeftButton);
        EXPECT_EQ(t.edit->text(), dir.path() + "/");
        QTest::mouseClick(t.button, Qt::LeftButton);
        EXPECT_EQ(t.edit->text(), QString("/"));
        QTest::mouseClick(t.button, Qt::LeftButton); // cancelled
        EXPECT_EQ(t.edit->text(), QString("/"));
        // Entry 0 is the folder dialog itself. Its title is the same on both tabs.
        EXPECT_EQ(dialogs.shown[0].title, QString("Informe o diretório (pasta)"));
        EXPECT_EQ(dialogs.messages(), QStringList{t.cancelText});
        EXPECT_EQ(QApplication::focusWidget(), t.edit);
    }
}

// The first three widgets belong to the size mode and the other four to the pages mode. Each mode
// enables its own group and disables the other.
TEST_F(TabDividirTest, ModeSwitchOverTheSevenControls)
{
    QWidget* const tamanho[] = {ctl<QGroupBox>("grpbxDividirTamanhoMaximo"),
                                ctl<QSpinBox>("spndtTamanho"), ctl<QLabel>("stctxtMegaBytes")};
    QWidget* const paginas[] = {
        ctl<QGroupBox>("grpbxDividirQuantidadePaginas"), ctl<QLabel>("stctxtInformeComoDividir"),
        ctl<QLabel>("stxPaginasPorArquivo"), ctl<QComboBox>("cmbxDividirPorPagina")};
    // isEnabledTo is measured against the split tab sheet, so the check holds even when that tab
    // is not the current page.
    const auto modo = [&](bool porTamanho) {
        for (QWidget* c : tamanho)
            EXPECT_EQ(c->isEnabledTo(ctl<QWidget>("tbshtDividir")), porTamanho)
                << c->objectName().toStdString();
        for (QWidget* c : paginas)
            EXPECT_EQ(c->isEnabledTo(ctl<QWidget>("tbshtDividir")), !porTamanho)
                << c->objectName().toStdString();
    };
    // The window starts in size mode. The pages list is hidden and holds only "1" until a file is
    // read.
    modo(true);
    EXPECT_FALSE(ctl<QComboBox>("cmbxPaginas")->isVisibleTo(ctl<QWidget>("tbshtDividir")));
    EXPECT_EQ(itens(ctl<QComboBox>("cmbxPaginas")), QStringList{"1"});

    // The file is set before switching modes so that the rule chosen next can count its twelve
    // pages.
    ctl<QLineEdit>("edtArquivoDividir")->setText(path("Doze.pdf"));
    ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
    modo(false);
    escolherRegra(kCadaNPaginas);
    // Index 4 is "5". The next two mode switches must reset the list to "1" while keeping it
    // visible.
    ctl<QComboBox>("cmbxPaginas")->setCurrentIndex(4);
    ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
    modo(true);
    ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
    modo(false);
    // Back and forth leaves the pages-per-part list on its first item, still shown.
    EXPECT_EQ(ctl<QComboBox>("cmbxPaginas")->currentText(), QString("1"));
    EXPECT_TRUE(ctl<QComboBox>("cmbxPaginas")->isVisibleTo(ctl<QWidget>("tbshtDividir")));
}

TEST_F(TabDividirTest, PageRuleFillsThePagesList)
{
    ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
    // With no file, choosing a rule warns, leaves the list and its label hidden, and moves focus
    // to the file edit.
    escolherRegra(kCadaNPaginas); // no file yet
    EXPECT_EQ(dialogs.messages(), QStringList{"Informe o arquivo PDF !"});
    EXPECT_FALSE(ctl<QComboBox>("cmbxPaginas")->isVisibleTo(ctl<QWidget>("tbshtDividir")));
    EXPECT_FALSE(ctl<QLabel>("stxPaginasPorArquivo")->isVisibleTo(ctl<QWidget>("tbshtDividir")));
    EXPECT_EQ(QApplication::focusWidget(), ctl<QLineEdit>("edtArquivoDividir"));

    ctl<QLineEdit>("edtArquivoDividir")->setText(path("Doze.pdf"));
    escolherRegra(kCadaNPaginas);
    // Twelve pages give the items "1" to "12", with "1" current.
    QStringList doze;
    for (int i = 1; i <= 12; ++i)
        doze << QString::number(i);
    EXPECT_EQ(itens(ctl<QComboBox>("cmbxPaginas")), doze);
    EXPECT_EQ(ctl<QComboBox>("cmbxPaginas")->currentText(), QString("1"));
    EXPECT_TRUE(ctl<QComboBox>("cmbxPaginas")->isVisibleTo(ctl<QWidget>("tbshtDividir")));
    EXPECT_TRUE(ctl<QLabel>("stxPaginasPorArquivo")->isVisibleTo(ctl<QWidget>("tbshtDividir")));

    // For the odd/even and each-page rules, the list is hidden but keeps its twelve items. It is
    // reset to "1" even though "7" (index 6) was selected just before.
    for (int rule : {kParesImpares, kCadaPagina}) {
        ctl<QComboBox>("cmbxPaginas")->setCurrentIndex(6);
        escolherRegra(rule);
        EXPECT_FALSE(ctl<QComboBox>("cmbxPaginas")->isVisibleTo(ctl<QWidget>("tbshtDividir")));
        EXPECT_EQ(itens(ctl<QComboBox>("cmbxPaginas")), doze);
        EXPECT_EQ(ctl<QComboBox>("cmbxPaginas")->currentText(), QString("1"));
    }
}

// The checks run in order: file, then folder, then size, then pages. tres.pdf is 3,000,000 bytes
// of filler and not a PDF, and the size check is reached with it without any refusal for its
// content.
TEST_F(TabDividirTest, SplitValidationInOrder)
{
    fixtures::writeFile(path("tres.pdf"), QByteArray(3'000'000, 'x'));
    const auto tentar = [&](const QString& expected, QWidget* focus) {
        dialogs.shown.clear();
        clicar(ctl<QPushButton>("btbtnDividir"));
        ASSERT_EQ(dialogs.messages(), QStringList{expected});
        EXPECT_EQ(dialogs.shown[0].title, QString("Aviso"));
        EXPECT_EQ(QApplication::focusWidget(), focus);
    };
    // A text of only blanks counts as no file. Focus goes to the chooser button, not to the edit.
    ctl<QLineEdit>("edtArquivoDividir")->setText("  ");
    ctl<QLineEdit>("edtDiretorioDividir")->clear();
    tentar("Informe o arquivo PDF !", ctl<QPushButton>("btbtnArquivoDividir"));
    ctl<QLineEdit>("edtArquivoDividir")->setText(path("tres.pdf"));
    tentar("Informe o diretório (pasta) para os arquivos PDFs a serem gerados !",
           ctl<QPushButton>("btbtnDiretorioDividir"));
    ctl<QLineEdit>("edtDiretorioDividir")->setText(saida());
    ctl<QSpinBox>("spndtTamanho")->setValue(3); // equal to the file's size: refused
    tentar("Atenção! O tamanho atual do arquivo informado para divisão é igual ou menor ao "
           "informado para o TAMANHO MÁXIMO !",
           ctl<QPushButton>("btbtnArquivoDividir"));
    // None of the refused starts wrote anything into the output folder.
    EXPECT_TRUE(QDir(saida()).isEmpty());

    // Pages mode with an empty pages list (the rule was chosen for a file without pages).
    fixtures::makeLockedPdf(path("Doze.pdf"), path("Colado.pdf"));
    // setText bypasses the chooser, so no password is asked. The rule then finds no pages in the
    // locked file, which leaves the list empty and makes the start point focus to the rule combo
    // box.
    ctl<QLineEdit>("edtArquivoDividir")->setText(path("Colado.pdf")); // as pasted: no lock test
    ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
    escolherRegra(kCadaNPaginas);
    EXPECT_EQ(ctl<QComboBox>("cmbxPaginas")->count(), 0);
    tentar("Informe a quantidade de páginas por arquivo !", ctl<QComboBox>("cmbxDividirPorPagina"));
}

TEST_F(TabDividirTest, SplitStartsInBothModes)
{
    // Size mode: a file just above 2 MB with the spin at 2 starts the job.
    fixtures::makePdf(path("Grande.pdf"), 3, "G", 700'000);
    // The source must exceed 2,000,000 bytes so that a maximum of 2 passes the size check.
    ASSERT_GT(QFileInfo(path("Grande.pdf")).size(), 2'000'000);
    ctl<QLineEdit>("edtArquivoDividir")->setText(path("Grande.pdf"));
    ctl<QLineEdit>("edtDiretorioDividir")->setText(saida());
    // PDF/A is off for the size run and turned on for the pages run below.
    ctl<QCheckBox>("chckbxDividircomPDFA")->setChecked(false);
    ctl<QSpinBox>("spndtTamanho")->setValue(2);
    clicar(ctl<QPushButton>("btbtnDividir"));
    EXPECT_EQ(dialogs.messages(), QStringList{kCompleto + saida()});
    // After success the window asks the shell to open the output folder, once.
    EXPECT_EQ(shell.folders, QStringList{saida()});
    // The three pages end up in separate parts, the third holding page 3.
    EXPECT_EQ(fixtures::pdfText(saida() + "Grande-Parte3.pdf").simplified(), QString("G pagina 3"));

    // Pages mode, every 5 of 12 pages, as PDF/A: parts of 5, 5 and 2.
    dialogs.shown.clear();
    ctl<QLineEdit>("edtArquivoDividir")->setText(path("Doze.pdf"));
    ctl<QCheckBox>("chckbxDividircomPDFA")->setChecked(true);
    ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
    escolherRegra(kCadaNPaginas);
    // Index 4 means five pages per part. Twelve pages give parts of 5, 5 and 2, so a fourth part
    // must not exist.
    ctl<QComboBox>("cmbxPaginas")->setCurrentIndex(4);
    clicar(ctl<QPushButton>("btbtnDividir"));
    EXPECT_EQ(dialogs.messages(), QStringList{kCompleto + saida()});
    EXPECT_EQ(fixtures::pdfinfoPages(saida() + "Doze-Parte1.pdf"), 5);
    EXPECT_EQ(fixtures::pdfinfoPages(saida() + "Doze-Parte3.pdf"), 2);
    EXPECT_FALSE(QFileInfo::exists(saida() + "Doze-Parte4.pdf"));
    // Because the PDF/A box is checked, a part's metadata carries the PDF/A part-2 identifier.
    EXPECT_TRUE(fixtures::runTool("pdfinfo", {"-meta", saida() + "Doze-Parte2.pdf"})
                    .out.contains("pdfaid:part='2'"));
    // The tab keeps its choices after the job.
    EXPECT_EQ(ctl<QComboBox>("cmbxPaginas")->currentText(), QString("5"));
    EXPECT_EQ(ctl<QLineEdit>("edtArquivoDividir")->text(), path("Doze.pdf"));
    EXPECT_TRUE(ctl<QPushButton>("btbtnDividir")->isEnabled());
}

// A pasted locked file is never probed at choose time, so the job asks for the password. Declining
// it makes the job report the file as locked, open no folder and write nothing.
TEST_F(TabDividirTest, ALockedPastedFileIsReportedByTheJob)
{
    fixtures::makeLockedPdf(path("Doze.pdf"), path("Colado.pdf"));
    ctl<QLineEdit>("edtArquivoDividir")->setText(path("Colado.pdf"));
    ctl<QLineEdit>("edtDiretorioDividir")->setText(saida());
    ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
    escolherRegra(kParesImpares);
    dialogs.secretAnswers = {std::nullopt}; // the password is not given
    clicar(ctl<QPushButton>("btbtnDividir"));
    EXPECT_EQ(
        dialogs.messages(),
        QStringList{"ATENÇÃO! Ocorreram erros no processamento.\nO arquivo:" + path("Colado.pdf") +
                    " não pôde ser processado: arquivo bloqueado por senha"});
    EXPECT_TRUE(shell.folders.isEmpty());
    EXPECT_TRUE(QDir(saida()).isEmpty());
}

TEST_F(TabDividirTest, ExportKindButtonsAndStart)
{
    // PDF is the default kind, with PDF/A checked.
    EXPECT_TRUE(ctl<QRadioButton>("rdbtnPDF")->isChecked());
    EXPECT_TRUE(ctl<QCheckBox>("chckbxExportarcomPDFA")->isChecked());
    // Each other kind disables and unchecks PDF/A, even right after the box was re-enabled and
    // re-checked by hand.
    for (QRadioButton* r : {ctl<QRadioButton>("rdbtnJPG"), ctl<QRadioButton>("rdbtnPNG"),
                            ctl<QRadioButton>("rdbtnTiff"), ctl<QRadioButton>("rdbtnTXT")}) {
        ctl<QCheckBox>("chckbxExportarcomPDFA")->setEnabled(true);
        ctl<QCheckBox>("chckbxExportarcomPDFA")->setChecked(true);
        r->click();
        EXPECT_FALSE(ctl<QCheckBox>("chckbxExportarcomPDFA")->isEnabled());
        EXPECT_FALSE(ctl<QCheckBox>("chckbxExportarcomPDFA")->isChecked());
    }
    ctl<QRadioButton>("rdbtnPDF")->click();
    EXPECT_TRUE(ctl<QCheckBox>("chckbxExportarcomPDFA")->isEnabled());
    EXPECT_TRUE(ctl<QCheckBox>("chckbxExportarcomPDFA")->isChecked());
    // Clicking PDF while it is already selected still re-checks a box that was unchecked by hand.
    ctl<QCheckBox>("chckbxExportarcomPDFA")->setChecked(false);
    ctl<QRadioButton>("rdbtnPDF")->click();
    EXPECT_TRUE(ctl<QCheckBox>("chckbxExportarcomPDFA")->isChecked());

    // Validation: file, then folder.
    ctl<QLineEdit>("edtArquivoExportar")->clear();
    ctl<QLineEdit>("edtDiretorioExportar")->clear();
    // An empty file puts focus on the file chooser button. An empty folder then puts it on the
    // folder chooser button.
    clicar(ctl<QPushButton>("btbtnExportar"));
    EXPECT_EQ(QApplication::focusWidget(), ctl<QPushButton>("btbtnArquivoExportar"));
    ctl<QLineEdit>("edtArquivoExportar")->setText(path("Doze.pdf"));
    clicar(ctl<QPushButton>("btbtnExportar"));
    EXPECT_EQ(QApplication::focusWidget(), ctl<QPushButton>("btbtnDiretorioExportar"));
    EXPECT_EQ(dialogs.messages(),
              (QStringList{"Informe o arquivo PDF !",
                           "Informe o diretório (pasta) para os arquivos a serem exportados !"}));

    dialogs.shown.clear();
    ctl<QLineEdit>("edtDiretorioExportar")->setText(saida());
    // A TXT export of the twelve pages writes twelve text files named Doze-Pagina*.txt.
    ctl<QRadioButton>("rdbtnTXT")->click();
    clicar(ctl<QPushButton>("btbtnExportar"));
    EXPECT_EQ(dialogs.messages(), QStringList{kCompleto + saida()});
    EXPECT_EQ(shell.folders, QStringList{saida()});
    EXPECT_EQ(QDir(saida()).entryList({"Doze-Pagina*.txt"}, QDir::Files).size(), 12);
    // After the job the kind stays TXT and PDF/A stays disabled.
    EXPECT_TRUE(ctl<QRadioButton>("rdbtnTXT")->isChecked());
    EXPECT_FALSE(ctl<QCheckBox>("chckbxExportarcomPDFA")->isEnabled());
}

// The output folder takes a typed path: a folder that does not exist, or a path that is not
// absolute, is refused before any work with the folder named; one typed without its trailing
// separator gets the outputs inside it.
TEST_F(TabDividirTest, TypedOutputFolder)
{
    // An existing folder that every refused start must leave empty.
    const QString digitada = dir.path() + "/digitada";
    QDir().mkpath(digitada);
    const struct
    {
        int tab;
        const char* file;
        const char* folder;
        const char* start;
    } tabs[] = {{1, "edtArquivoDividir", "edtDiretorioDividir", "btbtnDividir"},
                {2, "edtArquivoExportar", "edtDiretorioExportar", "btbtnExportar"}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.folder);
        // On pgcntrlPrincipal, index 1 is the split tab and index 2 the export tab.
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(t.tab);
        ctl<QLineEdit>(t.file)->setText(path("Doze.pdf"));
        if (t.tab == 1) { // every 5 pages: every other field of the split is valid
            ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
            escolherRegra(kCadaNPaginas);
            ctl<QComboBox>("cmbxPaginas")->setCurrentIndex(4);
        }
        QLineEdit* pasta = ctl<QLineEdit>(t.folder);
        // The folder field is editable, and keyClicks types the path into it one character at a
        // time.
        EXPECT_FALSE(pasta->isReadOnly());
        pasta->clear();
        pasta->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(pasta, dir.path() + "/nao-existe");
        EXPECT_EQ(pasta->text(), dir.path() + "/nao-existe");
        // The refused cases are a missing folder, a relative path, and the path of a file rather
        // than a folder. Each message shows the path with a "/" appended.
        const struct
        {
            QString typed, message;
        } refused[] = {
            {dir.path() + "/nao-existe",
             "O diretório (pasta) informado não existe: " + dir.path() + "/nao-existe/"},
            {"saida", "Informe o caminho completo do diretório (pasta) de destino, começando por "
                      "\"/\": saida/"},
            {path("Doze.pdf"),
             "O diretório (pasta) informado não existe: " + path("Doze.pdf") + "/"},
        };
        for (const auto& r : refused) {
            dialogs.shown.clear();
            pasta->setText(r.typed);
            clicar(ctl<QPushButton>(t.start));
            EXPECT_EQ(dialogs.messages(), QStringList{r.message});
            EXPECT_EQ(QApplication::focusWidget(), pasta);
            // Each refusal comes before any job starts, and focus returns to the folder field.
            EXPECT_FALSE(JobRunner::isBusy());
        }
        EXPECT_TRUE(QDir(digitada).isEmpty());
    }

    // Typed without the separator, with blanks around it: the outputs go inside the folder.
    dialogs.shown.clear();
    // The surrounding blanks are trimmed and a "/" is appended, as the message shows the folder
    // followed by "/".
    ctl<QLineEdit>("edtDiretorioExportar")->setText(" " + digitada + " ");
    ctl<QRadioButton>("rdbtnTXT")->click();
    clicar(ctl<QPushButton>("btbtnExportar"));
    EXPECT_EQ(dialogs.messages(), QStringList{kCompleto + digitada + "/"});
    EXPECT_EQ(QDir(digitada).entryList({"Doze-Pagina*.txt"}, QDir::Files).size(), 12);
}

// Both tabs share the total-pages label and the window's edtAtual, so each check is repeated with
// that tab made current.
TEST_F(TabDividirTest, EditHandlers)
{
    const struct
    {
        QWidget* tab;
        QLineEdit* file;
        QLineEdit* folder;
    } tabs[] = {{ctl<QWidget>("tbshtDividir"), ctl<QLineEdit>("edtArquivoDividir"),
                 ctl<QLineEdit>("edtDiretorioDividir")},
                {ctl<QWidget>("tbshtExportar"), ctl<QLineEdit>("edtArquivoExportar"),
                 ctl<QLineEdit>("edtDiretorioExportar")}};
    for (const auto& [tab, file, folder] : tabs) {
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentWidget(tab);
        file->setText(path("Doze.pdf"));
        // Setting the file text alone counts the pages, which shows as 12.
        EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text().trimmed(), QString("12"));
        file->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(w->edtAtual, file);
        // F1 in a file field moves focus to the information group.
        QTest::keyClick(file, Qt::Key_F1);
        EXPECT_EQ(QApplication::focusWidget(), ctl<QGroupBox>("grpbxInformacoes"));
        file->setFocus(Qt::OtherFocusReason);
        // Return asks the shell to open the file. value() on an empty list gives an empty string,
        // so the check fails instead of reading out of range.
        QTest::keyClick(file, Qt::Key_Return);
        EXPECT_EQ(shell.files.value(shell.files.size() - 1), path("Doze.pdf"));
        folder->setText(saida());
        // The mouse passes over each field before the tooltip checks. Each tooltip must hold the
        // field's full text.
        QTest::mouseMove(folder);
        QTest::mouseMove(file);
        EXPECT_EQ(file->toolTip(), path("Doze.pdf"));
        EXPECT_EQ(folder->toolTip(), saida());
    }
}

} // namespace
