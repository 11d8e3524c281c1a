#include "ui/common/ReplaceQuestion.h"

#include "ui/common/Dialogs.h"

QString textoSubstituir(const QStringList& existentes)
{
    const qsizetype n = existentes.size();
    QStringList linhas;
    linhas << (n == 1 ? QStringLiteral("O arquivo a seguir já existe e será substituído:")
                      : QStringLiteral("Os %1 arquivos a seguir já existem e serão substituídos:")
                            .arg(n));
    linhas << existentes.mid(0, kMaxListados);
    if (n > kMaxListados)
        linhas << QStringLiteral("... e mais %1 arquivo(s).").arg(n - kMaxListados);
    linhas << QString()
           << QStringLiteral("Substituir: os arquivos existentes são trocados pelos novos.")
           << QStringLiteral("Manter os dois: os novos arquivos recebem nomes numerados, como "
                             "\"Nome (2).pdf\".");
    return linhas.join(QLatin1Char('\n'));
}

std::optional<SaidasExistentes> perguntarSubstituir(QWidget* parent, const QStringList& existentes)
{
    if (existentes.isEmpty())
        return SaidasExistentes::Substituir;
    const QStringList botoes{QStringLiteral("Substituir"), QStringLiteral("Manter os dois"),
                             QStringLiteral("Cancelar")};
    switch (Dialogs::instance().choice(parent, QStringLiteral("Confirmação"),
                                       textoSubstituir(existentes), botoes, 1, 2)) {
    case 0:
        return SaidasExistentes::Substituir;
    case 1:
        return SaidasExistentes::Numerar;
    default:
        return std::nullopt;
    }
}
