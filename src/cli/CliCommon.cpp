/*
 * Connects the subcommands to the job machinery. runJobToEnd gives the front end the outputs that
 * already exist, starts the job under a Ctrl+C watch and runs a local event loop until the job's
 * thread finishes, then turns the report into an exit status. The refusal and usage helpers print
 * to standard error and return kExitUsage. readSingleInput checks the input, sets the output
 * folder and reads the passwords, stopping at the first refusal.
 */
#include "cli/CliCommon.h"

#include "cli/CliHost.h"
#include "cli/CliInterrupt.h"
#include "cli/CliPasswords.h"
#include "core/jobs/Job.h"
#include "core/jobs/LockedInputs.h"
#include "core/platform/AppPaths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

int exitStatus(const JobReport& report)
{
    // Cancelled is checked first, so a cancelled run gives kExitCancelled whatever else its report
    // shows.
    if (report.stop.kind == JobStop::Kind::Cancelled)
        return kExitCancelled;
    return report.succeeded() ? kExitOk : kExitFailed;
}

int runJobToEnd(Job* job, const QStringList& existentes)
{
    cliHost().setExistentes(existentes);
    int status = kExitFailed;
    QEventLoop loop;
    QObject::connect(job, &QThread::finished, &loop, [&] {
        status = exitStatus(job->report());
        loop.quit();
    });
    CliInterrupt::Watch interrupt(job);
    // The watch exists before the start, so a SIGINT during the start already finds the job
    // watched. A refused start returns kExitUsage without entering the loop.
    if (!interrupt.start())
        return kExitUsage;
    loop.exec();
    // Runs the deletions queued with deleteLater before returning, since the loop that would run
    // them has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

int usageError(const Subcommand& cmd, const QString& problem)
{
    if (!problem.isEmpty())
        cliError(problem);
    cliError(QString::fromUtf8(cmd.usage));
    return kExitUsage;
}

QString caixaSaidaPdf(const QString& output)
{
    const QString path = QFileInfo(output).absoluteFilePath();
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : QString();
}

int refused(const Refusal& refusal)
{
    return refused(refusal.text);
}

int refused(const QString& text)
{
    cliError(text);
    return kExitUsage;
}

int readSingleInput(const QStringList& inputs, const QString& pasta, QString& input,
                    QString& outDrct, InputPasswords& senhas)
{
    if (inputs.size() != 1)
        return refused(QStringLiteral("Informe o arquivo PDF !"));
    input = inputs.first();
    outDrct = AppPaths::withTrailingSeparator(
        QFileInfo(pasta.isEmpty() ? AppPaths::folderPart(input) : pasta).absoluteFilePath());
    if (auto r = validarArquivoAbrivel(input))
        return refused(*r);
    return lerSenhasDasEntradas({input}, senhas, true);
}
