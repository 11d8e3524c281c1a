#pragma once
// The readers under test take a path: each input is written to one file of this process
// (in the temporary folder), removed when the process ends.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

inline QString fuzzInputFile(const uint8_t* data, size_t size)
{
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/zolvane-fuzz-%1.pdf").arg(getpid());
        static const QByteArray name = QFile::encodeName(p);
        std::atexit([] { ::unlink(name.constData()); });
        return p;
    }();
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}
