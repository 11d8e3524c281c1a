#pragma once
// Asks an RFC 3161 time-stamp server to time-stamp some bytes (a signature value, or a whole
// revision for a document time-stamp) and checks its answer before anything is written with
// it: status granted, the message imprint is the SHA-256 of those bytes, our nonce came back,
// the token's signature checks against the certificate it names, that certificate is for
// time-stamping only (critical extended key usage), and the time lies near the local clock.
// Whether the server's chain is trusted is judged later, as for any signature.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>

struct TimestampOptions
{
    QUrl server;
    std::chrono::milliseconds timeLimit{15000};
    // How far the server's time may stand from the local clock.
    std::chrono::seconds clockWindow{600};
    // A login, sent only when the server asks for one (HTTP 401); kept in memory for the run,
    // never written anywhere.
    QString user;
    QString password;
};

struct Timestamp
{
    QByteArray token;  // the TimeStampToken: a DER ContentInfo holding the signed TSTInfo
    QDateTime time;    // its genTime, UTC
    QString authority; // the common name of the server's certificate
    QString failure;   // why there is no usable token (Portuguese, naming the server)
    // The server asked for a login (HTTP 401) and had none, or refused the one it got.
    bool needsLogin = false;
    bool ok() const { return failure.isEmpty() && !token.isEmpty(); }
};

Timestamp requestTimestamp(const QByteArray& stamped, const TimestampOptions& options);
