#pragma once
// Revocation data and issuers' certificates fetched over the network, each answer checked
// before it is believed: an OCSP response (RFC 6960) from the certificate's AIA, else a CRL
// (RFC 5280) from its distribution points; the issuers named by its AIA caIssuers.

#include "core/signing/CmsHandles.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <vector>

struct RevocationOptions
{
    std::chrono::milliseconds timeLimit{15000};
};

struct FetchedStatus
{
    enum class Status
    {
        Good,
        Revoked,
        Unknown
    };
    Status status = Status::Unknown;
    QByteArray ocspResponse; // DER OCSPResponse as received, checked; empty when a CRL was used
    QByteArray crl;          // DER CRL as received, checked; empty when OCSP was used
    std::vector<ssl::Cert> responderCerts; // a delegated OCSP responder's certificate(s), if any
    QDateTime thisUpdate;                  // UTC: the time the status was asserted for
    QDateTime revokedAt;                   // UTC, when Revoked
    QString source;                        // the URL the answer came from
    QString failure; // Portuguese, names the server and what failed; empty when status is Good or
                     // Revoked
    bool known() const { return failure.isEmpty() && status != Status::Unknown; }
};

// OCSP first (AIA id-ad-ocsp, HTTP POST, with a nonce; the answer checked: signed by the issuer or
// a responder the issuer delegated to (id-kp-OCSPSigning), CertID matching, nonce echoed when the
// responder echoes one, fresh), else the CRLs of the certificate's distribution points (HTTP;
// signed by the issuer, nextUpdate not passed).
FetchedStatus fetchRevocationStatus(X509* cert, X509* issuer, const RevocationOptions& options);

// The issuer certificates named by the certificate's AIA caIssuers (DER certificate or a PKCS#7
// certs-only bundle), fetched by HTTP GET. Empty (and `failure` set) when none could be had.
std::vector<ssl::Cert> fetchIssuerCertificates(X509* cert, const RevocationOptions& options,
                                               QString* failure);
