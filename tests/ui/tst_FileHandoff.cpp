// Files handed from a second copy of the program to the running one, over the user's own
// local socket.

#include "ui/app/FileHandoff.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(FileHandoff, TheRunningCopyReceivesTheFilesInOrder)
{
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    EXPECT_EQ(FileHandoff::socketPath(), runtime.path() + "/Zolvane.files");

    // Nobody listening: the second copy knows it (and shows its own message instead).
    EXPECT_FALSE(FileHandoff::send({"/docs/a.pdf"}, 500));

    FileHandoff running;
    QList<QStringList> received;
    QObject::connect(&running, &FileHandoff::filesReceived,
                     [&](const QStringList& files) { received << files; });
    ASSERT_TRUE(running.listen());
    // Only this user may reach the socket.
    EXPECT_EQ(QFileInfo(FileHandoff::socketPath()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    const QStringList files = {"/docs/relatório 50%.pdf", "/docs/b.PDF"};
    ASSERT_TRUE(FileHandoff::send(files));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received.first(), files);

    // A second hand-over is a second list.
    ASSERT_TRUE(FileHandoff::send({"/docs/c.pdf"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    EXPECT_EQ(received.last(), QStringList{"/docs/c.pdf"});
    qunsetenv("XDG_RUNTIME_DIR");
}
