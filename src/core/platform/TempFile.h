#pragma once
// A file written beside its final name (see temporarySibling): removed when the owner goes out
// of scope, unless it was released once moved into place.

#include <QFile>
#include <QString>

class TempFile
{
public:
    explicit TempFile(QString path) : path_(std::move(path)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }
    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};
