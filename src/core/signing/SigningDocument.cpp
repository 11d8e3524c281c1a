#include "core/signing/SigningDocument.h"

#include "core/signing/CmsSigner.h"
#include "core/pdf/PdfRevisions.h"
#include "core/pdf/PdfUpdateText.h"
#include "core/signing/StampAppearance.h"
#include "core/signing/StampFont.h"
#include "core/token/TokenCertificate.h"
#include "core/platform/FileOps.h"
#include "core/platform/SafeOutput.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

QByteArray num(double v)
{
    if (std::fabs(v) < 0.00005)
        return "0";
    QByteArray s = QByteArray::number(v, 'f', 4);
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.chop(1);
    return s;
}

QByteArray ref(int objid, int gen = 0)
{
    return QByteArray::number(objid) + " " + QByteArray::number(gen) + " R";
}

QRectF pdfRect(QPDFObjectHandle box)
{
    if (!box.isRectangle())
        return {};
    const auto r = box.getArrayAsRectangle();
    return QRectF(QPointF(std::min(r.llx, r.urx), std::min(r.lly, r.ury)),
                  QPointF(std::max(r.llx, r.urx), std::max(r.lly, r.ury)));
}

// Every field of the form, depth first (a field's kids too), each once.
void collectFields(QPDFObjectHandle fields, std::vector<QPDFObjectHandle>& out,
                   std::set<QPDFObjGen>& seen, int depth = 0)
{
    if (!fields.isArray() || depth > 32)
        return;
    for (auto f : fields.aitems()) {
        if (!f.isDictionary())
            continue;
        if (f.isIndirect() && !seen.insert(f.getObjGen()).second)
            continue;
        out.push_back(f);
        if (f.hasKey("/Kids"))
            collectFields(f.getKey("/Kids"), out, seen, depth + 1);
    }
}

std::vector<QPDFObjectHandle> formFields(QPDF& pdf)
{
    std::vector<QPDFObjectHandle> out;
    std::set<QPDFObjGen> seen;
    auto af = pdf.getRoot().getKey("/AcroForm");
    if (af.isDictionary())
        collectFields(af.getKey("/Fields"), out, seen);
    return out;
}

bool hasSignatures(QPDF& pdf)
{
    for (auto& f : formFields(pdf))
        if (f.getKey("/FT").isNameAndEquals("/Sig") && f.getKey("/V").isDictionary())
            return true;
    return false;
}

QString freeFieldName(QPDF& pdf)
{
    std::set<std::string> names;
    for (auto& f : formFields(pdf))
        if (f.getKey("/T").isString())
            names.insert(f.getKey("/T").getUTF8Value());
    for (int i = 1;; ++i) {
        const QString n = QStringLiteral("Assinatura%1").arg(i);
        if (!names.count(n.toStdString()))
            return n;
    }
}

// A file being written beside its final name; removed unless it was moved into place.
class TempFile
{
public:
    explicit TempFile(QString path) : path_(std::move(path)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }
    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};

bool sameRect(const QRectF& a, const QRectF& b)
{
    return std::fabs(a.left() - b.left()) < 0.01 && std::fabs(a.top() - b.top()) < 0.01 &&
           std::fabs(a.right() - b.right()) < 0.01 && std::fabs(a.bottom() - b.bottom()) < 0.01;
}

} // namespace

bool ByteBuffer::loadFile(const QString& path)
{
    data_.clear();
    QFile f(path);
    if (path.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    data_ = f.readAll();
    return f.error() == QFileDevice::NoError;
}

struct SigningDocument::Loaded
{
    QString path;
    qint64 size = 0;
    QDateTime modified;
    std::unique_ptr<QPDF> pdf;
    int pages = 0;
    bool repaired = false; // qpdf had to repair the structure, or startxref is unusable
};

SigningDocument::SigningDocument() = default;
SigningDocument::~SigningDocument() = default;

namespace {

// Opens `path` with qpdf and reads its pages; throws nothing.
std::unique_ptr<QPDF> openPdf(const QString& path, int& pages, bool& repaired, QString& error)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processFile(QFile::encodeName(path).constData(), "");
        pages = int(pdf->getAllPages().size());
        repaired = pdf->anyWarnings();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return nullptr;
    }
    return pdf;
}

} // namespace

bool SigningDocument::loadFile(const QString& path)
{
    doc_.reset();
    error_.clear();
    const QFileInfo fi(path);
    if (!fi.isFile() || !fi.isReadable()) {
        error_ = QStringLiteral("cannot read the file");
        return false;
    }
    auto d = std::make_unique<Loaded>();
    d->path = fi.absoluteFilePath();
    d->size = fi.size();
    d->modified = fi.lastModified();
    d->pdf = openPdf(d->path, d->pages, d->repaired, error_);
    if (!d->pdf)
        return false;
    if (d->pages <= 0) {
        error_ = QStringLiteral("the document has no page");
        return false;
    }
    if (!PdfObjectCipher(*d->pdf).supported()) {
        error_ = QStringLiteral("unsupported encryption");
        return false;
    }
    if (!lastStartXref(d->path))
        d->repaired = true;
    doc_ = std::move(d);
    return true;
}

int SigningDocument::numPages() const
{
    return doc_ ? doc_->pages : 0;
}

bool SigningDocument::setSignatureJpeg(const QByteArray& jpeg)
{
    if (!readJpegInfo(jpeg))
        return false;
    jpeg_ = jpeg;
    return true;
}

bool SigningDocument::setSigningCert(const TokenCertificate& cert)
{
    if (!cert.certificate() || !cert.privateKey())
        return false;
    signer_ = cert.certificate();
    key_ = cert.privateKey();
    chain_ = &cert.chain();
    return true;
}

bool SigningDocument::signPdf(const SigningOptions& options, const QString& outPath)
{
    error_.clear();
    auto fail = [this](const QString& why) {
        error_ = why;
        return false;
    };
    if (!doc_)
        return fail(QStringLiteral("no document loaded"));
    if (!signer_ || !key_)
        return fail(QStringLiteral("no signing certificate"));
    if (outPath.trimmed().isEmpty())
        return fail(QStringLiteral("no output path"));
    const QDateTime when = fixedTime_.isValid() ? fixedTime_ : QDateTime::currentDateTime();

    // The input must still be the file that was loaded.
    const QFileInfo now(doc_->path);
    if (!now.isFile() || now.size() != doc_->size || now.lastModified() != doc_->modified)
        return fail(QStringLiteral("the input changed after it was loaded"));

    // The bytes the update goes after: the input itself, or a clean rewrite of it when its
    // structure needed repair and it carries no signature that a rewrite would break.
    QPDF* pdf = doc_->pdf.get();
    QString basePath = doc_->path;
    std::unique_ptr<QPDF> rewritten;
    std::optional<TempFile> repairedCopy;
    std::optional<qint64> prevXref = lastStartXref(basePath);
    if (doc_->repaired && !(prevXref && hasSignatures(*pdf))) {
        TempFile copy(temporarySibling(outPath));
        try {
            // QPDFWriter keeps the name pointer until it is done: the bytes must outlive it.
            const QByteArray copyName = QFile::encodeName(copy.path());
            QPDFWriter w(*pdf, copyName.constData());
            w.setPreserveEncryption(true);
            w.write();
        } catch (const std::exception& e) {
            return fail(QStringLiteral("repair failed: ") + QString::fromUtf8(e.what()));
        }
        int pages = 0;
        bool again = false;
        rewritten = openPdf(copy.path(), pages, again, error_);
        if (!rewritten || pages != doc_->pages)
            return fail(QStringLiteral("the repaired copy does not read back"));
        pdf = rewritten.get();
        basePath = copy.path();
        prevXref = lastStartXref(basePath);
        repairedCopy.emplace(copy.path());
        copy.release();
    }
    if (!prevXref)
        return fail(QStringLiteral("no cross-reference offset to continue from"));
    const PdfObjectCipher cipher(*pdf);
    if (!cipher.supported())
        return fail(QStringLiteral("unsupported encryption"));
    const PdfObjectText text(cipher);
    const PdfObjectCipher none;
    const PdfObjectText plain(none);

    try {
        const auto& pages = pdf->getAllPages();
        const bool visible = options.value(QStringLiteral("appearance")).isObject();
        const int pageNo =
            visible ? std::clamp(options.intAt(QStringLiteral("page"), 1), 1, int(pages.size()))
                    : 1;
        QPDFObjectHandle page = pages[size_t(pageNo - 1)];
        const auto xref = pdf->getXRefTable();
        if (!xref.count(page.getObjGen()))
            return fail(QStringLiteral("the page is not an object of the file"));
        QPDFObjectHandle root = pdf->getRoot();
        if (!root.isIndirect() || !xref.count(root.getObjGen()))
            return fail(QStringLiteral("the catalog is not an object of the file"));

        // New objects are numbered after every number in use.
        QPDFObjectHandle trailer = pdf->getTrailer();
        int next = 1;
        for (const auto& [og, entry] : xref)
            next = std::max(next, og.getObj() + 1);
        if (trailer.getKey("/Size").isInteger())
            next = std::max(next, int(trailer.getKey("/Size").getIntValue()));
        const int sigObj = next++;
        const int widgetObj = next++;

        // The stamp.
        const QString commonName = certificateCommonName(signer_);
        QRectF rect;
        std::array<double, 6> matrix{1, 0, 0, 1, 0, 0};
        StampDrawing drawing;
        QByteArray stampText; // the WinAnsiEncoding bytes of the stamp's lines
        double boxW = 0, boxH = 0;
        StampImage image = StampImage::None;
        std::optional<JpegInfo> jpegInfo;
        int opacity = 100;
        if (visible) {
            boxW = options.intAt(QStringLiteral("appearance.width"), 216);
            boxH = options.intAt(QStringLiteral("appearance.height"), 72);
            const QString imageName = options.stringAt(QStringLiteral("appearance.image"));
            if (imageName == QLatin1String("green-check-green-circle"))
                image = StampImage::CheckMark;
            else if (imageName == QLatin1String("custom-jpg")) {
                jpegInfo = readJpegInfo(jpeg_);
                if (!jpegInfo)
                    return fail(QStringLiteral("custom-jpg without a JPEG"));
                image = StampImage::Jpeg;
            }
            opacity =
                std::clamp(options.intAt(QStringLiteral("appearance.imageOpacity"), 100), 0, 100);
        }
        if (boxW > 0 && boxH > 0) {
            QPDFPageObjectHelper ph(page);
            const QRectF media = pdfRect(ph.getMediaBox());
            const QRectF crop = pdfRect(ph.getCropBox());
            if (media.isEmpty())
                return fail(QStringLiteral("the page has no usable media box"));
            auto rot = ph.getAttribute("/Rotate", false);
            const int rotate = rot.isNumber() ? int(std::lround(rot.getNumericValue())) : 0;
            const StampPlacement place = placeStamp(
                media, sameRect(crop, media) ? QRectF() : crop, rotate, boxW, boxH,
                options.stringAt(QStringLiteral("appearance.y"), QStringLiteral("bottom")),
                options.stringAt(QStringLiteral("appearance.x"), QStringLiteral("right")),
                options.intAt(QStringLiteral("appearance.margin_x"), 0),
                options.intAt(QStringLiteral("appearance.margin_y"), 0));
            rect = place.rect;
            matrix = place.matrix;

            StampDrawingRequest req;
            req.width = boxW;
            req.height = boxH;
            const QString dt = stampDateTime(when);
            const QString serial = certificateSerialHex(signer_);
            for (int i = 0;; ++i) {
                const QJsonValue v = options.value(QStringLiteral("appearance.text[%1]").arg(i));
                if (v.isUndefined())
                    break;
                req.lines << fillStampLine(v.toString(), commonName, dt, serial);
            }
            req.image = image;
            if (jpegInfo) {
                req.jpegWidth = jpegInfo->width;
                req.jpegHeight = jpegInfo->height;
            }
            req.imageLeft = options.stringAt(QStringLiteral("appearance.imagePlacement"),
                                             QStringLiteral("left")) != QLatin1String("right");
            req.opacityPercent = opacity;
            drawing = drawStamp(req);
            for (const QString& line : req.lines)
                stampText += winAnsiBytes(line);
        }
        const bool drawn = !drawing.content.isEmpty();
        const int apObj = next++; // an invisible signature gets an empty appearance

        const int imageObj = drawn && drawing.usesJpeg ? next++ : 0;
        // The text's font, cut down to the glyphs the stamp uses (the whole font when it
        // cannot be cut), under a subset name tagged from what it holds.
        std::optional<StampFontProgram> font;
        QByteArray charSet, fontName;
        // A stamp whose text would name a font the file does not carry is not written.
        if (drawn && drawing.usesFont && !stampFont())
            return fail(QStringLiteral("a fonte do carimbo (Nimbus Sans, do pacote "
                                       "fonts-urw-base35) não foi encontrada"));
        if (drawn && drawing.usesFont && stampFont()) {
            font = subsetType1Font(*stampFont(), stampText, &charSet);
            QByteArray tag;
            if (font) {
                const QByteArray h = QCryptographicHash::hash(charSet, QCryptographicHash::Sha256);
                for (int i = 0; i < 6; ++i)
                    tag += char('A' + static_cast<unsigned char>(h[i]) % 26);
                tag += '+';
            } else {
                font = stampFont();
                charSet.clear();
            }
            fontName = QByteArray::fromStdString(
                QPDFObjectHandle::newName("/" + tag.toStdString() + font->fontName.toStdString())
                    .unparse());
        }
        const bool embedFont = font.has_value();
        const int fontObj = drawn && drawing.usesFont ? next++ : 0;
        const int fontFileObj = embedFont ? next++ : 0;
        const int fontDescObj = embedFont ? next++ : 0;

        // The size of the signature value: the largest the CMS can be, plus room.
        const CmsOutcome dry = makeDetachedCms(QByteArray(32, '\0'), signer_, *chain_, key_, true);
        if (!dry.ok())
            return fail(QStringLiteral("CMS: ") + dry.error);
        const qsizetype hexLen = 2 * (dry.der.size() + 256);

        // The update.
        QFile in(basePath);
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read the input"));
        const qint64 srcSize = in.size();
        bool needEol = true;
        if (srcSize > 0) {
            in.seek(srcSize - 1);
            char last = 0;
            in.getChar(&last);
            needEol = last != '\n' && last != '\r';
            in.seek(0);
        }
        PdfUpdateBuilder upd(srcSize + (needEol ? 1 : 0));

        // Signature dictionary, with room for /ByteRange and /Contents.
        const QByteArray rangeHolder = "[0 0000000000 0000000000 0000000000]";
        QByteArray sig = "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached "
                         "/ByteRange " +
                         rangeHolder + " /Contents <" + QByteArray(hexLen, '0') + "> /M " +
                         text.string(pdfDate(when), sigObj, 0) + " /Name " +
                         text.string(pdfTextStringBytes(commonName), sigObj, 0) + " >>";
        const qsizetype sigAt = upd.addObject(sigObj, 0, sig);
        const qsizetype rangeAt = sigAt + sig.indexOf(rangeHolder);
        const qsizetype contentsAt = sigAt + sig.indexOf("/Contents <") + 10; // the "<"

        // The field and its widget, one object.
        QByteArray widget = "<< /Type /Annot /Subtype /Widget /FT /Sig /T " +
                            text.string(pdfTextStringBytes(freeFieldName(*pdf)), widgetObj, 0) +
                            " /V " + ref(sigObj) + " /P " +
                            ref(page.getObjectID(), page.getGeneration()) + " /F 132 /Rect [" +
                            (drawn ? num(rect.left()) + " " + num(rect.top()) + " " +
                                         num(rect.right()) + " " + num(rect.bottom())
                                   : QByteArray("0 0 0 0")) +
                            "]";
        widget += " /AP << /N " + ref(apObj) + " >> >>";
        upd.addObject(widgetObj, 0, widget);

        if (!drawn)
            upd.addObject(apObj, 0,
                          "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 0 0] /Length 0 "
                          ">>\nstream\n\nendstream");
        if (drawn) {
            QByteArray res = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
            // The font as an object of its own: some readers mishandle fonts given directly
            // in a resource dictionary.
            if (drawing.usesFont) {
                res += " /Font << /F1 " + ref(fontObj) + " >>";
                QByteArray dict;
                if (embedFont) {
                    QByteArray widths;
                    for (int code = 32; code <= 255; ++code)
                        widths +=
                            (code > 32 ? " " : "") + QByteArray::number(helveticaCharWidth(code));
                    dict = "<< /Type /Font /Subtype /Type1 /BaseFont " + fontName +
                           " /FirstChar 32 /LastChar 255 /Widths [" + widths +
                           "] /Encoding /WinAnsiEncoding /FontDescriptor " + ref(fontDescObj) +
                           " >>";
                } else {
                    dict = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                           "/WinAnsiEncoding >>";
                }
                upd.addObject(fontObj, 0, dict);
            }
            if (drawing.usesJpeg)
                res += " /XObject << /Im1 " + ref(imageObj) + " >>";
            if (drawing.usesOpacity)
                res += " /ExtGState << /GS1 << /Type /ExtGState /ca " + num(opacity / 100.0) +
                       " /CA " + num(opacity / 100.0) + " >> >>";
            res += " >>";
            const QByteArray data = cipher.encryptStream(drawing.content, apObj, 0);
            upd.addObject(apObj, 0,
                          "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 " + num(boxW) +
                              " " + num(boxH) + "] /Matrix [" + num(matrix[0]) + " " +
                              num(matrix[1]) + " " + num(matrix[2]) + " " + num(matrix[3]) +
                              " 0 0] /Resources " + res + " /Length " +
                              QByteArray::number(data.size()) + " >>\nstream\n" + data +
                              "\nendstream");
            if (drawing.usesJpeg) {
                const char* space = jpegInfo->components == 1   ? "/DeviceGray"
                                    : jpegInfo->components == 4 ? "/DeviceCMYK"
                                                                : "/DeviceRGB";
                const QByteArray jdata = cipher.encryptStream(jpeg_, imageObj, 0);
                upd.addObject(imageObj, 0,
                              "<< /Type /XObject /Subtype /Image /Width " +
                                  QByteArray::number(jpegInfo->width) + " /Height " +
                                  QByteArray::number(jpegInfo->height) + " /ColorSpace " + space +
                                  " /BitsPerComponent 8 /Filter /DCTDecode" +
                                  (jpegInfo->adobeCmyk ? " /Decode [1 0 1 0 1 0 1 0]" : "") +
                                  " /Length " + QByteArray::number(jdata.size()) + " >>\nstream\n" +
                                  jdata + "\nendstream");
            }
        }

        if (embedFont) {
            const QByteArray program = font->cleartext + font->encrypted;
            const QByteArray data = cipher.encryptStream(program, fontFileObj, 0);
            upd.addObject(fontFileObj, 0,
                          "<< /Length1 " + QByteArray::number(font->cleartext.size()) +
                              " /Length2 " + QByteArray::number(font->encrypted.size()) +
                              " /Length3 0 /Length " + QByteArray::number(data.size()) +
                              " >>\nstream\n" + data + "\nendstream");
            const auto& b = font->bbox;
            upd.addObject(
                fontDescObj, 0,
                "<< /Type /FontDescriptor /FontName " + fontName + " /Flags 32 /FontBBox [" +
                    QByteArray::number(b[0]) + " " + QByteArray::number(b[1]) + " " +
                    QByteArray::number(b[2]) + " " + QByteArray::number(b[3]) + "] /ItalicAngle " +
                    QByteArray::number(font->italicAngle) + " /Ascent " +
                    QByteArray::number(font->ascent) + " /Descent " +
                    QByteArray::number(font->descent) + " /CapHeight " +
                    QByteArray::number(font->capHeight) + " /StemV " +
                    QByteArray::number(font->stemV) +
                    (charSet.isEmpty() ? QByteArray()
                                       : " /CharSet " + text.string(charSet, fontDescObj, 0)) +
                    " /FontFile " + ref(fontFileObj) + " >>");
        }

        // The page's annotations and the form get the new field.
        std::set<int> rewritten;
        auto writeExisting = [&](QPDFObjectHandle obj, const QByteArray& body) {
            if (!rewritten.insert(obj.getObjectID()).second)
                throw std::runtime_error("one object would be written twice");
            upd.addObject(obj.getObjectID(), obj.getGeneration(), body);
        };
        const QByteArray widgetRef = ref(widgetObj);
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (annots.isIndirect() && annots.isArray() && xref.count(annots.getObjGen()))
            writeExisting(annots, text.arrayWith(annots, {widgetRef}, annots.getObjectID(),
                                                 annots.getGeneration()));
        else
            writeExisting(page, text.dictionary(page,
                                                {{"/Annots", text.arrayWith(annots, {widgetRef},
                                                                            page.getObjectID(),
                                                                            page.getGeneration())}},
                                                page.getObjectID(), page.getGeneration()));

        QPDFObjectHandle af = root.getKey("/AcroForm");
        auto formText = [&](QPDFObjectHandle form, int objid, int gen) {
            std::map<std::string, QByteArray> changes;
            auto flags = form.getKey("/SigFlags");
            changes["/SigFlags"] =
                QByteArray::number((flags.isInteger() ? flags.getIntValue() : 0) | 3);
            QPDFObjectHandle fields = form.getKey("/Fields");
            if (fields.isIndirect() && fields.isArray() && xref.count(fields.getObjGen()))
                writeExisting(fields, text.arrayWith(fields, {widgetRef}, fields.getObjectID(),
                                                     fields.getGeneration()));
            else
                changes["/Fields"] = text.arrayWith(fields, {widgetRef}, objid, gen);
            return text.dictionary(form, changes, objid, gen);
        };
        if (af.isDictionary() && af.isIndirect() && xref.count(af.getObjGen())) {
            const QByteArray body = formText(af, af.getObjectID(), af.getGeneration());
            writeExisting(af, body);
        } else {
            const QByteArray form = af.isDictionary() && !af.isIndirect()
                                        ? formText(af, root.getObjectID(), root.getGeneration())
                                        : "<< /Fields [" + widgetRef + "] /SigFlags 3 >>";
            writeExisting(root, text.dictionary(root, {{"/AcroForm", form}}, root.getObjectID(),
                                                root.getGeneration()));
        }

        // The trailer: the same document, one revision on, in a table or in a stream like the
        // section before it.
        const bool streamXref = xrefSectionIsStream(basePath, *prevXref);
        const int xrefObj = streamXref ? next++ : 0;
        QByteArray tr = " /Size " + QByteArray::number(next) + " /Root " +
                        ref(root.getObjectID(), root.getGeneration()) + " /Prev " +
                        QByteArray::number(*prevXref);
        for (const char* key : {"/Info", "/ID", "/Encrypt"}) {
            QPDFObjectHandle v = trailer.getKey(key);
            if (v.isNull())
                continue;
            tr += " " + QByteArray(key) + " " + plain.value(v, 0, 0);
        }
        if (streamXref)
            upd.finishWithStream(tr, xrefObj);
        else
            upd.finish(tr);

        // /ByteRange: everything but the hexadecimal string of /Contents.
        QByteArray& bytes = upd.bytes();
        const qint64 total = upd.base() + bytes.size();
        const qint64 a = upd.base() + contentsAt;
        const qint64 b = a + hexLen + 2;
        QByteArray range = "[0 " + QByteArray::number(a) + " " + QByteArray::number(b) + " " +
                           QByteArray::number(total - b);
        if (range.size() + 1 > rangeHolder.size())
            return fail(QStringLiteral("file too large"));
        range += QByteArray(rangeHolder.size() - range.size() - 1, ' ') + "]";
        bytes.replace(rangeAt, range.size(), range);

        // Write the copy and the update, hashing what the signature covers.
        TempFile temp(temporarySibling(outPath));
        QFile out(temp.path());
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(QStringLiteral("cannot write the output"));
        ssl::MdCtx md(EVP_MD_CTX_new());
        EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr);
        qint64 copied = 0;
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty())
                break;
            EVP_DigestUpdate(md.get(), chunk.constData(), size_t(chunk.size()));
            if (out.write(chunk) != chunk.size())
                return fail(QStringLiteral("cannot write the output"));
            copied += chunk.size();
        }
        if (copied != srcSize || in.error() != QFileDevice::NoError)
            return fail(QStringLiteral("cannot read the input"));
        if (needEol) {
            EVP_DigestUpdate(md.get(), "\n", 1);
            out.write("\n", 1);
        }
        EVP_DigestUpdate(md.get(), bytes.constData(), size_t(contentsAt));
        EVP_DigestUpdate(md.get(), bytes.constData() + contentsAt + hexLen + 2,
                         size_t(bytes.size() - (contentsAt + hexLen + 2)));
        if (out.write(bytes) != bytes.size())
            return fail(QStringLiteral("cannot write the output"));
        QByteArray digest(32, '\0');
        unsigned int dlen = 0;
        EVP_DigestFinal_ex(md.get(), reinterpret_cast<unsigned char*>(digest.data()), &dlen);

        // The signature value, into its place.
        const CmsOutcome cms = makeDetachedCms(digest, signer_, *chain_, key_);
        if (!cms.ok())
            return fail(QStringLiteral("CMS: ") + cms.error);
        const QByteArray hex = cms.der.toHex().toUpper();
        if (hex.size() > hexLen)
            return fail(QStringLiteral("the signature value does not fit"));
        if (!out.seek(a + 1) || out.write(hex) != hex.size() || !out.flush())
            return fail(QStringLiteral("cannot write the output"));
        out.close();
        if (out.error() != QFileDevice::NoError)
            return fail(QStringLiteral("cannot write the output"));

        // The output must read back: the same pages, and the new signature in its place.
        int outPages = 0;
        bool outRepaired = false;
        QString why;
        auto check = openPdf(temp.path(), outPages, outRepaired, why);
        if (!check || outPages != int(pages.size()))
            return fail(QStringLiteral("the output does not read back: ") + why);
        QPDFObjectHandle written = check->getObjectByID(sigObj, 0);
        if (!written.isDictionary() || !written.getKey("/Contents").isString())
            return fail(QStringLiteral("the output does not show the new signature"));
        check.reset();

        // A full disk can show only when the bytes are forced out.
        if (syncFile(temp.path()) != 0)
            return fail(QStringLiteral("cannot write the output"));
        if (!replaceFile(temp.path(), outPath))
            return fail(QStringLiteral("cannot move the output into place"));
        temp.release();
        return true;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
