// The sign tab: the stamp options (each writing its settings key) and the signing start.

#include "ui/common/Dialogs.h"
#include "ui/window/untPrincipal.h"

#include "core/jobs/untAssinar.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/settings/AvisoToken.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The windows' PIN prompt: a modal password dialog "Zolvane - Token" / "Informe o PIN do
// Token:" through the window's dialog interface, above the progress window. Cancelling ends the
// signing with its own message.
class JanelaPinToken final : public TokenPinPrompt
{
public:
    QPointer<TfrmPrincipal> janela;

    bool askPin(const QString&, SecretBytes& pin) override
    {
        std::optional<QString> texto = Dialogs::instance().secret(
            janela ? janela->parentForJobDialogs() : nullptr, QStringLiteral("Zolvane - Token"),
            QStringLiteral("Informe o PIN do Token:"));
        if (!texto)
            return false;
        pin = SecretBytes::fromText(*texto);
        wipeString(*texto);
        return true;
    }
};

JanelaPinToken& pinToken()
{
    static JanelaPinToken prompt;
    return prompt;
}

QString indice(const QComboBox* c)
{
    return QString::number(c->currentIndex());
}

// The list's chosen value, in the order of `last`'s enum; `last` when nothing is chosen.
template <typename E> E escolha(const QComboBox* c, E last)
{
    const int i = c->currentIndex();
    return i >= 0 && i <= int(last) ? E(i) : last;
}

} // namespace

void TfrmPrincipal::conectarAssinar()
{
    connect(chckbxExibirCarimboAssinatura, &QCheckBox::clicked, this,
            &TfrmPrincipal::chckbxExibirCarimboAssinaturaClick);
    connect(btbtnAssinar, &QPushButton::clicked, this, &TfrmPrincipal::btbtnAssinarClick);

    // The box, the page buttons and the opacity write their keys when the focus leaves them;
    // the lists at every change the user makes.
    aoSair(chckbxExibirCarimboAssinatura, [this] {
        dadosConfiguracao().exibircarimbo =
            chckbxExibirCarimboAssinatura->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    });
    aoSair(rdbtnPrimeiraPagina, [this] {
        if (rdbtnPrimeiraPagina->isChecked())
            dadosConfiguracao().paginaassinatura = QStringLiteral("0");
    });
    aoSair(rdbtnUltimaPagina, [this] {
        if (rdbtnUltimaPagina->isChecked())
            dadosConfiguracao().paginaassinatura = QStringLiteral("1");
    });
    aoSair(nmbrOpacidade, [this] {
        nmbrOpacidade->interpretText();
        dadosConfiguracao().opacidade = QString::number(nmbrOpacidade->value());
    });
    const struct
    {
        QComboBox* lista;
        QString TDadosConfiguracao::*chave;
    } listas[] = {
        {cmbxPosicaoVertical, &TDadosConfiguracao::posicaovertical},
        {cmbxPosicaoHorizontal, &TDadosConfiguracao::posicaohorizontal},
        {cmbxPosicaoCarimbo, &TDadosConfiguracao::posicaocarimbo},
        {cmbxFonte, &TDadosConfiguracao::fonte},
    };
    for (const auto& l : listas) {
        // The lists take no typed text: only their items can be chosen.
        l.lista->setEditable(false);
        connect(l.lista, &QComboBox::activated, this,
                [lista = l.lista, chave = l.chave] { dadosConfiguracao().*chave = indice(lista); });
    }
}

void TfrmPrincipal::chckbxExibirCarimboAssinaturaClick()
{
    grpbxPosicionamentoAssinatura->setEnabled(chckbxExibirCarimboAssinatura->isChecked());
}

void TfrmPrincipal::btbtnAssinarClick()
{
    // The tab's values and the two settings, taken now: the job reads nothing else later.
    nmbrOpacidade->interpretText();
    SignRequest request;
    for (int i = 0; i < lstbxArquivosAssinar->count(); ++i)
        request.files << lstbxArquivosAssinar->item(i)->text();
    StampOptions& stamp = request.stamp;
    stamp.show = chckbxExibirCarimboAssinatura->isChecked();
    stamp.page = rdbtnPrimeiraPagina->isChecked() ? StampPage::First
                 : rdbtnUltimaPagina->isChecked() ? StampPage::Last
                                                  : StampPage::Unchosen;
    // The lists hold their values in the enums' order.
    stamp.vertical = escolha(cmbxPosicaoVertical, StampVertical::Bottom);
    stamp.horizontal = escolha(cmbxPosicaoHorizontal, StampHorizontal::Right);
    stamp.imageSide = escolha(cmbxPosicaoCarimbo, StampImageSide::Right);
    stamp.size = StampSize(escolha(cmbxFonte, 2) + 1);
    stamp.opacityPercent = nmbrOpacidade->value();
    stamp.imagePath = dadosConfiguracao().caminhocarimboassinatura;
    request.outputFolder = dadosConfiguracao().caminhoarquivos;

    if (const auto r = request.validate([this] { mostrarAvisoToken(this); })) {
        Dialogs::instance().message(this, r->title, r->text);
        // A group takes no focus itself: its first control does.
        if (r->check == SignCheck::FileList)
            btbtnAssinar->setFocus(Qt::OtherFocusReason);
        else if (r->check == SignCheck::StampPage)
            rdbtnPrimeiraPagina->setFocus(Qt::OtherFocusReason);
        return;
    }
    pinToken().janela = this;
    request.pinPrompt = &pinToken();
    iniciarJob(new TAssinar(*this, std::move(request)));
}
