// Ghostscript runs side by side and cancelled: a stand-in runner decides when each run ends (it
// holds a run until another has ended, fails one by name, or cancels the job as a run starts)
// and hands the run itself to the library, so the outputs are real. The outputs of runs side by
// side must equal those of one run after another.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/ghostscript/SideBySide.h"
#include "core/jobs/untDividir.h"
#include "core/jobs/untOtimiza.h"
#include "core/jobs/untProtege.h"
#include "core/jobs/untUnir.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The final name of a run's output: a temporary sibling ".<name>.<random>.tmp" counts as <name>.
QString outputName(const std::vector<std::string>& args)
{
    for (const auto& a : args)
        if (a.rfind("-sOutputFile=", 0) == 0) {
            QString name = QFileInfo(QString::fromStdString(a.substr(13))).fileName();
            static const QRegularExpression temp(QStringLiteral("^\\.(.*)\\.[0-9a-z]+\\.tmp$"));
            if (const auto m = temp.match(name); m.hasMatch())
                name = m.captured(1);
            return name.replace(QLatin1String("%%"), QLatin1String("%"));
        }
    return {};
}

// The names of the files a run reads.
QSet<QString> inputNames(const std::vector<std::string>& args)
{
    QSet<QString> names;
    for (size_t i = 1; i < args.size(); ++i)
        if (!args[i].empty() && args[i][0] != '-')
            names << QFileInfo(QString::fromStdString(args[i])).fileName();
    return names;
}

class StandInRunner : public GhostscriptRunner
{
public:
    StandInRunner() { GhostscriptRunner::install(this); }
    ~StandInRunner() override { GhostscriptRunner::install(nullptr); }

    QMap<QString, QString> holdUntilEnded; // run -> the run that must end first
    QSet<QString> failing;                 // runs that read one of these and fail without running
    QSet<QString> cancelling;              // runs that cancel `job` once they have started
    Job* job = nullptr;

    GhostscriptResult run(const std::vector<std::string>& args,
                          const GhostscriptRunOptions& options) override
    {
        const QString name = outputName(args);
        std::unique_lock<std::mutex> lock(mutex_);
        started_ << name;
        changed_.notify_all();
        if (const auto other = holdUntilEnded.value(name); !other.isEmpty()) {
            // A deadlock guard, not a timing check: side by side, the other run ends meanwhile.
            if (!changed_.wait_for(lock, 120s, [&] { return ended_.contains(other); }))
                ADD_FAILURE() << name.toStdString() << " held: " << other.toStdString()
                              << " never ended";
        }
        lock.unlock();
        GhostscriptResult result;
        if (failing.intersects(inputNames(args))) {
            result.initCode = -100;
            result.output = QStringLiteral("**** Error: falha simulada em ") + name;
        } else {
            GhostscriptRunOptions o = options;
            if (cancelling.contains(name)) {
                // Killed at once: this library never looks at its poll callback, and a short
                // run could otherwise finish within the grace.
                o.cancelGrace = 0ms;
                o.afterInstance = [&] {
                    if (options.afterInstance)
                        options.afterInstance();
                    job->cancelar();
                };
            }
            result = runGhostscriptInChild(args, o);
        }
        lock.lock();
        ended_ << name;
        changed_.notify_all();
        return result;
    }
    QStringList ended() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ended_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QStringList started_, ended_;
};

// Every file under `folder`, hidden ones included, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// What a reader sees of a PDF: its text and its page sizes.
QString appearance(const QString& pdf)
{
    const auto info = fixtures::runTool("pdfinfo", {"-f", "1", "-l", "999", pdf});
    QStringList sizes = info.out.split('\n').filter(QRegularExpression("^Page +\\d+ size:"));
    return fixtures::pdfText(pdf) + sizes.join('\n');
}

class SideBySideTest : public testing::Test
{
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Runs side by side fork while other threads allocate: the sanitizer's allocator is not
        // ready for that (a child can wait on its lock for ever), so its build runs one at a
        // time and these tests belong to the normal build.
        GTEST_SKIP() << "runs side by side need the C library's allocator";
#endif
        ASSERT_TRUE(dir.isValid());
        setRunsAtOnce(2);
    }
    void TearDown() override
    {
        setRunsAtOnce(0);
    }
    QString path(const QString& name) const
    {
        return dir.filePath(name);
    }
    QString folder(const QString& name) const
    {
        QDir().mkpath(path(name));
        return path(name) + "/";
    }

    RecordingHost optimise(const QStringList& files, const QString& pasta, StandInRunner* runner)
    {
        RecordingHost host;
        OptimizeRequest r;
        r.files = files;
        r.pdfa = false;
        r.caminhoarquivos = pasta;
        auto* job = new TOtimiza(host, r);
        if (runner)
            runner->job = job;
        EXPECT_TRUE(runJobToEnd(job));
        return host;
    }
    RecordingHost protect(const QStringList& files, const QString& pasta)
    {
        RecordingHost host;
        ProtectRequest r;
        r.files = files;
        r.senha = SecretBytes::fromText("senha");
        r.caminhoarquivos = pasta;
        r.pastaTrabalho = folder("trabalho-protege");
        EXPECT_TRUE(runJobToEnd(new TProtege(host, std::move(r))));
        return host;
    }
    RecordingHost split(const QString& input, const QString& pasta, int porParte,
                        StandInRunner* runner = nullptr)
    {
        RecordingHost host;
        SplitRequest r;
        r.inputFile = input;
        r.outDrct = pasta;
        r.modo = SplitRequest::Modo::Paginas;
        r.modopaginas = kCadaNPaginas;
        r.paginasporarquivo = porParte;
        r.pdfa = false;
        r.diretorio = path("Temp");
        auto* job = new TDividir(host, r);
        if (runner)
            runner->job = job;
        EXPECT_TRUE(runJobToEnd(job));
        return host;
    }

    QTemporaryDir dir;
};

TEST_F(SideBySideTest, RunsEndInAnyOrderTheReportKeepsTheListOrder)
{
    QStringList inputs;
    for (const char* n : {"a", "b", "c"}) {
        inputs << path(QString(n) + ".pdf");
        fixtures::makePdf(inputs.last(), 2, QString("Doc %1").arg(n));
    }
    StandInRunner runner;
    runner.holdUntilEnded["a-Otimizado.pdf"] = "c-Otimizado.pdf";
    const QString out = folder("saida");
    const auto host = optimise(inputs, out, &runner);
    EXPECT_LT(runner.ended().indexOf("c-Otimizado.pdf"), runner.ended().indexOf("a-Otimizado.pdf"));
    EXPECT_TRUE(host.report().succeeded()) << host.failureLines().join('\n').toStdString();
    EXPECT_EQ(host.report().written, (QStringList{out + "a-Otimizado.pdf", out + "b-Otimizado.pdf",
                                                  out + "c-Otimizado.pdf"}));
    for (const char* n : {"a", "b", "c"})
        EXPECT_TRUE(
            fixtures::pdfText(out + n + "-Otimizado.pdf").contains(QString("Doc %1").arg(n)));
    EXPECT_EQ(host.calls.filter(QRegularExpression("^pos:")),
              (QStringList{"pos:0", "pos:0", "pos:1", "pos:2"}));
}

TEST_F(SideBySideTest, AFailingRunIsReportedByNameAndTheOthersGoOn)
{
    QStringList inputs;
    for (const char* n : {"a", "b", "c"}) {
        inputs << path(QString(n) + ".pdf");
        fixtures::makePdf(inputs.last(), 1, n);
    }
    StandInRunner runner;
    runner.failing << "b.pdf";
    const QString out = folder("protegidos");
    const auto host = protect(inputs, out);
    EXPECT_EQ(host.report().written,
              (QStringList{out + "a-Protegido.pdf", out + "c-Protegido.pdf"}));
    ASSERT_EQ(host.report().failures.size(), 1);
    EXPECT_EQ(host.report().failures[0].path, inputs[1]);
    // The library's own words go with the failure, apart from the sentence a person reads.
    EXPECT_TRUE(host.report().failures[0].detail.contains("falha simulada"))
        << host.report().failures[0].detail.toStdString();
    EXPECT_EQ(filesUnder(out), (QStringList{"a-Protegido.pdf", "c-Protegido.pdf"}));
}

// The joins of a split and the files of optimise and protect, side by side and one after
// another: the same files with the same pages.
TEST_F(SideBySideTest, OutputsEqualTheOneAfterAnotherRun)
{
    fixtures::makePdf(path("livro.pdf"), 7, "Livro");
    fixtures::makePdf(path("x.pdf"), 2, "Xis");
    fixtures::makePdf(path("y.pdf"), 3, "Ipsilon");
    const struct
    {
        const char* job;
        std::function<RecordingHost(const QString& pasta)> run;
    } cases[] = {
        {"split", [this](const QString& p) { return split(path("livro.pdf"), p, 2); }},
        {"optimise",
         [this](const QString& p) {
             return optimise({path("x.pdf"), path("y.pdf")}, p, nullptr);
         }},
        {"protect",
         [this](const QString& p) {
             return protect({path("x.pdf"), path("y.pdf")}, p);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        QMap<QString, QString> seen[2];
        for (int width : {1, 2}) {
            setRunsAtOnce(width);
            const QString out = folder(QString("%1-%2").arg(c.job).arg(width));
            const auto host = c.run(out);
            EXPECT_TRUE(host.report().succeeded()) << host.failureLines().join('\n').toStdString();
            for (const auto& f : host.report().written) {
                QString shown = appearance(f);
                if (shown.isEmpty()) // protected: read with the password
                    shown = fixtures::pdfText(f, 0, "senha");
                seen[width - 1].insert(QFileInfo(f).fileName(), shown);
            }
        }
        EXPECT_FALSE(seen[0].isEmpty());
        EXPECT_EQ(seen[0], seen[1]);
    }
}

// The work method called on the host's own thread (as the benches do): the page run reports
// its progress from the calling thread, so nothing waits on a thread that is busy waiting.
TEST_F(SideBySideTest, TheSplitRunsOnTheHostThreadToo)
{
    fixtures::makePdf(path("quatro.pdf"), 4, "Quatro");
    const QString out = folder("partes");
    RecordingHost host;
    SplitRequest r;
    r.inputFile = path("quatro.pdf");
    r.outDrct = out;
    r.modo = SplitRequest::Modo::Paginas;
    r.modopaginas = kCadaPagina;
    r.paginasporarquivo = 1;
    r.pdfa = false;
    r.diretorio = path("Temp");
    TDividir dividir(host, r);
    JobUi ui(host, nullptr);
    const JobReport report = dividir.DividePdf(ui, out, r.inputFile, r.diretorio, false, true);
    EXPECT_TRUE(report.succeeded());
    EXPECT_EQ(report.written.size(), 4);
    EXPECT_EQ(host.calls.filter(QRegularExpression("^pos:")).mid(0, 3),
              (QStringList{"pos:10", "pos:15", "pos:20"}));
}

// A real run cancelled while it goes on: nothing half-written stays, finished outputs are
// reported as written, the inputs not finished as pending. (The split's cancel is tested with
// the split.)
TEST_F(SideBySideTest, CancelledOptimiseKeepsWhatItFinished)
{
    setRunsAtOnce(1);
    QStringList inputs;
    for (const char* n : {"a", "b", "c", "d"}) {
        inputs << path(QString(n) + ".pdf");
        fixtures::makePdf(inputs.last(), 3, n);
    }
    StandInRunner runner;
    runner.cancelling << "b-Otimizado.pdf";
    const QString out = folder("otimizados");
    const auto host = optimise(inputs, out, &runner);
    EXPECT_EQ(host.report().stop.kind, JobStop::Kind::Cancelled);
    EXPECT_EQ(host.report().stop.pending, inputs.mid(1));
    EXPECT_EQ(host.report().written, QStringList{out + "a-Otimizado.pdf"});
    EXPECT_EQ(filesUnder(out), QStringList{"a-Otimizado.pdf"});
    EXPECT_EQ(fixtures::pdfinfoPages(out + "a-Otimizado.pdf"), 3);
}

TEST_F(SideBySideTest, CancelledMergeWritesNothing)
{
    fixtures::makePdf(path("um.pdf"), 300, "Um");
    fixtures::makePdf(path("dois.pdf"), 300, "Dois");
    const QString out = folder("unido") + "tudo.pdf";
    fixtures::writeFile(out, "anterior");
    StandInRunner runner;
    runner.cancelling << "tudo.pdf";
    RecordingHost host;
    auto* job = new TUnir(host, MergeRequest{{path("um.pdf"), path("dois.pdf")}, out, false});
    runner.job = job;
    ASSERT_TRUE(runJobToEnd(job));
    EXPECT_EQ(host.report().stop.kind, JobStop::Kind::Cancelled);
    EXPECT_EQ(host.report().stop.pending, (QStringList{path("um.pdf"), path("dois.pdf")}));
    EXPECT_TRUE(host.report().written.isEmpty());
    EXPECT_EQ(filesUnder(path("unido")), QStringList{"tudo.pdf"});
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "anterior");
}

// The merge's gauge moves from 50 towards 95 with the pages the run reports written.
TEST_F(SideBySideTest, TheMergeGaugeFollowsThePagesWritten)
{
    class Reporting : public StandInRunner
    {
    public:
        GhostscriptResult run(const std::vector<std::string>& args,
                              const GhostscriptRunOptions& options) override
        {
            GhostscriptRunOptions o = options;
            o.afterInstance = [&] {
                options.afterInstance();
                for (int pages : {10, 20, 30, 40})
                    options.pagesWritten(pages);
            };
            o.pagesWritten = {}; // only the counts above

            return StandInRunner::run(args, o);
        }
    } runner;
    fixtures::makePdf(path("p.pdf"), 30, "P");
    fixtures::makePdf(path("q.pdf"), 10, "Q");
    RecordingHost host;
    ASSERT_TRUE(runJobToEnd(
        new TUnir(host, MergeRequest{{path("p.pdf"), path("q.pdf")}, path("pq.pdf"), false})));
    EXPECT_TRUE(host.report().succeeded());
    const QStringList pos = host.calls.filter(QRegularExpression("^pos:"));
    const qsizetype at = pos.indexOf("pos:50");
    ASSERT_GE(at, 0) << pos.join(' ').toStdString();
    EXPECT_EQ(pos.mid(at),
              (QStringList{"pos:50", "pos:61", "pos:72", "pos:83", "pos:95", "pos:100"}));
}

} // namespace
