#include "ui/common/WidgetHooks.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

struct WidgetHooks::Hooks
{
    QWidget* widget = nullptr;
    std::vector<std::function<void()>> entrar;
    std::vector<std::function<void()>> sair;
    std::vector<std::function<void(int)>> teclar;
    std::vector<std::function<void()>> mouse;
};

WidgetHooks::WidgetHooks(QObject* parent) : QObject(parent) {}
WidgetHooks::~WidgetHooks() = default;

WidgetHooks::Hooks& WidgetHooks::hooks(QWidget* w)
{
    for (auto& h : hooks_)
        if (h->widget == w)
            return *h;
    hooks_.push_back(std::make_unique<Hooks>());
    hooks_.back()->widget = w;
    w->installEventFilter(this);
    return *hooks_.back();
}

void WidgetHooks::aoEntrar(QWidget* w, std::function<void()> fn)
{
    hooks(w).entrar.push_back(std::move(fn));
}
void WidgetHooks::aoSair(QWidget* w, std::function<void()> fn)
{
    hooks(w).sair.push_back(std::move(fn));
}
void WidgetHooks::aoTeclar(QWidget* w, std::function<void(int)> fn)
{
    hooks(w).teclar.push_back(std::move(fn));
}
void WidgetHooks::aoMoverMouse(QWidget* w, std::function<void()> fn)
{
    w->setMouseTracking(true);
    hooks(w).mouse.push_back(std::move(fn));
}

bool WidgetHooks::eventFilter(QObject* watched, QEvent* event)
{
    for (const auto& h : hooks_) {
        if (h->widget != watched)
            continue;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                break;
            // Copies: a handler may add handlers.
            const auto fns = event->type() == QEvent::FocusIn ? h->entrar : h->sair;
            for (const auto& fn : fns)
                fn();
            break;
        }
        case QEvent::KeyPress: {
            const auto fns = h->teclar;
            for (const auto& fn : fns)
                fn(static_cast<QKeyEvent*>(event)->key());
            break;
        }
        case QEvent::MouseMove:
        case QEvent::Enter: {
            const auto fns = h->mouse;
            for (const auto& fn : fns)
                fn();
            break;
        }
        default:
            break;
        }
        return false;
    }
    return QObject::eventFilter(watched, event);
}
