/*
 * Sends one GET or POST and waits for its answer on the calling thread, then turns the outcome
 * into an HttpAnswer that callers test with ok() and put into words with httpFailureText.
 * httpExchange does all the work. It gives the call a QNetworkAccessManager of its own, starts the
 * request, and runs a local event loop until one of three things happens: the reply finishes, a
 * single-shot timer set to the time limit fires, or the size limit is passed. httpPost and httpGet
 * only fill an HttpRequest and pass it on. After the loop the checks run in a fixed order: size,
 * then time, then connection, then HTTP status.
 */
#include "core/network/HttpClient.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

HttpAnswer httpExchange(const HttpRequest& wanted)
{
    // A function-local static runs its initialiser once per process, on the first call, even when
    // several threads call at once. From then on every manager takes its proxies from the system
    // configuration.
    static const bool proxies = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    Q_UNUSED(proxies);

    HttpAnswer answer;
    // A manager of this call's own: jobs run on threads of their own, and a manager belongs to
    // the thread that made it.
    QNetworkAccessManager manager;
    // Redirects are followed, except one that goes from HTTPS to HTTP.
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Shared with the handler below, and set when the first login is offered.
    bool loginSent = false;
    QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired, &manager,
                     [&](QNetworkReply*, QAuthenticator* auth) {
                         // Once only: a refused login must not be offered again and again.
                         if (loginSent || wanted.user.isEmpty())
                             return;
                         loginSent = true;
                         auth->setUser(wanted.user);
                         auth->setPassword(wanted.password);
                     });
    QNetworkRequest request(wanted.url);
    if (wanted.post)
        request.setHeader(QNetworkRequest::ContentTypeHeader, wanted.contentType);
    request.setRawHeader("Cache-Control", "no-cache");
    // Qt aborts the reply when no bytes move for this long. The timer below bounds the whole
    // exchange instead.
    request.setTransferTimeout(int(wanted.timeLimit.count()));
    // Declared after manager, so on every return the reply is deleted before the manager that made
    // it.
    const std::unique_ptr<QNetworkReply> reply(wanted.post ? manager.post(request, wanted.body)
                                                           : manager.get(request));
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) {
                         // total is -1 while the length is unknown, and then only received counts.
                         // With the default 64 MiB limit, an announced length of 70 MiB stops the
                         // wait at the first progress report.
                         if (received > wanted.maxBytes || total > wanted.maxBytes) {
                             tooLarge = true;
                             loop.quit();
                         }
                     });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(wanted.timeLimit);
    // A reply that has already finished will not emit finished again, so exec would then run until
    // the timer fires.
    if (!reply->isFinished())
        loop.exec();
    if (tooLarge) {
        reply->abort();
        answer.failure = HttpAnswer::Failure::TooLarge;
        return answer;
    }
    // The timer, or the network layer's own timeout or cancel error, all count as TimedOut.
    if (timedOut || reply->error() == QNetworkReply::TimeoutError ||
        reply->error() == QNetworkReply::OperationCanceledError) {
        reply->abort();
        answer.failure = HttpAnswer::Failure::TimedOut;
        answer.detail = reply->errorString();
        return answer;
    }
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.detail = reply->errorString();
    // No HTTP status means no answer came at all. A proxy that wants a login is told apart as
    // NeedsLogin.
    if (answer.status == 0) {
        answer.failure = reply->error() == QNetworkReply::ProxyAuthenticationRequiredError
                             ? HttpAnswer::Failure::NeedsLogin
                             : HttpAnswer::Failure::Unreachable;
        return answer;
    }
    // Only the media type is kept, lower-cased: "Text/XML; charset=utf-8" becomes "text/xml".
    answer.type = reply->header(QNetworkRequest::ContentTypeHeader)
                      .toByteArray()
                      .split(';')
                      .value(0)
                      .trimmed()
                      .toLower();
    answer.body = reply->readAll();
    // A body past maxBytes that arrived without tripping the progress check is still refused, and
    // its bytes are not handed out.
    if (answer.body.size() > wanted.maxBytes) {
        answer.body.clear();
        answer.failure = HttpAnswer::Failure::TooLarge;
    } else if (answer.status == 401 || answer.status == 407) {
        answer.failure = HttpAnswer::Failure::NeedsLogin;
    } else if (answer.status != 200) {
        answer.failure = HttpAnswer::Failure::HttpStatus;
    }
    return answer;
}

// Keeps the HttpRequest defaults: POST, no login, and the 64 MiB size limit.
HttpAnswer httpPost(const QUrl& url, const QByteArray& contentType, const QByteArray& body,
                    std::chrono::milliseconds timeLimit)
{
    HttpRequest request;
    request.url = url;
    request.contentType = contentType;
    request.body = body;
    request.timeLimit = timeLimit;
    return httpExchange(request);
}

// Only post and the time limit differ from the defaults, so there is no login and the limit stays
// at 64 MiB.
HttpAnswer httpGet(const QUrl& url, std::chrono::milliseconds timeLimit)
{
    HttpRequest request;
    request.url = url;
    request.post = false;
    request.timeLimit = timeLimit;
    return httpExchange(request);
}

QString httpFailureText(const QUrl& url, const HttpAnswer& answer,
                        std::chrono::milliseconds timeLimit)
{
    // RemoveUserInfo keeps a login written into the URL out of the message.
    const QString server = url.toDisplayString(QUrl::RemoveUserInfo);
    switch (answer.failure) {
    case HttpAnswer::Failure::Unreachable:
        return QStringLiteral("não foi possível conectar ao servidor ") + server;
    case HttpAnswer::Failure::TimedOut:
        // Rounds up to whole seconds: 1500 ms shows as 2 s, and 15000 ms as 15 s.
        return QStringLiteral("o servidor %1 não respondeu em %2 s")
            .arg(server)
            .arg((timeLimit.count() + 999) / 1000);
    case HttpAnswer::Failure::HttpStatus:
        return QStringLiteral("o servidor %1 respondeu com o erro HTTP %2")
            .arg(server)
            .arg(answer.status);
    case HttpAnswer::Failure::NeedsLogin:
        return QStringLiteral("o servidor %1 pede usuário e senha").arg(server);
    case HttpAnswer::Failure::TooLarge:
        return QStringLiteral("o servidor %1 enviou uma resposta grande demais").arg(server);
    // No failure gives an empty string.
    case HttpAnswer::Failure::None:
        break;
    }
    return {};
}
