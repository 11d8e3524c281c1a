// The merge tab: its refusals and a merge of three files started from the window.

#include "MainWindowFixture.h"
#include "WaitingJob.h"
#include "core/files/FileInformation.h"
#include "core/jobs/Job.h"
#include "core/platform/AppPaths.h"
#include "core/platform/RunFolder.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/untAviso.h"
#include "ui/settings/untConfigurar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <atomic>
#include <set>

namespace {

using Principal = MainWindowTest;

// Four refusals are tried in order: a single file, a cancelled save, a name without the PDF
// extension, and a locked file whose password is refused. Each must stop before any job starts.
TEST_F(Principal, MergeRefusalsStopBeforeAnyJob)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), b = pdf("b.pdf");

    // One file: the "dois ou mais" message, no save dialog, focus to the add button.
    ctl<QListWidget>("lstbxArquivos")->addItem(a);
    // The file is added straight to the widget, so the button is enabled by hand to make the click
    // reach the handler's own one-file check.
    ctl<QPushButton>("btbtnSalvarPDF")->setEnabled(true);
    ctl<QPushButton>("btbtnSalvarPDF")->click();
    EXPECT_EQ(dialogs.messages().last(),
              QString("Informe dois ou mais arquivos PDFs para serem unidos !"));
    EXPECT_EQ(dialogs.count("save"), 0);
    EXPECT_EQ(QApplication::focusWidget(), ctl<QPushButton>("btbtnIncluirPDF"));

    // With two files, the checks that follow are the ones concerning the output file.
    ctl<QListWidget>("lstbxArquivos")->addItem(b);
    // Save dialog cancelled: the output box keeps its text.
    ctl<QLineEdit>("edtArquivofinal")->setText("/antes/saida.pdf");
    // An empty answer is how the save dialog reports Cancelar.
    dialogs.saveAnswers = {QString()};
    ctl<QPushButton>("btbtnSalvarPDF")->click();
    EXPECT_EQ(dialogs.messages().last(), QString("Informe o arquivo final PDF !"));
    EXPECT_EQ(ctl<QLineEdit>("edtArquivofinal")->text(), QString("/antes/saida.pdf"));

    // A name without ".pdf": the box is cleared and nothing starts.
    dialogs.saveAnswers = {arquivo("saida.txt")};
    ctl<QPushButton>("btbtnSalvarPDF")->click();
    EXPECT_EQ(ctl<QLineEdit>("edtArquivofinal")->text(), QString());
    EXPECT_EQ(dialogs.messages().last(), QString("Informe o nome do arquivo PDF destino !"));

    // A locked file whose password is not given: the ALERTA message names it; no job, no
    // progress window.
    fixtures::makeLockedPdf(b, arquivo("trancado.pdf"));
    ctl<QListWidget>("lstbxArquivos")->addItem(arquivo("trancado.pdf"));
    dialogs.saveAnswers = {arquivo("Saida.PDF")};
    dialogs.secretAnswers = {std::nullopt};
    ctl<QPushButton>("btbtnSalvarPDF")->click();
    // The upper-case ".PDF" name passes the extension check and is written to the box, so the
    // refusal that follows comes only from the lock.
    EXPECT_EQ(ctl<QLineEdit>("edtArquivofinal")->text(), arquivo("Saida.PDF"));
    EXPECT_EQ(dialogs.shown.back().title, QString("ALERTA"));
    EXPECT_TRUE(dialogs.messages().last().contains(arquivo("trancado.pdf") + " está bloqueado"));
    // None of these may exist after the refusal: no running job, no progress window, no output
    // file.
    EXPECT_FALSE(JobRunner::isBusy());
    EXPECT_FALSE(w->frmAviso);
    EXPECT_FALSE(QFile::exists(arquivo("Saida.PDF")));
}

TEST_F(Principal, MergeOfThreeFilesFromTheWindow)
{
    criar();
    mostrar();
    // The files have 2, 1 and 3 pages, which total 6.
    const QString a = pdf("alfa.pdf", 2), b = pdf("beta.pdf", 1), c = pdf("gama.pdf", 3);
    dialogs.openAnswers = {{a, b, c}};
    ctl<QPushButton>("btbtnIncluirPDF")->click();
    EXPECT_EQ(ctl<QLabel>("stctxtlblTotal")->text(), QString("3 arquivos a serem unidos"));
    ASSERT_TRUE(ctl<QPushButton>("btbtnSalvarPDF")->isEnabled());
    // Order: gama first.
    FileListPanel::setItemIndex(ctl<QListWidget>("lstbxArquivos"), 2);
    ctl<QToolButton>("spdbtnSubir")->click();
    ctl<QToolButton>("spdbtnSubir")->click();
    ASSERT_EQ(itens(ctl<QListWidget>("lstbxArquivos")), QStringList({c, a, b}));

    ctl<QCheckBox>("chckbxUnircomPDFA")->setChecked(false);
    // The accent and the space in the name check that such paths survive all the way to the
    // output.
    const QString out = arquivo("saída unida.pdf");
    dialogs.saveAnswers = {out};
    ctl<QPushButton>("btbtnSalvarPDF")->click();
    EXPECT_EQ(ctl<QLineEdit>("edtArquivofinal")->text(), out);
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
    // A short wait lets the end-of-job steps queued after the runner goes idle run: the message
    // and the folder opening.
    QTest::qWait(20);

    EXPECT_EQ(dialogs.messages().last(),
              QString("Processamento concluído.\nSempre verifique os arquivos gerados antes de "
                      "utilizá-los!\nO Arquivo final foi salvo como :\n") +
                  out);
    // The output's folder is opened exactly once, with a trailing slash.
    EXPECT_EQ(shell.folders, QStringList{QDir(files.path()).absolutePath() + "/"});
    EXPECT_EQ(fixtures::pdfinfoPages(out), 6);
    const QString text = fixtures::pdfText(out);
    // In the text, gama's last page comes before alfa's first, and alfa's last comes before beta's
    // first. This matches the order c, a, b.
    EXPECT_LT(text.indexOf("gama pagina 3"), text.indexOf("alfa pagina 1"));
    EXPECT_LT(text.indexOf("alfa pagina 2"), text.indexOf("beta pagina 1"));
    EXPECT_TRUE(fixtures::qpdfCheck(out));
    // The window is restored afterwards: the add button is back on, no progress window remains,
    // and no override cursor is left.
    EXPECT_TRUE(ctl<QPushButton>("btbtnIncluirPDF")->isEnabled());
    EXPECT_FALSE(w->frmAviso);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
