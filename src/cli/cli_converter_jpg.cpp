// zolvane-cli converter-jpg -o SAIDA.pdf IMAGEM.jpg...

#include "CliCommon.h"
#include "CliHost.h"
#include "Subcommands.h"
#include "jobs/untConverterJPG.h"

#include <QFileInfo>
#include <QTemporaryDir>

int cliConverterJpg(const QStringList& args)
{
    const Subcommand& cmd = subcommand("converter-jpg");
    QString output;
    QStringList images;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("-o")) {
            if (++i >= args.size())
                return usageError(cmd, QStringLiteral("Falta o arquivo de saída depois de -o."));
            output = args[i];
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usageError(cmd, QStringLiteral("Opção desconhecida: ") + a);
        } else {
            images << QFileInfo(a).absoluteFilePath();
        }
    }
    if (auto r = validarQuantidadeJPG(int(images.size()))) {
        cliError(r->text);
        return kExitUsage;
    }
    if (output.isEmpty()) {
        cliError(QStringLiteral("Informe o arquivo final PDF !"));
        return kExitUsage;
    }
    QString outBox = QFileInfo(output).absoluteFilePath();
    if (!outBox.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        outBox.clear();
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
    static CliHost host;
    return runJobToEnd(
        new TconverterJPG(host, ParametrosConverterJPG{outBox, images, true, pasta.path()}));
}
