#pragma once
// A step of a signature: the input's bytes and the update written into the output file,
// hashing what the signature covers. (The CMS over that digest is CmsSigner's, the check of the
// written file SignedUpdateCheck's.)

#include "core/signing/CmsHandles.h"
#include "core/signing/SignatureObjects.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>
#include <vector>

// Where the update goes after an input: its length, and whether an end of line must come
// first (the input does not end with one).
struct UpdateBase
{
    qint64 inputSize = 0;
    bool needEol = false;

    qint64 offset() const { return inputSize + (needEol ? 1 : 0); }
};

// The update base of the file `input` (opened for reading). Reads its last byte.
UpdateBase updateBaseOf(QFile& input);

// Writes `input` (from its start) and `update` into `output`, an end of line between them when
// `base` says so, and returns the SHA-256 digest of all those bytes but the hexadecimal string
// of /Contents. Nothing (and `error` set) when the input cannot be read in full or the output
// cannot be written.
std::optional<QByteArray> writeSignedCopy(QFile& input, const UpdateBase& base,
                                          const SignatureUpdate& update, QFile& output,
                                          QString& error);
