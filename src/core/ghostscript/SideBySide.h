#pragma once
// Independent Ghostscript runs side by side: each run is a process of its own, so a job whose
// runs do not depend on each other's results (one run per file of optimise and protect) keeps every
// core busy. The pool is small and bounded: as many runs at once as the machine has cores.

#include <functional>

// How many runs go side by side: the machine's cores (QThread::idealThreadCount()), unless
// setRunsAtOnce chose a number.
int runsAtOnce();

// Sets how many runs go side by side (1: one after another, on the calling thread, as the
// benches compare); 0 goes back to the machine's cores.
void setRunsAtOnce(int n);

// Runs `task(i)` for every i from 0 to `count` - 1, at most runsAtOnce() at a time, started in
// index order. `alongside`, when given, runs on the calling thread while the tasks start (work
// the tasks wait on, which reports through the calling thread; in the sanitizer build, before
// they start). `finished(i)` runs on the calling
// thread as each task ends, in the order they end (those that end before `alongside` returns,
// once it has), while the others go on; runSideBySide returns once every task has ended. An
// exception of a task or of `alongside` does not stop the others: the first one is thrown here
// once all have ended.
void runSideBySide(int count, const std::function<void(int i)>& task,
                   const std::function<void(int i)>& finished = {},
                   const std::function<void()>& alongside = {});
