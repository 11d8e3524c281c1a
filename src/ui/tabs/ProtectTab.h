/*
 * Declares the protect tab: the password group with its two masked fields, show box and
 * confirmation label, the shared reduction options and the start button, with the lock list and
 * both click handlers.
 */
#pragma once
// Tab 5: PDFs locked with an opening password.

#include "ui/tabs/ListTabPage.h"
#include "ui/tabs/ReductionOptions.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class ProtectTab : public ListTabPage
{
public:
    explicit ProtectTab(TabHost& host);

    std::vector<QWidget*> controlesDoJob() const override;

    void chckbxExibirSenhaClick();
    void btbtnProtegerClick();

private:
    QGroupBox* grpbxProtegerSenha = nullptr;
    QLineEdit* mskdtSenha = nullptr;
    QCheckBox* chckbxExibirSenha = nullptr;
    QLineEdit* mskdtConfirmarSenha = nullptr;
    QLabel* lblConfirmarSenha = nullptr;
    ReductionOptions reducao_;
    QPushButton* btbtnProteger = nullptr;
};
