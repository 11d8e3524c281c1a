#include "ui/common/FileDialogs.h"

#include "core/files/FileListRules.h"
#include "core/platform/AppPaths.h"
#include "ui/common/Dialogs.h"

QStringList TOpenDialog::executar(QWidget* parent) const
{
    return Dialogs::instance().openFiles(parent, QStringLiteral("Abrir"), filter, pastaInicial,
                                         multiplos);
}

QString TSaveDialog::executar(QWidget* parent) const
{
    QString inicio = pastaInicial;
    if (!nomeArquivo.isEmpty())
        inicio = AppPaths::withTrailingSeparator(pastaInicial) + nomeArquivo;
    return Dialogs::instance().saveFile(
        parent, QStringLiteral("Salvar como"),
        dialogFilter({{QStringLiteral("Arquivo PDF"), QStringLiteral("*.pdf")}}), inicio,
        QStringLiteral("pdf"));
}

bool BrowseForFolder(QString& Foldr, const QString& Title, QWidget* parent)
{
    const QString chosen = Dialogs::instance().folder(parent, Title);
    if (chosen.isEmpty())
        return false;
    Foldr = AppPaths::withTrailingSeparator(chosen);
    return true;
}
