#pragma once
// Finding the PKCS#11 module that gives access to the user's token, with no setting:
// the p11-kit proxy first (it aggregates every module the system registers), then OpenSC.

#include <QString>
#include <QStringList>

// Candidate module paths in the order they are tried.
QStringList pkcs11ModuleCandidates();

// The first candidate that exists, or "" when none is installed.
QString findPkcs11Module();
