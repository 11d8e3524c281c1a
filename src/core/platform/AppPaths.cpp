#include "core/platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A portable copy is marked by a file beside the program; a writable program folder alone
// is no sign of one (root may write into /usr/bin).
bool portableCopy(const QString& programFolder)
{
    return !programFolder.isEmpty() &&
           QFileInfo::exists(programFolder + QLatin1String(AppPaths::kPortableMarker));
}

QString overrideHome()
{
    const QString home = qEnvironmentVariable("ZOLVANE_HOME");
    return home.isEmpty() ? QString() : AppPaths::withTrailingSeparator(home);
}

} // namespace

namespace AppPaths {

QString withTrailingSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString programFolder()
{
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString configFolder()
{
    return configFolderFor(programFolder());
}

QString configFolderFor(const QString& program)
{
    if (const QString home = overrideHome(); !home.isEmpty())
        return home;
    if (portableCopy(program))
        return program;
    return withTrailingSeparator(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Zolvane"));
}

QString configFile()
{
    return configFolder() + QStringLiteral("config.ini");
}

QString workFolder()
{
    return workFolderFor(programFolder());
}

QString workFolderFor(const QString& program)
{
    if (const QString home = overrideHome(); !home.isEmpty())
        return home + QStringLiteral("Temp");
    if (portableCopy(program))
        return program + QStringLiteral("Temp");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Zolvane/Temp");
}

QString folderPart(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString baseName(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // Only a real ".pdf" ending goes: cutting four characters of any name would cut
    // "contrato" to "cont".
    if (name.size() > 4 && name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}

} // namespace AppPaths
