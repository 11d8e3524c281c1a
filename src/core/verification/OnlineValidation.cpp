/*
 * Builds an OnlineData for one certificate in two phases. First it builds the chain through
 * OpenSSL; while the top of the chain is not self-issued, it gets that top's issuers and rebuilds.
 * Then it asks for the revocation status of each adjacent subject and issuer pair of the final
 * chain. All requests share one deadline worth kTimeLimitsPerChain time limits, and each request
 * is capped at options.timeLimit. Results pass through an optional OnlineCache, keyed by
 * certificate hashes, so that other chains reuse them. addOnline() then merges the fetched
 * certificates, CRLs and OCSP responses into the inputs of a trust check.
 */
#include "core/verification/OnlineValidation.h"

#include "core/revocation/RevocationFetch.h"
#include "core/verification/CertificateFiles.h"
#include "core/verification/TrustStore.h"
#include "core/verification/VerifTrust.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <optional>

namespace {

// Bounds the rounds in which the chain's top gets its issuers, whether from the cache or fetched.
constexpr int kMostIssuersFetched = 5;
// A signature may carry a long chain of its own: no more certificates than this are asked about.
constexpr int kMostCertificatesAsked = 8;
// All the requests for one certificate's chain, together, take about this many time limits.
constexpr int kTimeLimitsPerChain = 4;

QString commonName(X509* cert)
{
    return CertificateFiles::nameText(X509_get_subject_name(cert));
}

QString shown(const QDateTime& t)
{
    return t.toUTC().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss 'UTC'"));
}

bool selfIssued(X509* cert)
{
    // A certificate that OpenSSL finds issued by itself ends the chain, since nothing above it is
    // fetched.
    return X509_check_issued(cert, cert) == X509_V_OK;
}

// Every problem is passed over: only the chain OpenSSL can build is wanted here, not its
// verdict (checkTrust gives that).
int buildAnyway(int, X509_STORE_CTX*)
{
    return 1;
}

// The chain OpenSSL builds for `cert` from `pool` and the store, `cert` first; it ends short
// of a self-signed certificate when an issuer is missing.
ssl::CertStack chainOf(const TrustStore& trust, X509* cert, stack_st_X509* pool)
{
    ssl::StoreCtx ctx(X509_STORE_CTX_new());
    // On any setup failure an empty stack is returned, which ends both loops in fetchOnline() at
    // once.
    if (!ctx || X509_STORE_CTX_init(ctx.get(), trust.store(), cert, pool) != 1)
        return ssl::CertStack(sk_X509_new_null());
    X509_STORE_CTX_set_verify_cb(ctx.get(), buildAnyway);
    // The verdict is ignored; only the chain left in ctx is read.
    X509_verify_cert(ctx.get());
    ssl::CertStack chain(X509_STORE_CTX_get1_chain(ctx.get()));
    return chain ? std::move(chain) : ssl::CertStack(sk_X509_new_null());
}

void push(stack_st_X509* stack, X509* cert)
{
    // The stack takes its own reference only when the push succeeds.
    if (sk_X509_push(stack, cert))
        X509_up_ref(cert);
}

} // namespace

OnlineData fetchOnline(const TrustStore& trust, X509* cert, stack_st_X509* untrusted,
                       const VerificationOptions& options, OnlineCache* cache)
{
    OnlineData out;
    out.certs.reset(sk_X509_new_null());
    ssl::CertStack pool(sk_X509_new_null());
    // An early return hands back out with no notes and nothing fetched.
    if (!cert || !out.certs || !pool)
        return out;
    for (stack_st_X509* from : {untrusted, trust.intermediates()})
        for (int i = 0; from && i < sk_X509_num(from); ++i)
            push(pool.get(), sk_X509_value(from, i));
    // Issuers fetched for other chains may serve this one too.
    if (cache)
        for (const auto& entry : cache->issuers)
            for (const ssl::Cert& c : entry.second.certs) {
                // Cached issuers also go into out.certs, so that addOnline() passes them on to the
                // trust check.
                push(pool.get(), c.get());
                push(out.certs.get(), c.get());
            }
    const QString prefix = QStringLiteral("verificação online: ");
    // With the default 15000 ms per request the chain gets 60000 ms in all. A request made with
    // 10000 ms left is capped at 10000 ms.
    const QDeadlineTimer budget(options.timeLimit * kTimeLimitsPerChain);
    // The time limit of the next request, within what the chain has left; none when spent.
    const auto nextLimit = [&](X509* about) -> std::optional<RevocationOptions> {
        const auto left = std::chrono::milliseconds(budget.remainingTime());
        if (left.count() > 0)
            return RevocationOptions{std::min(options.timeLimit, left)};
        // Whichever loop asked then breaks, so each loop leaves at most one such note.
        out.notes << prefix + QStringLiteral("tempo esgotado antes de consultar %1")
                                  .arg(commonName(about));
        return std::nullopt;
    };

    // The issuers first: a chain that stops short is lengthened by what its top names.
    ssl::CertStack chain = chainOf(trust, cert, pool.get());
    for (int round = 0; round < kMostIssuersFetched && sk_X509_num(chain.get()) > 0; ++round) {
        X509* top = sk_X509_value(chain.get(), sk_X509_num(chain.get()) - 1);
        if (selfIssued(top))
            break;
        // The key is the hash of the certificate whose issuers are sought. An empty result is
        // cached with its failure, so it is not fetched again within this cache.
        const QByteArray key = CertificateFiles::sha256Hex(top);
        std::vector<ssl::Cert> issuers;
        QString failure;
        if (cache && cache->issuers.count(key)) {
            const OnlineCache::Issuers& known = cache->issuers[key];
            for (const ssl::Cert& c : known.certs)
                issuers.push_back(ssl::shareCert(c.get()));
            failure = known.failure;
        } else {
            const auto limit = nextLimit(top);
            if (!limit)
                break;
            issuers = fetchIssuerCertificates(top, *limit, &failure);
            if (cache) {
                OnlineCache::Issuers& kept = cache->issuers[key];
                for (const ssl::Cert& c : issuers)
                    kept.certs.push_back(ssl::shareCert(c.get()));
                kept.failure = failure;
            }
        }
        // With no issuers, whether fetched now or cached, the lengthening ends and the failure
        // becomes the note.
        if (issuers.empty()) {
            out.notes << prefix + failure;
            break;
        }
        for (const ssl::Cert& issuer : issuers) {
            push(pool.get(), issuer.get());
            push(out.certs.get(), issuer.get());
        }
        out.notes << prefix + QStringLiteral("certificado do emissor de %1 obtido pela internet "
                                             "(%2)")
                                  .arg(commonName(top), commonName(issuers.front().get()));
        // The chain is rebuilt from the larger pool. If the new issuer does not extend it, the
        // same top is asked about again next round, up to the round limit.
        chain = chainOf(trust, cert, pool.get());
    }

    // Then the status of each certificate of the chain, asked of its issuer's services.
    for (int i = 0; i + 1 < sk_X509_num(chain.get()) && i < kMostCertificatesAsked; ++i) {
        // Each certificate is paired with the next one up, so the last certificate of the chain is
        // never asked about. At most kMostCertificatesAsked pairs are asked about.
        X509* subject = sk_X509_value(chain.get(), i);
        X509* issuer = sk_X509_value(chain.get(), i + 1);
        const QString who = commonName(subject);
        // The key joins both hashes, because one certificate may be checked against different
        // issuers in different chains.
        const QByteArray key =
            CertificateFiles::sha256Hex(subject) + CertificateFiles::sha256Hex(issuer);
        std::shared_ptr<const FetchedStatus> kept;
        if (cache && cache->statuses.count(key)) {
            kept = cache->statuses[key];
        } else {
            const auto limit = nextLimit(subject);
            if (!limit)
                break;
            kept = std::make_shared<const FetchedStatus>(
                fetchRevocationStatus(subject, issuer, *limit));
            if (cache)
                cache->statuses[key] = kept;
        }
        const FetchedStatus& status = *kept;
        // An unknown status is noted with its failure, and the next certificate is still tried.
        if (!status.known()) {
            out.notes << prefix + who + QStringLiteral(": ") + status.failure;
            continue;
        }
        // A status that carries CRL bytes is reported as a revocation list; any other is reported
        // as OCSP.
        QString note =
            prefix + (status.crl.isEmpty() ? QStringLiteral("OCSP de %1 em %2")
                                           : QStringLiteral("lista de revogação de %1 em %2"))
                         .arg(status.source, shown(status.thisUpdate));
        if (status.status == FetchedStatus::Status::Revoked)
            note += QStringLiteral(" (%1: revogado em %2)").arg(who, shown(status.revokedAt));
        else
            note += QStringLiteral(" (%1: não revogado)").arg(who);
        out.notes << note;
        // fetchedFrom() later matches this origin by kind and thisUpdate.
        out.origins.push_back(
            {status.crl.isEmpty() ? QStringLiteral("OCSP") : QStringLiteral("LCR"),
             status.thisUpdate, status.source});
        if (!status.ocspResponse.isEmpty())
            out.ocsps.push_back(status.ocspResponse);
        if (!status.crl.isEmpty()) {
            // d2i_X509_CRL advances p. A CRL that fails to parse is dropped, though its note and
            // origin above remain.
            const auto* p = reinterpret_cast<const unsigned char*>(status.crl.constData());
            if (ssl::Crl crl{d2i_X509_CRL(nullptr, &p, long(status.crl.size()))})
                out.crls.push_back(std::move(crl));
        }
        for (const ssl::Cert& responder : status.responderCerts)
            push(out.certs.get(), responder.get());
    }
    return out;
}

QString OnlineData::fetchedFrom(const QString& kind, const QDateTime& issuedAt) const
{
    // The first origin matching both kind and time wins, so of two fetches with equal kind and
    // thisUpdate, the earlier one's address is returned.
    for (const Origin& o : origins)
        if (o.kind == kind && o.issuedAt == issuedAt)
            return o.url;
    return {};
}

void addOnline(const OnlineData& online, stack_st_X509* untrusted, RevocationData& revocation)
{
    // Each certificate is pushed onto untrusted with a reference of its own. A null untrusted
    // skips only the certificates; the CRLs and OCSP responses are still added.
    for (int i = 0; untrusted && online.certs && i < sk_X509_num(online.certs.get()); ++i)
        push(untrusted, sk_X509_value(online.certs.get(), i));
    for (const ssl::Crl& crl : online.crls)
        revocation.crls.push_back(crl.get());
    revocation.ocsps.insert(revocation.ocsps.end(), online.ocsps.begin(), online.ocsps.end());
}
