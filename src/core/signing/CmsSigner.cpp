#include "core/signing/CmsSigner.h"

#include <openssl/err.h>
#include <openssl/objects.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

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
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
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
        if (CMS_signed_add1_attr(si, items[k].attr) != 1)
            ok = false;
        X509_ATTRIBUTE_free(items[k].attr);
    }
    if (!ok)
        return {};
    return QByteArray(1, char(0x31)) + derLength(int(content.size())) + content;
}

} // namespace

CmsOutcome makeDetachedCms(const QByteArray& sha256, X509* signer,
                           const std::vector<ssl::Cert>& chain, EVP_PKEY* key, bool dryRun)
{
    CmsOutcome out;
    ERR_clear_error();
    if (sha256.size() != 32 || !signer || !key) {
        out.error = QStringLiteral("bad arguments");
        return out;
    }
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
    if (CMS_signed_add1_attr_by_NID(si, NID_pkcs9_contentType, V_ASN1_OBJECT,
                                    OBJ_nid2obj(NID_pkcs7_data), -1) != 1 ||
        CMS_signed_add1_attr_by_NID(si, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING,
                                    sha256.constData(), int(sha256.size())) != 1) {
        out.error = sslError("signed attributes");
        return out;
    }
    const QByteArray tbs = sortSignedAttributes(si);
    if (tbs.isEmpty()) {
        out.error = sslError("signed attributes encoding");
        return out;
    }

    QByteArray sig;
    if (dryRun) {
        sig = QByteArray(std::max(EVP_PKEY_get_size(key), 64), '\0');
    } else {
        ssl::MdCtx mctx(EVP_MD_CTX_new());
        EVP_PKEY_CTX* pctx = nullptr; // owned by mctx
        size_t len = 0;
        if (!mctx || EVP_DigestSignInit(mctx.get(), &pctx, EVP_sha256(), nullptr, key) != 1) {
            out.error = sslError("EVP_DigestSignInit");
            return out;
        }
        if (EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA &&
            EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) {
            out.error = sslError("RSA padding");
            return out;
        }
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
        sig.resize(qsizetype(len));
    }
    if (ASN1_STRING_set(CMS_SignerInfo_get0_signature(si), sig.constData(), int(sig.size())) != 1) {
        out.error = sslError("signature value");
        return out;
    }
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
