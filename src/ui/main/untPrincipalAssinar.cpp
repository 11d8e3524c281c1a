// The sign tab: the stamp options and the signing start.

#include "untPrincipal.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

void TfrmPrincipal::conectarAssinar()
{
    connect(chckbxExibirCarimboAssinatura, &QCheckBox::clicked, this,
            &TfrmPrincipal::chckbxExibirCarimboAssinaturaClick);
    connect(btbtnAssinar, &QPushButton::clicked, this, &TfrmPrincipal::btbtnAssinarClick);
}

void TfrmPrincipal::chckbxExibirCarimboAssinaturaClick()
{
    grpbxPosicionamentoAssinatura->setEnabled(chckbxExibirCarimboAssinatura->isChecked());
}

void TfrmPrincipal::btbtnAssinarClick()
{
    // TODO: validation and start of the sign job.
}
