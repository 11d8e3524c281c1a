// The visible stamp: placement on pages of every rotation and crop, the text encoding and
// widths, the dates, the placeholders, the JPEG header reader and the text fitting the box.

#include "Fixtures.h"
#include "core/signing/StampAppearance.h"
#include "core/signing/StampFont.h"
#include "core/signing/StampOptions.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QRectF kA4(QPointF(0, 0), QPointF(595, 842));

// Compares each edge within a hundredth of a point, so the rounding in placement arithmetic does
// not fail an exact expectation.
void expectRect(const QRectF& r, double x0, double y0, double x1, double y1)
{
    EXPECT_NEAR(r.left(), x0, 0.01);
    EXPECT_NEAR(r.top(), y0, 0.01); // the smaller y
    EXPECT_NEAR(r.right(), x1, 0.01);
    EXPECT_NEAR(r.bottom(), y1, 0.01);
}

} // namespace

using enum StampVertical;
using enum StampHorizontal;

// On the upright A4 page the expected x0 values are 0, (595 − 216) / 2 = 189.5 and 595 − 216 =
// 379; the top row starts at 842 − 72 = 770. No turn means the identity matrix and no shrinking.
TEST(StampPlacement, EdgesAndCornersOfAnUprightPage)
{
    const struct
    {
        StampVertical y;
        StampHorizontal x;
        double x0, y0;
    } cases[] = {
        {Bottom, Left, 0, 0}, {Bottom, Middle, 189.5, 0}, {Bottom, Right, 379, 0},
        {Top, Left, 0, 770},  {Top, Middle, 189.5, 770},  {Top, Right, 379, 770},
    };
    for (const auto& c : cases) {
        // Folds the vertical and horizontal choices into one number so a failure names its case.
        SCOPED_TRACE(int(c.y) * 10 + int(c.x));
        // An empty crop box stands for no crop, so the media box is the visible page; the stamp is
        // 216 by 72 points at rotation 0.
        const StampPlacement p = placeStamp(kA4, QRectF(), 0, 216, 72, c.y, c.x);
        expectRect(p.rect, c.x0, c.y0, c.x0 + 216, c.y0 + 72);
        EXPECT_EQ(p.matrix, (std::array<double, 6>{1, 0, 0, 1, 0, 0}));
        EXPECT_DOUBLE_EQ(p.scale, 1.0);
    }
    // Margins move the box inwards.
    expectRect(placeStamp(kA4, QRectF(), 0, 216, 72, Top, Right, 10, 20).rect, 369, 750, 585, 822);
}

TEST(StampPlacement, AWideStampShrinksToThePage)
{
    // 648 points is wider than the 595-point page, so the box is scaled by 595 / 648 ≈ 0.918. It
    // then spans the whole width and its height becomes 72 × 0.918 ≈ 66.1.
    const StampPlacement p = placeStamp(kA4, QRectF(), 0, 648, 72, Bottom, Right);
    EXPECT_NEAR(p.scale, 595.0 / 648.0, 1e-9);
    expectRect(p.rect, 0, 0, 595, 72 * 595.0 / 648.0);
    // On a landscape page it fits as it is.
    const QRectF landscape(QPointF(0, 0), QPointF(842, 595));
    // On the 842-point-wide page no scaling is needed, and Right puts x0 at 842 − 648 = 194.
    expectRect(placeStamp(landscape, QRectF(), 0, 648, 72, Bottom, Right).rect, 194, 0, 842, 72);
}

TEST(StampPlacement, RotatedPagesAndCropBoxes)
{
    // The reader sees the page turned clockwise by /Rotate; the box must stand at the corner
    // he sees and upright for him.
    const struct
    {
        int rotate;
        StampVertical y;
        StampHorizontal x;
        double x0, y0, x1, y1;
        std::array<double, 6> matrix;
    } cases[] = {
        {90, Bottom, Right, 523, 626, 595, 842, {0, 1, -1, 0, 0, 0}},
        {90, Top, Left, 0, 0, 72, 216, {0, 1, -1, 0, 0, 0}},
        {180, Bottom, Right, 0, 770, 216, 842, {-1, 0, 0, -1, 0, 0}},
        {180, Top, Left, 379, 0, 595, 72, {-1, 0, 0, -1, 0, 0}},
        {270, Bottom, Right, 0, 0, 72, 216, {0, -1, 1, 0, 0, 0}},
        {-90, Bottom, Right, 0, 0, 72, 216, {0, -1, 1, 0, 0, 0}},
        {450, Top, Left, 0, 0, 72, 216, {0, 1, -1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rotate) + " " + std::to_string(int(c.y)) + " " +
                     std::to_string(int(c.x)));
        // For /Rotate 90, Bottom Right as seen by the reader lands at the page's top right in its
        // own coordinates. Width and height swap, giving 595 − 72 = 523 and 842 − 216 = 626. The
        // −90 and 270 rows share one result, and the 450 row matches 90, so the rotation is taken
        // modulo 360.
        const StampPlacement p = placeStamp(kA4, QRectF(), c.rotate, 216, 72, c.y, c.x);
        expectRect(p.rect, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(p.matrix, c.matrix);
    }
    // A crop box clipped to the media box is the visible page.
    const QRectF crop(QPointF(100, 100), QPointF(700, 742));
    // The crop box reaches past the media box to 700, so the visible area is 100..595 by 100..742.
    // Bottom Right then gives 595 − 216 = 379, and Top Left gives y from 742 − 72 = 670.
    expectRect(placeStamp(kA4, crop, 0, 216, 72, Bottom, Right).rect, 379, 100, 595, 172);
    expectRect(placeStamp(kA4, crop, 0, 216, 72, Top, Left).rect, 100, 670, 316, 742);
}

// With the signer's margin, every position on every rotation, with and without a crop box,
// and for the small and the large stamp: the /Rect lies inside the visible area less 10 mm on
// every side, and touches that margin at the edges it was placed against.
TEST(StampPlacement, TheMarginHoldsForEveryPositionAndRotation)
{
    // 10 mm at 72 points per inch is 10 / 25.4 × 72 ≈ 28.35 points.
    const double m = StampOptions::kMarginPoints;
    EXPECT_NEAR(m, 28.35, 0.01);
    // This crop box lies inside the media box, so the visible area is the crop box itself.
    const QRectF crop(QPointF(40, 30), QPointF(560, 800));
    for (const int rotate : {0, 90, 180, 270}) {
        for (const QRectF& visible : {kA4, crop}) {
            for (const double width : {216.0, 648.0}) {
                for (const StampVertical y : {Top, Bottom}) {
                    for (const StampHorizontal x : {Left, Middle, Right}) {
                        SCOPED_TRACE(QStringLiteral("rotate %1, crop %2, width %3, y %4, x %5")
                                         .arg(rotate)
                                         .arg(visible != kA4)
                                         .arg(width)
                                         .arg(int(y))
                                         .arg(int(x))
                                         .toStdString());
                        // The full page is passed as an empty crop box, so both the no-crop path
                        // and the crop path are checked.
                        const QRectF r = placeStamp(kA4, visible == kA4 ? QRectF() : visible,
                                                    rotate, width, 72, y, x, m, m)
                                             .rect;
                        // Distances from each side of the visible area in the order left, right,
                        // lower, upper; for QRectF here, top() is the smaller y.
                        const double gaps[] = {r.left() - visible.left(),
                                               visible.right() - r.right(), r.top() - visible.top(),
                                               visible.bottom() - r.bottom()};
                        int atMargin = 0;
                        for (const double gap : gaps) {
                            EXPECT_GE(gap, m - 1e-6);
                            // Counts the sides the box sits exactly against, within 1e-6.
                            atMargin += std::abs(gap - m) < 1e-6;
                        }
                        // A corner touches two margins, the middle of an edge one (two when
                        // the stamp fills the width).
                        EXPECT_GE(atMargin, x == Middle ? 1 : 2);
                        // Checks that shrinking never collapses the box to nothing.
                        EXPECT_GT(r.width() * r.height(), 0);
                    }
                }
            }
        }
    }
    // A page smaller than its margins: they shrink to a quarter of each side, the box with them.
    const QRectF tiny(QPointF(0, 0), QPointF(60, 40));
    // The 60 by 40 page leaves margins of 15 and 10 points, so the usable area is 15..45 by
    // 10..30. The 216-wide stamp scales to 30 points wide and 72 × 30 / 216 = 10 points high, so
    // its bottom sits at 20.
    const QRectF r = placeStamp(tiny, QRectF(), 0, 216, 72, Bottom, Right, m, m).rect;
    EXPECT_GE(r.left(), 15 - 1e-6);
    EXPECT_NEAR(r.right(), 45, 1e-6);
    EXPECT_NEAR(r.top(), 10, 1e-6);
    EXPECT_LE(r.bottom(), 30 + 1e-6);
}

TEST(StampText, WinAnsiBytesWidthsAndPlaceholders)
{
    // Characters in the Latin-1 range keep their code as one byte, and the typographic signs map
    // to the Windows-1252 slots 0x80–0x9F.
    EXPECT_EQ(winAnsiBytes("JOÃO ÇÉà"), QByteArray("JO\xC3O \xC7\xC9\xE0"));
    EXPECT_EQ(winAnsiBytes("€ “x” – Œ"), QByteArray("\x80 \x93x\x94 \x96 \x8C"));
    // Characters with no WinAnsi code become '?', one byte each.
    EXPECT_EQ(winAnsiBytes("Ωπ"), QByteArray("??"));
    // Widths are in em, so they are multiplied by the font size. A string's width is the sum of
    // its glyphs, and Ã is as wide as A.
    EXPECT_DOUBLE_EQ(helveticaWidth("A"), 0.667);
    EXPECT_DOUBLE_EQ(helveticaWidth(winAnsiBytes("Ã")), 0.667);
    EXPECT_DOUBLE_EQ(helveticaWidth("Wi"), 0.944 + 0.222);

    // A fixed offset of −3 hours, written as −03:00 in the stamp and as −03'00' in the PDF date.
    const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 3), QTimeZone(-3 * 3600));
    EXPECT_EQ(stampDateTime(when), "07/03/2025 09:05:03 -03:00");
    EXPECT_EQ(pdfDate(when), "D:20250307090503-03'00'");
    // A UTC time ends in Z instead of an hour offset.
    EXPECT_EQ(pdfDate(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3), QTimeZone::utc())),
              "D:20250307090503Z");
    // Half-hour offsets keep their minutes.
    EXPECT_EQ(
        stampDateTime(QDateTime(QDate(2025, 12, 31), QTime(23, 0, 0), QTimeZone(5 * 3600 + 1800))),
        "31/12/2025 23:00:00 +05:30");

    // The second, third and fourth arguments fill cert_cn, current_dt and cert_serial_hex
    // respectively.
    EXPECT_EQ(fillStampLine("Assinado digitalmente por: cert_cn", "MARIA", "d", "0A"),
              "Assinado digitalmente por: MARIA");
    // Substitution is a single pass over the template, so placeholder words inside a filled value
    // are not replaced again.
    EXPECT_EQ(fillStampLine("cert_serial_hex / current_dt / cert_cn", "cert_cn current_dt",
                            "01/01/2025", "FF"),
              "FF / 01/01/2025 / cert_cn current_dt")
        << "a value that looks like a placeholder stays as it is";
}

TEST(StampDrawing, LinesFitTheBoxAndTheImageSide)
{
    const QStringList lines = {"Assinado digitalmente por: JOÃO DA SILVA DE OLIVEIRA:12345678900",
                               "Data e hora da assinatura: 07/03/2025 09:05:03 -03:00",
                               "Serial do certificado: 1C8192FC135503D5F900DC0A39EFEFD8",
                               "Zolvane v 4.0"};
    // The font size from the previous, narrower box, used to check that text never shrinks as the
    // box grows.
    double previous = 0;
    for (double width : {216.0, 432.0, 648.0}) {
        StampDrawingRequest r;
        r.width = width;
        r.lines = lines;
        r.image = StampImage::CheckMark;
        r.opacityPercent = 40;
        const StampDrawing d = drawStamp(r);
        // The widest line in em, which times the font size must fit the text area.
        double widest = 0;
        for (const auto& l : lines)
            widest = std::max(widest, helveticaWidth(winAnsiBytes(l)));
        // The text area: the box less the image square of the box's height.
        EXPECT_LE(widest * d.fontSize, width - 72 + 0.01) << width;
        // Four lines at a leading of 1.15 × font size must fit the 72-point height.
        EXPECT_LE(4 * 1.15 * d.fontSize, 72.0) << width;
        EXPECT_GE(d.fontSize, previous) << "a larger box never gets smaller text";
        previous = d.fontSize;
        EXPECT_TRUE(d.usesFont);
        EXPECT_TRUE(d.usesOpacity);
        EXPECT_FALSE(d.usesJpeg);
        // A 40% opacity goes through a named graphics state.
        EXPECT_TRUE(d.content.contains("/GS1 gs"));
        // Text is written as an uppercase hex string of its WinAnsi bytes.
        EXPECT_TRUE(d.content.contains(winAnsiBytes(lines[0]).toHex().toUpper()));
    }
    StampDrawingRequest right;
    right.lines = {"x"};
    right.image = StampImage::Jpeg;
    // The numbers 146 and 19 fit a 216 by 72 box with a 2-point inset: 216 − 2 − 68 = 146 and (72
    // − 34) / 2 = 19.
    right.jpegWidth = 200;
    right.jpegHeight = 100;
    right.imageLeft = false;
    right.opacityPercent = 100;
    const StampDrawing d = drawStamp(right);
    EXPECT_TRUE(d.usesJpeg);
    EXPECT_FALSE(d.usesOpacity) << "full opacity needs no graphics state";
    // A 2:1 image in the 68-point square at the right: 68 x 34, centred.
    EXPECT_TRUE(d.content.contains("68 0 0 34 146 19 cm")) << d.content.toStdString();
}

// ImageMagick's convert makes one JPEG per case: colour, grayscale, CMYK and progressive. Only the
// four-component file is expected to carry the Adobe CMYK flag.
TEST(StampJpeg, HeaderReader)
{
    QTemporaryDir dir;
    const struct
    {
        const char* args;
        int w, h, components;
    } cases[] = {
        {"-size 40x30 xc:red", 40, 30, 3},
        {"-size 17x9 xc:gray -colorspace Gray", 17, 9, 1},
        {"-size 20x10 xc:blue -colorspace CMYK", 20, 10, 4},
        {"-size 33x21 xc:green -interlace JPEG", 33, 21, 3},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::number(n++) + ".jpg");
        QStringList args = QString::fromLatin1(c.args).split(' ');
        args << path;
        ASSERT_EQ(fixtures::runTool("convert", args).exitCode, 0) << c.args;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto info = readJpegInfo(f.readAll());
        ASSERT_TRUE(info) << c.args;
        EXPECT_EQ(info->width, c.w);
        EXPECT_EQ(info->height, c.h);
        EXPECT_EQ(info->components, c.components);
        EXPECT_EQ(info->adobeCmyk, c.components == 4) << c.args;
    }
    EXPECT_FALSE(readJpegInfo("not a jpeg"));
    // A JPEG start and an APP0 header that stop before any frame header carry no size, so the read
    // fails.
    EXPECT_FALSE(readJpegInfo(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)));
    QFile png(dir.filePath("x.png"));
    ASSERT_EQ(fixtures::runTool("convert", {"-size", "4x4", "xc:red", png.fileName()}).exitCode, 0);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // A valid PNG is refused as well.
    EXPECT_FALSE(readJpegInfo(png.readAll()));
}

namespace {

// Decrypts the start of an eexec-encrypted part (r = 55665) and drops its four random bytes.
QByteArray eexecStart(const QByteArray& encrypted, int n)
{
    // Decrypts at most n + 4 bytes, capped at the input's length.
    unsigned short r = 55665;
    QByteArray out;
    for (int i = 0; i < std::min<int>(n + 4, int(encrypted.size())); ++i) {
        const auto c = static_cast<unsigned char>(encrypted[i]);
        // Each plain byte is the cipher byte XOR the high byte of r, and r then advances from the
        // cipher byte, not the plain one.
        out.append(char(c ^ (r >> 8)));
        r = static_cast<unsigned short>((c + r) * 52845 + 22719);
    }
    // The first four decrypted bytes are random padding.
    return out.mid(4);
}

} // namespace

TEST(StampFont, FoundThroughTheSystemsFontConfiguration)
{
    // fc-list, fontconfig's own tool, names the same files; the one read has its metrics.
    QProcess fcList;
    // With the format "file", fc-list prints each match as "path:" on its own line.
    fcList.start("fc-list", {kStampFontPattern, "file"});
    ASSERT_TRUE(fcList.waitForFinished());
    QStringList listed;
    for (const QString& line : QString::fromUtf8(fcList.readAllStandardOutput()).split('\n'))
        if (!line.trimmed().isEmpty())
            listed << line.trimmed().chopped(1); // "path:"
    listed.sort();
    QStringList found = stampFontFiles();
    ASSERT_FALSE(found.isEmpty()) << "fonts-urw-base35 is a dependency of Ghostscript";
    // The metrics file sits beside the font file with the same base name and an .afm extension.
    EXPECT_TRUE(QFileInfo::exists(found.first().left(found.first().lastIndexOf('.')) + ".afm"));
    found.sort();
    // Both lists are sorted, so order does not matter.
    EXPECT_EQ(found, listed);
    ASSERT_TRUE(stampFont());
    EXPECT_EQ(stampFont()->fontName, QString("NimbusSans-Regular"));
}

TEST(StampFont, TheInstalledType1FontSplitsIntoItsParts)
{
    const auto& font = stampFont();
    if (!font)
        GTEST_SKIP() << "no Nimbus Sans on this machine (Ghostscript's fonts)";
    EXPECT_FALSE(font->fontName.isEmpty());
    // The clear part ends right after "eexec" with any line ending.
    EXPECT_TRUE(font->cleartext.endsWith("eexec\n") || font->cleartext.endsWith("eexec\r\n") ||
                font->cleartext.endsWith("eexec\r"));
    EXPECT_TRUE(font->cleartext.contains("/FontName /" + font->fontName.toLatin1()));
    // The binary part really is the font's private dictionary once decrypted.
    EXPECT_TRUE(eexecStart(font->encrypted, 200).contains("/Private"));
    EXPECT_GT(font->ascent, 600);
    EXPECT_LT(font->descent, 0);

    // The same font as PFB segments gives the same parts.
    auto segment = [](int type, const QByteArray& data) {
        // A PFB segment is 0x80, a type byte (1 for text, 2 for binary), a four-byte little-endian
        // length and then the data. The pair 0x80 0x03 ends the file.
        QByteArray s("\x80", 1);
        s.append(char(type));
        const quint32 n = quint32(data.size());
        for (int i = 0; i < 4; ++i)
            s.append(char((n >> (8 * i)) & 0xFF));
        return s + data;
    };
    // The trailer is 512 zeros and cleartomark, as a Type 1 font ends.
    const QByteArray pfb = segment(1, font->cleartext) + segment(2, font->encrypted) +
                           segment(1, QByteArray(512, '0') + "cleartomark\n") +
                           QByteArray("\x80\x03", 2);
    const auto again = parseType1Font(pfb);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cleartext, font->cleartext);
    EXPECT_EQ(again->encrypted, font->encrypted);
    EXPECT_EQ(again->fontName, font->fontName);

    // The same font as text with the encrypted part in hexadecimal.
    const QByteArray pfa =
        font->cleartext + font->encrypted.toHex() + "\n" + QByteArray(512, '0') + "\ncleartomark\n";
    const auto hex = parseType1Font(pfa);
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->cleartext, font->cleartext);
    EXPECT_EQ(hex->encrypted, font->encrypted);

    // After eexec, "zz" is neither hex nor binary font data, so parsing fails.
    EXPECT_FALSE(parseType1Font("%!PS-AdobeFont-1.0: X\n/FontName /X def\ncurrentfile eexec\nzz"));
    EXPECT_FALSE(parseType1Font("not a font"));
    StampFontProgram m;
    // AFM keys are read line by line. CapHeight "x" does not parse, so it keeps its default of
    // 718.
    readAfmMetrics("FontBBox -1 -2 3 4\nAscender 700\nDescender -200\nCapHeight x\n", m);
    EXPECT_EQ(m.bbox, (std::array<int, 4>{-1, -2, 3, 4}));
    EXPECT_EQ(m.ascent, 700);
    EXPECT_EQ(m.descent, -200);
    EXPECT_EQ(m.capHeight, 718) << "a value that does not read keeps the default";
}

TEST(StampFont, SubsetKeepsTheGlyphsTheTextUses)
{
    const auto& font = stampFont();
    if (!font)
        GTEST_SKIP() << "no Nimbus Sans on this machine (Ghostscript's fonts)";
    QByteArray charSet;
    // The subset is built from the glyphs of the given WinAnsi bytes, and the kept glyph names are
    // written to charSet.
    const auto subset = subsetType1Font(*font, winAnsiBytes("JOÃO ç"), &charSet);
    ASSERT_TRUE(subset);
    EXPECT_EQ(subset->cleartext, font->cleartext);
    // The subset keeps only a few glyphs, so its encrypted part must shrink to under a third.
    EXPECT_LT(subset->encrypted.size(), font->encrypted.size() / 3);
    const QByteArray plain = eexecStart(subset->encrypted, int(subset->encrypted.size()));
    // Besides the glyphs the text names, /tilde and /cedilla must survive too, as must /.notdef,
    // which every font needs.
    for (const char* glyph :
         {"/J ", "/O ", "/Atilde ", "/ccedilla ", "/space ", "/.notdef ", "/tilde ", "/cedilla "})
        EXPECT_TRUE(plain.contains(glyph)) << glyph;
    EXPECT_FALSE(plain.contains("/B ")) << "a glyph the text does not use";
    // charSet lists each name with a leading '/' and leaves out .notdef, so the dictionary count
    // is its '/' count plus one.
    const int kept = int(charSet.count('/')) + 1; // .notdef is not listed
    EXPECT_TRUE(plain.contains("/CharStrings " + QByteArray::number(kept) + " dict"))
        << charSet.toStdString();
    EXPECT_TRUE(charSet.contains("/Atilde"));
    EXPECT_FALSE(charSet.contains(".notdef"));
    // The private part after the glyphs is kept whole.
    EXPECT_TRUE(plain.contains("closefile"));
    // WinAnsi 0xC3 is Atilde, and 0x81 has no glyph, so it returns null.
    EXPECT_EQ(QByteArray(winAnsiGlyphName(0xC3)), "Atilde");
    EXPECT_EQ(winAnsiGlyphName(0x81), nullptr);
}
