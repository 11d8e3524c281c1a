#include "core/verification/VerifCms.h"

#include "core/signing/CmsHandles.h"

#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using TstPtr = std::unique_ptr<TS_TST_INFO, ssl::Deleter<TS_TST_INFO, TS_TST_INFO_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, ssl::Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using PssPtr = std::unique_ptr<RSA_PSS_PARAMS, ssl::Deleter<RSA_PSS_PARAMS, RSA_PSS_PARAMS_free>>;
using AlgorPtr = std::unique_ptr<X509_ALGOR, ssl::Deleter<X509_ALGOR, X509_ALGOR_free>>;
using EcdsaSigPtr = std::unique_ptr<ECDSA_SIG, ssl::Deleter<ECDSA_SIG, ECDSA_SIG_free>>;
using ObjectPtr = std::unique_ptr<ASN1_OBJECT, ssl::Deleter<ASN1_OBJECT, ASN1_OBJECT_free>>;

bool fail(CmsCheck& r, FailedCheck check, const QString& problem)
{
    r.failed = check;
    r.problem = problem;
    return false;
}

// The SHA-2 (or SHA-3) digest named by `alg`, or nullptr for any other algorithm.
const EVP_MD* strongDigest(const X509_ALGOR* alg)
{
    if (!alg)
        return nullptr;
    switch (OBJ_obj2nid(alg->algorithm)) {
    case NID_sha224:
        return EVP_sha224();
    case NID_sha256:
        return EVP_sha256();
    case NID_sha384:
        return EVP_sha384();
    case NID_sha512:
        return EVP_sha512();
    case NID_sha3_256:
        return EVP_sha3_256();
    case NID_sha3_384:
        return EVP_sha3_384();
    case NID_sha3_512:
        return EVP_sha3_512();
    default:
        return nullptr;
    }
}

// The digest named by `alg` that still checks bytes but no longer proves them ("SHA-1",
// "MD5"), into `name`; nullptr for any other algorithm.
const EVP_MD* weakDigest(const X509_ALGOR* alg, QString& name)
{
    switch (alg ? OBJ_obj2nid(alg->algorithm) : NID_undef) {
    case NID_sha1:
        name = QStringLiteral("SHA-1");
        return EVP_sha1();
    case NID_md5:
        name = QStringLiteral("MD5");
        return EVP_md5();
    default:
        return nullptr;
    }
}

// The digest an algorithm identifier's parameters name (an AlgorithmIdentifier in a SEQUENCE).
const EVP_MD* digestInParameter(const ASN1_TYPE* parameter)
{
    if (!parameter || parameter->type != V_ASN1_SEQUENCE)
        return nullptr;
    const unsigned char* p = ASN1_STRING_get0_data(parameter->value.sequence);
    const AlgorPtr alg(d2i_X509_ALGOR(nullptr, &p, ASN1_STRING_length(parameter->value.sequence)));
    return alg ? EVP_get_digestbyobj(alg->algorithm) : nullptr;
}

// Sets `ctx` up for the signature algorithm `sigAlg` of a signer whose digest is `md`: the
// RSA-PSS padding with its mask hash (the hash must be `md`); nothing for the others. False when
// the RSA-PSS parameters cannot be read or do not fit.
bool setSignatureScheme(EVP_PKEY_CTX* ctx, const X509_ALGOR* sigAlg, const EVP_MD* md)
{
    if (!sigAlg || OBJ_obj2nid(sigAlg->algorithm) != NID_rsassaPss)
        return true;
    int type = V_ASN1_UNDEF;
    const void* value = nullptr;
    X509_ALGOR_get0(nullptr, &type, &value, sigAlg);
    PssPtr params;
    if (type == V_ASN1_SEQUENCE) {
        const auto* seq = static_cast<const ASN1_STRING*>(value);
        const unsigned char* p = ASN1_STRING_get0_data(seq);
        params.reset(d2i_RSA_PSS_PARAMS(nullptr, &p, ASN1_STRING_length(seq)));
        if (!params)
            return false;
    }
    // Absent parameters mean SHA-1 for both hashes.
    const EVP_MD* hash = params && params->hashAlgorithm
                             ? EVP_get_digestbyobj(params->hashAlgorithm->algorithm)
                             : EVP_sha1();
    const EVP_MD* mask = EVP_sha1();
    if (params && params->maskGenAlgorithm) {
        if (OBJ_obj2nid(params->maskGenAlgorithm->algorithm) != NID_mgf1)
            return false;
        mask = digestInParameter(params->maskGenAlgorithm->parameter);
    }
    return hash && mask && EVP_MD_get_type(hash) == EVP_MD_get_type(md) &&
           EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PSS_PADDING) == 1 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, mask) == 1 &&
           EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx, RSA_PSS_SALTLEN_AUTO) == 1;
}

bool digestOf(const EVP_MD* md, const unsigned char* data, size_t size, QByteArray& out)
{
    unsigned char buf[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data, size, buf, &len, md, nullptr) != 1)
        return false;
    out = QByteArray(reinterpret_cast<const char*>(buf), int(len));
    return true;
}

QString commonName(X509* cert)
{
    X509_NAME* name = X509_get_subject_name(cert);
    const int idx = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (idx < 0)
        return {};
    ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, idx));
    unsigned char* utf8 = nullptr;
    const int len = ASN1_STRING_to_UTF8(&utf8, s);
    if (len < 0)
        return {};
    QString out = QString::fromUtf8(reinterpret_cast<const char*>(utf8), len);
    OPENSSL_free(utf8);
    return out;
}

QByteArray bytesOf(const ASN1_STRING* s)
{
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                      ASN1_STRING_length(s));
}

// The DER of the single value of the unsigned attribute `nid` of `si` (a SEQUENCE), or empty.
QByteArray unsignedAttribute(CMS_SignerInfo* si, int nid)
{
    const int idx = CMS_unsigned_get_attr_by_NID(si, nid, -1);
    X509_ATTRIBUTE* attr = idx >= 0 ? CMS_unsigned_get_attr(si, idx) : nullptr;
    ASN1_TYPE* value =
        attr && X509_ATTRIBUTE_count(attr) == 1 ? X509_ATTRIBUTE_get0_type(attr, 0) : nullptr;
    if (!value || value->type != V_ASN1_SEQUENCE)
        return {};
    return bytesOf(value->value.sequence);
}

// One DER element inside [p, end): its tag, its body and where the next element starts.
struct DerItem
{
    unsigned char tag = 0;
    const unsigned char* body = nullptr;
    size_t length = 0;
    const unsigned char* next = nullptr;
};

bool readDer(const unsigned char* p, const unsigned char* end, DerItem& out)
{
    if (end - p < 2 || (p[0] & 0x1f) == 0x1f)
        return false;
    out.tag = p[0];
    size_t length = p[1];
    p += 2;
    if (length & 0x80) {
        const size_t n = length & 0x7f;
        if (n == 0 || n > 4 || size_t(end - p) < n)
            return false;
        length = 0;
        for (size_t i = 0; i < n; ++i)
            length = (length << 8) | *p++;
    }
    if (size_t(end - p) < length)
        return false;
    out.body = p;
    out.length = length;
    out.next = p + length;
    return true;
}

// The elements of the SEQUENCE OF inside the explicit tag `tag` of `archival`
// (RevocationInfoArchival: [0] CRLs, [1] OCSP responses), each as its whole DER.
std::vector<QByteArray> archivedItems(const QByteArray& archival, unsigned char tag)
{
    std::vector<QByteArray> items;
    const auto* begin = reinterpret_cast<const unsigned char*>(archival.constData());
    DerItem outer, field, list, item;
    if (!readDer(begin, begin + archival.size(), outer) || outer.tag != 0x30)
        return items;
    for (const unsigned char* p = outer.body; readDer(p, outer.body + outer.length, field);
         p = field.next) {
        if (field.tag != tag || !readDer(field.body, field.body + field.length, list) ||
            list.tag != 0x30)
            continue;
        for (const unsigned char* q = list.body;
             items.size() < 64 && readDer(q, list.body + list.length, item); q = item.next)
            items.emplace_back(reinterpret_cast<const char*>(q), qsizetype(item.next - q));
    }
    return items;
}

// The CRLs and OCSP responses the signer embedded: the CMS RevocationInfoChoices and the
// adbe-revocationInfoArchival signed attribute (1.2.840.113583.1.1.8).
void readRevocationData(CMS_ContentInfo* cms, CMS_SignerInfo* si, CmsCheck& r)
{
    ssl::CrlStack crls(CMS_get1_crls(cms));
    for (int i = 0; crls && i < sk_X509_CRL_num(crls.get()); ++i)
        r.crls.push_back(ssl::shareCrl(sk_X509_CRL_value(crls.get(), i)));
    static const std::unique_ptr<ASN1_OBJECT, ssl::Deleter<ASN1_OBJECT, ASN1_OBJECT_free>>
        archivalOid(OBJ_txt2obj("1.2.840.113583.1.1.8", 1));
    const int idx = archivalOid ? CMS_signed_get_attr_by_OBJ(si, archivalOid.get(), -1) : -1;
    X509_ATTRIBUTE* attr = idx >= 0 ? CMS_signed_get_attr(si, idx) : nullptr;
    ASN1_TYPE* value =
        attr && X509_ATTRIBUTE_count(attr) == 1 ? X509_ATTRIBUTE_get0_type(attr, 0) : nullptr;
    if (!value || value->type != V_ASN1_SEQUENCE)
        return;
    const QByteArray archival = bytesOf(value->value.sequence);
    for (const QByteArray& der : archivedItems(archival, 0xA0)) {
        const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
        if (ssl::Crl crl{d2i_X509_CRL(nullptr, &p, long(der.size()))})
            r.crls.push_back(std::move(crl));
    }
    for (QByteArray& der : archivedItems(archival, 0xA1))
        r.ocsps.push_back(std::move(der));
}

// The single value of the signed attribute `nid` of `si`, or nullptr.
ASN1_TYPE* signedValue(CMS_SignerInfo* si, int nid)
{
    const int idx = CMS_signed_get_attr_by_NID(si, nid, -1);
    X509_ATTRIBUTE* attr = idx >= 0 ? CMS_signed_get_attr(si, idx) : nullptr;
    return attr && X509_ATTRIBUTE_count(attr) == 1 ? X509_ATTRIBUTE_get0_type(attr, 0) : nullptr;
}

// Whether the messageDigest attribute of `si` equals `contentDigest`.
bool messageDigestMatches(CMS_SignerInfo* si, const QByteArray& contentDigest, CmsCheck& r)
{
    const int idx = CMS_signed_get_attr_by_NID(si, NID_pkcs9_messageDigest, -1);
    if (idx < 0 || CMS_signed_get_attr_by_NID(si, NID_pkcs9_messageDigest, idx) >= 0)
        return fail(r, FailedCheck::Format,
                    QStringLiteral("o resumo (messageDigest) da assinatura está ausente ou "
                                   "repetido"));
    const ASN1_TYPE* value = signedValue(si, NID_pkcs9_messageDigest);
    if (!value || value->type != V_ASN1_OCTET_STRING)
        return fail(r, FailedCheck::Format,
                    QStringLiteral("o resumo (messageDigest) da assinatura é inválido"));
    if (bytesOf(value->value.octet_string) != contentDigest)
        return fail(r, FailedCheck::Cryptography,
                    QStringLiteral("o conteúdo assinado foi alterado (o resumo não confere)"));
    return true;
}

// Checks the signature value: over the signed attributes (whose messageDigest must equal
// `contentDigest`) or, without attributes, directly over `contentDigest`.
bool signatureValueChecks(CMS_SignerInfo* si, X509* cert, const EVP_MD* md,
                          const QByteArray& contentDigest, CmsCheck& r)
{
    const QString mismatch =
        QStringLiteral("a assinatura não confere com o certificado do assinante");
    if (CMS_signed_get_attr_count(si) > 0) {
        if (!messageDigestMatches(si, contentDigest, r))
            return false;
        CMS_SignerInfo_set1_signer_cert(si, cert);
        const int ok = CMS_SignerInfo_verify(si);
        CMS_SignerInfo_set1_signer_cert(si, nullptr);
        return ok == 1 || fail(r, FailedCheck::Cryptography, mismatch);
    }
    // No signed attributes: the signature value signs the content digest itself.
    ASN1_OCTET_STRING* sig = CMS_SignerInfo_get0_signature(si);
    X509_ALGOR* sigAlg = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, nullptr, &sigAlg);
    EVP_PKEY* key = X509_get0_pubkey(cert);
    PkeyCtxPtr ctx(key ? EVP_PKEY_CTX_new(key, nullptr) : nullptr);
    if (!sig || !ctx || EVP_PKEY_verify_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1 ||
        !setSignatureScheme(ctx.get(), sigAlg, md) ||
        EVP_PKEY_verify(ctx.get(), ASN1_STRING_get0_data(sig), size_t(ASN1_STRING_length(sig)),
                        reinterpret_cast<const unsigned char*>(contentDigest.constData()),
                        size_t(contentDigest.size())) != 1)
        return fail(r, FailedCheck::Cryptography, mismatch);
    return true;
}

// The digest a plain-ECDSA algorithm identifier names (BSI TR-03111 ecdsa-plain-*,
// 0.4.0.127.0.7.1.1.4.1.n: the value is r and s side by side), or nullptr for any other.
const EVP_MD* plainEcdsaDigest(const X509_ALGOR* alg)
{
    char oid[80];
    if (!alg || OBJ_obj2txt(oid, sizeof oid, alg->algorithm, 1) <= 0)
        return nullptr;
    static const QByteArray arc("0.4.0.127.0.7.1.1.4.1.");
    const QByteArray text(oid);
    if (!text.startsWith(arc))
        return nullptr;
    switch (text.mid(arc.size()).toInt()) {
    case 1:
        return EVP_sha1();
    case 2:
        return EVP_sha224();
    case 3:
        return EVP_sha256();
    case 4:
        return EVP_sha384();
    case 5:
        return EVP_sha512();
    case 8:
        return EVP_sha3_256();
    case 9:
        return EVP_sha3_384();
    case 10:
        return EVP_sha3_512();
    default:
        return nullptr;
    }
}

// `plain`, r and s side by side (each as long as the order of `key`'s curve), as the DER
// ECDSA-Sig-Value; empty when `key` is no elliptic-curve key or the lengths do not fit.
QByteArray derEcdsaValue(const QByteArray& plain, EVP_PKEY* key)
{
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_EC)
        return {};
    const int half = (EVP_PKEY_get_bits(key) + 7) / 8;
    if (half <= 0 || plain.size() != 2 * half)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(plain.constData());
    EcdsaSigPtr sig(ECDSA_SIG_new());
    BIGNUM* rn = BN_bin2bn(bytes, half, nullptr);
    BIGNUM* sn = BN_bin2bn(bytes + half, half, nullptr);
    if (!sig || !rn || !sn || ECDSA_SIG_set0(sig.get(), rn, sn) != 1) {
        BN_free(rn);
        BN_free(sn);
        return {};
    }
    const int len = i2d_ECDSA_SIG(sig.get(), nullptr);
    if (len <= 0)
        return {};
    QByteArray der(len, '\0');
    auto* p = reinterpret_cast<unsigned char*>(der.data());
    i2d_ECDSA_SIG(sig.get(), &p);
    return der;
}

// Checks the signer's signature with `cert`. A plain-ECDSA value is checked as its DER form
// (the signer info holds that form only while it is checked).
bool signerChecks(CMS_SignerInfo* si, X509* cert, const EVP_MD* md, const QByteArray& contentDigest,
                  CmsCheck& r)
{
    X509_ALGOR* sigAlg = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, nullptr, &sigAlg);
    const EVP_MD* plainMd = plainEcdsaDigest(sigAlg);
    if (!plainMd)
        return signatureValueChecks(si, cert, md, contentDigest, r);
    ASN1_OCTET_STRING* sig = CMS_SignerInfo_get0_signature(si);
    const QByteArray plain = sig ? bytesOf(sig) : QByteArray();
    const QByteArray der = EVP_MD_get_type(plainMd) == EVP_MD_get_type(md)
                               ? derEcdsaValue(plain, X509_get0_pubkey(cert))
                               : QByteArray();
    if (der.isEmpty() ||
        ASN1_OCTET_STRING_set(sig, reinterpret_cast<const unsigned char*>(der.constData()),
                              int(der.size())) != 1)
        return fail(r, FailedCheck::Cryptography,
                    QStringLiteral("a assinatura não confere com o certificado do assinante"));
    const bool ok = signatureValueChecks(si, cert, md, contentDigest, r);
    ASN1_OCTET_STRING_set(sig, reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size()));
    return ok;
}

// Whether the signing-certificate attribute of `si` (id-aa-signingCertificateV2, else the
// first version) names `cert`: its first ESSCertID holds the certificate's digest (SHA-1 in
// the first version; the algorithm it names, SHA-256 by default, in the second). Nothing when
// the signer wrote neither attribute.
std::optional<bool> namesCertificate(CMS_SignerInfo* si, X509* cert)
{
    bool v2 = true;
    const ASN1_TYPE* value = signedValue(si, NID_id_smime_aa_signingCertificateV2);
    if (!value) {
        v2 = false;
        value = signedValue(si, NID_id_smime_aa_signingCertificate);
    }
    if (!value)
        return std::nullopt;
    if (value->type != V_ASN1_SEQUENCE)
        return false;
    const QByteArray attribute = bytesOf(value->value.sequence);
    const auto* begin = reinterpret_cast<const unsigned char*>(attribute.constData());
    DerItem outer, ids, first, item;
    if (!readDer(begin, begin + attribute.size(), outer) || outer.tag != 0x30 ||
        !readDer(outer.body, outer.body + outer.length, ids) || ids.tag != 0x30 ||
        !readDer(ids.body, ids.body + ids.length, first) || first.tag != 0x30 ||
        !readDer(first.body, first.body + first.length, item))
        return false;
    const EVP_MD* md = v2 ? EVP_sha256() : EVP_sha1();
    if (v2 && item.tag == 0x30) {
        const unsigned char* p = first.body;
        const AlgorPtr alg(d2i_X509_ALGOR(nullptr, &p, long(item.next - first.body)));
        md = alg ? EVP_get_digestbyobj(alg->algorithm) : nullptr;
        if (!md || !readDer(item.next, first.body + first.length, item))
            return false;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (item.tag != 0x04 || X509_digest(cert, md, digest, &len) != 1)
        return false;
    return item.length == len && std::equal(digest, digest + len, item.body);
}

// The signer's signing-time attribute, UTC; invalid when absent or unreadable.
QDateTime claimedSigningTime(CMS_SignerInfo* si)
{
    const ASN1_TYPE* value = signedValue(si, NID_pkcs9_signingTime);
    if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME))
        return {};
    return utcOf(value->type == V_ASN1_UTCTIME ? value->value.utctime
                                               : value->value.generalizedtime);
}

// The signer's signature-policy-identifier attribute (SignaturePolicyId: the policy's OID,
// then the hash of the policy as an algorithm and a value) into `r`; left empty when absent,
// implied or unreadable. A hash that cannot be read leaves only the OID.
void readSignaturePolicy(CMS_SignerInfo* si, CmsCheck& r)
{
    const ASN1_TYPE* value = signedValue(si, NID_id_smime_aa_ets_sigPolicyId);
    if (!value || value->type != V_ASN1_SEQUENCE)
        return;
    const QByteArray policy = bytesOf(value->value.sequence);
    const auto* begin = reinterpret_cast<const unsigned char*>(policy.constData());
    DerItem outer, id;
    if (!readDer(begin, begin + policy.size(), outer) || outer.tag != 0x30 ||
        !readDer(outer.body, outer.body + outer.length, id) || id.tag != 0x06)
        return;
    const unsigned char* p = outer.body;
    const ObjectPtr oid(d2i_ASN1_OBJECT(nullptr, &p, long(id.next - outer.body)));
    char text[128];
    if (!oid || OBJ_obj2txt(text, sizeof text, oid.get(), 1) <= 0)
        return;
    r.policyOid = QString::fromLatin1(text);

    // OtherHashAlgAndValue: an AlgorithmIdentifier and an OCTET STRING.
    const unsigned char* end = outer.body + outer.length;
    DerItem hash, algorithm, digest;
    if (!readDer(id.next, end, hash) || hash.tag != 0x30 ||
        !readDer(hash.body, hash.body + hash.length, algorithm) || algorithm.tag != 0x30 ||
        !readDer(algorithm.next, hash.body + hash.length, digest) || digest.tag != 0x04)
        return;
    p = hash.body;
    const AlgorPtr alg(d2i_X509_ALGOR(nullptr, &p, long(algorithm.next - hash.body)));
    if (!alg || OBJ_obj2txt(text, sizeof text, alg->algorithm, 1) <= 0)
        return;
    r.policyHashAlgorithm = QString::fromLatin1(text);
    r.policyHash = QByteArray(reinterpret_cast<const char*>(digest.body), qsizetype(digest.length));
}

// The kind of content `cms` holds, or nothing for a kind no signature format uses.
std::optional<CmsContent> contentKind(CMS_ContentInfo* cms)
{
    const int contentType = OBJ_obj2nid(CMS_get0_eContentType(cms));
    ASN1_OCTET_STRING** content = CMS_get0_content(cms);
    const bool embedded = content && *content;
    if (contentType == NID_pkcs7_data)
        return embedded ? CmsContent::Sha1Digest : CmsContent::Detached;
    if (contentType == NID_id_smime_ct_TSTInfo && embedded)
        return CmsContent::TimeStampToken;
    return std::nullopt;
}

// The certificate of `stacks` that `si` names, or nullptr.
X509* signerCertificate(CMS_SignerInfo* si, std::initializer_list<STACK_OF(X509) *> stacks)
{
    for (STACK_OF(X509) * certs : stacks)
        for (int i = 0; certs && i < sk_X509_num(certs); ++i)
            if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(certs, i)) == 0)
                return sk_X509_value(certs, i);
    return nullptr;
}

// The digest the content of `cms`, whose kind is `kind`, gives with `md`, into
// `contentDigest`: of the signed bytes, of the embedded SHA-1 digest once it equals theirs, or
// of the time-stamp token's TSTInfo once its imprint equals theirs.
bool contentDigestOf(CMS_ContentInfo* cms, CmsContent kind, const EVP_MD* md,
                     const RangeHasher& hashRanges, QByteArray& contentDigest, CmsCheck& r)
{
    const QString unreadable =
        QStringLiteral("os trechos assinados do arquivo não puderam ser lidos");
    const QString changed =
        QStringLiteral("o conteúdo assinado foi alterado (o resumo não confere)");
    ASN1_OCTET_STRING** content = CMS_get0_content(cms);
    if (kind == CmsContent::Detached)
        return hashRanges(md, contentDigest) || fail(r, FailedCheck::Format, unreadable);
    if (kind == CmsContent::Sha1Digest) {
        // The old adbe.pkcs7.sha1: the SHA-1 digest of the signed bytes is what was signed.
        QByteArray rangesSha1;
        if (!hashRanges(EVP_sha1(), rangesSha1))
            return fail(r, FailedCheck::Format, unreadable);
        if (bytesOf(*content) != rangesSha1)
            return fail(r, FailedCheck::Cryptography, changed);
        r.weakDigest = QStringLiteral("SHA-1");
        return digestOf(md, ASN1_STRING_get0_data(*content), size_t(ASN1_STRING_length(*content)),
                        contentDigest) ||
               fail(r, FailedCheck::Format,
                    QStringLiteral("o conteúdo da assinatura está vazio ou ilegível"));
    }
    const unsigned char* tp = ASN1_STRING_get0_data(*content);
    const int tlen = ASN1_STRING_length(*content);
    TstPtr tst(d2i_TS_TST_INFO(nullptr, &tp, tlen));
    TS_MSG_IMPRINT* imprint = tst ? TS_TST_INFO_get_msg_imprint(tst.get()) : nullptr;
    const EVP_MD* imprintMd = imprint ? strongDigest(TS_MSG_IMPRINT_get_algo(imprint)) : nullptr;
    if (!imprintMd)
        return fail(r, FailedCheck::Format,
                    QStringLiteral("o carimbo do tempo é ilegível ou não usa SHA-2"));
    QByteArray rangesDigest;
    if (!hashRanges(imprintMd, rangesDigest))
        return fail(r, FailedCheck::Format, unreadable);
    if (bytesOf(TS_MSG_IMPRINT_get_msg(imprint)) != rangesDigest)
        return fail(r, FailedCheck::Cryptography, changed);
    if (!digestOf(md, ASN1_STRING_get0_data(*content), size_t(ASN1_STRING_length(*content)),
                  contentDigest))
        return fail(r, FailedCheck::Format, QStringLiteral("o carimbo do tempo é ilegível"));
    r.genTime = utcOf(TS_TST_INFO_get_time(tst.get()));
    return r.genTime.isValid() ||
           fail(r, FailedCheck::Format,
                QStringLiteral("o carimbo do tempo não tem uma data legível"));
}

// Checks one signer of `cms`, whose content is `kind`: a digest that counts, its certificate
// among `certs` or `moreCerts`, its signature over the content and the certificate its
// signing-certificate attribute names. Fills `r.signer` and `r.signerName` (first signer) or
// `r.problem`.
bool checkSigner(CMS_ContentInfo* cms, CmsContent kind, CMS_SignerInfo* si, STACK_OF(X509) * certs,
                 STACK_OF(X509) * moreCerts, const RangeHasher& hashRanges, CmsCheck& r)
{
    X509_ALGOR* digestAlg = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digestAlg, nullptr);
    // SHA-1 and MD5 still tell an honest old signature from a damaged one, but no longer
    // prove that the bytes are the signed ones: checked here, judged by the caller.
    const EVP_MD* md = strongDigest(digestAlg);
    if (!md)
        md = weakDigest(digestAlg, r.weakDigest);
    if (!md)
        return fail(r, FailedCheck::Cryptography,
                    QStringLiteral("o algoritmo de resumo da assinatura não é aceito (nem SHA-2, "
                                   "SHA-3, SHA-1 ou MD5)"));
    QByteArray contentDigest;
    if (!contentDigestOf(cms, kind, md, hashRanges, contentDigest, r))
        return false;

    X509* cert = signerCertificate(si, {certs, moreCerts});
    if (!cert) {
        // Without it only the digest the signer signed can be checked: one that no longer
        // matches the bytes is a change; a matching one leaves the signer unidentified.
        if (CMS_signed_get_attr_count(si) > 0 && !messageDigestMatches(si, contentDigest, r))
            return false;
        return fail(r, FailedCheck::SignerCertificate,
                    QStringLiteral("o certificado do assinante não está na assinatura nem no "
                                   "documento"));
    }
    if (!r.signer) {
        r.signerName = commonName(cert);
        r.signer = ssl::shareCert(cert);
    }
    if (!signerChecks(si, cert, md, contentDigest, r))
        return false;
    // A certificate put in place of the one the signer signed for (the same key, another
    // holder) checks as well: the signed attribute that names it tells them apart.
    if (const std::optional<bool> named = namesCertificate(si, cert); named && !*named)
        return fail(r, FailedCheck::SignerCertificate,
                    QStringLiteral("o certificado que acompanha a assinatura não é o que o "
                                   "assinante indicou (atributo signing-certificate)"));
    return true;
}

} // namespace

CmsCheck checkCmsSignature(const QByteArray& der, const RangeHasher& hashRanges,
                           CmsContent expected, stack_st_X509* moreCerts)
{
    CmsCheck r;
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    ssl::Cms cms(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        fail(r, FailedCheck::Format,
             QStringLiteral("o conteúdo da assinatura está vazio ou ilegível"));
        return r;
    }
    // Some signers write the same signer twice: every signer present must check.
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
    const int signerCount = signers ? sk_CMS_SignerInfo_num(signers) : 0;
    if (signerCount < 1) {
        fail(r, FailedCheck::Format, QStringLiteral("a assinatura não tem assinante"));
        return r;
    }
    if (signerCount > 8) {
        fail(r, FailedCheck::Format, QStringLiteral("a assinatura tem assinantes demais"));
        return r;
    }
    const std::optional<CmsContent> kind = contentKind(cms.get());
    r.content = kind;
    if (!kind) {
        fail(r, FailedCheck::Format, QStringLiteral("formato de assinatura não suportado"));
        return r;
    }
    // A time-stamp shown as a signature, or a signature shown as a time-stamp, tells the
    // reader something it is not.
    if (expected != CmsContent::Any && *kind != expected) {
        fail(r, FailedCheck::Format,
             QStringLiteral("o conteúdo (/Contents) da assinatura não corresponde ao formato "
                            "declarado (/SubFilter)"));
        return r;
    }
    r.certs.reset(CMS_get1_certs(cms.get()));
    if (!r.certs)
        r.certs.reset(sk_X509_new_null());
    CMS_SignerInfo* first = sk_CMS_SignerInfo_value(signers, 0);
    r.claimedTime = claimedSigningTime(first);
    readSignaturePolicy(first, r);
    for (int i = 0; i < signerCount; ++i) {
        CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, i);
        if (!checkSigner(cms.get(), *kind, si, r.certs.get(), moreCerts, hashRanges, r))
            return r;
    }
    readRevocationData(cms.get(), first, r);
    if (const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(first))
        r.signatureValue = bytesOf(value);
    r.timeStampToken = unsignedAttribute(first, NID_id_smime_aa_timeStampToken);
    r.ok = true;
    return r;
}

CmsCheck checkTimeStampToken(const QByteArray& token, const QByteArray& stamped)
{
    CmsCheck r = checkCmsSignature(
        token,
        [&](const EVP_MD* md, QByteArray& digest) {
            return digestOf(md, reinterpret_cast<const unsigned char*>(stamped.constData()),
                            size_t(stamped.size()), digest);
        },
        CmsContent::TimeStampToken);
    if (r.ok && (!r.genTime.isValid() || !r.weakDigest.isEmpty())) {
        r.ok = false;
        fail(r, FailedCheck::Cryptography,
             QStringLiteral("o carimbo do tempo da assinatura é inválido"));
    }
    return r;
}

QDateTime utcOf(const ASN1_TIME* time)
{
    struct tm t = {};
    if (!time || ASN1_TIME_to_tm(time, &t) != 1)
        return {};
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                     QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
}
