#pragma once
// The common ground of the main window's tab widgets: the description line that takes the
// focus when the tab is entered, buttons registered in accelerator order, the controls a
// running job locks, and the Ctrl+V paste.

#include <QWidget>
#include <vector>

class QAbstractButton;
class QLabel;
class QMimeData;
class QPushButton;
class QToolButton;
class TabHost;
class WidgetHooks;

class TabPage : public QWidget
{
public:
    TabPage(TabHost& host, const QString& objectName, const QString& descriptionName,
            const QString& description);

    // The tab sheet's enter handling: the focus goes to the tab's description text.
    virtual void entrar();
    // Ctrl+V on this tab with the clipboard's `conteudo`, or files dropped on the window (the
    // drop's `conteudo`): both are the same paste.
    virtual void colar(const QMimeData* conteudo) { Q_UNUSED(conteudo); }
    // The controls a job locks, in their table order.
    virtual std::vector<QWidget*> controlesDoJob() const = 0;
    // After a job: the locked controls unlocked, then the tab's own dependent states.
    virtual void aposJob();
    // Before a job: the locked controls locked.
    virtual void antesDoJob();

    // The buttons that take Alt + letter, in creation order.
    const std::vector<QAbstractButton*>& aceleradores() const { return aceleradores_; }

    // A push button with the house's start-button size (grows with its caption).
    QPushButton* botao(const QString& caption, const QString& objectName);
    // A side button: icon above caption, at least 60 x 60.
    QToolButton* botaoLateral(const QString& caption, const QString& hint,
                              const QString& objectName);
    void registrarAcelerador(QAbstractButton* b) { aceleradores_.push_back(b); }

protected:
    TabHost& host_;
    QLabel* descricao_ = nullptr;
    WidgetHooks* hooks_ = nullptr;

private:
    std::vector<QAbstractButton*> aceleradores_;
};

// A name for `w` (its object name) as the tests and the locked-control table know it.
template <class T> T* named(T* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}
