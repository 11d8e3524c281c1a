#include "core/files/FileInformation.h"

#include "core/pdf/PdfInspection.h"
#include "core/platform/AppPaths.h"

#include <QFileInfo>

FileInformation FileInformation::placeholders()
{
    FileInformation p;
    p.caption = QStringLiteral("Informações do arquivo selecionado:");
    p.folder = QString(50, QLatin1Char('_'));
    p.size = QStringLiteral("______ KBs");
    p.created = p.modified = p.accessed = QStringLiteral("__/__/____");
    p.pages = QStringLiteral("______ Páginas");
    return p;
}

qint64 sizeInKiB(qint64 bytes)
{
    if (bytes <= 0)
        return 0;
    const qint64 whole = bytes / 1024;
    const qint64 rest = bytes % 1024;
    if (rest > 512 || (rest == 512 && whole % 2 == 1))
        return whole + 1;
    return whole;
}

QString panelDateTime(const QDateTime& when, const QLocale& locale)
{
    const QDateTime local = when.toLocalTime();
    const QString date = locale.toString(local.date(), QLocale::ShortFormat);
    if (local.time() == QTime(0, 0))
        return date;
    // The long time format of some locales carries the time zone ("t"); the panel has none.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    format = format.trimmed();
    return date + QLatin1Char(' ') + locale.toString(local.time(), format);
}

QString panelPagesText(const PdfInfo& info)
{
    switch (info.state) {
    case PdfState::Ok:
        return QString::number(info.pages);
    case PdfState::Locked:
        return QStringLiteral("protegido por senha");
    case PdfState::Damaged:
        return QStringLiteral("danificado");
    case PdfState::Missing:
        break;
    }
    return QStringLiteral("ilegível");
}

std::optional<FileInformation> fileInformation(const QString& path, const QLocale& locale)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        return std::nullopt;

    FileInformation info;
    info.size = QString::number(sizeInKiB(fi.size())) + QStringLiteral(" KBs");
    const QString name = fi.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot).toUpper() : QString();
    info.pages = extension == QLatin1String(".PDF") ? panelPagesText(inspectPdf(path))
                                                    : QStringLiteral("Não se aplica");
    info.caption = QStringLiteral("Informações do arquivo selecionado: ") + name;
    info.folder = AppPaths::folderPart(fi.absoluteFilePath());
    // Creation: the file system's birth time where it records one (statx on Linux), else the
    // time of the last status change, the closest thing the system keeps.
    QDateTime created = fi.birthTime();
    if (!created.isValid())
        created = fi.metadataChangeTime();
    info.created = panelDateTime(created, locale);
    info.modified = panelDateTime(fi.lastModified(), locale);
    info.accessed = panelDateTime(fi.lastRead(), locale);
    return info;
}
