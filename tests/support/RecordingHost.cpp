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

QStringList RecordingHost::failureLines() const
{
    QStringList lines;
    for (const auto& f : report().failures)
        lines << f.path + ": " + f.reason;
    return lines;
}

QStringList RecordingHost::noteLines() const
{
    QStringList lines;
    for (const auto& n : report().notes)
        lines << (n.kind == JobNote::Kind::PlainCopy ? "cópia: " + n.input + " -> " + n.output
                                                     : "maior: " + n.output);
    return lines;
}

QStringList RecordingHost::stopMessages() const
{
    const JobReport r = report();
    return r.stopped() ? QStringList{r.stop.message} : QStringList{};
}
