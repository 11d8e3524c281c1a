/*
 * Writes the objects of the incremental update that adds a PDF signature. That means the signature
 * dictionary with placeholders for /ByteRange and /Contents, one object serving as both field and
 * widget, and its appearance: a drawn stamp with optional font, JPEG and opacity, or an empty
 * form. It also writes the page and AcroForm changes that register the widget, and the trailer.
 * buildSignatureObjects runs these in order and records where the placeholders landed in the
 * builder's bytes. setByteRange later overwrites the /ByteRange placeholder in place once the
 * final size is known. Object numbers come from the SignaturePlan, and stream data is encrypted
 * per object number with the target's cipher.
 */
#include "core/signing/SignatureObjects.h"

#include <map>
#include <set>
#include <stdexcept>

namespace {

// 36 bytes with room for three ten-digit offsets; setByteRange pads its real value to this same
// length so no byte after it moves.
const QByteArray kRangeHolder = "[0 0000000000 0000000000 0000000000]";

// An indirect reference, e.g. ref(12) is "12 0 R".
QByteArray ref(int objid, int gen = 0)
{
    return QByteArray::number(objid) + " " + QByteArray::number(gen) + " R";
}

// The appearance stream of a drawn stamp, with its resources, and the JPEG.
void addDrawnAppearance(const SignaturePlan& plan, const SignatureTarget& target,
                        PdfUpdateBuilder& upd)
{
    const PdfObjectCipher& cipher = *target.cipher;
    const StampDrawing& drawing = plan.drawing;
    QByteArray res = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
    // The font as an object of its own: some readers mishandle fonts given directly in a
    // resource dictionary.
    if (drawing.usesFont) {
        res += " /Font << /F1 " + ref(plan.fontObj) + " >>";
        QByteArray dict;
        if (plan.font) {
            QByteArray widths;
            // 224 widths, one per code from 32 to 255, matching /FirstChar and /LastChar.
            for (int code = 32; code <= 255; ++code)
                widths += (code > 32 ? " " : "") + QByteArray::number(helveticaCharWidth(code));
            dict = "<< /Type /Font /Subtype /Type1 /BaseFont " + plan.fontName +
                   " /FirstChar 32 /LastChar 255 /Widths [" + widths +
                   "] /Encoding /WinAnsiEncoding /FontDescriptor " + ref(plan.fontDescObj) + " >>";
        } else {
            // Without an embedded program the standard Helvetica is named, with no widths or
            // descriptor.
            dict = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                   "/WinAnsiEncoding >>";
        }
        upd.addObject(plan.fontObj, 0, dict);
    }
    if (drawing.usesJpeg)
        res += " /XObject << /Im1 " + ref(plan.imageObj) + " >>";
    if (drawing.usesOpacity) {
        // The same alpha for fill (/ca) and stroke (/CA): 50 percent gives 0.5.
        const QByteArray alpha = pdfNumber(plan.opacityPercent / 100.0);
        res += " /ExtGState << /GS1 << /Type /ExtGState /ca " + alpha + " /CA " + alpha + " >> >>";
    }
    res += " >>";
    const auto& m = plan.matrix;
    // Encrypted under the appearance object's own number and generation 0, as every stream here
    // is.
    const QByteArray data = cipher.encryptStream(drawing.content, plan.apObj, 0);
    // The last two /Matrix entries are 0, so the form is only scaled or rotated, never translated.
    upd.addObject(plan.apObj, 0,
                  "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 " +
                      pdfNumber(plan.boxWidth) + " " + pdfNumber(plan.boxHeight) + "] /Matrix [" +
                      pdfNumber(m[0]) + " " + pdfNumber(m[1]) + " " + pdfNumber(m[2]) + " " +
                      pdfNumber(m[3]) + " 0 0] /Resources " + res + " /Length " +
                      QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream");
    if (drawing.usesJpeg) {
        const JpegInfo& info = *plan.jpegInfo;
        // One component is gray, four CMYK, and any other count is treated as RGB.
        const char* space = info.components == 1   ? "/DeviceGray"
                            : info.components == 4 ? "/DeviceCMYK"
                                                   : "/DeviceRGB";
        const QByteArray jdata = cipher.encryptStream(*target.jpeg, plan.imageObj, 0);
        upd.addObject(plan.imageObj, 0,
                      "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(info.width) +
                          " /Height " + QByteArray::number(info.height) + " /ColorSpace " + space +
                          " /BitsPerComponent 8 /Filter /DCTDecode" +
                          (info.adobeCmyk ? " /Decode [1 0 1 0 1 0 1 0]" : "") + " /Length " +
                          QByteArray::number(jdata.size()) + " >>\nstream\n" + jdata +
                          "\nendstream");
    }
}

// The embedded font program and its descriptor.
void addFontProgram(const SignaturePlan& plan, const SignatureTarget& target,
                    const PdfObjectText& text, PdfUpdateBuilder& upd)
{
    const StampFontProgram& font = *plan.font;
    // A Type 1 program: /Length1 and /Length2 record the sizes of the cleartext and encrypted
    // parts, while /Length is the size after document encryption.
    const QByteArray program = font.cleartext + font.encrypted;
    const QByteArray data = target.cipher->encryptStream(program, plan.fontFileObj, 0);
    upd.addObject(plan.fontFileObj, 0,
                  "<< /Length1 " + QByteArray::number(font.cleartext.size()) + " /Length2 " +
                      QByteArray::number(font.encrypted.size()) + " /Length3 0 /Length " +
                      QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream");
    const auto& b = font.bbox;
    // /Flags 32 marks the font nonsymbolic. /CharSet is written only when known, as a string
    // encrypted under the descriptor's own number.
    upd.addObject(
        plan.fontDescObj, 0,
        "<< /Type /FontDescriptor /FontName " + plan.fontName + " /Flags 32 /FontBBox [" +
            QByteArray::number(b[0]) + " " + QByteArray::number(b[1]) + " " +
            QByteArray::number(b[2]) + " " + QByteArray::number(b[3]) + "] /ItalicAngle " +
            QByteArray::number(font.italicAngle) + " /Ascent " + QByteArray::number(font.ascent) +
            " /Descent " + QByteArray::number(font.descent) + " /CapHeight " +
            QByteArray::number(font.capHeight) + " /StemV " + QByteArray::number(font.stemV) +
            (plan.fontCharSet.isEmpty()
                 ? QByteArray()
                 : " /CharSet " + text.string(plan.fontCharSet, plan.fontDescObj, 0)) +
            " /FontFile " + ref(plan.fontFileObj) + " >>");
}

} // namespace

void addFieldToPageAndForm(const SignaturePlan& plan, const PdfObjectText& text,
                           PdfUpdateBuilder& upd)
{
    // Object ids already written; writing one twice throws. That can happen, for example, if the
    // page's /Annots and the form's /Fields are the same array object.
    std::set<int> rewritten;
    auto writeExisting = [&](QPDFObjectHandle obj, const QByteArray& body) {
        if (!rewritten.insert(obj.getObjectID()).second)
            throw std::runtime_error("one object would be written twice");
        upd.addObject(obj.getObjectID(), obj.getGeneration(), body);
    };
    // An object may be rewritten by its own number only when it is indirect and listed in
    // plan.xref; otherwise the change goes into the dictionary that holds it.
    auto ownObject = [&](QPDFObjectHandle h) {
        return h.isIndirect() && plan.xref.count(h.getObjGen());
    };
    const QByteArray widgetRef = ref(plan.widgetObj);
    QPDFObjectHandle page = plan.page;
    QPDFObjectHandle annots = page.getKey("/Annots");
    // An indirect annotation array is rewritten on its own; a direct or absent one is rebuilt
    // inside a rewritten page dictionary.
    if (annots.isArray() && ownObject(annots))
        writeExisting(annots, text.arrayWith(annots, {widgetRef}, annots.getObjectID(),
                                             annots.getGeneration()));
    else
        writeExisting(page, text.dictionary(
                                page,
                                {{"/Annots", text.arrayWith(annots, {widgetRef}, page.getObjectID(),
                                                            page.getGeneration())}},
                                page.getObjectID(), page.getGeneration()));

    QPDFObjectHandle root = plan.root;
    QPDFObjectHandle af = root.getKey("/AcroForm");
    auto formText = [&](QPDFObjectHandle form, int objid, int gen) {
        std::map<std::string, QByteArray> changes;
        auto flags = form.getKey("/SigFlags");
        // OR with 3 sets SignaturesExist and AppendOnly while keeping other bits: an existing 4
        // becomes 7, a missing value becomes 3.
        changes["/SigFlags"] =
            QByteArray::number((flags.isInteger() ? flags.getIntValue() : 0) | 3);
        QPDFObjectHandle fields = form.getKey("/Fields");
        // Same choice as /Annots: an own /Fields array is rewritten separately, and otherwise a
        // new array goes into the form's dictionary.
        if (fields.isArray() && ownObject(fields))
            writeExisting(fields, text.arrayWith(fields, {widgetRef}, fields.getObjectID(),
                                                 fields.getGeneration()));
        else
            changes["/Fields"] = text.arrayWith(fields, {widgetRef}, objid, gen);
        return text.dictionary(form, changes, objid, gen);
    };
    // An own AcroForm object is rewritten in place. A direct one is updated inside a rewritten
    // catalog. Anything else is replaced by a fresh form holding only the widget.
    if (af.isDictionary() && ownObject(af)) {
        const QByteArray body = formText(af, af.getObjectID(), af.getGeneration());
        writeExisting(af, body);
    } else {
        const QByteArray form = af.isDictionary() && !af.isIndirect()
                                    ? formText(af, root.getObjectID(), root.getGeneration())
                                    : "<< /Fields [" + widgetRef + "] /SigFlags 3 >>";
        writeExisting(root, text.dictionary(root, {{"/AcroForm", form}}, root.getObjectID(),
                                            root.getGeneration()));
    }
}

void finishUpdate(const SignaturePlan& plan, const SignatureTarget& target, PdfUpdateBuilder& upd)
{
    // Trailer values are written through a default-constructed cipher rather than the document's.
    const PdfObjectCipher none;
    const PdfObjectText plain(none);
    int next = plan.nextObj;
    // An xref stream takes the next free number after all planned objects, so /Size includes it:
    // nextObj 40 gives the stream object 40 and /Size 41.
    const int xrefObj = target.streamXref ? next++ : 0;
    QByteArray tr = " /Size " + QByteArray::number(next) + " /Root " +
                    ref(plan.root.getObjectID(), plan.root.getGeneration()) + " /Prev " +
                    QByteArray::number(target.prevXref);
    QPDFObjectHandle trailer = target.pdf->getTrailer();
    // Only /Info, /ID and /Encrypt are carried over from the old trailer, each only when present.
    for (const char* key : {"/Info", "/ID", "/Encrypt"}) {
        QPDFObjectHandle v = trailer.getKey(key);
        if (v.isNull())
            continue;
        tr += " " + QByteArray(key) + " " + plain.value(v, 0, 0);
    }
    if (target.streamXref)
        upd.finishWithStream(tr, xrefObj);
    else
        upd.finish(tr);
}

SignatureUpdate buildSignatureObjects(const SignaturePlan& plan, const SignatureTarget& target)
{
    const PdfObjectText text(*target.cipher);
    // rangeAt and contentsAt are set just below; hexLength is the number of hex digits reserved
    // for the CMS.
    SignatureUpdate out{PdfUpdateBuilder(target.base), 0, 0, plan.hexLength};
    PdfUpdateBuilder& upd = out.builder;

    // Signature dictionary, with room for /ByteRange and /Contents.
    const int sigObj = plan.sigObj;
    const QByteArray sig =
        "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached /ByteRange " +
        kRangeHolder + " /Contents <" + QByteArray(plan.hexLength, '0') + "> /M " +
        text.string(pdfDate(target.when), sigObj, 0) + " /Name " +
        text.string(pdfTextStringBytes(plan.signerName), sigObj, 0) + " >>";
    // Offsets here are relative to the builder's bytes; setByteRange adds the base.
    const qsizetype sigAt = upd.addObject(sigObj, 0, sig);
    out.rangeAt = sigAt + sig.indexOf(kRangeHolder);
    // "/Contents <" is 11 bytes, so +10 lands on the "<" that opens the hex string.
    out.contentsAt = sigAt + sig.indexOf("/Contents <") + 10; // the "<"

    // The field and its widget, one object.
    const QRectF& r = plan.rect;
    // /F 132 is Print (4) plus Locked (128). An undrawn signature gets a zero /Rect but still
    // references an appearance object.
    const QByteArray widget =
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T " +
        text.string(pdfTextStringBytes(plan.fieldName), plan.widgetObj, 0) + " /V " + ref(sigObj) +
        " /P " + ref(plan.page.getObjectID(), plan.page.getGeneration()) + " /F 132 /Rect [" +
        (plan.drawn ? pdfNumber(r.left()) + " " + pdfNumber(r.top()) + " " + pdfNumber(r.right()) +
                          " " + pdfNumber(r.bottom())
                    : QByteArray("0 0 0 0")) +
        "] /AP << /N " + ref(plan.apObj) + " >> >>";
    upd.addObject(plan.widgetObj, 0, widget);

    if (plan.drawn)
        addDrawnAppearance(plan, target, upd);
    else
        upd.addObject(plan.apObj, 0,
                      "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 0 0] /Length 0 "
                      ">>\nstream\n\nendstream");
    if (plan.font)
        addFontProgram(plan, target, text, upd);
    // finishUpdate must come last because it closes the update with the cross-reference data and
    // trailer.
    addFieldToPageAndForm(plan, text, upd);
    finishUpdate(plan, target, upd);
    return out;
}

const QByteArray& byteRangePlaceholder()
{
    return kRangeHolder;
}

bool setByteRange(SignatureUpdate& update)
{
    QByteArray& bytes = update.builder.bytes();
    const qint64 base = update.builder.base();
    // Length of the whole file, so it is only right after finishUpdate has closed the builder.
    const qint64 total = base + bytes.size();
    const qint64 a = base + update.contentsAt;
    // `a` is the absolute offset of "<", and `b` is just past the closing ">". Example: base 1000,
    // contentsAt 500, hexLength 16384 gives a = 1500 and b = 17886; a total of 20000 yields "[0
    // 1500 17886 2114".
    const qint64 b = a + update.hexLength + 2;
    QByteArray range = "[0 " + QByteArray::number(a) + " " + QByteArray::number(b) + " " +
                       QByteArray::number(total - b);
    // One byte is kept for the "]"; a range that does not fit leaves the bytes untouched and
    // reports failure.
    if (range.size() + 1 > kRangeHolder.size())
        return false;
    // Spaces pad the value to exactly the placeholder's 36 bytes, so every offset already computed
    // stays valid.
    range += QByteArray(kRangeHolder.size() - range.size() - 1, ' ') + "]";
    bytes.replace(update.rangeAt, range.size(), range);
    return true;
}
