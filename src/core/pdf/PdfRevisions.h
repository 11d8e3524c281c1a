#pragma once
// Where the revisions of a PDF file end: the cross-reference offset its last startxref names,
// and the end of each revision (after each "%%EOF" and its end of line). Works on the raw
// bytes, so it sees what other readers see before any repair.

#include <QByteArray>
#include <QString>

#include <optional>

// The offset the file's last "startxref" keyword names, when it points inside the file at a
// cross-reference table ("xref") or at an object ("n g obj", a cross-reference stream).
// Nothing when the tail has no usable startxref (a damaged file).
std::optional<qint64> lastStartXref(const QString& path);
std::optional<qint64> lastStartXrefIn(const QByteArray& tail, qint64 tailOffset,
                                      const QByteArray& atTarget);

// True when the cross-reference section at `offset` of the file is a stream ("n g obj")
// rather than a table ("xref").
bool xrefSectionIsStream(const QString& path, qint64 offset);
