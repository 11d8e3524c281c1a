#include "core/pdf/PdfUnlock.h"

#include "core/platform/SecretBytes.h"

#include <QFile>
#include <QFileInfo>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

PdfInfo inspectPdfWithPassword(const QString& path, const SecretBytes& senha)
{
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return PdfInfo{};
    const QByteArray name = QFile::encodeName(path);
    return inspectWith([&](QPDF& pdf) { pdf.processFile(name.constData(), senha.c_str()); }, false);
}

QString writeUnlockedCopy(const QString& input, const SecretBytes& senha, const QString& copy)
{
    const QFileInfo fi(input);
    if (!fi.exists() || !fi.isFile())
        return pdfStateReason(PdfState::Missing);
    // QPDFWriter keeps the name pointer until it is done: the bytes must outlive it.
    const QByteArray inName = QFile::encodeName(input);
    const QByteArray copyName = QFile::encodeName(copy);
    QPDF pdf;
    try {
        pdf.setSuppressWarnings(true);
        pdf.processFile(inName.constData(), senha.c_str());
    } catch (const QPDFExc& e) {
        return pdfStateReason(e.getErrorCode() == qpdf_e_password ? PdfState::Locked
                                                                  : PdfState::Damaged);
    } catch (const std::exception&) {
        return pdfStateReason(PdfState::Damaged);
    }
    QString reason;
    try {
        QPDFWriter w(pdf, copyName.constData());
        w.setPreserveEncryption(false);
        w.write();
    } catch (const QPDFExc&) {
        reason = pdfStateReason(PdfState::Damaged); // an object that cannot be read
    } catch (const std::exception&) {
        reason = QStringLiteral("não foi possível gravar na pasta de trabalho");
    }
    if (reason.isEmpty() && !inspectPdf(copy).ok())
        reason = pdfStateReason(PdfState::Damaged);
    if (!reason.isEmpty())
        QFile::remove(copy);
    return reason;
}
