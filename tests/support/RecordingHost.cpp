#include "RecordingHost.h"

#include "core/jobs/Job.h"
#include "core/jobs/JobRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

bool runJobToEnd(Job* job, int timeoutMs)
{
    QPointer<Job> guard(job);
    QEventLoop loop;
    QObject::connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!JobRunner::start(job))
        return false;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (guard)
        loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}
