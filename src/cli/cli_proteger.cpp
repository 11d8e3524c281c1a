// zolvane-cli proteger [--nivel (alto|medio|baixo)] [-d PASTA] ENTRADA.pdf...
// The password is read from the terminal without echo (asked twice), or as one line of
// standard input when that is not a terminal; never from the command line. The passwords of
// locked inputs come first, one per locked input in the order of the inputs.

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/CliPasswords.h"
#include "cli/CliPorArquivo.h"
#include "cli/Subcommands.h"
#include "core/jobs/untProtege.h"

#include <unistd.h>

int cliProteger(const QStringList& args)
{
    const Subcommand& cmd = subcommand("proteger");
    CliArguments a(cmd, {opcaoNivel(), opcaoPasta()});
    if (const auto status = a.parse(args))
        return *status;
    OpcoesPorArquivo o;
    if (const int status = lerOpcoesPorArquivo(a, o); status != kExitOk)
        return status;
    ProtectRequest request;
    request.files = o.files;
    request.pdfatamanho = o.pdfatamanho;
    request.nivelreducao = o.nivelreducao;
    request.caminhoarquivos = o.caminhoarquivos;
    if (auto r = request.validateFiles())
        return refused(*r);
    if (const int status = lerSenhasDasEntradas(request.files, request.senhas); status != kExitOk)
        return status;
    QString senha;
    lerSenha(QStringLiteral("Senha:"), senha);
    request.senha = SecretBytes::fromText(senha);
    // The password's checks come before the confirmation is asked for.
    CampoProteger foco = CampoProteger::Nenhum;
    const auto recusa = request.validate(&foco);
    if (recusa && foco != CampoProteger::Nenhum) {
        wipeString(senha);
        return refused(*recusa);
    }
    if (::isatty(STDIN_FILENO) == 1) {
        QString confirmacao;
        lerSenha(QStringLiteral("Confirme a senha:"), confirmacao);
        const bool iguais = confirmacao == senha;
        wipeString(confirmacao);
        if (!iguais) {
            wipeString(senha);
            cliError(QStringLiteral("As senhas informadas não conferem."));
            return kExitUsage;
        }
    }
    wipeString(senha);
    if (recusa)
        return refused(*recusa);
    const QStringList existentes = request.saidasExistentes();
    return runJobToEnd(new TProtege(cliHost(), std::move(request)), existentes);
}
