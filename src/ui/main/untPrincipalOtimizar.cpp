// The optimise, protect and images tabs: their options and starts.

#include "untPrincipal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

void TfrmPrincipal::conectarOtimizar()
{
    connect(chckbxQualidadePDFA, &QCheckBox::clicked, this,
            &TfrmPrincipal::chckbxQualidadePDFAClick);
    connect(btbtnOtimizar, &QPushButton::clicked, this, &TfrmPrincipal::btbtnOtimizarClick);
    connect(chckbxExibirSenha, &QCheckBox::clicked, this, &TfrmPrincipal::chckbxExibirSenhaClick);
    connect(chckbxQualidadeProtegerPDFA, &QCheckBox::clicked, this,
            &TfrmPrincipal::chckbxQualidadeProtegerPDFAClick);
    connect(btbtnProteger, &QPushButton::clicked, this, &TfrmPrincipal::btbtnProtegerClick);
    connect(btbtnSalvarPDFJPG, &QPushButton::clicked, this, &TfrmPrincipal::btbtnSalvarPDFJPGClick);
}

void TfrmPrincipal::chckbxQualidadePDFAClick()
{
    cmbxNivelReducaoCompactar->setEnabled(chckbxQualidadePDFA->isChecked());
}

void TfrmPrincipal::btbtnOtimizarClick()
{
    // TODO: validation and start of the optimise job.
}

void TfrmPrincipal::chckbxExibirSenhaClick()
{
    mskdtSenha->setEchoMode(chckbxExibirSenha->isChecked() ? QLineEdit::Normal
                                                           : QLineEdit::Password);
}

void TfrmPrincipal::chckbxQualidadeProtegerPDFAClick()
{
    cmbxNivelReducaoProteger->setEnabled(chckbxQualidadeProtegerPDFA->isChecked());
}

void TfrmPrincipal::btbtnProtegerClick()
{
    // TODO: validation and start of the protect job.
}

void TfrmPrincipal::btbtnSalvarPDFJPGClick()
{
    // TODO: save dialog, then converterJPG.
}

void TfrmPrincipal::converterJPG()
{
    // TODO: validation and start of the images job.
}
