#pragma once
// The texts of the main window's file information panel: a file's folder, size, dates and
// page count, and the placeholders shown when no file is selected.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

struct PdfInfo;

struct FileInformation
{
    QString caption; // "Informações do arquivo selecionado: " + file name
    QString folder;  // the folder part, with its trailing separator
    QString size;    // whole KiB rounded half to even + " KBs"
    QString created; // dates in the locale's short date and long time
    QString modified;
    QString accessed;
    QString pages; // a PDF's page count or state (panelPagesText), "Não se aplica" otherwise

    // The panel's placeholders.
    static FileInformation placeholders();
};

// File size in whole KiB: bytes / 1024 rounded to the nearest integer, a half to the even
// neighbour (512 -> 0, 1536 -> 2, 2560 -> 2).
qint64 sizeInKiB(qint64 bytes);

// A date and time as the panel shows it: the locale's short date and long time (without a
// time zone), or the date alone for exactly midnight.
QString panelDateTime(const QDateTime& when, const QLocale& locale = QLocale());

// What the panel shows for a PDF's pages: the count, "protegido por senha" for a file that
// needs a password to open, "danificado" for one that cannot be read as a PDF or whose pages
// cannot be counted with certainty, "ilegível" for one the system does not let us read.
QString panelPagesText(const PdfInfo& info);

// The panel texts for `path`; nullopt when the file does not exist (the panel keeps its
// texts). Reads the file's attributes and, for a ".pdf" name (any case), its page count.
std::optional<FileInformation> fileInformation(const QString& path,
                                               const QLocale& locale = QLocale());
