// The merge tab's start: the save dialog, the checks and the hand-over to the merge job.

#include "ui/common/Dialogs.h"
#include "ui/window/untPrincipal.h"

#include "core/jobs/untUnir.h"
#include "core/settings/TDadosConfiguracao.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

void TfrmPrincipal::conectarUnir()
{
    connect(btbtnSalvarPDF, &QPushButton::clicked, this, &TfrmPrincipal::btbtnSalvarPDFClick);
}

bool TfrmPrincipal::escolherArquivoPDFFinal(QLineEdit* saida)
{
    // A cancel warns the user and returns false.
    const QString chosen = opndlgSalvarArquivo.executar(this);
    if (chosen.isEmpty()) {
        Dialogs::instance().message(this, QStringLiteral("Aviso"),
                                    QStringLiteral("Informe o arquivo final PDF !"));
        return false;
    }
    // The name is remembered for the next dialog.
    opndlgSalvarArquivo.nomeArquivo = QFileInfo(chosen).fileName();
    // A name without a .pdf ending (case ignored) empties saida but still returns true.
    if (chosen.toLower().endsWith(QLatin1String(".pdf")))
        saida->setText(chosen);
    else
        saida->clear();
    return true;
}

void TfrmPrincipal::btbtnSalvarPDFClick()
{
    MergeRequest request;
    for (int i = 0; i < lstbxArquivos->count(); ++i)
        request.files << lstbxArquivos->item(i)->text();
    // The files are checked before the dialog, so it never opens for a refused list.
    if (const auto r = request.validateFiles()) {
        Dialogs::instance().message(this, r->title, r->text);
        btbtnIncluirPDF->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The dialog starts again in the configured folder on every merge.
    opndlgSalvarArquivo.pastaInicial = dadosConfiguracao().caminhoarquivos;
    if (!escolherArquivoPDFFinal(edtArquivofinal))
        return;
    unir();
}

void TfrmPrincipal::unir()
{
    // The request is rebuilt from the widgets, so it sees the output just chosen.
    MergeRequest request;
    for (int i = 0; i < lstbxArquivos->count(); ++i)
        request.files << lstbxArquivos->item(i)->text();
    request.output = edtArquivofinal->text();
    request.pdfa = chckbxUnircomPDFA->isChecked();
    if (const auto r = request.validate()) {
        Dialogs::instance().message(this, r->title, r->text);
        return;
    }
    // The presenter is taken from request.output before the request is moved into the job.
    const JobPresenter presenter = JobPresenter::arquivoFinal(request.output);
    iniciarJob(new TUnir(*this, std::move(request)), presenter);
}
