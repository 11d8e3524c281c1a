#pragma once
// A JobHost for tests: records every call in order and the report the job ended with, and
// runs jobs to their end.

#include "QtPrinters.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobHost.h"
#include "core/jobs/JobReport.h"

#include <QList>
#include <QString>
#include <QStringList>

class RecordingHost : public JobHost
{
public:
    void setProgressText(const QString& text) override { calls << "texto:" + text; }
    void setProgressMax(int max) override { calls << "max:" + QString::number(max); }
    void setProgressPos(int pos) override { calls << "pos:" + QString::number(pos); }
    void repaintProgress() override { calls << "repaint"; }
    void jobEnded(const JobReport& r) override
    {
        calls << "fim";
        reports << r;
    }

    // The report of the last job that ended here (an empty one before any).
    JobReport report() const { return reports.isEmpty() ? JobReport{} : reports.last(); }
    // The reasons of its failures, as "path: reason" lines.
    QStringList failureLines() const;
    // The message its own stop carries (a failed signing), as a list of none or one.
    QStringList stopMessages() const;
    // Its notes, as "cópia: input -> output" and "maior: output" lines.
    QStringList noteLines() const;

    QStringList calls;
    QList<JobReport> reports; // in the order the jobs ended
};

// `calls` without the positions a Ghostscript run reports as it writes its pages: the rising
// run of positions above `from` and below `to` right after "pos:<from>" (how many there are
// depends on how fast the run goes). Positions that do not rise are kept, so a test still sees
// them.
QStringList withoutPageProgress(const QStringList& calls, int from, int to);

// A RecordingHost that asks `job` to stop when the gauge is set to `at`. The job waits for the
// host's call, so the cancel lands exactly at that point of its work.
class CancellingHost : public RecordingHost
{
public:
    explicit CancellingHost(int at) : at_(at) {}
    void setProgressPos(int pos) override
    {
        RecordingHost::setProgressPos(pos);
        if (pos == at_ && job)
            job->cancelar();
    }
    Job* job = nullptr;

private:
    int at_;
};

// Starts `job` through the job runner and runs the event loop until its thread has ended and
// it has been deleted. Returns false when the runner refused it (another job running).
bool runJobToEnd(Job* job, int timeoutMs = 300000);
