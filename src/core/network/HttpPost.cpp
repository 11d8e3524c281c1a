/*
 * Sends one POST and waits for its answer on the calling thread. A local event loop runs until the
 * reply finishes or a single-shot timer set to the time limit fires. The reply is then sorted into
 * TimedOut, Unreachable, HttpStatus or success within an HttpAnswer. httpFailureText turns those
 * failure kinds into Portuguese text that names the server.
 */
#include "core/network/HttpPost.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

HttpAnswer httpPost(const QUrl& url, const QByteArray& contentType, const QByteArray& body,
                    std::chrono::milliseconds timeLimit)
{
    // Runs once per process, on the first call. Every manager made afterwards takes its proxies
    // from the system configuration.
    static const bool proxies = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    Q_UNUSED(proxies);

    HttpAnswer answer;
    // A manager of this call's own: jobs run on threads of their own, and a manager belongs to
    // the thread that made it.
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("Cache-Control", "no-cache");
    // Qt aborts a transfer that stays idle this long; the timer bounds the whole exchange.
    request.setTransferTimeout(int(timeLimit.count()));
    // Declared after manager, so on every return the reply is deleted before the manager.
    const std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(timeLimit);
    // A reply that has already finished emits no further finished signal, so exec is skipped.
    if (!reply->isFinished())
        loop.exec();
    // The timer or the network layer's own timeout or cancel error all mean TimedOut.
    if (timedOut || reply->error() == QNetworkReply::TimeoutError ||
        reply->error() == QNetworkReply::OperationCanceledError) {
        reply->abort();
        answer.failure = HttpAnswer::Failure::TimedOut;
        answer.detail = reply->errorString();
        return answer;
    }
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.detail = reply->errorString();
    // Status 0 means no HTTP answer came.
    if (answer.status == 0) {
        answer.failure = HttpAnswer::Failure::Unreachable;
        return answer;
    }
    // Keeps only the media type, lower-cased: "Application/OCSP-Response; x=y" gives
    // "application/ocsp-response".
    answer.type = reply->header(QNetworkRequest::ContentTypeHeader)
                      .toByteArray()
                      .split(';')
                      .value(0)
                      .trimmed()
                      .toLower();
    answer.body = reply->readAll();
    // The body is kept even when the status is not 200.
    if (answer.status != 200)
        answer.failure = HttpAnswer::Failure::HttpStatus;
    return answer;
}

QString httpFailureText(const QUrl& url, const HttpAnswer& answer,
                        std::chrono::milliseconds timeLimit)
{
    const QString server = url.toDisplayString(QUrl::RemoveUserInfo);
    switch (answer.failure) {
    case HttpAnswer::Failure::Unreachable:
        return QStringLiteral("não foi possível conectar ao servidor ") + server;
    case HttpAnswer::Failure::TimedOut:
        return QStringLiteral("o servidor %1 não respondeu em %2 s")
            .arg(server)
            .arg((timeLimit.count() + 999) / 1000);
    case HttpAnswer::Failure::HttpStatus:
        return QStringLiteral("o servidor %1 respondeu com o erro HTTP %2")
            .arg(server)
            .arg(answer.status);
    case HttpAnswer::Failure::None:
        break;
    }
    return {};
}
