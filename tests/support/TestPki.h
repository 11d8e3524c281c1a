#pragma once
// Certificates, CRLs, OCSP responses and time-stamp tokens for the trust tests, made in
// memory with OpenSSL (elliptic-curve keys: quick to make), and the CMS signatures that carry
// them.

#include "core/signing/CmsHandles.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace pki {

// What a certificate says.
struct CertOrder
{
    QString commonName = QStringLiteral("Maria Souza Teste");
    QString organization;
    QDateTime notBefore = QDateTime::currentDateTimeUtc().addDays(-30);
    QDateTime notAfter = QDateTime::currentDateTimeUtc().addDays(3650);
    bool ca = false;
    // Extension values in OpenSSL's configuration syntax; empty leaves the extension out.
    QByteArray keyUsage = "critical,digitalSignature,nonRepudiation";
    QByteArray policies;       // e.g. "2.16.76.1.2.3.10"
    QByteArray subjectAltName; // e.g. "otherName:2.16.76.1.3.1;UTF8:..."
    QByteArray extendedKeyUsage;
    QByteArray authorityInfoAccess;   // e.g. "OCSP;URI:http://...,caIssuers;URI:http://..."
    QByteArray crlDistributionPoints; // e.g. "URI:http://.../ac.crl"
    bool ocspNoCheck = false;         // id-pkix-ocsp-nocheck, for a delegated OCSP responder
    // The key: a new P-256 key, an RSA key of `rsaBits` when set, or the key of `sameKeyAs`
    // (another certificate for the same key).
    int rsaBits = 0;
    const struct TestCert* sameKeyAs = nullptr;
    const EVP_MD* signatureDigest = nullptr; // the issuer signs with SHA-256 when null
};

struct TestCert
{
    ssl::Cert cert;
    ssl::Pkey key;
    QString pemPath; // the certificate written as PEM (for anchors)
};

// Issues a certificate for `wanted` signed by `issuer`, or by itself when `issuer` is null, and
// writes it as PEM into `folder` as `name`.pem.
TestCert issue(const CertOrder& wanted, const TestCert* issuer, const QString& folder,
               const QString& name);

// The test CA of verif::testSigner() and its signer, read back from their files.
TestCert fromFiles(const QString& certPem, const QString& keyPem);

// A CRL of `issuer` listing `revoked` (certificate, revocation time) pairs, DER.
QByteArray makeCrl(const TestCert& issuer, const std::vector<std::pair<X509*, QDateTime>>& revoked,
                   const QDateTime& thisUpdate, const QDateTime& nextUpdate);

// An OCSP response signed by `responder` (the issuer or its delegated responder) about `cert`
// issued by `issuer`: good, or revoked at `revokedAt` when it is valid. DER.
QByteArray makeOcsp(const TestCert& responder, const TestCert& issuer, X509* cert,
                    const QDateTime& thisUpdate, const QDateTime& revokedAt = {});

// An RFC 3161 time-stamp token by `tsa` at `genTime` over `digest` (SHA-256 of the stamped
// bytes), carrying `extraCerts` besides the authority's. DER ContentInfo.
QByteArray makeTimeStampToken(const TestCert& tsa, const QByteArray& digest,
                              const QDateTime& genTime,
                              const std::vector<const TestCert*>& extraCerts = {});

// How a CMS signature is made over the signed bytes.
struct CmsSpec
{
    const TestCert* signer = nullptr;
    std::vector<const TestCert*> extraCerts; // carried in the CMS besides the signer
    const EVP_MD* md = nullptr;              // SHA-256 when null
    bool noSignedAttributes = false;         // the signature directly over the data's digest
    std::vector<QByteArray> crls;            // in the CMS RevocationInfoChoices
    std::vector<QByteArray> archivedCrls;    // in adbe-revocationInfoArchival
    std::vector<QByteArray> archivedOcsps;
    const TestCert* timeStampAuthority = nullptr; // adds a signature time-stamp token
    QDateTime timeStampAt;
    bool noCertificates = false; // the CMS carries no certificate at all
    // A signing-certificate-v2 attribute naming this certificate (the signer's own with
    // `signingCertificateV2`).
    const TestCert* namedCertificate = nullptr;
    bool signingCertificateV2 = false;
    bool firstVersion = false; // the attribute's first version (SHA-1 digest) instead
    QByteArray policyOid;      // a signature-policy-identifier attribute with this policy
    QByteArray policyHash;     // its SHA-256 policy hash (raw; the hash of nothing when empty)
    // The ECDSA signature value written as r and s side by side, with the plain-ECDSA
    // algorithm identifier (0.4.0.127.0.7.1.1.4.1.3, SHA-256).
    bool plainEcdsa = false;
};

// A detached CMS SignedData over `data`, DER.
QByteArray signCms(const QByteArray& data, const CmsSpec& wanted);

QByteArray sha256(const QByteArray& data);

} // namespace pki
