#pragma once
// Test material made on the spot: small PDFs, locked and damaged copies, and the real
// command-line tools (qpdf, pdfinfo, pdftotext, ...) used to judge outputs.

#include "QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace fixtures {

// Writes a valid PDF of `pages` A4 pages; page i (from 1) shows the text "<label> pagina <i>".
// `padding` bytes of incompressible data per page make files of a wanted size.
void makePdf(const QString& path, int pages, const QString& label = QStringLiteral("Doc"),
             int paddingPerPage = 0);

// Copies `plain` to `locked` encrypted by qpdf with AES-256 and the given user password.
void makeLockedPdf(const QString& plain, const QString& locked,
                   const QString& userPassword = QStringLiteral("segredo123"));

// Writes a file that starts like a PDF and is cut off after `bytes` bytes of a real one.
void makeTruncatedPdf(const QString& source, const QString& target, qint64 bytes);

// Writes `data` to `path` (creating folders), failing the test on error.
void writeFile(const QString& path, const QByteArray& data);

struct ToolResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to the end (2 min at most) and returns its exit code and output.
ToolResult runTool(const QString& program, const QStringList& args,
                   const QByteArray& stdinData = {}, const QStringList& extraEnv = {});

// Page count according to pdfinfo (-1 when pdfinfo cannot read the file).
int pdfinfoPages(const QString& path, const QString& password = {});

// Text of the whole file (or one page) according to pdftotext.
QString pdfText(const QString& path, int page = 0, const QString& password = {});

// True when `qpdf --check` accepts the file.
bool qpdfCheck(const QString& path, const QString& password = {});

// Path of a built program (zolvane, zolvane-cli) in the build's bin folder.
QString binPath(const QString& name);

// Writes the ZIP archive `zip` holding `files`, each under its own name without folders, with
// the zip program; `options` such as "-0" (stored, not deflated) or "-P" and a password.
// Fails the test when zip fails.
void makeZip(const QString& zip, const QStringList& files, const QStringList& options = {});

} // namespace fixtures
