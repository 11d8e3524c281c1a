// The sign tab's verification start, its end handler and the report delivery.

#include "core/settings/TDadosConfiguracao.h"
#include "core/settings/TrustedRoots.h"
#include "ui/common/Dialogs.h"
#include "ui/report/untRelVerificarAssinaturasTela.h"
#include "ui/tabs/SignTab.h"
#include "ui/tabs/TabHost.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

void SignTab::btbtnVerificarAssinadosClick()
{
    VerifyRequest request;
    request.files = painel_->arquivos();
    request.disabledGroups = TrustedRoots::disabledGroups(dadosConfiguracao());
    if (const auto refused = request.validate()) {
        Dialogs::instance().message(window(), refused->refusal.title, refused->refusal.text);
        btbtnVerificarAssinados->setFocus(Qt::OtherFocusReason);
        return;
    }
    // No token-model warning here, and no lock test: a locked, damaged or missing file is
    // listed in the report with its error and the pass goes on with the next file. The
    // hourglass covers the start only.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int cursores = 1;
    if (host_.iniciarJob(new TVerificarAssinaturas(
                             host_.jobHost(), request.files, tabelasVerificacao,
                             [this] { FinalizarThread(); }, this, request.anchors()),
                         JobPresenter::comTextoDeSucesso(mensagemFimVerificacao())))
        ++cursores; // the start sequence's own hourglass
    while (cursores-- > 0)
        QApplication::restoreOverrideCursor();
}

void SignTab::FinalizarThread()
{
    visualizarRelVerificacaoAssinaturas();
}

void SignTab::visualizarRelVerificacaoAssinaturas()
{
    entregarRelatorio(window(), tabelasVerificacao, dadosConfiguracao().relatoriopreview,
                      dadosConfiguracao().caminhoarquivos, host_.dialogoSalvar());
}
