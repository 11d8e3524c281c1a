#include "CliPorArquivo.h"

#include "jobs/untOtimiza.h"
#include "platform/AppPaths.h"

#include <QFileInfo>

int lerOpcoesPorArquivo(const Subcommand& cmd, const QStringList& args, OpcoesPorArquivo& out,
                        const std::function<bool(const QString&)>& propria)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--nivel")) {
            if (++i >= args.size() || indiceNivelReducao(args[i]) < 0)
                return usageError(cmd, QStringLiteral("Informe o nível: alto, medio ou baixo."));
            out.pdfatamanho = true;
            out.nivelreducao = indiceNivelReducao(args[i]);
        } else if (a == QLatin1String("-d")) {
            if (++i >= args.size())
                return usageError(cmd, QStringLiteral("Falta a pasta depois de -d."));
            out.caminhoarquivos =
                AppPaths::withTrailingSeparator(QFileInfo(args[i]).absoluteFilePath());
        } else if (propria && propria(a)) {
            continue;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usageError(cmd, QStringLiteral("Opção desconhecida: ") + a);
        } else {
            out.files << QFileInfo(a).absoluteFilePath();
        }
    }
    return kExitOk;
}
