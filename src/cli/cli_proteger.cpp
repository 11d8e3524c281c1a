// zolvane-cli proteger [--nivel (alto|medio|baixo)] [-d PASTA] ENTRADA.pdf...
// The password is read from the terminal without echo (asked twice), or as one line of
// standard input when that is not a terminal; never from the command line.

#include "CliCommon.h"
#include "CliHost.h"
#include "Subcommands.h"
#include "jobs/untOtimiza.h"
#include "jobs/untProtege.h"
#include "platform/AppPaths.h"

#include <QFileInfo>
#include <unistd.h>

namespace {

// Reads the password as text; the raw bytes are wiped. False when nothing could be read.
bool lerSenha(const QString& prompt, QString& senha)
{
    QByteArray bytes;
    const bool ok = readSecret(prompt, bytes);
    senha = QString::fromUtf8(bytes);
    wipeMemory(bytes.data(), size_t(bytes.size()));
    return ok;
}

} // namespace

int cliProteger(const QStringList& args)
{
    const Subcommand& cmd = subcommand("proteger");
    ParametrosProtege p;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--nivel")) {
            if (++i >= args.size() || indiceNivelReducao(args[i]) < 0)
                return usageError(cmd, QStringLiteral("Informe o nível: alto, medio ou baixo."));
            p.pdfatamanho = true;
            p.nivelreducao = indiceNivelReducao(args[i]);
        } else if (a == QLatin1String("-d")) {
            if (++i >= args.size())
                return usageError(cmd, QStringLiteral("Falta a pasta depois de -d."));
            p.caminhoarquivos =
                AppPaths::withTrailingSeparator(QFileInfo(args[i]).absoluteFilePath());
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usageError(cmd, QStringLiteral("Opção desconhecida: ") + a);
        } else {
            p.files << QFileInfo(a).absoluteFilePath();
        }
    }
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
    static CliHost host;
    return runJobToEnd(new TProtege(host, std::move(p)));
}
