/*
 * Declares the split tab: a source-file page holding two group boxes of split settings (a size
 * spin box with its labels, and two combo boxes), a check box and push buttons. Three public
 * handlers act on the toggle button, the first combo box and the start button.
 */
#pragma once
// Tab 2: one PDF split by size or by pages.

#include "ui/tabs/SourceFilePage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

class SplitTab : public SourceFilePage
{
public:
    explicit SplitTab(TabHost& host);

    // Overrides TabPage's list of widgets that antesDoJob disables and aposJob enables again.
    std::vector<QWidget*> controlesDoJob() const override;

    void btbtnAlternarTipoDividirClick();
    void cmbxDividirPorPaginaClick();
    void btbtnDividirClick();

private:
    QGroupBox* grpbxDividirTamanhoMaximo = nullptr;
    QSpinBox* spndtTamanho = nullptr;
    QLabel* stctxtMegaBytes = nullptr;
    QLabel* stctDividir = nullptr;
    QPushButton* btbtnAlternarTipoDividir = nullptr;
    QGroupBox* grpbxDividirQuantidadePaginas = nullptr;
    QLabel* stctxtInformeComoDividir = nullptr;
    QComboBox* cmbxDividirPorPagina = nullptr;
    QLabel* stxPaginasPorArquivo = nullptr;
    QComboBox* cmbxPaginas = nullptr;
    QCheckBox* chckbxDividircomPDFA = nullptr;
    QPushButton* btbtnDividir = nullptr;
};
