#pragma once
// Handlers run when a widget receives or loses the focus, gets a key press (after the main
// window's own key preview) or sees the mouse move over it. Focus changes caused by window
// activation or popups are not reported.

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

class WidgetHooks : public QObject
{
public:
    explicit WidgetHooks(QObject* parent);
    ~WidgetHooks() override;

    void aoEntrar(QWidget* w, std::function<void()> fn);
    void aoSair(QWidget* w, std::function<void()> fn);
    void aoTeclar(QWidget* w, std::function<void(int key)> fn);
    void aoMoverMouse(QWidget* w, std::function<void()> fn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hooks;
    Hooks& hooks(QWidget* w);
    std::vector<std::unique_ptr<Hooks>> hooks_;
};
