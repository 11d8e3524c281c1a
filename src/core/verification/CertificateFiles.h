#pragma once
// Certificate files as the trust settings keep them: PEM (one or more certificates) or DER,
// and what a person is shown of a certificate.

#include "core/signing/CmsHandles.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace CertificateFiles {

// Certificate files are a few kilobytes; a bundle of a few hundred stays far below this.
inline constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

// The certificates of `bytes`: every PEM certificate in it, or the one DER certificate it is.
std::vector<ssl::Cert> certificatesIn(const QByteArray& bytes);

// The common name of `name`, or the whole name in one line when it has none.
QString nameText(const X509_NAME* name);

// A certificate's validity limit, UTC (invalid when it cannot be read).
QDateTime utcTime(const ASN1_TIME* t);

// The certificate in DER, and its SHA-256 fingerprint (lower-case hex).
QByteArray der(X509* cert);
QByteArray sha256Hex(X509* cert);

// Whether OpenSSL can use the certificate's public key (it parses certificates whose key type
// it does not know, but cannot check anything they signed).
bool keyUsable(X509* cert);
// The key algorithm's object identifier in dotted form.
QString keyAlgorithm(X509* cert);

} // namespace CertificateFiles
