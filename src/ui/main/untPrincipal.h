#pragma once
// The main window. (Merge tab only for now; the other tabs follow.)

#include "jobs/JobHost.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TfrmAviso;

class TfrmPrincipal : public QWidget, public JobHost
{
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);

    // JobHost
    void desabilitacontrols() override;
    void habilitacontrols() override;
    void setProgressText(const QString& text) override;
    void setProgressMax(int max) override;
    void setProgressPos(int pos) override;
    void repaintProgress() override;
    void closeProgress() override;
    void showMessage(const QString& title, const QString& text) override;
    void openFolder(const QString& folder) override;

    // The start sequence: shows the progress window and the hourglass and starts `job` (one
    // job at a time). Returns false (progress window closed again) when another job runs.
    bool iniciarJob(class Job* job);

    void btbtnIncluirPDFClick();
    void btbtnSalvarPDFClick();
    void unir();

    QListWidget* lstbxArquivos = nullptr;
    QPushButton* btbtnIncluirPDF = nullptr;
    QPushButton* btbtnSalvarPDF = nullptr;
    QCheckBox* chckbxUnircomPDFA = nullptr;
    QLineEdit* edtArquivofinal = nullptr;
    QLabel* stctxtlblTotal = nullptr;
    QPointer<TfrmAviso> frmAviso;

};
