#pragma once
// Finding the PKCS#11 module that gives access to the user's token, with no setting:
// the p11-kit proxy first (it aggregates every module the system registers), then the
// middleware of the supported token models (SafeNet eToken 5100/5110), then OpenSC.

#include <QString>
#include <QStringList>

// Candidate module paths in the order they are tried: p11-kit's proxy where this system's
// p11-kit puts it, then each module in p11-kit's module folder, this system's multiarch library
// folders and the usual library folders.
QStringList pkcs11ModuleCandidates();

// The candidates that exist on this machine, in the order they are tried.
QStringList installedPkcs11Modules();

// The first candidate that exists, or "" when none is installed.
QString findPkcs11Module();
