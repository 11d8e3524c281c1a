#include "core/jobs/JobRunner.h"

#include "core/jobs/Job.h"

#include <atomic>

namespace {
std::atomic<Job*> running{nullptr};
std::atomic<bool> workFolder{false};
} // namespace

namespace JobRunner {

bool start(Job* job)
{
    Job* expected = nullptr;
    if (!running.compare_exchange_strong(expected, job)) {
        delete job;
        return false;
    }
    workFolder = job->usesWorkFolder();
    QObject::connect(job, &QThread::finished, job, &QObject::deleteLater);
    job->start();
    return true;
}

bool isBusy()
{
    return running.load() != nullptr;
}

bool workFolderInUse()
{
    return running.load() != nullptr && workFolder.load();
}

void finished(Job* job)
{
    Job* expected = job;
    if (running.compare_exchange_strong(expected, nullptr))
        workFolder = false;
}

} // namespace JobRunner
