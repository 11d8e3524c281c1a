#pragma once
// Tab 7: JPEG images into one PDF. The tab stays usable while another job runs; its start
// waits for that job.

#include "ui/tabs/ListTabPage.h"

class QCheckBox;
class QLineEdit;

class ImagesTab : public ListTabPage
{
public:
    explicit ImagesTab(TabHost& host);

    void entrar() override;
    // Nothing of this tab is locked by a job.
    std::vector<QWidget*> controlesDoJob() const override { return {}; }
    void antesDoJob() override;
    void aposJob() override;

    void btbtnSalvarPDFJPGClick();
    void converterJPG();

private:
    void habilitarIniciar(bool enabled);

    QCheckBox* chckbxPaginasSeparadas = nullptr;
    QLineEdit* edtArquivofinalJPG = nullptr;
    QPushButton* btbtnSalvarPDFJPG = nullptr;
    bool jobEmAndamento_ = false;
    bool iniciarDesejado_ = false;
};
