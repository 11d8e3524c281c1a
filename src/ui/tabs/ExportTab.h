/*
 * Declares the export tab as a SourceFilePage with the kind buttons, the PDF/A box and the start
 * button, plus the reactions its constructor connects.
 */
#pragma once
// Tab 3: the pages of one PDF exported as PDFs, images or text.

#include "ui/tabs/SourceFilePage.h"

class QCheckBox;
class QRadioButton;

class ExportTab : public SourceFilePage
{
public:
    explicit ExportTab(TabHost& host);

    std::vector<QWidget*> controlesDoJob() const override;
    void aposJob() override;

    void rdbtnPDFClick();
    // Connected to the JPEG, PNG, TIFF and TXT buttons alike.
    void rdbtnJPGClick();
    void btbtnExportarClick();

private:
    QGroupBox* grpbxExportarEscolherTipoArquivo = nullptr;
    QRadioButton* rdbtnPDF = nullptr;
    QRadioButton* rdbtnJPG = nullptr;
    QRadioButton* rdbtnPNG = nullptr;
    QRadioButton* rdbtnTiff = nullptr;
    QRadioButton* rdbtnTXT = nullptr;
    QCheckBox* chckbxExportarcomPDFA = nullptr;
    QPushButton* btbtnExportar = nullptr;
};
