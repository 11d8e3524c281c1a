#pragma once
// What every Ghostscript job does around its runs: inputs checked before, the output
// checked after, a failed output removed, a temporary name until the output is complete.

#include "core/jobs/JobReport.h"
#include "core/ghostscript/GhostscriptRun.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Inspects each input with the PDF library; appends a failure for each one that is locked,
// damaged or missing. Returns the total page count of the good ones, or -1 when any failed.
int checkPdfInputs(const QStringList& files, JobReport& report);

struct GsOutcome
{
    bool ok = false;
    int pages = 0;  // pages of the written output
    QString reason; // why it failed (Portuguese, or Ghostscript's first error line)
};

// Runs Ghostscript with the vector `buildArgs` gives for a temporary output path beside
// `finalPath`, checks the output (it exists, the PDF library opens it, it has
// `expectedPages` pages, or at least one when that is 0) and moves it into place, replacing
// an existing file. On failure nothing is left behind and an existing file is untouched.
GsOutcome runGhostscriptToPdf(
    const std::function<std::vector<std::string>(const QString& tempOut)>& buildArgs,
    const QString& finalPath, int expectedPages, const std::function<void()>& afterInstance = {});

// The reason for a failed run whose output is missing or unusable.
QString ghostscriptFailureReason(const GhostscriptResult& result, bool outputExists);

// Whether the file's first bytes are "%PDF-". Ghostscript picks its interpreter from the first
// bytes: a file that starts with anything else (PostScript with a PDF behind it, junk before
// the header) would run as a PostScript program, while the PDF library reads the PDF in it.
bool startsAsPdf(const QString& path);

// The files Ghostscript reads in place of a job's PDF inputs. An input that starts as a PDF is
// given as it is; any other input that the PDF library reads is rewritten by it into a private
// folder inside the run folder, and that copy (which starts as a PDF) is given instead. The
// copies go when this object goes.
class GhostscriptInputs
{
public:
    // The file for `input`, or "" when the PDF library cannot rewrite it (`reason` says why).
    QString forInput(const QString& input, QString& reason);

private:
    std::unique_ptr<QTemporaryDir> copies_;
    int count_ = 0;
};

// Converts a list of paths to UTF-8 vector elements.
std::vector<std::string> utf8Args(const QStringList& items);
