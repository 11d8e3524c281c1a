#pragma once
// Checking a PDF file the program has just written, before it replaces anything.

#include "core/pdf/PdfInspection.h"

#include <QByteArray>
#include <QString>

// Like inspectPdf, but stricter: a file that qpdf can only read by repairing it (a truncated
// write, a missing cross-reference table or trailer) is Damaged, because a complete output
// never needs repair, and so is one whose cross-reference table points past its end. The page
// count is the page tree's /Count when the tree is flat and its /Kids agree with it (what a PDF
// writer produces); any other tree is walked page by page, and a walk that needed repair, or
// found another number of pages than the root's /Count, makes the file Damaged too.
PdfInfo inspectWrittenPdf(const QString& path);

// As inspectWrittenPdf, and every object of the file is parsed and every page walked as well:
// Ok only for a file no reader has to mend in any way (a stream whose /Length is wrong, an
// object not where the cross-reference table says, a page listed twice), which can be handed
// on as it is.
PdfInfo inspectPristinePdf(const QString& path);

// The same check for a PDF held in memory.
PdfInfo inspectWrittenPdf(const QByteArray& bytes);
