// zolvane-cli dividir (--tamanho MB | --cada N | --pares-impares) [--sem-pdfa] [-d PASTA]
// ENTRADA

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/Subcommands.h"
#include "core/jobs/untDividir.h"
#include "core/platform/RunFolder.h"

// Reads the options into a SplitRequest, settles on exactly one way of splitting, reads the single
// input and its passwords, checks the size limit and the request's own rules, then runs a TDividir
// job to its end and returns its exit status; each refusal returns before any job is made.
int cliDividir(const QStringList& args)
{
    const Subcommand& cmd = subcommand("dividir");
    SplitRequest request;
    CliArguments a(cmd,
                   {{{"sem-pdfa"}},
                    {{"tamanho"}, "MB", QStringLiteral("Falta o tamanho depois de --tamanho.")},
                    {{"cada"}, "N", QStringLiteral("Falta a quantidade depois de --cada.")},
                    {{"pares-impares"}},
                    {{"d"}, "PASTA", QStringLiteral("Falta a pasta depois de -d.")}});
    if (const auto status = a.parse(args))
        return *status;
    request.pdfa = !a.isSet("sem-pdfa");
    // Counts the split options given, as counted by values() and isSet(), so that giving none (0)
    // or two (for example --tamanho 5 --cada 2, which gives 2) can be refused below.
    const auto modos =
        a.values("tamanho").size() + a.values("cada").size() + (a.isSet("pares-impares") ? 1 : 0);
    // A value that is no number counts as 0, as in the tab's controls.
    if (a.isSet("tamanho")) {
        request.modo = SplitRequest::Modo::Tamanho;
        // A blank --tamanho leaves request.tamanho unset, which the size check reads as 0 through
        // value_or(0); a value such as "abc" also becomes 0 through toInt().
        if (const QString t = a.value("tamanho").trimmed(); !t.isEmpty())
            request.tamanho = t.toInt();
    } else if (a.isSet("cada")) {
        // Splitting every N pages goes through the page mode, with kCadaNPaginas telling it how to
        // group the pages.
        request.modo = SplitRequest::Modo::Paginas;
        request.modopaginas = kCadaNPaginas;
        request.paginasporarquivo = a.value("cada").trimmed().toInt();
    } else if (a.isSet("pares-impares")) {
        // Odd and even pages share the page mode with --cada and differ only in modopaginas.
        request.modo = SplitRequest::Modo::Paginas;
        request.modopaginas = kParesImpares;
    }
    const QString pasta = a.value("d");
    const QStringList inputs = a.files();
    // Checked only after the fields above are filled; when this refuses, those fields are never
    // used.
    if (modos != 1)
        return usageError(cmd, QStringLiteral("Informe uma forma de dividir: --tamanho, --cada "
                                              "ou --pares-impares."));
    // Fills the input file, the output folder (from -d or the input's own) and the input's
    // passwords, and returns a status other than kExitOk when the input cannot be taken.
    if (const int status =
            readSingleInput(inputs, pasta, request.inputFile, request.outDrct, request.senhas);
        status != kExitOk)
        return status;
    // The tab's size spin goes from 1 to 10 megabytes.
    if (request.modo == SplitRequest::Modo::Tamanho && request.tamanho.value_or(0) > 10)
        return refused(QStringLiteral("Informe um valor válido para o tamanho final máximo para "
                                      "cada arquivo a ser gerado !"));
    // validate() returns a refusal text when the request breaks one of its rules, and refused()
    // turns that text into the exit status.
    if (auto r = request.validate())
        return refused(*r);
    request.diretorio = RunFolder::privateFolder();
    request.apagarPaginasAoFinal = true; // nothing else empties the work folder here
    // Taken before the job starts, so the list shows the output files that were already present
    // before this run wrote anything.
    const QStringList existentes = request.saidasExistentes();
    return runJobToEnd(new TDividir(cliHost(), std::move(request)), existentes);
}
