/*
 * Builds the merge tab's row (PDF/A box, read-only output line, start button) under the shared
 * list and runs a merge start in two steps. btbtnSalvarPDFClick checks the file list and asks for
 * the output name. unir then asks for the locked inputs' passwords, checks the full request,
 * settles an existing output and hands a TUnir job to the host.
 */
#include "ui/tabs/MergeTab.h"

#include "core/jobs/untUnir.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileDialogs.h"
#include "ui/common/PasswordAsk.h"
#include "ui/common/ReplaceQuestion.h"
#include "ui/common/WidgetHooks.h"
#include "ui/tabs/OutputFileChoice.h"
#include "ui/tabs/TabHost.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

MergeTab::MergeTab(TabHost& host) : ListTabPage(host, ListTab::Unir)
{
    chckbxUnircomPDFA = named(new QCheckBox(QStringLiteral("Unir gerando em PD&F/A"), this),
                              QStringLiteral("chckbxUnircomPDFA"));
    chckbxUnircomPDFA->setChecked(true);
    registrarAcelerador(chckbxUnircomPDFA); // Alt+F: far down the tab order
    edtArquivofinal = named(linhaDeSaida(this), QStringLiteral("edtArquivofinal"));
    btbtnSalvarPDF =
        botao(QStringLiteral("&Unir Arquivos PDFs em..."), QStringLiteral("btbtnSalvarPDF"));
    btbtnSalvarPDF->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    layoutPrincipal()->addLayout(linha({chckbxUnircomPDFA, edtArquivofinal, btbtnSalvarPDF}));

    painel_->setIniciar({btbtnSalvarPDF});
    // After the clear button, the save dialog forgets the last name and returns to the configured
    // files folder, and the output line is emptied.
    painel_->setAposLimpar([this] {
        host_.dialogoSalvar().nomeArquivo.clear();
        host_.dialogoSalvar().pastaInicial = dadosConfiguracao().caminhoarquivos;
        edtArquivofinal->clear();
    });
    connect(btbtnSalvarPDF, &QPushButton::clicked, this, &MergeTab::btbtnSalvarPDFClick);
    hooks_->aoMoverMouse(edtArquivofinal, [this] { edtArquivofinalMouseMove(); });
}

std::vector<QWidget*> MergeTab::controlesDoJob() const
{
    std::vector<QWidget*> out = painel_->controlesDoJob();
    // The panel's seven controls come first, then the PDF/A box and the start button.
    out.insert(out.end(), {chckbxUnircomPDFA, btbtnSalvarPDF});
    return out;
}

void MergeTab::btbtnSalvarPDFClick()
{
    if (const auto r = MergeRequest{painel_->arquivos()}.validateFiles()) {
        Dialogs::instance().message(window(), r->title, r->text);
        painel_->botaoIncluir()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Every start opens the dialog in the configured files folder.
    host_.dialogoSalvar().pastaInicial = dadosConfiguracao().caminhoarquivos;
    if (!escolherArquivoPDFFinal(host_.dialogoSalvar(), window(), edtArquivofinal))
        return;
    unir();
}

void MergeTab::unir()
{
    MergeRequest request{painel_->arquivos(), edtArquivofinal->text(),
                         chckbxUnircomPDFA->isChecked()};
    // The passwords are asked for before validate, which then runs with them already in the
    // request.
    pedirSenhasDasEntradas(window(), request.files, request.senhas);
    if (const auto r = request.validate()) {
        Dialogs::instance().message(window(), r->title, r->text);
        return;
    }
    const auto existentes = perguntarSubstituir(window(), request.saidasExistentes());
    if (!existentes)
        return;
    // With Numerar, the output gets a free name and the line shows it, so the user sees the file
    // actually written.
    if (*existentes == SaidasExistentes::Numerar) {
        request.output = nomeLivre(request.output);
        edtArquivofinal->setText(request.output);
    }
    const JobPresenter presenter = JobPresenter::arquivoFinal(request.output);
    host_.iniciarJob(new TUnir(host_.jobHost(), std::move(request)), presenter);
}

void MergeTab::edtArquivofinalMouseMove()
{
    edtArquivofinal->setToolTip(edtArquivofinal->text());
}
