#pragma once
// The signature value of a PDF signature: a DER detached CMS SignedData (CAdES, as
// /ETSI.CAdES.detached wants it) over a SHA-256 digest, with the signed attributes contentType,
// messageDigest and signingCertificateV2 and no signingTime, signed with the token's key
// (RSA PKCS#1 v1.5, or ECDSA for an elliptic-curve key), carrying the signer's certificate and
// its chain.

#include "core/signing/CmsHandles.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct CmsOutcome
{
    QByteArray der; // the ContentInfo, DER
    QString error;  // English diagnostic when der is empty

    bool ok() const { return !der.isEmpty(); }
};

// Signs `sha256` (the 32-byte digest of the signed byte ranges) with `key`, which belongs to
// `signer`; `chain` holds the issuers to include. The signature is checked against the
// certificate before it is returned. With `dryRun` the key is not used: the signature value is
// zeros of the key's maximum signature size, which gives the largest size the real CMS can have.
CmsOutcome makeDetachedCms(const QByteArray& sha256, X509* signer,
                           const std::vector<ssl::Cert>& chain, EVP_PKEY* key, bool dryRun = false);
