// zolvane-cli estender --nivel (B-LT|B-LTA) [--carimbo-tempo URL] [--tempo-limite S]
//     [--ac-confiavel ARQUIVO]... -o SAIDA.pdf ENTRADA.pdf
// Adds the validation data of every signature of ENTRADA (and, for B-LTA, a document
// time-stamp) and writes the result into SAIDA; ENTRADA stays as it is.

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/Subcommands.h"
#include "core/longterm/ExtendJob.h"
#include "core/settings/TrustedRoots.h"

#include <QFileInfo>

// Builds an ExtendRequest from the options and refuses with a usage error when the level, the one
// input or -o is missing. It then validates the request and runs an ExtendJob, returning the job's
// exit status.
int cliEstender(const QStringList& args)
{
    const Subcommand& cmd = subcommand("estender");
    CliArguments a(
        cmd,
        {{{"nivel"}, "NIVEL", QStringLiteral("Falta o nível depois de --nivel (B-LT ou B-LTA).")},
         {{"o"}, "SAIDA", QStringLiteral("Falta o arquivo de saída depois de -o.")},
         {{"carimbo-tempo"},
          "URL",
          QStringLiteral("Falta o endereço do servidor depois de --carimbo-tempo.")},
         {{"tempo-limite"},
          "S",
          QStringLiteral("Falta o número de segundos depois de --tempo-limite.")},
         {{"ac-confiavel"},
          "ARQUIVO",
          QStringLiteral("Falta o arquivo do certificado depois de --ac-confiavel.")}});
    if (const auto status = a.parse(args))
        return *status;
    ExtendRequest request;
    // An empty result means the text is neither B-LT nor B-LTA, and that is a usage error.
    const auto level = longTermLevelFromName(a.value("nivel"));
    if (!level)
        return a.usageError(QStringLiteral("Informe o nível com --nivel B-LT ou --nivel B-LTA."));
    request.level = *level;
    const QStringList files = a.files();
    // Exactly one input is accepted, so both an empty list and a list of two files are refused.
    if (files.size() != 1)
        return a.usageError(QStringLiteral("Informe um arquivo PDF assinado."));
    request.input = files.first();
    if (!a.isSet("o"))
        return a.usageError(QStringLiteral("Informe o arquivo de saída com -o."));
    // Made absolute against the current folder here, so a relative -o names the same file wherever
    // the job later runs.
    request.output = QFileInfo(a.value("o")).absoluteFilePath();
    request.timestampServer = a.value("carimbo-tempo");
    if (a.isSet("tempo-limite")) {
        bool number = false;
        // toInt() sets number to false for text that is not a whole number, such as "15s" or "",
        // and the run is refused before the value is used.
        request.timeLimitSeconds = a.value("tempo-limite").toInt(&number);
        if (!number)
            return a.usageError(QStringLiteral("O tempo limite deve ser um número de segundos."));
    }
    QStringList roots;
    // Each --ac-confiavel adds one root file, made absolute; with none given, roots stays empty.
    for (const QString& value : a.values("ac-confiavel"))
        roots << QFileInfo(value).absoluteFilePath();
    request.anchors = TrustedRoots::anchors(roots);
    if (auto r = request.validate())
        return refused(*r);
    // Only the one output file can already exist, so the list holds that file or nothing.
    const QStringList existentes =
        QFileInfo::exists(request.output) ? QStringList{request.output} : QStringList{};
    return runJobToEnd(new ExtendJob(cliHost(), std::move(request)), existentes);
}
