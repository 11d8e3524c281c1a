/*
 * Builds the images tab under the shared list panel and starts a JPEG-to-PDF job from it. A start
 * goes through btbtnSalvarPDFJPGClick, which checks the files and asks for the output through the
 * save dialog, then calls converterJPG. converterJPG checks the whole request, settles an existing
 * output and hands the request to the host. The start button's state is split in two flags, what
 * the list count asks for and whether a job runs, so a count change during a job does not enable
 * the button early.
 */
#include "ui/tabs/ImagesTab.h"

#include "core/jobs/untConverterJPG.h"
#include "core/platform/RunFolder.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileDialogs.h"
#include "ui/common/ReplaceQuestion.h"
#include "ui/tabs/OutputFileChoice.h"
#include "ui/tabs/TabHost.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ImagesTab::ImagesTab(TabHost& host) : ListTabPage(host, ListTab::UnirJPG)
{
    setFocusPolicy(Qt::StrongFocus);
    // The box is hidden but starts checked, so the request built in converterJPG reads true from
    // it.
    chckbxPaginasSeparadas =
        named(new QCheckBox(QStringLiteral("Cada imagem em páginas separadas"), this),
              QStringLiteral("chckbxPaginasSeparadas"));
    chckbxPaginasSeparadas->setChecked(true);
    chckbxPaginasSeparadas->hide();
    edtArquivofinalJPG = named(linhaDeSaida(this), QStringLiteral("edtArquivofinalJPG"));
    // C opens the settings on every tab.
    btbtnSalvarPDFJPG =
        botao(QStringLiteral("C&onverter JPG em PDF"), QStringLiteral("btbtnSalvarPDFJPG"));
    btbtnSalvarPDFJPG->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    layoutPrincipal()->addLayout(
        linha({chckbxPaginasSeparadas, edtArquivofinalJPG, btbtnSalvarPDFJPG}));

    painel_->setIniciar({btbtnSalvarPDFJPG});
    // The panel's count changes go through this tab, so they respect a running job.
    painel_->setHabilitarIniciar([this](bool enabled) { habilitarIniciar(enabled); });
    painel_->setAposLimpar([this] {
        host_.dialogoSalvar().nomeArquivo.clear();
        host_.dialogoSalvar().pastaInicial = dadosConfiguracao().caminhoarquivos;
        edtArquivofinalJPG->clear();
    });
    connect(btbtnSalvarPDFJPG, &QPushButton::clicked, this, &ImagesTab::btbtnSalvarPDFJPGClick);
}

void ImagesTab::entrar()
{
    setFocus(Qt::OtherFocusReason);
}

void ImagesTab::habilitarIniciar(bool enabled)
{
    // Kept so that aposJob can restore what the count last asked for.
    iniciarDesejado_ = enabled;
    btbtnSalvarPDFJPG->setEnabled(enabled && !jobEmAndamento_);
}

void ImagesTab::antesDoJob()
{
    jobEmAndamento_ = true;
    btbtnSalvarPDFJPG->setEnabled(false);
}

void ImagesTab::aposJob()
{
    jobEmAndamento_ = false;
    // Example: files added during the job set iniciarDesejado_ to true while the button stayed
    // off; here the button turns on.
    btbtnSalvarPDFJPG->setEnabled(iniciarDesejado_);
}

void ImagesTab::btbtnSalvarPDFJPGClick()
{
    if (const auto r = ImagesRequest{painel_->arquivos()}.validateFiles()) {
        Dialogs::instance().message(window(), r->title, r->text);
        painel_->botaoIncluir()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The dialog opens where it was last given a folder (merge start or the main window).
    if (!escolherArquivoPDFFinal(host_.dialogoSalvar(), window(), edtArquivofinalJPG))
        return;
    converterJPG();
}

void ImagesTab::converterJPG()
{
    ImagesRequest request{painel_->arquivos(), edtArquivofinalJPG->text(),
                          chckbxPaginasSeparadas->isChecked(), RunFolder::privateFolder()};
    if (const auto r = request.validate()) {
        Dialogs::instance().message(window(), r->title, r->text);
        return;
    }
    const auto existentes = perguntarSubstituir(window(), request.saidasExistentes());
    if (!existentes)
        return;
    if (*existentes == SaidasExistentes::Numerar) {
        request.output = nomeLivre(request.output);
        edtArquivofinalJPG->setText(request.output);
    }
    const JobPresenter presenter = JobPresenter::arquivoFinal(request.output);
    host_.iniciarJob(new TconverterJPG(host_.jobHost(), std::move(request)), presenter);
}
