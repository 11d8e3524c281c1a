#pragma once
// zolvane-cli's front end for the jobs: messages on standard error, progress only when
// standard error is a terminal, no folder is opened.

#include "jobs/JobHost.h"

#include <QString>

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

private:
    void drawProgress();

    bool tty_ = false;
    QString text_;
    int max_ = 100;
    int pos_ = 0;
};

// Writes a line to standard error (UTF-8).
void cliError(const QString& text);

// Reads a secret (password, PIN) without echo from the terminal, or a line from standard input
// when it is not a terminal. Returns false when nothing could be read.
bool readSecret(const QString& prompt, QByteArray& secret);
