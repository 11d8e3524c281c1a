// The sign tab's verification start, its end handler and the report delivery.

#include "ui/common/Dialogs.h"
#include "ui/window/untPrincipal.h"

#include "core/settings/TDadosConfiguracao.h"
#include "ui/report/untRelVerificarAssinaturasTela.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

void TfrmPrincipal::conectarVerificar()
{
    connect(btbtnVerificarAssinados, &QPushButton::clicked, this,
            &TfrmPrincipal::btbtnVerificarAssinadosClick);
}

void TfrmPrincipal::btbtnVerificarAssinadosClick()
{
    VerifyRequest request;
    for (int i = 0; i < lstbxArquivosAssinar->count(); ++i)
        request.files << lstbxArquivosAssinar->item(i)->text();
    if (const auto refused = request.validate()) {
        Dialogs::instance().message(this, refused->refusal.title, refused->refusal.text);
        btbtnVerificarAssinados->setFocus(Qt::OtherFocusReason);
        return;
    }
    // No token-model warning here, and no lock test: a locked, damaged or missing file is
    // listed in the report with its error and the pass goes on with the next file. The
    // hourglass covers the start only.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int cursores = 1;
    if (iniciarJob(new TVerificarAssinaturas(
            *this, request.files, tabelasVerificacao, [this] { FinalizarThread(); }, this,
            request.anchors())))
        ++cursores; // the start sequence's own hourglass
    while (cursores-- > 0)
        QApplication::restoreOverrideCursor();
}

void TfrmPrincipal::FinalizarThread()
{
    visualizarRelVerificacaoAssinaturas();
}

void TfrmPrincipal::visualizarRelVerificacaoAssinaturas()
{
    entregarRelatorio(this, tabelasVerificacao, dadosConfiguracao().relatoriopreview,
                      dadosConfiguracao().caminhoarquivos, opndlgSalvarArquivo);
}
