#pragma once
// One job at a time across the whole program.

class Job;

namespace JobRunner {

// Starts `job` unless another job is running; a started job deletes itself when its thread
// ends. Returns false (and deletes `job`) when another job is running.
bool start(Job* job);

// Whether a job is running now.
bool isBusy();

// Called by the job's thread at the very end of its run.
void finished(Job* job);

} // namespace JobRunner
