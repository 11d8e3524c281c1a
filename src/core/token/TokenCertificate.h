#pragma once
// The signer's certificate on the token, with access to its private key: the certificate
// object of the signing layer.

#include "core/signing/CmsHandles.h"
#include "core/token/Pkcs11Session.h"

#include <QDateTime>
#include <QString>

#include <vector>

// A certificate seen on a token, for the choice of the signing certificate.
struct CertificateCandidate
{
    X509* cert = nullptr;    // not owned
    bool keyVisible = false; // a key object with the certificate's id is visible
    bool keysHidden = false; // the token shows no key object at all before login
};

struct CertificateChoice
{
    TokenStatus status = TokenStatus::NoToken;
    int index = -1; // into the candidates, when status is Ok
};

// Chooses the signing certificate at time `now`: a certificate whose key is on the token (seen
// as a key object with its id, or assumed when the token hides every key until login), that is
// not a certificate authority, whose key usage (when given) allows digitalSignature or
// nonRepudiation, and that is valid at `now`. Among several, the one valid longest. NoToken when
// no certificate qualifies, Expired when the only ones that would have qualified are out of
// their validity period.
CertificateChoice chooseSigningCertificate(const std::vector<CertificateCandidate>& candidates,
                                           const QDateTime& now);

// The serial number of `cert` in upper-case hexadecimal without leading zeros ("0" for zero).
QString certificateSerialHex(const X509* cert);

// The common name of the subject of `cert` (UTF-8 decoded); the whole subject when it has none.
QString certificateCommonName(const X509* cert);

// What the PIN prompt shows of `cert`: holder and issuer (common names), validity.
PinQuestion pinQuestionFor(const X509* cert);

class TokenCertificate
{
public:
    // `session` and `prompt` must outlive this object; `prompt` may be null (no PIN can then be
    // given and a token that needs one fails with PinCancelled).
    TokenCertificate(Pkcs11Session& session, TokenPinPrompt* prompt);
    ~TokenCertificate();
    TokenCertificate(const TokenCertificate&) = delete;
    TokenCertificate& operator=(const TokenCertificate&) = delete;

    // Loads a certificate from the token present. An empty selector chooses the token's signing
    // certificate (chooseSigningCertificate) and asks for no PIN; a serial number (hexadecimal,
    // any case, colons and leading zeros ignored) selects that certificate and also opens its
    // private key: the token is logged in (the PIN prompt is asked when the token needs it) and
    // the key found. On failure the object holds nothing.
    TokenStatus loadFromSmartcard(const QString& selector);

    bool loaded() const { return cert_ != nullptr; }
    bool hasPrivateKey() const { return key_ != nullptr; }

    // The loaded certificate's serial number (certificateSerialHex), its common name.
    QString serialNumber() const;
    QString commonName() const;

    X509* certificate() const { return cert_.get(); }
    // The private key (null until loaded with a serial number). It works only while the
    // session that loaded it lives.
    EVP_PKEY* privateKey() const { return key_.get(); }
    // The issuers of the certificate found on the token, nearest first (without the signer).
    const std::vector<ssl::Cert>& chain() const { return chain_; }

private:
    void clear();

    Pkcs11Session& session_;
    TokenPinPrompt* prompt_;
    ssl::Cert cert_;
    ssl::Pkey key_;
    std::vector<ssl::Cert> chain_;
};
