#include "core/ghostscript/GhostscriptRun.h"

#include "core/ghostscript/WrittenPagesWatch.h"
#include "core/platform/IsolatedRun.h"
#include "core/platform/NumericLocale.h"
#include "core/platform/RunFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace {

// The folder part of an "-sOutputFile=" value, with "%%" read back as "%".
QString outputFolder(const std::string& value)
{
    QString path = QString::fromStdString(value);
    path.replace(QLatin1String("%%"), QLatin1String("%"));
    return QFileInfo(path).absolutePath();
}

qint64 namedFilesSize(const std::vector<std::string>& args)
{
    qint64 total = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].empty() || args[i][0] == '-')
            continue;
        const QFileInfo fi(QString::fromStdString(args[i]));
        if (fi.isFile())
            total += fi.size();
    }
    return total;
}

int GSDLLCALL gsIn(void*, char*, int)
{
    return 0; // no standard input: end of file
}

int GSDLLCALL gsOut(void* handle, const char* str, int len)
{
    writeAll(*static_cast<int*>(handle), str, size_t(len));
    return len;
}

// Ghostscript takes its memory from malloc in chunks, most of them above the C library's mmap
// threshold: in a fresh child each page of them faults on its own, some 2 000 faults in a short
// run, a third of its time. The child keeps those chunks in its heap instead, grows the heap
// once and asks for huge pages there, where the kernel gives them on request.
void prepareChildHeap()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    constexpr std::size_t kHeap = std::size_t(16) << 20;
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    void* block = std::malloc(kHeap);
    if (!block)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (start + kHeap) & ~(kHugePage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(block);
#endif
}

// The poll callback: a negative answer makes Ghostscript stop the run. Debian's libgs 10.0 does
// not call it while it reads a PDF; the parent's kill after the grace period covers that.
int GSDLLCALL gsPoll(void* handle)
{
    return cancelRequested(*static_cast<int*>(handle)) ? gs_error_interrupt : 0;
}

// Owns one Ghostscript instance: gsapi_exit (when initialised or asked) then
// gsapi_delete_instance, on every path.
class GsInstance
{
public:
    GsInstance() { code_ = gsapi_new_instance(&instance_, nullptr); }
    ~GsInstance()
    {
        if (instance_) {
            gsapi_exit(instance_);
            gsapi_delete_instance(instance_);
        }
    }
    GsInstance(const GsInstance&) = delete;
    GsInstance& operator=(const GsInstance&) = delete;

    int creationCode() const { return code_; }
    void* get() const { return instance_; }
    int exit()
    {
        const int c = gsapi_exit(instance_);
        gsapi_delete_instance(instance_);
        instance_ = nullptr;
        return c;
    }

private:
    void* instance_ = nullptr;
    int code_ = 0;
};

} // namespace

bool GhostscriptResult::ok() const
{
    if (timedOut || crashed || cancelled)
        return false;
    const auto fine = [](int c) { return c == 0 || c == gs_error_Quit; };
    return newInstanceCode >= 0 && encodingCode == 0 && fine(initCode) && fine(exitCode);
}

QString GhostscriptResult::firstErrorLine() const
{
    if (cancelled)
        return QStringLiteral("o processamento foi cancelado");
    if (crashed)
        return QStringLiteral("o Ghostscript terminou de forma inesperada");
    if (timedOut)
        return QStringLiteral("o processamento foi interrompido por não terminar em %1 segundos "
                              "(o arquivo pode estar danificado ou ter conteúdo malicioso)")
            .arg(timeLimit.count());
    static const QRegularExpression leadingStars(QStringLiteral("^[*\\s]+"));
    for (const auto& raw : output.split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        if (line.contains(QLatin1String("Error")) ||
            line.startsWith(QLatin1String("Unrecoverable")))
            return line.remove(leadingStars).trimmed();
    }
    return {};
}

std::chrono::seconds ghostscriptTimeLimit(qint64 inputBytes)
{
    const qint64 mib = 1024 * 1024;
    const qint64 started = inputBytes <= 0 ? 0 : (inputBytes + mib - 1) / mib;
    return std::chrono::seconds(300 + 300 * started);
}

std::vector<std::string> ghostscriptPermitArgs(const std::vector<std::string>& args)
{
    QStringList folders;
    const std::string prefix = "-sOutputFile=";
    for (const auto& a : args)
        if (a.rfind(prefix, 0) == 0)
            folders << outputFolder(a.substr(prefix.size()));
    const QString run = RunFolder::currentRoot();
    if (!run.isEmpty())
        folders << QFileInfo(run).absolutePath();
    std::vector<std::string> out;
    for (const auto& f : folders) {
        const std::string arg = "--permit-file-write=" + f.toStdString() + "/";
        if (std::find(out.begin(), out.end(), arg) == out.end())
            out.push_back(arg);
    }
    return out;
}

GhostscriptResult runGhostscriptInChild(const std::vector<std::string>& args,
                                        const GhostscriptRunOptions& options)
{
    GhostscriptResult result;
    const auto limit = options.timeLimit.count() > 0
                           ? options.timeLimit
                           : std::chrono::milliseconds(ghostscriptTimeLimit(namedFilesSize(args)));
    result.timeLimit = std::chrono::ceil<std::chrono::seconds>(limit);

    std::vector<std::string> full;
    if (!args.empty()) {
        full.push_back(args.front());
        for (auto& p : ghostscriptPermitArgs(args))
            full.push_back(std::move(p));
        full.insert(full.end(), args.begin() + 1, args.end());
    }
    // Everything the child uses is made here, before the fork.
    std::vector<char*> argv;
    argv.reserve(full.size() + 1);
    for (const auto& a : full)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    IsolatedOptions isolated;
    isolated.limit = limit;
    isolated.started = options.afterInstance;
    isolated.cancel = options.cancel;
    isolated.cancelGrace = options.cancelGrace;
    std::unique_ptr<WrittenPagesWatch> watch;
    int reported = 0;
    if (options.pagesWritten) {
        watch = std::make_unique<WrittenPagesWatch>(args);
        isolated.tick = [&] {
            const int pages = watch->pages();
            if (pages > reported) {
                reported = pages;
                options.pagesWritten(pages);
            }
        };
    }

    // Ghostscript runs in a child process: a run past its time limit (a program that loops)
    // is killed, a crash of the library does not take the program with it, and runs of
    // several threads do not share an instance.
    const IsolatedResult run = runIsolated(
        [&](const IsolatedPipes& pipes) {
            int out = pipes.out;
            int cancelFd = pipes.cancel;
            int codes[4] = {0, 0, 0, 0};
            // Ghostscript reads and writes PostScript and PDF numbers with the C library's
            // printf and scanf: under a decimal-comma locale pdfmark refuses its own /Rect and
            // text extraction places every glyph nowhere. Whatever the host process did, the
            // library runs with "C" numbers.
            keepNumbersInCLocale();
            prepareChildHeap();
            {
                GsInstance instance;
                codes[0] = instance.creationCode();
                if (codes[0] >= 0 && instance.get()) {
                    gsapi_set_stdio_with_handle(instance.get(), gsIn, gsOut, gsOut, &out);
                    gsapi_set_poll_with_handle(instance.get(), gsPoll, &cancelFd);
                    codes[1] = gsapi_set_arg_encoding(instance.get(), GS_ARG_ENCODING_UTF8);
                    if (codes[1] == 0)
                        codes[2] =
                            gsapi_init_with_args(instance.get(), int(full.size()), argv.data());
                    codes[3] = instance.exit();
                }
            }
            writeAll(pipes.status, codes, sizeof codes);
        },
        isolated);
    result.output = QString::fromUtf8(run.output);
    result.timedOut = run.timedOut;
    int codes[4] = {0, 0, 0, 0};
    const bool complete = run.status.size() == qsizetype(sizeof codes);
    if (!run.timedOut && !run.crashed && complete)
        std::memcpy(codes, run.status.constData(), sizeof codes);
    else if (!run.timedOut && !run.cancelled)
        result.crashed = true;
    result.newInstanceCode = codes[0];
    result.encodingCode = codes[1];
    result.initCode = codes[2];
    result.exitCode = codes[3];
    // A run that finished before it could see the cancel keeps its result.
    result.cancelled = run.cancelled && (!complete || !result.ok());
    return result;
}

GhostscriptResult GhostscriptRunner::run(const std::vector<std::string>& args,
                                         const GhostscriptRunOptions& options)
{
    return runGhostscriptInChild(args, options);
}

GhostscriptRunner& GhostscriptRunner::instance()
{
    return current<GhostscriptRunner>();
}

GhostscriptResult runGhostscript(const std::vector<std::string>& args,
                                 const GhostscriptRunOptions& options)
{
    return GhostscriptRunner::instance().run(args, options);
}

GhostscriptResult runGhostscript(const std::vector<std::string>& args,
                                 const std::function<void()>& afterInstance,
                                 std::chrono::milliseconds timeLimit)
{
    GhostscriptRunOptions options;
    options.afterInstance = afterInstance;
    options.timeLimit = timeLimit;
    return runGhostscript(args, options);
}

std::string gsOutputFileArg(const QString& path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    return "-sOutputFile=" + escaped.toStdString();
}

std::string gsOutputFilePatternArg(const QString& folderPrefix, const QString& pattern)
{
    QString escaped = folderPrefix;
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    return "-sOutputFile=" + escaped.toStdString() + pattern.toStdString();
}

QString ghostscriptVersion()
{
    gsapi_revision_t rev{};
    if (gsapi_revision(&rev, sizeof(rev)) != 0)
        return {};
    const long r = rev.revision; // 10000 for 10.00.0
    return QStringLiteral("%1.%2.%3")
        .arg(r / 1000)
        .arg((r / 10) % 100, 2, 10, QLatin1Char('0'))
        .arg(r % 10);
}
