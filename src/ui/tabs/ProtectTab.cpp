/*
 * Builds the protect tab: the reduction options on one row, then a group with the new password,
 * its confirmation and a show box, beside the start button. A start checks the request in two
 * rounds. The first runs without the inputs' passwords. Once the list and the new password pass
 * and the confirmation matches, the inputs' passwords are asked for and the request is checked
 * again. Failures put the focus on the control the check names.
 */
#include "ui/tabs/ProtectTab.h"

#include "core/jobs/untProtege.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/common/Dialogs.h"
#include "ui/common/PasswordAsk.h"
#include "ui/common/ReplaceQuestion.h"
#include "ui/tabs/TabHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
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
    // Both fields share one length limit, so the confirmation can hold a full copy of the
    // password.
    mskdtSenha->setMaxLength(kSenhaMaxCaracteres);
    mskdtSenha->setEchoMode(QLineEdit::Password);
    // Each character of the hidden password shows as "*", whatever the style's own choice.
    mskdtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    mskdtSenha->setMinimumWidth(180);
    chckbxExibirSenha = named(new QCheckBox(QStringLiteral("Exibir a senha"), grpbxProtegerSenha),
                              QStringLiteral("chckbxExibirSenha"));
    // The same password typed twice: one typo must not lock the user out of the document.
    mskdtConfirmarSenha =
        named(new QLineEdit(grpbxProtegerSenha), QStringLiteral("mskdtConfirmarSenha"));
    mskdtConfirmarSenha->setMaxLength(kSenhaMaxCaracteres);
    mskdtConfirmarSenha->setEchoMode(QLineEdit::Password);
    mskdtConfirmarSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    mskdtConfirmarSenha->setMinimumWidth(180);
    lblConfirmarSenha = named(new QLabel(QStringLiteral("Confirme a senha"), grpbxProtegerSenha),
                              QStringLiteral("lblConfirmarSenha"));
    lblConfirmarSenha->setBuddy(mskdtConfirmarSenha);
    // Row 0 holds the password and the show box; row 1 holds the confirmation and its label, so
    // the label sits right of its field.
    auto* senha = new QGridLayout(grpbxProtegerSenha);
    senha->setContentsMargins(8, 2, 8, 4);
    senha->setVerticalSpacing(4);
    senha->addWidget(mskdtSenha, 0, 0);
    senha->addWidget(chckbxExibirSenha, 0, 1);
    senha->addWidget(mskdtConfirmarSenha, 1, 0);
    senha->addWidget(lblConfirmarSenha, 1, 1);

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
    // The panel's controls come first, then the reduction box and the start button.
    out.insert(out.end(), {reducao_.forcar, btbtnProteger});
    return out;
}

void ProtectTab::chckbxExibirSenhaClick()
{
    const auto modo = chckbxExibirSenha->isChecked() ? QLineEdit::Normal : QLineEdit::Password;
    // Both fields switch together, so the confirmation never shows plainly while the password is
    // hidden, or the other way round.
    for (QLineEdit* campo : {mskdtSenha, mskdtConfirmarSenha}) {
        campo->setEchoMode(modo);
        // Redrawn at once so the new echo mode shows without waiting for the next paint.
        campo->repaint();
    }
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
    // foco names the field the check failed on. It stays Nenhum when the check points at neither
    // the list nor the password, which includes when it passes.
    auto r = request.validate(&foco);
    // The second field must repeat the first exactly (blanks included), before anything else
    // is asked for.
    if (foco == CampoProteger::Nenhum && mskdtConfirmarSenha->text() != mskdtSenha->text()) {
        Dialogs::instance().message(
            window(), QStringLiteral("Aviso"),
            QStringLiteral("As senhas informadas não conferem. Digite a mesma senha nos dois "
                           "campos."));
        mskdtConfirmarSenha->setFocus(Qt::OtherFocusReason);
        // The whole text is selected, so typing again replaces it.
        mskdtConfirmarSenha->selectAll();
        return;
    }
    // The locked inputs' passwords are asked for once the list and the new password pass.
    if (foco == CampoProteger::Nenhum) {
        pedirSenhasDasEntradas(window(), request.files, request.senhas);
        // The second round runs with the passwords just given, and its result replaces the first
        // one.
        r = request.validate(&foco);
    }
    if (r) {
        Dialogs::instance().message(window(), r->title, r->text);
        // A list failure focuses the start button and a password failure focuses the password
        // field; any other failure leaves the focus alone.
        if (foco == CampoProteger::Lista)
            btbtnProteger->setFocus(Qt::OtherFocusReason);
        else if (foco == CampoProteger::Senha)
            mskdtSenha->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto existentes = perguntarSubstituir(window(), request.saidasExistentes());
    if (!existentes)
        return;
    // The answer about existing outputs travels in the request; no name is changed here.
    request.quandoExiste = *existentes;
    const JobPresenter presenter({linhaLocalProtege(request.caminhoarquivos)});
    host_.iniciarJob(new TProtege(host_.jobHost(), std::move(request)), presenter);
}
