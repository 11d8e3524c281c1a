#include "CliCommon.h"

#include "CliHost.h"
#include "jobs/Job.h"
#include "jobs/JobRunner.h"

#include <QCoreApplication>
#include <QEventLoop>

int runJobToEnd(Job* job)
{
    bool failed = true;
    QEventLoop loop;
    QObject::connect(job, &QThread::finished, &loop, [&] {
        failed = !job->report().succeeded();
        loop.quit();
    });
    if (!JobRunner::start(job))
        return kExitUsage;
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failed ? kExitFailed : kExitOk;
}

int usageError(const Subcommand& cmd, const QString& problem)
{
    if (!problem.isEmpty())
        cliError(problem);
    cliError(QString::fromUtf8(cmd.usage));
    return kExitUsage;
}

bool wantsHelp(const QStringList& args)
{
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}
