/*
 * Builds the optimise tab's row (PDF/A box, reduction box and level, start button pushed right)
 * under the shared list and starts an optimise job. The click takes all options at once, asks for
 * the locked inputs' passwords and validates. It then asks how existing outputs are handled and
 * leaves that choice to the job.
 */
#include "ui/tabs/OptimizeTab.h"

#include "core/jobs/untOtimiza.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/common/Dialogs.h"
#include "ui/common/PasswordAsk.h"
#include "ui/common/ReplaceQuestion.h"
#include "ui/tabs/TabHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

OptimizeTab::OptimizeTab(TabHost& host) : ListTabPage(host, ListTab::Otimizar)
{
    chckbxCompactarcomPDFA =
        named(new QCheckBox(QStringLiteral("Compactar gerando em PD&F/A"), this),
              QStringLiteral("chckbxCompactarcomPDFA"));
    chckbxCompactarcomPDFA->setChecked(true);
    registrarAcelerador(chckbxCompactarcomPDFA); // Alt+F: far down the tab order
    reducao_ = criarOpcoesDeReducao(this, "chckbxQualidadePDFA", "cmbxNivelReducaoCompactar");
    // C opens the settings on every tab.
    btbtnOtimizar =
        botao(QStringLiteral("C&onverter Arquivos PDFs"), QStringLiteral("btbtnOtimizar"));
    btbtnOtimizar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    layoutPrincipal()->addLayout(
        linha({chckbxCompactarcomPDFA, reducao_.forcar, reducao_.nivel, nullptr, btbtnOtimizar}));

    painel_->setIniciar({btbtnOtimizar});
    connect(btbtnOtimizar, &QPushButton::clicked, this, &OptimizeTab::btbtnOtimizarClick);
}

std::vector<QWidget*> OptimizeTab::controlesDoJob() const
{
    std::vector<QWidget*> out = painel_->controlesDoJob();
    out.insert(out.end(), {chckbxCompactarcomPDFA, reducao_.forcar, btbtnOtimizar});
    return out;
}

void OptimizeTab::btbtnOtimizarClick()
{
    // The level index is read even while the reduction box is off.
    OptimizeRequest request{painel_->arquivos(), reducao_.forcar->isChecked(),
                            chckbxCompactarcomPDFA->isChecked(), reducao_.nivel->currentIndex(),
                            dadosConfiguracao().caminhoarquivos};
    pedirSenhasDasEntradas(window(), request.files, request.senhas);
    if (const auto r = request.validate()) {
        Dialogs::instance().message(window(), r->title, r->text);
        // Only an empty list moves the focus, to the start button; other failures leave the focus
        // where it was.
        if (request.files.isEmpty())
            btbtnOtimizar->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto existentes = perguntarSubstituir(window(), request.saidasExistentes());
    if (!existentes)
        return;
    // No single output is renamed here; the answer goes in the request for the job to apply.
    request.quandoExiste = *existentes;
    // The presenter names the output folder rather than one file.
    const JobPresenter presenter({linhaLocalOtimiza(request.caminhoarquivos)});
    host_.iniciarJob(new TOtimiza(host_.jobHost(), std::move(request)), presenter);
}
