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
    const QString chosen = opndlgSalvarArquivo.executar(this);
    if (chosen.isEmpty()) {
        Dialogs::instance().message(this, QStringLiteral("Aviso"),
                                    QStringLiteral("Informe o arquivo final PDF !"));
        return false;
    }
    opndlgSalvarArquivo.nomeArquivo = QFileInfo(chosen).fileName();
    if (chosen.toLower().endsWith(QLatin1String(".pdf")))
        saida->setText(chosen);
    else
        saida->clear();
    return true;
}

void TfrmPrincipal::btbtnSalvarPDFClick()
{
    if (const auto r = validarQuantidadeUnir(lstbxArquivos->count())) {
        Dialogs::instance().message(this, r->title, r->text);
        btbtnIncluirPDF->setFocus(Qt::OtherFocusReason);
        return;
    }
    opndlgSalvarArquivo.pastaInicial = dadosConfiguracao().caminhoarquivos;
    if (!escolherArquivoPDFFinal(edtArquivofinal))
        return;
    unir();
}

void TfrmPrincipal::unir()
{
    QStringList files;
    for (int i = 0; i < lstbxArquivos->count(); ++i)
        files << lstbxArquivos->item(i)->text();
    if (const auto r = validarUnir(edtArquivofinal->text(), files)) {
        Dialogs::instance().message(this, r->title, r->text);
        return;
    }
    iniciarJob(new TUnir(
        *this, ParametrosUnir{edtArquivofinal->text(), files, chckbxUnircomPDFA->isChecked()}));
}
