// Each command-line run works in a folder of its own under the work folder: removed at the end
// and on SIGTERM/SIGHUP (and a second SIGINT), removed by the next run when the process was killed,
// and never touched by another run working at the same time.

#include "Fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class CliPastas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && dir.isValid());
        fixtures::makePdf(path("Longo.pdf"), 40, "L");
        fixtures::makePdf(path("Curto.pdf"), 3, "C");
        QDir().mkpath(saida());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString saida() const { return dir.path() + "/saida/"; }
    QStringList env() const { return {"ZOLVANE_HOME=" + home.path()}; }
    fixtures::ToolResult cli(const QStringList& args) const
    {
        return fixtures::runTool(fixtures::binPath("zolvane-cli"), args, {}, env());
    }
    void start(QProcess& p, const QStringList& args) const
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert("ZOLVANE_HOME", home.path());
        p.setProcessEnvironment(e);
        p.start(fixtures::binPath("zolvane-cli"), args);
        ASSERT_TRUE(p.waitForStarted());
    }
    // Every entry under `folder`, relative to it.
    static QStringList todos(const QString& folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // Waits until the run has put its files in place (its page files in the run folder and
    // its hidden staging folder beside the outputs).
    bool emAndamento() const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60'000) {
            const QStringList work = todos(home.path() + "/Temp");
            const bool paginas = work.filter("/Temp").size() > 2;
            const bool staging = !todos(saida()).filter(".zolvane-").isEmpty();
            if (paginas && staging)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    QTemporaryDir home; // the work folder lives here
    QTemporaryDir dir;
};

TEST_F(CliPastas, AKilledRunLeavesNothingAfterTheNextRun)
{
    const struct
    {
        int signal;
        bool cleansItself;
    } cases[] = {{SIGKILL, false}, {SIGTERM, true}, {SIGHUP, true}};
    // (A first SIGINT asks the job to stop instead: tst_cli_cancelar.)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        QProcess p;
        start(p, {"dividir", "--cada", "1", "--sem-pdfa", "-d", saida(), path("Longo.pdf")});
        ASSERT_TRUE(emAndamento()) << todos(home.path()).join(' ').toStdString();
        ::kill(pid_t(p.processId()), c.signal);
        ASSERT_TRUE(p.waitForFinished(30'000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        // No set of parts that looks complete: none was moved into place.
        EXPECT_TRUE(QDir(saida()).entryList({"*.pdf"}, QDir::Files).isEmpty());
        if (c.cleansItself) {
            EXPECT_TRUE(todos(saida()).isEmpty()) << todos(saida()).join(' ').toStdString();
            EXPECT_TRUE(todos(home.path() + "/Temp").isEmpty());
        } else {
            // Killed outright: its staging folder and its page files are still there.
            EXPECT_FALSE(todos(saida()).filter(".zolvane-dividir-").isEmpty());
            EXPECT_FALSE(todos(home.path() + "/Temp").filter("/Temp").isEmpty());
        }
        const auto next = cli({"dividir", "--cada", "1", "--sem-pdfa", path("Curto.pdf")});
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        EXPECT_TRUE(todos(saida()).isEmpty()) << todos(saida()).join(' ').toStdString();
        EXPECT_TRUE(todos(home.path() + "/Temp").isEmpty())
            << todos(home.path() + "/Temp").join(' ').toStdString();
    }
}

TEST_F(CliPastas, TwoRunsAtOnceDoNotDisturbEachOther)
{
    QDir().mkpath(saida() + "a");
    QDir().mkpath(saida() + "b");
    QProcess a, b;
    start(a, {"dividir", "--cada", "1", "--sem-pdfa", "-d", saida() + "a", path("Longo.pdf")});
    start(b, {"exportar", "--tipo", "pdf", "--sem-pdfa", "-d", saida() + "b", path("Longo.pdf")});
    // A third run starting in between sweeps the work folder: the live runs' files stay.
    const auto c = cli({"dividir", "--cada", "1", "--sem-pdfa", path("Curto.pdf")});
    EXPECT_EQ(c.exitCode, 0) << c.err.toStdString();
    ASSERT_TRUE(a.waitForFinished(120'000));
    ASSERT_TRUE(b.waitForFinished(120'000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(saida() + "a").entryList(QDir::Files).size(), 40);
    EXPECT_EQ(QDir(saida() + "b").entryList(QDir::Files).size(), 40);
    EXPECT_EQ(fixtures::pdfText(saida() + "a/Longo-Parte40.pdf").trimmed(), "L pagina 40");
    EXPECT_EQ(fixtures::pdfText(saida() + "b/Longo-Pagina00040.pdf").trimmed(), "L pagina 40");
    EXPECT_TRUE(todos(home.path() + "/Temp").isEmpty());
}

// A session without a runtime folder (cron, a service, su): the verification, which starts the
// GUI application for its report, says nothing of it and leaves nothing behind.
TEST_F(CliPastas, VerificationWithoutARuntimeFolderLeavesNothing)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const auto r = fixtures::runTool(
        fixtures::binPath("zolvane-cli"),
        {"verificar", "--relatorio", saida() + "relatorio.pdf", path("Curto.pdf")}, {},
        {"ZOLVANE_HOME=" + home.path(), "TMPDIR=" + tmp.path(), "XDG_RUNTIME_DIR="});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(fixtures::qpdfCheck(saida() + "relatorio.pdf"));
    EXPECT_TRUE(todos(tmp.path()).isEmpty()) << todos(tmp.path()).join(' ').toStdString();
}

} // namespace
