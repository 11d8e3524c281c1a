#pragma once
// What a Ghostscript rewrite leaves behind, carried over from the inputs with qpdf: bookmarks
// (outlines), named destinations, attachments (/EmbeddedFiles and file-attachment
// annotations), links and the other annotations, form fields (/AcroForm) and the document
// metadata (Info and XMP), with every page reference moved to the page it became in the
// output. Active content (JavaScript, /Launch, actions run on opening or by an event) is never
// carried; what was left out is named in the result.
//
// With PDF/A, Ghostscript draws the form fields into the pages (their appearance becomes
// fixed content with embedded fonts, as PDF/A wants) and keeps the metadata it wrote; an
// attachment that is not itself PDF/A-1 or PDF/A-2 is left out (PDF/A-2 allows no other).

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// One input of the rewrite.
struct CarriedSource
{
    QString path;  // the PDF as read (for a locked input, its readable copy)
    QString title; // a top-level bookmark holding this input's own outline ("": none)
    // Page i (from 0) of the input became page outputPages[i] (from 0) of the output; -1: it is
    // not in the output. Pages past the end are not in the output either.
    std::vector<int> outputPages;
};

// The sources of a merge: each input with its page count, in output order, each under a
// bookmark with its file name.
std::vector<CarriedSource> mergedSources(const QStringList& paths, const std::vector<int>& pages);

// One input whose pages first..last (from 0) became the output's pages, in order.
CarriedSource pageRangeSource(const QString& path, int first, int last);

struct CarryResult
{
    QStringList attachmentsNotPdfA; // attachments left out of a PDF/A output (file names)
    QStringList fieldsFlattened;    // PDF/A: form fields now drawn as fixed content (names)
    QStringList activeContent;      // kinds of active content left out ("JavaScript", ...)
    // Set when nothing could be carried (the written file is then left as Ghostscript wrote
    // it): the library's own words, for the log and the details.
    QString failure;
    // Whether the file was rewritten.
    bool rewritten = false;
};

// The options a Ghostscript vector needs for the carrying: without PDF/A
// "-dShowAnnots=false" (the annotations and form fields are carried as they are instead of
// being drawn into the pages).
std::vector<std::string> carryGhostscriptOptions(bool pdfa);

// Carries the structure of `sources` onto `written` (Ghostscript's output), rewriting it in
// place; what Ghostscript made of the same things is replaced. A file with nothing to carry or
// to remove is left untouched. `pdfa`: `written` is PDF/A-2 and stays so.
CarryResult carryStructure(const std::vector<CarriedSource>& sources, const QString& written,
                           bool pdfa);
