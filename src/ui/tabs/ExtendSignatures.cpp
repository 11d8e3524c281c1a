/*
 * Implements the extend dialog and the flow that drives it. The dialog offers B-LTA at index 0 and
 * B-LT at index 1, enables the server field only for B-LTA, and pre-fills the server last accepted
 * in this process. extendSignatures runs the dialog and remembers the server. It proposes
 * "<name>-<level>.pdf" beside the input through the host's save dialog and settles an existing
 * output by the replace question. It then gathers the trust anchors with the groups disabled in
 * the settings left out, validates, and starts an ExtendJob.
 */
#include "ui/tabs/ExtendSignatures.h"

#include "core/jobs/OutputNames.h"
#include "core/settings/TDadosConfiguracao.h"
#include "core/settings/TrustedRoots.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileDialogs.h"
#include "ui/common/ReplaceQuestion.h"
#include "ui/tabs/TabHost.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The server last used in this session.
QString& lastServer()
{
    // Function-local static: empty at first, kept for the whole run, written only after the dialog
    // is accepted.
    static QString server;
    return server;
}

} // namespace

ExtendSignaturesDialog::ExtendSignaturesDialog(const QString& input, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEstenderAssinaturas"));
    setWindowTitle(QStringLiteral("Estender assinaturas"));
    auto* texto = new QLabel(
        QStringLiteral("Acrescenta a %1 os dados de validação de cada assinatura (cadeia de "
                       "certificados e situação de revogação, buscadas na rede) e, no nível "
                       "B-LTA, um carimbo do tempo do documento. O arquivo original não é "
                       "alterado.")
            .arg(QFileInfo(input).fileName()),
        this);
    texto->setWordWrap(true);
    cmbxNivel = new QComboBox(this);
    cmbxNivel->setObjectName(QStringLiteral("cmbxNivel"));
    cmbxNivel->addItems({QStringLiteral("B-LTA"), QStringLiteral("B-LT")});
    edtServidorCarimbo = new QLineEdit(lastServer(), this);
    edtServidorCarimbo->setObjectName(QStringLiteral("edtServidorCarimbo"));
    edtServidorCarimbo->setPlaceholderText(QStringLiteral("http://"));
    // The enabled state follows index 0 being B-LTA, as listed above and as mapped in level();
    // reorder all three together. At start index 0 is current, so the field begins enabled without
    // the signal firing.
    connect(cmbxNivel, &QComboBox::currentIndexChanged, this,
            [this](int i) { edtServidorCarimbo->setEnabled(i == 0); });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Nível:"), cmbxNivel);
    form->addRow(QStringLiteral("&Servidor de carimbo do tempo:"), edtServidorCarimbo);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Estender"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(texto);
    layout->addLayout(form);
    layout->addWidget(botoes);
}

LongTermLevel ExtendSignaturesDialog::level() const
{
    return cmbxNivel->currentIndex() == 0 ? LongTermLevel::BLTA : LongTermLevel::BLT;
}

QString ExtendSignaturesDialog::timestampServer() const
{
    // Trimmed, so a field holding only spaces gives an empty server.
    return edtServidorCarimbo->text().trimmed();
}

void extendSignatures(QWidget* parent, TabHost& host, const QString& input)
{
    ExtendSignaturesDialog dialog(input, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ExtendRequest request;
    request.input = input;
    request.level = dialog.level();
    request.timestampServer = dialog.timestampServer();
    // Stored before the save dialog and even for B-LT, so the next dialog shows it even if this
    // run is cancelled later.
    lastServer() = request.timestampServer;
    const QFileInfo fi(input);
    TSaveDialog& salvar = host.dialogoSalvar();
    salvar.pastaInicial = fi.absolutePath();
    // Built from the complete base name, so "/docs/contrato.v2.pdf" proposes "contrato.v2-" plus
    // the level name plus ".pdf" in "/docs".
    salvar.nomeArquivo =
        fi.completeBaseName() + QLatin1Char('-') + longTermLevelName(request.level) + ".pdf";
    // An empty path means the save dialog was cancelled.
    request.output = salvar.executar(parent);
    if (request.output.isEmpty())
        return;
    if (QFileInfo::exists(request.output)) {
        const auto escolha = perguntarSubstituir(parent, {request.output});
        if (!escolha)
            return;
        // The numbering choice replaces the path with the one nomeLivre returns; the other choice
        // keeps it, to be overwritten.
        if (*escolha == SaidasExistentes::Numerar)
            request.output = nomeLivre(request.output);
    }
    // Anchors are built from an empty first argument, leaving out the groups the settings turn
    // off.
    request.anchors = TrustedRoots::anchors({}, TrustedRoots::disabledGroups(dadosConfiguracao()));
    // Checked only after every question has been answered, so a refusal here discards those
    // answers.
    if (const auto r = request.validate()) {
        Dialogs::instance().message(parent, r->title, r->text);
        return;
    }
    host.iniciarJob(new ExtendJob(host.jobHost(), std::move(request), parent));
}
