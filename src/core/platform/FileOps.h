#pragma once
// Small file operations shared by the jobs.

#include <QString>

// Deletes every file directly inside `diretorio` (a folder ending with a separator), hidden
// ones included; sub-folders are not entered and files that cannot be deleted are skipped.
void ApagaArquivos(const QString& diretorio);

// A temporary name beside `finalPath` for writing an output before it is complete
// ("<folder>.<name>.<random>.tmp"); nothing is created. The name is recorded with the current
// run folder, so that the next run removes the file when this one is killed while writing.
QString temporarySibling(const QString& finalPath);

// Moves a complete output into place, replacing an existing file in one step.
bool replaceFile(const QString& from, const QString& to);

// Overwrites a file's bytes with zeros before removing it (for unencrypted intermediates).
void shredFile(const QString& path);
