#pragma once
// The file-system side of writing outputs safely: whether two paths are one file, writing
// bytes so that a full disk is noticed, and telling a full disk from other write failures.

#include <QByteArray>
#include <QString>

// Whether `a` and `b` name the same file. Where both exist they are compared by device and
// inode, so symbolic links, hard links and names that differ only in letter case on a
// case-insensitive mount all count; otherwise by their absolute paths with links resolved.
bool sameFile(const QString& a, const QString& b);

// Writes `data` into a new file `path` (replacing nothing: it fails when `path` exists) and
// forces it to the disk. Returns 0, or the errno of the step that failed; on failure the
// partial file is removed.
int writeFileDurably(const QString& path, const QByteArray& data);

// Forces the bytes of the existing file `path` to the disk (a full disk can show only then).
// Returns 0 or the errno.
int syncFile(const QString& path);

// Whether `err` (an errno value) means there is no room for the file: ENOSPC, EFBIG, EDQUOT.
bool isNoSpaceError(int err);

// Called after a write into `folder` failed: whether that folder has no room left. It tries to
// write 64 KiB at `offset` of a scratch file there (so a file-size limit below `offset` also
// counts) and removes the scratch file.
bool noSpaceLeft(const QString& folder, qint64 offset = 0);
