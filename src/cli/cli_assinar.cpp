// zolvane-cli assinar [--carimbo (primeira|ultima)] [--vertical (topo|rodape)]
//   [--horizontal (esquerda|meio|direita)] [--lado-imagem (esquerda|direita)] [--opacidade 0-100]
//   [--tamanho (pequena|media|grande)] [--imagem-carimbo ARQUIVO.jpg] [--modulo-pkcs11 ARQUIVO.so]
//   [--nivel (B-B|B-T|B-LT|B-LTA)] [--politica (AD-RB|AD-RT|AD-RC|AD-RA)]
//   [--carimbo-tempo URL] [--tempo-limite SEGUNDOS] [--ac-confiavel ARQUIVO]... [-d PASTA]
//   ENTRADA.pdf...
// The token's PIN is asked when the token needs it: from the terminal without echo, or as one
// line of standard input when that is not a terminal; never from the command line. A
// time-stamp server's login comes from ZOLVANE_CARIMBO_USUARIO and ZOLVANE_CARIMBO_SENHA, or is
// asked the same way (the user, then the password) when the server wants one.

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/Subcommands.h"
#include "core/jobs/untAssinar.h"
#include "core/platform/AppPaths.h"
#include "core/settings/TDadosConfiguracao.h"
#include "core/settings/TrustedRoots.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

class CliPinPrompt final : public TokenPinPrompt
{
public:
    // On a terminal the question says what the PIN unlocks and what the token says of its
    // counter; a PIN read from a pipe is read without a word.
    bool askPin(const PinQuestion& question, SecretBytes& pin) override
    {
        QByteArray bytes;
        const bool ok = readSecret(question.text(QStringLiteral("\n")), bytes);
        pin = SecretBytes::takeUtf8(bytes);
        return ok;
    }
};

class CliLoginPrompt final : public TimestampLoginPrompt
{
public:
    bool askLogin(const QString& server, QString& user, QString& password) override
    {
        const QByteArray envUser = qgetenv("ZOLVANE_CARIMBO_USUARIO");
        const QByteArray envPassword = qgetenv("ZOLVANE_CARIMBO_SENHA");
        if (!envUser.isEmpty()) {
            user = QString::fromUtf8(envUser);
            password = QString::fromUtf8(envPassword);
            return true;
        }
        QByteArray name, secret;
        if (!readSecret(QStringLiteral("O servidor de carimbo do tempo %1 pede usuário e senha.\n"
                                       "Usuário:")
                            .arg(server),
                        name, true) ||
            name.isEmpty())
            return false;
        const bool ok = readSecret(QStringLiteral("Senha:"), secret);
        user = QString::fromUtf8(name);
        password = QString::fromUtf8(secret);
        secret.fill('\0');
        return ok;
    }
};

// One word of an option that picks one of a few values.
template <typename E> struct Word
{
    const char* word;
    E value;
};

// `value` compared with a word: letter case and accents ignored.
bool sameWord(const QString& value, const char* word)
{
    QString s = value.normalized(QString::NormalizationForm_D).toLower();
    s.remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
    return s.trimmed() == QLatin1String(word);
}

// Reads option `option`, when given, into `target` from its words. False when the value is
// none of them.
template <typename E, size_t N>
bool readWord(const CliArguments& a, const char* option, const Word<E> (&words)[N], E& target)
{
    const QString name = QString::fromLatin1(option);
    if (!a.isSet(name))
        return true;
    for (const auto& w : words)
        if (sameWord(a.value(name), w.word)) {
            target = w.value;
            return true;
        }
    return false;
}

constexpr Word<StampPage> kPages[] = {{"primeira", StampPage::First}, {"ultima", StampPage::Last}};
constexpr Word<StampVertical> kVertical[] = {{"topo", StampVertical::Top},
                                             {"rodape", StampVertical::Bottom}};
constexpr Word<StampHorizontal> kHorizontal[] = {{"esquerda", StampHorizontal::Left},
                                                 {"meio", StampHorizontal::Middle},
                                                 {"direita", StampHorizontal::Right}};
constexpr Word<StampImageSide> kSide[] = {{"esquerda", StampImageSide::Left},
                                          {"direita", StampImageSide::Right}};
constexpr Word<StampSize> kSize[] = {
    {"pequena", StampSize::Small}, {"media", StampSize::Medium}, {"grande", StampSize::Large}};

} // namespace

int cliAssinar(const QStringList& args)
{
    const Subcommand& cmd = subcommand("assinar");
    const QString pagina = QStringLiteral("Informe a página: primeira ou ultima.");
    const QString vertical = QStringLiteral("Informe a posição vertical: topo ou rodape.");
    const QString horizontal =
        QStringLiteral("Informe a posição horizontal: esquerda, meio ou direita.");
    const QString lado = QStringLiteral("Informe o lado da imagem: esquerda ou direita.");
    const QString tamanho = QStringLiteral("Informe o tamanho: pequena, media ou grande.");
    const QString opacidadeErrada = QStringLiteral("Informe a opacidade de 0 a 100.");
    const QString nivelErrado = QStringLiteral("Informe o nível: B-B, B-T, B-LT ou B-LTA.");
    const QString politicaErrada =
        QStringLiteral("Informe a política: AD-RB, AD-RT, AD-RC ou AD-RA.");
    const QString tempoErrado = QStringLiteral("Informe o tempo limite em segundos, de 1 a 600.");
    CliArguments a(
        cmd,
        {{{"carimbo"}, "PAGINA", pagina},
         {{"vertical"}, "POSICAO", vertical},
         {{"horizontal"}, "POSICAO", horizontal},
         {{"lado-imagem"}, "LADO", lado},
         {{"tamanho"}, "TAMANHO", tamanho},
         {{"opacidade"}, "0-100", opacidadeErrada},
         {{"imagem-carimbo"},
          "ARQUIVO",
          QStringLiteral("Falta o arquivo depois de --imagem-carimbo.")},
         {{"modulo-pkcs11"},
          "ARQUIVO",
          QStringLiteral("Falta o arquivo depois de --modulo-pkcs11.")},
         {{"nivel"}, "NIVEL", nivelErrado},
         {{"politica"}, "POLITICA", politicaErrada},
         {{"carimbo-tempo"}, "URL", QStringLiteral("Falta o endereço depois de --carimbo-tempo.")},
         {{"tempo-limite"}, "SEGUNDOS", tempoErrado},
         {{"ac-confiavel"},
          "ARQUIVO",
          QStringLiteral("Falta o arquivo do certificado depois de --ac-confiavel.")},
         {{"d"}, "PASTA", QStringLiteral("Falta a pasta depois de -d.")}});
    if (const auto status = a.parse(args))
        return *status;

    // --carimbo turns the stamp on; the other stamp options shape it (and need --carimbo).
    SignRequest request;
    StampOptions& stamp = request.stamp;
    stamp.show = a.isSet("carimbo");
    if (!readWord(a, "carimbo", kPages, stamp.page))
        return a.usageError(pagina);
    if (!readWord(a, "vertical", kVertical, stamp.vertical))
        return a.usageError(vertical);
    if (!readWord(a, "horizontal", kHorizontal, stamp.horizontal))
        return a.usageError(horizontal);
    if (!readWord(a, "lado-imagem", kSide, stamp.imageSide))
        return a.usageError(lado);
    if (!readWord(a, "tamanho", kSize, stamp.size))
        return a.usageError(tamanho);
    if (a.isSet("opacidade")) {
        bool ok = false;
        stamp.opacityPercent = a.value("opacidade").toInt(&ok);
        if (!ok || stamp.opacityPercent < 0 || stamp.opacityPercent > 100)
            return a.usageError(opacidadeErrada);
    }
    if (a.isSet("imagem-carimbo"))
        stamp.imagePath = QFileInfo(a.value("imagem-carimbo")).absoluteFilePath();
    const bool shaped = a.isSet("vertical") || a.isSet("horizontal") || a.isSet("lado-imagem") ||
                        a.isSet("tamanho") || a.isSet("opacidade") || a.isSet("imagem-carimbo");
    if (shaped && !stamp.show)
        return a.usageError(QStringLiteral("As opções do carimbo valem só com --carimbo "
                                           "(primeira|ultima)."));
    if (a.isSet("nivel")) {
        const auto level = levelNamed(a.value("nivel"));
        if (!level)
            return a.usageError(nivelErrado);
        request.level = *level;
    }
    if (a.isSet("politica")) {
        const auto policy = policyNamed(a.value("politica"));
        if (!policy || a.value("politica").trimmed().isEmpty())
            return a.usageError(politicaErrada);
        request.policy = *policy;
    }
    request.timestampServer = a.value("carimbo-tempo").trimmed();
    if (a.isSet("tempo-limite")) {
        bool ok = false;
        const int seconds = a.value("tempo-limite").trimmed().toInt(&ok);
        if (!ok || seconds < 1 || seconds > 600)
            return a.usageError(tempoErrado);
        request.networkTimeLimit = std::chrono::seconds(seconds);
    }
    QStringList roots;
    for (const QString& value : a.values("ac-confiavel"))
        roots << QFileInfo(value).absoluteFilePath();
    request.anchors =
        TrustedRoots::anchors(roots, TrustedRoots::disabledGroups(dadosConfiguracao()));
    if (a.isSet("modulo-pkcs11"))
        request.pkcs11Module = QFileInfo(a.value("modulo-pkcs11")).absoluteFilePath();
    if (a.isSet("d"))
        request.outputFolder =
            AppPaths::withTrailingSeparator(QFileInfo(a.value("d")).absoluteFilePath());
    request.files = a.files();
    if (const auto r = request.validate()) {
        cliError(r->text);
        return kExitUsage;
    }
    static CliPinPrompt prompt;
    request.pinPrompt = &prompt;
    static CliLoginPrompt login;
    request.loginPrompt = &login;
    const QStringList existentes = request.saidasExistentes();
    return runJobToEnd(new TAssinar(cliHost(), std::move(request)), existentes);
}
