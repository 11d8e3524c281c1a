#pragma once
// Opening a PDF file to learn whether it needs a password and how many pages it has (qpdf).

#include <QString>

#include <functional>

class QPDF;

enum class PdfState
{
    Ok,      // opens without a password and its pages can be read
    Locked,  // needs a user (opening) password
    Damaged, // not a PDF, 0 bytes, truncated, or its page tree cannot be read
    Missing, // no such file, or it cannot be read at all
};

struct PdfInfo
{
    PdfState state = PdfState::Missing;
    int pages = 0;          // 0 unless state is Ok
    bool encrypted = false; // opens without a password but is encrypted (owner password only)
    QString detail;         // the library's own message when the file did not open

    bool ok() const { return state == PdfState::Ok; }
};

// Opens the file once, through a memory map, with an empty password and reads its page count.
// Never throws. Owner-password-only files open. The count comes from the page tree's structure
// (each node's /Count checked against the pages found under it, the pages told apart from
// inner nodes by their text where the file stores them plainly), else from walking every page.
// A file qpdf reads only by repairing it is Ok when the pages found agree with the root's
// /Count, Damaged otherwise (a cut-off file whose repair lost pages): a count is never a guess.
PdfInfo inspectPdf(const QString& path);

// Reads a PDF that `open` loads into a fresh qpdf document; never throws. `strict` is the
// check of a file the program has written: a file qpdf can only read by repairing it is
// Damaged, and every page is counted instead of trusting /Count. Not strict: as inspectPdf.
PdfInfo inspectWith(const std::function<void(QPDF&)>& open, bool strict);

// True when the PDF file cannot be opened without a password, or cannot be opened at all.
bool verificaExistenciaBloqueio(const QString& NomeArquivoPDF);

// The number of pages, or 0 when the file is locked or cannot be opened.
int TotalPaginasPDF(const QString& NomeArquivoPDF);

// The Portuguese reason shown for a file in this state ("arquivo bloqueado por senha", ...);
// empty for Ok.
QString pdfStateReason(PdfState state);
