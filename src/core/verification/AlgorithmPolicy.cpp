/*
 * Judges each certificate of a chain by its key size and its signature digest, and reports the
 * first weakness that the proof time does not cover. weakKey and weakSignature each return a
 * Weakness holding a Portuguese phrase for the algorithm and the end after which it stops
 * counting. weakAlgorithmIn walks the chain from the signer to the anchor and turns the first
 * uncovered weakness into a reason and a hint.
 */
#include "core/verification/AlgorithmPolicy.h"

#include "core/verification/VerifTrust.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

namespace {

// The end of RSA and DSA keys below 2048 bits (as NIST SP 800-131A set it), and of SHA-1 in
// certificate signatures (as the public certificate authorities set it).
const QDateTime kShortKeysEnd(QDate(2014, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime kSha1CertificatesEnd(QDate(2016, 1, 1), QTime(0, 0), Qt::UTC);

struct Weakness
{
    QString algorithm;
    QDateTime end; // invalid: never counts
};

std::optional<Weakness> weakKey(X509* cert)
{
    EVP_PKEY* key = X509_get0_pubkey(cert);
    if (!key)
        return std::nullopt;
    const int type = EVP_PKEY_get_base_id(key);
    // For an RSA key this is the modulus size and for DSA the prime size. For example, a 1024-bit
    // RSA key yields "chave RSA de 1024 bits". RSA-PSS counts as RSA, and other key types are
    // never judged here.
    const int bits = EVP_PKEY_get_bits(key);
    const char* family = type == EVP_PKEY_RSA || type == EVP_PKEY_RSA_PSS ? "RSA"
                         : type == EVP_PKEY_DSA                           ? "DSA"
                                                                          : nullptr;
    if (!family || bits >= 2048)
        return std::nullopt;
    return Weakness{QStringLiteral("chave %1 de %2 bits").arg(QLatin1String(family)).arg(bits),
                    kShortKeysEnd};
}

std::optional<Weakness> weakSignature(X509* cert)
{
    int digest = NID_undef;
    // The signature algorithm is split into its digest. When the signature algorithm is not known,
    // the signature is not judged.
    if (OBJ_find_sigid_algs(X509_get_signature_nid(cert), &digest, nullptr) != 1)
        return std::nullopt;
    // MD2, MD4 and MD5 carry an invalid end, so no proof time can make them count.
    if (digest == NID_md5 || digest == NID_md2 || digest == NID_md4)
        return Weakness{QStringLiteral("assinatura com %1")
                            .arg(QString::fromLatin1(OBJ_nid2sn(digest)).toUpper()),
                        {}};
    if (digest == NID_sha1)
        return Weakness{QStringLiteral("assinatura com SHA-1"), kSha1CertificatesEnd};
    return std::nullopt;
}

} // namespace

std::optional<WeakAlgorithm> weakAlgorithmIn(stack_st_X509* chain, const QDateTime& proof)
{
    const int length = chain ? sk_X509_num(chain) : 0;
    for (int i = 0; i < length; ++i) {
        X509* cert = sk_X509_value(chain, i);
        std::optional<Weakness> weak = weakKey(cert);
        // The key is checked first, and when both the key and the signature are weak only the key
        // is reported. The last certificate, the anchor, never has its signature checked, because
        // i + 1 < length fails there.
        if (!weak && i + 1 < length)
            weak = weakSignature(cert);
        // A weakness is forgiven only when a valid proof time lies strictly before its end. For
        // example, a short key with a proof one day before kShortKeysEnd passes. With an invalid
        // proof (nothing proves the time), the weakness is never forgiven.
        if (!weak || (proof.isValid() && weak->end.isValid() && proof < weak->end))
            continue;
        SignerCertificate identity;
        readIdentity(cert, identity);
        // Index 0 is the signer. Any other certificate is named by the holder that readIdentity
        // filled in.
        QString reason =
            (i == 0 ? QStringLiteral("o certificado do assinante")
                    : QStringLiteral("o certificado da autoridade \"%1\"").arg(identity.holder)) +
            QStringLiteral(" usa %1, que não garante mais a assinatura").arg(weak->algorithm);
        if (weak->end.isValid())
            reason += QStringLiteral(", e nenhum carimbo do tempo prova que ela é anterior a %1")
                          .arg(weak->end.toString(QStringLiteral("dd/MM/yyyy")));
        return WeakAlgorithm{reason, QStringLiteral("Peça ao assinante uma nova assinatura, com "
                                                    "certificado e algoritmos atuais (SHA-256, "
                                                    "chave de 2048 bits ou mais).")};
    }
    return std::nullopt;
}
