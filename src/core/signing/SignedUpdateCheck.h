#pragma once
// The check of a signed file: the update appended after the input, judged against the input
// already read, without reading the whole file again. The bytes before the update are the
// input's own (copied and hashed as they were read), so what is checked is the update: it
// ends the file, startxref names its cross-reference section and /Prev the input's, every
// object it lists stands at its offset and parses, the signature dictionary's /ByteRange and
// /Contents are where they should be, and the field, its page and the form hold together.

#include <QString>

class QPDF;

// What the update was written after.
struct UpdateOrigin
{
    QPDF* input = nullptr; // the document read before signing (its objects and table)
    qint64 base = 0;       // the offset of the update's first byte in the output
    qint64 prevXref = 0;   // the input's last cross-reference offset: the update's /Prev
    // The input is read only by qpdf's repair (an already signed file kept as it is): the output
    // is read the same way.
    bool inputRepaired = false;
};

// Checks the file at `outPath` as the input of `origin` followed by one signature update.
// Returns the object number of the new signature dictionary, or 0 (and `error` set) when the
// file does not hold together as described above. Never throws.
int checkSignedUpdate(const UpdateOrigin& origin, const QString& outPath, QString& error);
