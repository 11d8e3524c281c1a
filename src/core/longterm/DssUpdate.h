#pragma once
// The document security store update: one incremental update after a signed file that adds
// validation data to the catalog's /DSS (certificates, OCSP responses and CRLs, each stored
// once, beside what the store already holds) and a /VRI entry per signature. Only the catalog
// is rewritten (with the new /DSS); every earlier byte stays as it was.

#include <QByteArray>
#include <QString>

#include <vector>

struct DssAddition
{
    // DER values; each is stored once, whatever the lists repeat.
    std::vector<QByteArray> certs;
    std::vector<QByteArray> ocsps;
    std::vector<QByteArray> crls;

    // What one signature needs, under the key of its /Contents value.
    struct Vri
    {
        QByteArray contents; // the signature's /Contents value, as the file holds it
        std::vector<QByteArray> certs, ocsps, crls;
    };
    std::vector<Vri> vri;
};

// The /VRI key of a signature: the upper-case hexadecimal SHA-1 of its /Contents value.
QByteArray vriKey(const QByteArray& contents);

// Writes `source` followed by the update into the new file `target`. False (and `error` set,
// in Portuguese) when the source cannot be read as a PDF or the target cannot be written.
bool writeDssUpdate(const QString& source, const DssAddition& addition, const QString& target,
                    QString& error);
