#pragma once
// The job pattern: one QThread subclass per operation. The thread runs the end sequence
// around the job's work method; every user-interface action goes to the JobHost on the
// host's thread while the job waits.

#include "core/jobs/JobHost.h"
#include "core/jobs/JobReport.h"

#include <QPointer>
#include <QThread>
#include <functional>

// Hands calls from the job's thread to the host's thread and waits for each.
class JobUi
{
public:
    JobUi(JobHost& host, QObject* hostContext);

    void desabilitacontrols();
    void habilitacontrols();
    void setDescricao(const QString& text);
    void setGaugeMax(int max);
    void setGaugePos(int pos);
    void repaintGauge();
    void closeProgress();
    void showMessage(const QString& title, const QString& text);
    void openFolder(const QString& folder);

    // Runs `fn` on the host's thread and waits for it.
    void onHostThread(const std::function<void()>& fn);

private:
    JobHost& host_;
    QObject* context_;
};

class Job : public QThread
{
    Q_OBJECT
public:
    // `hostContext` lives on the thread that must carry out the host's calls (the
    // user-interface thread); nullptr means the application object.
    explicit Job(JobHost& host, QObject* hostContext = nullptr);
    ~Job() override;

    // Whether the job keeps files in the work folder while it runs (split, export, images):
    // the emptying of the work folder waits for it.
    virtual bool usesWorkFolder() const { return false; }

    // The report of the last run (valid after the thread has finished).
    const JobReport& report() const { return report_; }

protected:
    // The work method: runs on the job's thread, reports progress through `ui` and returns
    // what it wrote and what failed. An exception counts as a failure of the whole job.
    virtual JobReport work(JobUi& ui) = 0;
    // Job-specific clean-up after the end message and the folder (step 8).
    virtual void cleanup() {}

private:
    void run() final;

    JobUi ui_;
    JobReport report_;
};
