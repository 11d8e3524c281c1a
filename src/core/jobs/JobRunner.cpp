/*
 * Keeps at most one running job program-wide in a single atomic slot: start claims it, finished
 * releases it.
 */
#include "core/jobs/JobRunner.h"

#include "core/jobs/Job.h"

#include <atomic>

namespace {
std::atomic<Job*> running{nullptr};
} // namespace

namespace JobRunner {

bool start(Job* job)
{
    Job* expected = nullptr;
    if (!running.compare_exchange_strong(expected, job)) {
        delete job;
        return false;
    }
    QObject::connect(job, &QThread::finished, job, &QObject::deleteLater);
    job->start();
    return true;
}

bool isBusy()
{
    return running.load() != nullptr;
}

void finished(Job* job)
{
    Job* expected = job;
    // Clears the slot only while it still holds this job, so a late call cannot release another
    // job's claim.
    running.compare_exchange_strong(expected, nullptr);
}

} // namespace JobRunner
