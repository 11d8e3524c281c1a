#pragma once
// One HTTP or HTTPS request (POST or GET) and its answer, waited for on the calling thread with
// a time limit. Proxies come from the usual environment variables (http_proxy, https_proxy,
// no_proxy). Used for the services a signature needs: time-stamp servers, OCSP responders,
// revocation lists and issuers' certificates.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

struct HttpAnswer
{
    enum class Failure
    {
        None,
        Unreachable, // no connection (refused, unknown host, TLS failure, ...)
        TimedOut,    // no whole answer within the time limit
        HttpStatus,  // an answer, but not 200
        NeedsLogin,  // 401 or 407: the server (or the proxy) wants a login it did not get
        TooLarge,    // the body went past the size allowed
    };
    Failure failure = Failure::None;
    int status = 0;  // the HTTP status, when an answer came
    QByteArray type; // its Content-Type, without parameters
    QByteArray body; // its body
    QString detail;  // the network layer's own words, for the log
    bool ok() const { return failure == Failure::None; }
};

struct HttpRequest
{
    QUrl url;
    QByteArray contentType; // for a POST
    QByteArray body;        // for a POST
    bool post = true;       // false: GET (body and contentType unused)
    std::chrono::milliseconds timeLimit{15000};
    // A login for the server, sent only when the server asks (401); never logged.
    QString user;
    QString password;
    // Answers larger than this are refused (TooLarge) without being read further.
    qint64 maxBytes = 64 * 1024 * 1024;
};

HttpAnswer httpExchange(const HttpRequest& request);

HttpAnswer httpPost(const QUrl& url, const QByteArray& contentType, const QByteArray& body,
                    std::chrono::milliseconds timeLimit);
HttpAnswer httpGet(const QUrl& url, std::chrono::milliseconds timeLimit);

// What went wrong, in Portuguese, naming the server: "não foi possível conectar ao servidor
// http://…", "o servidor … não respondeu em 15 s", "o servidor … respondeu com o erro HTTP 500",
// "o servidor … pede usuário e senha", "o servidor … enviou uma resposta grande demais".
QString httpFailureText(const QUrl& url, const HttpAnswer& answer,
                        std::chrono::milliseconds timeLimit);
