/*
 * Builds a throwaway SoftHSM2 token for tests: the constructor writes a private configuration,
 * points SOFTHSM2_CONF at it, initialises a token with softhsm2-util and adds a self-signed test
 * authority made with OpenSSL. addCertificate issues end-entity certificates from that authority,
 * and addIssued imports certificates made elsewhere. Both save PEM copies to the temporary folder
 * and load keys and certificates onto the token with softhsm2-util and pkcs11-tool under shared
 * hexadecimal object ids. If a setup step fails, error_ is set and later calls return empty
 * results. pdfsigVerdicts and ScriptedPinPrompt are small helpers for the signing tests.
 */
#include "TestToken.h"

#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <vector>

namespace fixtures {

namespace {

// Deleters that let unique_ptr release each OpenSSL object with its own free function.
struct PkeyFree
{
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free
{
    void operator()(X509* p) const { X509_free(p); }
};
struct BioFree
{
    void operator()(BIO* p) const { BIO_free(p); }
};
struct BnFree
{
    void operator()(BIGNUM* p) const { BN_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;
using Bio = std::unique_ptr<BIO, BioFree>;
using Bn = std::unique_ptr<BIGNUM, BnFree>;

QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    // The pointer points into the BIO's own buffer, so the bytes are copied into the QByteArray
    // before the BIO is freed.
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(n));
}

QByteArray pemOfKey(EVP_PKEY* key)
{
    Bio bio(BIO_new(BIO_s_mem()));
    // The null cipher and password arguments write the key unencrypted, as PKCS#8 PEM.
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioBytes(bio.get());
}

QByteArray pemOfCert(X509* cert)
{
    Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    return bioBytes(bio.get());
}

QByteArray derOfCert(X509* cert)
{
    unsigned char* buf = nullptr;
    // With a null buffer, i2d_X509 allocates one, which is released once its bytes are copied.
    const int n = i2d_X509(cert, &buf);
    QByteArray out(reinterpret_cast<const char*>(buf), n);
    OPENSSL_free(buf);
    return out;
}

bool addExt(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The issuer is passed so "keyid" and "hash" values can be computed from the issuer's
    // certificate and the subject's public key.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    // Position -1 appends the extension; the local copy is freed whichever way the add goes.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A random positive 16-byte serial number.
Bn randomSerial()
{
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    // Clearing the top bit keeps the DER integer positive, and setting 0x10 keeps the first byte
    // non-zero so the serial stays 16 bytes long: 0xFF becomes 0x7F and 0x00 becomes 0x10.
    bytes[0] = (bytes[0] & 0x7F) | 0x10;
    return Bn(BN_bin2bn(bytes, sizeof bytes, nullptr));
}

Cert makeCert(const QString& cn, EVP_PKEY* subjectKey, X509* issuer, EVP_PKEY* issuerKey,
              int notBeforeDays, int notAfterDays, bool ca, bool signingUsage)
{
    Cert cert(X509_new());
    // X.509 versions count from zero, so 2 makes a version 3 certificate, which can carry
    // extensions.
    X509_set_version(cert.get(), 2);
    Bn serial = randomSerial();
    BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get()));
    // Both validity times are offsets in days from the current time, e.g. -30 and 3650 for the
    // authority.
    X509_time_adj_ex(X509_getm_notBefore(cert.get()), notBeforeDays, 0, nullptr);
    X509_time_adj_ex(X509_getm_notAfter(cert.get()), notAfterDays, 0, nullptr);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Zolvane Testes"), -1, -1, 0);
    const QByteArray cnUtf8 = cn.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cnUtf8.constData()), -1, -1,
                               0);
    // With no issuer the certificate names itself as issuer, i.e. it is self-signed.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509_set_pubkey(cert.get(), subjectKey);
    // The public key is set before the extensions because the subject key identifier is hashed
    // from it; for a self-signed certificate the certificate itself serves as issuer for the
    // authority key identifier.
    X509* iss = issuer ? issuer : cert.get();
    addExt(cert.get(), iss, NID_subject_key_identifier, "hash");
    addExt(cert.get(), iss, NID_authority_key_identifier, "keyid:always");
    if (ca) {
        addExt(cert.get(), iss, NID_basic_constraints, "critical,CA:TRUE");
        addExt(cert.get(), iss, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExt(cert.get(), iss, NID_basic_constraints, "critical,CA:FALSE");
        addExt(cert.get(), iss, NID_key_usage,
               signingUsage ? "critical,digitalSignature,nonRepudiation"
                            : "critical,keyEncipherment");
        // Only end-entity certificates get the CRL address, so the authority's certificate has no
        // distribution point.
        addExt(cert.get(), iss, NID_crl_distribution_points,
               ("URI:" + TestToken::crlUrl().toStdString()).c_str());
    }
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(cert.get(), issuerKey, EVP_sha256());
    return cert;
}

// RSA keys are slow to make: the process keeps a few per size and hands them out in turn
// (certificates of one test may then share a key, which nothing here depends on).
Pkey pooledKey(int bits)
{
    struct Pool
    {
        int bits;
        std::vector<Pkey> keys;
        size_t next = 0;
    };
    // Static, so the pools outlive each TestToken and are shared by every token in the process.
    static std::vector<Pool> pools;
    constexpr size_t kPerSize = 4;
    Pool* pool = nullptr;
    for (auto& p : pools)
        if (p.bits == bits)
            pool = &p;
    if (!pool) {
        pools.push_back({bits, {}, 0});
        pool = &pools.back();
    }
    if (pool->keys.size() < kPerSize)
        pool->keys.emplace_back(bits > 0 ? EVP_RSA_gen(unsigned(bits)) : EVP_EC_gen("P-256"));
    // Round robin: for one size, the fifth call returns keys[4 % 4], the same key as the first.
    EVP_PKEY* key = pool->keys[pool->next++ % pool->keys.size()].get();
    // The extra reference lets the returned Pkey free its own share while the pool keeps the key.
    EVP_PKEY_up_ref(key);
    return Pkey(key);
}

} // namespace

// Holds the authority's key and certificate; the header names it only, so OpenSSL types stay in
// this file.
struct TestToken::Authority
{
    Pkey key;
    Cert cert;
};

QString TestToken::modulePath()
{
    // Known SoftHSM2 install locations, tried in order; the first that exists wins, and an empty
    // result makes the constructor fail.
    for (const char* p :
         {"/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so", "/usr/lib/softhsm/libsofthsm2.so",
          "/usr/lib64/softhsm/libsofthsm2.so", "/usr/lib64/pkcs11/libsofthsm2.so"})
        if (QFileInfo::exists(QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    return {};
}

QString TestToken::crlUrl()
{
    return QStringLiteral("http://127.0.0.1:9/zolvane-teste-ac.crl");
}

QString TestToken::configPath() const
{
    return dir_.filePath(QStringLiteral("softhsm2.conf"));
}

QString TestToken::caCertPath() const
{
    return dir_.filePath(QStringLiteral("ac.pem"));
}

TestToken::TestToken(const QString& label) : label_(label)
{
    // The earlier value is saved first so the destructor can restore it even after an early
    // return.
    hadConf_ = qEnvironmentVariableIsSet("SOFTHSM2_CONF");
    previousConf_ = qgetenv("SOFTHSM2_CONF");
    if (!dir_.isValid() || modulePath().isEmpty()) {
        error_ = QStringLiteral("SoftHSM2 is not installed or no temporary folder");
        return;
    }
    const QString tokens = dir_.filePath(QStringLiteral("tokens"));
    QDir().mkpath(tokens);
    QFile conf(configPath());
    if (!conf.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write the SoftHSM2 configuration");
        return;
    }
    conf.write("directories.tokendir = " + QFile::encodeName(tokens) +
               "\nobjectstore.backend = file\nlog.level = ERROR\nslots.removable = false\n");
    conf.close();
    // Set for this process so the module loaded in-process reads this configuration; runTokenTool
    // also passes it to each child process.
    qputenv("SOFTHSM2_CONF", QFile::encodeName(configPath()));

    // On failure runTokenTool has already set error_, and ca_ stays null, so addCertificate
    // returns empty results.
    if (!runTokenTool(QStringLiteral("softhsm2-util"),
                      {"--init-token", "--free", "--label", label_, "--pin",
                       QString::fromLatin1(pin()), "--so-pin", "87654321"}))
        return;

    ca_ = std::make_unique<Authority>();
    // Generated once per process; the extra reference below lets each Authority's Pkey free its
    // share without freeing the static one.
    static const Pkey caKey(EVP_RSA_gen(2048)); // the authority's own, never a signer's
    EVP_PKEY_up_ref(caKey.get());
    ca_->key.reset(caKey.get());
    ca_->cert = makeCert(QStringLiteral("AC Zolvane Testes"), ca_->key.get(), nullptr,
                         ca_->key.get(), -30, 3650, true, false);
    QFile pem(caCertPath());
    if (!pem.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write the authority's certificate");
        return;
    }
    pem.write(pemOfCert(ca_->cert.get()));
    pem.close();
    // The fixed id keeps the authority's object apart from the numbered ids; a failure is still
    // visible because runTokenTool sets error_.
    writeCertificateObject(derOfCert(ca_->cert.get()), QStringLiteral("ac01"),
                           QStringLiteral("AC Zolvane Testes"));
}

TestToken::~TestToken()
{
    // The variable returns to its earlier value, or is removed if it was unset before
    // construction.
    if (hadConf_)
        qputenv("SOFTHSM2_CONF", previousConf_);
    else
        qunsetenv("SOFTHSM2_CONF");
}

bool TestToken::runTokenTool(const QString& program, const QStringList& args)
{
    const auto r = runTool(program, args, {}, {QStringLiteral("SOFTHSM2_CONF=") + configPath()});
    if (r.exitCode != 0) {
        // The message carries the tool's stderr and then its stdout.
        error_ = program + QStringLiteral(" failed: ") + r.err + r.out;
        return false;
    }
    return true;
}

bool TestToken::writeCertificateObject(const QByteArray& der, const QString& id,
                                       const QString& label)
{
    // pkcs11-tool reads the object from a file, which is named after the id, so a repeated id
    // overwrites it.
    const QString file = dir_.filePath(QStringLiteral("obj-%1.der").arg(id));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(der);
    f.close();
    // The user PIN logs in; the certificate gets the same id as its private key, which pairs them
    // on the token.
    return runTokenTool(QStringLiteral("pkcs11-tool"),
                        {"--module", modulePath(), "--token-label", label_, "--login", "--pin",
                         QString::fromLatin1(pin()), "--write-object", file, "--type", "cert",
                         "--id", id, "--label", label});
}

IssuedCertificate TestToken::addCertificate(const TestCertificate& certificado)
{
    IssuedCertificate out;
    // No authority means the constructor failed early, so an empty result comes back.
    if (!ca_)
        return out;
    // The counter advances even when a later step fails, so ids are never reused.
    const int n = nextId_++;
    // Two-digit zero-padded lower-case hex: 1 gives "01", 10 gives "0a", and 256 gives "100".
    const QString id = QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0'));
    Pkey key = pooledKey(certificado.bits);
    Cert cert = makeCert(certificado.commonName, key.get(), ca_->cert.get(), ca_->key.get(),
                         certificado.notBeforeDays, certificado.notAfterDays, false,
                         certificado.signingUsage);
    // The serial is read back from the signed certificate; BN_bn2hex gives upper-case hex.
    Bn serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr));
    char* hex = BN_bn2hex(serial.get());
    out.serialHex = QString::fromLatin1(hex);
    OPENSSL_free(hex);
    out.der = derOfCert(cert.get());
    out.certPath = dir_.filePath(QStringLiteral("cert-%1.pem").arg(id));
    out.keyPath = dir_.filePath(QStringLiteral("key-%1.pem").arg(id));
    writeFile(out.certPath, pemOfCert(cert.get()));
    writeFile(out.keyPath, pemOfKey(key.get()));
    // The certificate object is written only after any requested key import succeeds; on failure
    // the PEM files are still on disk and error_ is set.
    if (certificado.keyOnToken &&
        !runTokenTool(QStringLiteral("softhsm2-util"),
                      {"--import", out.keyPath, "--token", label_, "--label",
                       certificado.commonName, "--id", id, "--pin", QString::fromLatin1(pin())}))
        return out;
    writeCertificateObject(out.der, id, certificado.commonName);
    return out;
}

IssuedCertificate TestToken::addIssued(const pki::TestCert& issued, const QString& label,
                                       const std::vector<const pki::TestCert*>& chain)
{
    IssuedCertificate out;
    // Unlike addCertificate, this requires the whole construction to have succeeded, and both the
    // certificate and the key to be present.
    if (!ok() || !issued.cert || !issued.key)
        return out;
    const QString id = QStringLiteral("%1").arg(nextId_++, 2, 16, QLatin1Char('0'));
    Bn serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(issued.cert.get()), nullptr));
    char* hex = BN_bn2hex(serial.get());
    out.serialHex = QString::fromLatin1(hex);
    OPENSSL_free(hex);
    out.der = derOfCert(issued.cert.get());
    out.certPath = dir_.filePath(QStringLiteral("cert-%1.pem").arg(id));
    out.keyPath = dir_.filePath(QStringLiteral("key-%1.pem").arg(id));
    writeFile(out.certPath, pemOfCert(issued.cert.get()));
    writeFile(out.keyPath, pemOfKey(issued.key.get()));
    if (!runTokenTool(QStringLiteral("softhsm2-util"),
                      {"--import", out.keyPath, "--token", label_, "--label", label, "--id", id,
                       "--pin", QString::fromLatin1(pin())}) ||
        !writeCertificateObject(out.der, id, label))
        return out;
    // Each chain certificate takes the next id and the label "AC <id>"; a failure here only sets
    // error_.
    for (const pki::TestCert* c : chain) {
        const QString chainId = QStringLiteral("%1").arg(nextId_++, 2, 16, QLatin1Char('0'));
        writeCertificateObject(derOfCert(c->cert.get()), chainId,
                               QStringLiteral("AC %1").arg(chainId));
    }
    return out;
}

void TestToken::removeTokens()
{
    QDir(dir_.filePath(QStringLiteral("tokens"))).removeRecursively();
    // The folder is recreated empty so the configuration still names a folder that exists.
    QDir().mkpath(dir_.filePath(QStringLiteral("tokens")));
}

QStringList pdfsigVerdicts(const QString& path)
{
    QStringList out;
    for (const QString& line : runTool(QStringLiteral("pdfsig"), {path}).out.split('\n'))
        if (line.contains(QLatin1String("Signature Validation:")))
            out << line.section(QLatin1Char(':'), 1).trimmed();
    return out;
}

bool ScriptedPinPrompt::askPin(const PinQuestion& question, SecretBytes& pin)
{
    // The question is recorded even when the answer is a cancel.
    ++asked;
    lastLabel = question.tokenLabel;
    questions.push_back(question);
    if (cancel_)
        return false;
    QByteArray copy = pin_;
    // detach forces a private copy, so whatever takeUtf8 does to its argument leaves pin_ intact
    // for later questions.
    copy.detach();
    pin = SecretBytes::takeUtf8(copy);
    return true;
}

} // namespace fixtures
