#pragma once
// The trust data that comes with the program: the ICP-Brasil and gov.br root certificates
// (roots/, one group each, by the file name's prefix) and common intermediate certificates
// (intermediates/), in a folder "trust" beside the executable (a portable copy, and the build
// tree) or in share/zolvane/trust of the installation.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace ShippedTrust {

// A group of shipped roots that the user may stop trusting.
struct Group
{
    QString id;         // as TrustAnchors::disabledGroups names it
    QString caption;    // as the settings window shows it
    QString filePrefix; // the file names of its roots begin with it
};

// The groups, in the order the settings window shows them: "ICP-Brasil", "gov.br".
const QList<Group>& groups();

// The group of a root file (by its name), or null when it belongs to none.
const Group* groupOfFile(const QString& fileName);

// The shipped folder for a program in `programFolder` (with a trailing separator): its own
// "trust/" when it has one, else "../share/zolvane/trust/"; empty when neither holds roots/.
QString folderFor(const QString& programFolder);
// The same for the running program.
QString folder();

// One shipped certificate file.
struct Entry
{
    QString path;
    bool root = false;
    QString group;       // the group's id (roots only; empty when the name fits none)
    QString subjectName; // empty when the file could not be read
    QDateTime notBefore; // UTC
    QDateTime notAfter;  // UTC
    QByteArray sha256;   // of the DER certificate, lower-case hex
    QByteArray der;
    // Why it cannot be used (Portuguese), empty when it can: a file that holds no certificate,
    // or a key type this system's OpenSSL does not know.
    QString problem;
};

// The certificates of `folder`: roots/ then intermediates/, each by file name (.pem, .crt,
// .cer). Files that cannot be used are listed with their problem, not left out.
QList<Entry> list(const QString& folder = ShippedTrust::folder());

} // namespace ShippedTrust
