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

struct Aba
{
    int index;
    QListWidget* list;
    QPushButton* add;
    QPushButton* clear;
    QToolButton* remove;
    QLabel* count;
    std::vector<QPushButton*> starts;
};

std::vector<Aba> abas(TfrmPrincipal& w)
{
    return {
        {0,
         w.lstbxArquivos,
         w.btbtnIncluirPDF,
         w.btbtnLimpar,
         w.spdbtnDeletar,
         w.stctxtlblTotal,
         {w.btbtnSalvarPDF}},
        {3,
         w.lstbxArquivosOtimizar,
         w.btbtnIncluirPDFOtimizar,
         w.btbtnLimparOtimizar,
         w.spdbtnDeletarOtimizar,
         w.stctxtTotalOtimizado,
         {w.btbtnOtimizar}},
        {4,
         w.lstbxArquivosProteger,
         w.btbtnIncluirPDFProteger,
         w.btbtnLimparProteger,
         w.spdbtnDeletarProteger,
         w.stctxtTotalProteger,
         {w.btbtnProteger}},
        {5,
         w.lstbxArquivosAssinar,
         w.btbtnIncluirPDFAssinar,
         w.btbtnLimparAssinar,
         w.spdbtnDeletarAssinar,
         w.stctxtTotalAssinar,
         {w.btbtnAssinar, w.btbtnVerificarAssinados}},
        {6,
         w.lstbxArquivosJPG,
         w.btbtnIncluirJPG,
         w.btbtnLimparJPG,
         w.spdbtnDeletarJPG,
         w.stctxtTotalJPG,
         {w.btbtnSalvarPDFJPG}},
    };
}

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
    int tab;
    Acao acao;
    int count;
    QString label;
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
    criar();
    mostrar();
    const QString pdfs[] = {pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf")};
    const QString jpgs[] = {outro("a.jpg"), outro("b.JPEG"), outro("c.jpg")};
    const QString estranho = outro("notas.txt");
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(testing::Message()
                     << "tab " << c.tab << " action " << int(c.acao) << " count " << c.count);
        const Aba aba = [&] {
            for (const Aba& a : abas(*w))
                if (a.index == c.tab)
                    return a;
            return abas(*w).front();
        }();
        const QString* files = c.tab == 6 ? jpgs : pdfs;
        w->pgcntrlPrincipal->setCurrentIndex(c.tab);
        aba.list->clear();
        aba.count->setText("=");
        // The start buttons begin in the other state, so that each case shows a change.
        for (QPushButton* s : aba.starts)
            s->setEnabled(!c.start);
        QStringList chosen;
        for (int i = 0; i < c.count; ++i)
            chosen << files[i];
        switch (c.acao) {
        case Acao::Incluir:
            dialogs.openAnswers = {c.count ? chosen : QStringList{estranho}};
            aba.add->click();
            break;
        case Acao::Colar:
            copiar(c.count ? chosen : QStringList{estranho});
            QTest::keyClick(aba.list, Qt::Key_V, Qt::ControlModifier);
            break;
        case Acao::Remover:
            aba.list->addItems(chosen);
            aba.list->addItem(files[2]);
            TfrmPrincipal::setItemIndex(aba.list, aba.list->count() - 1);
            aba.remove->click();
            break;
        case Acao::Limpar:
            aba.list->addItems({files[0], files[1]});
            aba.clear->click();
            break;
        }
        EXPECT_EQ(aba.list->count(), c.count);
        EXPECT_EQ(aba.count->text(), c.label);
        for (QPushButton* s : aba.starts)
            EXPECT_EQ(s->isEnabled(), c.start);
    }
}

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
        w->pgcntrlPrincipal->setCurrentIndex(c.tab);
        const Aba aba = abas(*w)[c.tab == 0 ? 0 : c.tab - 2];
        // The same file twice stays twice; wrong extensions are dropped silently.
        dialogs.openAnswers = {{a, pdfx, maiusculo, semExt, foto, a}};
        const int before = dialogs.count("message");
        aba.add->click();
        EXPECT_EQ(dialogs.shown.back().kind, QString("open"));
        EXPECT_EQ(dialogs.shown.back().text, c.filter);
        EXPECT_EQ(dialogs.count("message"), before);
        EXPECT_EQ(itens(aba.list), c.added);
        EXPECT_EQ(TfrmPrincipal::itemIndex(aba.list), 0);
        EXPECT_EQ(QApplication::focusWidget(), aba.list);
        EXPECT_TRUE(w->grpbxInformacoes->title().endsWith(QFileInfo(c.added.first()).fileName()));

        // Cancelled: the message, and the count is evaluated again (a second add appends).
        dialogs.openAnswers = {QStringList()};
        aba.add->click();
        EXPECT_EQ(dialogs.messages().last(), c.cancel);
        EXPECT_EQ(itens(aba.list), c.added);
    }
    // Adding to one list leaves the other tabs' start buttons alone.
    w->btbtnLimpar->click();
    EXPECT_FALSE(w->btbtnSalvarPDF->isEnabled());
    EXPECT_TRUE(w->btbtnOtimizar->isEnabled());
}

TEST_F(Listas, FilesGivenAtStartJoinTheCurrentTabsList)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), b = pdf("B.PDF"), foto = outro("f.jpg");
    // At start the merge tab is open: its list takes the PDFs, in order, and the count and the
    // start button follow.
    ASSERT_EQ(w->pgcntrlPrincipal->currentIndex(), 0);
    w->receberArquivos({a, foto, b});
    EXPECT_EQ(itens(w->lstbxArquivos), (QStringList{a, b}));
    EXPECT_EQ(TfrmPrincipal::itemIndex(w->lstbxArquivos), 0);
    EXPECT_TRUE(w->btbtnSalvarPDF->isEnabled());
    EXPECT_TRUE(w->grpbxInformacoes->title().endsWith("a.pdf"));

    // Another list tab takes them itself; the split tab, which has no list, hands them to the
    // merge list.
    w->pgcntrlPrincipal->setCurrentIndex(3);
    w->receberArquivos({b});
    EXPECT_EQ(itens(w->lstbxArquivosOtimizar), QStringList{b});
    w->pgcntrlPrincipal->setCurrentIndex(6);
    w->receberArquivos({a, foto});
    EXPECT_EQ(itens(w->lstbxArquivosJPG), QStringList{foto});
    w->pgcntrlPrincipal->setCurrentIndex(1);
    w->receberArquivos({b});
    EXPECT_EQ(w->pgcntrlPrincipal->currentIndex(), 0);
    EXPECT_EQ(itens(w->lstbxArquivos), (QStringList{a, b, b}));
    EXPECT_EQ(dialogs.count("message"), 0);
}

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
        w->lstbxArquivosProteger->clear();
        w->lstbxArquivosProteger->addItems(tres);
        TfrmPrincipal::setItemIndex(w->lstbxArquivosProteger, c.selected);
        w->spdbtnDeletarProteger->click();
        EXPECT_EQ(itens(w->lstbxArquivosProteger), c.remaining);
        EXPECT_EQ(TfrmPrincipal::itemIndex(w->lstbxArquivosProteger), c.selectedAfter);
    }
}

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
        QListWidget* list = c.jpg ? w->lstbxArquivosJPG : w->lstbxArquivos;
        list->clear();
        list->addItems(abc);
        TfrmPrincipal::setItemIndex(list, c.selected);
        const QString label = (c.jpg ? w->stctxtTotalJPG : w->stctxtlblTotal)->text();
        QToolButton* b = c.jpg ? (c.up ? w->spdbtnSubirJPG : w->spdbtnDescerJPG)
                               : (c.up ? w->spdbtnSubir : w->spdbtnDescer);
        b->click();
        EXPECT_EQ(itens(list), c.order) << c.jpg << c.up << c.selected;
        EXPECT_EQ(TfrmPrincipal::itemIndex(list), c.selectedAfter);
        EXPECT_EQ((c.jpg ? w->stctxtTotalJPG : w->stctxtlblTotal)->text(), label);
    }
}

TEST_F(Listas, PreviewDoubleClickAndListKeys)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf", 4), foto = outro("foto.jpg", 2560);
    w->pgcntrlPrincipal->setCurrentIndex(6);
    w->lstbxArquivosJPG->addItems({foto, a});

    // Nothing selected: preview, double click and the keys do nothing.
    w->spdbtnVisualizarJPG->click();
    w->lstbxArquivosDblClick(w->lstbxArquivosJPG);
    w->lstbxArquivosJPG->setFocus();
    for (int key : {Qt::Key_Delete, Qt::Key_Return, Qt::Key_F1})
        QTest::keyClick(w->lstbxArquivosJPG, Qt::Key(key));
    EXPECT_TRUE(shell.files.isEmpty());
    EXPECT_EQ(w->lstbxArquivosJPG->count(), 2);
    EXPECT_EQ(w->stctxtTamanhoKBs->text(), QString("______ KBs"));

    // Preview: panel, shell, focus back to the list.
    TfrmPrincipal::setItemIndex(w->lstbxArquivosJPG, 0);
    w->spdbtnVisualizarJPG->click();
    EXPECT_EQ(shell.files, QStringList{foto});
    EXPECT_EQ(w->stctxtTamanhoKBs->text(), QString("2 KBs"));
    EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("Não se aplica"));
    EXPECT_EQ(QApplication::focusWidget(), w->lstbxArquivosJPG);

    // Arrow key: the key release fills the panel from the newly selected file.
    QTest::keyClick(w->lstbxArquivosJPG, Qt::Key_Down);
    EXPECT_EQ(TfrmPrincipal::itemIndex(w->lstbxArquivosJPG), 1);
    EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("4"));
    // Enter previews, F1 goes into the panel, leaving the panel comes back to the list.
    QTest::keyClick(w->lstbxArquivosJPG, Qt::Key_Return);
    EXPECT_EQ(shell.files.last(), a);
    QTest::keyClick(w->lstbxArquivosJPG, Qt::Key_F1);
    EXPECT_EQ(QApplication::focusWidget(), w->grpbxInformacoes);
    QTest::keyClick(w->grpbxInformacoes, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->stctxtRotuloTamanho);
    w->btbtnIncluirJPG->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w->lstbxArquivosJPG);
    // Delete removes the selected file.
    QTest::keyClick(w->lstbxArquivosJPG, Qt::Key_Delete);
    EXPECT_EQ(itens(w->lstbxArquivosJPG), QStringList{foto});
    EXPECT_EQ(w->stctxtTotalJPG->text(), QString("1 arquivo informado"));
    // Double click: panel and shell, without handing the focus back.
    w->btbtnIncluirJPG->setFocus();
    TfrmPrincipal::setItemIndex(w->lstbxArquivosJPG, 0);
    w->lstbxArquivosDblClick(w->lstbxArquivosJPG);
    EXPECT_EQ(shell.files.last(), foto);
    EXPECT_EQ(QApplication::focusWidget(), w->btbtnIncluirJPG);
}

TEST_F(Listas, EnteringAListShowsItsHintOnlyWithItems)
{
    criar();
    mostrar();
    w->pgcntrlPrincipal->setCurrentIndex(3);
    w->lstbxArquivosOtimizar->setFocus();
    EXPECT_EQ(w->lstbxArquivosOtimizar->toolTip(), QString());
    EXPECT_EQ(w->lstbxAtual, w->lstbxArquivosOtimizar);
    w->btbtnIncluirPDFOtimizar->setFocus();
    w->lstbxArquivosOtimizar->addItem(arquivo("a.pdf"));
    w->lstbxArquivosOtimizar->setFocus();
    EXPECT_EQ(w->lstbxArquivosOtimizar->toolTip(),
              QString("Clique duas vezes sobre o arquivo para visualizá-lo"));
}

TEST_F(Listas, PasteRules)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), b = pdf("b.pdf"), foto = outro("foto.jpg");
    const QString txt = outro("leia.txt");
    w->pgcntrlPrincipal->setCurrentIndex(3);
    w->lstbxArquivosOtimizar->addItems({a, b});
    w->atualizarContagem(ListTab::Otimizar, ListAction::Add);

    // A text only: the list stays.
    copiar({}, "um texto qualquer");
    EXPECT_FALSE(w->copiaAreaTransferencia(w->lstbxArquivosOtimizar));
    EXPECT_EQ(itens(w->lstbxArquivosOtimizar), QStringList({a, b}));
    // Only files that do not match: the list is emptied and reset as for zero files.
    copiar({foto, txt});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->lstbxArquivosOtimizar->count(), 0);
    EXPECT_EQ(w->stctxtTotalOtimizado->text(), QString("Nenhum arquivo selecionado"));
    EXPECT_FALSE(w->btbtnOtimizar->isEnabled());
    // The panel is not touched by a paste into a list.
    w->PropriedadesArquivoPDF(foto);
    copiar({b, a});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(itens(w->lstbxArquivosOtimizar), QStringList({b, a}));
    EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("Não se aplica"));

    // File edit of the split tab: the first PDF; none leaves the edit empty.
    w->pgcntrlPrincipal->setCurrentIndex(1);
    copiar({foto, txt, b, a});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->edtArquivoDividir->text(), b);
    EXPECT_TRUE(w->edtArquivoDividir->isReadOnly());
    EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("1")); // its change handling ran
    copiar({foto});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->edtArquivoDividir->text(), QString());
    EXPECT_TRUE(w->edtArquivoDividir->isReadOnly());
}

TEST_F(Listas, PreviewOfTheSplitAndExportFiles)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf", 3);
    w->pgcntrlPrincipal->setCurrentIndex(1);
    w->spdbtnVisualizarDividir->click();
    EXPECT_TRUE(shell.files.isEmpty());
    w->edtArquivoDividir->setText(a);
    w->stctxtTotalPaginas->setText("?");
    w->spdbtnVisualizarDividir->click();
    EXPECT_EQ(shell.files, QStringList{a});
    EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("3"));
    EXPECT_EQ(QApplication::focusWidget(), w->edtArquivoDividir);
    // F1 in the edit goes into the panel; leaving it returns to the edit.
    QTest::keyClick(w->edtArquivoDividir, Qt::Key_F1);
    EXPECT_EQ(QApplication::focusWidget(), w->grpbxInformacoes);
    w->btbtnDividir->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w->edtArquivoDividir);

    w->pgcntrlPrincipal->setCurrentIndex(2);
    w->edtArquivoExportar->setText("   ");
    w->spdbtnVisualizarExportar->click();
    EXPECT_EQ(shell.files.size(), 1);
    w->edtArquivoExportar->setText(a);
    w->spdbtnVisualizarExportar->click();
    EXPECT_EQ(shell.files.size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), w->edtArquivoExportar);
}

TEST_F(Listas, PanelShowsTheFileAndKeepsItsTextsForAMissingFile)
{
    criar();
    const QString a = pdf("Relatorio.PDF", 2);
    fixtures::makeLockedPdf(a, arquivo("trancado.pdf"));
    w->PropriedadesArquivoPDF(a);
    EXPECT_EQ(w->grpbxInformacoes->title(),
              QString("Informações do arquivo selecionado: Relatorio.PDF"));
    EXPECT_EQ(w->stctxtDiretorioArquivo->text(), QDir(files.path()).absolutePath() + "/");
    EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("2"));
    EXPECT_TRUE(w->stctxtTamanhoKBs->text().endsWith(" KBs"));
    EXPECT_NE(w->stctxtDataAlteracao->text(), QString("__/__/____"));
    w->PropriedadesArquivoPDF(arquivo("sumiu.pdf"));
    EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("2"));
    w->PropriedadesArquivoPDF(arquivo("trancado.pdf"));
    EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("0"));
}

TEST_F(Listas, ClearingMergeAndImagesResetsTheOutputAndSaveDialog)
{
    criar();
    dadosConfiguracao().caminhoarquivos = "  ";
    for (auto [clear, edit] : {std::pair{w->btbtnLimpar, w->edtArquivofinal},
                               std::pair{w->btbtnLimparJPG, w->edtArquivofinalJPG}}) {
        edit->setText("/x/saida.pdf");
        w->opndlgSalvarArquivo.nomeArquivo = "saida.pdf";
        w->opndlgSalvarArquivo.pastaInicial = "/outra/";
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
    dialogs.folderAnswers = {QString(), "/tmp/escolhida"};
    EXPECT_FALSE(TfrmPrincipal::BrowseForFolder(pasta, "Informe o diretório (pasta)"));
    EXPECT_EQ(pasta, QString("antes"));
    EXPECT_TRUE(TfrmPrincipal::BrowseForFolder(pasta, "Informe o diretório (pasta)"));
    EXPECT_EQ(pasta, QString("/tmp/escolhida/"));
    EXPECT_EQ(dialogs.shown.back().title, QString("Informe o diretório (pasta)"));

    w->edtArquivofinal->setText("/um/nome/bem/comprido/saida.pdf");
    QTest::mouseMove(w->edtArquivofinal);
    w->edtArquivofinalMouseMove();
    EXPECT_EQ(w->edtArquivofinal->toolTip(), QString("/um/nome/bem/comprido/saida.pdf"));
}

} // namespace
