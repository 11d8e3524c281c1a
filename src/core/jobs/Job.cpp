#include "core/jobs/Job.h"

#include "core/jobs/JobRunner.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <openssl/crypto.h>

JobUi::JobUi(JobHost& host, QObject* hostContext)
    : host_(host), context_(hostContext ? hostContext : QCoreApplication::instance())
{
}

void JobUi::onHostThread(const std::function<void()>& fn)
{
    if (!context_ || QThread::currentThread() == context_->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(context_, fn, Qt::BlockingQueuedConnection);
}

void JobUi::setDescricao(const QString& text)
{
    onHostThread([this, text] { host_.setProgressText(text); });
}
void JobUi::setGaugeMax(int max)
{
    onHostThread([this, max] { host_.setProgressMax(max); });
}
void JobUi::setGaugePos(int pos)
{
    onHostThread([this, pos] { host_.setProgressPos(pos); });
}
void JobUi::repaintGauge()
{
    onHostThread([this] { host_.repaintProgress(); });
}
void JobUi::jobEnded(const JobReport& report)
{
    onHostThread([this, &report] { host_.jobEnded(report); });
}

Job::Job(JobHost& host, QObject* hostContext) : ui_(host, hostContext) {}

Job::~Job() = default;

void Job::run()
{
    try {
        report_ = work(ui_);
    } catch (const std::exception& e) {
        report_ = {};
        report_.fail(QString(),
                     QStringLiteral("erro inesperado\nDetalhe: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        report_ = {};
        report_.fail(QString(), QStringLiteral("erro inesperado"));
    }
    ui_.jobEnded(report_);
    try {
        cleanup();
    } catch (...) {
    }
    // OpenSSL keeps data per thread (signing, verification) that it would otherwise free when
    // the thread is torn down, which can be after zolvane-cli has returned from main and
    // OpenSSL's exit handler has already freed it: release it here, on the job's own thread.
    OPENSSL_thread_stop();
    JobRunner::finished(this);
}
