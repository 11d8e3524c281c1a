// zolvane-cli unir [--sem-pdfa] -o SAIDA.pdf ENTRADA.pdf ENTRADA.pdf...

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/CliPasswords.h"
#include "cli/Subcommands.h"
#include "core/jobs/untUnir.h"

// Merges the inputs, in the order given, into the -o file by running a TUnir job, and returns its
// exit status.
int cliUnir(const QStringList& args)
{
    const Subcommand& cmd = subcommand("unir");
    CliArguments a(cmd,
                   {{{"sem-pdfa"}},
                    {{"o"}, "SAIDA", QStringLiteral("Falta o arquivo de saída depois de -o.")}});
    if (const auto status = a.parse(args))
        return *status;
    MergeRequest request;
    request.pdfa = !a.isSet("sem-pdfa");
    request.files = a.files();
    // Runs before the output check, so the passwords of locked inputs are asked for even when -o
    // then turns out to be wrong.
    if (const int status = lerSenhasDasEntradas(request.files, request.senhas); status != kExitOk)
        return status;
    // Takes the -o value, which is empty when -o was not given, into the request and checks it.
    if (const int status = readListOutput(request, a.value("o")); status != kExitOk)
        return status;
    const QStringList existentes = request.saidasExistentes();
    return runJobToEnd(new TUnir(cliHost(), std::move(request)), existentes);
}
