/*
 * Declares the merge tab: its PDF/A box, output line and start button, the job lock list, and the
 * start and hint handlers.
 */
#pragma once
// Tab 1: several PDFs merged into one.

#include "ui/tabs/ListTabPage.h"

class QCheckBox;
class QLineEdit;

class MergeTab : public ListTabPage
{
public:
    explicit MergeTab(TabHost& host);

    std::vector<QWidget*> controlesDoJob() const override;

    void btbtnSalvarPDFClick();
    void unir();
    void edtArquivofinalMouseMove();

private:
    QCheckBox* chckbxUnircomPDFA = nullptr;
    QLineEdit* edtArquivofinal = nullptr;
    QPushButton* btbtnSalvarPDF = nullptr;
};
