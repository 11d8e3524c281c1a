// The main window's keyboard: Ctrl+V pastes into the current tab, Alt + digit selects a tab,
// Alt + letter presses the control with that access key, each key unique on its tab.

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
#include <QKeySequence>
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
#include <map>
#include <set>

namespace {

using Principal = MainWindowTest;

// Each case empties the merge list, puts a and b on the clipboard and sends V with the case's
// modifiers. Only plain Ctrl should paste; adding Shift or Alt, or using no modifier, must leave
// the list empty.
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
        // The key goes to the description label rather than to an editor, so the shortcut has to
        // work from any widget on the tab, not only from the list.
        QTest::keyClick(ctl<QLabel>("stctxtDescricaoUNIR"), Qt::Key_V, c.mods);
        // The streamed modifier value identifies the failing case, because the struct has no name
        // field.
        EXPECT_EQ(ctl<QListWidget>("lstbxArquivos")->count(), c.pastes ? 2 : 0) << int(c.mods);
    }
    // This is read after the last case, which pasted nothing. The text expected is therefore the
    // one left by the first case's paste of two files.
    EXPECT_EQ(ctl<QLabel>("stctxtlblTotal")->text(), QString("2 arquivos a serem unidos"));
}

// The clipboard holds a JPEG followed by a PDF. Each list tab keeps only the kind it accepts: the
// PDF tabs take a, and the JPG tab takes foto. No item ends up selected. Every start button is
// enabled except the merge button, which stays off with a single file.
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
        // This is a vector because the signing tab has two start buttons, and both must follow the
        // same rule.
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
        // Sent to whatever holds focus after the tab change, as a user's keypress would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(itens(c.list), c.expected);
        EXPECT_EQ(FileListPanel::itemIndex(c.list), -1);
        // For example, tab 0 with one file expects the start button off, while tab 3 with one file
        // expects it on.
        const bool mergeNeedsTwo = c.tab == 0;
        for (QPushButton* s : c.starts)
            EXPECT_EQ(s->isEnabled(), !mergeNeedsTwo);
    }
    // Tabs 1 and 2: the first PDF goes into the file edit.
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(1);
    // Here the JPEG is skipped and the first PDF fills the split tab's edit. Because the edit is
    // read-only, its text can only have come from the paste.
    copiar({foto, a});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ctl<QLineEdit>("edtArquivoDividir")->text(), a);
    EXPECT_TRUE(ctl<QLineEdit>("edtArquivoDividir")->isReadOnly());
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(2);
    // No new copy is made before this paste, so the export tab reuses the clipboard that was
    // filled for tab 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ctl<QLineEdit>("edtArquivoExportar")->text(), a);
}

// The clipboard carries the file a and the text "segredo". With focus in the password field, one
// Ctrl+V must both list the file on the protect tab and let the field insert the text.
TEST_F(Principal, CtrlVInPasswordFieldPastesFilesAndLetsTheFieldPasteText)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf");
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(4);
    ctl<QLineEdit>("mskdtSenha")->setFocus();
    // Focus may arrive only once the window is active. Waiting for it keeps the key press from
    // landing on another widget.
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
    // The waiting job keeps the runner busy until liberar is set further down, so the lists stay
    // locked while the paste is tried.
    ASSERT_TRUE(w->iniciarJob(new JobEspera(*w, liberar, false)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !ctl<QListWidget>("lstbxArquivos")->isEnabled(); }, 10000));
    copiar({pdf("b.pdf"), pdf("c.pdf")});
    QTest::keyClick(ctl<QTabWidget>("pgcntrlPrincipal"), Qt::Key_V, Qt::ControlModifier);
    // The locked list keeps its single file, and the two files on the clipboard are dropped.
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivos")), QStringList{a});
    EXPECT_FALSE(ctl<QPushButton>("btbtnSalvarPDF")->isEnabled());
    // Releasing the job and waiting for the runner to go idle keeps the job from outliving the
    // test.
    liberar = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 10000));
}

// Before each press, the page count label is filled from f, and the tab change must reset it to
// the placeholder. Digits run downward so that every press moves to a different tab. Starting on
// tab 0, Alt+7 selects index 6, then Alt+6 selects 5, and so on. Going upward would begin with
// Alt+1 on the tab that is already current.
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

// Every access key reachable while tab `index` is shown: the window's own (top bar, exit
// button, tab captions) and the captioned controls of that tab, read from the widgets
// themselves. Returns one line per key held by more than one control.
QStringList teclasRepetidas(TfrmPrincipal& w, int index)
{
    auto* abas = controle<QTabWidget>(&w, "pgcntrlPrincipal");
    std::map<int, QStringList> donos;
    const auto anotar = [&](const QString& caption) {
        // mnemonic() gives Alt plus the letter after the ampersand, or an empty sequence when
        // there is none. key() drops the modifier. For example, "&Sair" files under Qt::Key_S,
        // which prints back as "S".
        const QKeySequence tecla = QKeySequence::mnemonic(caption);
        if (!tecla.isEmpty())
            donos[tecla[0].key()] << caption;
    };
    // Tab captions are collected on every tab because the tab bar stays visible whichever page is
    // shown.
    for (int i = 0; i < abas->count(); ++i)
        anotar(abas->tabText(i));
    for (QWidget* c : w.findChildren<QWidget*>()) {
        bool emOutraAba = false;
        // A widget is skipped only if it lies under some other tab's page. Widgets outside every
        // page, such as the top bar and the exit button, are counted on each tab.
        for (int i = 0; i < abas->count(); ++i)
            emOutraAba |= i != index && abas->widget(i)->isAncestorOf(c);
        if (emOutraAba)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            anotar(b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(c))
            anotar(g->title());
        else if (auto* l = qobject_cast<QLabel*>(c); l && l->buddy())
            anotar(l->text());
    }
    QStringList repetidas;
    // The map is ordered by key code, so the lines come out by letter.
    for (auto& [tecla, legendas] : donos) {
        legendas.sort(); // in a fixed order, whatever the order of the widgets' tree
        if (legendas.size() > 1)
            repetidas << QStringLiteral("aba %1, Alt+%2: %3")
                             .arg(index + 1)
                             .arg(QKeySequence(tecla).toString(), legendas.join(" / "));
    }
    return repetidas;
}

// The walker reads captions from the widget tree, so the window is created but never shown.
TEST_F(Principal, AccessKeysAreUniqueOnEveryTab)
{
    criar();
    auto* abas = ctl<QTabWidget>("pgcntrlPrincipal");
    for (int i = 0; i < abas->count(); ++i)
        EXPECT_EQ(teclasRepetidas(*w, i), QStringList()) << i;

    // The walker sees what it is meant to: a second S on the merge tab, not on the others.
    new QPushButton(QStringLiteral("&Subir de novo"), abas->widget(0));
    // The new S collides with the exit button's "&Sair", which is counted on every tab. The new
    // button sits under page 0, so tab 1 reports nothing.
    EXPECT_EQ(teclasRepetidas(*w, 0), QStringList("aba 1, Alt+S: &Sair / &Subir de novo"));
    EXPECT_EQ(teclasRepetidas(*w, 1), QStringList());
}

TEST_F(Principal, AltLetterPressesTheControlOfThatLetter)
{
    criar();
    mostrar();
    // Tab 0: Alt+S asks to leave, Alt+B moves the selected file up.
    auto* lista = ctl<QListWidget>("lstbxArquivos");
    lista->addItems({arquivo("a.pdf"), arquivo("b.pdf")});
    FileListPanel::setItemIndex(lista, 1);
    // The single queued answer is "no" to the exit question, so the window stays open and the list
    // is untouched.
    dialogs.answers = {false};
    QTest::keyClick(lista, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(dialogs.count("question"), 1);
    EXPECT_EQ(dialogs.shown.back().text, QString(" Deseja sair da aplicação ? "));
    EXPECT_EQ(itens(lista).first(), arquivo("a.pdf"));
    EXPECT_TRUE(w->isVisible());
    // Item 1 (b) is the one selected, so Alt+B moves it to the top.
    QTest::keyClick(lista, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(itens(lista).first(), arquivo("b.pdf"));

    // The controls that lost a shared letter answer to their new one, and only they.
    const struct
    {
        int tab;
        Qt::Key key;
        const char* button;
    } casos[] = {
        {1, Qt::Key_D, "btbtnDiretorioDividir"},
        {1, Qt::Key_R, "btbtnAlternarTipoDividir"},
        {1, Qt::Key_A, "btbtnDividir"},
        {3, Qt::Key_O, "btbtnOtimizar"},
        {5, Qt::Key_P, "btbtnVerificarAssinados"},
        {6, Qt::Key_O, "btbtnSalvarPDFJPG"},
        {6, Qt::Key_B, "spdbtnSubirJPG"},
        // The PDF/A boxes, far down the tab order, answer to Alt+F.
        {0, Qt::Key_F, "chckbxUnircomPDFA"},
        {1, Qt::Key_F, "chckbxDividircomPDFA"},
        {3, Qt::Key_F, "chckbxCompactarcomPDFA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.button);
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(c.tab);
        // The button is enabled first because a disabled button ignores its access key. Some start
        // buttons are off until input exists.
        ctl<QAbstractButton>(c.button)->setEnabled(true);
        // QSignalSpy can be neither copied nor moved, so each spy is held by unique_ptr inside the
        // vector.
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
        for (QAbstractButton* b :
             ctl<QTabWidget>("pgcntrlPrincipal")->currentWidget()->findChildren<QAbstractButton*>())
            spies.emplace_back(b->objectName(),
                               std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
        // A button that opens a folder dialog gets an empty answer, which cancels it. The answers
        // are cleared after the case so nothing leaks into the next one.
        dialogs.folderAnswers = {QString()};
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        for (const auto& [nome, spy] : spies)
            EXPECT_EQ(spy->count(), nome == QLatin1String(c.button) ? 1 : 0) << nome.toStdString();
        dialogs.folderAnswers.clear();
    }

    // Alt+C opens the settings on every tab; a second "&Configurações" keeps the one window.
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(w->frmConfigurar);
    // The second open, through the button, must reuse the same settings window instead of creating
    // another.
    TfrmConfigurar* first = w->frmConfigurar;
    ctl<QPushButton>("btbtnConfigurar")->click();
    EXPECT_EQ(w->frmConfigurar, first);
}

} // namespace
