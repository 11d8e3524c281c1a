#pragma once
// What every Ghostscript job does around its runs: inputs checked before, the output
// checked after, a failed output removed, a temporary name until the output is complete; the
// reduction levels; the opening stages and the final run of the single-output jobs.

#include "core/ghostscript/GhostscriptRun.h"
#include "core/jobs/Job.h"
#include "core/pdf/PdfInspection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GsOutcome
{
    bool ok = false;
    bool cancelled = false; // the run was cancelled: nothing was written
    int pages = 0;          // pages of the written output
    QString reason;         // why it failed (Portuguese, or Ghostscript's first error line)
};

// Runs Ghostscript with the vector `buildArgs` gives for a temporary output path beside
// `finalPath`, checks the output (it exists, the PDF library opens it, it has
// `expectedPages` pages, or at least one when that is 0) and moves it into place, replacing
// an existing file. On failure or cancellation nothing is left behind and an existing file is
// untouched. `options` go to the run as they are. `finish`, when given, works on the checked
// temporary output before it is moved into place (it keeps it a complete PDF with the same
// pages).
GsOutcome runGhostscriptToPdf(
    const std::function<std::vector<std::string>(const QString& tempOut)>& buildArgs,
    const QString& finalPath, int expectedPages, const GhostscriptRunOptions& options = {},
    const std::function<void(const QString& tempOut)>& finish = {});

// The reason for a failed run from what Ghostscript printed ("" when it printed no error): a
// full work folder says so; otherwise the Portuguese reason for its error line, with that line
// (and the one that says what it was about) as the detail.
QString motivoGhostscript(const GhostscriptResult& result);

// The reason for a failed run whose output is missing or unusable.
QString ghostscriptFailureReason(const GhostscriptResult& result, bool outputExists);

// Whether the file's first bytes are "%PDF-". Ghostscript picks its interpreter from the first
// bytes: a file that starts with anything else (PostScript with a PDF behind it, junk before
// the header) would run as a PostScript program, while the PDF library reads the PDF in it.
bool startsAsPdf(const QString& path);

class QPDF;

// One input of a Ghostscript job after its one opening by the PDF library.
struct GsInput
{
    PdfInfo info;   // lock state and page count
    QString gsFile; // what Ghostscript reads ("" when the input cannot be used)
    QString reason; // why it cannot be used (Portuguese)

    bool ok() const { return !gsFile.isEmpty(); }
};

// The files Ghostscript reads in place of a job's PDF inputs. An input that starts as a PDF is
// given as it is; any other input that the PDF library reads is rewritten by it into a private
// folder inside the run folder, and that copy (which starts as a PDF) is given instead. The
// copies go when this object goes.
class GhostscriptInputs
{
public:
    // The file for `input`, or "" when the PDF library cannot rewrite it (`reason` says why).
    QString forInput(const QString& input, QString& reason);
    // The same, recording a failure of `failPath` (or `input` when empty) in `report` when the
    // PDF library cannot rewrite it.
    QString forInputOrFail(const QString& input, JobReport& report,
                           const QString& failPath = QString());

    // Opens `input` once with the PDF library: its state and page count (the page tree's
    // /Count where it can be trusted), `inspect` on the opened document (a job reading more of
    // it, such as its permissions) and, for an input that does not start as a PDF, the copy
    // Ghostscript reads, written from the same opened document.
    GsInput open(const QString& input, const std::function<void(QPDF&)>& inspect = {});

private:
    // A path for the next copy ("" when the private folder cannot be made: `reason` says so).
    QString nextCopy(QString& reason);

    std::unique_ptr<QTemporaryDir> copies_;
    int count_ = 0;
};

// Appends the PDF/A-2 options to a Ghostscript vector: "-dPDFA=2", with `compatibility`
// "-dPDFACompatibilityPolicy=1", then the colour and profile options.
void adicionarOpcoesPdfa(std::vector<std::string>& v, bool compatibility = true);

// Converts a list of paths to UTF-8 vector elements.
std::vector<std::string> utf8Args(const QStringList& items);

// The reduction setting: "-dPDFSETTINGS=/default" when `pdfatamanho` is false; with it true,
// "/screen" for 0 ("Alto"), "/ebook" for 1 ("Médio"), "/printer" for 2 ("Baixo"), and no
// argument at all (nullopt) for any other index.
std::optional<std::string> argumentoReducao(bool pdfatamanho, int nivelreducao);

// The items of the reduction level lists, in index order: "Alto", "Médio", "Baixo".
QStringList itensNivelReducao();

// The index of the level called `nome` in any letter case, with or without its accent
// ("alto", "medio", "Médio", ...), or -1.
int indiceNivelReducao(const QString& nome);

// The first progress stages of the merge and image jobs: the description, the 0-100 scale and
// the positions 0, 10 and 30, repainted.
void estagiosIniciais(JobUi& ui, const QString& descricao);

// The one Ghostscript run of the merge and image jobs: writes `outPdf` (checked for
// `expectedPages` pages) with the vector `buildArgs` gives, sets the gauge to 50 right after the
// instance exists, moves it on from 50 towards 95 as the run writes its pages and sets it to 100
// after the run, and records the output or its failure in `report`. A cancelled run writes
// nothing and stops the report as Cancelled with `inputs` pending. `finish` as for
// runGhostscriptToPdf.
void gerarArquivoFinal(
    JobUi& ui, JobReport& report, const QString& outPdf, int expectedPages,
    const std::function<std::vector<std::string>(const QString& tempOut)>& buildArgs,
    const QStringList& inputs = {}, const std::function<void(const QString& tempOut)>& finish = {});

// Stops `report` as cancelled, with `pending` the inputs not finished.
void pararCancelado(JobReport& report, const QStringList& pending);

// The gauge position for `done` of `total` pages on the stretch from `from` to `to`.
int posicaoNoTrecho(int from, int to, int done, int total);
