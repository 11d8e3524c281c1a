#pragma once
// The options shared by the per-file subcommands (otimizar, proteger): the reduction level,
// the output folder and the input files.

#include "CliCommon.h"

#include <QString>
#include <QStringList>
#include <functional>

struct OpcoesPorArquivo
{
    bool pdfatamanho = false; // --nivel given
    int nivelreducao = 0;     // its index: alto 0, medio 1, baixo 2
    QString caminhoarquivos;  // -d PASTA, absolute and with a trailing separator; "" beside
    QStringList files;        // the inputs, absolute
};

// Reads `args` into `out`. `propria` may take a subcommand's own switch (it returns true when
// it did). Returns kExitOk, or kExitUsage after printing the usage error.
int lerOpcoesPorArquivo(const Subcommand& cmd, const QStringList& args, OpcoesPorArquivo& out,
                        const std::function<bool(const QString&)>& propria = {});
