#pragma once
// A throwaway PKI served on 127.0.0.1 for the tests that go online: a root, an intermediate
// authority, a signer (RSA 2048, for the SoftHSM token), a time-stamp authority and a delegated
// OCSP responder. Their certificates carry AIA (OCSP and caIssuers) and CRL distribution point
// addresses on one loopback HTTP server, started on a free port in a thread of its own and
// stopped with the object:
//   POST /ocsp                      OCSP, answered with OpenSSL's OCSP API
//   GET  /crl/<name>.crl            the authority's CRL, made at each request
//   GET  /certs/<name>.cer          the authority's certificate (DER, or a PKCS#7 bundle)
// with <name> "raiz" or "intermediaria". Switches revoke a certificate and make a path
// misbehave; every request is counted.

#include "TestPki.h"

#include <QDateTime>
#include <QString>

#include <memory>

class PkiServer
{
public:
    enum class Path
    {
        Ocsp,
        Crl,
        Certs,
    };
    enum class Fault
    {
        None,
        Http500,        // "500 Internal Server Error"
        Silent,         // accepts the connection and never answers
        Garbage,        // 200 with a body that is not what was asked
        WrongNonce,     // OCSP: another nonce than the request's
        NoNonce,        // OCSP: the nonce not echoed (a responder that pre-produces answers)
        BadSignature,   // OCSP: the signature value spoilt
        StrangerSigned, // signed by a key the issuer never certified (CRL: under its name)
        Stale,          // OCSP or CRL whose nextUpdate has passed
        OtherSerial,    // OCSP: an answer about another certificate
    };

    PkiServer();
    ~PkiServer();
    PkiServer(const PkiServer&) = delete;
    PkiServer& operator=(const PkiServer&) = delete;

    bool ok() const;
    // "http://127.0.0.1:<port>"
    QString url() const;

    const pki::TestCert& root() const;
    const pki::TestCert& intermediate() const;
    const pki::TestCert& signer() const;       // "Ana Pereira Teste"
    const pki::TestCert& timeStamping() const; // "Carimbo do Tempo Teste", critical timeStamping
    const pki::TestCert& responder() const;    // "OCSP Teste", delegated by the intermediate
    // The folder where each certificate is written as PEM (root.pemPath is an anchor).
    QString folder() const;

    // Revoked from `at` on, in both the OCSP answers and the CRL of its issuer.
    void revoke(const pki::TestCert& which,
                const QDateTime& at = QDateTime::currentDateTimeUtc().addSecs(-3600));
    void setFault(Path path, Fault fault);
    // OCSP answers signed by the issuer itself rather than by the delegated responder.
    void setOcspSignedByIssuer(bool byIssuer);
    // /certs/ answers as PKCS#7 certs-only bundles (the certificate and its issuers).
    void setIssuersAsBundle(bool bundle);

    // How many requests reached the server (on one path, or on all).
    int requests(Path path) const;
    int requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
