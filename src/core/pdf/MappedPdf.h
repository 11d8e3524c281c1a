#pragma once
// A PDF file read through a memory map. qpdf, opening a file itself, seeks and reads for nearly
// every object it parses, and each of those is a system call; on mapped bytes it reads memory
// instead, many times faster on a file of many pages. The bytes stay valid as long as this
// object lives: a QPDF loaded from them must be gone first.

#include <QByteArray>
#include <QFile>
#include <QString>

class QPDF;

class MappedPdf
{
public:
    // Opens and maps the regular file at `path` (read into memory when it cannot be mapped).
    explicit MappedPdf(const QString& path);
    MappedPdf(const MappedPdf&) = delete;
    MappedPdf& operator=(const MappedPdf&) = delete;

    // False when the file does not exist, is not a regular file or cannot be read.
    bool ok() const { return ok_; }
    const char* data() const { return data_; }
    qint64 size() const { return size_; }

    // Loads the bytes into `pdf` with an empty password. Throws what qpdf throws (QPDFExc with
    // qpdf_e_password for a file locked by an opening password, qpdf_e_damaged_pdf for bytes
    // that are no PDF).
    void loadInto(QPDF& pdf) const;

private:
    QFile file_;
    QByteArray copy_; // the bytes, when the file could not be mapped
    QByteArray name_; // qpdf's description of the input, kept for its messages
    const char* data_ = "";
    qint64 size_ = 0;
    bool ok_ = false;
};
