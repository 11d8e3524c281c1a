#pragma once
// zolvane-cli's front end for the jobs: progress on standard error only when it is a
// terminal, the end through the command line's presenter.

#include "core/jobs/JobHost.h"

#include <QString>
#include <QStringList>

class CliHost final : public JobHost
{
public:
    CliHost();

    void setProgressText(const QString& text) override;
    void setProgressMax(int max) override;
    void setProgressPos(int pos) override;
    void repaintProgress() override {}
    // Clears the progress line and presents the report (presentOnCli).
    void jobEnded(const JobReport& report) override;

    // Quiet: no progress line and no notes; files written and failures are still shown.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // The outputs of the coming job that exist already: those it writes over are named at
    // its end.
    void setExistentes(const QStringList& existentes) { existentes_ = existentes; }

private:
    void drawProgress();

    bool tty_ = false;
    bool quiet_ = false;
    QStringList existentes_;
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
// when it is not a terminal. Returns false when nothing could be read. With `echo` the terminal
// shows what is typed (a user name).
bool readSecret(const QString& prompt, QByteArray& secret, bool echo = false);
