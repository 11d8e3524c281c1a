#pragma once
// The root certificates the user trusts besides the system's: certificate files (PEM or DER)
// kept in a folder of their own inside the configuration folder. The settings window lists,
// adds and removes them; the verification trusts them, with the system store and the files
// given on the command line.

#include "core/verification/TrustAnchors.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace TrustedRoots {

// One certificate file of the folder (described by its first certificate).
struct Root
{
    QString path;        // the file in the folder
    QString subjectName; // subject common name (the whole subject when it has none)
    QDateTime notBefore; // UTC
    QDateTime notAfter;  // UTC
    QByteArray der;      // the first certificate, DER
};

// The user's roots folder: "certificados-raiz/" in the configuration folder (with a trailing
// separator). It may not exist yet.
QString folder();

// Reads the first certificate of a file in PEM or DER form. Returns nullopt with the
// Portuguese reason in `erro` when the file cannot be read or holds no certificate.
std::optional<Root> read(const QString& path, QString* erro = nullptr);

// The certificate files of `dir` (.crt, .cer, .pem in any letter case) that hold a
// certificate, ordered by subject name; files that hold none are left out.
QList<Root> list(const QString& dir = folder());

// Copies certificate file `file` into `dir` (created when missing), keeping its name (a
// number is added when another file has it). Refuses, with the Portuguese reason in `erro`,
// a file that is not a certificate, one whose name does not end in .crt, .cer or .pem and a
// certificate that is already in the folder. Returns the new file's path, or empty.
QString add(const QString& file, QString* erro = nullptr, const QString& dir = folder());

// Removes one file of the folder. False with the reason in `erro` when it could not be
// removed.
bool remove(const QString& path, QString* erro = nullptr);

// The anchors of a verification pass: the system store, the user's roots folder and `files`.
TrustAnchors anchors(const QStringList& files = {}, const QString& dir = folder());

} // namespace TrustedRoots
