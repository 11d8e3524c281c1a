// zolvane-cli dividir (--tamanho MB | --cada N | --pares-impares) [--sem-pdfa] [-d PASTA]
// ENTRADA

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/Subcommands.h"
#include "core/jobs/untDividir.h"
#include "core/platform/AppPaths.h"
#include "core/platform/RunFolder.h"

#include <QFileInfo>

int cliDividir(const QStringList& args)
{
    const Subcommand& cmd = subcommand("dividir");
    EntradaDividir e;
    ParametrosDividir p;
    CliArguments a(cmd,
                   {{{"sem-pdfa"}},
                    {{"tamanho"}, "MB", QStringLiteral("Falta o tamanho depois de --tamanho.")},
                    {{"cada"}, "N", QStringLiteral("Falta a quantidade depois de --cada.")},
                    {{"pares-impares"}},
                    {{"d"}, "PASTA", QStringLiteral("Falta a pasta depois de -d.")}});
    if (const auto status = a.parse(args))
        return *status;
    p.pdfa = !a.isSet("sem-pdfa");
    const auto modos =
        a.values("tamanho").size() + a.values("cada").size() + (a.isSet("pares-impares") ? 1 : 0);
    if (a.isSet("tamanho")) {
        e.modoTamanho = true;
        e.tamanhoTexto = a.value("tamanho");
    } else if (a.isSet("cada")) {
        e.modoTamanho = false;
        e.modopaginas = kCadaNPaginas;
        e.paginasTexto = a.value("cada");
    } else if (a.isSet("pares-impares")) {
        e.modoTamanho = false;
        e.modopaginas = kParesImpares;
    }
    const QString pasta = a.value("d");
    const QStringList inputs = a.files();
    if (modos != 1)
        return usageError(cmd, QStringLiteral("Informe uma forma de dividir: --tamanho, --cada "
                                              "ou --pares-impares."));
    // The file is judged by its content (validarArquivoEscolhido), not by its name.
    if (inputs.size() != 1) {
        cliError(QStringLiteral("Informe o arquivo PDF !"));
        return kExitUsage;
    }
    e.arquivo = inputs.first();
    // Without -d the parts go beside the input.
    e.diretorio = AppPaths::withTrailingSeparator(
        QFileInfo(pasta.isEmpty() ? AppPaths::folderPart(e.arquivo) : pasta).absoluteFilePath());
    if (auto r = validarArquivoEscolhido(e.arquivo)) {
        cliError(r->text);
        return kExitUsage;
    }
    // The tab's size spin goes from 1 to 10 megabytes.
    const int tamanho = e.tamanhoTexto.trimmed().toInt();
    if (e.modoTamanho && !e.tamanhoTexto.trimmed().isEmpty() && tamanho > 10) {
        cliError(QStringLiteral("Informe um valor válido para o tamanho final máximo para cada "
                                "arquivo a ser gerado !"));
        return kExitUsage;
    }
    if (auto r = validarDividir(e)) {
        cliError(r->text);
        return kExitUsage;
    }
    p.outDrct = e.diretorio;
    p.inputFile = e.arquivo;
    p.diretorio = RunFolder::privateFolder();
    p.porpagina = !e.modoTamanho;
    p.tamanhomaximo = tamanho;
    p.modopaginas = e.modopaginas;
    p.paginasporarquivo = e.modopaginas == kParesImpares ? 1 : e.paginasTexto.trimmed().toInt();
    p.apagarPaginasAoFinal = true; // nothing else empties the work folder here
    return runJobToEnd(new TDividir(cliHost(), p));
}
