#pragma once
// The start-up window: shows the program's name and version and checks its dependencies.

#include "core/platform/DependencyCheck.h"

#include <QWidget>

class QLabel;
class QProgressBar;

class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(DependencyLookup lookup = systemDependencyLookup,
                        QWidget* parent = nullptr);

    // Runs the dependency check (once): one message per missing dependency. Returns false when
    // something is missing (the program must end after start-up). Each row's status line and
    // progress are on screen before the row is tested.
    bool FormActivate();

    // Keeps the splash on screen for `ms` milliseconds with the event loop running, so that it is
    // drawn and repainted whenever the desktop asks; user input waits until the pause is over.
    void pausar(int ms);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* stctxtVersao = nullptr;
    QLabel* stctxSO = nullptr;
    QLabel* lblMensagem = nullptr;
    QProgressBar* prgsbrProgresso = nullptr;

private:
    void setBackground(const QColor& color);

    DependencyLookup lookup_;
    bool checked_ = false;
    bool allFound_ = true;
};
