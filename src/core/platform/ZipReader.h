#pragma once
// Reading the files of a ZIP archive held in memory: stored and deflated entries of a
// single-disk archive (no ZIP64, no encryption), each checked against its CRC-32. Written for
// archives from anywhere: every size and offset is checked against the archive's bytes and
// the caller's limits before it is used.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ZipReader {

struct Entry
{
    QString name; // the path inside the archive, as written there
    QByteArray data;
};

struct Limits
{
    qint64 maxEntrySize = 1024 * 1024;      // larger entries are skipped
    qint64 maxTotalSize = 64 * 1024 * 1024; // beyond this the archive is refused
    int maxEntries = 20000;                 // beyond this the archive is refused
};

struct Contents
{
    QList<Entry> entries;
    // Entries that were not read, with why (Portuguese): too large, encrypted, compressed in
    // a way this reader does not know, damaged.
    QStringList skipped;
};

// The files (not the folders) of the archive `zip`, in the order of its central directory.
// Returns nullopt, with the Portuguese reason in `erro`, when `zip` is no ZIP archive or one
// this reader cannot take as a whole.
std::optional<Contents> read(const QByteArray& zip, const Limits& limits = {},
                             QString* erro = nullptr);

} // namespace ZipReader
