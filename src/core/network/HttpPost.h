#pragma once
// One HTTP or HTTPS POST and its answer, waited for on the calling thread with a time limit.
// Proxies come from the usual environment variables (http_proxy, https_proxy, no_proxy).
// Used for the services a signature needs: time-stamp servers, OCSP responders.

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
    };
    Failure failure = Failure::None;
    int status = 0;  // the HTTP status, when an answer came
    QByteArray type; // its Content-Type, without parameters
    QByteArray body; // its body
    QString detail;  // the network layer's own words, for the log
    bool ok() const { return failure == Failure::None; }
};

HttpAnswer httpPost(const QUrl& url, const QByteArray& contentType, const QByteArray& body,
                    std::chrono::milliseconds timeLimit);

// What went wrong, in Portuguese, naming the server: "não foi possível conectar ao servidor
// http://…", "o servidor … não respondeu em 15 s", "o servidor … respondeu com o erro HTTP 500".
QString httpFailureText(const QUrl& url, const HttpAnswer& answer,
                        std::chrono::milliseconds timeLimit);
