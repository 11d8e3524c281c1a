#include "ui/tabs/ProtectTab.h"

#include "core/jobs/untProtege.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/common/Dialogs.h"
#include "ui/common/PasswordAsk.h"
#include "ui/common/ReplaceQuestion.h"
#include "ui/tabs/TabHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ProtectTab::ProtectTab(TabHost& host) : ListTabPage(host, ListTab::Proteger)
{
    grpbxProtegerSenha = named(new QGroupBox(QStringLiteral("Informe a SENHA"), this),
                               QStringLiteral("grpbxProtegerSenha"));
    mskdtSenha = named(new QLineEdit(grpbxProtegerSenha), QStringLiteral("mskdtSenha"));
    mskdtSenha->setMaxLength(kSenhaMaxCaracteres);
    mskdtSenha->setEchoMode(QLineEdit::Password);
    // Each character of the hidden password shows as "*", whatever the style's own choice.
    mskdtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    mskdtSenha->setMinimumWidth(180);
    chckbxExibirSenha = named(new QCheckBox(QStringLiteral("Exibir a senha"), grpbxProtegerSenha),
                              QStringLiteral("chckbxExibirSenha"));
    auto* senha = new QHBoxLayout(grpbxProtegerSenha);
    senha->setContentsMargins(8, 2, 8, 4);
    senha->addWidget(mskdtSenha);
    senha->addWidget(chckbxExibirSenha);

    reducao_ =
        criarOpcoesDeReducao(this, "chckbxQualidadeProtegerPDFA", "cmbxNivelReducaoProteger");
    btbtnProteger =
        botao(QStringLiteral("&Proteger Arquivos PDFs"), QStringLiteral("btbtnProteger"));
    btbtnProteger->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // The reduction choice above the password and the start: side by side they would not
    // fit the window's width.
    layoutPrincipal()->addLayout(linha({reducao_.forcar, reducao_.nivel, nullptr}));
    layoutPrincipal()->addLayout(linha({grpbxProtegerSenha, nullptr, btbtnProteger}));

    painel_->setIniciar({btbtnProteger});
    connect(chckbxExibirSenha, &QCheckBox::clicked, this, &ProtectTab::chckbxExibirSenhaClick);
    connect(btbtnProteger, &QPushButton::clicked, this, &ProtectTab::btbtnProtegerClick);
}

std::vector<QWidget*> ProtectTab::controlesDoJob() const
{
    std::vector<QWidget*> out = painel_->controlesDoJob();
    out.insert(out.end(), {reducao_.forcar, btbtnProteger});
    return out;
}

void ProtectTab::chckbxExibirSenhaClick()
{
    mskdtSenha->setEchoMode(chckbxExibirSenha->isChecked() ? QLineEdit::Normal
                                                           : QLineEdit::Password);
    mskdtSenha->repaint();
}

void ProtectTab::btbtnProtegerClick()
{
    ProtectRequest request;
    request.files = painel_->arquivos();
    request.pdfatamanho = reducao_.forcar->isChecked();
    // The field's own text, shared and not copied; the job gets the one buffer it wipes.
    request.senha = SecretBytes::fromText(mskdtSenha->text());
    request.nivelreducao = reducao_.nivel->currentIndex();
    request.caminhoarquivos = dadosConfiguracao().caminhoarquivos;
    CampoProteger foco = CampoProteger::Nenhum;
    auto r = request.validate(&foco);
    // The locked inputs' passwords are asked for once the list and the new password pass.
    if (foco == CampoProteger::Nenhum) {
        pedirSenhasDasEntradas(window(), request.files, request.senhas);
        r = request.validate(&foco);
    }
    if (r) {
        Dialogs::instance().message(window(), r->title, r->text);
        if (foco == CampoProteger::Lista)
            btbtnProteger->setFocus(Qt::OtherFocusReason);
        else if (foco == CampoProteger::Senha)
            mskdtSenha->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto existentes = perguntarSubstituir(window(), request.saidasExistentes());
    if (!existentes)
        return;
    request.quandoExiste = *existentes;
    const JobPresenter presenter({linhaLocalProtege(request.caminhoarquivos)});
    host_.iniciarJob(new TProtege(host_.jobHost(), std::move(request)), presenter);
}
