/*
 * Decides everything a signature will write before any byte is written: which page carries the
 * field, the field's name, the numbers of the new objects, the stamp's place, drawing and font
 * subset, and the room for the signature value. openPdfForSigning tries a strict read first and
 * falls back to qpdf's repairing read. planSignature then works on the QPDF and page list the
 * request carries. New object numbers come from one counter in a fixed order (signature, widget,
 * appearance, then image, font, font file and descriptor when needed), so plan.nextObj ends up as
 * the next /Size.
 */
#include "core/signing/SignaturePlan.h"

#include "core/pdf/PdfInspection.h"
#include "core/signing/CmsSigner.h"
#include "core/token/TokenCertificate.h"

#include <QCryptographicHash>
#include <QFile>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace {

// Orders the corners, so an array written with llx greater than urx still gives a positive width;
// anything that is not a rectangle gives an empty QRectF, which callers read as no usable box.
QRectF pdfRect(QPDFObjectHandle box)
{
    if (!box.isRectangle())
        return {};
    const auto r = box.getArrayAsRectangle();
    return QRectF(QPointF(std::min(r.llx, r.urx), std::min(r.lly, r.ury)),
                  QPointF(std::max(r.llx, r.urx), std::max(r.lly, r.ury)));
}

// Edges are compared with a tolerance of 0.01 points, so a crop box that differs from the media
// box only by rounding counts as the same box.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return std::fabs(a.left() - b.left()) < 0.01 && std::fabs(a.top() - b.top()) < 0.01 &&
           std::fabs(a.right() - b.right()) < 0.01 && std::fabs(a.bottom() - b.bottom()) < 0.01;
}

// Every field of the form, depth first (a field's kids too), each once.
void collectFields(QPDFObjectHandle fields, std::vector<QPDFObjectHandle>& out,
                   std::set<QPDFObjGen>& seen, int depth = 0)
{
    // The depth cap ends a /Kids chain deeper than 32 levels, and the seen set ends loops through
    // indirect references.
    if (!fields.isArray() || depth > 32)
        return;
    for (auto f : fields.aitems()) {
        if (!f.isDictionary())
            continue;
        // Only indirect fields have a number to record; a direct dictionary is listed each time it
        // is met.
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

// Gathers every /T in the form and tries the suffixes 1, 2, 3 and on until one is free; with
// suffixes 1 and 3 in use, it returns the name ending in 2. Only the partial names in /T are
// compared.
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

// A page's boxes and turn, as the stamp's placement reads them.
struct PageBoxes
{
    QRectF media, crop; // crop empty: the same as the media box
    int rotate = 0;
};

PageBoxes pageBoxes(QPDFObjectHandle page)
{
    QPDFPageObjectHelper ph(page);
    PageBoxes out;
    out.media = pdfRect(ph.getMediaBox());
    const QRectF crop = pdfRect(ph.getCropBox());
    // A crop box equal to the media box is stored as empty, so the placement treats the page as
    // having no separate crop.
    out.crop = sameRect(crop, out.media) ? QRectF() : crop;
    auto rot = ph.getAttribute("/Rotate", false);
    // A /Rotate that is not a number counts as 0; a fractional one is rounded to the nearest
    // integer.
    out.rotate = rot.isNumber() ? int(std::lround(rot.getNumericValue())) : 0;
    return out;
}

// The stamp's place on the page and its drawing. False (and `error` set) when the page has
// no usable media box.
bool planStamp(const SignatureRequest& request, SignaturePlan& plan, QString& error)
{
    const StampOptions& stamp = *request.stamp;
    const auto [media, crop, rotate] = pageBoxes(plan.page);
    if (media.isEmpty()) {
        error = QStringLiteral("the page has no usable media box");
        return false;
    }
    // Both margins are the same constant; the rectangle and matrix kept here give the widget's
    // /Rect and the appearance's placement.
    const StampPlacement place =
        placeStamp(media, crop, rotate, plan.boxWidth, plan.boxHeight, stamp.vertical,
                   stamp.horizontal, StampOptions::kMarginPoints, StampOptions::kMarginPoints);
    plan.rect = place.rect;
    plan.matrix = place.matrix;

    StampDrawingRequest req;
    req.width = plan.boxWidth;
    req.height = plan.boxHeight;
    const QString dt = stampDateTime(request.when);
    const QString serial = certificateSerialHex(request.signer);
    // Each configured line has the signer's name, the formatted signing time and the certificate
    // serial in hexadecimal filled in before drawing.
    for (const QString& line : stamp.lines)
        req.lines << fillStampLine(line, plan.signerName, dt, serial);
    req.image = stamp.customImage() ? StampImage::Jpeg : StampImage::CheckMark;
    if (plan.jpegInfo) {
        req.jpegWidth = plan.jpegInfo->width;
        req.jpegHeight = plan.jpegInfo->height;
    }
    req.imageLeft = stamp.imageSide != StampImageSide::Right;
    req.opacityPercent = plan.opacityPercent;
    plan.drawing = drawStamp(req);
    // stampText collects the WinAnsi bytes of every line; planFont cuts the font down to exactly
    // these characters.
    for (const QString& line : req.lines)
        plan.stampText += winAnsiBytes(line);
    return true;
}

// The text's font, cut down to the glyphs the stamp uses (the whole font when it cannot be
// cut), under a subset name tagged from what it holds.
void planFont(SignaturePlan& plan)
{
    // subsetType1Font gives nothing when the font cannot be cut; the whole font is then used, with
    // no /CharSet and no subset tag.
    plan.font = subsetType1Font(*stampFont(), plan.stampText, &plan.fontCharSet);
    QByteArray tag;
    if (plan.font) {
        const QByteArray h = QCryptographicHash::hash(plan.fontCharSet, QCryptographicHash::Sha256);
        // Each of the first six SHA-256 bytes of the character set, taken modulo 26, picks a
        // capital letter; a byte of 27 gives 'B'. The same glyph set therefore always gives the
        // same tag.
        for (int i = 0; i < 6; ++i)
            tag += char('A' + static_cast<unsigned char>(h[i]) % 26);
        tag += '+';
    } else {
        plan.font = stampFont();
        plan.fontCharSet.clear();
    }
    // unparse writes the name in PDF syntax, so characters a name cannot hold raw are escaped.
    plan.fontName = QByteArray::fromStdString(
        QPDFObjectHandle::newName("/" + tag.toStdString() + plan.font->fontName.toStdString())
            .unparse());
}

} // namespace

// The first pass reads with recovery off and is kept only when pagesFromTree finds the pages and
// qpdf raised no warning. An exception or a warning in that pass leads to a second read with
// repair allowed. That read walks every page and records whether it had to mend anything.
std::unique_ptr<OpenedPdf> openPdfForSigning(const QString& path, QString& error)
{
    try {
        auto plain = std::make_unique<OpenedPdf>(path);
        plain->pdf.setSuppressWarnings(true);
        plain->pdf.setAttemptRecovery(false);
        if (plain->file.ok()) {
            plain->file.loadInto(plain->pdf);
            auto pages = pagesFromTree(plain->pdf, plain->file.data(), plain->file.size());
            if (pages && !plain->pdf.anyWarnings()) {
                plain->pages = std::move(*pages);
                return plain;
            }
        }
    } catch (const std::exception&) {
        // Read again below, the way that repairs and reports.
    }
    // A new OpenedPdf is made here rather than reusing the first, so nothing of the failed strict
    // read carries into the repairing one.
    auto opened = std::make_unique<OpenedPdf>(path);
    if (!opened->file.ok()) {
        error = QStringLiteral("cannot read the file");
        return nullptr;
    }
    QPDF& pdf = opened->pdf;
    pdf.setSuppressWarnings(true);
    try {
        opened->file.loadInto(pdf);
        for (QPDFObjectHandle page : pdf.getAllPages())
            opened->pages.push_back(page.getObjGen());
        opened->repaired = pdf.anyWarnings();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return nullptr;
    }
    return opened;
}

std::optional<QSizeF> displayedPageSize(const QString& path, StampPage page)
{
    QString error;
    const std::unique_ptr<OpenedPdf> opened = openPdfForSigning(path, error);
    if (!opened || opened->pages.empty())
        return std::nullopt;
    try {
        const QPDFObjGen og =
            page == StampPage::First ? opened->pages.front() : opened->pages.back();
        const auto [media, crop, rotate] = pageBoxes(opened->pdf.getObject(og));
        if (media.isEmpty())
            return std::nullopt;
        // A crop box lying outside the media box intersects to nothing; in that case the media box
        // is what is shown.
        QRectF visible = crop.isEmpty() ? media : crop.intersected(media);
        if (visible.isEmpty())
            visible = media;
        // Brings any turn into 0 to 270 in steps of 90: -90 gives ((-90 % 360) + 360) % 360 = 270,
        // and 450 gives 90. Either of these swaps width and height.
        const int r = ((rotate % 360) + 360) % 360 / 90 * 90;
        return r == 90 || r == 270 ? visible.size().transposed() : visible.size();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool hasSignatures(QPDF& pdf)
{
    // Only a /Sig field whose /V is a dictionary counts; an empty signature field waiting to be
    // signed does not.
    for (auto& f : formFields(pdf))
        if (f.getKey("/FT").isNameAndEquals("/Sig") && f.getKey("/V").isDictionary())
            return true;
    return false;
}

std::optional<SignaturePlan> planSignature(const SignatureRequest& request, QString& error)
{
    auto fail = [&error](const QString& why) -> std::optional<SignaturePlan> {
        error = why;
        return std::nullopt;
    };
    QPDF& pdf = *request.pdf;
    const StampOptions& stamp = *request.stamp;
    SignaturePlan plan;

    const std::vector<QPDFObjGen>& pages = *request.pages;
    const int pageCount = int(pages.size());
    if (pageCount <= 0)
        return fail(QStringLiteral("the document has no page"));
    // An invisible signature always goes on page 1; a visible one goes on the requested page,
    // clamped into 1..pageCount.
    const int pageNo = stamp.show ? std::clamp(stamp.pageNumber(pageCount), 1, pageCount) : 1;
    plan.page = pdf.getObjectByObjGen(pages[size_t(pageNo - 1)]);
    plan.xref = pdf.getXRefTable();
    // The page and the catalog are rewritten by their object numbers in the update, so both must
    // be listed in the file's own cross-reference table.
    if (!plan.xref.count(plan.page.getObjGen()))
        return fail(QStringLiteral("the page is not an object of the file"));
    plan.root = pdf.getRoot();
    if (!plan.root.isIndirect() || !plan.xref.count(plan.root.getObjGen()))
        return fail(QStringLiteral("the catalog is not an object of the file"));

    // New objects are numbered after every number in use.
    int next = 1;
    // Numbering starts above every listed object and is raised to /Size when /Size is larger. With
    // objects up to 41 and /Size 45, sigObj is 45 and widgetObj is 46.
    for (const auto& [og, entry] : plan.xref)
        next = std::max(next, og.getObj() + 1);
    QPDFObjectHandle trailer = pdf.getTrailer();
    if (trailer.getKey("/Size").isInteger())
        next = std::max(next, int(trailer.getKey("/Size").getIntValue()));
    plan.sigObj = next++;
    plan.widgetObj = next++;

    plan.signerName = certificateCommonName(request.signer);
    plan.fieldName = freeFieldName(pdf);
    if (stamp.show) {
        plan.boxWidth = stamp.width();
        plan.boxHeight = StampOptions::kHeight;
        if (stamp.customImage()) {
            plan.jpegInfo = readJpegInfo(*request.jpeg);
            if (!plan.jpegInfo)
                return fail(QStringLiteral("custom-jpg without a JPEG"));
        }
        plan.opacityPercent = std::clamp(stamp.opacityPercent, 0, 100);
    }
    // The stamp is laid out only when show set a positive box size; otherwise drawing stays empty
    // and drawn is false.
    if (plan.boxWidth > 0 && plan.boxHeight > 0 && !planStamp(request, plan, error))
        return std::nullopt;
    plan.drawn = !plan.drawing.content.isEmpty();
    // The appearance gets a number even when nothing is drawn, because every signature carries
    // one.
    plan.apObj = next++; // an invisible signature gets an empty appearance
    plan.imageObj = plan.drawn && plan.drawing.usesJpeg ? next++ : 0;

    const bool withFont = plan.drawn && plan.drawing.usesFont;
    // A stamp whose text would name a font the file does not carry is not written.
    if (withFont && !stampFont())
        return fail(QStringLiteral("a fonte do carimbo (Nimbus Sans, do pacote "
                                   "fonts-urw-base35) não foi encontrada"));
    if (withFont)
        planFont(plan);
    plan.fontObj = withFont ? next++ : 0;
    // planFont always sets plan.font, so the font file and the descriptor are numbered exactly
    // when the font object is.
    plan.fontFileObj = plan.font ? next++ : 0;
    plan.fontDescObj = plan.font ? next++ : 0;
    plan.nextObj = next;

    // The size of the signature value: the largest the CMS can be, plus room, plus what is
    // added to it after signing (a time-stamp token).
    const CmsOutcome dry = makeDetachedCms(QByteArray(32, '\0'), request.signer, *request.chain,
                                           request.key, request.policy, true);
    // A dry-run CMS over a 32-byte placeholder digest, made with the real signer, chain, key and
    // policy, gives the size of the real one.
    if (!dry.ok())
        return fail(QStringLiteral("CMS: ") + dry.error);
    // Each byte takes two hexadecimal digits, and negative room counts as 0; a 3000-byte dry CMS
    // with 6000 bytes of room gives 2 × (3000 + 256 + 6000) = 18512 digits.
    plan.hexLength = 2 * (dry.der.size() + 256 + std::max<qsizetype>(request.unsignedRoom, 0));
    return plan;
}
