// zolvane-cli assinar [--carimbo (primeira|ultima)] [--vertical (topo|rodape)]
//   [--horizontal (esquerda|meio|direita)] [--lado-imagem (esquerda|direita)] [--opacidade 0-100]
//   [--tamanho (pequena|media|grande)] [--imagem-carimbo ARQUIVO.jpg] [--modulo-pkcs11 ARQUIVO.so]
//   [-d PASTA] ENTRADA.pdf...
// The token's PIN is asked when the token needs it: from the terminal without echo, or as one
// line of standard input when that is not a terminal; never from the command line.

#include "CliCommon.h"
#include "CliHost.h"
#include "Subcommands.h"
#include "platform/AppPaths.h"
#include "signatures/untAssinar.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

class CliPinPrompt final : public TokenPinPrompt
{
public:
    bool askPin(const QString&, SecretBytes& pin) override
    {
        QByteArray bytes;
        const bool ok = readSecret(QStringLiteral("Informe o PIN do Token:"), bytes);
        pin = SecretBytes::takeUtf8(bytes);
        return ok;
    }
};

// The index of `value` among `names` (letter case and accents ignored), or -1.
int indexOf(const QString& value, const QStringList& names)
{
    auto plain = [](QString s) {
        s = s.normalized(QString::NormalizationForm_D).toLower();
        s.remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
        return s.trimmed();
    };
    for (int i = 0; i < names.size(); ++i)
        if (plain(value) == plain(names[i]))
            return i;
    return -1;
}

} // namespace

int cliAssinar(const QStringList& args)
{
    const Subcommand& cmd = subcommand("assinar");
    ParametrosAssinar p;
    int pagina = -1; // 0 first, 1 last; -1 no stamp
    int vertical = 1, horizontal = 2, lado = 0, opacidade = 85, tamanho = 1;
    bool opcaoDeCarimbo = false;
    auto value = [&](int& i, QString& out) {
        if (++i >= args.size())
            return false;
        out = args[i];
        return true;
    };
    // The options that pick one of a few words; --carimbo turns the stamp on, the others shape
    // it (and need --carimbo).
    const struct
    {
        const char* option;
        QStringList words;
        int* target;
        const char* problem;
    } escolhas[] = {
        {"--carimbo", {"primeira", "ultima"}, &pagina, "Informe a página: primeira ou ultima."},
        {"--vertical",
         {"topo", "rodape"},
         &vertical,
         "Informe a posição vertical: topo ou rodape."},
        {"--horizontal",
         {"esquerda", "meio", "direita"},
         &horizontal,
         "Informe a posição horizontal: esquerda, meio ou direita."},
        {"--lado-imagem",
         {"esquerda", "direita"},
         &lado,
         "Informe o lado da imagem: esquerda ou direita."},
        {"--tamanho",
         {"pequena", "media", "grande"},
         &tamanho,
         "Informe o tamanho: pequena, media ou grande."},
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString v;
        const auto escolha =
            std::find_if(std::begin(escolhas), std::end(escolhas),
                         [&](const auto& e) { return a == QLatin1String(e.option); });
        if (escolha != std::end(escolhas)) {
            if (!value(i, v) || (*escolha->target = indexOf(v, escolha->words)) < 0)
                return usageError(cmd, QString::fromUtf8(escolha->problem));
            if (escolha->target != &pagina)
                opcaoDeCarimbo = true;
        } else if (a == QLatin1String("--opacidade")) {
            opcaoDeCarimbo = true;
            bool ok = false;
            if (value(i, v))
                opacidade = v.toInt(&ok);
            if (!ok || opacidade < 0 || opacidade > 100)
                return usageError(cmd, QStringLiteral("Informe a opacidade de 0 a 100."));
        } else if (a == QLatin1String("--imagem-carimbo")) {
            opcaoDeCarimbo = true;
            if (!value(i, v))
                return usageError(cmd, QStringLiteral("Falta o arquivo depois de "
                                                      "--imagem-carimbo."));
            p.caminhocarimboassinatura = QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--modulo-pkcs11")) {
            if (!value(i, v))
                return usageError(cmd, QStringLiteral("Falta o arquivo depois de "
                                                      "--modulo-pkcs11."));
            p.moduloPkcs11 = QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("-d")) {
            if (!value(i, v))
                return usageError(cmd, QStringLiteral("Falta a pasta depois de -d."));
            p.caminhoarquivos = AppPaths::withTrailingSeparator(QFileInfo(v).absoluteFilePath());
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usageError(cmd, QStringLiteral("Opção desconhecida: ") + a);
        } else {
            p.files << QFileInfo(a).absoluteFilePath();
        }
    }
    if (opcaoDeCarimbo && pagina < 0)
        return usageError(cmd, QStringLiteral("As opções do carimbo valem só com --carimbo "
                                              "(primeira|ultima)."));
    if (auto r = validarListaAssinar(int(p.files.size()))) {
        cliError(r->text);
        return kExitUsage;
    }
    if (auto r = validarArquivosAssinar(p.files)) {
        cliError(r->text);
        return kExitUsage;
    }
    p.carimbo =
        mapearCarimbo(pagina >= 0, pagina == 0, vertical, horizontal, lado, opacidade, tamanho);
    if (pagina < 0)
        p.caminhocarimboassinatura.clear();
    static CliHost host;
    static CliPinPrompt prompt;
    return runJobToEnd(new TAssinar(host, std::move(p), &prompt));
}
