// Files dragged from the file manager onto the main window: wherever they are dropped (a list,
// the split or export file box, any other place of the window), they go to the current tab
// exactly as a paste of the same files would.

#include "ui/window/untPrincipal.h"

#include "ui/common/ClipboardFiles.h"
#include "ui/tabs/TabPage.h"

#include <QApplication>
#include <QDropEvent>
#include <QTabWidget>

namespace {

// Sees the drag events of the program before their receivers do and hands those that carry
// files over the main window to it; other drags (text into a field) go on as usual.
class DropFilter : public QObject
{
public:
    explicit DropFilter(TfrmPrincipal* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != window_)
            return false;
        auto* drag = static_cast<QDropEvent*>(event);
        if (!arquivosDe(drag->mimeData()))
            return false;
        drag->acceptProposedAction();
        if (type == QEvent::Drop)
            window_->soltarArquivos(drag->mimeData());
        return true;
    }

private:
    TfrmPrincipal* window_;
};

} // namespace

void TfrmPrincipal::instalarArrastar()
{
    setAcceptDrops(true);
    dropFilter_ = new DropFilter(this);
    qApp->installEventFilter(dropFilter_);
}

void TfrmPrincipal::soltarArquivos(const QMimeData* conteudo)
{
    if (TabPage* atual = aba(pgcntrlPrincipal->currentIndex()))
        atual->colar(conteudo);
}
