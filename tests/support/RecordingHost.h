#pragma once
// A JobHost for tests: records every call in order, and runs jobs to their end.

#include "QtPrinters.h"
#include "core/jobs/JobHost.h"

#include <QString>
#include <QStringList>

class Job;

class RecordingHost : public JobHost
{
public:
    void desabilitacontrols() override { calls << "desabilitacontrols"; }
    void habilitacontrols() override { calls << "habilitacontrols"; }
    void setProgressText(const QString& text) override { calls << "texto:" + text; }
    void setProgressMax(int max) override { calls << "max:" + QString::number(max); }
    void setProgressPos(int pos) override { calls << "pos:" + QString::number(pos); }
    void repaintProgress() override { calls << "repaint"; }
    void closeProgress() override { calls << "fechar"; }
    void showMessage(const QString& title, const QString& text) override
    {
        calls << "mensagem:" + title;
        messages << text;
    }
    void openFolder(const QString& folder) override
    {
        calls << "pasta:" + folder;
        folders << folder;
    }

    QStringList calls;
    QStringList messages; // texts of the message boxes, in order
    QStringList folders;  // folders opened, in order
};

// Starts `job` through the job runner and runs the event loop until its thread has ended and
// it has been deleted. Returns false when the runner refused it (another job running).
bool runJobToEnd(Job* job, int timeoutMs = 300000);
