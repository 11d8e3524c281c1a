#pragma once
// What the long-term updates share: a signed file opened to have one more incremental update
// appended (its bytes, qpdf's reading, where its last cross-reference section is and its
// form), and the new file written from those bytes and the update.

#include "core/pdf/PdfUpdateText.h"
#include "core/signing/SignaturePlan.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct UpdateSource
{
    QByteArray bytes;               // the whole file
    std::unique_ptr<OpenedPdf> pdf; // qpdf's reading of it
    std::optional<PdfObjectCipher> cipher;
    qint64 prevXref = 0;     // the offset its last startxref names
    bool streamXref = false; // that section is a stream
    qint64 base = 0;         // where the update's first byte goes
    int nextObj = 1;         // the first object number not in use

    // The bytes the update goes after: the file, and an end of line when it lacks one.
    QByteArray head() const;
};

// Reads `path` for an update. Nothing (and `error` set, in Portuguese) when it cannot be read,
// is not a PDF, its encryption cannot be reproduced or its last startxref is unusable.
std::optional<UpdateSource> openUpdateSource(const QString& path, QString& error);

// Writes `bytes` into the new file `path` (it must not exist) and forces them to the disk.
// False (and `error` set, in Portuguese) when it cannot.
bool writeNewFile(const QString& path, const QByteArray& bytes, QString& error);

// "n g R".
QByteArray pdfRef(int objid, int gen = 0);
