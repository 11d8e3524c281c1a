#pragma once
// Running a piece of work in a child process that can be ended from outside: a library call
// that may never return (Ghostscript running a program that loops) gets a time limit, and a
// run the user cancels is stopped. Several runs may go on at once, each from its own thread.

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <functional>

struct IsolatedResult
{
    bool timedOut = false;  // ended by the time limit
    bool cancelled = false; // ended because the cancel flag was set
    bool crashed = false;   // ended by a signal of its own (or could not be started)
    QByteArray output;      // what the work wrote to `out`, in order
    QByteArray status;      // what the work wrote to `status`
};

// The descriptors the work is given in the child.
struct IsolatedPipes
{
    int out = -1;    // output, read by this process as the run goes on
    int status = -1; // the result
    int cancel = -1; // readable (or closed) once the run is to stop: see cancelRequested
};

struct IsolatedOptions
{
    std::chrono::milliseconds limit{0};         // past it the child is killed
    const std::atomic<bool>* cancel = nullptr;  // set: the run is asked to stop
    std::chrono::milliseconds cancelGrace{300}; // then killed if it has not ended
    std::function<void()> started;              // runs here once the child exists
    std::function<void()> tick;                 // runs here now and then while waiting
    std::chrono::milliseconds tickEvery{250};
};

// Runs `work` in a child process (a copy of this one) and waits for it, at most `options.limit`;
// past it the child is killed. `work` writes its output with writeAll(pipes.out, ...) and its
// result with writeAll(pipes.status, ...). A child of a process with several threads holds only
// the thread that made it: `work` must not touch what other threads were using (locks they held
// stay held in the child); malloc and the C library's streams are safe after fork. The child
// keeps no descriptor but its standard ones and its pipes (a descriptor of another run's pipe
// would hold that run open), dies with the thread that started it, and has SIGINT/SIGTERM/SIGHUP
// back at their defaults. When `options.cancel` becomes set, the child's cancel descriptor turns
// readable; a child that has not ended `cancelGrace` later is killed.
IsolatedResult runIsolated(const std::function<void(const IsolatedPipes& pipes)>& work,
                           const IsolatedOptions& options);

// The same with a time limit and a start callback only.
IsolatedResult runIsolated(const std::function<void(int out, int status)>& work,
                           std::chrono::milliseconds limit,
                           const std::function<void()>& started = {});

// In the child: whether the run was asked to stop (its cancel descriptor is readable or its
// other end is gone). Cheap; never blocks.
bool cancelRequested(int cancelFd);

// write(2) until every byte is written or the other end is gone.
void writeAll(int fd, const void* data, size_t size);

// Kills the children of every run in progress. Safe to call from a signal handler.
void killIsolatedChild();
