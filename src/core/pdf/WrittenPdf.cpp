#include "core/pdf/WrittenPdf.h"

#include "core/pdf/MappedPdf.h"

#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <stdexcept>

namespace {

// Throws when the opened file is not complete (see inspectWrittenPdf); with `everyObject`, also
// when one of its objects cannot be parsed as it stands (see inspectPristinePdf).
void requireComplete(QPDF& pdf, qint64 size, bool everyObject)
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
    // A tree that is not flat is walked (counted again later from qpdf's cache), and so is every
    // tree of a file to be handed on (a page listed twice shows only then); the root's /Count
    // must be the pages found, or readers that trust /Count show another document.
    if ((!flat || everyObject) &&
        (!count.isInteger() ||
         QPDFPageDocumentHelper(pdf).getAllPages().size() != size_t(count.getIntValue())))
        incomplete();
    if (everyObject)
        pdf.getAllObjects(); // parses each object: a stream's wrong /Length shows here
    if (pdf.anyWarnings())
        incomplete();
}

PdfInfo inspectComplete(const std::function<void(QPDF&)>& open, const char* data, qint64 size,
                        bool everyObject = false)
{
    PdfInfo info = inspectWith(
        [&](QPDF& pdf) {
            open(pdf);
            requireComplete(pdf, size, everyObject);
        },
        false, data, size);
    if (info.state == PdfState::Missing)
        info.state = PdfState::Damaged; // the file is there: it could not be read
    return info;
}

} // namespace

namespace {

PdfInfo inspectFile(const QString& path, bool everyObject)
{
    const QFileInfo fi(path);
    if (!fi.isFile())
        return PdfInfo{};
    const MappedPdf file(path);
    if (!file.ok())
        return inspectComplete([](QPDF&) { throw std::runtime_error("cannot read"); }, nullptr, 0);
    return inspectComplete([&](QPDF& pdf) { file.loadInto(pdf); }, file.data(), file.size(),
                           everyObject);
}

} // namespace

PdfInfo inspectWrittenPdf(const QString& path)
{
    return inspectFile(path, false);
}

PdfInfo inspectPristinePdf(const QString& path)
{
    return inspectFile(path, true);
}

PdfInfo inspectWrittenPdf(const QByteArray& bytes)
{
    return inspectComplete(
        [&](QPDF& pdf) {
            pdf.processMemoryFile("output", bytes.constData(), size_t(bytes.size()), "");
        },
        bytes.constData(), bytes.size());
}
