#pragma once
// Running a piece of work in a child process that can be ended from outside: a library call
// that may never return (Ghostscript running a program that loops) gets a time limit.

#include <QByteArray>
#include <chrono>
#include <functional>

struct IsolatedResult
{
    bool timedOut = false; // ended by the time limit
    bool crashed = false;  // ended by a signal of its own (or could not be started)
    QByteArray output;     // what the work wrote to `out`, in order
    QByteArray status;     // what the work wrote to `status`
};

// Runs `work` in a child process (a copy of this one) and waits for it, at most `limit`; past
// it the child is killed. `work` writes its output with writeAll(out, ...) and its result with
// writeAll(status, ...); it must not touch what other threads of this process were using when it
// started (locks they held stay held in the child). The child dies with the thread that started
// it, and SIGINT/SIGTERM/SIGHUP are back to their defaults in it. `started` runs in this
// process once the child exists.
IsolatedResult runIsolated(const std::function<void(int out, int status)>& work,
                           std::chrono::milliseconds limit,
                           const std::function<void()>& started = {});

// write(2) until every byte is written or the other end is gone.
void writeAll(int fd, const void* data, size_t size);

// Kills the child of a run in progress, if any. Safe to call from a signal handler.
void killIsolatedChild();
