/*
 * Declares the optimise tab: the PDF/A box, the shared reduction options and the start button,
 * with its lock list and start handler.
 */
#pragma once
// Tab 4: PDFs rewritten smaller, optionally as PDF/A.

#include "ui/tabs/ListTabPage.h"
#include "ui/tabs/ReductionOptions.h"

class QCheckBox;

class OptimizeTab : public ListTabPage
{
public:
    explicit OptimizeTab(TabHost& host);

    std::vector<QWidget*> controlesDoJob() const override;

    void btbtnOtimizarClick();

private:
    QCheckBox* chckbxCompactarcomPDFA = nullptr;
    ReductionOptions reducao_;
    QPushButton* btbtnOtimizar = nullptr;
};
