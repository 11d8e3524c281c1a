/*
 * Provides one file-list panel type for five list tabs. The tab picks the object names and
 * captions from kNames, and only the Unir and UnirJPG entries name up and down buttons. Files
 * arrive through the open dialog, through receberArquivos (both appending) or by paste
 * (copiaArquivos, replacing), and each path filters them with acceptedFiles. atualizarContagem
 * then asks countState for the label text and for whether the start buttons are enabled. That
 * enabling goes through the habilitar_ callback when one is set, and otherwise through the start_
 * buttons. An event filter on the list and its viewport turns focus, key and double-click events
 * into the lstbxArquivos reactions, which tell the host the current list and the selected file.
 */
#include "ui/tabs/FileListPanel.h"

#include "ui/common/ClipboardFiles.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileDialogs.h"
#include "ui/tabs/TabHost.h"
#include "ui/tabs/TabPage.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object names of the panel's controls on each list tab (no up and down: no moving).
struct Names
{
    ListTab tab;
    // Null up and down names mean the panel creates no move buttons.
    const char *list, *add, *addCaption, *clear, *group, *groupCaption, *up, *down, *remove,
        *preview, *count;
};

const Names kNames[] = {
    {ListTab::Unir, "lstbxArquivos", "btbtnIncluirPDF", "&Escolher Arquivos PDFs", "btbtnLimpar",
     "grpbxUnirBotoesPDFs", "PDFs", "spdbtnSubir", "spdbtnDescer", "spdbtnDeletar",
     "spdbtnVisualizarUnir", "stctxtlblTotal"},
    {ListTab::Otimizar, "lstbxArquivosOtimizar", "btbtnIncluirPDFOtimizar",
     "&Escolher Arquivos PDFs", "btbtnLimparOtimizar", "grpbxConverterBotoesPDFs", "PDFs", nullptr,
     nullptr, "spdbtnDeletarOtimizar", "spdbtnVisualizarConverter", "stctxtTotalOtimizado"},
    {ListTab::Proteger, "lstbxArquivosProteger", "btbtnIncluirPDFProteger",
     "&Escolher Arquivos PDFs", "btbtnLimparProteger", "grpbxProtegerBotoesPDFs", "PDFs", nullptr,
     nullptr, "spdbtnDeletarProteger", "spdbtnVisualizarProteger", "stctxtTotalProteger"},
    {ListTab::Assinar, "lstbxArquivosAssinar", "btbtnIncluirPDFAssinar", "&Escolher Arquivos PDFs",
     "btbtnLimparAssinar", "grpbxAssinarBotoesPDFs", "PDFs", nullptr, nullptr,
     "spdbtnDeletarAssinar", "spdbtnVisualizarAssinar", "stctxtTotalAssinar"},
    {ListTab::UnirJPG, "lstbxArquivosJPG", "btbtnIncluirJPG", "&Escolher Arquivos JPGs",
     "btbtnLimparJPG", "grpbxUnirBotoesJPGs", "JPGs", "spdbtnSubirJPG", "spdbtnDescerJPG",
     "spdbtnDeletarJPG", "spdbtnVisualizarJPG", "stctxtTotalJPG"},
};

const Names& namesOf(ListTab tab)
{
    for (const Names& n : kNames)
        if (n.tab == tab)
            return n;
    // A tab missing from the table falls back to the first entry's names.
    return kNames[0];
}

} // namespace

FileListPanel::FileListPanel(TabHost& host, TabPage& page, ListTab tab)
    : QWidget(&page), host_(host), tab_(tab)
{
    const Names& names = namesOf(tab);
    add_ = page.botao(QString::fromUtf8(names.addCaption), QLatin1String(names.add));
    clear_ = page.botao(QStringLiteral("&Limpar Lista"), QLatin1String(names.clear));
    list_ = named(new QListWidget(this), QLatin1String(names.list));
    // Single selection, so itemIndex's first selected item is the only one.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumHeight(120);
    group_ =
        named(new QGroupBox(QLatin1String(names.groupCaption), this), QLatin1String(names.group));
    if (names.up) {
        // "&Sair" holds S on every tab, and the merge tab's start button U.
        up_ = page.botaoLateral(QStringLiteral("Su&bir"), QStringLiteral("Subir PDF na lista"),
                                QLatin1String(names.up));
        down_ = page.botaoLateral(QStringLiteral("&Descer"), QStringLiteral("Descer PDF na lista"),
                                  QLatin1String(names.down));
    }
    remove_ =
        page.botaoLateral(QStringLiteral("&Remover"), QStringLiteral("Remover item selecionado"),
                          QLatin1String(names.remove));
    preview_ =
        page.botaoLateral(QStringLiteral("&Visualizar"), QStringLiteral("Visualizar arquivo PDF"),
                          QLatin1String(names.preview));
    count_ = named(new QLabel(QStringLiteral("Nenhum arquivo selecionado"), this),
                   QLatin1String(names.count));
    count_->setAlignment(Qt::AlignCenter);

    auto* side = new QVBoxLayout(group_);
    side->setContentsMargins(2, 4, 2, 2);
    side->setSpacing(2);
    // Null up and down buttons are skipped, so the side column holds only remove and preview on
    // tabs without moving.
    for (QToolButton* b : {up_, down_, remove_, preview_})
        if (b)
            side->addWidget(b);
    side->addStretch();

    // Add and clear share row 0, the list and the side group row 1, the count row 2; the list's
    // column and row take all spare space.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(add_);
    top->addStretch();
    top->addWidget(clear_);
    grid->addLayout(top, 0, 0);
    grid->addWidget(list_, 1, 0);
    grid->addWidget(group_, 1, 1);
    grid->addWidget(count_, 2, 0);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);

    add_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    clear_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    remove_->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    preview_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(add_, &QPushButton::clicked, this, [this] { incluirArquivos(); });
    connect(clear_, &QPushButton::clicked, this, [this] { limparLista(); });
    connect(remove_, &QToolButton::clicked, this, [this] { removerSelecionado(); });
    connect(preview_, &QToolButton::clicked, this, [this] { visualizarSelecionado(); });
    connect(list_, &QListWidget::itemClicked, this, [this] { lstbxArquivosClick(); });
    // down_ is created together with up_, so testing up_ covers both.
    if (up_) {
        up_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
        down_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        connect(up_, &QToolButton::clicked, this, [this] { moverSelecionado(-1); });
        connect(down_, &QToolButton::clicked, this, [this] { moverSelecionado(+1); });
    }
    // The list gets focus and key events, but mouse double clicks arrive at its viewport, so both
    // are filtered.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
}

// In display order, which on the Unir and UnirJPG tabs is the order left by the up and down
// buttons.
QStringList FileListPanel::arquivos() const
{
    QStringList files;
    for (int i = 0; i < list_->count(); ++i)
        files << list_->item(i)->text();
    return files;
}

void FileListPanel::setIniciar(std::vector<QPushButton*> buttons)
{
    start_ = std::move(buttons);
    // Every start button begins disabled until a count allows it.
    for (QPushButton* b : start_)
        b->setEnabled(false);
}

void FileListPanel::setHabilitarIniciar(std::function<void(bool)> habilitar)
{
    // Once set, habilitarIniciar calls this instead of touching start_.
    habilitar_ = std::move(habilitar);
}

std::vector<QWidget*> FileListPanel::controlesDoJob() const
{
    std::vector<QWidget*> out{add_, clear_, list_};
    if (up_)
        out.insert(out.end(), {up_, down_});
    out.insert(out.end(), {remove_, preview_});
    return out;
}

int FileListPanel::itemIndex(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // -1 when nothing is selected.
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void FileListPanel::setItemIndex(QListWidget* list, int index)
{
    // Any index out of range, -1 included, clears both the selection and the current row instead
    // of selecting.
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void FileListPanel::habilitarIniciar(bool enabled)
{
    if (habilitar_) {
        habilitar_(enabled);
        return;
    }
    for (QPushButton* b : start_)
        b->setEnabled(enabled);
}

void FileListPanel::atualizarContagem(ListAction action)
{
    const CountState state = countState(tab_, action, list_->count());
    // A count state without a label leaves the previous text in place.
    if (state.label)
        count_->setText(*state.label);
    habilitarIniciar(state.startEnabled);
}

void FileListPanel::incluirArquivos()
{
    const ListSpec& regras = listSpec(tab_);
    // Start is held off while the dialog is open; atualizarContagem at the end decides again.
    habilitarIniciar(false);
    TOpenDialog& dialogo = host_.dialogoAbrir();
    dialogo.filter = dialogFilter(regras.fileTypes);
    const QStringList chosen = dialogo.executar(window());
    if (!chosen.isEmpty()) {
        list_->addItems(acceptedFiles(tab_, chosen));
        list_->setFocus(Qt::OtherFocusReason);
        // acceptedFiles may drop every chosen file, so the count is checked again. Row 0 is
        // selected even when the new files were appended after older ones.
        if (list_->count() > 0) {
            setItemIndex(list_, 0);
            host_.PropriedadesArquivoPDF(list_->item(0)->text());
        }
    } else {
        // Cancelling the dialog shows the tab's cancel message; the count is still updated below.
        Dialogs::instance().message(window(), QStringLiteral("Aviso"), regras.cancelMessage);
    }
    atualizarContagem(ListAction::Add);
}

// The same steps as the open dialog without the dialog, the focus change or the cancel message.
void FileListPanel::receberArquivos(const QStringList& paths)
{
    list_->addItems(acceptedFiles(tab_, paths));
    if (list_->count() > 0) {
        setItemIndex(list_, 0);
        host_.PropriedadesArquivoPDF(list_->item(0)->text());
    }
    atualizarContagem(ListAction::Add);
}

void FileListPanel::limparLista()
{
    list_->clear();
    habilitarIniciar(false);
    host_.pgcntrlPrincipalChange();
    atualizarContagem(ListAction::Clear);
    // An optional hook, run after the count has been updated.
    if (aposLimpar_)
        aposLimpar_();
}

void FileListPanel::removerSelecionado()
{
    const int i = itemIndex(list_);
    if (i < 0)
        return;
    delete list_->takeItem(i);
    // The selection moves to the row that took the removed one's place, or to the new last row.
    // With 3 rows, removing row 2 leaves 2 and selects min(2, 1) = 1.
    if (list_->count() > 0)
        setItemIndex(list_, std::min(i, list_->count() - 1));
    // An emptied list disables start and tells the host the page changed; there is no selected
    // file left to report.
    if (list_->count() == 0) {
        habilitarIniciar(false);
        atualizarContagem(ListAction::Remove);
        host_.pgcntrlPrincipalChange();
        return;
    }
    atualizarContagem(ListAction::Remove);
    // Reports the newly selected file to the host.
    lstbxArquivosClick();
}

void FileListPanel::moverSelecionado(int delta)
{
    const int i = itemIndex(list_);
    // Moving past either end does nothing: at row 0, delta -1 gives j = -1.
    const int j = i + delta;
    if (i < 0 || j < 0 || j >= list_->count())
        return;
    // The texts are swapped rather than the items, and the selection follows the moved file to j.
    const QString a = list_->item(i)->text();
    list_->item(i)->setText(list_->item(j)->text());
    list_->item(j)->setText(a);
    setItemIndex(list_, j);
}

void FileListPanel::visualizarSelecionado(bool focusBack)
{
    const int i = itemIndex(list_);
    if (i < 0)
        return;
    const QString file = list_->item(i)->text();
    host_.PropriedadesArquivoPDF(file);
    host_.abrirArquivo(file);
    // Puts the focus back on the host's current list after the file is opened; a double click
    // passes false.
    if (focusBack && host_.listaAtual())
        host_.listaAtual()->setFocus(Qt::OtherFocusReason);
}

void FileListPanel::colar(const QMimeData* conteudo)
{
    // While a job runs the locked lists stay as they are.
    if (!list_->isEnabled())
        return;
    // Its result is ignored, so the count is updated even when the content held no files.
    copiaArquivos(conteudo);
    atualizarContagem(ListAction::Paste);
}

bool FileListPanel::copiaAreaTransferencia()
{
    // Only replaces the list; the caller has to update the count.
    return copiaArquivos(QApplication::clipboard()->mimeData());
}

bool FileListPanel::copiaArquivos(const QMimeData* conteudo)
{
    const auto files = arquivosDe(conteudo);
    // Content without files leaves the list untouched.
    if (!files)
        return false;
    // Replaces the whole list rather than appending, and leaves nothing selected.
    list_->clear();
    list_->setFocus(Qt::OtherFocusReason);
    list_->addItems(acceptedFiles(tab_, *files));
    setItemIndex(list_, -1);
    return true;
}

// ---- List events --------------------------------------------------------------------------

void FileListPanel::lstbxArquivosEnter()
{
    // Cleared first, so an empty list ends up with no tip.
    list_->setToolTip(QString());
    host_.setListaAtual(list_);
    if (list_->count() > 0)
        list_->setToolTip(QStringLiteral("Clique duas vezes sobre o arquivo para visualizá-lo"));
}

void FileListPanel::lstbxArquivosExit()
{
    // A list that loses the focus because its tab was left (the focus moves on only once the
    // new tab is shown) is no longer the current one.
    if (!list_->isVisible())
        return;
    // Only these three tabs set the list as current again on losing the focus.
    if (tab_ == ListTab::Otimizar || tab_ == ListTab::Proteger || tab_ == ListTab::Assinar)
        host_.setListaAtual(list_);
}

void FileListPanel::lstbxArquivosClick()
{
    const int i = itemIndex(list_);
    if (i >= 0)
        host_.PropriedadesArquivoPDF(list_->item(i)->text());
}

void FileListPanel::lstbxArquivosDblClick()
{
    visualizarSelecionado(false);
}

void FileListPanel::lstbxArquivosKeyDown(int key)
{
    // Each key acts only while a row is selected.
    if (key == Qt::Key_Delete && itemIndex(list_) >= 0)
        removerSelecionado();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && itemIndex(list_) >= 0)
        visualizarSelecionado();
    if (key == Qt::Key_F1 && itemIndex(list_) >= 0)
        host_.focarInformacoes();
}

bool FileListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Let the list select the clicked item first.
        QTimer::singleShot(0, this, [this] { lstbxArquivosDblClick(); });
        // Returning false lets the list handle the double click as well.
        return false;
    }
    if (watched != list_)
        return QWidget::eventFilter(watched, event);
    // Focus changes caused by window activation or a popup are ignored, so switching windows or
    // opening a menu does not run Enter or Exit.
    const auto motivoValido = [event] {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    };
    switch (event->type()) {
    case QEvent::FocusIn:
        if (motivoValido())
            lstbxArquivosEnter();
        break;
    case QEvent::FocusOut:
        if (motivoValido())
            lstbxArquivosExit();
        break;
    case QEvent::KeyPress:
        lstbxArquivosKeyDown(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::KeyRelease:
        // On a release that is not auto-repeat, the selected file is reported, so moving by the
        // arrow keys shows the new file's properties once the key is let go.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            lstbxArquivosClick();
        break;
    default:
        break;
    }
    // Never consumes an event, so the list still handles every key and focus change itself.
    return false;
}
