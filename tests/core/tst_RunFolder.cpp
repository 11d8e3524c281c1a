// The run's private folder: made and locked for the run's life, removed at its end, and what
// a dead run left is removed by the next one while live runs are left alone.

#include "Fixtures.h"
#include "core/platform/FileOps.h"
#include "core/platform/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

TEST(RunFolder, LivesAsLongAsTheRunAndTakesStagedFilesAlong)
{
    QTemporaryDir work, out;
    QString root;
    QString staged;
    {
        const RunFolder run(work.path());
        ASSERT_TRUE(run.ok());
        root = run.root();
        EXPECT_TRUE(root.startsWith(work.path() + "/run-")) << root.toStdString();
        EXPECT_TRUE(QFileInfo(run.jobFolder()).isDir());
        EXPECT_EQ(RunFolder::currentRoot(), root);
        EXPECT_EQ(RunFolder::privateFolder(), run.jobFolder());
        staged = temporarySibling(out.filePath("a.pdf"));
        fixtures::writeFile(staged, "parcial");
        fixtures::writeFile(out.filePath("a.pdf"), "pronto");
    }
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_FALSE(QFileInfo::exists(staged));
    EXPECT_TRUE(QFileInfo::exists(out.filePath("a.pdf")));
    EXPECT_TRUE(RunFolder::currentRoot().isEmpty());
}

// A folder whose lock nobody holds is a dead run's: it goes with the files it staged beside
// outputs; a live run's folder, other folders and files a journal names without the staged
// form stay.
TEST(RunFolder, RemovesOnlyWhatDeadRunsLeft)
{
    QTemporaryDir work, out;
    const RunFolder live(work.path());
    ASSERT_TRUE(live.ok());
    fixtures::writeFile(live.jobFolder() + "Temp1234500001.pdf", "pagina");

    const QString dead = work.path() + "/run-99999-morto/";
    fixtures::writeFile(dead + ".owner", "");
    fixtures::writeFile(dead + "w/Temp9999900001.pdf", "pagina");
    const QString stagedFile = out.filePath(".a.pdf.x1.tmp");
    const QString stagedDir = out.filePath(".zolvane-dividir-abc123");
    fixtures::writeFile(stagedFile, "parcial");
    fixtures::writeFile(stagedDir + "/a-Parte1.pdf", "parcial");
    fixtures::writeFile(out.filePath("a.pdf"), "do usuário");
    fixtures::writeFile(out.filePath(".oculto"), "do usuário");
    fixtures::writeFile(dead + ".staged",
                        (stagedFile + "\n" + stagedDir + "\n" + out.filePath("a.pdf") + "\n" +
                         out.filePath(".oculto") + "\nrelativo/.b.tmp\n")
                            .toUtf8());
    fixtures::writeFile(work.path() + "/solto.pdf", "de uma versão antiga");
    fixtures::writeFile(work.path() + "/outra/fica.pdf", "x");
    QDir().mkpath(work.path() + "/.new-recente");

    RunFolder::removeAbandoned(work.path());

    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(stagedFile));
    EXPECT_FALSE(QFileInfo::exists(stagedDir));
    EXPECT_EQ(entries(out.path()), (QStringList{".oculto", "a.pdf"}));
    EXPECT_TRUE(QFileInfo::exists(live.jobFolder() + "Temp1234500001.pdf"));
    EXPECT_EQ(entries(work.path()),
              (QStringList{".new-recente", "outra", QFileInfo(live.root()).dir().dirName()}));
}

TEST(RunFolder, OnlyStagedNamesAreRecorded)
{
    QTemporaryDir work, out;
    const RunFolder run(work.path());
    ASSERT_TRUE(run.ok());
    RunFolder::noteStaged(out.filePath("documento.pdf"));
    RunFolder::noteStaged(out.filePath(".zolvane-exportar-x1"));
    QFile journal(run.root() + ".staged");
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_EQ(journal.readAll(), (out.filePath(".zolvane-exportar-x1") + "\n").toUtf8());
}

// A staged folder is in the journal before it exists on the disk, so no signal can leave one
// that nobody would remove; a folder that could not be made, or is gone, is off the journal.
TEST(RunFolder, StagedFoldersAreJournalledBeforeTheyAreMade)
{
    QTemporaryDir work, out;
    const RunFolder run(work.path());
    ASSERT_TRUE(run.ok());
    const auto journal = [&] {
        QFile f(run.root() + ".staged");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QString made;
    {
        const StagedFolder staged(out.filePath(".zolvane-dividir-"));
        ASSERT_TRUE(staged.isValid());
        made = staged.path();
        EXPECT_TRUE(QFileInfo(made).isDir());
        EXPECT_TRUE(QFileInfo(made).fileName().startsWith(".zolvane-dividir-"));
        EXPECT_EQ(journal(), made + "\n");
        fixtures::writeFile(made + "/a-Parte1.pdf", "parcial");
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_EQ(journal(), QString());

    const StagedFolder nowhere(out.filePath("falta/.zolvane-dividir-"));
    EXPECT_FALSE(nowhere.isValid());
    EXPECT_EQ(journal(), QString());
}
