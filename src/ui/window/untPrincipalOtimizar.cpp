// The optimise, protect and images tabs: their options and starts.

#include "ui/common/Dialogs.h"
#include "ui/window/untPrincipal.h"

#include "core/jobs/untConverterJPG.h"
#include "core/jobs/untOtimiza.h"
#include "core/jobs/untProtege.h"
#include "core/platform/AppPaths.h"
#include "core/platform/RunFolder.h"
#include "core/settings/TDadosConfiguracao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

QStringList itens(const QListWidget* list)
{
    QStringList files;
    for (int i = 0; i < list->count(); ++i)
        files << list->item(i)->text();
    return files;
}

void mostrar(QWidget* parent, const Refusal& r)
{
    Dialogs::instance().message(parent, r.title, r.text);
}

} // namespace

void TfrmPrincipal::conectarOtimizar()
{
    connect(chckbxQualidadePDFA, &QCheckBox::clicked, this,
            &TfrmPrincipal::chckbxQualidadePDFAClick);
    connect(btbtnOtimizar, &QPushButton::clicked, this, &TfrmPrincipal::btbtnOtimizarClick);
    connect(chckbxExibirSenha, &QCheckBox::clicked, this, &TfrmPrincipal::chckbxExibirSenhaClick);
    connect(chckbxQualidadeProtegerPDFA, &QCheckBox::clicked, this,
            &TfrmPrincipal::chckbxQualidadeProtegerPDFAClick);
    connect(btbtnProteger, &QPushButton::clicked, this, &TfrmPrincipal::btbtnProtegerClick);
    connect(btbtnSalvarPDFJPG, &QPushButton::clicked, this, &TfrmPrincipal::btbtnSalvarPDFJPGClick);
    // Each character of the hidden password shows as "*", whatever the style's own choice.
    mskdtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    mskdtSenha->setMaxLength(kSenhaMaxCaracteres);
}

void TfrmPrincipal::chckbxQualidadePDFAClick()
{
    cmbxNivelReducaoCompactar->setEnabled(chckbxQualidadePDFA->isChecked());
}

void TfrmPrincipal::btbtnOtimizarClick()
{
    const QStringList files = itens(lstbxArquivosOtimizar);
    if (const auto r = validarOtimizar(files)) {
        mostrar(this, *r);
        if (files.isEmpty())
            btbtnOtimizar->setFocus(Qt::OtherFocusReason);
        return;
    }
    iniciarJob(new TOtimiza(*this, ParametrosOtimiza{files, chckbxQualidadePDFA->isChecked(),
                                                     chckbxCompactarcomPDFA->isChecked(),
                                                     cmbxNivelReducaoCompactar->currentIndex(),
                                                     dadosConfiguracao().caminhoarquivos}));
}

void TfrmPrincipal::chckbxExibirSenhaClick()
{
    mskdtSenha->setEchoMode(chckbxExibirSenha->isChecked() ? QLineEdit::Normal
                                                           : QLineEdit::Password);
    mskdtSenha->repaint();
}

void TfrmPrincipal::chckbxQualidadeProtegerPDFAClick()
{
    cmbxNivelReducaoProteger->setEnabled(chckbxQualidadeProtegerPDFA->isChecked());
}

void TfrmPrincipal::btbtnProtegerClick()
{
    const QStringList files = itens(lstbxArquivosProteger);
    if (const auto r = validarQuantidadeProteger(int(files.size()))) {
        mostrar(this, *r);
        btbtnProteger->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The field's own text, shared and not copied; the job gets the one buffer it wipes.
    const QString senha = mskdtSenha->text();
    if (const auto r = validarSenhaProteger(senha)) {
        mostrar(this, *r);
        mskdtSenha->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (const auto r = checkListedPdfs(files)) {
        mostrar(this, *r);
        return;
    }
    ParametrosProtege p;
    p.files = files;
    p.pdfatamanho = chckbxQualidadeProtegerPDFA->isChecked();
    p.senha = SecretBytes::fromText(senha);
    p.nivelreducao = cmbxNivelReducaoProteger->currentIndex();
    p.caminhoarquivos = dadosConfiguracao().caminhoarquivos;
    iniciarJob(new TProtege(*this, std::move(p)));
}

void TfrmPrincipal::btbtnSalvarPDFJPGClick()
{
    if (const auto r = validarQuantidadeJPG(lstbxArquivosJPG->count())) {
        mostrar(this, *r);
        btbtnIncluirJPG->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The dialog opens where it was last given a folder (merge start or the main window).
    const QString chosen = opndlgSalvarArquivo.executar(this);
    if (chosen.isEmpty()) {
        Dialogs::instance().message(this, QStringLiteral("Aviso"),
                                    QStringLiteral("Informe o arquivo final PDF !"));
        return;
    }
    opndlgSalvarArquivo.nomeArquivo = QFileInfo(chosen).fileName();
    if (chosen.toLower().endsWith(QLatin1String(".pdf")))
        edtArquivofinalJPG->setText(chosen);
    else
        edtArquivofinalJPG->clear();
    converterJPG();
}

void TfrmPrincipal::converterJPG()
{
    if (const auto r = validarConverterJPG(edtArquivofinalJPG->text())) {
        mostrar(this, *r);
        return;
    }
    iniciarJob(new TconverterJPG(*this, ParametrosConverterJPG{edtArquivofinalJPG->text(),
                                                               itens(lstbxArquivosJPG),
                                                               chckbxPaginasSeparadas->isChecked(),
                                                               RunFolder::privateFolder()}));
}
