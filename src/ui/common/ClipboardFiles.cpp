#include "ui/common/ClipboardFiles.h"

#include <QMimeData>
#include <QUrl>

std::optional<QStringList> arquivosDe(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return std::nullopt;
    QStringList files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (files.isEmpty())
        return std::nullopt;
    return files;
}
