// The sign tab's verification start.

#include "untPrincipal.h"

#include <QPushButton>

void TfrmPrincipal::conectarVerificar()
{
    connect(btbtnVerificarAssinados, &QPushButton::clicked, this,
            &TfrmPrincipal::btbtnVerificarAssinadosClick);
}

void TfrmPrincipal::btbtnVerificarAssinadosClick()
{
    // TODO: validation and start of the verification job.
}
