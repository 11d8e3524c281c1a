#pragma once
// One Ghostscript run through the library's call interface, in this process.

#include <QString>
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

    // True when every call returned 0 (or Ghostscript's normal "quit").
    bool ok() const;
    // The first line that looks like an error ("**** Error", "Error:", ...), trimmed;
    // empty when Ghostscript printed none.
    QString firstErrorLine() const;
};

// Runs Ghostscript once with `args` (UTF-8 elements, the first one "gs"):
// gsapi_new_instance, gsapi_set_arg_encoding(UTF-8), gsapi_init_with_args (only when the
// encoding was accepted), gsapi_exit, gsapi_delete_instance. Nothing reaches the terminal: the
// instance's standard input is empty and its output is collected into the result.
// `afterInstance` runs right after the instance was created (or failed to be).
GhostscriptResult runGhostscript(const std::vector<std::string>& args,
                                 const std::function<void()>& afterInstance = {});

// "-sOutputFile=" followed by `path` with every "%" doubled, so that Ghostscript does not read
// a "%" of a folder or file name as a page-number format.
std::string gsOutputFileArg(const QString& path);

// "-sOutputFile=" followed by `folderPrefix` with its "%" doubled and then `pattern` as given
// (a job's own page-number format such as "%05d.jpg").
std::string gsOutputFilePatternArg(const QString& folderPrefix, const QString& pattern);

// Ghostscript's version as "10.00.0", from the loaded library.
QString ghostscriptVersion();
