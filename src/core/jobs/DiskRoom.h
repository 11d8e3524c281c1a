#pragma once
// Room on the disk for a job that writes many files: checked before it starts and after each
// file it writes, against what it still has to write (an estimate), so that a full disk stops
// it at once instead of after all the work.

#include <QString>

// The bytes the user may still write in `folder` (the most a qint64 holds when it cannot be
// told).
qint64 espacoLivre(const QString& folder);

// Whether `folder` cannot take `bytes` more.
bool semEspacoPara(const QString& folder, qint64 bytes);

// Whether the `remaining` files still to come, at the average size of the `done` files that
// took `doneBytes`, no longer fit `folder`. False while nothing is done.
bool restanteNaoCabe(const QString& folder, qint64 doneBytes, int done, int remaining);
