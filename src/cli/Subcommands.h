#pragma once
// The table of zolvane-cli's subcommands.

#include "cli/CliCommon.h"

#include <QStringList>
#include <span>

// Entry points, one per subcommand file (cli_<name>.cpp).
int cliUnir(const QStringList& args);
int cliDividir(const QStringList& args);
int cliExportar(const QStringList& args);
int cliOtimizar(const QStringList& args);
int cliProteger(const QStringList& args);
int cliConverterJpg(const QStringList& args);
int cliAssinar(const QStringList& args);
int cliVerificar(const QStringList& args);
int cliEstender(const QStringList& args);

// Every subcommand, in the order the help lists them.
std::span<const Subcommand> subcommands();

// The subcommand called `name` (it must exist).
const Subcommand& subcommand(const char* name);
