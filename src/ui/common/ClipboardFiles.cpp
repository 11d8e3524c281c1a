#include "ui/common/ClipboardFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

std::optional<QStringList> arquivosDaAreaDeTransferencia()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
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
