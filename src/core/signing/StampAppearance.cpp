/*
 * Builds the pieces of a visible signature stamp in PDF terms. It formats numbers and dates,
 * encodes text as WinAnsi bytes and measures it with Helvetica widths, places the stamp box on a
 * page under its /Rotate, and writes the stamp's content stream. It also reads the frame header of
 * a JPEG that will be embedded. drawStamp relies on winAnsiBytes and helveticaWidth to fit the
 * lines, and on pdfNumber and circlePath for the operators it emits. Its result flags which
 * resources, such as the font, image or opacity state, the stream names.
 */
#include "core/signing/StampAppearance.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Advance widths (1/1000 em) of Helvetica for the WinAnsiEncoding codes 32 to 255, from the
// font's published metrics; 0 where the encoding has no character.
constexpr int kHelveticaWidths[224] = {
    278,  278, 355, 556, 556,  889, 667, 191, 333, 333, 389, 584,  278, 333,  278,  278,  556, 556,
    556,  556, 556, 556, 556,  556, 556, 556, 278, 278, 584, 584,  584, 556,  1015, 667,  667, 722,
    722,  667, 611, 778, 722,  278, 500, 667, 556, 833, 722, 778,  667, 778,  722,  667,  611, 722,
    667,  944, 667, 667, 611,  278, 278, 278, 469, 556, 333, 556,  556, 500,  556,  556,  278, 556,
    556,  222, 222, 500, 222,  833, 556, 556, 556, 556, 333, 500,  278, 556,  500,  722,  500, 500,
    500,  334, 260, 334, 584,  0,   556, 0,   222, 556, 333, 1000, 556, 556,  333,  1000, 667, 333,
    1000, 0,   611, 0,   0,    222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500,  333,  944, 0,
    500,  667, 278, 333, 556,  556, 556, 556, 260, 556, 333, 737,  370, 556,  584,  333,  737, 333,
    400,  584, 333, 333, 333,  556, 537, 278, 333, 333, 365, 556,  834, 834,  834,  611,  667, 667,
    667,  667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278,  278, 278,  722,  722,  778, 778,
    778,  778, 778, 584, 778,  722, 722, 722, 722, 667, 667, 611,  556, 556,  556,  556,  556, 556,
    889,  500, 556, 556, 556,  556, 278, 278, 278, 278, 556, 556,  556, 556,  556,  556,  556, 584,
    611,  556, 556, 556, 556,  500, 556, 500,
};

// The characters of WinAnsiEncoding's codes 0x80 to 0x9F (0 where the code is unused).
constexpr char16_t kWinAnsi80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QByteArray hexString(const QByteArray& bytes)
{
    // Hex string form, so any byte, including parentheses and backslashes, goes into Tj without
    // escaping.
    return "<" + bytes.toHex().toUpper() + ">";
}

// A circle of radius r around (cx, cy) as four Bezier curves.
QByteArray circlePath(double cx, double cy, double r)
{
    // The control-point offset that lets each quarter circle be drawn as one cubic Bezier curve.
    const double k = 0.5523 * r;
    QByteArray p;
    p += pdfNumber(cx + r) + " " + pdfNumber(cy) + " m\n";
    p += pdfNumber(cx + r) + " " + pdfNumber(cy + k) + " " + pdfNumber(cx + k) + " " +
         pdfNumber(cy + r) + " " + pdfNumber(cx) + " " + pdfNumber(cy + r) + " c\n";
    p += pdfNumber(cx - k) + " " + pdfNumber(cy + r) + " " + pdfNumber(cx - r) + " " +
         pdfNumber(cy + k) + " " + pdfNumber(cx - r) + " " + pdfNumber(cy) + " c\n";
    p += pdfNumber(cx - r) + " " + pdfNumber(cy - k) + " " + pdfNumber(cx - k) + " " +
         pdfNumber(cy - r) + " " + pdfNumber(cx) + " " + pdfNumber(cy - r) + " c\n";
    p += pdfNumber(cx + k) + " " + pdfNumber(cy - r) + " " + pdfNumber(cx + r) + " " +
         pdfNumber(cy - k) + " " + pdfNumber(cx + r) + " " + pdfNumber(cy) + " c\n";
    return p;
}

} // namespace

QByteArray pdfNumber(double v)
{
    // Near-zero values, including small negatives, become "0" instead of "-0".
    if (std::fabs(v) < 0.00005)
        return "0";
    // Four decimals, then trailing zeros and a bare point are removed. For example, 1.5 becomes
    // "1.5000" and then "1.5", and 2.0 becomes "2".
    QByteArray s = QByteArray::number(v, 'f', 4);
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.chop(1);
    return s;
}

QByteArray winAnsiBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // Printable ASCII and Latin-1 from 0xA0 have the same codes in WinAnsiEncoding, so they
        // are copied as they are.
        if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        char code = '?';
        // Other characters are looked up in the 0x80–0x9F table, and a hit gives that code. A tab
        // becomes a space, and anything else, including a newline, becomes '?'.
        for (int i = 0; i < 32; ++i)
            if (kWinAnsi80[i] != 0 && kWinAnsi80[i] == c)
                code = char(0x80 + i);
        if (c == u'\t')
            code = ' ';
        out.append(code);
    }
    return out;
}

int helveticaCharWidth(int code)
{
    // 0 for codes below 32, where the table has no entry.
    return code >= 32 && code <= 255 ? kHelveticaWidths[code - 32] : 0;
}

double helveticaWidth(const QByteArray& bytes)
{
    double w = 0;
    for (const char ch : bytes) {
        const int code = static_cast<unsigned char>(ch);
        // Control bytes are skipped. Unused WinAnsi codes add 0 from the table. For example, "Hi"
        // is 722 + 222 = 944 units, which returns 0.944 em.
        if (code >= 32)
            w += kHelveticaWidths[code - 32];
    }
    return w / 1000.0;
}

QByteArray pdfDate(const QDateTime& when)
{
    // Built from the local fields of `when`, with its UTC offset appended.
    QByteArray s = "D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    const int off = when.offsetFromUtc();
    if (off == 0)
        return s + "Z";
    const int a = std::abs(off) / 60;
    s += off < 0 ? '-' : '+';
    // The offset is written as hours'minutes'. For example, UTC−3 is -10800 seconds, a = 180
    // minutes, giving "-03'00'". A zero offset gives "Z" instead.
    s += QByteArray::number(a / 60).rightJustified(2, '0') + "'" +
         QByteArray::number(a % 60).rightJustified(2, '0') + "'";
    return s;
}

QString stampDateTime(const QDateTime& when)
{
    const int off = when.offsetFromUtc();
    const int a = std::abs(off) / 60;
    // For example, "05/03/2024 14:30:00 -03:00". A zero offset gives "+00:00".
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char(' ') +
           (off < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(a / 60, 2, 10, QLatin1Char('0'))
               .arg(a % 60, 2, 10, QLatin1Char('0'));
}

QString fillStampLine(QString line, const QString& commonName, const QString& dateTime,
                      const QString& serialHex)
{
    // cert_serial_hex first: none of the values can then bring in another placeholder.
    line.replace(QStringLiteral("cert_serial_hex"), QStringLiteral("\x01S"));
    // The placeholders are first swapped for markers that none of them contains, so the
    // replacements below cannot match one another.
    line.replace(QStringLiteral("current_dt"), QStringLiteral("\x01D"));
    line.replace(QStringLiteral("cert_cn"), QStringLiteral("\x01N"));
    line.replace(QStringLiteral("\x01S"), serialHex);
    line.replace(QStringLiteral("\x01D"), dateTime);
    line.replace(QStringLiteral("\x01N"), commonName);
    return line;
}

StampPlacement placeStamp(const QRectF& mediaBox, const QRectF& cropBox, int rotate, double width,
                          double height, StampVertical vertical, StampHorizontal horizontal,
                          double marginX, double marginY)
{
    StampPlacement out;
    QRectF media = mediaBox.normalized();
    // The visible area is the crop box clipped to the media box. An absent or disjoint crop box
    // falls back to the whole media box.
    QRectF visible = cropBox.isEmpty() ? media : cropBox.normalized().intersected(media);
    if (visible.isEmpty())
        visible = media;
    // Normalises any /Rotate to 0, 90, 180 or 270. For example, -90 gives 270, and 45 rounds down
    // to 0.
    const int r = ((rotate % 360) + 360) % 360 / 90 * 90;
    const double cx0 = visible.left(), cy0 = visible.top(); // QRectF's top is the smaller y
    const double cx1 = visible.right(), cy1 = visible.bottom();
    const bool sideways = r == 90 || r == 270;
    // At 90 or 270 the page is shown sideways, so the reader's width is the box's height.
    const double dispW = sideways ? visible.height() : visible.width();
    const double dispH = sideways ? visible.width() : visible.height();

    // Margins are capped at a quarter of the shown size, which leaves at least half of each side
    // for the stamp.
    marginX = std::clamp(marginX, 0.0, dispW / 4);
    marginY = std::clamp(marginY, 0.0, dispH / 4);
    double scale = 1.0;
    if (width > 0 && width + 2 * marginX > dispW)
        scale = std::min(scale, std::max(dispW - 2 * marginX, 1.0) / width);
    if (height > 0 && height + 2 * marginY > dispH)
        scale = std::min(scale, std::max(dispH - 2 * marginY, 1.0) / height);
    const double w = width * scale, h = height * scale;
    out.scale = scale;

    double u;
    if (horizontal == StampHorizontal::Left)
        u = marginX;
    else if (horizontal == StampHorizontal::Middle)
        u = (dispW - w) / 2;
    else
        u = dispW - w - marginX;
    // Only Top is measured from the top edge. Every other vertical choice sits at the bottom
    // margin.
    const double v = vertical == StampVertical::Top ? dispH - h - marginY : marginY;

    // From the reader's view (u right, v up, origin at the lower left corner he sees) to the
    // page's default user space, for each /Rotate (the page turned clockwise for display).
    auto toUser = [&](double uu, double vv) -> QPointF {
        switch (r) {
        case 90:
            return {cx1 - vv, cy0 + uu};
        case 180:
            return {cx1 - uu, cy1 - vv};
        case 270:
            return {cx0 + vv, cy1 - uu};
        default:
            return {cx0 + uu, cy0 + vv};
        }
    };
    const QPointF a = toUser(u, v), b = toUser(u + w, v + h);
    // The rectangle is rebuilt from the two mapped corners' minima and maxima, because rotation
    // can swap which corner is lower-left.
    out.rect = QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                      QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    switch (r) {
    case 90:
        // Turns the stamp's content to match the page's rotation, so it reads upright in the
        // turned view.
        out.matrix = {0, 1, -1, 0, 0, 0};
        break;
    case 180:
        out.matrix = {-1, 0, 0, -1, 0, 0};
        break;
    case 270:
        out.matrix = {0, -1, 1, 0, 0, 0};
        break;
    default:
        out.matrix = {1, 0, 0, 1, 0, 0};
    }
    return out;
}

StampDrawing drawStamp(const StampDrawingRequest& req)
{
    StampDrawing out;
    // The drawing works in a box of at least 1 by 1, so a zero or negative size still yields a
    // valid stream.
    const double W = std::max(req.width, 1.0), H = std::max(req.height, 1.0);
    // The padding is at most 2 and shrinks on short stamps. For example, H = 30 gives 1.5.
    const double pad = std::min(2.0, H / 20);
    QByteArray c;

    double textX0 = pad, textX1 = W - pad;
    if (req.image != StampImage::None) {
        // The image slot is a square no taller than the inner height and no wider than half the
        // inner width. The text area then begins or ends two paddings away from it.
        const double side = std::min(H - 2 * pad, (W - 2 * pad) / 2);
        const double ix = req.imageLeft ? pad : W - pad - side;
        const double iy = (H - side) / 2;
        if (req.imageLeft)
            textX0 = ix + side + 2 * pad;
        else
            textX1 = ix - 2 * pad;
        c += "q\n";
        if (req.opacityPercent < 100) {
            // The stream names /GS1, so usesOpacity reports that the page resources must define
            // that graphics state.
            c += "/GS1 gs\n";
            out.usesOpacity = true;
        }
        if (req.image == StampImage::Jpeg && req.jpegWidth > 0 && req.jpegHeight > 0) {
            const double ratio = double(req.jpegWidth) / req.jpegHeight;
            // The JPEG keeps its aspect ratio and is centred in the square. For example, a 200×100
            // image in a side of 40 is drawn 40×20, raised by 10.
            const double iw = ratio >= 1 ? side : side * ratio;
            const double ih = ratio >= 1 ? side / ratio : side;
            c += pdfNumber(iw) + " 0 0 " + pdfNumber(ih) + " " + pdfNumber(ix + (side - iw) / 2) +
                 " " + pdfNumber(iy + (side - ih) / 2) + " cm\n/Im1 Do\n";
            out.usesJpeg = true;
        } else if (req.image == StampImage::CheckMark) {
            // A green ring with a green check mark inside.
            const double cx = ix + side / 2, cy = iy + side / 2, r = side / 2;
            const double ring = std::max(side * 0.07, 0.5);
            c += "0.13 0.55 0.13 RG 0.13 0.55 0.13 rg\n";
            c += pdfNumber(ring) + " w\n";
            c += circlePath(cx, cy, r - ring / 2) + "S\n";
            c += pdfNumber(ring * 1.6) + " w 1 J 1 j\n";
            c += pdfNumber(cx - 0.48 * r) + " " + pdfNumber(cy + 0.02 * r) + " m\n";
            c += pdfNumber(cx - 0.12 * r) + " " + pdfNumber(cy - 0.36 * r) + " l\n";
            c += pdfNumber(cx + 0.50 * r) + " " + pdfNumber(cy + 0.40 * r) + " l\nS\n";
        }
        c += "Q\n";
    }

    // The lines: the largest size at which all fit, at most 12 points.
    std::vector<QByteArray> lines;
    double widest = 0;
    for (const QString& l : req.lines) {
        lines.push_back(winAnsiBytes(l));
        widest = std::max(widest, helveticaWidth(lines.back()));
    }
    const double textW = std::max(textX1 - textX0, 1.0);
    const double leading = 1.15;
    double size = 12;
    if (!lines.empty()) {
        // The size is the largest that fits all lines in height and the widest line in width, at
        // most 12 and at least 0.5. For example, with 3 lines and H = 40, pad = 2 gives 36/3.45 ≈
        // 10.43.
        size = std::min(size, (H - 2 * pad) / (leading * double(lines.size())));
        if (widest > 0)
            size = std::min(size, textW / widest);
        size = std::max(size, 0.5);
        out.usesFont = true;
        const double block = leading * size * double(lines.size());
        // Baseline of the first line: the block centred vertically.
        double y = (H + block) / 2 - size * 0.93;
        c += "BT\n0 g\n/F1 " + pdfNumber(size) + " Tf\n";
        c += pdfNumber(textX0) + " " + pdfNumber(y) + " Td\n";
        // TL sets the leading, so each T* moves down one line without another Td.
        c += pdfNumber(leading * size) + " TL\n";
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                c += "T*\n";
            c += hexString(lines[i]) + " Tj\n";
        }
        c += "ET\n";
    }
    out.fontSize = size;
    out.content = c;
    return out;
}

std::optional<JpegInfo> readJpegInfo(const QByteArray& data)
{
    const auto* d = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    // The data must start with the JPEG start-of-image marker.
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return std::nullopt;
    JpegInfo info;
    qsizetype i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF)
            return std::nullopt;
        const unsigned char marker = d[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        // Start-of-image, restart and TEM markers carry no length field, so only the two marker
        // bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // no frame header before the scan
        const int len = (d[i + 2] << 8) | d[i + 3];
        // The segment length counts its own two bytes, so the next marker is at i + 2 + len. A
        // length running past the data rejects the file.
        if (len < 2 || i + 2 + len > n)
            return std::nullopt;
        const unsigned char* seg = d + i + 4;
        if (marker == 0xEE && len >= 14 && std::equal(seg, seg + 5, "Adobe"))
            info.adobeCmyk = true;
        // The start-of-frame codes are C0–CF without C4, C8 and CC, which are not frame headers.
        // Of these only C0, C1 and C2 are accepted.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // Baseline, extended sequential and progressive Huffman frames only.
            if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2)
                return std::nullopt;
            // The sample precision must be 8 bits. Height comes before width in the frame header.
            if (len < 8 || seg[0] != 8)
                return std::nullopt;
            info.height = (seg[1] << 8) | seg[2];
            info.width = (seg[3] << 8) | seg[4];
            info.components = seg[5];
            if (info.width <= 0 || info.height <= 0 ||
                (info.components != 1 && info.components != 3 && info.components != 4))
                return std::nullopt;
            if (info.components != 4)
                info.adobeCmyk = false;
            // An APP14 marker may also come after the frame header: look on.
            qsizetype j = i + 2 + len;
            // For a four-component image without an Adobe marker yet, the segments after the frame
            // are scanned up to the start of scan. A malformed length ends the search without
            // rejecting the image.
            while (!info.adobeCmyk && info.components == 4 && j + 4 <= n && d[j] == 0xFF) {
                const unsigned char m = d[j + 1];
                if (m == 0xDA)
                    break;
                const int l = (d[j + 2] << 8) | d[j + 3];
                if (l < 2 || j + 2 + l > n)
                    break;
                if (m == 0xEE && l >= 14 && std::equal(d + j + 4, d + j + 9, "Adobe"))
                    info.adobeCmyk = true;
                j += 2 + l;
            }
            return info;
        }
        i += 2 + len;
    }
    // Data that ends before any frame header is rejected.
    return std::nullopt;
}
