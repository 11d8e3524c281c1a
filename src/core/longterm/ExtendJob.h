#pragma once
// Extending a signed file's signatures as a job: the request the window and zolvane-cli fill,
// its checks before start, and the job that runs extendSignatures on its own thread.

#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"
#include "core/longterm/SignatureExtender.h"
#include "core/verification/TrustAnchors.h"

#include <QString>

#include <optional>

struct ExtendRequest
{
    QString input;  // the signed PDF
    QString output; // the new file
    LongTermLevel level = LongTermLevel::BLTA;
    QString timestampServer;   // the document time-stamp's server (B-LTA)
    int timeLimitSeconds = 15; // for every network request
    TrustAnchors anchors;

    // Why the job cannot start (nothing when it can): no signed input, an output that is not
    // a new PDF name beside a writable folder or is the input itself, a B-LTA without an
    // http(s) time-stamp server, a time limit outside 1 to 300 seconds.
    std::optional<Refusal> validate() const;
    // What extendSignatures is given.
    ExtendOptions options() const;
};

class ExtendJob : public Job
{
    Q_OBJECT
public:
    ExtendJob(JobHost& host, ExtendRequest request, QObject* hostContext = nullptr);

    // The outcome of the last run (after it ended).
    const ExtendOutcome& outcome() const { return outcome_; }

protected:
    JobReport work(JobUi& ui) override;

private:
    ExtendRequest request_;
    ExtendOutcome outcome_;
};
