#pragma once
// One Ghostscript run through the library's call interface, in this process.

#include "core/platform/Replaceable.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// What one run gave back: the codes of the calls and everything Ghostscript printed.
struct GhostscriptResult
{
    int newInstanceCode = 0; // gsapi_new_instance
    int encodingCode = 0;    // gsapi_set_arg_encoding
    int initCode = 0;        // gsapi_init_with_args (0 also for many failures)
    int exitCode = 0;        // gsapi_exit
    QString output;          // standard output and standard error, in order
    bool timedOut = false;   // the watchdog ended the run
    bool crashed = false;    // the library died (or its process could not be started)
    bool cancelled = false;  // the run was asked to stop before it had finished
    std::chrono::seconds timeLimit{0};

    // True when every call returned 0 (or Ghostscript's normal "quit") and the run was neither
    // ended from outside nor cancelled.
    bool ok() const;
    // The first line that looks like an error ("**** Error", "Error:", ...), trimmed;
    // empty when Ghostscript printed none. When the watchdog ended the run or the library
    // died: a message that says so.
    QString firstErrorLine() const;
};

// What a run may be given besides its vector.
struct GhostscriptRunOptions
{
    // Runs once the run has started.
    std::function<void()> afterInstance;
    // 0: ghostscriptTimeLimit of the size of the files the vector names.
    std::chrono::milliseconds timeLimit{0};
    // Set from any thread: the run stops (Ghostscript's poll callback sees it; a run that does
    // not look is killed after a short grace) and its result says `cancelled`.
    const std::atomic<bool>* cancel = nullptr;
    std::chrono::milliseconds cancelGrace{300};
    // Called as the run goes on, on the calling thread, each time the number of pages the run
    // has written grows (see WrittenPagesWatch).
    std::function<void(int pages)> pagesWritten;
};

// Runs Ghostscript once with `args` (UTF-8 elements, the first one "gs"), in a child process:
// gsapi_new_instance, gsapi_set_arg_encoding(UTF-8), gsapi_init_with_args (only when the
// encoding was accepted), gsapi_exit, gsapi_delete_instance. Nothing reaches the terminal: the
// instance's standard input is empty and its output is collected into the result.
// `afterInstance` runs once the run has started.
//
// Confinement added to every run, right after "gs": writing is permitted in the folder of each
// "-sOutputFile=" and in the current run folder only ("--permit-file-write=" with a trailing
// separator; the vectors carry "-dSAFER" themselves). A watchdog kills a run that goes on past
// `timeLimit` (0: ghostscriptTimeLimit of the size of the files the vector names).
//
// Runs go through GhostscriptRunner::instance(), which tests replace; several runs may go on
// at once from different threads, each in a process and a Ghostscript instance of its own.
GhostscriptResult runGhostscript(const std::vector<std::string>& args,
                                 const GhostscriptRunOptions& options);
GhostscriptResult runGhostscript(const std::vector<std::string>& args,
                                 const std::function<void()>& afterInstance = {},
                                 std::chrono::milliseconds timeLimit = {});

// The real run, in a child process (what runGhostscript does unless a test stands in).
GhostscriptResult runGhostscriptInChild(const std::vector<std::string>& args,
                                        const GhostscriptRunOptions& options);

// Who carries out runGhostscript: the library in a child process, or a test's stand-in (which
// can finish runs in a chosen order, fail one, or hold one until it is released, and hand the
// rest to runGhostscriptInChild). Called from several threads at once.
class GhostscriptRunner : public Replaceable<GhostscriptRunner>
{
public:
    virtual ~GhostscriptRunner() = default;
    virtual GhostscriptResult run(const std::vector<std::string>& args,
                                  const GhostscriptRunOptions& options);
    static GhostscriptRunner& instance();
};

// How long a run may take for inputs of `inputBytes` bytes together: five minutes, plus five
// minutes for each started mebibyte. Enough for a slow machine rendering a long document,
// and an end for a run that loops.
std::chrono::seconds ghostscriptTimeLimit(qint64 inputBytes);

// The confinement arguments runGhostscript adds to `args` (see above).
std::vector<std::string> ghostscriptPermitArgs(const std::vector<std::string>& args);

// "-sOutputFile=" followed by `path` with every "%" doubled, so that Ghostscript does not read
// a "%" of a folder or file name as a page-number format.
std::string gsOutputFileArg(const QString& path);

// "-sOutputFile=" followed by `folderPrefix` with its "%" doubled and then `pattern` as given
// (a job's own page-number format such as "%05d.jpg").
std::string gsOutputFilePatternArg(const QString& folderPrefix, const QString& pattern);

// Ghostscript's version as "10.00.0", from the loaded library.
QString ghostscriptVersion();
