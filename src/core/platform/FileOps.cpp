#include "core/platform/FileOps.h"

#include "core/platform/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>

void ApagaArquivos(const QString& diretorio)
{
    const QDir dir(diretorio);
    const auto entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const auto& entry : entries)
        QFile::remove(entry.absoluteFilePath());
}

namespace {

// The longest name one folder entry may have on the common file systems, in bytes.
constexpr qsizetype kNameMax = 255;

} // namespace

bool nameTooLong(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).fileName()).size() > kNameMax;
}

QString temporarySibling(const QString& finalPath)
{
    const QFileInfo fi(finalPath);
    const QString suffix = QLatin1Char('.') +
                           QString::number(QRandomGenerator::global()->generate(), 36) +
                           QStringLiteral(".tmp");
    // A final name near the limit still gets a temporary name the folder accepts.
    QString name = QLatin1Char('.') + fi.fileName();
    while (name.size() > 1 && QFile::encodeName(name + suffix).size() > kNameMax)
        name.chop(name.size() > 2 && name.back().isLowSurrogate() ? 2 : 1);
    const QString temp = fi.absolutePath() + QLatin1Char('/') + name + suffix;
    RunFolder::noteStaged(temp);
    return temp;
}

bool replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    return !ec;
}

void shredFile(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite)) {
        const QByteArray zeros(64 * 1024, '\0');
        qint64 left = f.size();
        while (left > 0) {
            const qint64 n = qMin<qint64>(left, zeros.size());
            f.write(zeros.constData(), n);
            left -= n;
        }
        f.flush();
        f.close();
    }
    QFile::remove(path);
}
