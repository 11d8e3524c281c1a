#pragma once
// The second step of a signature: the new and changed PDF objects of the update. The
// signature dictionary with room for its value, the field with its widget, the appearance
// with its font and image, the page's annotations, the form, and the trailer that continues
// the document one revision on.

#include "core/pdf/PdfUpdateText.h"
#include "core/signing/SignaturePlan.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

// The update, ready to be written after the input.
struct SignatureUpdate
{
    PdfUpdateBuilder builder;
    qsizetype rangeAt = 0;    // where /ByteRange's array starts, within the update
    qsizetype contentsAt = 0; // where the "<" that opens /Contents is, within the update
    qsizetype hexLength = 0;  // the hexadecimal digits between "<" and ">"
};

// What the objects are written for.
struct SignatureTarget
{
    QPDF* pdf = nullptr;           // the document (its trailer is carried on)
    const QByteArray* jpeg;        // the stamp's JPEG
    const PdfObjectCipher* cipher; // the document's encryption, for strings and streams
    qint64 base = 0;               // the offset of the update's first byte in the output
    qint64 prevXref = 0;           // the offset of the last cross-reference section
    bool streamXref = false;       // that section is a stream: the update ends with one too
    QDateTime when;                // the signing time (/M)
};

// Writes the objects `plan` describes into an update, with /ByteRange and /Contents as
// placeholders of their final size, and ends it with its cross-reference section and
// trailer. Throws when one object would be written twice, or on qpdf's exceptions.
SignatureUpdate buildSignatureObjects(const SignaturePlan& plan, const SignatureTarget& target);

// The parts of the update other writers share (a document time-stamp, a DSS update). The
// page's annotations and the form get the widget `plan.widgetObj` (the page, the annotations
// array, the form or the catalog rewritten, each once); and the update ends with the trailer
// of the same document, one revision on (/Size `plan.nextObj`, /Root `plan.root`), in a table
// or in a stream like the section before it.
void addFieldToPageAndForm(const SignaturePlan& plan, const PdfObjectText& text,
                           PdfUpdateBuilder& upd);
void finishUpdate(const SignaturePlan& plan, const SignatureTarget& target, PdfUpdateBuilder& upd);

// The /ByteRange value written until the final one is known, padded to its size.
const QByteArray& byteRangePlaceholder();

// Puts the final /ByteRange into the update: everything from the start of the output but the
// hexadecimal string of /Contents. False when the numbers do not fit their placeholder (a
// file beyond 10 GB).
bool setByteRange(SignatureUpdate& update);
