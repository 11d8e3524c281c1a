// zolvane-cli exportar --tipo (pdf|jpg|png|tiff|txt) [--sem-pdfa] [-d PASTA] ENTRADA

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/Subcommands.h"
#include "core/jobs/untExportar.h"
#include "core/platform/RunFolder.h"

// Reads the output type and the single input, validates the request, and runs a TExportar job,
// returning its exit status.
int cliExportar(const QStringList& args)
{
    const Subcommand& cmd = subcommand("exportar");
    ExportRequest request;
    CliArguments a(cmd, {{{"sem-pdfa"}},
                         {{"tipo"}, "TIPO"},
                         {{"d"}, "PASTA", QStringLiteral("Falta a pasta depois de -d.")}});
    if (const auto status = a.parse(args))
        return *status;
    request.pdfa = !a.isSet("sem-pdfa");
    // Upper-casing lets "pdf" and "PDF" both pass tipoExportacao() and the comparison with "PDF"
    // below.
    request.exportarpara = a.value("tipo").toUpper();
    const QString pasta = a.value("d");
    const QStringList inputs = a.files();
    // The type is checked before the input, so a wrong --tipo is reported as a usage error even
    // when the input is also missing.
    if (!tipoExportacao(request.exportarpara))
        return usageError(cmd, QStringLiteral("Informe o tipo: pdf, jpg, png, tiff ou txt."));
    if (const int status =
            readSingleInput(inputs, pasta, request.inputFile, request.outDrct, request.senhas);
        status != kExitOk)
        return status;
    if (auto r = request.validate())
        return refused(*r);
    // PDF/A only applies to PDF output: --tipo jpg clears pdfa even without --sem-pdfa.
    request.pdfa = request.pdfa && request.exportarpara == QLatin1String("PDF");
    const QStringList existentes = request.saidasExistentes();
    return runJobToEnd(new TExportar(cliHost(), std::move(request)), existentes);
}
