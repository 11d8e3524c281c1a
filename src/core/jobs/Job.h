#pragma once
// The job pattern: one QThread subclass per operation, constructed from its request. The
// thread runs the job's work method, hands the report to the JobHost and then cleans up; every
// call to the host is made on the host's thread while the job waits.

#include "core/jobs/JobHost.h"
#include "core/jobs/JobReport.h"

#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>

// Hands calls from the job's thread to the host's thread and waits for each.
class JobUi
{
public:
    JobUi(JobHost& host, QObject* hostContext);

    void setDescricao(const QString& text);
    void setGaugeMax(int max);
    void setGaugePos(int pos);
    void repaintGauge();
    void jobEnded(const JobReport& report);

    // Runs `fn` on the host's thread and waits for it.
    void onHostThread(const std::function<void()>& fn);

    // Whether the user asked the job to stop (Job::cancelar). A job looks at it between
    // files and hands `cancelFlag()` to every Ghostscript run, which ends itself when it is set.
    bool cancelado() const { return cancel_.load(std::memory_order_relaxed); }
    const std::atomic<bool>& cancelFlag() const { return cancel_; }

private:
    friend class Job;
    JobHost& host_;
    QObject* context_;
    std::atomic<bool> cancel_{false};
};

class Job : public QThread
{
    Q_OBJECT
public:
    // `hostContext` lives on the thread that must carry out the host's calls (the
    // user-interface thread); nullptr means the application object.
    explicit Job(JobHost& host, QObject* hostContext = nullptr);
    ~Job() override;

    // The report of the last run (valid after the thread has finished).
    const JobReport& report() const { return report_; }

    // Asks the running job to stop, from any thread: it starts no further file, ends a running
    // Ghostscript run, removes what it had half written and reports what it finished, with
    // JobStop::Kind::Cancelled and the inputs it did not finish.
    void cancelar() { ui_.cancel_.store(true, std::memory_order_relaxed); }

protected:
    // The work method: runs on the job's thread, reports progress through `ui` and returns
    // what it wrote and what failed. An exception counts as a failure of the whole job.
    virtual JobReport work(JobUi& ui) = 0;
    // Job-specific clean-up once the host has taken the report.
    virtual void cleanup() {}

private:
    void run() final;

    JobUi ui_;
    JobReport report_;
};
