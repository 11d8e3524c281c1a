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

// These are the texts of all rows, top to bottom.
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
    // The password length is capped at kSenhaMaxCaracteres characters.
    mskdtSenha->setMaxLength(kSenhaMaxCaracteres);
}

void TfrmPrincipal::chckbxQualidadePDFAClick()
{
    // The reduction level can be chosen only while PDF/A quality is checked.
    cmbxNivelReducaoCompactar->setEnabled(chckbxQualidadePDFA->isChecked());
}

void TfrmPrincipal::btbtnOtimizarClick()
{
    OptimizeRequest request{itens(lstbxArquivosOtimizar), chckbxQualidadePDFA->isChecked(),
                            chckbxCompactarcomPDFA->isChecked(),
                            cmbxNivelReducaoCompactar->currentIndex(),
                            dadosConfiguracao().caminhoarquivos};
    // validate returns a Refusal only when the request is rejected. Focus goes to the start button
    // only when the list is empty.
    if (const auto r = request.validate()) {
        mostrar(this, *r);
        if (request.files.isEmpty())
            btbtnOtimizar->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The presenter is built from request.caminhoarquivos before the request is moved into the
    // job, since the request is not read after the move.
    const JobPresenter presenter({linhaLocalOtimiza(request.caminhoarquivos)});
    iniciarJob(new TOtimiza(*this, std::move(request)), presenter);
}

void TfrmPrincipal::chckbxExibirSenhaClick()
{
    // The check box switches between plain and masked echo.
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
    ProtectRequest request;
    request.files = itens(lstbxArquivosProteger);
    request.pdfatamanho = chckbxQualidadeProtegerPDFA->isChecked();
    // The field's own text, shared and not copied; the job gets the one buffer it wipes.
    request.senha = SecretBytes::fromText(mskdtSenha->text());
    request.nivelreducao = cmbxNivelReducaoProteger->currentIndex();
    request.caminhoarquivos = dadosConfiguracao().caminhoarquivos;
    CampoProteger foco = CampoProteger::Nenhum;
    // validate also names the field at fault through foco. Nenhum leaves focus where it is.
    if (const auto r = request.validate(&foco)) {
        mostrar(this, *r);
        if (foco == CampoProteger::Lista)
            btbtnProteger->setFocus(Qt::OtherFocusReason);
        else if (foco == CampoProteger::Senha)
            mskdtSenha->setFocus(Qt::OtherFocusReason);
        return;
    }
    const JobPresenter presenter({linhaLocalProtege(request.caminhoarquivos)});
    iniciarJob(new TProtege(*this, std::move(request)), presenter);
}

void TfrmPrincipal::btbtnSalvarPDFJPGClick()
{
    ImagesRequest request;
    request.files = itens(lstbxArquivosJPG);
    // Only the files are checked here, so the save dialog never opens for a list that is already
    // refused.
    if (const auto r = request.validateFiles()) {
        mostrar(this, *r);
        btbtnIncluirJPG->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The dialog opens where it was last given a folder (merge start or the main window).
    const QString chosen = opndlgSalvarArquivo.executar(this);
    // A cancelled dialog warns the user and starts nothing.
    if (chosen.isEmpty()) {
        Dialogs::instance().message(this, QStringLiteral("Aviso"),
                                    QStringLiteral("Informe o arquivo final PDF !"));
        return;
    }
    // The name is remembered so the next dialog offers it again.
    opndlgSalvarArquivo.nomeArquivo = QFileInfo(chosen).fileName();
    // A name without a .pdf ending (case ignored) empties the output edit, and converterJPG still
    // runs and reads that empty edit.
    if (chosen.toLower().endsWith(QLatin1String(".pdf")))
        edtArquivofinalJPG->setText(chosen);
    else
        edtArquivofinalJPG->clear();
    converterJPG();
}

void TfrmPrincipal::converterJPG()
{
    // The request is rebuilt from the widgets, with the output taken from the edit and the work
    // folder from RunFolder::privateFolder.
    ImagesRequest request{itens(lstbxArquivosJPG), edtArquivofinalJPG->text(),
                          chckbxPaginasSeparadas->isChecked(), RunFolder::privateFolder()};
    if (const auto r = request.validate()) {
        mostrar(this, *r);
        return;
    }
    // The presenter is made from request.output before the move below.
    const JobPresenter presenter = JobPresenter::arquivoFinal(request.output);
    iniciarJob(new TconverterJPG(*this, std::move(request)), presenter);
}
