// zolvane-cli converter-jpg -o SAIDA.pdf IMAGEM.jpg...

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/Subcommands.h"
#include "core/jobs/untConverterJPG.h"

#include <QFileInfo>
#include <QTemporaryDir>

int cliConverterJpg(const QStringList& args)
{
    const Subcommand& cmd = subcommand("converter-jpg");
    CliArguments a(cmd,
                   {{{"o"}, "SAIDA", QStringLiteral("Falta o arquivo de saída depois de -o.")}});
    if (const auto status = a.parse(args))
        return *status;
    ImagesRequest request;
    request.files = a.files();
    if (const int status = readListOutput(request, a.value("o")); status != kExitOk)
        return status;
    // A work folder of this run's own: several conversions started by a script at once, or
    // the windowed program emptying its work folder, must not touch each other's copies.
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        cliError(QStringLiteral("Não foi possível criar a pasta de trabalho."));
        return kExitFailed;
    }
    request.pastaTrabalho = pasta.path();
    const QStringList existentes = request.saidasExistentes();
    return runJobToEnd(new TconverterJPG(cliHost(), std::move(request)), existentes);
}
