#pragma once
// Shared pieces of the subcommands: running a job to its end and the exit statuses.

#include "core/jobs/JobSupport.h"
#include "core/jobs/LockedInputs.h"

#include <QString>
#include <QStringList>

class Job;
class CliHost;

// Exit statuses: every file succeeded, some file failed, invalid use or a refused start, the
// run was cancelled with Ctrl+C (the files finished before it stay).
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 3;

// The status of a job's report: kExitCancelled for a cancelled run, else kExitOk when it
// shows no failure, else kExitFailed.
int exitStatus(const JobReport& report);

// Starts `job` (created with `host`) and runs the event loop until it has ended; a first
// SIGINT meanwhile asks the job to stop (CliInterrupt). `existentes`, the job's outputs that
// exist already, are named at the end when the job replaced them. Returns exitStatus of its
// report.
int runJobToEnd(Job* job, const QStringList& existentes = {});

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

// Prints a refused start's text (or `text`) on standard error; returns kExitUsage.
int refused(const Refusal& refusal);
int refused(const QString& text);

// The input and the output folder of the single-input subcommands (dividir, exportar): one
// input is wanted, judged by its content as the tab's file chooser does (not by its name); the
// folder is `pasta` when given, else the input's own folder (absolute, with a trailing
// separator). A locked input's password is then read into `senhas`. Returns kExitOk, or the
// status of the refusal after printing it.
int readSingleInput(const QStringList& inputs, const QString& pasta, QString& input,
                    QString& outDrct, InputPasswords& senhas);

// The output of the subcommands that write one file from a list (unir, converter-jpg), in the
// tab's order: the list's own check, an output given, then the request's checks on the output
// as the save dialog would leave it in the output box. Returns kExitOk or kExitUsage.
template <class Request> int readListOutput(Request& request, const QString& output)
{
    if (auto r = request.validateFiles())
        return refused(*r);
    if (output.isEmpty())
        return refused(QStringLiteral("Informe o arquivo final PDF !"));
    request.output = caixaSaidaPdf(output);
    if (auto r = request.validate())
        return refused(*r);
    return kExitOk;
}
