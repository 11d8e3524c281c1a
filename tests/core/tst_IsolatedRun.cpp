// The isolated child process: what it inherits, how a cancel reaches it (it ends by itself when
// it looks, is killed when it does not), and that every child of runs going on at once is
// killed by killIsolatedChild.

#include "core/platform/IsolatedRun.h"

#include <QByteArray>
#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A descriptor the child must not hold: the end of another run's pipe, opened without
// close-on-exec as a library might.
TEST(IsolatedRun, TheChildKeepsOnlyItsOwnDescriptors)
{
    int stray[2];
    ASSERT_EQ(::pipe(stray), 0);
    const IsolatedResult r = runIsolated(
        [&](int out, int status) {
            const char open = ::fcntl(stray[1], F_GETFD) >= 0 ? '1' : '0';
            writeAll(out, "x", 1);
            writeAll(status, &open, 1);
        },
        10s);
    ::close(stray[0]);
    ::close(stray[1]);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.output, "x");
    EXPECT_EQ(r.status, "0");
}

TEST(IsolatedRun, ACancelEndsTheRun)
{
    const struct
    {
        const char* name;
        bool looks; // the work looks at its cancel descriptor
    } cases[] = {{"ends by itself", true}, {"killed after the grace", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> cancel{false};
        IsolatedOptions options;
        options.limit = 600s;
        options.cancel = &cancel;
        options.started = [&] { cancel = true; };
        const IsolatedResult r = runIsolated(
            [&](const IsolatedPipes& p) {
                while (!c.looks || !cancelRequested(p.cancel))
                    ::usleep(1000);
                writeAll(p.status, "stopped", 7);
            },
            options);
        EXPECT_TRUE(r.cancelled);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, c.looks ? QByteArray("stopped") : QByteArray());
    }
}

TEST(IsolatedRun, ARunThatEndsBeforeTheCancelKeepsItsResult)
{
    std::atomic<bool> cancel{false};
    IsolatedOptions options;
    options.limit = 60s;
    options.cancel = &cancel;
    const IsolatedResult r =
        runIsolated([&](const IsolatedPipes& p) { writeAll(p.status, "ok", 2); }, options);
    EXPECT_FALSE(r.cancelled);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.status, "ok");
}

// Three runs at once from three threads, each child waiting forever: one call kills them all.
TEST(IsolatedRun, KillingReachesEveryRunGoingOn)
{
    std::atomic<int> started{0};
    std::vector<IsolatedResult> results(3);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back(
            [&] { result = runIsolated([](int, int) { ::pause(); }, 600s, [&] { ++started; }); });
    while (started < 3)
        std::this_thread::yield();
    // A child counts as started once it exists; it is killed wherever it is.
    killIsolatedChild();
    for (auto& t : threads)
        t.join();
    for (const auto& r : results) {
        EXPECT_TRUE(r.crashed);
        EXPECT_FALSE(r.timedOut);
    }
}

} // namespace
