#pragma once
// The roots a signer's certificate chain may end in: the system's CA store, the folder of
// roots the user added in the settings window and the files given on the command line.

#include <QString>
#include <QStringList>

struct TrustAnchors
{
    bool useSystemStore = true;
    QStringList folders; // every .crt/.cer/.pem inside (PEM or DER)
    QStringList files;   // single certificate files (PEM or DER; a PEM file may hold several)
};
