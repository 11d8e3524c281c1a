#pragma once
// The page run of a split: every page of the input as a PDF file of its own in the work folder.
// The pages are cut into as many ranges as runs go side by side (runsAtOnce), one Ghostscript
// run per range. Without PDF/A each run writes a file per page, named after the input's page
// once the run has ended. With PDF/A each run converts its range into one file (Ghostscript
// 10.0 can crash converting to PDF/A into a file per page) and the page files are cut from the
// range files by qpdf, which keeps them for the parts of several pages.

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

class PartWriter;

// The page run's vector for pages `primeira` to `ultima` of `inputFile`: "gs",
// "-sDEVICE=pdfwrite", "-dBATCH", "-dSAFER", "-dNOPAUSE", "-dQUIET", [the dummy
// "-sPDFPassword= ! "], "-dFirstPage=" + primeira, "-dLastPage=" + ultima, [PDF/A:
// "-dPDFA=2", "-dPDFACompatibilityPolicy=1", the colour and profile options],
// "-sOutputFile=" + prefixo + "%05d.pdf" (Ghostscript counts the range's pages from 1; with
// PDF/A one file: prefixo + "faixa.pdf"), [PDF/A: the definition file], inputFile. `senhaFicticia`
// false leaves the password out (Ghostscript crashes on a wrong password for an AES-256 file, even
// one that opens without a password).
std::vector<std::string> vetorPaginas(const QString& inputFile, const QString& prefixo,
                                      int primeira, int ultima, bool senhaFicticia = true,
                                      const QString& pdfaDefinition = QString());

// The ranges of `total` pages for `runs` runs: consecutive, as even as they can be, none
// empty; {first, last} pairs from 1.
std::vector<std::pair<int, int>> faixasDePaginas(int total, int runs);

struct PageRunRequest
{
    QString inputFile; // what Ghostscript reads
    int pages = 0;     // the input's page count
    QString diretorio; // the work folder
    QString chave;     // the run key
    bool senhaFicticia = true;
    QString pdfaDefinition; // PDF/A page files when given
    const std::atomic<bool>* cancel = nullptr;
    // Called on the calling thread: once the first run has started, and as the number of pages
    // written grows (never going down).
    std::function<void()> started;
    std::function<void(int pages)> pagesWritten;
};

struct PageRunResult
{
    bool cancelled = false;
    int pageFiles = 0;  // page files named after their pages (complete ranges only)
    QString firstError; // the first error line of a run that failed ("" when none said one)
    bool runFailed = false;

    bool complete(int pages) const { return !cancelled && !runFailed && pageFiles == pages; }
};

// Runs the page run; on the calling thread when one run at a time goes, otherwise one thread
// per range while the calling thread reports the progress. With PDF/A, `writer` is given the
// range files and cuts the page files from them.
PageRunResult runPageFiles(const PageRunRequest& request, PartWriter& writer);
