/*
 * Shared by the merge and images starts. escolherArquivoPDFFinal runs the save dialog and stores
 * the chosen file name in it, and linhaDeSaida makes the read-only line that shows the chosen
 * output.
 */
#include "ui/tabs/OutputFileChoice.h"

#include "ui/common/Dialogs.h"
#include "ui/common/FileDialogs.h"

#include <QFileInfo>
#include <QLineEdit>

bool escolherArquivoPDFFinal(TSaveDialog& dialogo, QWidget* parent, QLineEdit* saida)
{
    const QString chosen = dialogo.executar(parent);
    if (chosen.isEmpty()) {
        Dialogs::instance().message(parent, QStringLiteral("Aviso"),
                                    QStringLiteral("Informe o arquivo final PDF !"));
        return false;
    }
    dialogo.nomeArquivo = QFileInfo(chosen).fileName();
    if (chosen.toLower().endsWith(QLatin1String(".pdf")))
        saida->setText(chosen);
    else
        saida->clear();
    return true;
}

QLineEdit* linhaDeSaida(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFrame(false);
    e->setMinimumWidth(200);
    return e;
}
