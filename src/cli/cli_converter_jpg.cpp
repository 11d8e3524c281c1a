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
    const QString output = a.value("o");
    const QStringList images = a.files();
    if (auto r = validarQuantidadeJPG(int(images.size()))) {
        cliError(r->text);
        return kExitUsage;
    }
    if (output.isEmpty()) {
        cliError(QStringLiteral("Informe o arquivo final PDF !"));
        return kExitUsage;
    }
    const QString outBox = caixaSaidaPdf(output);
    if (auto r = validarConverterJPG(outBox)) {
        cliError(r->text);
        return kExitUsage;
    }
    // A work folder of this run's own: several conversions started by a script at once, or
    // the windowed program emptying its work folder, must not touch each other's copies.
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        cliError(QStringLiteral("Não foi possível criar a pasta de trabalho."));
        return kExitFailed;
    }
    return runJobToEnd(
        new TconverterJPG(cliHost(), ParametrosConverterJPG{outBox, images, true, pasta.path()}));
}
