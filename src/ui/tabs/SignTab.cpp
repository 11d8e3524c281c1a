/*
 * Builds the sign tab: a stamp box with the PAdES level and policy lists, a positioning group with
 * page, place, opacity, size and a live stamp preview, and three start buttons for signing,
 * proving and extending signatures. Option changes write settings keys and redraw the preview,
 * which also follows the file list. A sign start copies every option and the relevant settings
 * into a SignRequest, validates it and asks about existing outputs. It then binds two process-wide
 * prompts, the PIN and the time-stamp login, to this tab before handing the job to the host.
 */
#include "ui/tabs/SignTab.h"

#include "core/jobs/untAssinar.h"
#include "core/settings/TDadosConfiguracao.h"
#include "core/settings/TrustedRoots.h"
#include "core/signing/SignaturePlan.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ReplaceQuestion.h"
#include "ui/common/WidgetHooks.h"
#include "ui/settings/AvisoToken.h"
#include "ui/tabs/ExtendSignatures.h"
#include "ui/tabs/StampPreview.h"
#include "ui/tabs/TabHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The windows' PIN prompt: a modal password dialog "Zolvane - Token" / "Informe o PIN do
// Token:" through the window's dialog interface, above the progress window, naming the
// certificate the PIN unlocks and warning when the token's counter is low. Cancelling ends the
// signing with its own message.
class JanelaPinToken final : public TokenPinPrompt
{
public:
    // Set at each sign start and used only while vivo still points at the tab.
    TabHost* host = nullptr;
    QPointer<QWidget> vivo; // the tab: the host lives while it does

    bool askPin(const PinQuestion& question, SecretBytes& pin) override
    {
        // With the tab gone, the dialog opens without a parent, because QPointer turns null when
        // its widget is destroyed.
        std::optional<QString> texto = Dialogs::instance().secret(
            vivo && host ? host->parentForJobDialogs() : nullptr, QStringLiteral("Zolvane - Token"),
            question.text(QStringLiteral("\n\n")));
        // No text means the user cancelled, and false ends the signing.
        if (!texto)
            return false;
        pin = SecretBytes::fromText(*texto);
        // The dialog's copy is wiped once the PIN sits in its own buffer.
        wipeString(*texto);
        return true;
    }
};

JanelaPinToken& pinToken()
{
    // There is one prompt for the whole process, and each start rebinds it to the tab that starts
    // the job.
    static JanelaPinToken prompt;
    return prompt;
}

// The windows' login prompt for a time-stamp server that wants one: a small dialog with the
// user and the (masked) password, over the progress window. The login lives for the run.
class JanelaLoginCarimbo final : public TimestampLoginPrompt
{
public:
    TabHost* host = nullptr;
    QPointer<QWidget> vivo;

    bool askLogin(const QString& server, QString& user, QString& password) override
    {
        // Bound like the PIN prompt: host and vivo are set at each start, and a closed tab leaves
        // the dialog without a parent.
        return Dialogs::instance().login(
            vivo && host ? host->parentForJobDialogs() : nullptr,
            QStringLiteral("Zolvane - Carimbo do tempo"),
            QStringLiteral("O servidor de carimbo do tempo %1 pede usuário e senha.").arg(server),
            user, password);
    }
};

JanelaLoginCarimbo& loginCarimbo()
{
    // Shared the same way as the PIN prompt.
    static JanelaLoginCarimbo prompt;
    return prompt;
}

QString indice(const QComboBox* c)
{
    // The settings keep a list's choice as its index in text, for example "1" for the middle
    // horizontal item, and "-1" when nothing is chosen.
    return QString::number(c->currentIndex());
}

// The list's chosen value, in the order of `last`'s enum; `last` when nothing is chosen.
template <typename E> E escolha(const QComboBox* c, E last)
{
    const int i = c->currentIndex();
    // Example: the font list with last 2 and nothing chosen (-1) gives 2, the same as its last
    // item.
    return i >= 0 && i <= int(last) ? E(i) : last;
}

// An item index outside the list leaves it with no selection.
void selecionarItem(QComboBox* c, int index)
{
    // Any index within the items is applied; 5 on a three-item list gives -1, which leaves no item
    // chosen.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

} // namespace

SignTab::SignTab(TabHost& host) : ListTabPage(host, ListTab::Assinar)
{
    chckbxExibirCarimboAssinatura =
        named(new QCheckBox(QStringLiteral("Exibir carimbo assinatura"), this),
              QStringLiteral("chckbxExibirCarimboAssinatura"));
    // Checked at start; the positioning group follows this box only through the click handler.
    chckbxExibirCarimboAssinatura->setChecked(true);
    criarPosicionamento();
    btbtnAssinar = botao(QStringLiteral("&Assinar Arquivos PDFs"), QStringLiteral("btbtnAssinar"));
    btbtnAssinar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btbtnVerificarAssinados =
        botao(QStringLiteral("&Provar Assinaturas "), QStringLiteral("btbtnVerificarAssinados"));
    btbtnVerificarAssinados->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    // Extending a signed file's signatures (ExtendSignatures.h): the current file of the list.
    QPushButton* estender =
        botao(QStringLiteral("Estender assinaturas…"), QStringLiteral("btbtnEstenderAssinaturas"));
    connect(estender, &QPushButton::clicked, this, [this] {
        const QStringList files = painel_->arquivos();
        // No current row gives -1, which is taken as the first file; an empty list fails the size
        // check and nothing opens.
        const int row = std::max(0, painel_->lista()->currentRow());
        if (row < files.size())
            extendSignatures(window(), host_, files.at(row));
    });

    // The level and the policy, beside the stamp's box.
    cmbxNivelAssinatura = named(new QComboBox(this), QStringLiteral("cmbxNivelAssinatura"));
    cmbxNivelAssinatura->addItems(levelNames());
    cmbxNivelAssinatura->setToolTip(
        QStringLiteral("Nível PAdES: B-T e acima pedem o servidor de carimbo do tempo "
                       "(Configurar)"));
    cmbxPoliticaAssinatura = named(new QComboBox(this), QStringLiteral("cmbxPoliticaAssinatura"));
    // Index 0 is the no-policy item, so a list index maps to PolicyChoice as it stands.
    cmbxPoliticaAssinatura->addItem(QStringLiteral("Nenhuma"));
    cmbxPoliticaAssinatura->addItems(policyFamilies());
    cmbxPoliticaAssinatura->setToolTip(
        QStringLiteral("Política de assinatura ICP-Brasil: AD-RT pede B-T, AD-RC B-LT, AD-RA "
                       "B-LTA"));
    // The box and both lists sit on top of the positioning group at left, and the start buttons
    // are stacked at bottom right.
    auto* topo = new QHBoxLayout;
    topo->addWidget(chckbxExibirCarimboAssinatura);
    topo->addStretch();
    topo->addWidget(new QLabel(QStringLiteral("Nível:"), this));
    topo->addWidget(cmbxNivelAssinatura);
    topo->addWidget(new QLabel(QStringLiteral("Política:"), this));
    topo->addWidget(cmbxPoliticaAssinatura);
    auto* carimbo = new QVBoxLayout;
    carimbo->addLayout(topo);
    carimbo->addWidget(grpbxPosicionamentoAssinatura);
    auto* iniciar = new QVBoxLayout;
    iniciar->addStretch();
    iniciar->addWidget(btbtnAssinar);
    iniciar->addWidget(btbtnVerificarAssinados);
    iniciar->addWidget(estender);
    auto* baixo = new QHBoxLayout;
    baixo->addLayout(carimbo);
    baixo->addStretch();
    baixo->addLayout(iniciar);
    layoutPrincipal()->addLayout(baixo);

    // All three start buttons are enabled and disabled with the list count.
    painel_->setIniciar({btbtnAssinar, btbtnVerificarAssinados, estender});
    conectarOpcoes();
}

SignTab::~SignTab()
{
    // The list goes with the tab's children, after this tab's members: its last signals
    // (the items removed) must not reach the preview any more.
    disconnect(painel_->lista()->model(), nullptr, this, nullptr);
    disconnect(painel_->lista(), nullptr, this, nullptr);
}

void SignTab::criarPosicionamento()
{
    grpbxPosicionamentoAssinatura =
        named(new QGroupBox(QStringLiteral("Posicionamento da assinatura"), this),
              QStringLiteral("grpbxPosicionamentoAssinatura"));
    QWidget* g = grpbxPosicionamentoAssinatura;
    // The group's labels and radio buttons get a non-bold copy of the group's font, so only the
    // title keeps its weight.
    QFont normal = g->font();
    normal.setBold(false);
    // Helpers: rotulo makes an unnamed plain label, and lista makes a named list with its items
    // and first choice.
    auto rotulo = [g, normal](const QString& text) {
        auto* l = new QLabel(text, g);
        l->setFont(normal);
        return l;
    };
    auto lista = [g](const QString& name, const QStringList& items, int current) {
        auto* c = named(new QComboBox(g), name);
        c->addItems(items);
        c->setCurrentIndex(current);
        c->setMinimumWidth(80);
        return c;
    };
    rdbtnPrimeiraPagina = named(new QRadioButton(QStringLiteral("Na Primeira Página"), g),
                                QStringLiteral("rdbtnPrimeiraPagina"));
    rdbtnUltimaPagina = named(new QRadioButton(QStringLiteral("Na Última Página"), g),
                              QStringLiteral("rdbtnUltimaPagina"));
    rdbtnUltimaPagina->setChecked(true);
    rdbtnPrimeiraPagina->setFont(normal);
    rdbtnUltimaPagina->setFont(normal);
    // The defaults are bottom, right, stamp image left, opacity 85, medium font and last page.
    cmbxPosicaoVertical = lista(QStringLiteral("cmbxPosicaoVertical"),
                                {QStringLiteral("Topo"), QStringLiteral("Rodapé")}, 1);
    cmbxPosicaoHorizontal =
        lista(QStringLiteral("cmbxPosicaoHorizontal"),
              {QStringLiteral("Esquerda"), QStringLiteral("Meio"), QStringLiteral("Direita")}, 2);
    cmbxPosicaoCarimbo = lista(QStringLiteral("cmbxPosicaoCarimbo"),
                               {QStringLiteral("Esquerda"), QStringLiteral("Direita")}, 0);
    nmbrOpacidade = named(new QSpinBox(g), QStringLiteral("nmbrOpacidade"));
    nmbrOpacidade->setRange(0, 100);
    nmbrOpacidade->setValue(85);
    // There are no arrows: the value is typed, and interpretText commits it before it is read.
    nmbrOpacidade->setButtonSymbols(QAbstractSpinBox::NoButtons);
    nmbrOpacidade->setMinimumWidth(50);
    cmbxFonte =
        lista(QStringLiteral("cmbxFonte"),
              {QStringLiteral("Pequena"), QStringLiteral("Média"), QStringLiteral("Grande")}, 1);

    auto* grade = new QGridLayout(g);
    grade->setContentsMargins(10, 2, 10, 6);
    grade->setHorizontalSpacing(6);
    grade->setVerticalSpacing(6);
    grade->addWidget(rotulo(QStringLiteral("Página:")), 0, 0);
    grade->addWidget(rdbtnPrimeiraPagina, 0, 1, 1, 2);
    grade->addWidget(rdbtnUltimaPagina, 0, 3, 1, 3);
    grade->addWidget(rotulo(QStringLiteral("Vertical:")), 0, 6);
    grade->addWidget(cmbxPosicaoVertical, 0, 7);
    grade->addWidget(rotulo(QStringLiteral("Horizontal:")), 0, 8);
    grade->addWidget(cmbxPosicaoHorizontal, 0, 9);
    grade->addWidget(rotulo(QStringLiteral("Carimbo à:")), 1, 0);
    grade->addWidget(cmbxPosicaoCarimbo, 1, 1);
    grade->addWidget(rotulo(QStringLiteral("Opacidade")), 1, 2);
    grade->addWidget(nmbrOpacidade, 1, 3);
    grade->addWidget(rotulo(QStringLiteral("%")), 1, 4);
    grade->addWidget(rotulo(QStringLiteral("Fonte")), 1, 6);
    grade->addWidget(cmbxFonte, 1, 7);
    previaCarimbo = named(new StampPreview(g), QStringLiteral("previaCarimbo"));
    // The preview spans both rows in the last column.
    grade->addWidget(previaCarimbo, 0, 10, 2, 1, Qt::AlignCenter);
}

void SignTab::atualizarPrevia()
{
    // The page the stamp goes on: of the selected file, else of the first one; A4 without one.
    const QListWidget* lista = painel_->lista();
    const QListWidgetItem* item = lista->currentItem() ? lista->currentItem() : lista->item(0);
    const QString arquivo = item ? item->text() : QString();
    // Here only the first-page button decides, and any other state draws the last page.
    const StampPage pagina = rdbtnPrimeiraPagina->isChecked() ? StampPage::First : StampPage::Last;
    const QDateTime alterado = QFileInfo(arquivo).lastModified();
    // The page size is reread only when the file, the page choice or the file's modification time
    // changed, so option changes alone only redraw the stamp.
    if (arquivo != previaArquivo_ || pagina != previaPagina_ || alterado != previaAlterado_) {
        previaArquivo_ = arquivo;
        previaPagina_ = pagina;
        previaAlterado_ = alterado;
        const std::optional<QSizeF> size =
            arquivo.isEmpty() ? std::nullopt : displayedPageSize(arquivo, pagina);
        previaCarimbo->setPageSize(size.value_or(QSizeF(595, 842)));
    }
    previaCarimbo->setStamp(escolha(cmbxPosicaoVertical, StampVertical::Bottom),
                            escolha(cmbxPosicaoHorizontal, StampHorizontal::Right),
                            StampSize(escolha(cmbxFonte, 2) + 1));
}

void SignTab::conectarOpcoes()
{
    connect(chckbxExibirCarimboAssinatura, &QCheckBox::clicked, this,
            &SignTab::chckbxExibirCarimboAssinaturaClick);
    connect(btbtnAssinar, &QPushButton::clicked, this, &SignTab::btbtnAssinarClick);
    connect(btbtnVerificarAssinados, &QPushButton::clicked, this,
            &SignTab::btbtnVerificarAssinadosClick);

    // The box, the page buttons and the opacity write their keys when the focus leaves them;
    // the lists at every change the user makes.
    hooks_->aoSair(chckbxExibirCarimboAssinatura, [this] {
        dadosConfiguracao().exibircarimbo =
            chckbxExibirCarimboAssinatura->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    });
    hooks_->aoSair(rdbtnPrimeiraPagina, [this] {
        // Only the checked button writes, so leaving the unchecked one changes nothing.
        if (rdbtnPrimeiraPagina->isChecked())
            dadosConfiguracao().paginaassinatura = QStringLiteral("0");
    });
    hooks_->aoSair(rdbtnUltimaPagina, [this] {
        if (rdbtnUltimaPagina->isChecked())
            dadosConfiguracao().paginaassinatura = QStringLiteral("1");
    });
    hooks_->aoSair(nmbrOpacidade, [this] {
        // Typed digits are committed first; otherwise a value still being edited would be missed.
        nmbrOpacidade->interpretText();
        dadosConfiguracao().opacidade = QString::number(nmbrOpacidade->value());
    });
    // Each list is paired with the settings member it writes, held as a pointer to member.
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
    // Level and policy take no typed text either.
    for (QComboBox* c : {cmbxNivelAssinatura, cmbxPoliticaAssinatura})
        c->setEditable(false);
    // activated fires only on the user's choices, so the setters below change the lists without
    // writing settings.
    connect(cmbxNivelAssinatura, &QComboBox::activated, this,
            [this] { dadosConfiguracao().nivelassinatura = cmbxNivelAssinatura->currentText(); });
    connect(cmbxPoliticaAssinatura, &QComboBox::activated, this, [this] {
        // The no-policy item writes an empty value rather than its label.
        dadosConfiguracao().politicaassinatura = cmbxPoliticaAssinatura->currentIndex() > 0
                                                     ? cmbxPoliticaAssinatura->currentText()
                                                     : QString();
    });
    for (const auto& l : listas) {
        // The lists take no typed text: only their items can be chosen.
        l.lista->setEditable(false);
        connect(l.lista, &QComboBox::activated, this,
                [lista = l.lista, chave = l.chave] { dadosConfiguracao().*chave = indice(lista); });
        // currentIndexChanged also fires for the setters, so restored settings show in the preview
        // too.
        connect(l.lista, &QComboBox::currentIndexChanged, this, &SignTab::atualizarPrevia);
    }

    // The preview follows the options, the page choice and the file list.
    connect(rdbtnPrimeiraPagina, &QRadioButton::toggled, this, &SignTab::atualizarPrevia);
    QListWidget* lista = painel_->lista();
    connect(lista, &QListWidget::currentRowChanged, this, &SignTab::atualizarPrevia);
    connect(lista->model(), &QAbstractItemModel::rowsInserted, this, &SignTab::atualizarPrevia);
    connect(lista->model(), &QAbstractItemModel::rowsRemoved, this, &SignTab::atualizarPrevia);
    connect(lista->model(), &QAbstractItemModel::modelReset, this, &SignTab::atualizarPrevia);
    // Draws the preview once for the starting values, before any signal.
    atualizarPrevia();
}

std::vector<QWidget*> SignTab::controlesDoJob() const
{
    std::vector<QWidget*> out = painel_->controlesDoJob();
    // The whole positioning group locks as one, along with the level and policy lists.
    out.insert(out.end(),
               {chckbxExibirCarimboAssinatura, grpbxPosicionamentoAssinatura, cmbxNivelAssinatura,
                cmbxPoliticaAssinatura, btbtnAssinar, btbtnVerificarAssinados});
    return out;
}

void SignTab::aposJob()
{
    TabPage::aposJob();
    // Whatever the base step set, the group ends enabled only while the stamp box is checked.
    grpbxPosicionamentoAssinatura->setEnabled(chckbxExibirCarimboAssinatura->isChecked());
}

void SignTab::setStampShown(bool shown)
{
    // setChecked emits no clicked signal, so the handler is called to keep the group in step.
    chckbxExibirCarimboAssinatura->setChecked(shown);
    chckbxExibirCarimboAssinaturaClick();
}

void SignTab::setStampLastPage(bool lastPage)
{
    // Radio buttons of one group: setting one clears the other.
    (lastPage ? rdbtnUltimaPagina : rdbtnPrimeiraPagina)->setChecked(true);
}

void SignTab::setVerticalIndex(int index)
{
    selecionarItem(cmbxPosicaoVertical, index);
}
void SignTab::setHorizontalIndex(int index)
{
    selecionarItem(cmbxPosicaoHorizontal, index);
}
void SignTab::setOpacity(int value)
{
    // The spin box keeps the value within 0..100, clamping any other.
    nmbrOpacidade->setValue(value);
}
void SignTab::setSizeIndex(int index)
{
    selecionarItem(cmbxFonte, index);
}
void SignTab::setImageSideIndex(int index)
{
    selecionarItem(cmbxPosicaoCarimbo, index);
}

void SignTab::setSigningChoice(const QString& level, const QString& policy)
{
    // A blank level means "B-B"; a name that matches no level or policy leaves that list as it is.
    if (const auto l = levelNamed(level.trimmed().isEmpty() ? QStringLiteral("B-B") : level))
        cmbxNivelAssinatura->setCurrentIndex(int(*l));
    // The policy value maps to the list index directly, the same scheme btbtnAssinarClick reads
    // back.
    if (const auto p = policyNamed(policy))
        cmbxPoliticaAssinatura->setCurrentIndex(int(*p));
}

// Unchecking disables every control of the group, the preview included.
void SignTab::chckbxExibirCarimboAssinaturaClick()
{
    grpbxPosicionamentoAssinatura->setEnabled(chckbxExibirCarimboAssinatura->isChecked());
}

void SignTab::btbtnAssinarClick()
{
    // The tab's values and the two settings, taken now: the job reads nothing else later.
    nmbrOpacidade->interpretText();
    SignRequest request;
    request.files = painel_->arquivos();
    StampOptions& stamp = request.stamp;
    stamp.show = chckbxExibirCarimboAssinatura->isChecked();
    // Neither radio button checked gives Unchosen, which validation can report as the stamp page.
    stamp.page = rdbtnPrimeiraPagina->isChecked() ? StampPage::First
                 : rdbtnUltimaPagina->isChecked() ? StampPage::Last
                                                  : StampPage::Unchosen;
    // The lists hold their values in the enums' order.
    stamp.vertical = escolha(cmbxPosicaoVertical, StampVertical::Bottom);
    stamp.horizontal = escolha(cmbxPosicaoHorizontal, StampHorizontal::Right);
    stamp.imageSide = escolha(cmbxPosicaoCarimbo, StampImageSide::Right);
    stamp.size = StampSize(escolha(cmbxFonte, 2) + 1);
    stamp.opacityPercent = nmbrOpacidade->value();
    // The stamp image path comes from the settings, not from this tab.
    stamp.imagePath = dadosConfiguracao().caminhocarimboassinatura;
    request.outputFolder = dadosConfiguracao().caminhoarquivos;
    // No choice (-1) becomes the first item, 0.
    request.level = SigningLevel(std::max(cmbxNivelAssinatura->currentIndex(), 0));
    request.policy = PolicyChoice(std::max(cmbxPoliticaAssinatura->currentIndex(), 0));
    request.timestampServer = dadosConfiguracao().servidorcarimbotempo;
    // The anchors come from the trusted roots, minus the groups the settings disable.
    request.anchors = TrustedRoots::anchors({}, TrustedRoots::disabledGroups(dadosConfiguracao()));
    bool segundosOk = false;
    // Example: " 30 " gives 30 seconds, while "0", "-5" or "abc" leave the request's own limit.
    const int segundos = dadosConfiguracao().tempolimiterede.trimmed().toInt(&segundosOk);
    if (segundosOk && segundos > 0)
        request.networkTimeLimit = std::chrono::seconds(segundos);

    // The callback lets validation show the token notice over this window when it needs to.
    if (const auto r = request.validate([this] { mostrarAvisoToken(window()); })) {
        Dialogs::instance().message(window(), r->title, r->text);
        // A group takes no focus itself: its first control does.
        if (r->check == SignCheck::FileList)
            btbtnAssinar->setFocus(Qt::OtherFocusReason);
        else if (r->check == SignCheck::StampPage)
            rdbtnPrimeiraPagina->setFocus(Qt::OtherFocusReason);
        else if (r->check == SignCheck::Level)
            cmbxNivelAssinatura->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto existentes = perguntarSubstituir(window(), request.saidasExistentes());
    if (!existentes)
        return;
    request.quandoExiste = *existentes;
    // The shared prompts are pointed at this tab just before the job starts, after every question
    // that could end the start.
    pinToken().host = &host_;
    pinToken().vivo = this;
    request.pinPrompt = &pinToken();
    loginCarimbo().host = &host_;
    loginCarimbo().vivo = this;
    request.loginPrompt = &loginCarimbo();
    // The presenter names the output folder, as the optimise and protect tabs do.
    const JobPresenter presenter({linhaLocalAssinar(request.outputFolder)});
    host_.iniciarJob(new TAssinar(host_.jobHost(), std::move(request)), presenter);
}
