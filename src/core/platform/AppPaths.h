#pragma once
// Where the program keeps its settings file and its work folder.

#include <QString>

namespace AppPaths {

// The folder of the running executable, with a trailing separator.
QString programFolder();

// The file whose presence beside the executable marks a portable copy.
inline constexpr char kPortableMarker[] = "zolvane.portable";

// Where "config.ini" and the work folder live, with a trailing separator: the program's
// folder for a portable copy (kPortableMarker beside the executable), else
// $XDG_CONFIG_HOME/Zolvane/ for the settings. ZOLVANE_HOME, when set, overrides both (tests
// and portable use).
QString configFolder();
QString configFile();

// The same rule for a given program folder (`programFolder` with a trailing separator).
QString configFolderFor(const QString& programFolder);
QString workFolderFor(const QString& programFolder);

// The work folder, without a trailing separator: "<program folder>Temp" for a portable copy,
// else $XDG_CACHE_HOME/Zolvane/Temp.
QString workFolder();

// Appends the platform separator unless `folder` already ends with one.
QString withTrailingSeparator(const QString& folder);

// The folder part of `path`, up to and including its last separator ("" when it has none).
QString folderPart(const QString& path);

// The file name without its folder and without its ".pdf" extension (in any letter case); a
// name without that extension is kept whole ("sem-extensão", "foto.jpeg"), and so is a name
// that is only ".pdf".
QString baseName(const QString& path);

} // namespace AppPaths
