// The main window's file lists: every count-label text and start state per tab and action,
// the add, remove, move, preview and paste rules, the list events and the information panel.

#include "MainWindowFixture.h"
#include "core/settings/TDadosConfiguracao.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

using Listas = MainWindowTest;

// Groups the controls of one list tab, so the table-driven tests can run the same steps on every
// tab.
struct Aba
{
    // Page index in pgcntrlPrincipal, passed to setCurrentIndex before acting on the tab.
    int index;
    QListWidget* list;
    QPushButton* add;
    QPushButton* clear;
    QToolButton* remove;
    // Count label; the table checks its exact text after each action.
    QLabel* count;
    // Buttons whose enabled state must follow the list count; the signing tab has two, sign and
    // verify, and the others have one.
    std::vector<QPushButton*> starts;
};

// Looks every control up by object name on each call and returns the tabs in the order 0, 3, 4, 5,
// 6. Tabs 1 and 2 are left out because they have a file edit, not a list. For any tab above 0, its
// position in the vector is tab - 2.
std::vector<Aba> abas(TfrmPrincipal& w)
{
    return {
        {0,
         controle<QListWidget>(&w, "lstbxArquivos"),
         controle<QPushButton>(&w, "btbtnIncluirPDF"),
         controle<QPushButton>(&w, "btbtnLimpar"),
         controle<QToolButton>(&w, "spdbtnDeletar"),
         controle<QLabel>(&w, "stctxtlblTotal"),
         {controle<QPushButton>(&w, "btbtnSalvarPDF")}},
        {3,
         controle<QListWidget>(&w, "lstbxArquivosOtimizar"),
         controle<QPushButton>(&w, "btbtnIncluirPDFOtimizar"),
         controle<QPushButton>(&w, "btbtnLimparOtimizar"),
         controle<QToolButton>(&w, "spdbtnDeletarOtimizar"),
         controle<QLabel>(&w, "stctxtTotalOtimizado"),
         {controle<QPushButton>(&w, "btbtnOtimizar")}},
        {4,
         controle<QListWidget>(&w, "lstbxArquivosProteger"),
         controle<QPushButton>(&w, "btbtnIncluirPDFProteger"),
         controle<QPushButton>(&w, "btbtnLimparProteger"),
         controle<QToolButton>(&w, "spdbtnDeletarProteger"),
         controle<QLabel>(&w, "stctxtTotalProteger"),
         {controle<QPushButton>(&w, "btbtnProteger")}},
        {5,
         controle<QListWidget>(&w, "lstbxArquivosAssinar"),
         controle<QPushButton>(&w, "btbtnIncluirPDFAssinar"),
         controle<QPushButton>(&w, "btbtnLimparAssinar"),
         controle<QToolButton>(&w, "spdbtnDeletarAssinar"),
         controle<QLabel>(&w, "stctxtTotalAssinar"),
         {controle<QPushButton>(&w, "btbtnAssinar"),
          controle<QPushButton>(&w, "btbtnVerificarAssinados")}},
        {6,
         controle<QListWidget>(&w, "lstbxArquivosJPG"),
         controle<QPushButton>(&w, "btbtnIncluirJPG"),
         controle<QPushButton>(&w, "btbtnLimparJPG"),
         controle<QToolButton>(&w, "spdbtnDeletarJPG"),
         controle<QLabel>(&w, "stctxtTotalJPG"),
         {controle<QPushButton>(&w, "btbtnSalvarPDFJPG")}},
    };
}

// Which way the list is changed before the label and start buttons are checked.
enum class Acao
{
    Incluir,
    Colar,
    Remover,
    Limpar
};

// Expected label ("=" keeps the sentinel text) and start state after an action leaving
// `count` files, per tab. Written out, not computed.
struct Caso
{
    // Tab index as in Aba::index; kCasos only uses 0, 3, 4, 5 and 6.
    int tab;
    Acao acao;
    // Number of files the list must hold after the action, which is also how many files the step
    // feeds in. Every row uses 0, 1 or 2.
    int count;
    QString label;
    // Expected enabled state of every button in Aba::starts.
    bool start;
};

// clang-format off
const Caso kCasos[] = {
    {0, Acao::Incluir, 0, "Nenhum arquivo selecionado", false},
    {0, Acao::Incluir, 1, "1 arquivo selecionado", false},
    {0, Acao::Incluir, 2, "2 arquivos a serem unidos", true},
    {0, Acao::Colar, 0, "Nenhum arquivo selecionado", false},
    {0, Acao::Colar, 1, "1 arquivo selecionado", false},
    {0, Acao::Colar, 2, "2 arquivos a serem unidos", true},
    {0, Acao::Remover, 0, " Nenhum arquivo informado", false},
    {0, Acao::Remover, 1, "1 arquivo informado", false},
    {0, Acao::Remover, 2, "2 arquivos a serem unidos", true},
    {0, Acao::Limpar, 0, "Nenhum arquivo informado", false},
    {3, Acao::Incluir, 0, "=", false},
    {3, Acao::Incluir, 1, "1 arquivo a ser otimizado", true},
    {3, Acao::Incluir, 2, "2 arquivos a serem otimizados", true},
    {3, Acao::Colar, 0, "Nenhum arquivo selecionado", false},
    {3, Acao::Colar, 2, "2 arquivos a serem otimizados", true},
    {3, Acao::Remover, 0, "Nenhum arquivo selecionado", false},
    {3, Acao::Remover, 1, "1 arquivo a ser otimizado", true},
    {3, Acao::Limpar, 0, "Nenhum arquivo selecionado", false},
    {4, Acao::Incluir, 0, "=", false},
    {4, Acao::Incluir, 2, "2 arquivos a serem protegidos", true},
    {4, Acao::Colar, 1, "1 arquivo a ser protegido", true},
    {4, Acao::Colar, 0, "Nenhum arquivo selecionado", false},
    {4, Acao::Remover, 0, "Nenhum arquivo selecionado", false},
    {4, Acao::Remover, 2, "2 arquivos a serem protegidos", true},
    {4, Acao::Limpar, 0, "Nenhum arquivo selecionado", false},
    {5, Acao::Incluir, 0, "=", false},
    {5, Acao::Incluir, 1, "1 arquivo a ser assinado/verificado", true},
    {5, Acao::Incluir, 2, "2 arquivos a serem assinados/verificados", true},
    {5, Acao::Colar, 0, "Nenhum arquivo selecionado", false},
    {5, Acao::Colar, 1, "1 arquivo a ser assinado/verificado", true},
    {5, Acao::Remover, 0, "Nenhum arquivo selecionado", false},
    {5, Acao::Remover, 1, "1 arquivo a ser assinado", true},
    {5, Acao::Remover, 2, "2 arquivos a serem assinados", true},
    {5, Acao::Limpar, 0, "Nenhum arquivo selecionado", false},
    {6, Acao::Incluir, 0, "Nenhum arquivo selecionado", false},
    {6, Acao::Incluir, 1, "1 arquivo selecionado", true},
    {6, Acao::Incluir, 2, "2 arquivos a serem convertidos", true},
    {6, Acao::Colar, 0, "Nenhum arquivo selecionado", false},
    {6, Acao::Colar, 1, "1 arquivo a ser unido", true},
    {6, Acao::Colar, 2, "2 arquivos a serem unidos", true},
    {6, Acao::Remover, 0, " Nenhum arquivo informado", false},
    {6, Acao::Remover, 1, "1 arquivo informado", true},
    {6, Acao::Remover, 2, "2 arquivos a serem unidos", true},
    {6, Acao::Limpar, 0, "Nenhum arquivo informado", false},
};
// clang-format on

TEST_F(Listas, CountLabelAndStartButtonsForEveryTabActionAndCount)
{
    // Every case reuses one window, so each pass clears the list and resets the label and buttons
    // first.
    criar();
    mostrar();
    const QString pdfs[] = {pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf")};
    const QString jpgs[] = {outro("a.jpg"), outro("b.JPEG"), outro("c.jpg")};
    const QString estranho = outro("notas.txt");
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(testing::Message()
                     << "tab " << c.tab << " action " << int(c.acao) << " count " << c.count);
        // Finds the tab's controls by index. If no tab matches, it falls back to the merge tab.
        const Aba aba = [&] {
            for (const Aba& a : abas(*w))
                if (a.index == c.tab)
                    return a;
            return abas(*w).front();
        }();
        // The image tab needs JPG files so that they survive its extension filter; every other tab
        // takes PDFs.
        const QString* files = c.tab == 6 ? jpgs : pdfs;
        // The current page must be the case's tab, because paste and add act on the tab that is
        // shown.
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(c.tab);
        aba.list->clear();
        // The "=" sentinel shows whether the action wrote the label at all. On tabs 3, 4 and 5, an
        // add whose only file is dropped leaves it as "=".
        aba.count->setText("=");
        // The start buttons begin in the other state, so that each case shows a change.
        for (QPushButton* s : aba.starts)
            s->setEnabled(!c.start);
        // Takes the first c.count files; files[2] stays free as the extra item that Remover
        // deletes.
        QStringList chosen;
        for (int i = 0; i < c.count; ++i)
            chosen << files[i];
        switch (c.acao) {
        case Acao::Incluir:
            // With a count of 0, the dialog still answers, but with a .txt file that the filter
            // drops. This tests an add that yields no files, as opposed to a cancel.
            dialogs.openAnswers = {c.count ? chosen : QStringList{estranho}};
            aba.add->click();
            break;
        case Acao::Colar:
            // A count of 0 pastes only the .txt file, so the paste runs but matches nothing.
            copiar(c.count ? chosen : QStringList{estranho});
            QTest::keyClick(aba.list, Qt::Key_V, Qt::ControlModifier);
            break;
        case Acao::Remover:
            // Remover builds count + 1 items and selects the last one before removing it. For
            // example, with a count of 2 the list holds a, b, c, c is selected and removed, and a
            // and b are left.
            aba.list->addItems(chosen);
            aba.list->addItem(files[2]);
            FileListPanel::setItemIndex(aba.list, aba.list->count() - 1);
            aba.remove->click();
            break;
        case Acao::Limpar:
            // Limpar always starts from two files, so the clear must take the count from 2 to 0.
            aba.list->addItems({files[0], files[1]});
            aba.clear->click();
            break;
        }
        // The count is checked first, so that a wrong label can be told apart from a wrong number
        // of items.
        EXPECT_EQ(aba.list->count(), c.count);
        EXPECT_EQ(aba.count->text(), c.label);
        for (QPushButton* s : aba.starts)
            EXPECT_EQ(s->isEnabled(), c.start);
    }
}

// For each list tab, checks the open-dialog filter, the extension filtering and the message on
// cancel.
TEST_F(Listas, AddUsesTheTabsFileTypesAndCancelMessage)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), maiusculo = pdf("B.PDF");
    const QString pdfx = outro("c.pdfx"), semExt = outro("semextensao"), foto = outro("f.jpg");
    const struct
    {
        int tab;
        QString filter;
        QString cancel;
        QStringList added;
    } casos[] = {
        {0, "Arquivos PDF (*.pdf)", "Informe os arquivos PDFs !", {a, maiusculo, a}},
        {3, "Arquivos PDF (*.pdf)", "Informe o(s) arquivo(s) PDF !", {a, maiusculo, a}},
        {4, "Arquivos PDF (*.pdf)", "Informe o(s) arquivo(s) PDF !", {a, maiusculo, a}},
        {5, "Arquivos PDF (*.pdf)", "Informe o(s) arquivo(s) PDF !", {a, maiusculo, a}},
        {6, "Arquivos JPG (*.jpg);;Arquivos JPEG (*.jpeg)", "Informe os arquivos JPGs !", {foto}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tab);
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(c.tab);
        // Maps a tab to its abas() position. For example, tab 5 gives 5 - 2 = 3, the signing
        // entry, and tab 0 gives 0.
        const Aba aba = abas(*w)[c.tab == 0 ? 0 : c.tab - 2];
        // The same file twice stays twice; wrong extensions are dropped silently.
        dialogs.openAnswers = {{a, pdfx, maiusculo, semExt, foto, a}};
        const int before = dialogs.count("message");
        aba.add->click();
        // The last dialog shown must be the open dialog, and its text is the filter string.
        EXPECT_EQ(dialogs.shown.back().kind, QString("open"));
        EXPECT_EQ(dialogs.shown.back().text, c.filter);
        // Dropping files shows no message, so the message count stays where it was.
        EXPECT_EQ(dialogs.count("message"), before);
        EXPECT_EQ(itens(aba.list), c.added);
        // After the add, the first item is selected, the focus is on the list and the panel title
        // names that first file.
        EXPECT_EQ(FileListPanel::itemIndex(aba.list), 0);
        EXPECT_EQ(QApplication::focusWidget(), aba.list);
        EXPECT_TRUE(ctl<QGroupBox>("grpbxInformacoes")
                        ->title()
                        .endsWith(QFileInfo(c.added.first()).fileName()));

        // Cancelled: the message, and the count is evaluated again (a second add appends).
        dialogs.openAnswers = {QStringList()};
        aba.add->click();
        EXPECT_EQ(dialogs.messages().last(), c.cancel);
        // The list is unchanged by the cancel, so the items from the first add stay.
        EXPECT_EQ(itens(aba.list), c.added);
    }
    // Adding to one list leaves the other tabs' start buttons alone.
    ctl<QPushButton>("btbtnLimpar")->click();
    EXPECT_FALSE(ctl<QPushButton>("btbtnSalvarPDF")->isEnabled());
    EXPECT_TRUE(ctl<QPushButton>("btbtnOtimizar")->isEnabled());
}

TEST_F(Listas, FilesGivenAtStartJoinTheCurrentTabsList)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), b = pdf("B.PDF"), foto = outro("f.jpg");
    // At start the merge tab is open: its list takes the PDFs, in order, and the count and the
    // start button follow.
    ASSERT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->currentIndex(), 0);
    // On the merge tab, f.jpg is dropped and a and B.PDF are kept in the order given.
    w->receberArquivos({a, foto, b});
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivos")), (QStringList{a, b}));
    EXPECT_EQ(FileListPanel::itemIndex(ctl<QListWidget>("lstbxArquivos")), 0);
    EXPECT_TRUE(ctl<QPushButton>("btbtnSalvarPDF")->isEnabled());
    EXPECT_TRUE(ctl<QGroupBox>("grpbxInformacoes")->title().endsWith("a.pdf"));

    // Another list tab takes them itself; the split tab, which has no list, hands them to the
    // merge list.
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(3);
    w->receberArquivos({b});
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivosOtimizar")), QStringList{b});
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(6);
    w->receberArquivos({a, foto});
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivosJPG")), QStringList{foto});
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(1);
    w->receberArquivos({b});
    // From the split tab, the window switches to the merge tab, and b is appended after the a and
    // b added earlier.
    EXPECT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->currentIndex(), 0);
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivos")), (QStringList{a, b, b}));
    // Dropping the JPGs in this test never raises a message dialog.
    EXPECT_EQ(dialogs.count("message"), 0);
}

// After a removal, the selection stays on the same index, or moves to the new last item if the
// index is now past the end.
TEST_F(Listas, RemoveSelectsTheItemNowAtTheIndexOrTheLast)
{
    criar();
    const QStringList tres{arquivo("1.pdf"), arquivo("2.pdf"), arquivo("3.pdf")};
    const struct
    {
        int selected;
        QStringList remaining;
        int selectedAfter;
    } casos[] = {
        {0, {tres[1], tres[2]}, 0},
        {1, {tres[0], tres[2]}, 1},
        {2, {tres[0], tres[1]}, 1},
        {-1, tres, -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.selected);
        // Each case starts again from the same three files.
        ctl<QListWidget>("lstbxArquivosProteger")->clear();
        ctl<QListWidget>("lstbxArquivosProteger")->addItems(tres);
        FileListPanel::setItemIndex(ctl<QListWidget>("lstbxArquivosProteger"), c.selected);
        ctl<QToolButton>("spdbtnDeletarProteger")->click();
        EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivosProteger")), c.remaining);
        EXPECT_EQ(FileListPanel::itemIndex(ctl<QListWidget>("lstbxArquivosProteger")),
                  c.selectedAfter);
    }
}

// Moving swaps the selected item with its neighbour, and the selection follows the moved item.
TEST_F(Listas, MoveUpAndDownOnMergeAndImages)
{
    criar();
    const QStringList abc{arquivo("a.jpg"), arquivo("b.jpg"), arquivo("c.jpg")};
    const struct
    {
        bool jpg;
        bool up;
        int selected;
        QStringList order;
        int selectedAfter;
    } casos[] = {
        {false, true, 1, {abc[1], abc[0], abc[2]}, 0},
        {false, true, 0, abc, 0},
        {false, false, 1, {abc[0], abc[2], abc[1]}, 2},
        {false, false, 2, abc, 2},
        {false, true, -1, abc, -1},
        {true, false, -1, abc, -1},
        {true, true, 2, {abc[0], abc[2], abc[1]}, 1},
        {true, false, 0, {abc[1], abc[0], abc[2]}, 1},
    };
    for (const auto& c : casos) {
        QListWidget* list =
            c.jpg ? ctl<QListWidget>("lstbxArquivosJPG") : ctl<QListWidget>("lstbxArquivos");
        list->clear();
        list->addItems(abc);
        FileListPanel::setItemIndex(list, c.selected);
        // The label is read before the click so that the check at the end can show a move leaves
        // it alone.
        const QString label =
            (c.jpg ? ctl<QLabel>("stctxtTotalJPG") : ctl<QLabel>("stctxtlblTotal"))->text();
        QToolButton* b =
            c.jpg
                ? (c.up ? ctl<QToolButton>("spdbtnSubirJPG") : ctl<QToolButton>("spdbtnDescerJPG"))
                : (c.up ? ctl<QToolButton>("spdbtnSubir") : ctl<QToolButton>("spdbtnDescer"));
        b->click();
        EXPECT_EQ(itens(list), c.order) << c.jpg << c.up << c.selected;
        EXPECT_EQ(FileListPanel::itemIndex(list), c.selectedAfter);
        EXPECT_EQ((c.jpg ? ctl<QLabel>("stctxtTotalJPG") : ctl<QLabel>("stctxtlblTotal"))->text(),
                  label);
    }
}

TEST_F(Listas, PreviewDoubleClickAndListKeys)
{
    criar();
    mostrar();
    // The numbers are matched later: 4 pages for a.pdf and "2 KBs" for the image.
    const QString a = pdf("a.pdf", 4), foto = outro("foto.jpg", 2560);
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(6);
    ctl<QListWidget>("lstbxArquivosJPG")->addItems({foto, a});

    // Nothing selected: preview, double click and the keys do nothing.
    ctl<QToolButton>("spdbtnVisualizarJPG")->click();
    // The double-click handler is called directly on the image tab's panel rather than through a
    // mouse event.
    w->painelDaLista(ListTab::UnirJPG)->lstbxArquivosDblClick();
    ctl<QListWidget>("lstbxArquivosJPG")->setFocus();
    for (int key : {Qt::Key_Delete, Qt::Key_Return, Qt::Key_F1})
        QTest::keyClick(ctl<QListWidget>("lstbxArquivosJPG"), Qt::Key(key));
    EXPECT_TRUE(shell.files.isEmpty());
    EXPECT_EQ(ctl<QListWidget>("lstbxArquivosJPG")->count(), 2);
    // The size label keeps its placeholder, so the panel was not filled.
    EXPECT_EQ(ctl<QLabel>("stctxtTamanhoKBs")->text(), QString("______ KBs"));

    // Preview: panel, shell, focus back to the list.
    FileListPanel::setItemIndex(ctl<QListWidget>("lstbxArquivosJPG"), 0);
    ctl<QToolButton>("spdbtnVisualizarJPG")->click();
    // The preview hands exactly the selected file to the shell.
    EXPECT_EQ(shell.files, QStringList{foto});
    EXPECT_EQ(ctl<QLabel>("stctxtTamanhoKBs")->text(), QString("2 KBs"));
    // A JPG has no page count, so the pages label reads "Não se aplica".
    EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("Não se aplica"));
    EXPECT_EQ(QApplication::focusWidget(), ctl<QListWidget>("lstbxArquivosJPG"));

    // Arrow key: the key release fills the panel from the newly selected file.
    QTest::keyClick(ctl<QListWidget>("lstbxArquivosJPG"), Qt::Key_Down);
    EXPECT_EQ(FileListPanel::itemIndex(ctl<QListWidget>("lstbxArquivosJPG")), 1);
    // The pages label now shows a.pdf's 4 pages, which confirms that the panel was refilled from
    // item 1.
    EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("4"));
    // Enter previews, F1 goes into the panel, leaving the panel comes back to the list.
    QTest::keyClick(ctl<QListWidget>("lstbxArquivosJPG"), Qt::Key_Return);
    EXPECT_EQ(shell.files.last(), a);
    QTest::keyClick(ctl<QListWidget>("lstbxArquivosJPG"), Qt::Key_F1);
    EXPECT_EQ(QApplication::focusWidget(), ctl<QGroupBox>("grpbxInformacoes"));
    QTest::keyClick(ctl<QGroupBox>("grpbxInformacoes"), Qt::Key_Tab);
    // Tab inside the group box moves on to the size caption label.
    EXPECT_EQ(QApplication::focusWidget(), ctl<QLabel>("stctxtRotuloTamanho"));
    // Giving the focus to another control after the panel makes the focus land back on the list.
    ctl<QPushButton>("btbtnIncluirJPG")->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), ctl<QListWidget>("lstbxArquivosJPG"));
    // Delete removes the selected file.
    QTest::keyClick(ctl<QListWidget>("lstbxArquivosJPG"), Qt::Key_Delete);
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivosJPG")), QStringList{foto});
    // With one file left, the image tab's label reads "1 arquivo informado".
    EXPECT_EQ(ctl<QLabel>("stctxtTotalJPG")->text(), QString("1 arquivo informado"));
    // Double click: panel and shell, without handing the focus back.
    ctl<QPushButton>("btbtnIncluirJPG")->setFocus();
    FileListPanel::setItemIndex(ctl<QListWidget>("lstbxArquivosJPG"), 0);
    w->painelDaLista(ListTab::UnirJPG)->lstbxArquivosDblClick();
    EXPECT_EQ(shell.files.last(), foto);
    EXPECT_EQ(QApplication::focusWidget(), ctl<QPushButton>("btbtnIncluirJPG"));
}

// The list's tooltip is set when the list gets the focus, and is empty while the list has no
// items.
TEST_F(Listas, EnteringAListShowsItsHintOnlyWithItems)
{
    criar();
    mostrar();
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(3);
    ctl<QListWidget>("lstbxArquivosOtimizar")->setFocus();
    EXPECT_EQ(ctl<QListWidget>("lstbxArquivosOtimizar")->toolTip(), QString());
    // Focusing a list also makes it the window's current list.
    EXPECT_EQ(w->lstbxAtual, ctl<QListWidget>("lstbxArquivosOtimizar"));
    // The focus is moved away first, so that the next setFocus is a new entry into the list.
    ctl<QPushButton>("btbtnIncluirPDFOtimizar")->setFocus();
    ctl<QListWidget>("lstbxArquivosOtimizar")->addItem(arquivo("a.pdf"));
    ctl<QListWidget>("lstbxArquivosOtimizar")->setFocus();
    EXPECT_EQ(ctl<QListWidget>("lstbxArquivosOtimizar")->toolTip(),
              QString("Clique duas vezes sobre o arquivo para visualizá-lo"));
}

TEST_F(Listas, PasteRules)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), b = pdf("b.pdf"), foto = outro("foto.jpg");
    const QString txt = outro("leia.txt");
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(3);
    ctl<QListWidget>("lstbxArquivosOtimizar")->addItems({a, b});
    // The count is brought up to date by hand, because addItems alone does not update the label or
    // the start button.
    w->painelDaLista(ListTab::Otimizar)->atualizarContagem(ListAction::Add);

    // A text only: the list stays.
    copiar({}, "um texto qualquer");
    // A text without files is reported as not pasted and leaves the two items.
    EXPECT_FALSE(w->painelDaLista(ListTab::Otimizar)->copiaAreaTransferencia());
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivosOtimizar")), QStringList({a, b}));
    // Only files that do not match: the list is emptied and reset as for zero files.
    copiar({foto, txt});
    // The key goes to whichever widget has the focus, so the current tab decides where the paste
    // lands.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ctl<QListWidget>("lstbxArquivosOtimizar")->count(), 0);
    EXPECT_EQ(ctl<QLabel>("stctxtTotalOtimizado")->text(), QString("Nenhum arquivo selecionado"));
    EXPECT_FALSE(ctl<QPushButton>("btbtnOtimizar")->isEnabled());
    // The panel is not touched by a paste into a list.
    w->PropriedadesArquivoPDF(foto);
    copiar({b, a});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    // The paste replaces the list with the clipboard files in the clipboard's order.
    EXPECT_EQ(itens(ctl<QListWidget>("lstbxArquivosOtimizar")), QStringList({b, a}));
    EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("Não se aplica"));

    // File edit of the split tab: the first PDF; none leaves the edit empty.
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(1);
    copiar({foto, txt, b, a});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    // Of the four files on the clipboard, the edit takes the first PDF, b, and skips the JPG and
    // the text file.
    EXPECT_EQ(ctl<QLineEdit>("edtArquivoDividir")->text(), b);
    // The edit stays read-only after a paste.
    EXPECT_TRUE(ctl<QLineEdit>("edtArquivoDividir")->isReadOnly());
    EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("1")); // its change handling ran
    copiar({foto});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    // A clipboard without a PDF empties the edit.
    EXPECT_EQ(ctl<QLineEdit>("edtArquivoDividir")->text(), QString());
    EXPECT_TRUE(ctl<QLineEdit>("edtArquivoDividir")->isReadOnly());
}

TEST_F(Listas, PreviewOfTheSplitAndExportFiles)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf", 3);
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(1);
    // With an empty edit, nothing is handed to the shell.
    ctl<QToolButton>("spdbtnVisualizarDividir")->click();
    EXPECT_TRUE(shell.files.isEmpty());
    ctl<QLineEdit>("edtArquivoDividir")->setText(a);
    // The "?" sentinel shows that the preview refilled the pages label from the file.
    ctl<QLabel>("stctxtTotalPaginas")->setText("?");
    ctl<QToolButton>("spdbtnVisualizarDividir")->click();
    EXPECT_EQ(shell.files, QStringList{a});
    EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("3"));
    // After the preview, the focus returns to the edit.
    EXPECT_EQ(QApplication::focusWidget(), ctl<QLineEdit>("edtArquivoDividir"));
    // F1 in the edit goes into the panel; leaving it returns to the edit.
    QTest::keyClick(ctl<QLineEdit>("edtArquivoDividir"), Qt::Key_F1);
    EXPECT_EQ(QApplication::focusWidget(), ctl<QGroupBox>("grpbxInformacoes"));
    ctl<QPushButton>("btbtnDividir")->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), ctl<QLineEdit>("edtArquivoDividir"));

    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(2);
    // A name made of spaces is still handed to the shell, so one file is recorded.
    ctl<QLineEdit>("edtArquivoExportar")->setText("   ");
    ctl<QToolButton>("spdbtnVisualizarExportar")->click();
    EXPECT_EQ(shell.files.size(), 1);
    ctl<QLineEdit>("edtArquivoExportar")->setText(a);
    ctl<QToolButton>("spdbtnVisualizarExportar")->click();
    EXPECT_EQ(shell.files.size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), ctl<QLineEdit>("edtArquivoExportar"));
}

TEST_F(Listas, PanelShowsTheFileAndKeepsItsTextsForAMissingFile)
{
    criar();
    const QString a = pdf("Relatorio.PDF", 2);
    // Makes a password-locked copy of a as trancado.pdf, for the last check below.
    fixtures::makeLockedPdf(a, arquivo("trancado.pdf"));
    w->PropriedadesArquivoPDF(a);
    EXPECT_EQ(ctl<QGroupBox>("grpbxInformacoes")->title(),
              QString("Informações do arquivo selecionado: Relatorio.PDF"));
    EXPECT_EQ(ctl<QLabel>("stctxtDiretorioArquivo")->text(),
              QDir(files.path()).absolutePath() + "/");
    EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("2"));
    EXPECT_TRUE(ctl<QLabel>("stctxtTamanhoKBs")->text().endsWith(" KBs"));
    // The date label no longer shows its placeholder.
    EXPECT_NE(ctl<QLabel>("stctxtDataAlteracao")->text(), QString("__/__/____"));
    // For a file that does not exist, the panel keeps the texts of the previous file, so the pages
    // label still reads 2.
    w->PropriedadesArquivoPDF(arquivo("sumiu.pdf"));
    EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("2"));
    w->PropriedadesArquivoPDF(arquivo("trancado.pdf"));
    // For the locked copy, the pages label reads "protegido por senha" instead of a number.
    EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("protegido por senha"));
}

TEST_F(Listas, ClearingMergeAndImagesResetsTheOutputAndSaveDialog)
{
    criar();
    // The configured folder is set to blanks to show that it is used exactly as stored.
    dadosConfiguracao().caminhoarquivos = "  ";
    // The same checks run for the merge tab and for the image tab, each clear button with its
    // output edit.
    for (auto [clear, edit] :
         {std::pair{ctl<QPushButton>("btbtnLimpar"), ctl<QLineEdit>("edtArquivofinal")},
          std::pair{ctl<QPushButton>("btbtnLimparJPG"), ctl<QLineEdit>("edtArquivofinalJPG")}}) {
        edit->setText("/x/saida.pdf");
        w->opndlgSalvarArquivo.nomeArquivo = "saida.pdf";
        w->opndlgSalvarArquivo.pastaInicial = "/outra/";
        // Clearing empties the output edit and the save dialog's file name, and resets the start
        // folder from the setting.
        clear->click();
        EXPECT_EQ(edit->text(), QString());
        EXPECT_EQ(w->opndlgSalvarArquivo.nomeArquivo, QString());
        // The setting untrimmed and untested.
        EXPECT_EQ(w->opndlgSalvarArquivo.pastaInicial, QString("  "));
    }
}

TEST_F(Listas, FolderPickerAndOutputHint)
{
    criar();
    QString pasta = "antes";
    // The first answer is empty, which stands for a cancel; the second picks a folder.
    dialogs.folderAnswers = {QString(), "/tmp/escolhida"};
    // A cancel returns false and leaves the caller's folder as it was.
    EXPECT_FALSE(BrowseForFolder(pasta, "Informe o diretório (pasta)"));
    EXPECT_EQ(pasta, QString("antes"));
    EXPECT_TRUE(BrowseForFolder(pasta, "Informe o diretório (pasta)"));
    // A chosen folder is returned with a trailing slash.
    EXPECT_EQ(pasta, QString("/tmp/escolhida/"));
    EXPECT_EQ(dialogs.shown.back().title, QString("Informe o diretório (pasta)"));

    ctl<QLineEdit>("edtArquivofinal")->setText("/um/nome/bem/comprido/saida.pdf");
    QTest::mouseMove(ctl<QLineEdit>("edtArquivofinal"));
    // The mouse-move handler is also called directly, and it puts the edit's full text into the
    // tooltip.
    aba<MergeTab>()->edtArquivofinalMouseMove();
    EXPECT_EQ(ctl<QLineEdit>("edtArquivofinal")->toolTip(),
              QString("/um/nome/bem/comprido/saida.pdf"));
}

} // namespace
