// zolvane-cli dividir (--tamanho MB | --cada N | --pares-impares) [--sem-pdfa] [-d PASTA]
// ENTRADA

#include "CliCommon.h"
#include "CliHost.h"
#include "Subcommands.h"
#include "jobs/untDividir.h"
#include "platform/AppPaths.h"
#include "platform/RunFolder.h"

#include <QFileInfo>

int cliDividir(const QStringList& args)
{
    const Subcommand& cmd = subcommand("dividir");
    EntradaDividir e;
    ParametrosDividir p;
    int modos = 0;
    QString pasta;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto valor = [&](QString& out) {
            if (++i >= args.size())
                return false;
            out = args[i];
            return true;
        };
        if (a == QLatin1String("--sem-pdfa")) {
            p.pdfa = false;
        } else if (a == QLatin1String("--tamanho")) {
            ++modos;
            e.modoTamanho = true;
            if (!valor(e.tamanhoTexto))
                return usageError(cmd, QStringLiteral("Falta o tamanho depois de --tamanho."));
        } else if (a == QLatin1String("--cada")) {
            ++modos;
            e.modoTamanho = false;
            e.modopaginas = kCadaNPaginas;
            if (!valor(e.paginasTexto))
                return usageError(cmd, QStringLiteral("Falta a quantidade depois de --cada."));
        } else if (a == QLatin1String("--pares-impares")) {
            ++modos;
            e.modoTamanho = false;
            e.modopaginas = kParesImpares;
        } else if (a == QLatin1String("-d")) {
            if (!valor(pasta))
                return usageError(cmd, QStringLiteral("Falta a pasta depois de -d."));
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usageError(cmd, QStringLiteral("Opção desconhecida: ") + a);
        } else {
            inputs << QFileInfo(a).absoluteFilePath();
        }
    }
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
    static CliHost host;
    return runJobToEnd(new TDividir(host, p));
}
