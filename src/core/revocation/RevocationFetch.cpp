/*
 * Fetches revocation data and issuer certificates over HTTP(S), and checks each answer before
 * returning it. fetchRevocationStatus tries every OCSP address from the certificate's AIA, then
 * every full-CRL distribution point, and returns the first answer whose status is known; each
 * failure is gathered into one joined message. askOcsp builds a request with a nonce and posts it,
 * then checks parsing, responder status, signature, the signer's authority, the nonce, the CertID
 * and freshness, in that order. askCrl checks the issuer name, signature, key usage and freshness.
 * fetchIssuerCertificates GETs the caIssuers addresses and returns the first answer that holds an
 * issuer of `cert`.
 */
#include "core/revocation/RevocationFetch.h"

#include "core/network/HttpClient.h"
#include "core/verification/CertificateFiles.h"

#include <QUrl>

#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509v3.h>

namespace {

using OcspRequest = std::unique_ptr<OCSP_REQUEST, ssl::Deleter<OCSP_REQUEST, OCSP_REQUEST_free>>;
using InfoAccess = std::unique_ptr<AUTHORITY_INFO_ACCESS,
                                   ssl::Deleter<AUTHORITY_INFO_ACCESS, AUTHORITY_INFO_ACCESS_free>>;
using DistPoints =
    std::unique_ptr<CRL_DIST_POINTS, ssl::Deleter<CRL_DIST_POINTS, CRL_DIST_POINTS_free>>;
using Pkcs7 = std::unique_ptr<PKCS7, ssl::Deleter<PKCS7, PKCS7_free>>;

// How far a responder's clock may run ahead of ours, and how old an answer without a
// nextUpdate may be and still count as current.
constexpr long kSkewSeconds = 300;
// An answer with no nextUpdate counts as current for 24 hours after its thisUpdate.
constexpr long kMaxAgeWithoutNext = 24 * 3600;
// Sizes no honest answer comes near.
constexpr qint64 kMaxOcspBytes = 1024 * 1024;
// The caps go to httpExchange as maxBytes, so an oversized body ends the exchange rather than
// being parsed.
constexpr qint64 kMaxCrlBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxIssuerBytes = 1024 * 1024;

// Only http and https addresses with a host pass. Other schemes such as ldap are dropped, so a
// certificate that lists only those addresses yields no URL.
bool fetchable(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Names that are not URIs give an empty QUrl, which fetchable() rejects. StrictMode also makes
// malformed text invalid.
QUrl uriOf(const GENERAL_NAME* name)
{
    if (!name || name->type != GEN_URI)
        return {};
    const ASN1_IA5STRING* uri = name->d.uniformResourceIdentifier;
    return QUrl(QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)),
                                    ASN1_STRING_length(uri)),
                QUrl::StrictMode);
}

// The HTTP(S) addresses of one access method of the certificate's AIA.
std::vector<QUrl> accessUrls(X509* cert, int method)
{
    std::vector<QUrl> out;
    const InfoAccess aia(static_cast<AUTHORITY_INFO_ACCESS*>(
        X509_get_ext_d2i(cert, NID_info_access, nullptr, nullptr)));
    // When the certificate has no AIA extension, aia is null and the loop does not run.
    for (int i = 0; aia && i < sk_ACCESS_DESCRIPTION_num(aia.get()); ++i) {
        const ACCESS_DESCRIPTION* ad = sk_ACCESS_DESCRIPTION_value(aia.get(), i);
        const QUrl url = uriOf(ad->location);
        // `method` is NID_ad_OCSP for status queries or NID_ad_ca_issuers for issuer downloads.
        if (OBJ_obj2nid(ad->method) == method && fetchable(url))
            out.push_back(url);
    }
    return out;
}

// The HTTP(S) addresses of the distribution points that carry the whole CRL of the issuer:
// points limited to some reasons or served by another CRL issuer are left out.
std::vector<QUrl> crlUrls(X509* cert)
{
    std::vector<QUrl> out;
    const DistPoints points(static_cast<CRL_DIST_POINTS*>(
        X509_get_ext_d2i(cert, NID_crl_distribution_points, nullptr, nullptr)));
    for (int i = 0; points && i < sk_DIST_POINT_num(points.get()); ++i) {
        const DIST_POINT* dp = sk_DIST_POINT_value(points.get(), i);
        // Type 0 is a full name, the only form whose URIs are read below; relative names are
        // skipped.
        if (!dp->distpoint || dp->distpoint->type != 0 || dp->reasons || dp->CRLissuer)
            continue;
        const GENERAL_NAMES* names = dp->distpoint->name.fullname;
        for (int j = 0; j < sk_GENERAL_NAME_num(names); ++j) {
            const QUrl url = uriOf(sk_GENERAL_NAME_value(names, j));
            if (fetchable(url))
                out.push_back(url);
        }
    }
    return out;
}

QDateTime utcOf(const ASN1_TIME* time)
{
    // A missing time, such as an absent nextUpdate, becomes an invalid QDateTime, which
    // freshness() reads as "no nextUpdate".
    return time ? CertificateFiles::utcTime(time) : QDateTime();
}

QString shown(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd/MM/yyyy HH:mm 'UTC'"));
}

QString commonName(X509* cert)
{
    return CertificateFiles::nameText(X509_get_subject_name(cert));
}

bool validNow(X509* cert)
{
    return X509_cmp_current_time(X509_get0_notBefore(cert)) < 0 &&
           X509_cmp_current_time(X509_get0_notAfter(cert)) > 0;
}

// The issuer itself, or a certificate it issued for answering OCSP in its name (RFC 6960
// 4.2.2.2): signed by the issuer's key, with id-kp-OCSPSigning, valid now.
bool mayAnswerFor(X509* signer, X509* issuer)
{
    if (X509_cmp(signer, issuer) == 0)
        return true;
    EVP_PKEY* issuerKey = X509_get0_pubkey(issuer);
    // The EXFLAG_XKUSAGE test is needed because OpenSSL reports every usage bit when the extension
    // is absent. Without it, a certificate with no extended key usage would pass as an OCSP
    // signer.
    return issuerKey && X509_check_issued(issuer, signer) == X509_V_OK &&
           X509_verify(signer, issuerKey) == 1 &&
           (X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) &&
           (X509_get_extended_key_usage(signer) & XKU_OCSP_SIGN) && validNow(signer);
}

// Whether an answer asserted at `thisUpdate` until `nextUpdate` (may be invalid) holds now.
// Empty when it does; otherwise why not.
QString freshness(const QDateTime& thisUpdate, const QDateTime& nextUpdate)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!thisUpdate.isValid())
        return QStringLiteral("não tem data");
    // With now at 12:00, a thisUpdate of 12:04 passes and 12:06 fails. A nextUpdate of 11:56
    // passes and 11:54 fails. Without a nextUpdate, a thisUpdate more than 24 hours old fails.
    if (thisUpdate > now.addSecs(kSkewSeconds))
        return QStringLiteral("é datada no futuro (%1)").arg(shown(thisUpdate));
    if (nextUpdate.isValid() && nextUpdate < now.addSecs(-kSkewSeconds))
        return QStringLiteral("está vencida desde %1").arg(shown(nextUpdate));
    if (!nextUpdate.isValid() && thisUpdate < now.addSecs(-kMaxAgeWithoutNext))
        return QStringLiteral("é antiga demais (de %1)").arg(shown(thisUpdate));
    return {};
}

// One OCSP exchange with `url` about `cert`. On success the result's status is Good, Revoked
// or Unknown (the responder does not know the certificate) and `failure` is empty.
FetchedStatus askOcsp(const QUrl& url, X509* cert, X509* issuer, const RevocationOptions& options)
{
    FetchedStatus result;
    // User info is removed, so credentials in a URL never show up in messages or in `source`.
    result.source = url.toDisplayString(QUrl::RemoveUserInfo);
    const QString bad =
        QStringLiteral("o servidor OCSP %1 respondeu com uma resposta que não confere: ")
            .arg(result.source);
    // Each failure starts from a fresh result holding only the source and the reason. Its status
    // stays Unknown and known() is false, so no half-filled fields get out.
    const auto fail = [&](const QString& why) {
        FetchedStatus failed;
        failed.source = result.source;
        failed.failure = why;
        return failed;
    };

    OcspRequest request(OCSP_REQUEST_new());
    // `id` is kept here for matching the answer later. The request gets a duplicate because
    // OCSP_request_add0_id takes ownership of what it is given.
    ssl::OcspCertId id(OCSP_cert_to_id(EVP_sha1(), cert, issuer));
    ssl::OcspCertId sent(id ? OCSP_CERTID_dup(id.get()) : nullptr);
    if (!request || !sent || !OCSP_request_add0_id(request.get(), sent.get()))
        return fail(QStringLiteral("não foi possível montar o pedido OCSP"));
    // The handle is released only after the add has succeeded; on failure `sent` still owns the
    // CertID and frees it.
    sent.release(); // the request owns it now
    // With a null value, OpenSSL fills the 16-byte nonce with random bytes.
    if (OCSP_request_add1_nonce(request.get(), nullptr, 16) != 1)
        return fail(QStringLiteral("não foi possível montar o pedido OCSP"));
    unsigned char* der = nullptr;
    const int n = i2d_OCSP_REQUEST(request.get(), &der);
    // `owned` frees the DER buffer from i2d on every return path below, including the early
    // failure.
    const ssl::Bytes owned(der);
    if (n <= 0)
        return fail(QStringLiteral("não foi possível montar o pedido OCSP"));

    HttpRequest exchange;
    exchange.url = url;
    exchange.contentType = "application/ocsp-request";
    exchange.body = QByteArray(reinterpret_cast<const char*>(der), n);
    exchange.timeLimit = options.timeLimit;
    exchange.maxBytes = kMaxOcspBytes;
    const HttpAnswer answer = httpExchange(exchange);
    if (!answer.ok())
        return fail(httpFailureText(url, answer, options.timeLimit));

    const auto* p = reinterpret_cast<const unsigned char*>(answer.body.constData());
    ssl::OcspResponse response(d2i_OCSP_RESPONSE(nullptr, &p, long(answer.body.size())));
    // d2i moves p forward. Requiring p to reach the end of the body rejects an answer with
    // trailing bytes.
    if (!response ||
        p != reinterpret_cast<const unsigned char*>(answer.body.constData()) + answer.body.size())
        return fail(bad + QStringLiteral("não é uma resposta OCSP"));
    const int status = OCSP_response_status(response.get());
    if (status != OCSP_RESPONSE_STATUS_SUCCESSFUL)
        return fail(QStringLiteral("o servidor OCSP %1 recusou o pedido (%2)")
                        .arg(result.source, QString::fromLatin1(OCSP_response_status_str(status))));
    ssl::OcspBasic basic(OCSP_response_get1_basic(response.get()));
    if (!basic)
        return fail(bad + QStringLiteral("não é uma resposta OCSP básica"));

    // Who signed it, and whether that one may speak for the issuer.
    ssl::CertStack known(sk_X509_new_null());
    // The issuer is offered as a known certificate, so a response signed by the issuer that
    // carries no certificates still finds its signer and verifies.
    if (!known || !sk_X509_push(known.get(), ssl::shareCert(issuer).release()))
        return fail(bad + QStringLiteral("não foi possível lê-la"));
    X509* signer = nullptr;
    // `signer` is borrowed from the response or from `known`, and is not freed here.
    if (OCSP_resp_get0_signer(basic.get(), &signer, known.get()) != 1 || !signer)
        return fail(bad + QStringLiteral("não traz o certificado de quem a assinou"));
    // The signature alone (OCSP_NOVERIFY): who may sign is judged below, not by a store.
    ssl::Store noStore(X509_STORE_new());
    if (!noStore || OCSP_basic_verify(basic.get(), known.get(), noStore.get(), OCSP_NOVERIFY) != 1)
        return fail(bad + QStringLiteral("a assinatura da resposta não confere"));
    if (!mayAnswerFor(signer, issuer))
        return fail(bad + QStringLiteral("foi assinada por %1, a quem o emissor não autorizou")
                              .arg(commonName(signer)));

    switch (OCSP_check_nonce(request.get(), basic.get())) {
    case 1:  // echoed
    case -1: // the responder does not echo nonces: its answer may be pre-produced
        break;
    // 0 means the response carries a different nonce. Other values cannot follow a request that
    // always has a nonce.
    default:
        return fail(bad + QStringLiteral("o número único do pedido voltou trocado"));
    }

    int certStatus = 0, reason = 0;
    ASN1_GENERALIZEDTIME *revoked = nullptr, *thisUpdate = nullptr, *nextUpdate = nullptr;
    // A response may answer for several certificates; only the single response whose CertID equals
    // `id` is read.
    if (OCSP_resp_find_status(basic.get(), id.get(), &certStatus, &reason, &revoked, &thisUpdate,
                              &nextUpdate) != 1)
        return fail(bad + QStringLiteral("não fala do certificado perguntado"));
    const QString stale = freshness(utcOf(thisUpdate), utcOf(nextUpdate));
    if (!stale.isEmpty())
        return fail(bad + stale);

    result.ocspResponse = answer.body;
    result.thisUpdate = utcOf(thisUpdate);
    // The signer's certificate is kept only for a delegated responder; an answer signed by the
    // issuer adds nothing.
    if (X509_cmp(signer, issuer) != 0)
        result.responderCerts.push_back(ssl::shareCert(signer));
    switch (certStatus) {
    case V_OCSP_CERTSTATUS_GOOD:
        result.status = FetchedStatus::Status::Good;
        break;
    case V_OCSP_CERTSTATUS_REVOKED:
        result.status = FetchedStatus::Status::Revoked;
        result.revokedAt = utcOf(revoked);
        break;
    // V_OCSP_CERTSTATUS_UNKNOWN lands here. Setting `failure` makes known() false, so the caller
    // moves on to the next address.
    default:
        result.status = FetchedStatus::Status::Unknown;
        result.failure =
            QStringLiteral("o servidor OCSP %1 não conhece o certificado").arg(result.source);
    }
    return result;
}

// One CRL fetched from `url` and looked up for `cert`.
FetchedStatus askCrl(const QUrl& url, X509* cert, X509* issuer, const RevocationOptions& options)
{
    FetchedStatus result;
    result.source = url.toDisplayString(QUrl::RemoveUserInfo);
    const QString bad = QStringLiteral("a lista de revogação %1 não confere: ").arg(result.source);
    const auto fail = [&](const QString& why) {
        FetchedStatus failed;
        failed.source = result.source;
        failed.failure = why;
        return failed;
    };

    HttpRequest exchange;
    exchange.url = url;
    // CRLs are fetched with GET, with no request body.
    exchange.post = false;
    exchange.timeLimit = options.timeLimit;
    exchange.maxBytes = kMaxCrlBytes;
    const HttpAnswer answer = httpExchange(exchange);
    if (!answer.ok())
        return fail(httpFailureText(url, answer, options.timeLimit));

    const auto* p = reinterpret_cast<const unsigned char*>(answer.body.constData());
    ssl::Crl crl(d2i_X509_CRL(nullptr, &p, long(answer.body.size())));
    if (!crl ||
        p != reinterpret_cast<const unsigned char*>(answer.body.constData()) + answer.body.size())
        return fail(bad + QStringLiteral("não é uma lista de revogação"));
    EVP_PKEY* issuerKey = X509_get0_pubkey(issuer);
    // The issuer name is compared first, then the signature is checked with the issuer's public
    // key.
    if (X509_NAME_cmp(X509_CRL_get_issuer(crl.get()), X509_get_subject_name(issuer)) != 0 ||
        !issuerKey || X509_CRL_verify(crl.get(), issuerKey) != 1)
        return fail(bad + QStringLiteral("não foi assinada pelo emissor do certificado"));
    // Key usage is enforced only when the issuer has the extension; an issuer without it may sign
    // CRLs.
    if ((X509_get_extension_flags(issuer) & EXFLAG_KUSAGE) &&
        !(X509_get_key_usage(issuer) & KU_CRL_SIGN))
        return fail(bad + QStringLiteral("o emissor não assina listas de revogação"));
    const QDateTime thisUpdate = utcOf(X509_CRL_get0_lastUpdate(crl.get()));
    const QString stale = freshness(thisUpdate, utcOf(X509_CRL_get0_nextUpdate(crl.get())));
    if (!stale.isEmpty())
        return fail(bad + stale);

    result.crl = answer.body;
    result.thisUpdate = thisUpdate;
    X509_REVOKED* entry = nullptr;
    // 1: listed; 2: listed as removeFromCRL (a hold lifted), which is not a revocation.
    if (X509_CRL_get0_by_cert(crl.get(), &entry, cert) == 1) {
        result.status = FetchedStatus::Status::Revoked;
        result.revokedAt = utcOf(X509_REVOKED_get0_revocationDate(entry));
    } else {
        result.status = FetchedStatus::Status::Good;
    }
    return result;
}

// The certificates of an issuers' answer: a PKCS#7 certs-only bundle (DER), or one DER
// certificate or PEM certificates.
std::vector<ssl::Cert> certificatesIn(const QByteArray& body)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(body.constData());
    const unsigned char* p = begin;
    // Only a well-formed signed PKCS#7 that fills the whole body counts as a bundle. Anything
    // else, including a bundle with trailing bytes, falls back to the DER/PEM reader.
    if (Pkcs7 bundle{d2i_PKCS7(nullptr, &p, long(body.size()))};
        bundle && p == begin + body.size() && PKCS7_type_is_signed(bundle.get()) &&
        bundle->d.sign) {
        std::vector<ssl::Cert> out;
        STACK_OF(X509)* certs = bundle->d.sign->cert;
        for (int i = 0; i < sk_X509_num(certs); ++i)
            out.push_back(ssl::shareCert(sk_X509_value(certs, i)));
        return out;
    }
    return CertificateFiles::certificatesIn(body);
}

QString joined(const QStringList& failures)
{
    return failures.join(QStringLiteral("; "));
}

} // namespace

FetchedStatus fetchRevocationStatus(X509* cert, X509* issuer, const RevocationOptions& options)
{
    QStringList failures;
    // A null certificate or issuer skips both loops and goes straight to the "nowhere to consult"
    // message.
    if (cert && issuer) {
        for (const QUrl& url : accessUrls(cert, NID_ad_OCSP)) {
            FetchedStatus answer = askOcsp(url, cert, issuer, options);
            // The first answer with a known status wins, Revoked as well as Good. CRLs are tried
            // only after every OCSP address has failed or answered Unknown.
            if (answer.known())
                return answer;
            failures << answer.failure;
        }
        for (const QUrl& url : crlUrls(cert)) {
            FetchedStatus answer = askCrl(url, cert, issuer, options);
            if (answer.known())
                return answer;
            failures << answer.failure;
        }
    }
    FetchedStatus none;
    // `failures` is empty only when no usable address was found; two failed servers give "a; b".
    if (failures.isEmpty())
        none.failure = QStringLiteral("o certificado de %1 não indica onde consultar a revogação "
                                      "(nem servidor OCSP nem lista de revogação por HTTP)")
                           .arg(cert ? commonName(cert) : QStringLiteral("(nenhum)"));
    else
        none.failure = joined(failures);
    return none;
}

std::vector<ssl::Cert> fetchIssuerCertificates(X509* cert, const RevocationOptions& options,
                                               QString* failure)
{
    QStringList failures;
    // A null certificate gives no addresses, so the result is the "nowhere to look" message with
    // "(nenhum)".
    const std::vector<QUrl> urls = cert ? accessUrls(cert, NID_ad_ca_issuers) : std::vector<QUrl>{};
    for (const QUrl& url : urls) {
        HttpRequest exchange;
        exchange.url = url;
        exchange.post = false;
        exchange.timeLimit = options.timeLimit;
        exchange.maxBytes = kMaxIssuerBytes;
        const HttpAnswer answer = httpExchange(exchange);
        if (!answer.ok()) {
            failures << httpFailureText(url, answer, options.timeLimit);
            continue;
        }
        std::vector<ssl::Cert> certs = certificatesIn(answer.body);
        bool issuerAmong = false;
        // One certificate that issued `cert` is enough. The whole answer is returned, including
        // any other certificates in the bundle.
        for (const ssl::Cert& c : certs)
            issuerAmong = issuerAmong || X509_check_issued(c.get(), cert) == X509_V_OK;
        if (issuerAmong) {
            // On success `failure` is cleared, so a message left from an earlier call does not
            // stay.
            if (failure)
                failure->clear();
            return certs;
        }
        failures << QStringLiteral("o endereço %1 não traz o certificado do emissor de %2")
                        .arg(url.toDisplayString(QUrl::RemoveUserInfo), commonName(cert));
    }
    if (failure)
        *failure = failures.isEmpty()
                       ? QStringLiteral("o certificado de %1 não indica onde buscar o "
                                        "certificado do emissor")
                             .arg(cert ? commonName(cert) : QStringLiteral("(nenhum)"))
                       : joined(failures);
    return {};
}
