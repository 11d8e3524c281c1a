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
    void TearDown() override { setRunsAtOnce(0); }
    QString path(const QString& name) const { return dir.filePath(name); }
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

// The page run of a split written by hand, one page file at a time, so that a test decides
// when each page is finished; it reports the finished pages as the real run's watch does. Joins
// must read finished pages only.
class PageRunByHand : public StandInRunner
{
public:
    QStringList pages;         // the files copied as pages 1, 2, ...
    QString waitAfterPage2For; // a run that must end before page 3 is written
    int failAfter = 0;         // the run fails after writing this many pages (0: never)

    GhostscriptResult run(const std::vector<std::string>& args,
                          const GhostscriptRunOptions& options) override
    {
        const QString name = outputName(args);
        if (name.startsWith("Temp"))
            return writePages(args, options);
        {
            const std::lock_guard<std::mutex> lock(pagesMutex_);
            for (const auto& in : inputNames(args))
                if (!finished_.contains(in))
                    ADD_FAILURE() << name.toStdString() << " read " << in.toStdString()
                                  << " before it was finished";
        }
        return StandInRunner::run(args, options);
    }

private:
    GhostscriptResult writePages(const std::vector<std::string>& args,
                                 const GhostscriptRunOptions& options)
    {
        QString pattern;
        for (const auto& a : args)
            if (a.rfind("-sOutputFile=", 0) == 0)
                pattern = QString::fromStdString(a.substr(13));
        if (options.afterInstance)
            options.afterInstance();
        GhostscriptResult result;
        for (int k = 1; k <= pages.size(); ++k) {
            const QString file = QString(pattern).replace("%05d", QString::asprintf("%05d", k));
            QFile::copy(pages[k - 1], file);
            {
                const std::lock_guard<std::mutex> lock(pagesMutex_);
                finished_ << QFileInfo(file).fileName();
            }
            options.pagesWritten(k);
            if (k == 2 && !waitAfterPage2For.isEmpty())
                waitFor(waitAfterPage2For);
            if (k == failAfter) {
                result.initCode = -100;
                result.output = QStringLiteral("**** Error: falha simulada nas páginas");
                break;
            }
        }
        return result;
    }
    void waitFor(const QString& run)
    {
        // A deadlock guard, not a timing check: the join runs while the pages are written.
        for (int i = 0; i < 1200 && !ended().contains(run); ++i)
            std::this_thread::sleep_for(100ms);
        if (!ended().contains(run))
            ADD_FAILURE() << run.toStdString() << " did not run while the pages were written";
    }

    std::mutex pagesMutex_;
    QSet<QString> finished_;
};

// Under the page-count rules a part is joined as soon as its pages are finished, while the
// page run goes on; if that run then fails, no part is kept.
TEST_F(SideBySideTest, PartsAreJoinedWhileThePagesAreWritten)
{
    fixtures::makePdf(path("livro.pdf"), 6, "Livro");
    QStringList pages;
    for (int k = 1; k <= 6; ++k) {
        pages << path(QString("pagina%1.pdf").arg(k));
        fixtures::makePdf(pages.last(), 1, QString("Pagina %1").arg(k));
    }
    for (const int failAfter : {0, 4}) {
        SCOPED_TRACE(failAfter);
        PageRunByHand runner;
        runner.pages = pages;
        runner.waitAfterPage2For = "livro-Parte1.pdf";
        runner.failAfter = failAfter;
        const QString out = folder(QString("partes%1").arg(failAfter));
        const auto host = split(path("livro.pdf"), out, 2, &runner);
        if (failAfter == 0) {
            EXPECT_TRUE(host.report().succeeded()) << host.failureLines().join('\n').toStdString();
            EXPECT_EQ(filesUnder(out),
                      (QStringList{"livro-Parte1.pdf", "livro-Parte2.pdf", "livro-Parte3.pdf"}));
            for (int part = 1; part <= 3; ++part) {
                const QString text =
                    fixtures::pdfText(out + QString("livro-Parte%1.pdf").arg(part));
                EXPECT_TRUE(text.contains(QString("Pagina %1").arg(2 * part - 1)) &&
                            text.contains(QString("Pagina %1").arg(2 * part)))
                    << text.toStdString();
            }
            // The gauge counts the joined pages once the pages are all written, in order.
            const QStringList pos = host.calls.filter(QRegularExpression("^pos:"));
            EXPECT_EQ(pos.mid(pos.lastIndexOf("pos:0")),
                      (QStringList{"pos:0", "pos:2", "pos:4", "pos:6", "pos:6"}));
        } else {
            EXPECT_TRUE(host.report().written.isEmpty());
            ASSERT_EQ(host.report().failures.size(), 1);
            EXPECT_EQ(host.report().failures[0].path, path("livro.pdf"));
            EXPECT_TRUE(filesUnder(out).isEmpty()) << filesUnder(out).join(' ').toStdString();
        }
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
// reported as written, the inputs not finished as pending.
TEST_F(SideBySideTest, CancelledSplitLeavesNoPartAndNoPageFile)
{
    fixtures::makePdf(path("grande.pdf"), 12, "Grande");
    StandInRunner runner;
    runner.cancelling << "grande-Parte3.pdf";
    const QString out = folder("partes");
    const auto host = split(path("grande.pdf"), out, 1, &runner);
    EXPECT_EQ(host.report().stop.kind, JobStop::Kind::Cancelled);
    EXPECT_EQ(host.report().stop.pending, QStringList{path("grande.pdf")});
    EXPECT_TRUE(host.report().written.isEmpty());
    EXPECT_TRUE(host.report().failures.isEmpty()) << host.failureLines().join('\n').toStdString();
    EXPECT_TRUE(filesUnder(out).isEmpty()) << filesUnder(out).join(' ').toStdString();
    EXPECT_TRUE(QDir(path("Temp")).entryList(QDir::Files).isEmpty());
}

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
