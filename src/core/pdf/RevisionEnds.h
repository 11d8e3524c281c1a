#pragma once
// Where the revisions of a PDF file end. Each revision (the original file and every
// incremental update after it) closes with "startxref", the offset of its cross-reference
// section and "%%EOF"; a signature covers the bytes up to the end of its own revision.

#include <QtGlobal>
#include <vector>

struct RevisionEnd
{
    qint64 eof = 0;         // just past the "%%EOF" of the revision
    qint64 limit = 0;       // past the end-of-line and blanks that follow it (eof <= limit)
    qint64 startxrefAt = 0; // where its "startxref" keyword starts
    qint64 xref = 0;        // the offset "startxref" gives (where its cross-reference is)
};

// The ends of every revision, in file order. A "%%EOF" counts only where "startxref" and a
// number stand right before it (blanks and line ends between them), so the marker inside a
// stream or a string is not taken for the end of a revision. Reads each byte at most a few
// times; never reads outside `data[0, size)`.
std::vector<RevisionEnd> revisionEnds(const char* data, qint64 size);

// The end of the revision that holds the byte at `offset`: the first revision end past it, or
// nullptr when no revision ends after it.
const RevisionEnd* revisionHolding(const std::vector<RevisionEnd>& ends, qint64 offset);

// True when `data[from, size)` holds only blanks, line ends and NUL bytes (padding that some
// programs leave after the last "%%EOF").
bool onlyPadding(const char* data, qint64 from, qint64 size);

// True when `data[from, size)` holds something a reader that rebuilds a damaged file's
// cross-reference table would take for PDF structure: the keywords "obj", "stream", "xref"
// or "trailer".
bool holdsPdfObjects(const char* data, qint64 from, qint64 size);
