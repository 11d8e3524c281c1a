// zolvane-cli exportar --tipo (pdf|jpg|png|tiff|txt) [--sem-pdfa] [-d PASTA] ENTRADA

#include "CliCommon.h"
#include "CliHost.h"
#include "Subcommands.h"
#include "jobs/untDividir.h"
#include "jobs/untExportar.h"
#include "platform/AppPaths.h"
#include "platform/RunFolder.h"

#include <QFileInfo>

int cliExportar(const QStringList& args)
{
    const Subcommand& cmd = subcommand("exportar");
    ParametrosExportar p;
    QString pasta;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--sem-pdfa")) {
            p.pdfa = false;
        } else if (a == QLatin1String("--tipo") || a == QLatin1String("-d")) {
            if (i + 1 >= args.size())
                return usageError(cmd, QStringLiteral("Falta o valor depois de ") + a +
                                           QLatin1Char('.'));
            (a == QLatin1String("-d") ? pasta : p.exportarpara) = args[++i];
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usageError(cmd, QStringLiteral("Opção desconhecida: ") + a);
        } else {
            inputs << QFileInfo(a).absoluteFilePath();
        }
    }
    p.exportarpara = p.exportarpara.toUpper();
    if (!tipoExportacao(p.exportarpara))
        return usageError(cmd, QStringLiteral("Informe o tipo: pdf, jpg, png, tiff ou txt."));
    // The file is judged by its content (validarArquivoEscolhido), not by its name.
    if (inputs.size() != 1) {
        cliError(QStringLiteral("Informe o arquivo PDF !"));
        return kExitUsage;
    }
    p.inputFile = inputs.first();
    // Without -d the pages go beside the input.
    p.outDrct = AppPaths::withTrailingSeparator(
        QFileInfo(pasta.isEmpty() ? AppPaths::folderPart(p.inputFile) : pasta).absoluteFilePath());
    if (auto r = validarArquivoEscolhido(p.inputFile)) {
        cliError(r->text);
        return kExitUsage;
    }
    if (auto r = validarExportar(p.inputFile, p.outDrct)) {
        cliError(r->text);
        return kExitUsage;
    }
    p.pdfa = p.pdfa && p.exportarpara == QLatin1String("PDF");
    p.diretorio = RunFolder::privateFolder();
    static CliHost host;
    return runJobToEnd(new TExportar(host, p));
}
