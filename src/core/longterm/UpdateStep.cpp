/*
 * Prepares a signed PDF for one more incremental update and writes the resulting file.
 * openUpdateSource reads the bytes, opens the file with qpdf, checks that its encryption can be
 * reproduced, and locates its last cross-reference section and its form. It also fixes where the
 * update's first byte goes and the first free object number. The caller builds the update from
 * these and writes head() plus the update with writeNewFile; pdfRef formats object references for
 * it.
 */
#include "core/longterm/UpdateStep.h"

#include "core/pdf/PdfRevisions.h"
#include "core/platform/SafeOutput.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

QByteArray UpdateSource::head() const
{
    // A file ending in "%%EOF" with no line end gets '\n', so base is one byte more than the
    // file's size.
    if (bytes.endsWith('\n') || bytes.endsWith('\r'))
        return bytes;
    return bytes + '\n';
}

std::optional<UpdateSource> openUpdateSource(const QString& path, QString& error)
{
    const QString name = QFileInfo(path).fileName();
    UpdateSource src;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("não foi possível ler %1").arg(name);
        return std::nullopt;
    }
    src.bytes = f.readAll();
    // readAll can return partial data without failing, so the device's error is checked
    // afterwards.
    if (f.error() != QFileDevice::NoError) {
        error = QStringLiteral("não foi possível ler %1").arg(name);
        return std::nullopt;
    }
    QString why;
    src.pdf = openPdfForSigning(path, why);
    if (!src.pdf) {
        error = QStringLiteral("%1 não pôde ser lido como PDF").arg(name);
        return std::nullopt;
    }
    // The cipher is built from qpdf's reading; when it cannot reproduce the file's encryption, the
    // source is refused.
    src.cipher.emplace(src.pdf->pdf);
    if (!src.cipher->supported()) {
        error = QStringLiteral("a criptografia de %1 não é suportada").arg(name);
        return std::nullopt;
    }
    const std::optional<qint64> xref = lastStartXref(path);
    if (!xref) {
        error = QStringLiteral("%1 está danificado: o fim do arquivo não indica a tabela de "
                               "referências")
                    .arg(name);
        return std::nullopt;
    }
    src.prevXref = *xref;
    src.streamXref = xrefSectionIsStream(path, *xref);
    // base is measured on head(), so it already counts any line end that head() adds.
    src.base = src.head().size();
    // The next number is the greater of the highest object number in the xref plus one and the
    // trailer's /Size: objects up to 41 with /Size 40 give 42.
    int next = 1;
    for (const auto& [og, entry] : src.pdf->pdf.getXRefTable())
        next = std::max(next, og.getObj() + 1);
    QPDFObjectHandle size = src.pdf->pdf.getTrailer().getKey("/Size");
    if (size.isInteger())
        next = std::max(next, int(size.getIntValue()));
    src.nextObj = next;
    return src;
}

bool writeNewFile(const QString& path, const QByteArray& bytes, QString& error)
{
    const int err = writeFileDurably(path, bytes);
    if (err == 0)
        return true;
    // Running out of space gets its own message; any other error number is shown through strerror.
    error = isNoSpaceError(err)
                ? QStringLiteral("não há espaço em disco para gravar %1").arg(path)
                : QStringLiteral("não foi possível gravar %1: %2").arg(path, strerror(err));
    return false;
}

QByteArray pdfRef(int objid, int gen)
{
    // pdfRef(12) gives "12 0 R".
    return QByteArray::number(objid) + " " + QByteArray::number(gen) + " R";
}
