/*
 * Settings window for the style, the default folder, the stamp image file, the time-stamp server
 * and its network time limit, two flags, and the trusted root certificates. Each control writes
 * its value at once into the shared dadosConfiguracao(), so the rest of the program sees edits
 * while the window is still open. FormCreate records the settings before it loads the controls
 * (snapshot) and again after (aberto). A close by the user runs FormCloseQuery, which checks the
 * inputs and asks about saving only when something differs from aberto. Yes writes the file, and
 * No puts the nine snapshot fields back; certificate additions, removals and imports go straight
 * through TrustedRoots and are not among those fields.
 */
#include "ui/settings/untConfigurar.h"

#include "core/platform/AppPaths.h"
#include "core/settings/ChainImport.h"
#include "core/settings/TDadosConfiguracao.h"
#include "core/settings/TrustedRoots.h"
#include "core/verification/ShippedTrust.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileDialogs.h"
#include "ui/settings/Styles.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Title of every warning message box in this window.
const QString kAviso = QStringLiteral("Aviso");

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Read-only, so a path changes only through the picker buttons or the group's check box, never by
// typing.
QLineEdit* pathBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setMinimumWidth(380);
    return box;
}

// A flag as the settings window writes it: "-1" true, "0" false.
QString flag(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

// A flag read back: not blank and not "0".
bool flagSet(const QString& value)
{
    // "1" and "-1" both count as set. Only the blank test trims, while the "0" test compares the
    // value as stored.
    return !value.trimmed().isEmpty() && value != QLatin1String("0");
}

// A group's check box: checked enables the group's button, box and label and puts the value of
// the opening back into the box; unchecked disables them and empties the box.
void alternarGrupo(bool on, QPushButton* button, QLineEdit* box, QLabel* label,
                   const QString& valorDaAbertura)
{
    button->setEnabled(on);
    box->setEnabled(on);
    label->setEnabled(on);
    // Re-checking puts back the value from the opening, not the last one picked. For example, if
    // the folder was "C:\A\" at opening and "D:\B\" was picked, unchecking empties the box and
    // re-checking shows "C:\A\" again.
    box->setText(on ? valorDaAbertura : QString());
}

} // namespace

// principal is kept by reference and must outlive the window.
TfrmConfigurar::TfrmConfigurar(SettingsStore::Target& principal, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      principal(principal)
{
    // An accepted close deletes the window, which lets abrir build a new one next time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Configurar"));

    stctxtSkins = boldLabel(QStringLiteral("Alterar aparência do aplicativo"), this);
    stctxtTotalEstilos = new QLabel(QStringLiteral("0 estilos disponíveis"), this);
    QFont underlined = stctxtTotalEstilos->font();
    underlined.setUnderline(true);
    stctxtTotalEstilos->setFont(underlined);
    cmbxAparencia = new QComboBox(this);
    cmbxAparencia->setEditable(false);
    cmbxAparencia->setMaxVisibleItems(16);

    chckbxPastaPadrao = new QCheckBox(QStringLiteral("Informar diretório (pasta) padrão"), this);
    stctxtPastaPadrao = boldLabel(
        QStringLiteral("Definir o diretório (pasta) padrão para os arquivos processados"), this);
    btbtnPastaPadrao = new QPushButton(QStringLiteral("&Definir"), this);
    // These icons are taken once from the style of the moment. Only btbtnFechar's icon goes
    // through Styles::setStandardIcon, which keeps it matched to later style changes.
    btbtnPastaPadrao->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    edtDiretorioPadrao = pathBox(this);

    chckbxArquivoCarimboAssinatura =
        new QCheckBox(QStringLiteral("Escolher arquivo para a imagem do carimbo"), this);
    stctxtImagemCarimbo = boldLabel(
        QStringLiteral("Definir arquivo para a imagem do carimbo nas assinaturas digitais"), this);
    btbtnArquivoCarimbo = new QPushButton(QStringLiteral("&Escolher"), this);
    btbtnArquivoCarimbo->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    edtArquivoImagemCarimbo = pathBox(this);

    chckbxGerarArquivoPDF =
        new QCheckBox(QStringLiteral("Relatórios: Gerar arquivo PDF ao invés de Preview"), this);
    chckbxTipoDoToken =
        new QCheckBox(QStringLiteral("Inibir aviso compatibilidade tipo do Token"), this);

    stctxtCertificadosRaiz = boldLabel(QStringLiteral("Certificados raiz confiáveis"), this);
    lstbxCertificadosRaiz = new QListWidget(this);
    lstbxCertificadosRaiz->setSelectionMode(QAbstractItemView::SingleSelection);
    lstbxCertificadosRaiz->setFixedHeight(96);
    btbtnAdicionarCertificado = new QPushButton(QStringLiteral("&Adicionar..."), this);
    btbtnAdicionarCertificado->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    btbtnRemoverCertificado = new QPushButton(QStringLiteral("&Remover"), this);
    btbtnRemoverCertificado->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    // Enabled only while a user root is selected (see the selection handler below), and disabled
    // again after each refill of the list.
    btbtnRemoverCertificado->setEnabled(false);
    btbtnImportarCadeia = new QPushButton(QStringLiteral("Importar cadeia ICP-Brasil"), this);
    btbtnImportarCadeia->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    chckbxRaizesICPBrasil = new QCheckBox(QStringLiteral("ICP-Brasil"), this);
    chckbxRaizesGovBr = new QCheckBox(QStringLiteral("gov.br"), this);
    lstbxCertificadosEmbarcados = new QListWidget(this);
    // The shipped certificates are shown for reading only; nothing in that list can be selected.
    lstbxCertificadosEmbarcados->setSelectionMode(QAbstractItemView::NoSelection);
    lstbxCertificadosEmbarcados->setFixedHeight(80);

    stctxtCarimboTempo = boldLabel(QStringLiteral("Servidor de carimbo do tempo"), this);
    edtServidorCarimboTempo = new QLineEdit(this);
    edtServidorCarimboTempo->setPlaceholderText(QStringLiteral("http://... ou https://..."));
    edtServidorCarimboTempo->setToolTip(
        QStringLiteral("Usado nas assinaturas de nível B-T e acima; se o servidor pedir usuário "
                       "e senha, eles são pedidos ao assinar e não são gravados."));
    stctxtTempoLimite = new QLabel(QStringLiteral("Tempo limite da rede (segundos):"), this);
    spndtTempoLimite = new QSpinBox(this);
    // Stored values outside 1..600 are clamped when FormCreate sets them, so a stored 900 shows as
    // 600.
    spndtTempoLimite->setRange(1, 600);
    spndtTempoLimite->setValue(15);

    btbtnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btbtnFechar->setToolTip(QStringLiteral("Fechar"));
    Styles::setStandardIcon(btbtnFechar, QStyle::SP_DialogCloseButton);
    btbtnFechar->setMinimumSize(110, 32);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(stctxtSkins);
    layout->addWidget(stctxtTotalEstilos);
    layout->addWidget(cmbxAparencia);
    layout->addWidget(separator(this));
    // Each file group is its check box, then an indented grid with the label across the first row
    // and the button beside the stretching path box below it.
    const auto group = [this, layout](QCheckBox* box, QLabel* label, QPushButton* button,
                                      QLineEdit* edit) {
        layout->addWidget(box);
        auto* grid = new QGridLayout;
        grid->setContentsMargins(22, 0, 0, 0);
        grid->addWidget(label, 0, 0, 1, 2);
        grid->addWidget(button, 1, 0);
        grid->addWidget(edit, 1, 1);
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
        layout->addWidget(separator(this));
    };
    group(chckbxPastaPadrao, stctxtPastaPadrao, btbtnPastaPadrao, edtDiretorioPadrao);
    group(chckbxArquivoCarimboAssinatura, stctxtImagemCarimbo, btbtnArquivoCarimbo,
          edtArquivoImagemCarimbo);
    layout->addWidget(stctxtCarimboTempo);
    auto* carimboTempo = new QHBoxLayout;
    carimboTempo->setContentsMargins(22, 0, 0, 0);
    carimboTempo->addWidget(edtServidorCarimboTempo, 1);
    carimboTempo->addWidget(stctxtTempoLimite);
    carimboTempo->addWidget(spndtTempoLimite);
    layout->addLayout(carimboTempo);
    layout->addWidget(separator(this));
    layout->addWidget(chckbxGerarArquivoPDF);
    layout->addWidget(chckbxTipoDoToken);
    layout->addWidget(separator(this));
    layout->addWidget(stctxtCertificadosRaiz);
    auto* grupos = new QHBoxLayout;
    grupos->addWidget(chckbxRaizesICPBrasil);
    grupos->addWidget(chckbxRaizesGovBr);
    grupos->addStretch(1);
    layout->addLayout(grupos);
    layout->addWidget(lstbxCertificadosEmbarcados);
    auto* raizes = new QGridLayout;
    // The list spans four rows and only the fourth stretches, so the three buttons stay stacked at
    // the top beside it.
    raizes->addWidget(lstbxCertificadosRaiz, 0, 0, 4, 1);
    raizes->addWidget(btbtnAdicionarCertificado, 0, 1);
    raizes->addWidget(btbtnRemoverCertificado, 1, 1);
    raizes->addWidget(btbtnImportarCadeia, 2, 1);
    raizes->setColumnStretch(0, 1);
    raizes->setRowStretch(3, 1);
    layout->addLayout(raizes);
    layout->addSpacing(8);
    layout->addWidget(btbtnFechar, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs before the connections below, so loading values into the controls fires no reaction.
    // FormCreate calls the reactions it needs by hand.
    FormCreate();

    connect(cmbxAparencia, &QComboBox::currentIndexChanged, this,
            &TfrmConfigurar::cmbxAparenciaChange);
    connect(chckbxPastaPadrao, &QCheckBox::toggled, this, &TfrmConfigurar::chckbxPastaPadraoClick);
    connect(btbtnPastaPadrao, &QPushButton::clicked, this, &TfrmConfigurar::btbtnPastaPadraoClick);
    connect(edtDiretorioPadrao, &QLineEdit::textChanged, this,
            &TfrmConfigurar::edtDiretorioPadraoChange);
    connect(chckbxArquivoCarimboAssinatura, &QCheckBox::toggled, this,
            &TfrmConfigurar::chckbxArquivoCarimboAssinaturaClick);
    connect(btbtnArquivoCarimbo, &QPushButton::clicked, this,
            &TfrmConfigurar::btbtnArquivoCarimboClick);
    connect(edtArquivoImagemCarimbo, &QLineEdit::textChanged, this,
            &TfrmConfigurar::edtArquivoImagemCarimboChange);
    connect(chckbxGerarArquivoPDF, &QCheckBox::toggled, this,
            &TfrmConfigurar::chckbxGerarArquivoPDFClick);
    connect(chckbxTipoDoToken, &QCheckBox::toggled, this, &TfrmConfigurar::chckbxTipoDoTokenClick);
    connect(btbtnFechar, &QPushButton::clicked, this, &TfrmConfigurar::btbtnFecharClick);
    // textEdited fires only on the user's typing, so the setText in FormCreate and showEvent
    // writes nothing back. The value is stored trimmed.
    connect(edtServidorCarimboTempo, &QLineEdit::textEdited, this, [this](const QString& text) {
        dadosConfiguracao().servidorcarimbotempo = text.trimmed();
    });
    // Stored as decimal text, the form FormCreate parses back.
    connect(spndtTempoLimite, &QSpinBox::valueChanged, this,
            [](int seconds) { dadosConfiguracao().tempolimiterede = QString::number(seconds); });
    connect(btbtnAdicionarCertificado, &QPushButton::clicked, this,
            &TfrmConfigurar::btbtnAdicionarCertificadoClick);
    connect(btbtnRemoverCertificado, &QPushButton::clicked, this,
            &TfrmConfigurar::btbtnRemoverCertificadoClick);
    connect(btbtnImportarCadeia, &QPushButton::clicked, this,
            &TfrmConfigurar::btbtnImportarCadeiaClick);
    // The toggled value is not passed on; chckbxRaizesGrupoClick reads the box itself. The group
    // ids here must match those that grupoCheckBox recognises.
    connect(chckbxRaizesICPBrasil, &QCheckBox::toggled, this,
            [this] { chckbxRaizesGrupoClick(QStringLiteral("icp-brasil")); });
    connect(chckbxRaizesGovBr, &QCheckBox::toggled, this,
            [this] { chckbxRaizesGrupoClick(QStringLiteral("gov.br")); });
    connect(lstbxCertificadosRaiz, &QListWidget::itemSelectionChanged, this, [this] {
        btbtnRemoverCertificado->setEnabled(!lstbxCertificadosRaiz->selectedItems().isEmpty());
    });

    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Keeps at most one window. QPointer becomes null once the window deletes itself on close, and
// then a new one is built. Otherwise the open one is raised, and principal and parent are not
// used.
TfrmConfigurar* TfrmConfigurar::abrir(QPointer<TfrmConfigurar>& atual,
                                      SettingsStore::Target& principal, QWidget* parent)
{
    if (!atual)
        atual = new TfrmConfigurar(principal, parent);
    else
        atual->raise();
    atual->show();
    atual->activateWindow();
    return atual;
}

void TfrmConfigurar::FormCreate()
{
    TDadosConfiguracao& dados = dadosConfiguracao();
    // The snapshot that No on closing, and re-checking a group, put back.
    snapshot = lerAjustes(dados);

    // The reactions are connected after creation; here they run by hand where checking a box
    // runs its click reaction. First everything off.
    chckbxPastaPadrao->setChecked(false);
    chckbxArquivoCarimboAssinatura->setChecked(false);
    chckbxGerarArquivoPDF->setChecked(false);
    // Unchecking the boxes runs no reaction yet, so the group widgets are disabled by hand to
    // start every group inert.
    for (QWidget* w :
         {static_cast<QWidget*>(btbtnPastaPadrao), static_cast<QWidget*>(edtDiretorioPadrao),
          static_cast<QWidget*>(stctxtPastaPadrao), static_cast<QWidget*>(btbtnArquivoCarimbo),
          static_cast<QWidget*>(edtArquivoImagemCarimbo),
          static_cast<QWidget*>(stctxtImagemCarimbo)})
        w->setEnabled(false);

    // A group with a value starts checked and filled.
    if (!dados.caminhoarquivos.trimmed().isEmpty()) {
        // The box is checked before its reaction runs because the reaction reads isChecked(). It
        // then enables the group, fills the box from snapshot and writes the same value back.
        chckbxPastaPadrao->setChecked(true);
        chckbxPastaPadraoClick();
    }
    if (!dados.caminhocarimboassinatura.trimmed().isEmpty()) {
        chckbxArquivoCarimboAssinatura->setChecked(true);
        chckbxArquivoCarimboAssinaturaClick();
    }

    // Checking a flag box writes it back in the window's own form ("1" -> "-1");
    // a blank or "0" value leaves the box unchecked and the value as it is.
    if (flagSet(dados.relatoriopreview)) {
        chckbxGerarArquivoPDF->setChecked(true);
        chckbxGerarArquivoPDFClick();
    }
    if (flagSet(dados.avisotipotoken)) {
        chckbxTipoDoToken->setChecked(true);
        chckbxTipoDoTokenClick();
    }

    // The shipped groups: on unless their setting is "0".
    for (const ShippedTrust::Group& g : ShippedTrust::groups())
        if (QCheckBox* box = grupoCheckBox(g.id))
            box->setChecked(TrustedRoots::groupTrusted(dados, g.id));
    // Checking the group boxes above ran no reaction, so the shipped list is filled here. An
    // untrusted group's entries come out greyed.
    preencherCertificadosEmbarcados();
    preencherCertificadosRaiz();

    // The time-stamp server and the network's time limit (15 s when unset or unreadable).
    edtServidorCarimboTempo->setText(dados.servidorcarimbotempo);
    bool segundosOk = false;
    const int segundos = dados.tempolimiterede.trimmed().toInt(&segundosOk);
    // Besides unset or unreadable values, 0 and negatives also fall back to 15. For example, "abc"
    // and "-5" give 15, while " 30 " gives 30 after trimming.
    spndtTempoLimite->setValue(segundosOk && segundos > 0 ? segundos : 15);

    // The style list, then the style the settings name.
    preencherEstilos();
    // A name that no offered style has is reported in a message box, and the current style stays.
    Styles::apply(dados.aparencia, this);

    // The values as the window shows them once open (a flag read as "1" now reads "-1"):
    // closing asks only when one of them differs.
    aberto = lerAjustes(dados);
}

TfrmConfigurar::Snapshot TfrmConfigurar::lerAjustes(const TDadosConfiguracao& dados)
{
    // Lists the same nine settings that FormCloseQuery compares with aberto and restores on No, in
    // the order Snapshot takes them.
    return {dados.caminhoarquivos,  dados.caminhocarimboassinatura,
            dados.relatoriopreview, dados.avisotipotoken,
            dados.aparencia,        dados.raizesicpbrasil,
            dados.raizesgovbr,      dados.servidorcarimbotempo,
            dados.tempolimiterede};
}

// Fills the combo box before its reaction is connected, so choosing the current entry applies
// nothing. The count includes the platform's own style.
void TfrmConfigurar::preencherEstilos()
{
    const QStringList names = Styles::styleNames();
    cmbxAparencia->clear();
    cmbxAparencia->addItems(names);
    // findText gives -1 when the active style is not listed (empty before the first apply), which
    // leaves no entry selected.
    cmbxAparencia->setCurrentIndex(cmbxAparencia->findText(Styles::activeStyle()));
    stctxtTotalEstilos->setText(QString::number(names.size()) +
                                QStringLiteral(" estilos disponíveis"));
}

// Each time the window appears, the two path boxes and the PDF box are reloaded from the settings,
// which other code may have changed meanwhile.
void TfrmConfigurar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    TDadosConfiguracao& dados = dadosConfiguracao();
    edtDiretorioPadrao->setText(dados.caminhoarquivos);
    edtArquivoImagemCarimbo->setText(dados.caminhocarimboassinatura);
    // Blocks the toggled reaction until the end of this method, so reloading the box keeps the
    // stored flag text and does not rewrite it as "-1"/"0".
    const QSignalBlocker block(chckbxGerarArquivoPDF);
    chckbxGerarArquivoPDF->setChecked(flagSet(dados.relatoriopreview));
    // The window takes the focus when it appears (not on later repaints, which would pull
    // the focus away from the main window the user is typing in).
    activateWindow();
}

// Applies the style and stores its name at once. A No on closing restores the snapshot's name and
// applies it again. The name comes from the list, so apply knows it.
void TfrmConfigurar::cmbxAparenciaChange()
{
    const QString name = cmbxAparencia->currentText();
    Styles::apply(name, this);
    dadosConfiguracao().aparencia = name;
}

void TfrmConfigurar::chckbxPastaPadraoClick()
{
    alternarGrupo(chckbxPastaPadrao->isChecked(), btbtnPastaPadrao, edtDiretorioPadrao,
                  stctxtPastaPadrao, snapshot.caminhoarquivos);
    // Called explicitly because, during FormCreate, the box's textChanged is not yet connected, so
    // the setting would not follow the box.
    edtDiretorioPadraoChange();
}

void TfrmConfigurar::btbtnPastaPadraoClick()
{
    QString chosen;
    // When no folder comes back, the box keeps its value and only the warning is shown.
    if (!BrowseForFolder(chosen, QStringLiteral("Informe o diretório (pasta)"), this)) {
        Dialogs::instance().message(
            this, kAviso,
            QStringLiteral("Informe o diretório (pasta) para os arquivos PDFs processados!"));
        return;
    }
    // The folder picker hands the folder back with its trailing separator.
    edtDiretorioPadrao->setText(AppPaths::withTrailingSeparator(chosen));
    // Takes the focus back after the folder picker closes.
    activateWindow();
}

void TfrmConfigurar::edtDiretorioPadraoChange()
{
    // Runs on every text change, including the empty text an unchecked group leaves, which clears
    // the setting.
    dadosConfiguracao().caminhoarquivos = edtDiretorioPadrao->text();
}

void TfrmConfigurar::chckbxArquivoCarimboAssinaturaClick()
{
    alternarGrupo(chckbxArquivoCarimboAssinatura->isChecked(), btbtnArquivoCarimbo,
                  edtArquivoImagemCarimbo, stctxtImagemCarimbo, snapshot.caminhocarimboassinatura);
    edtArquivoImagemCarimboChange();
}

void TfrmConfigurar::btbtnArquivoCarimboClick()
{
    const QStringList chosen = Dialogs::instance().openFiles(
        this, QStringLiteral("Abrir"),
        QStringLiteral("Arquivos JPG (*.jpg);;Arquivos JPEG (*.jpeg)"), QString(), false);
    if (chosen.isEmpty()) {
        Dialogs::instance().message(this, kAviso, QStringLiteral("Informe o arquivo JPG/JPEG !"));
        return;
    }
    const QString file = chosen.first();
    const QString extension = QFileInfo(file).suffix().toLower();
    // The suffix is checked case-insensitively, since a name can be typed past the filter.
    // "Foto.JPG" is taken, while "a.png" empties the box and so the setting. FormCloseQuery then
    // refuses to close while the group stays checked.
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
        edtArquivoImagemCarimbo->setText(file);
        edtArquivoImagemCarimbo->setFocus();
    } else {
        edtArquivoImagemCarimbo->clear();
    }
}

void TfrmConfigurar::edtArquivoImagemCarimboChange()
{
    dadosConfiguracao().caminhocarimboassinatura = edtArquivoImagemCarimbo->text();
}

void TfrmConfigurar::chckbxGerarArquivoPDFClick()
{
    // Stored as "-1" when checked and "0" when not (see flag).
    dadosConfiguracao().relatoriopreview = flag(chckbxGerarArquivoPDF->isChecked());
}

void TfrmConfigurar::chckbxTipoDoTokenClick()
{
    dadosConfiguracao().avisotipotoken = flag(chckbxTipoDoToken->isChecked());
}

// Each item keeps the file path (UserRole) that removal uses and the subject name (UserRole + 1)
// that the confirmation shows. Dates are shown in local time as day/month/year.
void TfrmConfigurar::preencherCertificadosRaiz()
{
    lstbxCertificadosRaiz->clear();
    const QString data = QStringLiteral("dd/MM/yyyy");
    for (const TrustedRoots::Root& root : TrustedRoots::list()) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (válido de %2 a %3)")
                                             .arg(root.subjectName,
                                                  root.notBefore.toLocalTime().toString(data),
                                                  root.notAfter.toLocalTime().toString(data)),
                                         lstbxCertificadosRaiz);
        item->setData(Qt::UserRole, root.path);
        item->setData(Qt::UserRole + 1, root.subjectName);
        item->setToolTip(root.path);
    }
    // The refilled list has nothing selected, so removal waits for a new selection.
    btbtnRemoverCertificado->setEnabled(false);
}

// Any id other than the two known ones gives nullptr. FormCreate then skips that shipped group,
// and chckbxRaizesGrupoClick does nothing for it.
QCheckBox* TfrmConfigurar::grupoCheckBox(const QString& grupo) const
{
    if (grupo == QLatin1String("icp-brasil"))
        return chckbxRaizesICPBrasil;
    if (grupo == QLatin1String("gov.br"))
        return chckbxRaizesGovBr;
    return nullptr;
}

void TfrmConfigurar::chckbxRaizesGrupoClick(const QString& grupo)
{
    QCheckBox* box = grupoCheckBox(grupo);
    // A null setting, for an id TrustedRoots has no setting for, also makes this a no-op.
    QString* setting = TrustedRoots::groupSetting(dadosConfiguracao(), grupo);
    if (!box || !setting)
        return;
    *setting = flag(box->isChecked());
    // Refilled so that the group's entries turn greyed or normal according to the new setting.
    preencherCertificadosEmbarcados();
}

// Groups the shipped roots in the order of ShippedTrust::groups(). Within each group only root
// entries of that group are shown, and an untrusted group's entries are greyed, not hidden. An
// empty list shows a single line saying the certificates were not found.
void TfrmConfigurar::preencherCertificadosEmbarcados()
{
    lstbxCertificadosEmbarcados->clear();
    const QList<ShippedTrust::Entry> entries = ShippedTrust::list();
    if (entries.isEmpty()) {
        new QListWidgetItem(QStringLiteral("Os certificados ICP-Brasil e gov.br do programa não "
                                           "foram encontrados."),
                            lstbxCertificadosEmbarcados);
        return;
    }
    const QString data = QStringLiteral("dd/MM/yyyy");
    const TDadosConfiguracao& dados = dadosConfiguracao();
    for (const ShippedTrust::Group& g : ShippedTrust::groups())
        for (const ShippedTrust::Entry& e : entries) {
            if (!e.root || e.group != g.id)
                continue;
            const QString name =
                e.subjectName.isEmpty() ? QFileInfo(e.path).fileName() : e.subjectName;
            QString text = g.caption + QStringLiteral(": ") + name;
            if (e.problem.isEmpty())
                text += QStringLiteral(" (válido de %1 a %2)")
                            .arg(e.notBefore.toLocalTime().toString(data),
                                 e.notAfter.toLocalTime().toString(data));
            else
                text += QStringLiteral(" (não pode ser carregado: ") + e.problem + QLatin1Char(')');
            auto* item = new QListWidgetItem(text, lstbxCertificadosEmbarcados);
            item->setToolTip(e.path);
            item->setData(Qt::UserRole, e.path);
            if (!TrustedRoots::groupTrusted(dados, g.id))
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
    // The rest cannot be used either: said here, never left out.
    for (const ShippedTrust::Entry& e : entries)
        if (!e.problem.isEmpty() && (!e.root || e.group.isEmpty())) {
            auto* item = new QListWidgetItem(QFileInfo(e.path).fileName() +
                                                 QStringLiteral(" (não pode ser carregado: ") +
                                                 e.problem + QLatin1Char(')'),
                                             lstbxCertificadosEmbarcados);
            item->setToolTip(e.path);
            item->setData(Qt::UserRole, e.path);
        }
}

void TfrmConfigurar::btbtnImportarCadeiaClick()
{
    const QStringList chosen = Dialogs::instance().openFiles(
        this, QStringLiteral("Abrir"), QStringLiteral("Arquivos ZIP (*.zip)"), QString(), false);
    if (chosen.isEmpty())
        return;
    QString erro;
    // Empty on failure, with the reason in erro. Success gives counts of intermediates added,
    // roots added and certificates already present.
    const auto imported = TrustedRoots::importChain(chosen.first(), &erro);
    if (!imported) {
        Dialogs::instance().message(this, kAviso,
                                    QStringLiteral("O arquivo:") + chosen.first() +
                                        QStringLiteral(" não pôde ser importado: ") + erro);
        return;
    }
    QString text = QStringLiteral("Cadeia ICP-Brasil importada: %1 certificado(s) de autoridades "
                                  "intermediárias e %2 raiz(es) acrescentados; %3 já estavam "
                                  "presentes.")
                       .arg(imported->intermediatesAdded)
                       .arg(imported->rootsAdded)
                       .arg(imported->alreadyPresent);
    if (!imported->ignored.isEmpty())
        text += QStringLiteral("\n%1 arquivo(s) do pacote não foram usados.")
                    .arg(imported->ignored.size());
    Dialogs::instance().message(this, kAviso, text);
    // Only the user roots list is refilled; the shipped list is not rebuilt here.
    preencherCertificadosRaiz();
}

void TfrmConfigurar::btbtnAdicionarCertificadoClick()
{
    const QStringList chosen = Dialogs::instance().openFiles(
        this, QStringLiteral("Abrir"), QStringLiteral("Certificados (*.crt *.cer *.pem)"),
        QString(), false);
    if (chosen.isEmpty())
        return;
    QString erro;
    // An empty result means the file was not added, and erro says why.
    if (TrustedRoots::add(chosen.first(), &erro).isEmpty()) {
        Dialogs::instance().message(this, kAviso,
                                    QStringLiteral("O arquivo:") + chosen.first() +
                                        QStringLiteral(" não pôde ser adicionado: ") + erro);
        return;
    }
    preencherCertificadosRaiz();
}

void TfrmConfigurar::btbtnRemoverCertificadoClick()
{
    const QList<QListWidgetItem*> selected = lstbxCertificadosRaiz->selectedItems();
    if (selected.isEmpty())
        return;
    // The path and name stored by preencherCertificadosRaiz; only the first selected item counts,
    // as the list allows one selection.
    const QString path = selected.first()->data(Qt::UserRole).toString();
    const QString name = selected.first()->data(Qt::UserRole + 1).toString();
    if (!Dialogs::instance().question(this, QStringLiteral("Confirmação"),
                                      QStringLiteral("Remover o certificado \"") + name +
                                          QStringLiteral("\" dos certificados raiz confiáveis ?")))
        return;
    QString erro;
    if (!TrustedRoots::remove(path, &erro))
        Dialogs::instance().message(this, kAviso,
                                    QStringLiteral("O arquivo:") + path +
                                        QStringLiteral(" não pôde ser removido: ") + erro);
    // Refilled whether or not removal worked, so the list shows what TrustedRoots now has.
    preencherCertificadosRaiz();
}

// Each check that fails shows its message and refuses the close, leaving the settings as they are.
// Only after all of them pass are changes compared and the question asked.
bool TfrmConfigurar::FormCloseQuery()
{
    Dialogs& dialogs = Dialogs::instance();
    if (chckbxPastaPadrao->isChecked() && edtDiretorioPadrao->text().trimmed().isEmpty()) {
        dialogs.message(
            this, kAviso,
            QStringLiteral("Informe o diretório (pasta) para os arquivos PDFs processados!"));
        return false;
    }
    if (chckbxArquivoCarimboAssinatura->isChecked() &&
        edtArquivoImagemCarimbo->text().trimmed().isEmpty()) {
        dialogs.message(
            this, kAviso,
            QStringLiteral("Informe o arquivo .JPG  para a imagem do carimbo de assinatura!"));
        return false;
    }
    const QString servidor = edtServidorCarimboTempo->text().trimmed();
    const QUrl url(servidor, QUrl::StrictMode);
    if (!servidor.isEmpty() &&
        (!url.isValid() || url.host().isEmpty() ||
         (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))) {
        dialogs.message(this, kAviso,
                        QStringLiteral("Informe um endereço http:// ou https:// para o servidor "
                                       "de carimbo do tempo!"));
        return false;
    }
    TDadosConfiguracao& dados = dadosConfiguracao();
    // Nothing changed since the window opened: nothing to keep or undo, no question.
    if (lerAjustes(dados) == aberto)
        return true;
    // Yes is the default answer.
    if (dialogs.questionYesDefault(this, QStringLiteral("Confirmação"),
                                   QStringLiteral(" Salvar as configurações ? "))) {
        // principal gets the new default folder only on Yes.
        principal.setDefaultFolder(dados.caminhoarquivos);
        // Kept means written now: a crash later in the session must not lose them.
        const QString ini = AppPaths::configFile();
        if (!SettingsStore::save(dados, ini))
            dialogs.message(this, kAviso,
                            QStringLiteral("Não foi possível gravar as configurações em ") + ini +
                                QStringLiteral(". Elas valem até o aplicativo ser fechado."));
    } else {
        // The controls are not reset, since the window closes right after.
        dados.caminhoarquivos = snapshot.caminhoarquivos;
        dados.caminhocarimboassinatura = snapshot.caminhocarimboassinatura;
        dados.relatoriopreview = snapshot.relatoriopreview;
        dados.avisotipotoken = snapshot.avisotipotoken;
        dados.aparencia = snapshot.aparencia;
        dados.raizesicpbrasil = snapshot.raizesicpbrasil;
        dados.raizesgovbr = snapshot.raizesgovbr;
        dados.servidorcarimbotempo = snapshot.servidorcarimbotempo;
        dados.tempolimiterede = snapshot.tempolimiterede;
        // The combo box may have applied another style while the window was open, so the
        // snapshot's style is applied again.
        Styles::apply(snapshot.aparencia, this);
    }
    return true;
}

void TfrmConfigurar::btbtnFecharClick()
{
    // close() runs closeEvent before it returns, and a close called from code is not spontaneous,
    // so this flag marks the close as the user's. It is cleared afterwards so that a later close
    // from code is not taken for one.
    fechandoPeloUsuario = true;
    close();
    fechandoPeloUsuario = false;
}

void TfrmConfigurar::closeEvent(QCloseEvent* event)
{
    // The user closes the window with "&Fechar" or the window's close box (a spontaneous
    // close); any other close comes from the program ending with the main window, and then
    // the settings stand as they are: no refusal, no question.
    const bool byUser = fechandoPeloUsuario || event->spontaneous();
    // Accepting deletes the window (WA_DeleteOnClose). Ignoring keeps it open with the settings as
    // they are in memory.
    if (!byUser || FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
