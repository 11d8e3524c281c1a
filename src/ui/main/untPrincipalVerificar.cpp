// The sign tab's verification start, its end handler and the report delivery.

#include "Dialogs.h"
#include "untPrincipal.h"

#include "jobs/StartCheck.h"
#include "settings/TDadosConfiguracao.h"
#include "signatures/untRelVerificarAssinaturasTela.h"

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
    QStringList files;
    for (int i = 0; i < lstbxArquivosAssinar->count(); ++i)
        files << lstbxArquivosAssinar->item(i)->text();
    if (const auto r = validarVerificar(files)) {
        Dialogs::instance().message(this, r->title, r->text);
        btbtnVerificarAssinados->setFocus(Qt::OtherFocusReason);
        return;
    }
    // No token-model warning here. The hourglass covers the lock test only: the cursor is
    // back to normal while the verification runs, whatever happened.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int cursores = 1;
    if (const auto r = checkListedPdfs(files)) {
        QApplication::restoreOverrideCursor();
        Dialogs::instance().message(this, r->title, r->text);
        return;
    }
    if (iniciarJob(new TVerificarAssinaturas(
            *this, files, tabelasVerificacao, [this] { FinalizarThread(); }, this)))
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
