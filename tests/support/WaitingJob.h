#pragma once
// A job for window tests that holds the runner until the test releases it.

#include "core/jobs/Job.h"

#include <QThread>
#include <atomic>

class JobEspera : public Job
{
public:
    JobEspera(JobHost& host, std::atomic<bool>& liberar, bool pastaDeTrabalho)
        : Job(host), liberar_(liberar), pastaDeTrabalho_(pastaDeTrabalho)
    {
    }
    bool usesWorkFolder() const override { return pastaDeTrabalho_; }

protected:
    JobReport work(JobUi&) override
    {
        while (!liberar_)
            QThread::msleep(5);
        return {};
    }

private:
    std::atomic<bool>& liberar_;
    bool pastaDeTrabalho_;
};
