// zolvane-cli otimizar [--nivel (alto|medio|baixo)] [--sem-pdfa] [-d PASTA] ENTRADA.pdf...

#include "CliCommon.h"
#include "CliHost.h"
#include "CliPorArquivo.h"
#include "Subcommands.h"
#include "jobs/untOtimiza.h"

int cliOtimizar(const QStringList& args)
{
    const Subcommand& cmd = subcommand("otimizar");
    OpcoesPorArquivo o;
    bool pdfa = true;
    if (const int status = lerOpcoesPorArquivo(cmd, args, o,
                                               [&](const QString& a) {
                                                   if (a != QLatin1String("--sem-pdfa"))
                                                       return false;
                                                   pdfa = false;
                                                   return true;
                                               });
        status != kExitOk)
        return status;
    if (auto r = validarOtimizar(o.files)) {
        cliError(r->text);
        return kExitUsage;
    }
    static CliHost host;
    return runJobToEnd(new TOtimiza(
        host, ParametrosOtimiza{o.files, o.pdfatamanho, pdfa, o.nivelreducao, o.caminhoarquivos}));
}
