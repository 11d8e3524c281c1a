#pragma once
// A full disk for tests: a tiny tmpfs mounted on the spot where the test may mount one (root),
// or a file-size limit on a child process (RLIMIT_FSIZE, SIGXFSZ ignored), under which every
// write past the limit fails with EFBIG as it would with ENOSPC on a full disk.

#include "Fixtures.h"

#include <QString>
#include <QStringList>

// A tmpfs of `bytes` bytes mounted on a fresh folder for as long as the object lives.
class TinyTmpfs
{
public:
    explicit TinyTmpfs(qint64 bytes);
    ~TinyTmpfs();
    TinyTmpfs(const TinyTmpfs&) = delete;
    TinyTmpfs& operator=(const TinyTmpfs&) = delete;

    // False when no tmpfs could be mounted here (not root, no permission).
    bool ok() const { return mounted_; }
    // The mounted folder.
    QString path() const { return dir_.path(); }
    // A file name inside it.
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// Runs `program` like fixtures::runTool, with no file it writes allowed to grow past
// `fileSizeLimit` bytes.
fixtures::ToolResult runToolWithFileSizeLimit(const QString& program, const QStringList& args,
                                              qint64 fileSizeLimit,
                                              const QStringList& extraEnv = {});
