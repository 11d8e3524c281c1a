#pragma once
// The windowed program's command line: "zolvane [--help] [--version] [ARQUIVO...]".

#include <QString>
#include <QStringList>

struct AppCommandLine
{
    bool help = false;
    bool version = false;
    QStringList files; // absolute paths, in the order given
    QString error;     // a Portuguese usage error; empty when the line was read
};

// Reads `args` (without the program name). "--" ends the options; "file://" URLs, as some
// file managers pass them, become local paths.
AppCommandLine readAppCommandLine(const QStringList& args);

// The help text for "zolvane --help".
QString appHelpText();
