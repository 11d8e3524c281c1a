#include "cli/CliArguments.h"

#include "cli/CliHost.h"

#include <QFileInfo>

QString commonOptionsHelp()
{
    return QStringLiteral(
        "  -q, --quiet  sem progresso e sem observações (os arquivos gravados e os erros\n"
        "               continuam)\n"
        "  -h, --help   mostra esta ajuda\n"
        "  Opções com valor aceitam \"--opção valor\" e \"--opção=valor\"; \"--\" encerra as\n"
        "  opções (o que vem depois é arquivo).");
}

QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

CliArguments::CliArguments(const Subcommand& cmd, std::initializer_list<CliOption> options)
    : cmd_(cmd), options_(options)
{
    options_.push_back({{QStringLiteral("h"), QStringLiteral("help")}, {}, {}});
    options_.push_back({{QStringLiteral("q"), QStringLiteral("quiet")}, {}, {}});
    // "-d" and "-o" are one-letter options; "-rapido" is an unknown option, not six letters.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const CliOption& o : options_) {
        QCommandLineOption option(o.names);
        if (!o.valueName.isEmpty())
            option.setValueName(o.valueName);
        parser_.addOption(option);
    }
}

const CliOption* CliArguments::find(const QString& name) const
{
    for (const CliOption& o : options_)
        if (o.names.contains(name))
            return &o;
    return nullptr;
}

// The errors that QCommandLineParser words in English: a value missing at the end, a value
// given to a switch. Nothing when it finds none.
std::optional<QString> CliArguments::preflight(const QStringList& args) const
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--"))
            break;
        if (!a.startsWith(QLatin1String("--")))
            continue;
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = a.mid(2, eq < 0 ? -1 : eq - 2);
        const CliOption* o = find(name);
        if (!o)
            continue; // the parser reports it as unknown
        if (o->valueName.isEmpty() && eq >= 0)
            return QStringLiteral("A opção %1 não leva valor.").arg(dashed(name));
        if (!o->valueName.isEmpty() && eq < 0 && (i + 1 >= args.size()))
            return o->missingText.isEmpty()
                       ? QStringLiteral("Falta o valor depois de %1.").arg(dashed(name))
                       : o->missingText;
        if (!o->valueName.isEmpty() && eq < 0)
            ++i; // the next argument is the value
    }
    // A short option with a value, last on the line ("-d").
    if (!args.isEmpty() && args.last().size() == 2 && args.last().startsWith(QLatin1Char('-')) &&
        !args.mid(0, args.size() - 1).contains(QStringLiteral("--")))
        if (const CliOption* o = find(args.last().mid(1)); o && !o->valueName.isEmpty())
            return o->missingText.isEmpty()
                       ? QStringLiteral("Falta o valor depois de %1.").arg(args.last())
                       : o->missingText;
    return std::nullopt;
}

std::optional<int> CliArguments::parse(const QStringList& args)
{
    if (const auto problem = preflight(args))
        return usageError(*problem);
    if (!parser_.parse(QStringList{QStringLiteral("zolvane-cli")} + args)) {
        const QStringList unknown = parser_.unknownOptionNames();
        if (unknown.isEmpty())
            return usageError(parser_.errorText());
        // Named as typed ("-rapido", "--rapido").
        QString typed = dashed(unknown.first());
        for (const QString& a : args) {
            if (a == QLatin1String("--"))
                break;
            const QString bare = a.section(QLatin1Char('='), 0, 0);
            if (bare.startsWith(QLatin1Char('-')) &&
                QStringView(bare).mid(bare.startsWith(QLatin1String("--")) ? 2 : 1) ==
                    unknown.first()) {
                typed = bare;
                break;
            }
        }
        return usageError(QStringLiteral("Opção desconhecida: ") + typed);
    }
    if (parser_.isSet(QStringLiteral("help"))) {
        cliOut(QString::fromUtf8(cmd_.usage) + QLatin1Char('\n') + commonOptionsHelp());
        return kExitOk;
    }
    cliHost().setQuiet(quiet());
    return std::nullopt;
}

bool CliArguments::isSet(const QString& name) const
{
    return parser_.isSet(name);
}

QStringList CliArguments::values(const QString& name) const
{
    return parser_.values(name);
}

QString CliArguments::value(const QString& name) const
{
    const QStringList all = values(name);
    return all.isEmpty() ? QString() : all.last();
}

QStringList CliArguments::files() const
{
    QStringList out;
    for (const QString& a : parser_.positionalArguments())
        out << QFileInfo(a).absoluteFilePath();
    return out;
}

bool CliArguments::quiet() const
{
    return parser_.isSet(QStringLiteral("quiet"));
}

int CliArguments::usageError(const QString& problem) const
{
    return ::usageError(cmd_, problem);
}
