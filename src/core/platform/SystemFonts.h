#pragma once
// Finding installed font files through the system's font configuration (fontconfig).

#include <QString>
#include <QStringList>

// The files of the installed fonts that match `pattern` (fontconfig's pattern syntax, for
// example "Nimbus Sans:style=Regular:fontformat=Type 1"), best match first; empty when none.
QStringList fontFilesMatching(const QString& pattern);
