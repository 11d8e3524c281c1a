#include "core/pdf/WrittenPdf.h"

#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <functional>

namespace {

PdfInfo inspectStrictly(const std::function<void(QPDF&)>& open)
{
    PdfInfo info;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        open(pdf);
        const int pages = int(QPDFPageDocumentHelper(pdf).getAllPages().size());
        if (pdf.anyWarnings()) {
            info.state = PdfState::Damaged;
            info.detail = QStringLiteral("the file needed repair");
            return info;
        }
        if (pages <= 0) {
            info.state = PdfState::Damaged;
            info.detail = QStringLiteral("no pages");
            return info;
        }
        info.state = PdfState::Ok;
        info.pages = pages;
        info.encrypted = pdf.isEncrypted();
    } catch (const QPDFExc& e) {
        info.state = e.getErrorCode() == qpdf_e_password ? PdfState::Locked : PdfState::Damaged;
        info.detail = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        info.state = PdfState::Damaged;
        info.detail = QString::fromUtf8(e.what());
    }
    return info;
}

} // namespace

PdfInfo inspectWrittenPdf(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return PdfInfo{};
    const QByteArray name = QFile::encodeName(path);
    return inspectStrictly([&](QPDF& pdf) { pdf.processFile(name.constData(), ""); });
}

PdfInfo inspectWrittenPdf(const QByteArray& bytes)
{
    return inspectStrictly([&](QPDF& pdf) {
        pdf.processMemoryFile("output", bytes.constData(), size_t(bytes.size()), "");
    });
}
