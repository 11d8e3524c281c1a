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
    // something is missing (the program must end after start-up).
    bool FormActivate();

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
