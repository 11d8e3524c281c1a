#pragma once
// Importing a chain of certification authorities from a ZIP archive of certificate files
// (the archive of all ICP-Brasil authority certificates that ITI publishes): the intermediate
// authorities go to the user's intermediate certificates, which only help to build chains;
// a root is taken only when it is one the program ships.

#include "core/settings/TrustedRoots.h"
#include "core/verification/ShippedTrust.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace TrustedRoots {

struct ChainImport
{
    int intermediatesAdded = 0;
    int rootsAdded = 0;
    int alreadyPresent = 0; // already among the user's or the shipped certificates
    QStringList ignored;    // archive entries not taken: name and why (Portuguese)
};

// Reads `zipPath` and adds each certificate of an authority (CA) that is not self-signed to
// `intermediates` (a file named after its SHA-256), and each self-signed one whose SHA-256 is
// that of a root in `shipped` to `roots`; every other entry is listed in `ignored`. Returns
// nullopt, with the Portuguese reason in `erro`, when the file is not a ZIP archive, holds
// no certificate of an authority, or the folders cannot be written.
std::optional<ChainImport> importChain(const QString& zipPath, QString* erro = nullptr,
                                       const QString& intermediates = intermediateFolder(),
                                       const QString& roots = folder(),
                                       const QString& shipped = ShippedTrust::folder());

} // namespace TrustedRoots
