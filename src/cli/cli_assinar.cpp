// zolvane-cli assinar [--carimbo (primeira|ultima)] [--vertical (topo|rodape)]
//   [--horizontal (esquerda|meio|direita)] [--lado-imagem (esquerda|direita)] [--opacidade 0-100]
//   [--tamanho (pequena|media|grande)] [--imagem-carimbo ARQUIVO.jpg] [--modulo-pkcs11 ARQUIVO.so]
//   [-d PASTA] ENTRADA.pdf...
// The token's PIN is asked when the token needs it: from the terminal without echo, or as one
// line of standard input when that is not a terminal; never from the command line.

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/Subcommands.h"
#include "core/platform/AppPaths.h"
#include "core/jobs/untAssinar.h"

#include <QFileInfo>
#include <QRegularExpression>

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
    // The options that pick one of a few words; --carimbo turns the stamp on, the others shape
    // it (and need --carimbo).
    const struct
    {
        const char* option;
        QStringList words;
        int* target;
        const char* problem;
    } escolhas[] = {
        {"carimbo", {"primeira", "ultima"}, &pagina, "Informe a página: primeira ou ultima."},
        {"vertical", {"topo", "rodape"}, &vertical, "Informe a posição vertical: topo ou rodape."},
        {"horizontal",
         {"esquerda", "meio", "direita"},
         &horizontal,
         "Informe a posição horizontal: esquerda, meio ou direita."},
        {"lado-imagem",
         {"esquerda", "direita"},
         &lado,
         "Informe o lado da imagem: esquerda ou direita."},
        {"tamanho",
         {"pequena", "media", "grande"},
         &tamanho,
         "Informe o tamanho: pequena, media ou grande."},
    };
    const QString opacidadeErrada = QStringLiteral("Informe a opacidade de 0 a 100.");
    CliArguments a(cmd, {{{"carimbo"}, "PAGINA", QString::fromUtf8(escolhas[0].problem)},
                         {{"vertical"}, "POSICAO", QString::fromUtf8(escolhas[1].problem)},
                         {{"horizontal"}, "POSICAO", QString::fromUtf8(escolhas[2].problem)},
                         {{"lado-imagem"}, "LADO", QString::fromUtf8(escolhas[3].problem)},
                         {{"tamanho"}, "TAMANHO", QString::fromUtf8(escolhas[4].problem)},
                         {{"opacidade"}, "0-100", opacidadeErrada},
                         {{"imagem-carimbo"},
                          "ARQUIVO",
                          QStringLiteral("Falta o arquivo depois de --imagem-carimbo.")},
                         {{"modulo-pkcs11"},
                          "ARQUIVO",
                          QStringLiteral("Falta o arquivo depois de --modulo-pkcs11.")},
                         {{"d"}, "PASTA", QStringLiteral("Falta a pasta depois de -d.")}});
    if (const auto status = a.parse(args))
        return *status;
    for (const auto& e : escolhas) {
        const QString option = QString::fromLatin1(e.option);
        if (!a.isSet(option))
            continue;
        if ((*e.target = indexOf(a.value(option), e.words)) < 0)
            return a.usageError(QString::fromUtf8(e.problem));
        if (e.target != &pagina)
            opcaoDeCarimbo = true;
    }
    if (a.isSet("opacidade")) {
        opcaoDeCarimbo = true;
        bool ok = false;
        opacidade = a.value("opacidade").toInt(&ok);
        if (!ok || opacidade < 0 || opacidade > 100)
            return a.usageError(opacidadeErrada);
    }
    if (a.isSet("imagem-carimbo")) {
        opcaoDeCarimbo = true;
        p.caminhocarimboassinatura = QFileInfo(a.value("imagem-carimbo")).absoluteFilePath();
    }
    if (a.isSet("modulo-pkcs11"))
        p.moduloPkcs11 = QFileInfo(a.value("modulo-pkcs11")).absoluteFilePath();
    if (a.isSet("d"))
        p.caminhoarquivos =
            AppPaths::withTrailingSeparator(QFileInfo(a.value("d")).absoluteFilePath());
    p.files = a.files();
    if (opcaoDeCarimbo && pagina < 0)
        return a.usageError(QStringLiteral("As opções do carimbo valem só com --carimbo "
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
    static CliPinPrompt prompt;
    return runJobToEnd(new TAssinar(cliHost(), std::move(p), &prompt));
}
