// zolvane-cli unir [--sem-pdfa] -o SAIDA.pdf ENTRADA.pdf ENTRADA.pdf...

#include "CliCommon.h"
#include "CliHost.h"
#include "Subcommands.h"
#include "jobs/untUnir.h"

#include <QFileInfo>

int cliUnir(const QStringList& args)
{
    const Subcommand& cmd = subcommand("unir");
    SaidaEEntradas lido;
    if (const int status = lerSaidaEEntradas(cmd, args, {QStringLiteral("--sem-pdfa")}, lido))
        return status;
    const bool pdfa = lido.switches.isEmpty();
    const QString& output = lido.output;
    const QStringList& inputs = lido.inputs;
    if (auto r = validarQuantidadeUnir(int(inputs.size()))) {
        cliError(r->text);
        return kExitUsage;
    }
    if (output.isEmpty()) {
        cliError(QStringLiteral("Informe o arquivo final PDF !"));
        return kExitUsage;
    }
    const QString outBox = caixaSaidaPdf(output);
    if (auto r = validarUnir(outBox, inputs)) {
        cliError(r->text);
        return kExitUsage;
    }
    static CliHost host;
    return runJobToEnd(new TUnir(host, ParametrosUnir{outBox, inputs, pdfa}));
}
