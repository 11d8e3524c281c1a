#pragma once
// Opening a password-locked PDF with its password (qpdf), and writing a copy of it without
// encryption for the programs that read it afterwards.

#include "core/pdf/PdfInspection.h"

#include <QString>

class SecretBytes;

// Opens the file once with `senha` and reads its page count, like inspectPdf. A password that
// does not open the file gives Locked. Never throws.
PdfInfo inspectPdfWithPassword(const QString& path, const SecretBytes& senha);

// Writes `copy` from the file `input` opened with `senha`: the same document without any
// encryption. Returns "" on success, else the Portuguese reason (a wrong password is
// "arquivo bloqueado por senha"); nothing is left at `copy` on failure. The caller keeps
// `copy` in a folder only the user can read and removes it when done.
QString writeUnlockedCopy(const QString& input, const SecretBytes& senha, const QString& copy);
