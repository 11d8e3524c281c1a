/*
 * Reads a folder's free space, with an unknown volume counting as unlimited, and projects the room
 * still needed from the average file so far.
 */
#include "core/jobs/DiskRoom.h"

#include <QStorageInfo>

#include <limits>

qint64 espacoLivre(const QString& folder)
{
    QStorageInfo disk(folder);
    disk.refresh();
    return disk.isValid() ? disk.bytesAvailable() : std::numeric_limits<qint64>::max();
}

bool semEspacoPara(const QString& folder, qint64 bytes)
{
    return bytes > 0 && espacoLivre(folder) < bytes;
}

bool restanteNaoCabe(const QString& folder, qint64 doneBytes, int done, int remaining)
{
    if (done < 1 || remaining < 1)
        return false;
    // Example: 300 bytes over 3 files with 4 to come needs 400 bytes.
    return semEspacoPara(folder, doneBytes / done * remaining);
}
