// zolvane-cli exportar --tipo (pdf|jpg|png|tiff|txt) [--sem-pdfa] [-d PASTA] ENTRADA

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/Subcommands.h"
#include "core/jobs/untDividir.h"
#include "core/jobs/untExportar.h"
#include "core/platform/AppPaths.h"
#include "core/platform/RunFolder.h"

#include <QFileInfo>

int cliExportar(const QStringList& args)
{
    const Subcommand& cmd = subcommand("exportar");
    ParametrosExportar p;
    CliArguments a(cmd, {{{"sem-pdfa"}},
                         {{"tipo"}, "TIPO"},
                         {{"d"}, "PASTA", QStringLiteral("Falta a pasta depois de -d.")}});
    if (const auto status = a.parse(args))
        return *status;
    p.pdfa = !a.isSet("sem-pdfa");
    p.exportarpara = a.value("tipo");
    const QString pasta = a.value("d");
    const QStringList inputs = a.files();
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
    return runJobToEnd(new TExportar(cliHost(), p));
}
