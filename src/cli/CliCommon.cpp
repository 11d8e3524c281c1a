#include "cli/CliCommon.h"

#include "cli/CliHost.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

int runJobToEnd(Job* job)
{
    bool failed = true;
    QEventLoop loop;
    QObject::connect(job, &QThread::finished, &loop, [&] {
        failed = !job->report().succeeded();
        loop.quit();
    });
    if (!JobRunner::start(job)) {
        cliHost().releaseHeldMessages(true);
        return kExitUsage;
    }
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    cliHost().releaseHeldMessages(failed);
    return failed ? kExitFailed : kExitOk;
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
