// The job pattern: the end sequence's order, one job at a time, failures and exceptions.

#include "RecordingHost.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobRunner.h"

#include <QEventLoop>
#include <QSemaphore>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class ScriptedJob : public Job
{
public:
    ScriptedJob(JobHost& host, std::function<JobReport(JobUi&)> body, QSemaphore* gate = nullptr)
        : Job(host), body_(std::move(body)), gate_(gate)
    {
    }

protected:
    JobReport work(JobUi& ui) override
    {
        if (gate_)
            gate_->acquire();
        return body_(ui);
    }
    void cleanup() override { cleanupCalls++; }

public:
    static inline int cleanupCalls = 0;

private:
    std::function<JobReport(JobUi&)> body_;
    QSemaphore* gate_;
};

TEST(Job, EndSequenceRunsInOrderAndOpensTheFolderAfterTheMessage)
{
    RecordingHost host;
    ScriptedJob::cleanupCalls = 0;
    auto* job = new ScriptedJob(host, [](JobUi& ui) {
        ui.setDescricao("Trabalhando.");
        ui.setGaugeMax(100);
        ui.setGaugePos(50);
        JobReport r;
        r.locationLines << "O Arquivo final foi salvo como :"
                        << "/tmp/x.pdf";
        r.folderToOpen = "/tmp/";
        r.outputsWritten = 1;
        return r;
    });
    ASSERT_TRUE(runJobToEnd(job));
    const QStringList expected = {
        "desabilitacontrols", "texto:Trabalhando.", "max:100",    "pos:50", "fechar",
        "habilitacontrols",   "mensagem:Aviso",     "pasta:/tmp/"};
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(host.messages.value(0),
              QString("Processamento concluído.\nSempre verifique os arquivos "
                      "gerados antes de utilizá-los!\nO Arquivo final foi salvo "
                      "como :\n/tmp/x.pdf"));
    EXPECT_EQ(ScriptedJob::cleanupCalls, 1);
    EXPECT_FALSE(JobRunner::isBusy());
}

TEST(Job, AThrowingWorkMethodStillEndsTheSequenceAndReportsTheError)
{
    RecordingHost host;
    ScriptedJob::cleanupCalls = 0;
    auto* job =
        new ScriptedJob(host, [](JobUi&) -> JobReport { throw std::runtime_error("falhou"); });
    ASSERT_TRUE(runJobToEnd(job));
    const QStringList expected = {"desabilitacontrols", "fechar", "habilitacontrols",
                                  "mensagem:Aviso"};
    EXPECT_EQ(host.calls, expected);
    EXPECT_TRUE(host.messages.value(0).startsWith("ATENÇÃO! Ocorreram erros no processamento."));
    EXPECT_TRUE(host.messages.value(0).contains("falhou"));
    EXPECT_EQ(ScriptedJob::cleanupCalls, 1);
    EXPECT_FALSE(JobRunner::isBusy());
}

TEST(Job, OnlyOneJobRunsAtATime)
{
    RecordingHost host;
    QSemaphore gate;
    auto* first = new ScriptedJob(
        host, [](JobUi&) { return JobReport{}; }, &gate);
    QEventLoop loop;
    QObject::connect(first, &QObject::destroyed, &loop, &QEventLoop::quit);
    ASSERT_TRUE(JobRunner::start(first));
    EXPECT_TRUE(JobRunner::isBusy());

    RecordingHost other;
    auto* second = new ScriptedJob(other, [](JobUi&) { return JobReport{}; });
    EXPECT_FALSE(JobRunner::start(second)); // refused and deleted
    gate.release();
    loop.exec();
    EXPECT_FALSE(JobRunner::isBusy());
    EXPECT_TRUE(other.calls.isEmpty());

    auto* third = new ScriptedJob(other, [](JobUi&) { return JobReport{}; });
    EXPECT_TRUE(runJobToEnd(third)); // accepted once the first has ended
}

TEST(JobReport, FailureMessageNamesEachFileAndOpensTheFolderOnlyWhenSomethingWasWritten)
{
    JobReport r;
    r.locationLines << "O Arquivo final foi salvo como :"
                    << "/saida/x.pdf";
    r.folderToOpen = "/saida/";
    r.fail("/entrada/a.pdf", "arquivo danificado ou ilegível");
    EXPECT_EQ(r.endMessage(),
              QString("ATENÇÃO! Ocorreram erros no processamento.\nO arquivo:/entrada/a.pdf "
                      "não pôde ser processado: arquivo danificado ou ilegível"));
    EXPECT_TRUE(r.folderAfterMessage().isEmpty());

    r.outputsWritten = 1;
    EXPECT_EQ(
        r.endMessage(),
        QString("ATENÇÃO! Ocorreram erros no processamento.\nO arquivo:/entrada/a.pdf não pôde ser "
                "processado: arquivo danificado ou ilegível\nSempre verifique os arquivos gerados "
                "antes de utilizá-los!\nO Arquivo final foi salvo como :\n/saida/x.pdf"));
    EXPECT_EQ(r.folderAfterMessage(), QString("/saida/"));
}

} // namespace
