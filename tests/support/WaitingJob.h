#pragma once
// A job for window tests that holds the runner until the test releases it.

#include "core/jobs/Job.h"

#include <QThread>
#include <atomic>

class JobEspera : public Job
{
public:
    JobEspera(JobHost& host, std::atomic<bool>& liberar, bool /*pastaDeTrabalho*/ = false)
        : Job(host), liberar_(liberar)
    {
    }

protected:
    JobReport work(JobUi&) override
    {
        while (!liberar_)
            QThread::msleep(5);
        return {};
    }

private:
    std::atomic<bool>& liberar_;
};
