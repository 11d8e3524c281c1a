#pragma once
// The root certificates the user trusts besides the system's and the shipped ones: certificate
// files (PEM or DER) kept in a folder of their own inside the configuration folder. The
// settings window lists, adds and removes them, and turns the shipped groups on and off; the
// verification trusts them, with the system store, the shipped groups and the files given on
// the command line.

#include "core/verification/TrustAnchors.h"

struct TDadosConfiguracao;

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

// The folder of the intermediate certificates the user imported: "certificados-intermediarios/"
// in the configuration folder (with a trailing separator). They only help to build chains.
QString intermediateFolder();

// The anchors of a verification pass: the system store, the shipped roots of every group not
// in `disabledGroups`, the user's roots folder and `files`; the shipped intermediates and the
// user's.
TrustAnchors anchors(const QStringList& files = {}, const QStringList& disabledGroups = {},
                     const QString& dir = folder());

// The setting of config.ini that turns a shipped group on or off (nullptr for an unknown
// group). Only "0" turns it off: a blank value (a config.ini from before) leaves it on.
QString* groupSetting(TDadosConfiguracao& dados, const QString& group);
const QString* groupSetting(const TDadosConfiguracao& dados, const QString& group);
bool groupTrusted(const TDadosConfiguracao& dados, const QString& group);
// The groups the settings turn off.
QStringList disabledGroups(const TDadosConfiguracao& dados);

} // namespace TrustedRoots
