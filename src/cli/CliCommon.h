#pragma once
// Shared pieces of the subcommands: running a job to its end and the exit statuses.

#include <QString>
#include <QStringList>

class Job;
struct Refusal;
class CliHost;

// Exit statuses: every file succeeded, some file failed, invalid use or a refused start.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Starts `job` (created with `host`) and runs the event loop until it has ended. Returns
// kExitOk when its report shows no failure, else kExitFailed.
int runJobToEnd(Job* job);

// A subcommand: name, one-line Portuguese summary, usage text, entry point.
struct Subcommand
{
    const char* name;
    const char* summary;
    const char* usage;
    int (*run)(const QStringList& args); // args after the subcommand's name
};

// Prints `usage` and a usage error; returns kExitUsage.
int usageError(const Subcommand& cmd, const QString& problem);

// Prints a refused start's text (or `text`) on standard error; returns kExitUsage.
int refused(const Refusal& refusal);
int refused(const QString& text);

// The output folder of the single-input subcommands (dividir, exportar): `pasta` when given,
// else the input's own folder; absolute, with a trailing separator.
QString folderOrBesideInput(const QString& pasta, const QString& input);

// The output name as the save dialog would leave it in the output box: the absolute path when
// it ends in ".pdf" in any letter case, else empty.
QString caixaSaidaPdf(const QString& output);
