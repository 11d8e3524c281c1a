#pragma once
// The progress window shown while a job runs: a title, a red description text, a gauge and
// the "Cancelar" button. It has no close button; the job closes it. Cancelar, Esc or a close
// asked by the window manager ask the running job to stop (cancelamentoPedido) and the window
// shows that the cancel is under way until the job ends. It is modal to its parent (the main
// window) only, and the dialogs a job raises while it is shown take it as their parent.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmAviso : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmAviso(QWidget* parent = nullptr);

    QLabel* StaticText1 = nullptr;
    QProgressBar* gaugProgress = nullptr;
    QLabel* lblDescricao = nullptr;
    QPushButton* btbtnCancelar = nullptr;

    // Asks for the cancel once: the button goes disabled and reads "Cancelando...".
    void pedirCancelamento();

Q_SIGNALS:
    // The user asked the running job to stop (emitted once).
    void cancelamentoPedido();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pedido_ = false;
};
