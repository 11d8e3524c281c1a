// The main window's file lists: add from the open dialog, clear, remove, move, preview, paste
// from the clipboard, the count labels and start buttons, and the list events.

#include "ui/common/Dialogs.h"
#include "ui/window/untPrincipal.h"

#include "core/settings/TDadosConfiguracao.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace {

// The files of a file-manager copy on the clipboard, in their order; nullopt when the
// clipboard holds no files (text only, or nothing).
std::optional<QStringList> arquivosDaAreaDeTransferencia()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasUrls())
        return std::nullopt;
    QStringList files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

} // namespace

// Each tab value is captured by copy in its lambdas, so every button acts on its own tab. Both the
// list and its viewport get the event filter, because a scroll area's mouse events arrive at the
// viewport while key and focus events arrive at the list itself.
void TfrmPrincipal::conectarListas()
{
    for (const AbaLista& aba : abasLista_) {
        const ListTab tab = aba.tab;
        aba.list->setSelectionMode(QAbstractItemView::SingleSelection);
        aba.list->installEventFilter(this);
        aba.list->viewport()->installEventFilter(this);
        aba.count->setText(QStringLiteral("Nenhum arquivo selecionado"));
        aba.count->setAlignment(Qt::AlignCenter);
        // The count label goes 3 pixels under the list's bottom edge, at the list's width and 18
        // pixels high. It uses the list's geometry at the time of this call, so the list must
        // already be placed; later moves of the list are not followed.
        const QRect r = aba.list->geometry();
        aba.count->setGeometry(r.x(), r.bottom() + 3, r.width(), 18);
        // The start buttons stay off until atualizarContagem decides otherwise.
        for (QPushButton* b : aba.start)
            b->setEnabled(false);
        aba.add->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
        aba.clear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
        aba.remove->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
        aba.preview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

        connect(aba.add, &QPushButton::clicked, this, [this, tab] { incluirArquivos(tab); });
        connect(aba.clear, &QPushButton::clicked, this, [this, tab] { limparLista(tab); });
        connect(aba.remove, &QToolButton::clicked, this, [this, tab] { removerSelecionado(tab); });
        connect(aba.preview, &QToolButton::clicked, this,
                [this, tab] { visualizarSelecionado(tab); });
        connect(aba.list, &QListWidget::itemClicked, this,
                [this, list = aba.list] { lstbxArquivosClick(list); });
        // Only up is tested, so any tab that has up must also have down.
        if (aba.up) {
            aba.up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
            aba.down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
            connect(aba.up, &QToolButton::clicked, this,
                    [this, tab] { moverSelecionado(tab, -1); });
            connect(aba.down, &QToolButton::clicked, this,
                    [this, tab] { moverSelecionado(tab, +1); });
        }
    }
    connect(spdbtnVisualizarDividir, &QToolButton::clicked, this,
            &TfrmPrincipal::spdbtnVisualizarDividirClick);
    connect(spdbtnVisualizarExportar, &QToolButton::clicked, this,
            &TfrmPrincipal::spdbtnVisualizarExportarClick);
    aoMoverMouse(edtArquivofinal, [this] { edtArquivofinalMouseMove(); });
    spdbtnVisualizarDividir->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    spdbtnVisualizarExportar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
}

// An unregistered tab falls back to the first entry, so abasLista_ must never be empty.
const TfrmPrincipal::AbaLista& TfrmPrincipal::abaLista(ListTab tab) const
{
    for (const AbaLista& aba : abasLista_)
        if (aba.tab == tab)
            return aba;
    return abasLista_.front();
}

// A list that belongs to no tab is treated as the merge list.
ListTab TfrmPrincipal::abaDaLista(const QListWidget* list) const
{
    for (const AbaLista& aba : abasLista_)
        if (aba.list == list)
            return aba.tab;
    return ListTab::Unir;
}

QListWidget* TfrmPrincipal::listaDaAba(ListTab tab) const
{
    return abaLista(tab).list;
}

// This is the row of the first selected item, or -1 when nothing is selected; single selection
// allows at most one.
int TfrmPrincipal::itemIndex(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void TfrmPrincipal::setItemIndex(QListWidget* list, int index)
{
    // Any out-of-range index, -1 included, clears both the selection and the current row, so
    // itemIndex then returns -1. For example, row 3 of a 3-item list clears it.
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void TfrmPrincipal::habilitarIniciar(ListTab tab, bool enabled)
{
    // The JPG tab's start button is handled apart. The wish is kept in iniciarJPGDesejado_, and
    // the button is enabled only while no job runs. For example, true during a job leaves it
    // disabled but remembers the wish.
    if (tab == ListTab::UnirJPG) {
        iniciarJPGDesejado_ = enabled;
        btbtnSalvarPDFJPG->setEnabled(enabled && !jobEmAndamento_);
        return;
    }
    for (QPushButton* b : abaLista(tab).start)
        b->setEnabled(enabled);
}

void TfrmPrincipal::atualizarContagem(ListTab tab, ListAction action)
{
    const AbaLista& aba = abaLista(tab);
    const CountState state = countState(tab, action, aba.list->count());
    // The label changes only when countState gives one, but the start buttons follow the state on
    // every call.
    if (state.label)
        aba.count->setText(*state.label);
    habilitarIniciar(tab, state.startEnabled);
}

void TfrmPrincipal::incluirArquivos(ListTab tab)
{
    const AbaLista& aba = abaLista(tab);
    const ListSpec& regras = listSpec(tab);
    // Start stays off while the dialog is open; the final atualizarContagem sets it again even
    // after a cancel.
    habilitarIniciar(tab, false);
    opndlgEscolherarquivos.filter = dialogFilter(regras.fileTypes);
    const QStringList chosen = opndlgEscolherarquivos.executar(this);
    if (!chosen.isEmpty()) {
        aba.list->addItems(acceptedFiles(tab, chosen));
        aba.list->setFocus(Qt::OtherFocusReason);
        // Row 0 of the whole list is selected and shown, not the first newly added file.
        if (aba.list->count() > 0) {
            setItemIndex(aba.list, 0);
            PropriedadesArquivoPDF(aba.list->item(0)->text());
        }
    } else {
        // A cancel shows the tab's own message but still refreshes the count below.
        Dialogs::instance().message(this, QStringLiteral("Aviso"), regras.cancelMessage);
    }
    atualizarContagem(tab, ListAction::Add);
}

void TfrmPrincipal::receberArquivos(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // The list tabs' values are their page indices.
    const ListTab tab = listTabAt(pgcntrlPrincipal->currentIndex()).value_or(ListTab::Unir);
    pgcntrlPrincipal->setCurrentIndex(int(tab));
    const AbaLista& aba = abaLista(tab);
    aba.list->addItems(acceptedFiles(tab, paths));
    if (aba.list->count() > 0) {
        setItemIndex(aba.list, 0);
        PropriedadesArquivoPDF(aba.list->item(0)->text());
    }
    atualizarContagem(tab, ListAction::Add);
}

void TfrmPrincipal::limparLista(ListTab tab)
{
    const AbaLista& aba = abaLista(tab);
    // The order is: empty the list, disable start, run the page-change handler, then count with
    // Clear.
    aba.list->clear();
    habilitarIniciar(tab, false);
    pgcntrlPrincipalChange();
    atualizarContagem(tab, ListAction::Clear);
    // For the two merge tabs, the save dialog also loses its remembered name, starts again in the
    // configured folder, and the output edit is emptied.
    if (tab == ListTab::Unir || tab == ListTab::UnirJPG) {
        opndlgSalvarArquivo.nomeArquivo.clear();
        opndlgSalvarArquivo.pastaInicial = dadosConfiguracao().caminhoarquivos;
        (tab == ListTab::Unir ? edtArquivofinal : edtArquivofinalJPG)->clear();
    }
}

void TfrmPrincipal::removerSelecionado(ListTab tab)
{
    const AbaLista& aba = abaLista(tab);
    const int i = itemIndex(aba.list);
    if (i < 0)
        return;
    // takeItem only detaches the row, and delete frees it.
    delete aba.list->takeItem(i);
    if (aba.list->count() > 0)
        setItemIndex(aba.list, std::min(i, aba.list->count() - 1));
    // Once the list is empty there is nothing to show in the panel. Otherwise lstbxArquivosClick
    // refreshes the panel for the new selection.
    if (aba.list->count() == 0) {
        habilitarIniciar(tab, false);
        atualizarContagem(tab, ListAction::Remove);
        pgcntrlPrincipalChange();
        return;
    }
    atualizarContagem(tab, ListAction::Remove);
    lstbxArquivosClick(aba.list);
}

void TfrmPrincipal::moverSelecionado(ListTab tab, int delta)
{
    QListWidget* list = abaLista(tab).list;
    const int i = itemIndex(list);
    const int j = i + delta;
    // For example, i = 0 and delta = -1 give j = -1, which does nothing. The count is unchanged,
    // so no label update is needed.
    if (i < 0 || j < 0 || j >= list->count())
        return;
    // Only the texts are swapped; the items stay in place, and the selection follows the moved
    // text to j.
    const QString a = list->item(i)->text();
    list->item(i)->setText(list->item(j)->text());
    list->item(j)->setText(a);
    setItemIndex(list, j);
}

void TfrmPrincipal::visualizarSelecionado(ListTab tab, bool focusBack)
{
    QListWidget* list = abaLista(tab).list;
    const int i = itemIndex(list);
    if (i < 0)
        return;
    const QString file = list->item(i)->text();
    PropriedadesArquivoPDF(file);
    abrirArquivo(file);
    // Focus goes back to lstbxAtual, the last list recorded, which need not be this tab's list; a
    // double-click passes false.
    if (focusBack && lstbxAtual)
        lstbxAtual->setFocus(Qt::OtherFocusReason);
}

// These handlers fix the tab to merge, or to the JPG merge for the JPG variants.
void TfrmPrincipal::btbtnIncluirPDFClick()
{
    incluirArquivos(ListTab::Unir);
}
void TfrmPrincipal::btbtnLimparClick()
{
    limparLista(ListTab::Unir);
}
void TfrmPrincipal::spdbtnDeletarClick()
{
    removerSelecionado(ListTab::Unir);
}
void TfrmPrincipal::spdbtnSubirClick()
{
    moverSelecionado(ListTab::Unir, -1);
}
void TfrmPrincipal::spdbtnDescerClick()
{
    moverSelecionado(ListTab::Unir, +1);
}
void TfrmPrincipal::spdbtnVisualizarUnirClick()
{
    visualizarSelecionado(ListTab::Unir);
}
void TfrmPrincipal::spdbtnSubirJPGClick()
{
    moverSelecionado(ListTab::UnirJPG, -1);
}
void TfrmPrincipal::spdbtnDescerJPGClick()
{
    moverSelecionado(ListTab::UnirJPG, +1);
}

// ---- List events --------------------------------------------------------------------------

void TfrmPrincipal::lstbxArquivosEnter(QListWidget* list)
{
    // The hint is cleared first and set again only for a non-empty list. lstbxAtual records this
    // list so previews and the panel can give focus back to it.
    list->setToolTip(QString());
    lstbxAtual = list;
    if (list->count() > 0)
        list->setToolTip(QStringLiteral("Clique duas vezes sobre o arquivo para visualizá-lo"));
}

void TfrmPrincipal::lstbxArquivosExit(QListWidget* list)
{
    const ListTab tab = abaDaLista(list);
    // On leaving, only the optimise, protect and sign lists are recorded again as lstbxAtual.
    if (tab == ListTab::Otimizar || tab == ListTab::Proteger || tab == ListTab::Assinar)
        lstbxAtual = list;
}

void TfrmPrincipal::lstbxArquivosClick(QListWidget* list)
{
    const int i = itemIndex(list);
    if (i >= 0)
        PropriedadesArquivoPDF(list->item(i)->text());
}

void TfrmPrincipal::lstbxArquivosDblClick(QListWidget* list)
{
    visualizarSelecionado(abaDaLista(list), false);
}

void TfrmPrincipal::lstbxArquivosKeyDown(QListWidget* list, int key)
{
    const ListTab tab = abaDaLista(list);
    // The three keys are tested one after another, each with a fresh itemIndex, so a Delete that
    // empties the list stops the later tests.
    if (key == Qt::Key_Delete && itemIndex(list) >= 0)
        removerSelecionado(tab);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && itemIndex(list) >= 0)
        visualizarSelecionado(tab);
    if (key == Qt::Key_F1 && itemIndex(list) >= 0)
        grpbxInformacoes->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::lstbxArquivosKeyUp(QListWidget* list)
{
    // Releasing a key such as an arrow refreshes the panel for the row it moved to.
    lstbxArquivosClick(list);
}

// ---- Paste --------------------------------------------------------------------------------

bool TfrmPrincipal::copiaAreaTransferencia(QListWidget* list)
{
    const auto files = arquivosDaAreaDeTransferencia();
    // Without local files on the clipboard, the list is left untouched and false is returned.
    if (!files)
        return false;
    // Pasting replaces the list rather than appending to it. It leaves no row selected and updates
    // no count label.
    list->clear();
    list->setFocus(Qt::OtherFocusReason);
    list->addItems(acceptedFiles(abaDaLista(list), *files));
    setItemIndex(list, -1);
    return true;
}

bool TfrmPrincipal::copiaAreaTransferencia(QLineEdit* edit)
{
    const auto files = arquivosDaAreaDeTransferencia();
    // Without local files the edit is left as it was. Otherwise it ends read-only and returns true
    // even when no PDF was found and the edit stays empty.
    if (!files)
        return false;
    edit->setReadOnly(false);
    edit->clear();
    edit->setFocus(Qt::OtherFocusReason);
    const QString pdf = firstPdf(*files);
    if (!pdf.isEmpty())
        edit->setText(pdf);
    edit->setReadOnly(true);
    return true;
}

// ---- Previews of tabs 1 and 2, output edit hint ---------------------------------------------

void TfrmPrincipal::visualizarArquivoDaAba(QLineEdit* edit)
{
    // Blank or whitespace-only text does nothing.
    if (edit->text().trimmed().isEmpty())
        return;
    // The panel shows edtAtual's file, which can differ from the file that is opened.
    if (edtAtual)
        PropriedadesArquivoPDF(edtAtual->text());
    abrirArquivo(edit->text());
    if (edtAtual)
        edtAtual->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::spdbtnVisualizarDividirClick()
{
    visualizarArquivoDaAba(edtArquivoDividir);
}

void TfrmPrincipal::spdbtnVisualizarExportarClick()
{
    visualizarArquivoDaAba(edtArquivoExportar);
}

void TfrmPrincipal::edtArquivofinalMouseMove()
{
    // The tooltip shows the full path, which may not fit in the field.
    edtArquivofinal->setToolTip(edtArquivofinal->text());
}
