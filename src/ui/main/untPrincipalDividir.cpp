// The split and export tabs: file and folder choice, the file edits and the starts.

#include "untPrincipal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

void TfrmPrincipal::conectarDividir()
{
    connect(btbtnArquivoDividir, &QPushButton::clicked, this,
            &TfrmPrincipal::btbtnArquivoDividirClick);
    connect(btbtnDiretorioDividir, &QPushButton::clicked, this,
            &TfrmPrincipal::btbtnDiretorioDividirClick);
    connect(btbrnAlternarTipoDividir, &QPushButton::clicked, this,
            &TfrmPrincipal::btbrnAlternarTipoDividirClick);
    connect(cmbxDivirPorPagina, &QComboBox::activated, this,
            &TfrmPrincipal::cmbxDivirPorPaginaClick);
    connect(btbtnDividir, &QPushButton::clicked, this, &TfrmPrincipal::btbtnDividirClick);
    connect(edtArquivoDividir, &QLineEdit::textChanged, this,
            &TfrmPrincipal::edtArquivoDividirChange);
    aoEntrar(edtArquivoDividir, [this] { edtArquivoDividirEnter(); });
    aoTeclar(edtArquivoDividir, [this](int key) { edtArquivoDividirKeyDown(key); });
    aoMoverMouse(edtArquivoDividir, [this] { edtArquivoDividirMouseMove(); });
    aoMoverMouse(edtDiretorioDividir, [this] { edtDiretorioDividirMouseMove(); });

    connect(btbtnArquivoExportar, &QPushButton::clicked, this,
            &TfrmPrincipal::btbtnArquivoExportarClick);
    connect(btbtnDiretorioExportar, &QPushButton::clicked, this,
            &TfrmPrincipal::btbtnDiretorioExportarClick);
    connect(rdbtnPDF, &QRadioButton::clicked, this, &TfrmPrincipal::rdbtnPDFClick);
    for (QRadioButton* r : {rdbtnJPG, rdbtnPNG, rdbtnTXT, rdbtnTiff})
        connect(r, &QRadioButton::clicked, this, &TfrmPrincipal::rdbtnJPGClick);
    connect(btbtnExportar, &QPushButton::clicked, this, &TfrmPrincipal::btbtnExportarClick);
    connect(edtArquivoExportar, &QLineEdit::textChanged, this,
            &TfrmPrincipal::edtArquivoExportarChange);
    aoEntrar(edtArquivoExportar, [this] { edtArquivoExportarEnter(); });
    aoTeclar(edtArquivoExportar, [this](int key) { edtArquivoExportarKeyDown(key); });
    aoMoverMouse(edtArquivoExportar, [this] { edtArquivoExportarMouseMove(); });
    aoMoverMouse(edtDiretorioExportar, [this] { edtDiretorioExportarMouseMove(); });
}

// ---- Split tab ----------------------------------------------------------------------------

void TfrmPrincipal::btbtnArquivoDividirClick()
{
    // TODO: file chooser of the split tab.
}

void TfrmPrincipal::btbtnDiretorioDividirClick()
{
    // TODO: folder chooser of the split tab.
}

void TfrmPrincipal::btbrnAlternarTipoDividirClick()
{
    // TODO: switch between size mode and pages mode.
}

void TfrmPrincipal::cmbxDivirPorPaginaClick()
{
    // TODO: page rule choice.
}

void TfrmPrincipal::btbtnDividirClick()
{
    // TODO: validation and start of the split job.
}

void TfrmPrincipal::edtArquivoDividirChange()
{
    PropriedadesArquivoPDF(edtArquivoDividir->text());
}

void TfrmPrincipal::edtArquivoDividirEnter()
{
    edtAtual = edtArquivoDividir;
    PropriedadesArquivoPDF(edtArquivoDividir->text());
}

void TfrmPrincipal::edtArquivoDividirKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        spdbtnVisualizarDividirClick();
    if (key == Qt::Key_F1)
        grpbxInformacoes->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::edtArquivoDividirMouseMove()
{
    edtArquivoDividir->setToolTip(edtArquivoDividir->text());
}

void TfrmPrincipal::edtDiretorioDividirMouseMove()
{
    edtDiretorioDividir->setToolTip(edtDiretorioDividir->text());
}

// ---- Export tab ---------------------------------------------------------------------------

void TfrmPrincipal::btbtnArquivoExportarClick()
{
    // TODO: file chooser of the export tab.
}

void TfrmPrincipal::btbtnDiretorioExportarClick()
{
    // TODO: folder chooser of the export tab.
}

void TfrmPrincipal::rdbtnPDFClick()
{
    chckbxExportarcomPDFA->setEnabled(true);
    chckbxExportarcomPDFA->setChecked(true);
}

void TfrmPrincipal::rdbtnJPGClick()
{
    chckbxExportarcomPDFA->setEnabled(false);
    chckbxExportarcomPDFA->setChecked(false);
}

void TfrmPrincipal::btbtnExportarClick()
{
    // TODO: validation and start of the export job.
}

void TfrmPrincipal::edtArquivoExportarChange()
{
    PropriedadesArquivoPDF(edtArquivoExportar->text());
}

void TfrmPrincipal::edtArquivoExportarEnter()
{
    edtAtual = edtArquivoExportar;
    PropriedadesArquivoPDF(edtArquivoExportar->text());
}

void TfrmPrincipal::edtArquivoExportarKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        spdbtnVisualizarExportarClick();
    if (key == Qt::Key_F1)
        grpbxInformacoes->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::edtArquivoExportarMouseMove()
{
    edtArquivoExportar->setToolTip(edtArquivoExportar->text());
}

void TfrmPrincipal::edtDiretorioExportarMouseMove()
{
    edtDiretorioExportar->setToolTip(edtDiretorioExportar->text());
}
