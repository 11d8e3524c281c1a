#pragma once
// The signature value of a PDF signature: a DER detached CMS SignedData (CAdES, as
// /ETSI.CAdES.detached wants it) over a SHA-256 digest, with the signed attributes contentType,
// messageDigest, signingCertificateV2 and, when a policy is named, signature-policy-identifier
// (never signingTime: /M carries the claimed time), signed with the token's key (RSA PKCS#1
// v1.5, or ECDSA for an elliptic-curve key), carrying the signer's certificate and its chain.
// Afterwards a time-stamp token over the signature value can be added as the unsigned
// attribute signature-time-stamp.

#include "core/signing/CmsHandles.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct SignaturePolicy;

struct CmsOutcome
{
    QByteArray der; // the ContentInfo, DER
    QString error;  // English diagnostic when der is empty

    bool ok() const { return !der.isEmpty(); }
};

// Signs `sha256` (the 32-byte digest of the signed byte ranges) with `key`, which belongs to
// `signer`; `chain` holds the issuers to include; `policy`, when given, is named in the
// signature-policy-identifier attribute (its OID, its hash with the algorithm, its URI as an
// sp-uri qualifier). The signature is checked against the certificate before it is returned.
// With `dryRun` the key is not used: the signature value is zeros of the key's maximum
// signature size, which gives the largest size the real CMS can have.
CmsOutcome makeDetachedCms(const QByteArray& sha256, X509* signer,
                           const std::vector<ssl::Cert>& chain, EVP_PKEY* key,
                           const SignaturePolicy* policy = nullptr, bool dryRun = false);

// The signature value (the SignerInfo's signature OCTET STRING's bytes) of the one signer of
// the DER CMS `cms`; empty when it does not parse or holds another number of signers.
QByteArray cmsSignatureValue(const QByteArray& cms);

// `cms` with the DER TimeStampToken `token` added to its one signer as the unsigned attribute
// signature-time-stamp (1.2.840.113549.1.9.16.2.14). The signed part is left as it was.
CmsOutcome addSignatureTimestamp(const QByteArray& cms, const QByteArray& token);
