#pragma once
// A real software token for the signing tests: a SoftHSM2 token in a private folder with its
// own configuration, a test certificate authority made with OpenSSL, and signing keys and
// certificates written to the token with SoftHSM2's and OpenSC's own tools.

#include "TestPki.h"
#include "core/token/TokenPinPrompt.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace fixtures {

// What a certificate made by the test authority looks like.
struct TestCertificate
{
    QString commonName = QStringLiteral("JOÃO DA SILVA");
    // Validity relative to now, in days (negative: in the past).
    int notBeforeDays = -1;
    int notAfterDays = 365;
    // Key usage digitalSignature + nonRepudiation; false gives keyEncipherment only.
    bool signingUsage = true;
    // Whether the private key is written to the token beside the certificate.
    bool keyOnToken = true;
    // RSA key size; 0 for an elliptic-curve key (P-256) instead.
    int bits = 2048;
};

// What addCertificate made.
struct IssuedCertificate
{
    QString serialHex; // upper-case hexadecimal serial number
    QString certPath;  // the certificate, PEM
    QString keyPath;   // its private key, PKCS#8 PEM (unencrypted; test material only)
    QByteArray der;    // the certificate, DER
};

class TestToken
{
public:
    // Makes the configuration and folder, points SOFTHSM2_CONF at them for this process (the
    // previous value comes back in the destructor), creates the test authority and initialises
    // one token with `label`, user PIN pin() and its security officer PIN. The authority's own
    // certificate is written to the token (without a key), as real tokens carry their chain.
    explicit TestToken(const QString& label = QStringLiteral("Zolvane Teste"));
    ~TestToken();
    TestToken(const TestToken&) = delete;
    TestToken& operator=(const TestToken&) = delete;

    // False when the token could not be made (the reason is in error()).
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // Issues a certificate from the test authority and writes it (and, when asked, its key
    // under the same object id) to the token.
    IssuedCertificate addCertificate(const TestCertificate& certificado = {});

    // Writes a certificate made elsewhere (e.g. by a PkiServer) and its key to the token under
    // a new object id, with the certificates of `chain` (without keys) beside it.
    IssuedCertificate addIssued(const pki::TestCert& issued, const QString& label,
                                const std::vector<const pki::TestCert*>& chain = {});

    // Removes every token of the configuration: the module then reports no token at all.
    void removeTokens();

    // The SoftHSM2 module, the user PIN, the configuration file and the token folder.
    static QString modulePath();
    static QByteArray pin() { return QByteArrayLiteral("123456"); }
    QString configPath() const;
    QString label() const { return label_; }
    // The authority's certificate (PEM) and its certificate revocation list's address.
    QString caCertPath() const;
    static QString crlUrl();
    // A scratch folder that lives as long as the token.
    QString scratch() const { return dir_.path(); }

private:
    bool runTokenTool(const QString& program, const QStringList& args);
    bool writeCertificateObject(const QByteArray& der, const QString& id, const QString& label);

    QTemporaryDir dir_;
    QString label_;
    QString error_;
    QByteArray previousConf_;
    bool hadConf_ = false;
    int nextId_ = 1;
    struct Authority;
    std::unique_ptr<Authority> ca_;
};

// pdfsig's verdict for each signature of `path`, in file order ("Signature is Valid.", ...).
// pdfsig exits 0 even on a digest mismatch: its lines are what counts.
QStringList pdfsigVerdicts(const QString& path);

// A PIN prompt with a scripted answer: the PIN given, or a cancel. Counts the questions.
class ScriptedPinPrompt : public TokenPinPrompt
{
public:
    explicit ScriptedPinPrompt(QByteArray pin = TestToken::pin(), bool cancel = false)
        : pin_(std::move(pin)), cancel_(cancel)
    {
    }
    bool askPin(const PinQuestion& question, SecretBytes& pin) override;

    int asked = 0;
    QString lastLabel;
    std::vector<PinQuestion> questions; // every question, in order

private:
    QByteArray pin_;
    bool cancel_;
};

} // namespace fixtures
