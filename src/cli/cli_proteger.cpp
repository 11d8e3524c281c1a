// zolvane-cli proteger [--nivel (alto|medio|baixo)] [-d PASTA] ENTRADA.pdf...
// The password is read from the terminal without echo (asked twice), or as one line of
// standard input when that is not a terminal; never from the command line.

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/CliPorArquivo.h"
#include "cli/Subcommands.h"
#include "core/jobs/untProtege.h"

#include <unistd.h>

namespace {

// Reads the password as text (empty when nothing could be read); the raw bytes are wiped.
void lerSenha(const QString& prompt, QString& senha)
{
    QByteArray bytes;
    readSecret(prompt, bytes);
    senha = QString::fromUtf8(bytes);
    wipeMemory(bytes.data(), size_t(bytes.size()));
}

} // namespace

int cliProteger(const QStringList& args)
{
    const Subcommand& cmd = subcommand("proteger");
    CliArguments a(cmd, {opcaoNivel(), opcaoPasta()});
    if (const auto status = a.parse(args))
        return *status;
    OpcoesPorArquivo o;
    if (const int status = lerOpcoesPorArquivo(a, o); status != kExitOk)
        return status;
    ParametrosProtege p;
    p.files = o.files;
    p.pdfatamanho = o.pdfatamanho;
    p.nivelreducao = o.nivelreducao;
    p.caminhoarquivos = o.caminhoarquivos;
    if (auto r = validarQuantidadeProteger(int(p.files.size()))) {
        cliError(r->text);
        return kExitUsage;
    }
    QString senha;
    lerSenha(QStringLiteral("Senha:"), senha);
    if (auto r = validarSenhaProteger(senha)) {
        wipeString(senha);
        cliError(r->text);
        return kExitUsage;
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
    p.senha = SecretBytes::fromText(senha);
    wipeString(senha);
    if (auto r = checkListedPdfs(p.files)) {
        cliError(r->text);
        return kExitUsage;
    }
    return runJobToEnd(new TProtege(cliHost(), std::move(p)));
}
