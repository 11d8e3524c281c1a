#include "core/pdf/WrittenPdf.h"

#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <stdexcept>

namespace {

// Throws when the opened file is not complete (see inspectWrittenPdf).
void requireComplete(QPDF& pdf, qint64 size)
{
    const auto incomplete = [] { throw std::runtime_error("the file needed repair"); };
    if (pdf.anyWarnings())
        incomplete();
    for (const auto& [og, entry] : pdf.getXRefTable())
        if (entry.getType() == 1 && (entry.getOffset() <= 0 || entry.getOffset() >= size))
            incomplete();
    QPDFObjectHandle pages = pdf.getRoot().getKey("/Pages");
    QPDFObjectHandle count = pages.isDictionary() ? pages.getKey("/Count") : QPDFObjectHandle();
    QPDFObjectHandle kids = pages.isDictionary() ? pages.getKey("/Kids") : QPDFObjectHandle();
    const bool flat = count.isInteger() && kids.isArray() && count.getIntValue() > 0 &&
                      kids.getArrayNItems() == count.getIntValue();
    if (!flat)
        QPDFPageDocumentHelper(pdf).getAllPages(); // counted again from qpdf's cache
    if (pdf.anyWarnings())
        incomplete();
}

PdfInfo inspectComplete(const std::function<void(QPDF&)>& open, qint64 size)
{
    PdfInfo info = inspectWith(
        [&](QPDF& pdf) {
            open(pdf);
            requireComplete(pdf, size);
        },
        false);
    if (info.state == PdfState::Missing)
        info.state = PdfState::Damaged; // the file is there: it could not be read
    return info;
}

} // namespace

PdfInfo inspectWrittenPdf(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.isFile())
        return PdfInfo{};
    const QByteArray name = QFile::encodeName(path);
    return inspectComplete([&](QPDF& pdf) { pdf.processFile(name.constData(), ""); }, fi.size());
}

PdfInfo inspectWrittenPdf(const QByteArray& bytes)
{
    return inspectComplete(
        [&](QPDF& pdf) {
            pdf.processMemoryFile("output", bytes.constData(), size_t(bytes.size()), "");
        },
        bytes.size());
}
