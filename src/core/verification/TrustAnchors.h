#pragma once
// The roots a signer's certificate chain may end in: the system's CA store, the shipped
// ICP-Brasil and gov.br roots (by group), the folder of roots the user added in the settings
// window and the files given on the command line; and the intermediate certificates that
// only help to build chains (the shipped ones and those the user imported).

#include <QString>
#include <QStringList>

struct TrustAnchors
{
    bool useSystemStore = true;
    QStringList folders; // every .crt/.cer/.pem inside (PEM or DER)
    QStringList files;   // single certificate files (PEM or DER; a PEM file may hold several)
    // The shipped trust data (see ShippedTrust); empty: none.
    QString shippedFolder;
    // Shipped groups whose roots are not trusted (ShippedTrust::Group::id).
    QStringList disabledGroups;
    // Folders of intermediate certificates the user imported: never anchors.
    QStringList intermediateFolders;
};
