/*
 * Builds a detached CMS SignedData by driving OpenSSL step by step instead of letting it sign.
 * CMS_sign with CMS_PARTIAL yields an empty structure and a signer is added unsigned. The signed
 * attributes are then added: contentType, a messageDigest holding the caller's digest, and
 * optionally a signature-policy-identifier assembled with the small ASN.1 helpers here. They are
 * sorted and DER-encoded so the exact signed bytes are known. EVP_DigestSign signs those bytes, or
 * zeros stand in for a dry run; the value goes into the SignerInfo, is checked, and the
 * ContentInfo is serialised. cmsSignatureValue and addSignatureTimestamp reparse that DER and work
 * on its single SignerInfo.
 */
#include "core/signing/CmsSigner.h"

#include "core/verification/SignaturePolicies.h"

#include <openssl/err.h>
#include <openssl/objects.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Drains the whole OpenSSL error queue, appending ": " and each entry's text to `what`, so the
// next operation starts with an empty queue.
QString sslError(const char* what)
{
    QString text = QString::fromLatin1(what);
    unsigned long e;
    while ((e = ERR_get_error()) != 0) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        text += QStringLiteral(": ") + QString::fromLatin1(buf);
    }
    return text;
}

// DER definite-length octets. Below 0x80 it is one byte (100 gives 0x64, 0 gives 0x00). Otherwise
// the big-endian bytes are prefixed by 0x80 plus their count: 300 = 0x012C gives 82 01 2C.
QByteArray derLength(int n)
{
    QByteArray out;
    if (n < 0x80) {
        out.append(char(n));
        return out;
    }
    QByteArray digits;
    while (n > 0) {
        digits.prepend(char(n & 0xFF));
        n >>= 8;
    }
    out.append(char(0x80 | digits.size()));
    out.append(digits);
    return out;
}

using Object = std::unique_ptr<ASN1_OBJECT, ssl::Deleter<ASN1_OBJECT, ASN1_OBJECT_free>>;
using Type = std::unique_ptr<ASN1_TYPE, ssl::Deleter<ASN1_TYPE, ASN1_TYPE_free>>;
// Frees each ASN1_TYPE in the sequence, then the sequence.
void freeTypes(ASN1_SEQUENCE_ANY* s)
{
    sk_ASN1_TYPE_pop_free(s, ASN1_TYPE_free);
}
using Sequence = std::unique_ptr<ASN1_SEQUENCE_ANY, ssl::Deleter<ASN1_SEQUENCE_ANY, freeTypes>>;

// An OBJECT IDENTIFIER (dotted, or OpenSSL's short name, "sha256") as an ASN.1 value; null
// when it is neither.
Type objectValue(const char* text)
{
    // With no_name 0, OBJ_txt2obj accepts both dotted text and registered names; the ASN1_TYPE is
    // allocated only when the OID parsed.
    Object oid(OBJ_txt2obj(text, 0));
    Type t(oid ? ASN1_TYPE_new() : nullptr);
    if (!t)
        return nullptr;
    // ASN1_TYPE_set takes ownership of the OID, so the owner must let go of it.
    ASN1_TYPE_set(t.get(), V_ASN1_OBJECT, oid.release());
    return t;
}

// A string of ASN.1 type `type` (OCTET STRING, IA5String, or the DER of a SEQUENCE) holding
// `bytes`; null on failure.
Type stringValue(int type, const QByteArray& bytes)
{
    // `s` is raw until handed to the ASN1_TYPE; every failure path frees it by hand.
    ASN1_STRING* s = ASN1_STRING_type_new(type);
    Type t(s ? ASN1_TYPE_new() : nullptr);
    if (!t || ASN1_STRING_set(s, bytes.constData(), int(bytes.size())) != 1) {
        ASN1_STRING_free(s);
        return nullptr;
    }
    // For V_ASN1_SEQUENCE the bytes are the complete DER of the sequence, which ASN1_TYPE writes
    // out as they are; that is how sequences nest here.
    ASN1_TYPE_set(t.get(), type, s);
    return t;
}

// The DER of a SEQUENCE of `items` (each taken); empty when one is missing.
QByteArray sequenceDer(std::vector<Type> items)
{
    // Items are taken by value. Each is released only after the stack owns it; an item not yet
    // pushed is freed with the vector.
    Sequence seq(sk_ASN1_TYPE_new_null());
    if (!seq)
        return {};
    for (Type& item : items) {
        // A null item, such as an objectValue whose text did not parse, makes the result empty.
        // That emptiness propagates through every enclosing level.
        if (!item || sk_ASN1_TYPE_push(seq.get(), item.get()) <= 0)
            return {};
        item.release();
    }
    unsigned char* der = nullptr;
    const int n = i2d_ASN1_SEQUENCE_ANY(seq.get(), &der);
    // Owns the encoder's buffer, so it is freed whichever way the return goes.
    const ssl::Bytes owned(der);
    return n > 0 ? QByteArray(reinterpret_cast<const char*>(der), n) : QByteArray();
}

// Wraps a sequence's DER as a pre-encoded value so it can be an element of an outer sequence;
// empty DER becomes null.
Type sequenceValue(std::vector<Type> items)
{
    const QByteArray der = sequenceDer(std::move(items));
    return der.isEmpty() ? nullptr : stringValue(V_ASN1_SEQUENCE, der);
}

// Attribute type for signature-policy-identifier; parsed with no_name 1 below, so it must stay in
// dotted form.
constexpr const char* kPolicyAttribute = "1.2.840.113549.1.9.16.2.15";
// Attribute type of the unsigned signature-time-stamp attribute.
constexpr const char* kTimestampAttribute = "1.2.840.113549.1.9.16.2.14";
// Qualifier id (id-spq-ets-uri) tagging the policy URI.
constexpr const char* kSpUri = "1.2.840.113549.1.9.16.5.1";

// SignaturePolicyId ::= SEQUENCE { sigPolicyId OID, sigPolicyHash SEQUENCE {
// AlgorithmIdentifier, OCTET STRING }, sigPolicyQualifiers SEQUENCE OF SEQUENCE { id-spq-ets-uri,
// IA5String } } (RFC 5126), DER. Empty when the policy's values cannot be written.
QByteArray signaturePolicyId(const SignaturePolicy& policy)
{
    // A policy without hash or URI gives empty DER, which makeDetachedCms reports as an error.
    if (policy.hash.isEmpty() || policy.uri.isEmpty())
        return {};
    // Moves the move-only values into a vector; an initializer_list would only allow copies.
    auto items = [](auto... values) {
        std::vector<Type> v;
        (v.push_back(std::move(values)), ...);
        return v;
    };
    // The policy OID comes from a QString and needs Latin-1 conversion, while hashAlgorithm is
    // passed as raw bytes. An unknown algorithm name yields a null piece and therefore an empty
    // result.
    return sequenceDer(items(
        objectValue(policy.oid.toLatin1().constData()),
        sequenceValue(items(sequenceValue(items(objectValue(policy.hashAlgorithm.constData()))),
                            stringValue(V_ASN1_OCTET_STRING, policy.hash))),
        sequenceValue(items(sequenceValue(
            items(objectValue(kSpUri), stringValue(V_ASN1_IA5STRING, policy.uri.toLatin1())))))));
}

// Puts the signed attributes in DER order (sorted by their encodings) and returns the DER of
// the SET OF as it is signed. OpenSSL writes a SET OF sorted too, but checks a signature over
// the attributes in the order it holds them: both agree once the order is the sorted one.
QByteArray sortSignedAttributes(CMS_SignerInfo* si)
{
    struct Item
    {
        QByteArray der;
        X509_ATTRIBUTE* attr;
    };
    std::vector<Item> items;
    // First pass: encode every attribute and keep its DER beside a slot for the attribute pointer.
    const int count = CMS_signed_get_attr_count(si);
    for (int i = 0; i < count; ++i) {
        X509_ATTRIBUTE* attr = CMS_signed_get_attr(si, i);
        unsigned char* buf = nullptr;
        const int n = i2d_X509_ATTRIBUTE(attr, &buf);
        if (n <= 0)
            return {};
        items.push_back({QByteArray(reinterpret_cast<const char*>(buf), n), nullptr});
        OPENSSL_free(buf);
    }
    // Indices are sorted instead of items, so each DER stays paired with the slot filled at the
    // same position below.
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Byte-wise comparison over the common prefix, shorter first when one is a prefix of the
    // other. For example, encodings starting 30 18 and 30 2F sort by their second byte, 0x18
    // before 0x2F.
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const QByteArray& a = items[x].der;
        const QByteArray& b = items[y].der;
        const int c =
            std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
        return c != 0 ? c < 0 : a.size() < b.size();
    });
    // Take every attribute out, then put them back in sorted order.
    for (int i = count - 1; i >= 0; --i)
        items[size_t(i)].attr = CMS_signed_delete_attr(si, i);
    QByteArray content;
    bool ok = true;
    for (size_t k : order) {
        content += items[k].der;
        // add1 stores a copy, so the detached original is freed right after. On failure the loop
        // keeps going so every detached attribute is still freed.
        if (CMS_signed_add1_attr(si, items[k].attr) != 1)
            ok = false;
        X509_ATTRIBUTE_free(items[k].attr);
    }
    if (!ok)
        return {};
    // The signature covers the attributes under the SET OF tag 0x31, not the implicit [0] tag they
    // carry inside the SignerInfo.
    return QByteArray(1, char(0x31)) + derLength(int(content.size())) + content;
}

} // namespace

CmsOutcome makeDetachedCms(const QByteArray& sha256, X509* signer,
                           const std::vector<ssl::Cert>& chain, EVP_PKEY* key,
                           const SignaturePolicy* policy, bool dryRun)
{
    CmsOutcome out;
    ERR_clear_error();
    // The digest must be exactly 32 bytes (SHA-256), and signer and key must be present.
    if (sha256.size() != 32 || !signer || !key) {
        out.error = QStringLiteral("bad arguments");
        return out;
    }
    // With no content and CMS_PARTIAL this only creates an empty detached SignedData to add a
    // signer to.
    ssl::Cms cms(
        CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_PARTIAL | CMS_DETACHED | CMS_BINARY));
    if (!cms) {
        out.error = sslError("CMS_sign");
        return out;
    }
    // CMS_CADES adds signingCertificateV2; CMS_PARTIAL keeps OpenSSL from signing (it would add
    // signingTime); CMS_NOSMIMECAP leaves out the S/MIME capabilities.
    CMS_SignerInfo* si = CMS_add1_signer(cms.get(), signer, key, EVP_sha256(),
                                         CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP | CMS_CADES);
    if (!si) {
        out.error = sslError("CMS_add1_signer");
        return out;
    }
    for (const auto& c : chain)
        if (c && CMS_add1_cert(cms.get(), c.get()) != 1)
            ERR_clear_error(); // already present
    // The content is never passed to OpenSSL; messageDigest holds the caller's digest as it is.
    if (CMS_signed_add1_attr_by_NID(si, NID_pkcs9_contentType, V_ASN1_OBJECT,
                                    OBJ_nid2obj(NID_pkcs7_data), -1) != 1 ||
        CMS_signed_add1_attr_by_NID(si, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING,
                                    sha256.constData(), int(sha256.size())) != 1) {
        out.error = sslError("signed attributes");
        return out;
    }
    if (policy) {
        const QByteArray id = signaturePolicyId(*policy);
        // no_name 1: only the dotted form is accepted.
        const Object type(OBJ_txt2obj(kPolicyAttribute, 1));
        if (id.isEmpty() || !type ||
            CMS_signed_add1_attr_by_OBJ(si, type.get(), V_ASN1_SEQUENCE, id.constData(),
                                        int(id.size())) != 1) {
            out.error = sslError("signature policy attribute");
            return out;
        }
    }
    // Sorting must come after the last signed attribute is added, because `tbs` is exactly what
    // gets signed.
    const QByteArray tbs = sortSignedAttributes(si);
    if (tbs.isEmpty()) {
        out.error = sslError("signed attributes encoding");
        return out;
    }

    QByteArray sig;
    if (dryRun) {
        // Zeros of EVP_PKEY_get_size, the key's maximum signature length, and never shorter than
        // 64 bytes.
        sig = QByteArray(std::max(EVP_PKEY_get_size(key), 64), '\0');
    } else {
        ssl::MdCtx mctx(EVP_MD_CTX_new());
        // Filled in by EVP_DigestSignInit and freed with mctx.
        EVP_PKEY_CTX* pctx = nullptr; // owned by mctx
        size_t len = 0;
        if (!mctx || EVP_DigestSignInit(mctx.get(), &pctx, EVP_sha256(), nullptr, key) != 1) {
            out.error = sslError("EVP_DigestSignInit");
            return out;
        }
        // RSA keys are forced to PKCS#1 v1.5 padding; other key types keep their default.
        if (EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA &&
            EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) {
            out.error = sslError("RSA padding");
            return out;
        }
        // First call with a null buffer only reports the maximum length.
        if (EVP_DigestSign(mctx.get(), nullptr, &len,
                           reinterpret_cast<const unsigned char*>(tbs.constData()),
                           size_t(tbs.size())) != 1) {
            out.error = sslError("EVP_DigestSign (size)");
            return out;
        }
        sig.resize(qsizetype(len));
        if (EVP_DigestSign(mctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                           reinterpret_cast<const unsigned char*>(tbs.constData()),
                           size_t(tbs.size())) != 1) {
            out.error = sslError("EVP_DigestSign");
            return out;
        }
        // Shrinks to the length actually written, which for ECDSA can be less than the maximum.
        sig.resize(qsizetype(len));
    }
    if (ASN1_STRING_set(CMS_SignerInfo_get0_signature(si), sig.constData(), int(sig.size())) != 1) {
        out.error = sslError("signature value");
        return out;
    }
    // Checks the stored signature against the signer certificate and the stored signed attributes.
    // This catches a key that does not match the certificate, and any difference between `tbs` and
    // how OpenSSL encodes the attributes.
    if (!dryRun && CMS_SignerInfo_verify(si) != 1) {
        out.error = sslError("the token's signature does not check against the certificate");
        return out;
    }

    unsigned char* der = nullptr;
    const int n = i2d_CMS_ContentInfo(cms.get(), &der);
    if (n <= 0) {
        out.error = sslError("i2d_CMS_ContentInfo");
        return out;
    }
    out.der = QByteArray(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    return out;
}

namespace {

// The one SignerInfo of `cms`, or null.
CMS_SignerInfo* onlySigner(CMS_ContentInfo* cms)
{
    // Zero signers or more than one both give null.
    STACK_OF(CMS_SignerInfo)* infos = cms ? CMS_get0_SignerInfos(cms) : nullptr;
    return infos && sk_CMS_SignerInfo_num(infos) == 1 ? sk_CMS_SignerInfo_value(infos, 0) : nullptr;
}

ssl::Cms parseCms(const QByteArray& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    // Malformed input gives an empty owner, which onlySigner turns into null.
    return ssl::Cms(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
}

} // namespace

QByteArray cmsSignatureValue(const QByteArray& cms)
{
    const ssl::Cms parsed = parseCms(cms);
    CMS_SignerInfo* si = onlySigner(parsed.get());
    // The raw bytes of the SignerInfo's signature OCTET STRING, without tag or length.
    const ASN1_OCTET_STRING* value = si ? CMS_SignerInfo_get0_signature(si) : nullptr;
    if (!value)
        return {};
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                      ASN1_STRING_length(value));
}

CmsOutcome addSignatureTimestamp(const QByteArray& cms, const QByteArray& token)
{
    CmsOutcome out;
    ERR_clear_error();
    const ssl::Cms parsed = parseCms(cms);
    CMS_SignerInfo* si = onlySigner(parsed.get());
    // Dotted form only, as with the policy attribute.
    const Object type(OBJ_txt2obj(kTimestampAttribute, 1));
    if (!si || !type || token.isEmpty()) {
        out.error = QStringLiteral("bad arguments");
        return out;
    }
    // The token is the complete DER of a TimeStampToken, added as a pre-encoded SEQUENCE. Only
    // unsigned attributes change, so the existing signature stays valid.
    if (CMS_unsigned_add1_attr_by_OBJ(si, type.get(), V_ASN1_SEQUENCE, token.constData(),
                                      int(token.size())) != 1) {
        out.error = sslError("signature time-stamp attribute");
        return out;
    }
    unsigned char* der = nullptr;
    const int n = i2d_CMS_ContentInfo(parsed.get(), &der);
    // Frees the encoder's buffer on both the success and failure paths.
    const ssl::Bytes owned(der);
    if (n <= 0) {
        out.error = sslError("i2d_CMS_ContentInfo");
        return out;
    }
    out.der = QByteArray(reinterpret_cast<const char*>(der), n);
    return out;
}
