// zolvane-cli unir [--sem-pdfa] -o SAIDA.pdf ENTRADA.pdf ENTRADA.pdf...

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/Subcommands.h"
#include "core/jobs/untUnir.h"

#include <QFileInfo>

int cliUnir(const QStringList& args)
{
    const Subcommand& cmd = subcommand("unir");
    CliArguments a(cmd,
                   {{{"sem-pdfa"}},
                    {{"o"}, "SAIDA", QStringLiteral("Falta o arquivo de saída depois de -o.")}});
    if (const auto status = a.parse(args))
        return *status;
    const bool pdfa = !a.isSet("sem-pdfa");
    const QString output = a.value("o");
    const QStringList inputs = a.files();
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
    return runJobToEnd(new TUnir(cliHost(), ParametrosUnir{outBox, inputs, pdfa}));
}
