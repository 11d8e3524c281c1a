#pragma once
// A job host for the benchmarks: shows nothing and keeps the report of the last job.

#include "core/jobs/JobHost.h"
#include "core/jobs/JobReport.h"

class QuietHost final : public JobHost
{
public:
    void setProgressText(const QString&) override {}
    void setProgressMax(int) override {}
    void setProgressPos(int) override {}
    void repaintProgress() override {}
    void jobEnded(const JobReport& r) override { report = r; }
    JobReport report;
};
