// zolvane-cli otimizar [--nivel (alto|medio|baixo)] [--sem-pdfa] [-d PASTA] ENTRADA.pdf...

#include "CliCommon.h"
#include "CliHost.h"
#include "Subcommands.h"
#include "jobs/untOtimiza.h"
#include "platform/AppPaths.h"

#include <QFileInfo>

int cliOtimizar(const QStringList& args)
{
    const Subcommand& cmd = subcommand("otimizar");
    ParametrosOtimiza p;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--sem-pdfa")) {
            p.pdfa = false;
        } else if (a == QLatin1String("--nivel")) {
            if (++i >= args.size() || indiceNivelReducao(args[i]) < 0)
                return usageError(cmd, QStringLiteral("Informe o nível: alto, medio ou baixo."));
            p.pdfatamanho = true;
            p.nivelreducao = indiceNivelReducao(args[i]);
        } else if (a == QLatin1String("-d")) {
            if (++i >= args.size())
                return usageError(cmd, QStringLiteral("Falta a pasta depois de -d."));
            p.caminhoarquivos =
                AppPaths::withTrailingSeparator(QFileInfo(args[i]).absoluteFilePath());
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usageError(cmd, QStringLiteral("Opção desconhecida: ") + a);
        } else {
            p.files << QFileInfo(a).absoluteFilePath();
        }
    }
    if (auto r = validarOtimizar(p.files)) {
        cliError(r->text);
        return kExitUsage;
    }
    static CliHost host;
    return runJobToEnd(new TOtimiza(host, std::move(p)));
}
