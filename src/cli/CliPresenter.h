#pragma once
// zolvane-cli's words for the end of a job: each file written on standard output (one plain
// path a line, for scripts), each failure and the job's own stop on standard error as
// "zolvane-cli: <arquivo>: <motivo>", and the notes about particular outputs on standard error
// unless quiet.

#include "core/jobs/JobReport.h"

#include <QString>
#include <QStringList>

// The lines for standard output: the files written, in order.
QStringList cliWrittenLines(const JobReport& report);

// The files of `existentes` (outputs that existed before the run) that the run wrote over, in
// the order written.
QStringList cliReplaced(const JobReport& report, const QStringList& existentes);

// The lines for standard error: each existing file the run replaced (also when `quiet`: a
// replaced file is never a silent loss), the failures, the job's own stop (a cancelled run
// names each input it did not process), then the notes (left out when `quiet`).
QStringList cliErrorLines(const JobReport& report, bool quiet, const QStringList& existentes = {});

// Writes both sets of lines.
void presentOnCli(const JobReport& report, bool quiet, const QStringList& existentes = {});
