#include "core/platform/SafeOutput.h"

#include "core/platform/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The absolute path with every link resolved, as far as the path exists.
QString resolvedPath(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + fi.fileName();
    return QDir::cleanPath(fi.absoluteFilePath());
}

bool writeAll(int fd, const char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

} // namespace

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa
    {
    }, sb{};
    const bool hasA = ::stat(QFile::encodeName(a).constData(), &sa) == 0;
    const bool hasB = ::stat(QFile::encodeName(b).constData(), &sb) == 0;
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB)
        return false;
    return resolvedPath(a) == resolvedPath(b);
}

int writeFileDurably(const QString& path, const QByteArray& data)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int err = 0;
    if (!writeAll(fd, data.constData(), data.size(), 0) || ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        ::unlink(name.constData());
    return err;
}

int syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    return err;
}

bool isNoSpaceError(int err)
{
    return err == ENOSPC || err == EFBIG
#ifdef EDQUOT
           || err == EDQUOT
#endif
        ;
}

namespace {

// Writes a 64 KiB block at `offset` into `fd`, flushed to the disk; the error, or 0.
int probeWrite(int fd, qint64 offset)
{
    const QByteArray block(64 * 1024, '\0');
    int err = 0;
    if (!writeAll(fd, block.constData(), block.size(), qMax<qint64>(0, offset)) || ::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    return err;
}

} // namespace

bool noSpaceLeft(const QString& folder, qint64 offset)
{
#ifdef O_TMPFILE
    // A file with no name: nothing is left in the user's folder whatever ends the run.
    const int unnamed =
        ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0)
        return isNoSpaceError(probeWrite(unnamed, offset));
    if (isNoSpaceError(errno))
        return true;
#endif
    // File systems without unnamed files (FAT, network shares): a hidden probe, journalled
    // before it exists so that the next run removes it if this one is killed in between.
    const QString probe = QDir(folder).filePath(
        QStringLiteral(".zolvane-espaco-") +
        QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".tmp"));
    const QByteArray name = QFile::encodeName(probe);
    RunFolder::noteStaged(probe);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        RunFolder::forgetStaged(probe);
        return isNoSpaceError(err);
    }
    const int err = probeWrite(fd, offset);
    ::unlink(name.constData());
    RunFolder::forgetStaged(probe);
    return isNoSpaceError(err);
}
