#pragma once
// The command-line reading shared by every subcommand (on QCommandLineParser): "--opção valor"
// and "--opção=valor", "--" ending the options, -h/--help (the subcommand's usage on standard
// output) and -q/--quiet. Messages are Portuguese; a usage error exits with kExitUsage.

#include "cli/CliCommon.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <vector>

// One option of a subcommand.
struct CliOption
{
    QStringList names;   // without dashes: {"d"}, {"tamanho"}; one letter is "-x", longer "--x"
    QString valueName;   // empty for a switch
    QString missingText; // the usage error when the value is missing ("" for a plain one)
};

class CliArguments
{
public:
    CliArguments(const Subcommand& cmd, std::initializer_list<CliOption> options);

    // Reads `args` (after the subcommand's name). Returns nothing when the subcommand should
    // go on; else the exit status to end with: kExitOk after the help, kExitUsage after a
    // usage error (printed on standard error with the usage).
    std::optional<int> parse(const QStringList& args);

    // Whether option `name` (any of its names) was given, and its values in order.
    bool isSet(const QString& name) const;
    QStringList values(const QString& name) const;
    // The last value given (the one that counts when an option is repeated); "" when none.
    QString value(const QString& name) const;
    // The non-option arguments as absolute paths, in order.
    QStringList files() const;
    // -q/--quiet: no progress and no success message.
    bool quiet() const;

    // Ends with a usage error: `problem`, then the usage, on standard error.
    int usageError(const QString& problem) const;

private:
    std::optional<QString> preflight(const QStringList& args) const;
    const CliOption* find(const QString& name) const;

    const Subcommand& cmd_;
    std::vector<CliOption> options_;
    QCommandLineParser parser_;
};

// The help lines of the options every subcommand has.
QString commonOptionsHelp();

// "-x" for a one-letter name, else "--name".
QString dashed(const QString& name);
