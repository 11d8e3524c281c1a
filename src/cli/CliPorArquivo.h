#pragma once
// The options shared by the per-file subcommands (otimizar, proteger, assinar): the reduction
// level, the output folder and the input files.

#include "cli/CliArguments.h"

#include <QString>
#include <QStringList>

struct OpcoesPorArquivo
{
    bool pdfatamanho = false; // --nivel given
    int nivelreducao = 0;     // its index: alto 0, medio 1, baixo 2
    QString caminhoarquivos;  // -d PASTA, absolute and with a trailing separator; "" beside
    QStringList files;        // the inputs, absolute
};

// The options "--nivel" and "-d".
CliOption opcaoNivel();
CliOption opcaoPasta();

// Reads the options above and the files from `a` (already parsed) into `out`. Returns
// kExitOk, or kExitUsage after printing the usage error.
int lerOpcoesPorArquivo(const CliArguments& a, OpcoesPorArquivo& out);
