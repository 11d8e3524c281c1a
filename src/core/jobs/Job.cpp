#include "core/jobs/Job.h"

#include "core/jobs/JobRunner.h"

#include <QCoreApplication>
#include <QMetaObject>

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

void JobUi::desabilitacontrols()
{
    onHostThread([this] { host_.desabilitacontrols(); });
}
void JobUi::habilitacontrols()
{
    onHostThread([this] { host_.habilitacontrols(); });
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
void JobUi::closeProgress()
{
    onHostThread([this] { host_.closeProgress(); });
}
void JobUi::showMessage(const QString& title, const QString& text)
{
    onHostThread([this, title, text] { host_.showMessage(title, text); });
}
void JobUi::openFolder(const QString& folder)
{
    onHostThread([this, folder] { host_.openFolder(folder); });
}

Job::Job(JobHost& host, QObject* hostContext) : ui_(host, hostContext) {}

Job::~Job() = default;

void Job::run()
{
    ui_.desabilitacontrols();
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
    ui_.closeProgress();
    ui_.habilitacontrols();
    if (report_.showEndMessage) {
        ui_.showMessage(QStringLiteral("Aviso"), report_.endMessage());
        const QString folder = report_.folderAfterMessage();
        if (!folder.isEmpty())
            ui_.openFolder(folder);
    }
    try {
        cleanup();
    } catch (...) {
    }
    JobRunner::finished(this);
}
