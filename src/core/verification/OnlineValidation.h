#pragma once
// What a verification asked to go online adds to a signer's trust check: the issuers missing
// from the signature, the document's /DSS and the trust store, fetched through the AIA
// caIssuers of each certificate of the chain, and the revocation status of every certificate
// of the chain (OCSP, else the CRL), each answer checked before it is used. Offline (the
// default) nothing here runs and no request leaves the machine.

#include "core/revocation/RevocationFetch.h"
#include "core/signing/CmsHandles.h"

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

class TrustStore;
struct RevocationData;
struct stack_st_X509;

struct VerificationOptions
{
    bool online = false;
    // The time limit of each request.
    std::chrono::milliseconds timeLimit{15000};
};

struct OnlineData
{
    ssl::CertStack certs; // the issuers fetched (never null)
    std::vector<ssl::Crl> crls;
    std::vector<QByteArray> ocsps; // DER OCSP responses
    // What was fetched, from where and when, or why not; one line each, in Portuguese, each
    // beginning "verificação online: ".
    QStringList notes;
    // Each status fetched: its kind ("OCSP" or "LCR"), its time (thisUpdate) and its address.
    struct Origin
    {
        QString kind;
        QDateTime issuedAt;
        QString url;
    };
    std::vector<Origin> origins;

    // The address the data of that kind and time was fetched from; empty when none was.
    QString fetchedFrom(const QString& kind, const QDateTime& issuedAt) const;
};

// What one verification has fetched already: a certificate that several chains share (an
// intermediate, the signer of several signatures) is asked about once.
struct OnlineCache
{
    struct Issuers
    {
        std::vector<ssl::Cert> certs;
        QString failure;
    };
    std::map<QByteArray, Issuers> issuers; // by the SHA-256 of the certificate they issued
    // By the SHA-256 of the certificate and of its issuer.
    std::map<QByteArray, std::shared_ptr<const FetchedStatus>> statuses;
};

// Fetches what `cert`'s chain lacks: its chain is built from `untrusted` (may be null), the
// intermediates of `trust` and its anchors; an issuer that none of them holds is fetched, and
// so on up to a self-signed certificate; then each certificate of the chain but the last is
// asked about. Answers already in `cache` (may be null) are used again; new ones go there.
OnlineData fetchOnline(const TrustStore& trust, X509* cert, stack_st_X509* untrusted,
                       const VerificationOptions& options, OnlineCache* cache = nullptr);

// Adds what `online` holds to the certificates and revocation data a trust check uses
// (`online` must outlive `revocation`: its CRLs stay its own).
void addOnline(const OnlineData& online, stack_st_X509* untrusted, RevocationData& revocation);
