#include "CliCommon.h"

#include "CliHost.h"
#include "jobs/Job.h"
#include "jobs/JobRunner.h"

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

bool wantsHelp(const QStringList& args)
{
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

int lerSaidaEEntradas(const Subcommand& cmd, const QStringList& args, const QStringList& switches,
                      SaidaEEntradas& out)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (switches.contains(a)) {
            out.switches << a;
        } else if (a == QLatin1String("-o")) {
            if (++i >= args.size())
                return usageError(cmd, QStringLiteral("Falta o arquivo de saída depois de -o."));
            out.output = args[i];
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usageError(cmd, QStringLiteral("Opção desconhecida: ") + a);
        } else {
            out.inputs << QFileInfo(a).absoluteFilePath();
        }
    }
    return kExitOk;
}

QString caixaSaidaPdf(const QString& output)
{
    const QString path = QFileInfo(output).absoluteFilePath();
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : QString();
}
