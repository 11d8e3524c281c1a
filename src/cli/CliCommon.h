#pragma once
// Shared pieces of the subcommands: running a job to its end and the exit statuses.

#include <QString>
#include <QStringList>

class Job;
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

// The output name as the save dialog would leave it in the output box: the absolute path when
// it ends in ".pdf" in any letter case, else empty.
QString caixaSaidaPdf(const QString& output);
