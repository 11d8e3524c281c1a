/*
 * Finds the signing certificate on the tokens of a Pkcs11Session and, when a serial number is
 * given, logs in and obtains its private key. readToken lists each token's certificates and marks
 * those with a matching key object. chooseSigningCertificate then filters them for signing use and
 * validity and picks one, unless a serial match is asked for. The issuer chain is built from the
 * certificates on all tokens, and certificate, chain and key are stored only once every step has
 * succeeded.
 */
#include "core/token/TokenCertificate.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <QTimeZone>

#include <cstring>

namespace {

bool validAt(const X509* cert, time_t t)
{
    // Valid when notBefore is not later than t and notAfter is not earlier; a certificate that is
    // not yet valid fails this just like an expired one.
    return X509_cmp_time(X509_get0_notBefore(cert), &t) <= 0 &&
           X509_cmp_time(X509_get0_notAfter(cert), &t) >= 0;
}

bool signingKind(X509* cert)
{
    const uint32_t flags = X509_get_extension_flags(cert); // also caches the extensions
    // Certificates whose extensions failed to parse, and CA certificates, are never signing
    // candidates.
    if (flags & EXFLAG_INVALID)
        return false;
    if (flags & EXFLAG_CA)
        return false;
    const uint32_t usage = X509_get_key_usage(cert); // UINT32_MAX when the extension is absent
    // A certificate without a key usage extension passes, since every bit is then set.
    return (usage & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) != 0;
}

QString normalisedSerial(const QString& text)
{
    // Gives the same form as certificateSerialHex: "00:1a:2B" becomes "1A2B", and "000" keeps a
    // single "0".
    QString s;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            s += c.toUpper();
    while (s.size() > 1 && s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    return s;
}

bool sameId(const unsigned char* a, size_t alen, const unsigned char* b, size_t blen)
{
    return alen == blen && (alen == 0 || std::memcmp(a, b, alen) == 0);
}

// Every certificate object of one token, with what the key objects visible now say about it.
struct TokenCerts
{
    PKCS11_SLOT* slot = nullptr;
    std::vector<PKCS11_CERT*> certs;
    std::vector<bool> keyVisible;
    // keyVisible runs parallel to certs. keysHidden means the token shows no key objects at all
    // and needs a login, so its keys may appear only after logging in.
    bool keysHidden = false;
};

TokenCerts readToken(PKCS11_SLOT* slot)
{
    TokenCerts out;
    out.slot = slot;
    PKCS11_CERT* certs = nullptr;
    unsigned int ncerts = 0;
    if (PKCS11_enumerate_certs(slot->token, &certs, &ncerts) != 0) {
        ERR_clear_error();
        // A token whose certificates cannot be listed contributes no candidates rather than an
        // error.
        return out;
    }
    std::vector<PKCS11_KEY*> keys;
    PKCS11_KEY* list = nullptr;
    unsigned int n = 0;
    if (PKCS11_enumerate_public_keys(slot->token, &list, &n) == 0)
        for (unsigned int i = 0; i < n; ++i)
            keys.push_back(&list[i]);
    // Both public and private key objects are gathered; either one carrying the certificate's id
    // marks its key as visible.
    list = nullptr;
    n = 0;
    if (PKCS11_enumerate_keys(slot->token, &list, &n) == 0)
        for (unsigned int i = 0; i < n; ++i)
            keys.push_back(&list[i]);
    ERR_clear_error();
    out.keysHidden = keys.empty() && slot->token->loginRequired;
    for (unsigned int i = 0; i < ncerts; ++i) {
        // Certificate objects without a parsed X.509 are left out, so certs and keyVisible stay
        // aligned with each other but not with libp11's array.
        if (!certs[i].x509)
            continue;
        bool visible = false;
        for (const PKCS11_KEY* k : keys)
            if (sameId(k->id, k->id_len, certs[i].id, certs[i].id_len))
                visible = true;
        out.certs.push_back(&certs[i]);
        out.keyVisible.push_back(visible);
    }
    return out;
}

} // namespace

CertificateChoice chooseSigningCertificate(const std::vector<CertificateCandidate>& candidates,
                                           const QDateTime& now)
{
    const time_t t = time_t(now.toSecsSinceEpoch());
    CertificateChoice choice;
    bool sawExpired = false;
    for (int i = 0; i < int(candidates.size()); ++i) {
        const auto& c = candidates[size_t(i)];
        // A candidate needs signing usage and either a visible key or a token that hides its keys
        // before login. Only those that pass reach the validity test, so an expired CA or key-less
        // certificate never yields Expired.
        if (!c.cert || !(c.keyVisible || c.keysHidden) || !signingKind(c.cert))
            continue;
        if (!validAt(c.cert, t)) {
            sawExpired = true;
            continue;
        }
        // Among valid candidates the latest notAfter wins; on a tie the earlier candidate is kept
        // because the comparison is strict.
        if (choice.index < 0 ||
            ASN1_TIME_compare(X509_get0_notAfter(c.cert),
                              X509_get0_notAfter(candidates[size_t(choice.index)].cert)) > 0)
            choice.index = i;
    }
    if (choice.index >= 0)
        choice.status = TokenStatus::Ok;
    else
        choice.status = sawExpired ? TokenStatus::Expired : TokenStatus::NoToken;
    return choice;
}

QString certificateSerialHex(const X509* cert)
{
    if (!cert)
        return {};
    ssl::Bignum bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr));
    if (!bn)
        return {};
    char* hex = BN_bn2hex(bn.get());
    QString s = QString::fromLatin1(hex);
    OPENSSL_free(hex);
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    // Strips leading zeros after any sign: serial 10 prints as "0A" and becomes "A", while a zero
    // serial stays "0".
    while (s.size() > 1 && s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    return negative ? QLatin1Char('-') + s : s;
}

namespace {

// The common name in `name` (UTF-8 decoded); the whole name when it has none.
QString commonNameOf(const X509_NAME* name)
{
    const int idx = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (idx >= 0) {
        const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, idx));
        unsigned char* utf8 = nullptr;
        const int len = ASN1_STRING_to_UTF8(&utf8, data);
        // When the common name cannot be converted to UTF-8 the whole name is used, as when there
        // is none; X509_NAME_oneline cuts it to the 512-byte buffer.
        if (len >= 0) {
            const QString cn = QString::fromUtf8(reinterpret_cast<const char*>(utf8), len);
            OPENSSL_free(utf8);
            return cn;
        }
    }
    char buf[512];
    X509_NAME_oneline(name, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

QDateTime utcTime(const ASN1_TIME* time)
{
    struct tm t = {};
    if (!time || ASN1_TIME_to_tm(time, &t) != 1)
        return {};
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                     QTime(t.tm_hour, t.tm_min, t.tm_sec), QTimeZone::utc());
}

} // namespace

QString certificateCommonName(const X509* cert)
{
    return cert ? commonNameOf(X509_get_subject_name(cert)) : QString();
}

PinQuestion pinQuestionFor(const X509* cert)
{
    PinQuestion q;
    if (!cert)
        return q;
    q.holder = certificateCommonName(cert);
    q.issuer = commonNameOf(X509_get_issuer_name(cert));
    q.notBefore = utcTime(X509_get0_notBefore(cert));
    q.notAfter = utcTime(X509_get0_notAfter(cert));
    return q;
}

// Holds a reference to the session, which must outlive this object. The prompt may be null; a
// login that needs a typed PIN then yields PinCancelled.
TokenCertificate::TokenCertificate(Pkcs11Session& session, TokenPinPrompt* prompt)
    : session_(session), prompt_(prompt)
{
}

TokenCertificate::~TokenCertificate()
{
    clear();
}

void TokenCertificate::clear()
{
    key_.reset();
    cert_.reset();
    chain_.clear();
}

QString TokenCertificate::serialNumber() const
{
    return certificateSerialHex(cert_.get());
}

QString TokenCertificate::commonName() const
{
    return certificateCommonName(cert_.get());
}

TokenStatus TokenCertificate::loadFromSmartcard(const QString& selector)
{
    // Clearing first means any failed return leaves no certificate, chain or key from an earlier
    // load.
    clear();
    const TokenStatus present = session_.refresh();
    if (present != TokenStatus::Ok)
        return present;

    std::vector<TokenCerts> tokens;
    std::vector<CertificateCandidate> candidates;
    std::vector<std::pair<size_t, size_t>> where; // (token, certificate) of each candidate
    for (PKCS11_SLOT* slot : session_.tokenSlots()) {
        tokens.push_back(readToken(slot));
        const TokenCerts& t = tokens.back();
        for (size_t i = 0; i < t.certs.size(); ++i) {
            candidates.push_back({t.certs[i]->x509, t.keyVisible[i], t.keysHidden});
            where.emplace_back(tokens.size() - 1, i);
        }
    }

    int chosen = -1;
    // With no selector the automatic choice is made and no login is done, so key_ stays empty.
    if (selector.trimmed().isEmpty()) {
        const CertificateChoice c =
            chooseSigningCertificate(candidates, QDateTime::currentDateTimeUtc());
        if (c.status != TokenStatus::Ok)
            return c.status;
        chosen = c.index;
    } else {
        const QString wanted = normalisedSerial(selector);
        // The same serial number may sit on two tokens (a certificate and its backup): prefer
        // the copy that is valid now and has its key.
        for (int i = 0; i < int(candidates.size()); ++i) {
            if (certificateSerialHex(candidates[size_t(i)].cert) != wanted)
                continue;
            // The first serial match is taken, then replaced by any later match that passes
            // chooseSigningCertificate on its own. So the last usable copy wins, or else the first
            // match.
            if (chosen < 0 ||
                chooseSigningCertificate({candidates[size_t(i)]}, QDateTime::currentDateTimeUtc())
                        .status == TokenStatus::Ok)
                chosen = i;
        }
        if (chosen < 0)
            return TokenStatus::NotFound;
        const time_t now = time(nullptr);
        // A selected certificate outside its validity period is refused even when its key is
        // present.
        if (!validAt(candidates[size_t(chosen)].cert, now))
            return TokenStatus::Expired;
    }

    const auto [tokenIndex, certIndex] = where[size_t(chosen)];
    TokenCerts& token = tokens[tokenIndex];
    PKCS11_CERT* p11cert = token.certs[certIndex];
    ssl::Cert cert = ssl::shareCert(p11cert->x509);

    // The chain: issuers among every certificate on the tokens, nearest first.
    std::vector<ssl::Cert> chain;
    X509* current = cert.get();
    // At most 10 issuers are added. The walk also stops at a self-signed certificate, when no
    // issuer is found among the candidates, or when the issuer is the leaf or already in the
    // chain, which ends loops.
    for (int depth = 0; depth < 10; ++depth) {
        if (X509_check_issued(current, current) == X509_V_OK)
            break; // self-signed: the root
        X509* issuer = nullptr;
        for (const auto& c : candidates)
            if (c.cert != current && X509_cmp(c.cert, current) != 0 &&
                X509_check_issued(c.cert, current) == X509_V_OK) {
                issuer = c.cert;
                break;
            }
        if (!issuer)
            break;
        bool seen = X509_cmp(issuer, cert.get()) == 0;
        for (const auto& have : chain)
            seen = seen || X509_cmp(have.get(), issuer) == 0;
        if (seen)
            break;
        chain.push_back(ssl::shareCert(issuer));
        current = issuer;
    }

    if (!selector.trimmed().isEmpty()) {
        // Only the explicit-serial path logs in, asking for the PIN with the chosen certificate's
        // holder, issuer and validity.
        const TokenStatus login = session_.login(token.slot, prompt_, pinQuestionFor(cert.get()));
        if (login != TokenStatus::Ok)
            return login;
        PKCS11_KEY* key = PKCS11_find_key(p11cert);
        if (!key) {
            ERR_clear_error();
            return TokenStatus::NoKey;
        }
        ssl::Pkey pkey(PKCS11_get_private_key(key));
        if (!pkey) {
            ERR_clear_error();
            return TokenStatus::NoKey;
        }
        key_ = std::move(pkey);
    }
    cert_ = std::move(cert);
    chain_ = std::move(chain);
    return TokenStatus::Ok;
}
