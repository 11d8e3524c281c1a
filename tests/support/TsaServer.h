#pragma once
// An RFC 3161 time-stamp server on 127.0.0.1, started by a test on a free port and stopped
// with the object. It answers with OpenSSL's own time-stamp responder, signed by the test
// authority's time-stamping certificate (verif::testSigner()), or misbehaves as asked.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class PkiServer;

class TsaServer
{
public:
    enum class Mode
    {
        Grants,             // a proper answer
        Http500,            // "500 Internal Server Error"
        Silent,             // accepts the connection and never answers
        Rejects,            // a TimeStampResp with status rejection
        WrongImprint,       // a token over another digest
        WrongNonce,         // a token with another nonce
        NotForTimeStamping, // a token signed by a certificate without the timeStamping usage
        FarTime,            // a token dated a day back
        NotATimestamp,      // 200 with a body that is not a TimeStampResp
    };

    explicit TsaServer(Mode mode = Mode::Grants);
    // Signed by the time-stamp authority of `pki`, its intermediate sent along in each token.
    explicit TsaServer(const PkiServer& pki, Mode mode = Mode::Grants);
    ~TsaServer();
    TsaServer(const TsaServer&) = delete;
    TsaServer& operator=(const TsaServer&) = delete;

    bool ok() const;
    // "http://127.0.0.1:<port>/"
    QString url() const;
    // How many requests reached it.
    int requests() const;

    // A port on 127.0.0.1 where nothing listens (bound, then closed).
    static int closedPort();

private:
    void start();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};
