#include "core/verification/VerifCms.h"

#include "core/signing/CmsHandles.h"

#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>

namespace {

using TstPtr = std::unique_ptr<TS_TST_INFO, ssl::Deleter<TS_TST_INFO, TS_TST_INFO_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, ssl::Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using PssPtr = std::unique_ptr<RSA_PSS_PARAMS, ssl::Deleter<RSA_PSS_PARAMS, RSA_PSS_PARAMS_free>>;
using AlgorPtr = std::unique_ptr<X509_ALGOR, ssl::Deleter<X509_ALGOR, X509_ALGOR_free>>;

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

// Checks the signer's signature: over the signed attributes (whose messageDigest must equal
// `contentDigest`) or, without attributes, directly over `contentDigest`.
bool signerChecks(CMS_SignerInfo* si, X509* cert, const EVP_MD* md, const QByteArray& contentDigest,
                  QString& problem)
{
    if (CMS_signed_get_attr_count(si) > 0) {
        const int idx = CMS_signed_get_attr_by_NID(si, NID_pkcs9_messageDigest, -1);
        if (idx < 0 || CMS_signed_get_attr_by_NID(si, NID_pkcs9_messageDigest, idx) >= 0) {
            problem =
                QStringLiteral("o resumo (messageDigest) da assinatura está ausente ou repetido");
            return false;
        }
        X509_ATTRIBUTE* attr = CMS_signed_get_attr(si, idx);
        ASN1_TYPE* value =
            X509_ATTRIBUTE_count(attr) == 1 ? X509_ATTRIBUTE_get0_type(attr, 0) : nullptr;
        if (!value || value->type != V_ASN1_OCTET_STRING) {
            problem = QStringLiteral("o resumo (messageDigest) da assinatura é inválido");
            return false;
        }
        const ASN1_OCTET_STRING* os = value->value.octet_string;
        const QByteArray stored(reinterpret_cast<const char*>(ASN1_STRING_get0_data(os)),
                                ASN1_STRING_length(os));
        if (stored != contentDigest) {
            problem = QStringLiteral("o conteúdo assinado foi alterado (o resumo não confere)");
            return false;
        }
        CMS_SignerInfo_set1_signer_cert(si, cert);
        const int ok = CMS_SignerInfo_verify(si);
        CMS_SignerInfo_set1_signer_cert(si, nullptr);
        if (ok != 1) {
            problem = QStringLiteral("a assinatura não confere com o certificado do assinante");
            return false;
        }
        return true;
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
                        size_t(contentDigest.size())) != 1) {
        problem = QStringLiteral("a assinatura não confere com o certificado do assinante");
        return false;
    }
    return true;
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

// Checks one signer of `cms`, whose content is `kind`: its certificate among `certs`, a
// digest that counts and its signature over the content. Fills `r.signerName` (first signer)
// or `r.problem`.
bool checkSigner(CMS_ContentInfo* cms, CmsContent kind, CMS_SignerInfo* si, STACK_OF(X509) * certs,
                 const RangeHasher& hashRanges, CmsCheck& r)
{
    X509* cert = nullptr;
    for (int i = 0; certs && i < sk_X509_num(certs); ++i)
        if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(certs, i)) == 0) {
            cert = sk_X509_value(certs, i);
            break;
        }
    if (!cert) {
        r.problem = QStringLiteral("o certificado do assinante não está na assinatura");
        return false;
    }
    if (!r.signer) {
        r.signerName = commonName(cert);
        r.signer = ssl::shareCert(cert);
    }
    X509_ALGOR* digestAlg = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digestAlg, nullptr);
    // SHA-1 and MD5 still tell an honest old signature from a damaged one, but no longer
    // prove that the bytes are the signed ones: checked here, judged by the caller.
    const EVP_MD* md = strongDigest(digestAlg);
    if (!md)
        md = weakDigest(digestAlg, r.weakDigest);
    if (!md) {
        r.problem = QStringLiteral(
            "o algoritmo de resumo da assinatura não é aceito (nem SHA-2, SHA-3, SHA-1 ou MD5)");
        return false;
    }

    ASN1_OCTET_STRING** content = CMS_get0_content(cms);
    QByteArray contentDigest;
    if (kind == CmsContent::Detached) {
        if (!hashRanges(md, contentDigest)) {
            r.problem = QStringLiteral("os trechos assinados do arquivo não puderam ser lidos");
            return false;
        }
    } else if (kind == CmsContent::Sha1Digest) {
        // The old adbe.pkcs7.sha1: the SHA-1 digest of the signed bytes is what was signed.
        QByteArray rangesSha1;
        if (!hashRanges(EVP_sha1(), rangesSha1)) {
            r.problem = QStringLiteral("os trechos assinados do arquivo não puderam ser lidos");
            return false;
        }
        if (bytesOf(*content) != rangesSha1) {
            r.problem = QStringLiteral("o conteúdo assinado foi alterado (o resumo não confere)");
            return false;
        }
        r.weakDigest = QStringLiteral("SHA-1");
        if (!digestOf(md, ASN1_STRING_get0_data(*content), size_t(ASN1_STRING_length(*content)),
                      contentDigest)) {
            r.problem = QStringLiteral("o conteúdo da assinatura está vazio ou ilegível");
            return false;
        }
    } else {
        const unsigned char* tp = ASN1_STRING_get0_data(*content);
        const int tlen = ASN1_STRING_length(*content);
        TstPtr tst(d2i_TS_TST_INFO(nullptr, &tp, tlen));
        TS_MSG_IMPRINT* imprint = tst ? TS_TST_INFO_get_msg_imprint(tst.get()) : nullptr;
        const EVP_MD* imprintMd =
            imprint ? strongDigest(TS_MSG_IMPRINT_get_algo(imprint)) : nullptr;
        if (!imprintMd) {
            r.problem = QStringLiteral("o carimbo do tempo é ilegível ou não usa SHA-2");
            return false;
        }
        QByteArray rangesDigest;
        if (!hashRanges(imprintMd, rangesDigest)) {
            r.problem = QStringLiteral("os trechos assinados do arquivo não puderam ser lidos");
            return false;
        }
        ASN1_OCTET_STRING* msg = TS_MSG_IMPRINT_get_msg(imprint);
        if (QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(msg)),
                       ASN1_STRING_length(msg)) != rangesDigest) {
            r.problem = QStringLiteral("o conteúdo assinado foi alterado (o resumo não confere)");
            return false;
        }
        if (!digestOf(md, ASN1_STRING_get0_data(*content), size_t(ASN1_STRING_length(*content)),
                      contentDigest)) {
            r.problem = QStringLiteral("o carimbo do tempo é ilegível");
            return false;
        }
        r.genTime = utcOf(TS_TST_INFO_get_time(tst.get()));
        if (!r.genTime.isValid()) {
            r.problem = QStringLiteral("o carimbo do tempo não tem uma data legível");
            return false;
        }
    }
    return signerChecks(si, cert, md, contentDigest, r.problem);
}

} // namespace

CmsCheck checkCmsSignature(const QByteArray& der, const RangeHasher& hashRanges,
                           CmsContent expected)
{
    CmsCheck r;
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    ssl::Cms cms(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        r.problem = QStringLiteral("o conteúdo da assinatura está vazio ou ilegível");
        return r;
    }
    // Some signers write the same signer twice: every signer present must check.
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
    const int signerCount = signers ? sk_CMS_SignerInfo_num(signers) : 0;
    if (signerCount < 1) {
        r.problem = QStringLiteral("a assinatura não tem assinante");
        return r;
    }
    if (signerCount > 8) {
        r.problem = QStringLiteral("a assinatura tem assinantes demais");
        return r;
    }
    const std::optional<CmsContent> kind = contentKind(cms.get());
    r.content = kind;
    if (!kind) {
        r.problem = QStringLiteral("formato de assinatura não suportado");
        return r;
    }
    // A time-stamp shown as a signature, or a signature shown as a time-stamp, tells the
    // reader something it is not.
    if (expected != CmsContent::Any && *kind != expected) {
        r.problem = QStringLiteral("o conteúdo (/Contents) da assinatura não corresponde ao "
                                   "formato declarado (/SubFilter)");
        return r;
    }
    r.certs.reset(CMS_get1_certs(cms.get()));
    for (int i = 0; i < signerCount; ++i) {
        CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, i);
        if (!checkSigner(cms.get(), *kind, si, r.certs.get(), hashRanges, r))
            return r;
    }
    CMS_SignerInfo* first = sk_CMS_SignerInfo_value(signers, 0);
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
        r.problem = QStringLiteral("o carimbo do tempo da assinatura é inválido");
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
