#pragma once
// The progress window shown while a job runs: a title, a red description text and a gauge.
// It has no close button; the job closes it. It is modal to its parent (the main window) only,
// and the dialogs a job raises while it is shown take it as their parent.

#include <QWidget>

class QLabel;
class QProgressBar;

class TfrmAviso : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmAviso(QWidget* parent = nullptr);

    QLabel* StaticText1 = nullptr;
    QProgressBar* gaugProgress = nullptr;
    QLabel* lblDescricao = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};
