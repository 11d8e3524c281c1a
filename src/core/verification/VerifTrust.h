#pragma once
// Whether a signer's certificate is trusted at the signing time: its chain to the trust
// anchors (OpenSSL's chain verification), its key usage and the revocation data the document
// carries. And who the certificate names.

#include "core/verification/SignatureResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

class TrustStore;
typedef struct x509_st X509;
typedef struct X509_crl_st X509_CRL;
struct stack_st_X509;

struct TrustCheck
{
    enum class Outcome
    {
        Trusted,         // the chain reaches a trusted root and every check passed
        NoTrustedRoot,   // no chain to a trusted root (self-signed, unknown issuer, ...)
        OutsideValidity, // a certificate of the chain was expired or not yet valid
        NotForSigning,   // the signer's key usage allows neither signatures nor
                         // non-repudiation, or a time-stamp's signer is no time-stamp
                         // authority
        Revoked          // the signer's certificate (or its issuer's) was revoked before `at`
    };
    Outcome outcome = Outcome::NoTrustedRoot;
    QString reason;      // why it is not trusted (Portuguese); empty when trusted
    QString trustReason; // the line shown with the certificate: the root reached, or `reason`
    bool reachesTrustedRoot = false;
    bool revocationChecked = false; // embedded CRL or OCSP data covered the signer at `at`
    // The data shows the signer's certificate (or one of its chain) revoked after `at`: the
    // verdict holds only when `at` is proven (Portuguese reason for when it is not).
    QString revokedAfter;
};

// Revocation data found with the signature: CRLs (not owned) and DER OCSP responses.
struct RevocationData
{
    std::vector<X509_CRL*> crls;
    std::vector<QByteArray> ocsps;
};

// Who signed what is judged: a document or a time-stamp token.
enum class SignerRole
{
    Signer,
    TimeStampAuthority, // its certificate must allow time-stamping (extended key usage)
};

// Judges `signer` at `at` (UTC; the current time when invalid): builds its chain from
// `untrusted` (the certificates of the CMS and the document's /DSS; may be null), the
// intermediates of `store` and its anchors, each issuer chosen by its key identifier (two
// authorities may share a name), checks it with OpenSSL (signatures, CA constraints, validity
// at `at`; a root that has expired since counts only when `timeProven`, that is when a
// time-stamp proves that `at` is inside its life),
// then the signer's key usage (digitalSignature or nonRepudiation when the extension is
// present) and, for a time-stamp authority, its extended key usage (timeStamping), then
// revocation: a CRL signed by the certificate's issuer or an OCSP response
// signed by the issuer or its delegated responder, issued for a time that includes `at`.
// Without usable data revocation is simply not checked.
TrustCheck checkTrust(const TrustStore& store, X509* signer, stack_st_X509* untrusted,
                      const RevocationData& revocation, const QDateTime& at,
                      SignerRole role = SignerRole::Signer, bool timeProven = false);

// What `cert` says about its holder: the subject's common name, the CPF (ICP-Brasil otherName
// 2.16.76.1.3.1: the 11 digits after the 8-digit birth date) or CNPJ (2.16.76.1.3.3: 14
// digits) of its subjectAltName, the issuer's common name, the validity dates and whether it
// carries a certificate policy under 2.16.76.1.2 (ICP-Brasil). Trust fields are left alone.
void readIdentity(X509* cert, SignerCertificate& out);
