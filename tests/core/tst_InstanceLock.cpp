// The per-user single-instance lock: taken once, refused to a second holder, freed when the
// holding process dies, even by SIGKILL.

#include "Fixtures.h"
#include "core/platform/InstanceLock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

// Both holders live in one process, so the refusal of the second shows the lock is exclusive even
// inside a single process, not only between processes.
TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstGoes)
{
    QTemporaryDir dir;
    {
        InstanceLock first(dir.path());
        ASSERT_TRUE(first.acquired());
        EXPECT_EQ(first.path(), dir.filePath("Zolvane"));
        // Taken while the first is still in scope, so it must be refused.
        InstanceLock second(dir.path());
        EXPECT_FALSE(second.acquired());
    }
    // Both earlier holders were destroyed at the closing brace, so a fresh holder must get the
    // lock back.
    InstanceLock again(dir.path());
    EXPECT_TRUE(again.acquired());
}

// Runs only as the child of the next test: holds the lock until it is killed.
TEST(InstanceLock, ChildHolder)
{
    // The variable carries the lock folder; in an ordinary run it is unset and this test skips
    // itself.
    const QString dir = qEnvironmentVariable("ZOLVANE_TEST_HOLD_LOCK");
    if (dir.isEmpty())
        GTEST_SKIP() << "child process only";
    InstanceLock lock(dir);
    // One of two markers the parent waits for; the flush is needed because standard output to a
    // pipe is buffered and the parent would otherwise see nothing.
    std::printf(lock.acquired() ? "preso\n" : "falhou\n");
    std::fflush(stdout);
    // Keeps the lock held far longer than the parent needs; the parent kills it first.
    QThread::sleep(60);
}

TEST(InstanceLock, FreedWhenTheHolderIsKilled)
{
    QTemporaryDir dir;
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOLVANE_TEST_HOLD_LOCK", dir.path());
    child.setProcessEnvironment(env);
    // Runs this same test binary again, filtered to the child test alone.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=InstanceLock.ChildHolder"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    // Polls at most 100 times for up to 100 ms each, about ten seconds, stopping as soon as either
    // marker has arrived.
    for (int i = 0; i < 100 && !out.contains("preso") && !out.contains("falhou"); ++i) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("preso")) << out.toStdString();
    {
        InstanceLock whileHeld(dir.path());
        EXPECT_FALSE(whileHeld.acquired());
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    // Waiting for the end makes sure the child is gone before the lock is tried again.
    child.waitForFinished();
    InstanceLock afterCrash(dir.path());
    EXPECT_TRUE(afterCrash.acquired());
}
