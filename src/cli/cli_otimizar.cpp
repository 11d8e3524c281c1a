// zolvane-cli otimizar [--nivel (alto|medio|baixo)] [--sem-pdfa] [-d PASTA] ENTRADA.pdf...

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/CliPasswords.h"
#include "cli/CliPorArquivo.h"
#include "cli/Subcommands.h"
#include "core/jobs/untOtimiza.h"

// Reads the per-file options shared with proteger, adds the inputs' passwords, validates, and runs
// a TOtimiza job, returning its exit status.
int cliOtimizar(const QStringList& args)
{
    const Subcommand& cmd = subcommand("otimizar");
    CliArguments a(cmd, {{{"sem-pdfa"}}, opcaoNivel(), opcaoPasta()});
    if (const auto status = a.parse(args))
        return *status;
    OpcoesPorArquivo o;
    // Fills o with the files, the level, the folder and pdfatamanho; a non-OK status ends the run
    // here.
    if (const int status = lerOpcoesPorArquivo(a, o); status != kExitOk)
        return status;
    // Positional initialization, so these values must follow the order of OptimizeRequest's
    // fields; the passwords are filled in separately.
    OptimizeRequest request{o.files, o.pdfatamanho, !a.isSet("sem-pdfa"), o.nivelreducao,
                            o.caminhoarquivos};
    // Asks for one password per locked input before validate() sees the request.
    if (const int status = lerSenhasDasEntradas(request.files, request.senhas); status != kExitOk)
        return status;
    if (auto r = request.validate())
        return refused(*r);
    const QStringList existentes = request.saidasExistentes();
    return runJobToEnd(new TOtimiza(cliHost(), std::move(request)), existentes);
}
