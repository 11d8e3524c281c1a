#include "core/pdf/PdfInspection.h"

#include <QFile>
#include <QFileInfo>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFSystemError.hh>

namespace {

// Reads the page count from the root of the page tree without loading every page: trusts the
// root's /Count when the top level of the tree agrees with it (leaf pages count 1, inner nodes
// their /Count); -1 when it does not (the caller then walks the whole tree).
int fastPageCount(QPDF& pdf)
{
    QPDFObjectHandle pages = pdf.getRoot().getKey("/Pages");
    if (!pages.isDictionary())
        return -1;
    QPDFObjectHandle count = pages.getKey("/Count");
    QPDFObjectHandle kids = pages.getKey("/Kids");
    if (!count.isInteger() || !kids.isArray())
        return -1;
    // A flat tree (every kid a page) needs no kid to be read: a kid adds at least one page
    // unless it is an empty node, so as many kids as /Count can only be that many pages.
    if (kids.getArrayNItems() == count.getIntValue() && count.getIntValue() > 0)
        return int(count.getIntValue());
    long long sum = 0;
    for (int i = 0; i < kids.getArrayNItems(); ++i) {
        QPDFObjectHandle kid = kids.getArrayItem(i);
        if (!kid.isDictionary())
            return -1;
        QPDFObjectHandle type = kid.getKey("/Type");
        if (type.isName() && type.getName() == "/Pages") {
            QPDFObjectHandle c = kid.getKey("/Count");
            if (!c.isInteger() || c.getIntValue() < 0)
                return -1;
            sum += c.getIntValue();
        } else {
            sum += 1;
        }
    }
    if (sum != count.getIntValue() || sum <= 0 || sum > 10'000'000)
        return -1;
    return int(sum);
}

} // namespace

PdfInfo inspectWith(const std::function<void(QPDF&)>& open, bool strict)
{
    PdfInfo info;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        open(pdf);
        int pages = strict ? -1 : fastPageCount(pdf);
        if (pages < 0)
            pages = int(QPDFPageDocumentHelper(pdf).getAllPages().size());
        if (strict && pdf.anyWarnings()) {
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
    } catch (const QPDFSystemError& e) {
        info.state = strict ? PdfState::Damaged : PdfState::Missing;
        info.detail = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        info.state = PdfState::Damaged;
        info.detail = QString::fromUtf8(e.what());
    }
    return info;
}

PdfInfo inspectPdf(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return PdfInfo{};
    const QByteArray name = QFile::encodeName(path);
    return inspectWith([&](QPDF& pdf) { pdf.processFile(name.constData(), ""); }, false);
}

bool verificaExistenciaBloqueio(const QString& NomeArquivoPDF)
{
    return !inspectPdf(NomeArquivoPDF).ok();
}

int TotalPaginasPDF(const QString& NomeArquivoPDF)
{
    return inspectPdf(NomeArquivoPDF).pages;
}

QString pdfStateReason(PdfState state)
{
    switch (state) {
    case PdfState::Ok:
        return {};
    case PdfState::Locked:
        return QStringLiteral("arquivo bloqueado por senha");
    case PdfState::Damaged:
        return QStringLiteral("arquivo danificado ou ilegível");
    case PdfState::Missing:
        return QStringLiteral("arquivo não encontrado");
    }
    return {};
}
