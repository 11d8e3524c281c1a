// The main window's keyboard: the window-level key preview (Ctrl+V), the accelerators
// (Alt + digit selects a tab, Alt + letter presses the first enabled control with that
// letter, in creation order) and the dispatch of key events.

#include "ui/window/untPrincipal.h"

#include "ui/tabs/TabPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

namespace {

// Sees every key event of the program before its receiver does and hands those of the main
// window to it.
class KeyPreview : public QObject
{
public:
    KeyPreview(TfrmPrincipal* window, std::function<bool(QObject*, QEvent*)> handler)
        : QObject(window), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return handler_(watched, event);
        default:
            return false;
        }
    }

private:
    std::function<bool(QObject*, QEvent*)> handler_;
};

// The accelerator letter of a caption ("&Sair" -> 'S'), or a null character.
QChar letraAceleradora(const QString& caption)
{
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

bool teclaAceleradora(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

} // namespace

void TfrmPrincipal::instalarTeclado()
{
    keyPreview_ = new KeyPreview(this, [this](QObject* watched, QEvent* event) {
        return eventoDoFiltroDeTeclas(watched, event);
    });
    qApp->installEventFilter(keyPreview_);
}

bool TfrmPrincipal::eventoDoFiltroDeTeclas(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyRelease) {
        ultimoEvento_ = nullptr;
        return false;
    }
    // A key that its receiver ignored travels up to the parents: handle it once.
    if (key == ultimoEvento_ && ultimoReceptor_ && w->isAncestorOf(ultimoReceptor_))
        return false;
    ultimoEvento_ = key;
    ultimoReceptor_ = w;

    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::AltModifier && teclaAceleradora(key->key())) {
        if (event->type() == QEvent::ShortcutOverride) {
            // Keep the toolkit's own mnemonic resolution out of the way: our order decides.
            key->accept();
            return true;
        }
        return acelerador(key->key());
    }
    if (event->type() == QEvent::KeyPress)
        FormKeyDown(key->key(), mods);
    return false;
}

void TfrmPrincipal::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (shift != Qt::ControlModifier || key != Qt::Key_V)
        return;
    if (TabPage* atual = aba(pgcntrlPrincipal->currentIndex()))
        atual->colar(QApplication::clipboard()->mimeData());
}

bool TfrmPrincipal::acelerador(int key)
{
    if (key >= Qt::Key_1 && key <= Qt::Key_7) {
        pgcntrlPrincipal->setCurrentIndex(key - Qt::Key_1);
        return true;
    }
    const QChar letter = QChar(key).toUpper();
    std::vector<QAbstractButton*> ordem = aceleradores_;
    for (const TabPage* t : abas_)
        ordem.insert(ordem.end(), t->aceleradores().begin(), t->aceleradores().end());
    for (QAbstractButton* b : ordem) {
        if (!b->isEnabled() || !b->isVisibleTo(this))
            continue;
        if (letraAceleradora(b->text()) != letter)
            continue;
        b->setFocus(Qt::ShortcutFocusReason);
        b->click();
        return true;
    }
    return false;
}
