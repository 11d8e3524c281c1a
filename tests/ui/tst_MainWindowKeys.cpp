// The main window's keyboard: Ctrl+V pastes into the current tab, Alt + digit selects a tab,
// Alt + letter presses the first enabled control with that accelerator.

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

TEST_F(Principal, CtrlVOnlyWithControlAlone)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), b = pdf("b.pdf");
    const struct
    {
        Qt::KeyboardModifiers mods;
        bool pastes;
    } casos[] = {{Qt::ControlModifier, true},
                 {Qt::ControlModifier | Qt::ShiftModifier, false},
                 {Qt::ControlModifier | Qt::AltModifier, false},
                 {Qt::NoModifier, false}};
    for (const auto& c : casos) {
        ctl<QListWidget>("lstbxArquivos")->clear();
        copiar({a, b});
        QTest::keyClick(ctl<QLabel>("stctxtDescricaoUNIR"), Qt::Key_V, c.mods);
        EXPECT_EQ(ctl<QListWidget>("lstbxArquivos")->count(), c.pastes ? 2 : 0) << int(c.mods);
    }
    EXPECT_EQ(ctl<QLabel>("stctxtlblTotal")->text(), QString("2 arquivos a serem unidos"));
}

TEST_F(Principal, CtrlVDispatchedByTab)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), foto = outro("foto.jpeg");
    const struct
    {
        int tab;
        QListWidget* list;
        QStringList expected;
        QString label;
        std::vector<QPushButton*> starts;
    } casos[] = {
        {0,
         ctl<QListWidget>("lstbxArquivos"),
         {a},
         "1 arquivo selecionado",
         {ctl<QPushButton>("btbtnSalvarPDF")}},
        {3,
         ctl<QListWidget>("lstbxArquivosOtimizar"),
         {a},
         "1 arquivo a ser otimizado",
         {ctl<QPushButton>("btbtnOtimizar")}},
        {4,
         ctl<QListWidget>("lstbxArquivosProteger"),
         {a},
         "1 arquivo a ser protegido",
         {ctl<QPushButton>("btbtnProteger")}},
        {5,
         ctl<QListWidget>("lstbxArquivosAssinar"),
         {a},
         "1 arquivo a ser assinado/verificado",
         {ctl<QPushButton>("btbtnAssinar"), ctl<QPushButton>("btbtnVerificarAssinados")}},
        {6,
         ctl<QListWidget>("lstbxArquivosJPG"),
         {foto},
         "1 arquivo a ser unido",
         {ctl<QPushButton>("btbtnSalvarPDFJPG")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tab);
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(c.tab);
        copiar({foto, a});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(itens(c.list), c.expected);
        EXPECT_EQ(FileListPanel::itemIndex(c.list), -1);
        const bool mergeNeedsTwo = c.tab == 0;
        for (QPushButton* s : c.starts)
            EXPECT_EQ(s->isEnabled(), !mergeNeedsTwo);
    }
    // Tabs 1 and 2: the first PDF goes into the file edit.
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(1);
    copiar({foto, a});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ctl<QLineEdit>("edtArquivoDividir")->text(), a);
    EXPECT_TRUE(ctl<QLineEdit>("edtArquivoDividir")->isReadOnly());
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ctl<QLineEdit>("edtArquivoExportar")->text(), a);
}

TEST_F(Principal, CtrlVInPasswordFieldPastesFilesAndLetsTheFieldPasteText)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf");
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(4);
    ctl<QLineEdit>("mskdtSenha")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl<QLineEdit>("mskdtSenha")->hasFocus(); }, 2000));
    copiar({a}, "segredo");
    QTest::keyClick(ctl<QLineEdit>("mskdtSenha"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivosProteger")), QStringList{a});
    EXPECT_EQ(ctl<QLineEdit>("mskdtSenha")->text(), QString("segredo"));
    EXPECT_EQ(ctl<QLabel>("stctxtTotalProteger")->text(), QString("1 arquivo a ser protegido"));
}

TEST_F(Principal, CtrlVLeavesLockedListsAloneWhileAJobRuns)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf");
    ctl<QListWidget>("lstbxArquivos")->addItem(a);
    ASSERT_TRUE(w->iniciarJob(new JobEspera(*w, liberar, false)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !ctl<QListWidget>("lstbxArquivos")->isEnabled(); }, 10000));
    copiar({pdf("b.pdf"), pdf("c.pdf")});
    QTest::keyClick(ctl<QTabWidget>("pgcntrlPrincipal"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivos")), QStringList{a});
    EXPECT_FALSE(ctl<QPushButton>("btbtnSalvarPDF")->isEnabled());
    liberar = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 10000));
}

TEST_F(Principal, AltDigitsSelectTabsAndRunTheChange)
{
    criar();
    mostrar();
    const QString f = pdf("p.pdf");
    for (int digit = 7; digit >= 1; --digit) {
        w->PropriedadesArquivoPDF(f);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + digit), Qt::AltModifier);
        EXPECT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->currentIndex(), digit - 1);
        EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("______ Páginas"));
    }
    // Ctrl+Tab and Ctrl+Shift+Tab inside the page control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->currentIndex(), 0);
}

TEST_F(Principal, AltLetterPressesFirstEnabledControlInCreationOrder)
{
    criar();
    mostrar();
    // Tab 0: Alt+S asks to leave instead of moving the selected file up.
    ctl<QListWidget>("lstbxArquivos")->addItems({arquivo("a.pdf"), arquivo("b.pdf")});
    FileListPanel::setItemIndex(ctl<QListWidget>("lstbxArquivos"), 1);
    dialogs.answers = {false};
    QTest::keyClick(ctl<QListWidget>("lstbxArquivos"), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(dialogs.count("question"), 1);
    EXPECT_EQ(dialogs.shown.back().text, QString(" Deseja sair da aplicação ? "));
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivos")).first(), arquivo("a.pdf"));
    EXPECT_TRUE(w->isVisible());

    // Tab 0: Alt+D moves the selected file down (the only D there).
    FileListPanel::setItemIndex(ctl<QListWidget>("lstbxArquivos"), 0);
    QTest::keyClick(ctl<QListWidget>("lstbxArquivos"), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivos")).first(), arquivo("b.pdf"));

    // Tab 1: the folder button comes before "&Dividir Arquivo PDF" and the mode toggle.
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(1);
    QSignalSpy pasta(ctl<QPushButton>("btbtnDiretorioDividir"), &QPushButton::clicked);
    QSignalSpy dividir(ctl<QPushButton>("btbtnDividir"), &QPushButton::clicked);
    QSignalSpy alternar(ctl<QPushButton>("btbtnAlternarTipoDividir"), &QPushButton::clicked);
    dialogs.folderAnswers = {QString()};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(pasta.count(), 1);
    EXPECT_EQ(dividir.count() + alternar.count(), 0);
    // A disabled control is passed over: the next one with the letter is pressed.
    ctl<QPushButton>("btbtnDiretorioDividir")->setEnabled(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(alternar.count(), 1);
    EXPECT_EQ(dividir.count(), 0);
    ctl<QPushButton>("btbtnDiretorioDividir")->setEnabled(true);

    // Tab 5: A signs, P verifies (both start disabled: nothing pressed).
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(5);
    QSignalSpy provar(ctl<QPushButton>("btbtnVerificarAssinados"), &QPushButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(provar.count(), 0);
    ctl<QPushButton>("btbtnVerificarAssinados")->setEnabled(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(provar.count(), 1);

    // Tab 3: Alt+C opens the settings, not "&Converter Arquivos PDFs".
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(3);
    ctl<QPushButton>("btbtnOtimizar")->setEnabled(true);
    QSignalSpy converter(ctl<QPushButton>("btbtnOtimizar"), &QPushButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(converter.count(), 0);
    EXPECT_TRUE(w->frmConfigurar);
    // A second "&Configurações" keeps the one settings window.
    TfrmConfigurar* first = w->frmConfigurar;
    ctl<QPushButton>("btbtnConfigurar")->click();
    EXPECT_EQ(w->frmConfigurar, first);
}

} // namespace
