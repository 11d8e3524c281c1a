#include "ui/app/AppCommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QUrl>

AppCommandLine readAppCommandLine(const QStringList& args)
{
    AppCommandLine out;
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(QStringList{QStringLiteral("zolvane")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        out.error = unknown.isEmpty() ? parser.errorText()
                                      : QStringLiteral("Opção desconhecida: ") +
                                            (unknown.first().size() == 1 ? QStringLiteral("-")
                                                                         : QStringLiteral("--")) +
                                            unknown.first();
        return out;
    }
    out.help = parser.isSet(help);
    out.version = parser.isSet(version);
    for (const QString& a : parser.positionalArguments()) {
        const QUrl url(a);
        const QString path =
            a.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) && url.isLocalFile()
                ? url.toLocalFile()
                : a;
        out.files << QFileInfo(path).absoluteFilePath();
    }
    return out;
}

QString appHelpText()
{
    return QStringLiteral(
        "Uso: zolvane [opções] [ARQUIVO...]\n"
        "  Abre o Zolvane, manipulador de arquivos PDF. Os ARQUIVOS dados entram na lista da\n"
        "  aba aberta (a lista de \"Unir arquivos PDF\" ao iniciar), como se escolhidos em\n"
        "  \"Incluir\".\n"
        "  -h, --help     mostra esta ajuda\n"
        "  -v, --version  mostra a versão\n"
        "  --             o que vem depois é arquivo, mesmo que comece com \"-\"\n"
        "Para as tarefas em lotes e scripts, use zolvane-cli (zolvane-cli --help).");
}
