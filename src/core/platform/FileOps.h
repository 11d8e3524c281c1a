#pragma once
// Small file operations shared by the jobs.

#include <QString>

// Deletes every file directly inside `diretorio` (a folder ending with a separator), hidden
// ones included; sub-folders are not entered and files that cannot be deleted are skipped.
void ApagaArquivos(const QString& diretorio);

// A temporary name beside `finalPath` for writing an output before it is complete
// ("<folder>.<name>.<random>.tmp", the name cut short where the whole would pass the 255
// bytes a folder entry may have); nothing is created. The name is recorded with the current
// run folder, so that the next run removes the file when this one is killed while writing.
QString temporarySibling(const QString& finalPath);

// Whether the file name of `path` (its last part) is longer than the 255 bytes a folder entry
// may have on the common file systems: no file can be written under it.
bool nameTooLong(const QString& path);

// Moves a complete output into place, replacing an existing file in one step.
bool replaceFile(const QString& from, const QString& to);

// Overwrites a file's bytes with zeros before removing it (for unencrypted intermediates).
void shredFile(const QString& path);
