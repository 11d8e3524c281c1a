/*
 * Adds an RFC 3161 document time-stamp as an incremental update. writeDocumentTimestamp first asks
 * the server for a probe token over the unchanged file to size the room. It then builds the update
 * through buildUpdate with a zero-filled /Contents of that size, asks for the real token over
 * every byte but that gap, and writes the token's hex into the gap. If the hex is longer than the
 * room, the update is rebuilt with room taken from that token, at most three attempts in all.
 * freeName, with collectNames, picks a field name that the form does not already use.
 */
#include "core/longterm/DocumentTimestamp.h"

#include "core/longterm/UpdateStep.h"
#include "core/signing/SignatureObjects.h"

#include <set>
#include <stdexcept>

namespace {

using Oh = QPDFObjectHandle;

// Room kept beyond the size of the first token: another token of the same server differs only
// in its serial number, time and nonce.
constexpr qsizetype kTokenMargin = 1024;

void collectNames(Oh fields, std::set<std::string>& names, int depth = 0)
{
    // The depth cap of 32 ends the walk on looping or very deep /Kids trees.
    if (!fields.isArray() || depth > 32)
        return;
    for (Oh f : fields.getArrayAsVector()) {
        if (!f.isDictionary())
            continue;
        // Only partial names (/T of each node) are gathered, at any depth, so a name used anywhere
        // in the tree counts as taken.
        if (f.getKey("/T").isString())
            names.insert(f.getKey("/T").getUTF8Value());
        collectNames(f.getKey("/Kids"), names, depth + 1);
    }
}

// "CarimboDoTempo<n>", the first not used by a field of the form.
QString freeName(QPDF& pdf)
{
    std::set<std::string> names;
    Oh form = pdf.getRoot().getKey("/AcroForm");
    if (form.isDictionary())
        collectNames(form.getKey("/Fields"), names);
    // Counts from 1: with CarimboDoTempo1 and CarimboDoTempo2 in use, it returns CarimboDoTempo3.
    // The set is finite, so the loop ends.
    for (int i = 1;; ++i) {
        const QString n = QStringLiteral("CarimboDoTempo%1").arg(i);
        if (!names.count(n.toStdString()))
            return n;
    }
}

// The update with `hexLength` digits of room in /Contents and its final /ByteRange.
SignatureUpdate buildUpdate(const UpdateSource& src, qsizetype hexLength)
{
    QPDF& pdf = src.pdf->pdf;
    const PdfObjectText text(*src.cipher);
    SignaturePlan plan;
    plan.root = pdf.getRoot();
    plan.xref = pdf.getXRefTable();
    plan.page = pdf.getObjectByObjGen(src.pdf->pages.at(0));
    // The catalog and the first page must be numbered objects found in the file's xref; otherwise
    // this throws, and the caller turns that into a failure.
    if (!plan.root.isIndirect() || !plan.xref.count(plan.root.getObjGen()) ||
        !plan.xref.count(plan.page.getObjGen()))
        throw std::runtime_error("the catalog or the first page is not an object of the file");
    // Three new object numbers in a row: the signature dictionary, its widget and the widget's
    // appearance.
    int next = src.nextObj;
    plan.sigObj = next++;
    plan.widgetObj = next++;
    plan.apObj = next++;
    plan.nextObj = next;

    SignatureUpdate out{PdfUpdateBuilder(src.base), 0, 0, hexLength};
    PdfUpdateBuilder& upd = out.builder;
    const QByteArray sig = "<< /Type /DocTimeStamp /Filter /Adobe.PPKLite /SubFilter "
                           "/ETSI.RFC3161 /ByteRange " +
                           byteRangePlaceholder() + " /Contents <" + QByteArray(hexLength, '0') +
                           "> >>";
    const qsizetype sigAt = upd.addObject(plan.sigObj, 0, sig);
    // Offsets inside the update's bytes, where the byte range and the token go once they are
    // known.
    out.rangeAt = sigAt + sig.indexOf(byteRangePlaceholder());
    // "/Contents <" is 11 characters, so +10 lands on the "<"; the hex digits start one byte later
    // and the gap ends after the ">".
    out.contentsAt = sigAt + sig.indexOf("/Contents <") + 10;
    // /F 132 is Print plus Locked, and the zero /Rect makes the field invisible.
    upd.addObject(plan.widgetObj, 0,
                  "<< /Type /Annot /Subtype /Widget /FT /Sig /T " +
                      text.string(pdfTextStringBytes(freeName(pdf)), plan.widgetObj, 0) + " /V " +
                      pdfRef(plan.sigObj) + " /P " +
                      pdfRef(plan.page.getObjectID(), plan.page.getGeneration()) +
                      " /F 132 /Rect [0 0 0 0] /AP << /N " + pdfRef(plan.apObj) + " >> >>");
    upd.addObject(plan.apObj, 0,
                  "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 0 0] /Length 0 "
                  ">>\nstream\n\nendstream");
    addFieldToPageAndForm(plan, text, upd);
    const SignatureTarget t{&pdf,     nullptr,      src.cipher ? &*src.cipher : nullptr,
                            src.base, src.prevXref, src.streamXref,
                            {}};
    finishUpdate(plan, t, upd);
    // The real byte range is written over the placeholder now that every offset is fixed.
    if (!setByteRange(out))
        throw std::runtime_error("file too large");
    return out;
}

} // namespace

Timestamp writeDocumentTimestamp(const QString& source, const TimestampOptions& options,
                                 const QString& target)
{
    Timestamp result;
    std::optional<UpdateSource> src = openUpdateSource(source, result.failure);
    if (!src)
        return result;
    try {
        if (src->pdf->pages.empty()) {
            result.failure = QStringLiteral("o documento não tem páginas");
            return result;
        }
        // The room: the size of a first token of this server, over the file as it is.
        const QByteArray head = src->head();
        // The probe token is taken over the unchanged file only to measure a token of this server.
        const Timestamp probe = requestTimestamp(head, options);
        if (!probe.ok())
            return probe;
        // Room is in bytes and the gap holds hex, hence 2 * room: a 6000-byte probe gives room
        // 7024 and 14048 zero digits.
        qsizetype room = probe.token.size() + kTokenMargin;
        for (int attempt = 0; attempt < 3; ++attempt) {
            SignatureUpdate update = buildUpdate(*src, 2 * room);
            QByteArray& bytes = update.builder.bytes();
            const qsizetype gapEnd = update.contentsAt + update.hexLength + 2;
            // The bytes the token covers: the file, then the update with the whole gap from "<" to
            // ">" left out, the same span the byte range describes.
            const QByteArray stamped = head + bytes.left(update.contentsAt) + bytes.mid(gapEnd);
            result = requestTimestamp(stamped, options);
            if (!result.ok())
                return result;
            const QByteArray hex = result.token.toHex().toUpper();
            // A new token is asked for on each attempt, so the next attempt is sized by the token
            // that did not fit.
            if (hex.size() > update.hexLength) {
                room = result.token.size() + kTokenMargin; // made again, with room for it
                continue;
            }
            // A shorter token overwrites only the leading digits; the zeros after it stay as
            // padding.
            bytes.replace(update.contentsAt + 1, hex.size(), hex);
            // On a write failure the token is cleared, and the failure is the one writeNewFile
            // set.
            if (!writeNewFile(target, head + bytes, result.failure))
                result.token.clear();
            return result;
        }
        // Reached only after three tokens in a row that did not fit; the server is named without
        // its user info.
        result = Timestamp{};
        result.failure = QStringLiteral("o carimbo do tempo de %1 não coube no espaço reservado")
                             .arg(options.server.toDisplayString(QUrl::RemoveUserInfo));
        return result;
    } catch (const std::exception& e) {
        // Exceptions from building the update, such as "file too large", become a failure carrying
        // their message.
        result = Timestamp{};
        result.failure = QStringLiteral("não foi possível montar o carimbo do tempo do "
                                        "documento: %1")
                             .arg(QString::fromUtf8(e.what()));
        return result;
    }
}
