// The job pattern: the end sequence's order, one job at a time, failures and exceptions.
// The end message's wording is the window's (tests/ui/tst_JobPresenter.cpp).

#include "RecordingHost.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobRunner.h"

#include <QEventLoop>
#include <QSemaphore>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A job whose work runs a given body, optionally after blocking on a semaphore, and counts its
// clean-ups in a static counter.
class ScriptedJob : public Job
{
public:
    ScriptedJob(JobHost& host, std::function<JobReport(JobUi&)> body, QSemaphore* gate = nullptr)
        : Job(host), body_(std::move(body)), gate_(gate)
    {
    }

protected:
    // With a gate, the work waits until the test releases it, which keeps the job running while
    // the test tries to start another.
    JobReport work(JobUi& ui) override
    {
        if (gate_)
            gate_->acquire();
        return body_(ui);
    }
    void cleanup() override { cleanupCalls++; }

public:
    // Shared by every instance, so each test zeroes it before counting.
    static inline int cleanupCalls = 0;

private:
    std::function<JobReport(JobUi&)> body_;
    QSemaphore* gate_;
};

TEST(Job, ProgressThenTheReportThenTheCleanUp)
{
    RecordingHost host;
    ScriptedJob::cleanupCalls = 0;
    auto* job = new ScriptedJob(host, [](JobUi& ui) {
        ui.setDescricao("Trabalhando.");
        ui.setGaugeMax(100);
        ui.setGaugePos(50);
        JobReport r;
        r.outputFolder = "/tmp/";
        r.wrote("/tmp/x.pdf");
        return r;
    });
    // The job is made with new and handed over; the test never deletes it itself.
    ASSERT_TRUE(runJobToEnd(job));
    // The host sees the progress calls in the order the body made them, then the end.
    const QStringList expected = {"texto:Trabalhando.", "max:100", "pos:50", "fim"};
    EXPECT_EQ(host.calls, expected);
    ASSERT_EQ(host.reports.size(), 1);
    EXPECT_TRUE(host.report().succeeded());
    EXPECT_EQ(host.report().written, QStringList{"/tmp/x.pdf"});
    EXPECT_EQ(host.report().outputFolder, QString("/tmp/"));
    EXPECT_EQ(ScriptedJob::cleanupCalls, 1);
    EXPECT_FALSE(JobRunner::isBusy());
}

TEST(Job, AThrowingWorkMethodStillEndsTheSequenceAndReportsTheError)
{
    RecordingHost host;
    ScriptedJob::cleanupCalls = 0;
    auto* job =
        new ScriptedJob(host, [](JobUi&) -> JobReport { throw std::runtime_error("falhou"); });
    ASSERT_TRUE(runJobToEnd(job));
    EXPECT_EQ(host.calls, QStringList{"fim"});
    EXPECT_FALSE(host.report().succeeded());
    // The failure has no file name, so its line starts at the colon; the exception's own message
    // goes in the detail.
    EXPECT_EQ(host.failureLines(), QStringList{": erro inesperado"});
    EXPECT_EQ(host.report().failures.front().detail, QString("falhou"));
    EXPECT_EQ(ScriptedJob::cleanupCalls, 1);
    EXPECT_FALSE(JobRunner::isBusy());
}

TEST(Job, OnlyOneJobRunsAtATime)
{
    RecordingHost host;
    QSemaphore gate;
    auto* first = new ScriptedJob(
        host, [](JobUi&) { return JobReport{}; }, &gate);
    QEventLoop loop;
    // The first job's destruction marks its end, which quits the loop.
    QObject::connect(first, &QObject::destroyed, &loop, &QEventLoop::quit);
    ASSERT_TRUE(JobRunner::start(first));
    EXPECT_TRUE(JobRunner::isBusy());

    RecordingHost other;
    auto* second = new ScriptedJob(other, [](JobUi&) { return JobReport{}; });
    // The first job is still held at its gate, so this start is refused.
    EXPECT_FALSE(JobRunner::start(second)); // refused and deleted
    gate.release();
    loop.exec();
    EXPECT_FALSE(JobRunner::isBusy());
    // The refused job never reached its host.
    EXPECT_TRUE(other.calls.isEmpty());

    auto* third = new ScriptedJob(other, [](JobUi&) { return JobReport{}; });
    EXPECT_TRUE(runJobToEnd(third)); // accepted once the first has ended
}

} // namespace
