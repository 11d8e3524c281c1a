#include "core/pdf/WrittenPdf.h"

#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>

PdfInfo inspectWrittenPdf(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return PdfInfo{};
    const QByteArray name = QFile::encodeName(path);
    return inspectWith([&](QPDF& pdf) { pdf.processFile(name.constData(), ""); }, true);
}

PdfInfo inspectWrittenPdf(const QByteArray& bytes)
{
    return inspectWith(
        [&](QPDF& pdf) {
            pdf.processMemoryFile("output", bytes.constData(), size_t(bytes.size()), "");
        },
        true);
}
