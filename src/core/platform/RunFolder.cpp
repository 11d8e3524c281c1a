#include "core/platform/RunFolder.h"

#include "core/platform/AppPaths.h"
#include "core/platform/IsolatedRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const char kOwner[] = ".owner";
const char kStaged[] = ".staged";

std::mutex currentMutex;
RunFolder* current = nullptr;

// Copies for the signal handler, which may only use what needs no allocation or lock.
char signalRoot[4096];
char signalJournal[4096];

// Only names the program itself gives to outputs being written are removed from a journal:
// a damaged or forged journal cannot make a run delete anything else.
bool isStagedName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1Char('.')) &&
           (name.endsWith(QLatin1String(".tmp")) || name.startsWith(QLatin1String(".zolvane-")));
}

void removeStagedFrom(const QString& journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const auto lines = f.readAll().split('\n');
    for (const auto& line : lines) {
        const QString path = QFile::decodeName(line);
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || !isStagedName(path))
            continue;
        const QFileInfo fi(path);
        if (fi.isDir() && !fi.isSymLink())
            QDir(path).removeRecursively();
        else if (fi.exists() || fi.isSymLink())
            QFile::remove(path);
    }
}

// --- async-signal-safe removal -------------------------------------------------------------

struct LinuxDirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

bool isDots(const char* n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

void removeTreeAt(int parent, const char* name, int depth)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parent, name, 0);
        return;
    }
    alignas(8) char buf[4096];
    for (int pass = 0; pass < 8; ++pass) {
        bool removed = false;
        ::lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (long off = 0; off < n;) {
                auto* d = reinterpret_cast<LinuxDirent64*>(buf + off);
                off += d->d_reclen;
                if (isDots(d->d_name))
                    continue;
                if (d->d_type == DT_DIR && depth < 16)
                    removeTreeAt(fd, d->d_name, depth + 1);
                else
                    ::unlinkat(fd, d->d_name, 0);
                removed = true;
            }
        }
        if (!removed)
            break;
    }
    ::close(fd);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

void removeStagedFromJournalSignalSafe()
{
    static char data[64 * 1024];
    const int fd = ::open(signalJournal, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ssize_t total = 0;
    while (total < ssize_t(sizeof data) - 1) {
        const ssize_t n = ::read(fd, data + total, sizeof data - 1 - size_t(total));
        if (n <= 0)
            break;
        total += n;
    }
    ::close(fd);
    data[total] = 0;
    char* line = data;
    while (*line) {
        char* end = std::strchr(line, '\n');
        if (end)
            *end = 0;
        const char* slash = std::strrchr(line, '/');
        const char* base = slash ? slash + 1 : line;
        const size_t len = std::strlen(base);
        const bool staged = line[0] == '/' && base[0] == '.' &&
                            ((len > 4 && std::strcmp(base + len - 4, ".tmp") == 0) ||
                             std::strncmp(base, ".zolvane-", 9) == 0);
        if (staged)
            removeTreeAt(AT_FDCWD, line, 0);
        if (!end)
            break;
        line = end + 1;
    }
}

void onSignal(int sig)
{
    killIsolatedChild(); // it could still be writing into the folder
    if (signalRoot[0]) {
        removeStagedFromJournalSignalSafe();
        removeTreeAt(AT_FDCWD, signalRoot, 0);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void copyForSignals(const QString& root)
{
    const QByteArray r = QFile::encodeName(root);
    const QByteArray j = QFile::encodeName(root + QLatin1String(kStaged));
    if (size_t(j.size()) >= sizeof signalJournal) {
        signalRoot[0] = 0;
        return;
    }
    std::memcpy(signalJournal, j.constData(), size_t(j.size()) + 1);
    std::memcpy(signalRoot, r.constData(), size_t(r.size()) + 1);
}

} // namespace

RunFolder::RunFolder(const QString& workFolder, bool makeCurrent)
{
    const QString work = QDir::cleanPath(QFileInfo(workFolder).absoluteFilePath());
    work_ = work;
    if (!QDir().mkpath(work))
        return;
    removeAbandoned(work);

    // The folder gets its locked file before it takes a name another run would look at.
    QByteArray tmpl = QFile::encodeName(work + QStringLiteral("/.new-XXXXXX"));
    if (!::mkdtemp(tmpl.data()))
        return;
    const QString made = QFile::decodeName(tmpl);
    const int fd = ::open(QFile::encodeName(made + QLatin1Char('/') + QLatin1String(kOwner)),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        !QDir().mkpath(made + QStringLiteral("/w"))) {
        if (fd >= 0)
            ::close(fd);
        QDir(made).removeRecursively();
        return;
    }
    const QString name = QStringLiteral("run-%1-%2")
                             .arg(::getpid())
                             .arg(QRandomGenerator::global()->generate(), 0, 36);
    if (::rename(tmpl.constData(), QFile::encodeName(work + QLatin1Char('/') + name)) != 0) {
        ::close(fd);
        QDir(made).removeRecursively();
        return;
    }
    root_ = work + QLatin1Char('/') + name + QLatin1Char('/');
    lockFd_ = fd;
    if (!makeCurrent)
        return;
    std::lock_guard<std::mutex> lock(currentMutex);
    current = this;
    copyForSignals(root_);
}

RunFolder::~RunFolder()
{
    {
        std::lock_guard<std::mutex> lock(currentMutex);
        if (current == this) {
            current = nullptr;
            signalRoot[0] = 0;
        }
    }
    if (!ok())
        return;
    removeStagedFrom(root_ + QLatin1String(kStaged));
    QDir(root_).removeRecursively();
    ::close(lockFd_);
}

QString RunFolder::jobFolder() const
{
    return ok() ? root_ + QStringLiteral("w/") : QString();
}

void RunFolder::useForTemporaryFiles() const
{
    if (ok())
        qputenv("TMPDIR", QFile::encodeName(root_ + QStringLiteral("w")));
}

void RunFolder::removeOnSignals()
{
    struct sigaction sa
    {
    };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

QString RunFolder::privateFolder(const QString& workFolder)
{
    {
        std::lock_guard<std::mutex> lock(currentMutex);
        if (current)
            return current->jobFolder();
    }
    static std::unique_ptr<RunFolder> lazy;
    static std::mutex lazyMutex;
    std::lock_guard<std::mutex> lock(lazyMutex);
    const QString work = QDir::cleanPath(
        QFileInfo(workFolder.isEmpty() ? AppPaths::workFolder() : workFolder).absoluteFilePath());
    if (!lazy || !lazy->ok() || lazy->work_ != work || !QFileInfo(lazy->jobFolder()).isDir())
        lazy = std::make_unique<RunFolder>(work, false);
    return lazy->jobFolder();
}

QString RunFolder::currentRoot()
{
    std::lock_guard<std::mutex> lock(currentMutex);
    return current ? current->root_ : QString();
}

void RunFolder::noteStaged(const QString& path)
{
    std::lock_guard<std::mutex> lock(currentMutex);
    if (!current || !isStagedName(path))
        return;
    QFile f(current->root_ + QLatin1String(kStaged));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(QFile::encodeName(QFileInfo(path).absoluteFilePath()) + '\n');
}

void RunFolder::forgetStaged(const QString& path)
{
    std::lock_guard<std::mutex> lock(currentMutex);
    if (!current)
        return;
    const QString journal = current->root_ + QLatin1String(kStaged);
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray line = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QByteArray kept;
    for (const auto& l : f.readAll().split('\n'))
        if (!l.isEmpty() && l != line)
            kept += l + '\n';
    f.close();
    // Replaced in one step: a signal handler reading the journal sees the old or the new list.
    const QString fresh = journal + QStringLiteral(".new");
    QFile out(fresh);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(kept) == kept.size()) {
        out.close();
        ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(journal).constData());
    }
}

StagedFolder::StagedFolder(const QString& prefix)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString candidate =
            prefix + QString::number(QRandomGenerator::global()->generate64() >> 2, 36);
        RunFolder::noteStaged(candidate);
        if (::mkdir(QFile::encodeName(candidate).constData(), 0700) == 0) {
            path_ = QFileInfo(candidate).absoluteFilePath();
            return;
        }
        const int err = errno;
        RunFolder::forgetStaged(candidate);
        if (err != EEXIST)
            return;
    }
}

StagedFolder::~StagedFolder()
{
    if (path_.isEmpty())
        return;
    QDir(path_).removeRecursively();
    RunFolder::forgetStaged(path_);
}

void RunFolder::removeAbandoned(const QString& workFolder)
{
    const QDir dir(workFolder);
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                           QDir::NoDotAndDotDot);
    const QDateTime aMinuteAgo = QDateTime::currentDateTime().addSecs(-60);
    for (const auto& e : entries) {
        const QString name = e.fileName();
        if (!e.isDir() || e.isSymLink()) {
            QFile::remove(e.absoluteFilePath());
            continue;
        }
        if (name.startsWith(QLatin1String(".new-"))) {
            if (e.lastModified() < aMinuteAgo)
                QDir(e.absoluteFilePath()).removeRecursively();
            continue;
        }
        if (!name.startsWith(QLatin1String("run-")))
            continue;
        const QString root = e.absoluteFilePath() + QLatin1Char('/');
        const int fd = ::open(QFile::encodeName(root + QLatin1String(kOwner)),
                              O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // a live run
            continue;
        }
        removeStagedFrom(root + QLatin1String(kStaged));
        QDir(root).removeRecursively();
        if (fd >= 0)
            ::close(fd);
    }
}
