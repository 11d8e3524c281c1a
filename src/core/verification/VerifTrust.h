#pragma once
// Whether a signer's certificate is trusted at the signing time: its chain to the trust
// anchors (OpenSSL's chain verification), its key usage and the revocation data the document
// carries. And who the certificate names.

#include "core/signing/CmsHandles.h"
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
        OutsideValidity, // a certificate of the chain was expired or not yet valid at the
                         // time judged, and nothing proves the signature older than that
        NotYetValid,     // the proof of existence is older than the signer's certificate
        NotForSigning,   // the signer's key usage allows neither signatures nor
                         // non-repudiation, or a time-stamp's signer is no time-stamp
                         // authority
        Revoked          // the signer's certificate (or one of its chain) was revoked at or
                         // before the time judged: nothing proves the signature older
    };
    Outcome outcome = Outcome::NoTrustedRoot;
    QString reason;      // why it is not trusted (Portuguese); empty when trusted
    QString trustReason; // the line shown with the certificate: the root reached, or `reason`
    QString hint;        // what would settle it (Portuguese); empty when trusted
    bool reachesTrustedRoot = false;
    bool revocationChecked = false; // embedded CRL or OCSP data covered the signer at the
                                    // time judged
    // What that data said about the signer's certificate, and which data said it.
    RevocationFinding signerRevocation;
    // Every certificate of the chain below its top had data that gave its status at the time
    // judged (the chain's revocation could be judged without the network).
    bool chainRevocationComplete = false;
    ssl::CertStack chain; // the chain built, the signer first (empty when none was built)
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

// Judges `signer` at `proof`, the time a proof of existence gives (UTC; when invalid, nothing
// proves the time and the signer is judged at the current time): builds its chain from
// `untrusted` (the certificates of the CMS and the document's /DSS; may be null), the
// intermediates of `store` and its anchors, each issuer chosen by its key identifier (two
// authorities may share a name), checks it with OpenSSL (signatures, CA constraints, validity
// at the time judged: an expired root vouches only for a time that a time-stamp proves),
// then the signer's key usage (digitalSignature or nonRepudiation when the extension is
// present) and, for a time-stamp authority, its extended key usage (timeStamping), then
// revocation: a CRL signed by the certificate's issuer or an OCSP response
// signed by the issuer or its delegated responder, issued for a time that includes the time
// judged. Without usable data revocation is simply not checked. A certificate expired or
// revoked at the time judged is OutsideValidity or Revoked (the signature may be older, but
// nothing proves it); a signer's certificate that starts after `proof` is NotYetValid.
TrustCheck checkTrust(const TrustStore& store, X509* signer, stack_st_X509* untrusted,
                      const RevocationData& revocation, const QDateTime& proof,
                      SignerRole role = SignerRole::Signer);

// What `cert` says about its holder: the subject's common name, the CPF (ICP-Brasil otherName
// 2.16.76.1.3.1: the 11 digits after the 8-digit birth date) or CNPJ (2.16.76.1.3.3: 14
// digits) of its subjectAltName, the issuer's common name, the validity dates and whether it
// carries a certificate policy under 2.16.76.1.2 (ICP-Brasil). Trust fields are left alone.
void readIdentity(X509* cert, SignerCertificate& out);
