#pragma once
// The validation data a PDF file carries in its document security store.

#include "core/signing/CmsHandles.h"

#include <QByteArray>

#include <vector>

class QPDF;

// The validation data of the document security store (/DSS, its /VRI entries included).
struct DssData
{
    ssl::CertStack certs{sk_X509_new_null()};
    std::vector<ssl::Crl> crls;
    std::vector<QByteArray> ocsps;
};

// Reads the catalog's /DSS: /Certs, /CRLs, /OCSPs and those of its /VRI entries, each stream
// once. Never throws; what does not decode is left out, and past a bound the rest is too.
DssData readDss(QPDF& pdf);
