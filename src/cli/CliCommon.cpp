#include "cli/CliCommon.h"

#include "cli/CliHost.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobRunner.h"
#include "core/jobs/LockedInputs.h"
#include "core/platform/AppPaths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

int runJobToEnd(Job* job)
{
    bool failed = true;
    QEventLoop loop;
    QObject::connect(job, &QThread::finished, &loop, [&] {
        failed = !job->report().succeeded();
        loop.quit();
    });
    if (!JobRunner::start(job))
        return kExitUsage;
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failed ? kExitFailed : kExitOk;
}

int usageError(const Subcommand& cmd, const QString& problem)
{
    if (!problem.isEmpty())
        cliError(problem);
    cliError(QString::fromUtf8(cmd.usage));
    return kExitUsage;
}

QString caixaSaidaPdf(const QString& output)
{
    const QString path = QFileInfo(output).absoluteFilePath();
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : QString();
}

int refused(const Refusal& refusal)
{
    return refused(refusal.text);
}

int refused(const QString& text)
{
    cliError(text);
    return kExitUsage;
}

int readSingleInput(const QStringList& inputs, const QString& pasta, QString& input,
                    QString& outDrct)
{
    if (inputs.size() != 1)
        return refused(QStringLiteral("Informe o arquivo PDF !"));
    input = inputs.first();
    outDrct = AppPaths::withTrailingSeparator(
        QFileInfo(pasta.isEmpty() ? AppPaths::folderPart(input) : pasta).absoluteFilePath());
    if (auto r = validarArquivoAbrivel(input))
        return refused(*r);
    return kExitOk;
}
