/*
 * Picks the first installed sRGB profile from a fixed list of paths, writes the bundled PDF/A
 * definition with that path put into its placeholder, and builds the options that convert colour
 * to RGB and let Ghostscript read the profile's folder.
 */
#include "core/ghostscript/PdfA.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString pdfaIccProfile()
{
    static const char* const candidates[] = {
        "/usr/share/color/icc/ghostscript/srgb.icc",
        "/usr/share/ghostscript/iccprofiles/srgb.icc",
        "/usr/share/color/icc/sRGB.icc",
    };
    // The paths are tried in list order and the first that exists wins; if none exists, the result
    // is empty.
    for (const char* c : candidates)
        if (QFileInfo::exists(QString::fromLatin1(c)))
            return QString::fromLatin1(c);
    return {};
}

static void initCoreResources()
{
    // Resources of a static library are registered by hand, once.
    static const bool done = [] {
        Q_INIT_RESOURCE(core);
        return true;
    }();
    Q_UNUSED(done);
}

QString writePdfaDefinition(const QString& folder)
{
    initCoreResources();
    QFile res(QStringLiteral(":/core/pdfa_def.ps"));
    if (!res.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = res.readAll();
    QByteArray icc = QFile::encodeName(pdfaIccProfile());
    // The path goes into a PostScript string literal, so backslashes are doubled first and
    // parentheses escaped after; the other order would double the backslashes just added.
    icc.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    text.replace("@ICC@", icc);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("PDFA_def.ps"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        return {};
    return path;
}

std::vector<std::string> pdfaOptionArgs()
{
    const QString dir = QFileInfo(pdfaIccProfile()).absolutePath() + QLatin1Char('/');
    return {"-sColorConversionStrategy=RGB", "--permit-file-read=" + dir.toStdString()};
}
