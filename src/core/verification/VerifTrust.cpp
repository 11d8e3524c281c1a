/*
 * Judges whether a signer's certificate can be trusted at one moment: the proven time of a
 * time-stamp when one is given, otherwise now. OpenSSL builds the chain from the document's
 * certificates and the store's intermediates, and a callback collects every chain error instead of
 * stopping at the first. Each link below the top is then checked against the CRLs and OCSP
 * responses handed in. The first problem found becomes an outcome, a Portuguese reason and a hint,
 * and a revoked link is reported before any trust or date problem. readIdentity separately fills a
 * SignerCertificate with a certificate's names, dates, CPF/CNPJ and policy flag.
 */
#include "core/verification/VerifTrust.h"

#include "core/signing/CmsHandles.h"
#include "core/verification/TrustStore.h"
#include "core/verification/VerifCms.h"

#include <openssl/err.h>
#include <openssl/ocsp.h>
#include <openssl/x509v3.h>

#include <utility>

namespace {

// Dates in reasons: the day, in UTC.
const QString kDay = QStringLiteral("dd/MM/yyyy");

// Only the first entry with `nid` is read, since the search starts from -1. The result is empty
// when the name has no such entry or its value cannot be converted to UTF-8.
QString nameEntry(const X509_NAME* name, int nid)
{
    const int idx = X509_NAME_get_index_by_NID(name, nid, -1);
    if (idx < 0)
        return {};
    unsigned char* utf8 = nullptr;
    const int len =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, idx)));
    if (len < 0)
        return {};
    // The buffer that ASN1_STRING_to_UTF8 allocated is handed to ssl::Bytes, and the QString built
    // below copies the bytes before the function returns.
    const ssl::Bytes owned(utf8);
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8), len);
}

// The common name of `name`, or the whole name in one line when it has none.
QString displayName(const X509_NAME* name)
{
    QString cn = nameEntry(name, NID_commonName);
    if (!cn.isEmpty())
        return cn;
    ssl::Bio bio(BIO_new(BIO_s_mem()));
    // ASN1_STRFLGS_ESC_MSB is removed from the one-line flags so that bytes above 0x7F are not
    // escaped, and UTF-8 names print as text. A print failure gives an empty name.
    if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB) < 0)
        return {};
    char* text = nullptr;
    // A memory BIO's data is not NUL-terminated, so its length is passed along explicitly.
    const long len = BIO_get_mem_data(bio.get(), &text);
    return QString::fromUtf8(text, int(len));
}

// One OpenSSL chain error: its code and the depth of the certificate (0: the signer).
struct ChainError
{
    int code;
    int depth;
};

// This is the verify callback that checkTrust installs. It is called with ok 0 for each problem,
// and it reads the vector that checkTrust stores as the context's app data, so that data must be
// set before X509_verify_cert runs.
int collectErrors(int ok, X509_STORE_CTX* ctx)
{
    if (!ok) {
        auto* errors = static_cast<std::vector<ChainError>*>(X509_STORE_CTX_get_app_data(ctx));
        errors->push_back({X509_STORE_CTX_get_error(ctx), X509_STORE_CTX_get_error_depth(ctx)});
    }
    return 1; // go on: every error of the chain is collected and judged afterwards
}

// These codes mean there is no path to a trusted root: an issuer could not be found, a self-signed
// certificate is not in the store, or a certificate is untrusted or rejected. checkTrust treats
// them as NoTrustedRoot, apart from time errors and other chain errors.
bool isTrustError(int code)
{
    switch (code) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
        return true;
    default:
        return false;
    }
}

// This is the subset of trust errors where the chain stops because an issuer certificate could not
// be found, so missingLink names the issuer of the certificate at that depth.
bool isMissingIssuer(int code)
{
    return code == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT ||
           code == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
           code == X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE;
}

// What kept the chain from a trusted root, when the chain shows it: the authority whose
// certificate is missing, a shipped root whose group the user turned off, or a root that is
// not among the trusted ones.
QString missingLink(const TrustStore& store, const std::vector<ChainError>& errors,
                    STACK_OF(X509) * chain)
{
    // Reported depths can lie outside the chain that was built, so those errors are skipped. The
    // first error at a usable depth that is a missing issuer or a self-signed certificate in the
    // chain decides the text.
    const int length = chain ? sk_X509_num(chain) : 0;
    for (const auto& e : errors) {
        if (e.depth < 0 || e.depth >= length)
            continue;
        X509* cert = sk_X509_value(chain, e.depth);
        const bool missing = isMissingIssuer(e.code);
        if (!missing && e.code != X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN)
            continue;
        // For a missing issuer, the absent authority is the issuer of the certificate at that
        // depth. For a self-signed certificate in the chain, that certificate is itself the
        // untrusted root. For example, UNABLE_TO_GET_ISSUER_CERT_LOCALLY at depth 1 names the
        // issuer of chain[1].
        const X509_NAME* root = missing ? X509_get_issuer_name(cert) : X509_get_subject_name(cert);
        // The disabled-group check comes first, so a root the user turned off is reported as
        // turned off rather than as missing or untrusted.
        if (const QString group = store.disabledGroupOf(root); !group.isEmpty())
            return QStringLiteral("a autoridade raiz %1 não está entre as confiáveis (o grupo %2 "
                                  "está desligado nas configurações)")
                .arg(displayName(root), group);
        return missing ? QStringLiteral("falta o certificado da autoridade ") + displayName(root)
                       : QStringLiteral("a autoridade raiz ") + displayName(root) +
                             QStringLiteral(" não está entre as confiáveis");
    }
    return {};
}

// A new stack with references to the certificates of `first`, then those of `second`.
ssl::CertStack chainMaterial(STACK_OF(X509) * first, STACK_OF(X509) * second)
{
    // Each certificate pushed gets its own reference, and a failed push takes none. Null stacks
    // are skipped. When the new stack cannot be allocated, the loop never runs and the null stack
    // that is returned makes checkTrust fail.
    ssl::CertStack all(sk_X509_new_null());
    for (STACK_OF(X509) * stack : {first, second})
        for (int i = 0; all && stack && i < sk_X509_num(stack); ++i) {
            X509* cert = sk_X509_value(stack, i);
            if (sk_X509_push(all.get(), cert))
                X509_up_ref(cert);
        }
    return all;
}

// These are the only errors that checkTrust reads as a date problem rather than a broken chain.
bool isTimeError(int code)
{
    return code == X509_V_ERR_CERT_HAS_EXPIRED || code == X509_V_ERR_CERT_NOT_YET_VALID;
}

// Whether revocation data issued at `thisUpdate` (next one due at `nextUpdate`, maybe
// invalid) speaks for the time `at`.
bool covers(const QDateTime& thisUpdate, const QDateTime& nextUpdate, const QDateTime& at)
{
    // For example, with thisUpdate on 1 Mar and nextUpdate on 8 Mar, a time of 5 Mar is covered
    // and 10 Mar is not. With thisUpdate on 12 Mar, 10 Mar is covered, because later data still
    // speaks for it. Without a nextUpdate, only data issued at or after `at` counts.
    return thisUpdate.isValid() &&
           (thisUpdate >= at || (nextUpdate.isValid() && nextUpdate >= at && thisUpdate <= at));
}

// This is the verdict of one revocation source. It stays Unknown when no usable data speaks for
// the certificate, and revokedAt is set only for Revoked.
struct Status
{
    enum Kind
    {
        Unknown,
        Good,
        Revoked
    } kind = Unknown;
    QDateTime revokedAt;
    // The data that said it: "OCSP" or "LCR", and its own time (thisUpdate).
    QString source;
    QDateTime issuedAt;
};

const QString kOcsp = QStringLiteral("OCSP");
const QString kCrl = QStringLiteral("LCR");

// What the CRLs signed by `issuer` say about `cert` at `at`.
Status crlStatus(X509* cert, X509* issuer, const std::vector<X509_CRL*>& crls, const QDateTime& at)
{
    // A CRL is used only when its issuer name equals the issuer's subject and its signature
    // verifies with the issuer's key; any other CRL is skipped silently. A revocation entry counts
    // whatever the CRL's dates are, and it beats Good in any order. Among several revocations the
    // earliest date is kept. Good is taken only while the status is still Unknown and the CRL
    // covers `at`, so the first such CRL wins.
    Status s;
    EVP_PKEY* key = X509_get0_pubkey(issuer);
    for (X509_CRL* crl : crls) {
        if (!key || X509_NAME_cmp(X509_CRL_get_issuer(crl), X509_get_subject_name(issuer)) != 0 ||
            X509_CRL_verify(crl, key) != 1)
            continue;
        X509_REVOKED* entry = nullptr;
        const QDateTime issued = utcOf(X509_CRL_get0_lastUpdate(crl));
        if (X509_CRL_get0_by_cert(crl, &entry, cert) == 1 && entry) {
            const QDateTime when = utcOf(X509_REVOKED_get0_revocationDate(entry));
            if (s.kind != Status::Revoked || when < s.revokedAt)
                s = {Status::Revoked, when, kCrl, issued};
        } else if (s.kind == Status::Unknown &&
                   covers(issued, utcOf(X509_CRL_get0_nextUpdate(crl)), at)) {
            s = {Status::Good, {}, kCrl, issued};
        }
    }
    // Failed signature checks leave entries on OpenSSL's error queue. Clearing them keeps later
    // calls from reporting stale errors.
    ERR_clear_error();
    return s;
}

// Whether `basic` was signed by `issuer` itself or by a responder `issuer` certified for
// OCSP signing.
bool signedByIssuerOrResponder(OCSP_BASICRESP* basic, X509* issuer)
{
    // The stack gets its own reference to `issuer`, taken only after the push succeeds.
    ssl::CertStack issuerOnly(sk_X509_new_null());
    if (!issuerOnly || !sk_X509_push(issuerOnly.get(), issuer))
        return false;
    X509_up_ref(issuer);
    X509* signer = nullptr;
    // OCSP_resp_get0_signer looks for the signer among the response's own certificates and then in
    // issuerOnly. Because OCSP_NOVERIFY checks the response signature but not the signer's chain,
    // delegation is checked by hand below.
    if (OCSP_resp_get0_signer(basic, &signer, issuerOnly.get()) != 1 || !signer ||
        OCSP_basic_verify(basic, issuerOnly.get(), nullptr, OCSP_NOVERIFY) != 1)
        return false;
    if (X509_cmp(signer, issuer) == 0)
        return true;
    // A delegated responder must be issued and signed directly by `issuer` and carry the
    // OCSP-signing extended key usage. EXFLAG_XKUSAGE is tested because
    // X509_get_extended_key_usage reports every bit when the extension is absent.
    EVP_PKEY* key = X509_get0_pubkey(issuer);
    return key && X509_check_issued(issuer, signer) == X509_V_OK && X509_verify(signer, key) == 1 &&
           (X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) &&
           (X509_get_extended_key_usage(signer) & XKU_OCSP_SIGN);
}

// What the OCSP responses say about `cert` (issued by `issuer`) at `at`.
Status ocspStatus(X509* cert, X509* issuer, const std::vector<QByteArray>& ocsps,
                  const QDateTime& at)
{
    // Responses that fail to parse, report a status other than successful, or carry no basic
    // response are skipped.
    Status s;
    for (const QByteArray& der : ocsps) {
        const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
        ssl::OcspResponse response(d2i_OCSP_RESPONSE(nullptr, &p, long(der.size())));
        if (!response || OCSP_response_status(response.get()) != OCSP_RESPONSE_STATUS_SUCCESSFUL)
            continue;
        ssl::OcspBasic basic(OCSP_response_get1_basic(response.get()));
        if (!basic)
            continue;
        for (int i = 0; i < OCSP_resp_count(basic.get()); ++i) {
            OCSP_SINGLERESP* single = OCSP_resp_get0(basic.get(), i);
            const OCSP_CERTID* id = OCSP_SINGLERESP_get0_id(single);
            ASN1_OBJECT* mdOid = nullptr;
            // The certificate id is rebuilt with the hash algorithm named by this single response,
            // so ids made with different digests can still match. Singles about other certificates
            // are skipped.
            OCSP_id_get0_info(nullptr, &mdOid, nullptr, nullptr, const_cast<OCSP_CERTID*>(id));
            const EVP_MD* md = mdOid ? EVP_get_digestbyobj(mdOid) : nullptr;
            ssl::OcspCertId mine(md ? OCSP_cert_to_id(md, cert, issuer) : nullptr);
            if (!mine || OCSP_id_cmp(mine.get(), id) != 0)
                continue;
            // The whole response's signature is checked once one of its singles matches. On
            // failure, the rest of that response is abandoned and the next one is read.
            if (!signedByIssuerOrResponder(basic.get(), issuer))
                break;
            int reason = 0;
            ASN1_GENERALIZEDTIME *revoked = nullptr, *thisUpdate = nullptr, *nextUpdate = nullptr;
            const int status =
                OCSP_single_get0_status(single, &reason, &revoked, &thisUpdate, &nextUpdate);
            const QDateTime issued = utcOf(thisUpdate);
            // The same rules as for CRLs apply: a revocation counts whatever thisUpdate is, and
            // the earliest one is kept. A status other than good or revoked leaves `s` unchanged.
            if (status == V_OCSP_CERTSTATUS_REVOKED) {
                const QDateTime when = utcOf(revoked);
                if (s.kind != Status::Revoked || when < s.revokedAt)
                    s = {Status::Revoked, when, kOcsp, issued};
            } else if (status == V_OCSP_CERTSTATUS_GOOD && s.kind == Status::Unknown &&
                       covers(issued, utcOf(nextUpdate), at)) {
                s = {Status::Good, {}, kOcsp, issued};
            }
        }
    }
    ERR_clear_error();
    return s;
}

Status revocationStatus(X509* cert, X509* issuer, const RevocationData& data, const QDateTime& at)
{
    // A revocation from either source wins, and when both report one the earlier date is kept.
    // Otherwise a Good from the CRLs is preferred, then the OCSP result, whether Good or Unknown.
    // For example, CRL Good and OCSP Revoked on 3 Feb gives the OCSP verdict.
    const Status byCrl = crlStatus(cert, issuer, data.crls, at);
    const Status byOcsp = ocspStatus(cert, issuer, data.ocsps, at);
    if (byCrl.kind == Status::Revoked && byOcsp.kind == Status::Revoked)
        return byCrl.revokedAt <= byOcsp.revokedAt ? byCrl : byOcsp;
    if (byCrl.kind == Status::Revoked)
        return byCrl;
    if (byOcsp.kind == Status::Revoked)
        return byOcsp;
    return byCrl.kind == Status::Good ? byCrl : byOcsp;
}

// The digits of an ICP-Brasil otherName value (a string of fixed-width fields).
QByteArray otherNameText(const OTHERNAME* other)
{
    // Only string-typed values are read, as raw bytes. Any other type, or no value at all, gives
    // an empty result.
    const ASN1_TYPE* value = other->value;
    if (!value)
        return {};
    switch (value->type) {
    case V_ASN1_OCTET_STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_VISIBLESTRING:
        return QByteArray(
            reinterpret_cast<const char*>(ASN1_STRING_get0_data(value->value.asn1_string)),
            ASN1_STRING_length(value->value.asn1_string));
    default:
        return {};
    }
}

bool allDigits(const QByteArray& s)
{
    // An empty string counts as not all digits.
    return !s.isEmpty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// CPF or CNPJ from the subjectAltName: a CPF of zeros (not informed) does not count.
QString cpfCnpjOf(X509* cert)
{
    // `names` is null when the certificate has no subjectAltName, and then no otherName is read.
    ssl::GeneralNames names(static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
    QString cpf, cnpj;
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        if (name->type != GEN_OTHERNAME)
            continue;
        char oid[64];
        if (OBJ_obj2txt(oid, sizeof oid, name->d.otherName->type_id, 1) <= 0)
            continue;
        const QByteArray text = otherNameText(name->d.otherName);
        // For this OID the 11 characters after the first 8 are taken, so a value shorter than 19
        // characters yields fewer than 11 and is rejected.
        if (qstrcmp(oid, "2.16.76.1.3.1") == 0) {
            const QByteArray digits = text.mid(8, 11);
            if (digits.size() == 11 && allDigits(digits) && digits != QByteArray(11, '0'))
                cpf = QString::fromLatin1(digits);
        } else if (qstrcmp(oid, "2.16.76.1.3.3") == 0) {
            // For this OID the first 14 characters must all be digits and not all zeros.
            const QByteArray digits = text.left(14);
            if (digits.size() == 14 && allDigits(digits) && digits != QByteArray(14, '0'))
                cnpj = QString::fromLatin1(digits);
        }
    }
    ERR_clear_error();
    // When both are present the CPF wins. A later entry with the same OID overwrites an earlier
    // one.
    return !cpf.isEmpty() ? cpf : cnpj;
}

// The result is true when any certificate-policy OID starts with "2.16.76.1.2.". A certificate
// with no policies extension gives false.
bool hasIcpBrasilPolicy(X509* cert)
{
    ssl::Policies policies(static_cast<CERTIFICATEPOLICIES*>(
        X509_get_ext_d2i(cert, NID_certificate_policies, nullptr, nullptr)));
    for (int i = 0; policies && i < sk_POLICYINFO_num(policies.get()); ++i) {
        char oid[128];
        if (OBJ_obj2txt(oid, sizeof oid, sk_POLICYINFO_value(policies.get(), i)->policyid, 1) > 0 &&
            QByteArray(oid).startsWith("2.16.76.1.2."))
            return true;
    }
    ERR_clear_error();
    return false;
}

} // namespace

// `proof` is the time proven by a time-stamp, and it is used only when valid; otherwise the check
// is against the current UTC time. `role` adds the time-stamping extended-usage requirement for a
// time-stamp authority.
TrustCheck checkTrust(const TrustStore& store, X509* signer, stack_st_X509* untrusted,
                      const RevocationData& revocation, const QDateTime& proof, SignerRole role)
{
    TrustCheck r;
    const bool proven = proof.isValid();
    const QDateTime when = proven ? proof : QDateTime::currentDateTimeUtc();
    ssl::StoreCtx ctx(X509_STORE_CTX_new());
    std::vector<ChainError> errors;
    // The document's certificates first, then the intermediates the program ships and the
    // user imported. OpenSSL takes an issuer only when its name and its key identifier match
    // the certificate's issuer name and authority key identifier.
    const ssl::CertStack material = chainMaterial(untrusted, store.intermediates());
    // Any failure to set up the context ends here with a generic reason in both reason fields.
    if (!signer || !ctx || !material ||
        X509_STORE_CTX_init(ctx.get(), store.store(), signer, material.get()) != 1) {
        r.reason = r.trustReason =
            QStringLiteral("o certificado do assinante não pôde ser verificado");
        ERR_clear_error();
        return r;
    }
    X509_STORE_CTX_set_app_data(ctx.get(), &errors);
    X509_STORE_CTX_set_verify_cb(ctx.get(), collectErrors);
    // OpenSSL is told not to judge purpose; key usage and the time-stamping usage are checked by
    // hand below.
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_ANY);
    // Dates are judged at `when`. A certificate whose notAfter is before now but after the proven
    // time therefore raises no expiry error.
    X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(ctx.get()),
                               time_t(when.toSecsSinceEpoch()));
    // When verification fails without the callback recording anything, the context's error is
    // recorded at depth 0 so the failure is not taken for success.
    if (X509_verify_cert(ctx.get()) != 1 && errors.empty())
        errors.push_back({X509_STORE_CTX_get_error(ctx.get()), 0});
    ERR_clear_error();

    // The chain built so far is taken even when verification failed, so reasons and revocation
    // checks can still use its certificates.
    r.chain.reset(X509_STORE_CTX_get1_chain(ctx.get()));
    STACK_OF(X509)* chain = r.chain.get();
    const int length = chain ? sk_X509_num(chain) : 0;
    bool noRoot = false, otherError = false, signerTime = false;
    int chainTimeDepth = -1;
    // Trust errors set noRoot and signer date errors set signerTime. Only the first date error
    // above the signer is kept, later ones are ignored, and every other code sets otherError.
    for (const auto& e : errors) {
        if (isTrustError(e.code))
            noRoot = true;
        else if (isTimeError(e.code) && e.depth == 0)
            signerTime = true;
        else if (isTimeError(e.code) && chainTimeDepth < 0)
            chainTimeDepth = e.depth;
        else if (!isTimeError(e.code))
            otherError = true;
    }
    // Date errors do not clear this, so a chain that only expired still reaches a trusted root.
    r.reachesTrustedRoot = !noRoot && !otherError && length > 0;
    const QString noProof =
        QStringLiteral(" e não há carimbo do tempo que prove que a assinatura é anterior");
    const QString stampHint = QStringLiteral(
        "Só um carimbo do tempo anterior a essa data comprovaria que a assinatura é válida; "
        "peça ao assinante uma nova assinatura, com carimbo do tempo.");

    // Revocation, for every certificate below the root whose issuer is in the chain.
    r.chainRevocationComplete = length > 0;
    // Each certificate is paired with the next one up. The top certificate has no issuer in the
    // chain, so it is not checked.
    for (int i = 0; i + 1 < length; ++i) {
        X509* cert = sk_X509_value(chain, i);
        X509* issuer = sk_X509_value(chain, i + 1);
        // A link whose next certificate did not issue it stops the walk, and the links above it
        // are left unchecked.
        if (X509_check_issued(issuer, cert) != X509_V_OK) {
            r.chainRevocationComplete = false;
            break;
        }
        const Status s = revocationStatus(cert, issuer, revocation, when);
        if (s.kind == Status::Unknown)
            r.chainRevocationComplete = false;
        // Depth 0 fills the signer's revocation fields, which keep the signer's own verdict even
        // if a higher link turns out to be revoked.
        if (i == 0) {
            r.revocationChecked = s.kind != Status::Unknown;
            r.signerRevocation.state = s.kind == Status::Good      ? RevocationState::Good
                                       : s.kind == Status::Revoked ? RevocationState::Revoked
                                                                   : RevocationState::NotChecked;
            r.signerRevocation.source = s.source;
            r.signerRevocation.issuedAt = s.issuedAt;
            r.signerRevocation.revokedAt = s.revokedAt;
        }
        // Revoked after the proof of existence: the signature is older than the revocation.
        if (s.kind != Status::Revoked || (s.revokedAt.isValid() && s.revokedAt > when))
            continue;
        r.outcome = TrustCheck::Outcome::Revoked;
        const QString who = i == 0 ? QStringLiteral("o certificado do assinante")
                                   : QStringLiteral("um certificado da cadeia do assinante (%1)")
                                         .arg(displayName(X509_get_subject_name(cert)));
        const QString at =
            s.revokedAt.isValid() ? QStringLiteral(" em ") + s.revokedAt.toString(kDay) : QString();
        r.reason = r.trustReason =
            who + QStringLiteral(" foi revogado") + at +
            (proven ? QStringLiteral(", antes da data comprovada pelo carimbo do tempo") : noProof);
        r.hint = proven ? QStringLiteral("A assinatura só seria válida com uma prova de que foi "
                                         "feita antes da revogação.")
                        : stampHint;
        // This is set even when the revoked certificate is above the signer.
        r.revocationChecked = true;
        return r;
    }
    ERR_clear_error();

    // Issued by itself (subject and issuer the same name): a copy of someone's subject made
    // without any authority.
    const bool selfSigned = X509_get_extension_flags(signer) & EXFLAG_SI;
    // X509_get_key_usage returns UINT32_MAX when there is no keyUsage extension, and then usage is
    // not treated as restricted below.
    const uint32_t usage = X509_get_key_usage(signer);
    X509* root = length > 0 ? sk_X509_value(chain, length - 1) : nullptr;
    // Only the first case that applies is reported, in this order: chain or trust problems, the
    // signer's own dates, another link's dates, key usage, then the time-stamping usage.
    if (noRoot || otherError) {
        r.outcome = TrustCheck::Outcome::NoTrustedRoot;
        r.reason =
            selfSigned
                ? QStringLiteral("o certificado do assinante é autoassinado e não pertence a "
                                 "uma autoridade certificadora confiável")
            : otherError
                ? QStringLiteral("a cadeia de certificação do assinante é inválida")
                : QStringLiteral("a cadeia de certificação do assinante não chega a uma autoridade "
                                 "raiz confiável");
        // Self-signed signers get no missing-link detail, since no authority is involved.
        if (const QString link = missingLink(store, errors, chain); !selfSigned && !link.isEmpty())
            r.reason += QStringLiteral(": ") + link;
        // The authority to trust: the top of the chain built, or the one that issued it.
        X509* top = length > 0 ? sk_X509_value(chain, length - 1) : signer;
        // A certificate that passes X509_check_issued against itself is self-issued, so it is the
        // root to trust; otherwise the authority named is its issuer.
        const bool topSelfIssued = X509_check_issued(top, top) == X509_V_OK;
        const QString authority =
            displayName(topSelfIssued ? X509_get_subject_name(top) : X509_get_issuer_name(top));
        // A broken chain asks for the full chain, and a lone self-signed signer is to be confirmed
        // another way. In all other cases the user is told which root or authority to add.
        r.hint = otherError ? QStringLiteral("Peça ao assinante a cadeia de certificação "
                                             "completa do certificado dele.")
                 : selfSigned && top == signer
                     ? QStringLiteral("Confirme com o assinante, por outro meio, que o "
                                      "certificado é dele; um certificado autoassinado não "
                                      "prova a identidade de ninguém.")
                 : topSelfIssued
                     ? QStringLiteral("Se você confia na autoridade raiz \"%1\", adicione-a aos "
                                      "certificados raiz confiáveis.")
                           .arg(authority)
                     : QStringLiteral("Se você confia na autoridade \"%1\", adicione o certificado "
                                      "dela (e o da raiz acima dela) aos certificados raiz "
                                      "confiáveis.")
                           .arg(authority);
    } else if (signerTime) {
        const QDateTime notBefore = utcOf(X509_get0_notBefore(signer));
        const QDateTime notAfter = utcOf(X509_get0_notAfter(signer));
        // A signer date error before notBefore means not yet valid, and anything else is read as
        // expired. Not yet valid is its own outcome only when the time is proven.
        if (when < notBefore) {
            r.outcome =
                proven ? TrustCheck::Outcome::NotYetValid : TrustCheck::Outcome::OutsideValidity;
            r.reason = proven
                           ? QStringLiteral("o carimbo do tempo prova que a assinatura existia em "
                                            "%1, antes de o certificado do assinante começar a "
                                            "valer (%2)")
                                 .arg(when.toString(kDay), notBefore.toString(kDay))
                           : QStringLiteral("o certificado do assinante só começa a valer em %1")
                                 .arg(notBefore.toString(kDay));
            r.hint = QStringLiteral("Peça ao assinante uma nova assinatura, feita com um "
                                    "certificado já válido.");
        } else {
            r.outcome = TrustCheck::Outcome::OutsideValidity;
            r.reason = QStringLiteral("o certificado do assinante venceu em %1")
                           .arg(notAfter.toString(kDay)) +
                       (proven ? QStringLiteral(", antes da data comprovada pelo carimbo do "
                                                "tempo (%1)")
                                     .arg(when.toString(kDay))
                               : noProof);
            r.hint = stampHint;
        }
    } else if (chainTimeDepth >= 0) {
        r.outcome = TrustCheck::Outcome::OutsideValidity;
        // When the recorded depth lies outside the chain, the certificate's name is left empty in
        // the reason.
        X509* cert = chainTimeDepth < length ? sk_X509_value(chain, chainTimeDepth) : nullptr;
        r.reason = QStringLiteral("um certificado da cadeia do assinante (%1) estava fora da "
                                  "validade %2")
                       .arg(cert ? displayName(X509_get_subject_name(cert)) : QString(),
                            proven ? QStringLiteral("na data comprovada pelo carimbo do tempo")
                                   : QStringLiteral("hoje, e não há carimbo do tempo que prove "
                                                    "que a assinatura é anterior"));
        r.hint = stampHint;
    } else if (usage != UINT32_MAX && !(usage & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION))) {
        r.outcome = TrustCheck::Outcome::NotForSigning;
        r.reason = QStringLiteral(
            "o certificado do assinante não é próprio para assinaturas (uso da chave)");
        r.hint = QStringLiteral("Peça ao assinante uma assinatura feita com o certificado de "
                                "assinatura dele (e-CPF ou e-CNPJ).");
    } else if (role == SignerRole::TimeStampAuthority &&
               !((X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) &&
                 (X509_get_extended_key_usage(signer) & XKU_TIMESTAMP))) {
        // Any trusted holder could otherwise vouch for any time.
        r.outcome = TrustCheck::Outcome::NotForSigning;
        r.reason = QStringLiteral("o certificado do carimbo do tempo não é de uma autoridade de "
                                  "carimbo do tempo (uso estendido da chave)");
        r.hint = QStringLiteral("Só um carimbo do tempo de uma autoridade de carimbo do tempo "
                                "confiável comprova a data.");
    } else {
        // Trusted is the only outcome that returns without copying `reason` into trustReason.
        r.outcome = TrustCheck::Outcome::Trusted;
        r.trustReason = QStringLiteral("cadeia confiável até a autoridade raiz ") +
                        displayName(X509_get_subject_name(root));
        return r;
    }
    // For every outcome other than Trusted, trustReason repeats the reason.
    r.trustReason = r.reason;
    return r;
}

// A null certificate leaves `out` unchanged.
void readIdentity(X509* cert, SignerCertificate& out)
{
    if (!cert)
        return;
    out.holder = displayName(X509_get_subject_name(cert));
    out.issuer = displayName(X509_get_issuer_name(cert));
    out.cpfCnpj = cpfCnpjOf(cert);
    out.notBefore = utcOf(X509_get0_notBefore(cert));
    out.notAfter = utcOf(X509_get0_notAfter(cert));
    out.icpBrasilPolicy = hasIcpBrasilPolicy(cert);
}
