/*
 * Reads certificates from PEM or DER bytes and turns certificate fields into Qt values for display
 * and comparison: names, validity times, the DER encoding, the SHA-256 fingerprint, whether the
 * key is usable, and the key algorithm's OID. Each function returns an empty or invalid value when
 * its input is null or OpenSSL cannot read it. certificatesIn and keyUsable clear the OpenSSL
 * error queue before returning.
 */
#include "core/verification/CertificateFiles.h"

#include <openssl/err.h>
#include <openssl/pem.h>

namespace CertificateFiles {

std::vector<ssl::Cert> certificatesIn(const QByteArray& bytes)
{
    std::vector<ssl::Cert> certs;
    ssl::Bio bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    // PEM blocks are read in order until the first read that fails. Certificates read before a
    // broken block are kept, and everything after it is dropped.
    while (bio) {
        ssl::Cert cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        if (!cert)
            break;
        certs.push_back(std::move(cert));
    }
    // DER is tried only when no PEM certificate was found, and it yields at most one certificate,
    // read from the start of the bytes.
    if (certs.empty()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        if (ssl::Cert cert{d2i_X509(nullptr, &p, long(bytes.size()))})
            certs.push_back(std::move(cert));
    }
    // Failed reads leave entries on the error queue, including the end-of-data error of the PEM
    // loop. Clearing them keeps later OpenSSL calls from seeing stale errors.
    ERR_clear_error();
    return certs;
}

QString nameText(const X509_NAME* name)
{
    if (!name)
        return {};
    // The search starts after index -1, which is the beginning, so only the first common name
    // entry is used.
    const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (at >= 0) {
        unsigned char* utf8 = nullptr;
        const int n =
            ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
        if (n >= 0) {
            const ssl::Bytes owned(utf8);
            return QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
        }
    }
    const ssl::Bio out(BIO_new(BIO_s_mem()));
    // With no common name, the whole name is printed on one line. Clearing ASN1_STRFLGS_ESC_MSB
    // leaves UTF-8 bytes unescaped, so fromUtf8 decodes them.
    if (!out || X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB) < 0)
        return {};
    char* data = nullptr;
    const long len = BIO_get_mem_data(out.get(), &data);
    return QString::fromUtf8(data, int(len));
}

QDateTime utcTime(const ASN1_TIME* t)
{
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets. The fields are taken as UTC.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

QByteArray der(X509* cert)
{
    unsigned char* out = nullptr;
    // i2d_X509 allocates the output buffer when *out is null. The bytes are copied into the
    // QByteArray before the function returns.
    const int n = cert ? i2d_X509(cert, &out) : -1;
    if (n <= 0)
        return {};
    const ssl::Bytes owned(out);
    return QByteArray(reinterpret_cast<const char*>(out), n);
}

QByteArray sha256Hex(X509* cert)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!cert || X509_digest(cert, EVP_sha256(), md, &len) != 1)
        return {};
    // toHex gives lower-case hexadecimal, so the 32-byte SHA-256 digest becomes 64 characters.
    return QByteArray(reinterpret_cast<const char*>(md), int(len)).toHex();
}

bool keyUsable(X509* cert)
{
    // The public key is decoded on demand, and the decoding fails for a key type OpenSSL does not
    // know. The errors that failure leaves on the queue are cleared.
    const bool usable = cert && X509_get0_pubkey(cert);
    ERR_clear_error();
    return usable;
}

QString keyAlgorithm(X509* cert)
{
    ASN1_OBJECT* algorithm = nullptr;
    X509_PUBKEY* key = cert ? X509_get_X509_PUBKEY(cert) : nullptr;
    char oid[128];
    // The final argument 1 makes OBJ_obj2txt write the numeric dotted form rather than a short
    // name.
    if (!key || X509_PUBKEY_get0_param(&algorithm, nullptr, nullptr, nullptr, key) != 1 ||
        !algorithm || OBJ_obj2txt(oid, sizeof oid, algorithm, 1) <= 0)
        return {};
    return QString::fromLatin1(oid);
}

} // namespace CertificateFiles
