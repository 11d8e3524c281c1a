// zolvane-cli unir [--sem-pdfa] -o SAIDA.pdf ENTRADA.pdf ENTRADA.pdf...

#include "CliCommon.h"
#include "CliHost.h"
#include "Subcommands.h"
#include "jobs/untUnir.h"

#include <QFileInfo>

int cliUnir(const QStringList& args)
{
    const Subcommand& cmd = subcommand("unir");
    bool pdfa = true;
    QString output;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--sem-pdfa")) {
            pdfa = false;
        } else if (a == QLatin1String("-o")) {
            if (++i >= args.size())
                return usageError(cmd, QStringLiteral("Falta o arquivo de saída depois de -o."));
            output = args[i];
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usageError(cmd, QStringLiteral("Opção desconhecida: ") + a);
        } else {
            inputs << QFileInfo(a).absoluteFilePath();
        }
    }
    if (auto r = validarQuantidadeUnir(int(inputs.size()))) {
        cliError(r->text);
        return kExitUsage;
    }
    if (output.isEmpty()) {
        cliError(QStringLiteral("Informe o arquivo final PDF !"));
        return kExitUsage;
    }
    QString outBox = QFileInfo(output).absoluteFilePath();
    if (!outBox.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        outBox.clear();
    if (auto r = validarUnir(outBox, inputs)) {
        cliError(r->text);
        return kExitUsage;
    }
    static CliHost host;
    return runJobToEnd(new TUnir(host, ParametrosUnir{outBox, inputs, pdfa}));
}
