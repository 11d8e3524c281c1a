#pragma once
// zolvane-cli's front end for the jobs: messages on standard error, progress only when
// standard error is a terminal, no folder is opened.

#include "core/jobs/JobHost.h"

#include <QString>
#include <QStringList>

class CliHost final : public JobHost
{
public:
    CliHost();

    void desabilitacontrols() override {}
    void habilitacontrols() override {}
    void setProgressText(const QString& text) override;
    void setProgressMax(int max) override;
    void setProgressPos(int pos) override;
    void repaintProgress() override {}
    void closeProgress() override;
    void showMessage(const QString& title, const QString& text) override;
    void openFolder(const QString&) override {}

    // Quiet: no progress line, and the job's messages are held back until its end shows
    // whether it failed (releaseHeldMessages) or succeeded (dropped).
    void setQuiet(bool quiet) { quiet_ = quiet; }
    void releaseHeldMessages(bool failed);

private:
    void drawProgress();

    bool tty_ = false;
    bool quiet_ = false;
    QStringList held_;
    QString text_;
    int max_ = 100;
    int pos_ = 0;
};

// The front end of this run's jobs.
CliHost& cliHost();

// Writes a line to standard error (UTF-8): messages meant for people.
void cliError(const QString& text);
// Writes a line to standard output (UTF-8): results and asked-for texts (help, version).
void cliOut(const QString& text);

// Reads a secret (password, PIN) without echo from the terminal, or a line from standard input
// when it is not a terminal. Returns false when nothing could be read.
bool readSecret(const QString& prompt, QByteArray& secret);
