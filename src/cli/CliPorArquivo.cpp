/*
 * Builds the two shared option descriptions and copies their parsed values, plus the files, into
 * OpcoesPorArquivo.
 */
#include "cli/CliPorArquivo.h"

#include "core/jobs/GhostscriptJobSupport.h"
#include "core/platform/AppPaths.h"

#include <QFileInfo>

CliOption opcaoNivel()
{
    return {{QStringLiteral("nivel")},
            QStringLiteral("NIVEL"),
            QStringLiteral("Informe o nível: alto, medio ou baixo.")};
}

CliOption opcaoPasta()
{
    return {{QStringLiteral("d")},
            QStringLiteral("PASTA"),
            QStringLiteral("Falta a pasta depois de -d.")};
}

int lerOpcoesPorArquivo(const CliArguments& a, OpcoesPorArquivo& out)
{
    if (a.isSet(QStringLiteral("nivel"))) {
        // A negative index means the word matched no level. The error is printed and kExitUsage
        // returned before the files are read.
        out.nivelreducao = indiceNivelReducao(a.value(QStringLiteral("nivel")));
        if (out.nivelreducao < 0)
            return a.usageError(QStringLiteral("Informe o nível: alto, medio ou baixo."));
        // Only a valid --nivel turns pdfatamanho on; without it both fields keep their defaults.
        out.pdfatamanho = true;
    }
    if (a.isSet(QStringLiteral("d")))
        out.caminhoarquivos = AppPaths::withTrailingSeparator(
            QFileInfo(a.value(QStringLiteral("d"))).absoluteFilePath());
    out.files = a.files();
    return kExitOk;
}
