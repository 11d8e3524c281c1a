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

QStringList withoutPageProgress(const QStringList& calls, int from, int to)
{
    QStringList out;
    const QString start = QStringLiteral("pos:%1").arg(from);
    for (qsizetype i = 0; i < calls.size(); ++i) {
        out << calls[i];
        if (calls[i] != start)
            continue;
        int last = from;
        qsizetype j = i + 1;
        for (; j < calls.size() && calls[j].startsWith(QLatin1String("pos:")); ++j) {
            const int pos = calls[j].mid(4).toInt();
            if (pos <= last || pos >= to)
                break;
            last = pos;
        }
        i = j - 1;
    }
    return out;
}
