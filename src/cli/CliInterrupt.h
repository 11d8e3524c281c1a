#pragma once
// Ctrl+C in zolvane-cli. While a job runs, the first SIGINT asks it to stop (Job::cancelar):
// the job finishes or discards the file in hand and reports what it did and did not do. A
// second SIGINT, or SIGTERM, does what the run folder's handler does (its files are removed
// and the process ends at once). Outside a job, SIGINT goes straight to that handler.
//
// The signal handler only writes a byte to a pipe and puts the previous handler back; the
// event loop reads the pipe and calls Job::cancelar. The job's threads (and the Ghostscript
// processes they start) keep SIGINT blocked, so a Ctrl+C typed in the terminal reaches the
// main thread only.

#include <memory>

class Job;
class QSocketNotifier;

namespace CliInterrupt {

// Takes SIGINT over from the handler installed before (RunFolder::removeOnSignals, or the
// default), which it keeps for the second SIGINT. Call it once, before any thread starts.
void install();

// Asks the watched job to stop now if a SIGINT came and the event loop has not seen it yet
// (a terminal read interrupted by it). Returns whether a SIGINT asked for a cancel during the
// watched job. Call it on the main thread.
bool deliverPending();

// While it lives, a SIGINT asks `job` to stop (and says so on standard error).
class Watch
{
public:
    explicit Watch(Job* job);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Starts the watched job through the job runner with SIGINT blocked in its thread.
    bool start();
    // Says on standard error that the run is being cancelled and asks the job to stop, once.
    void deliver();

private:
    Job* job_;
    bool delivered_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace CliInterrupt
