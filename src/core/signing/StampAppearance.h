#pragma once
// The visible stamp of a signature: where it goes on the page as the reader sees it, and the
// drawing of its appearance stream (the text lines in Helvetica with WinAnsiEncoding, so
// accented Latin text prints right without an embedded font, and the image beside them: the
// built-in green check mark drawn as vector graphics, or a JPEG).

#include "core/signing/StampOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// ---- Text ----

// A number as PDF content text: at most four decimals, no trailing zeros, "0" for what
// rounds to nothing.
QByteArray pdfNumber(double v);

// The WinAnsiEncoding byte of each character of `text`; characters the encoding lacks become
// "?".
QByteArray winAnsiBytes(const QString& text);

// Width of `bytes` (WinAnsiEncoding) in Helvetica at 1 point, in points.
double helveticaWidth(const QByteArray& bytes);

// The advance width of WinAnsiEncoding code `code` in Helvetica (and in Nimbus Sans, which has
// the same metrics), in 1/1000 em; 0 below 32 and for codes the encoding leaves unused.
int helveticaCharWidth(int code);

// A PDF date for /M: "D:YYYYMMDDHHmmSS+hh'mm'" (or "Z") in the time zone of `when`.
QByteArray pdfDate(const QDateTime& when);

// The stamp's date and time: "dd/mm/aaaa hh:mm:ss" followed by a blank and the offset from
// UTC ("-03:00").
QString stampDateTime(const QDateTime& when);

// Replaces the placeholders cert_cn, current_dt and cert_serial_hex in a stamp line.
QString fillStampLine(QString line, const QString& commonName, const QString& dateTime,
                      const QString& serialHex);

// ---- Placement ----

enum class StampImage
{
    None,
    CheckMark, // "green-check-green-circle"
    Jpeg,      // "custom-jpg"
};

struct StampPlacement
{
    QRectF rect;                                    // the widget's /Rect, in default user space
    std::array<double, 6> matrix{1, 0, 0, 1, 0, 0}; // the appearance's /Matrix
    double scale = 1.0; // the box was shrunk by this factor to fit the page
};

// Places a box of `width` x `height` points on a page with media box `mediaBox`, crop box
// `cropBox` (empty: the media box) and /Rotate `rotate` (any multiple of 90, negative too) so
// that, as the reader sees the page, the box stands upright against the edge `vertical` at
// `marginY` and at `horizontal` with `marginX`. The visible area is the crop box clipped to the
// media box. A box larger than the visible area less its margins (on both sides) is shrunk,
// keeping its proportions, to fit; on a page so small that the margins would leave less than
// half of it, each margin shrinks to a quarter of the page's side.
StampPlacement placeStamp(const QRectF& mediaBox, const QRectF& cropBox, int rotate, double width,
                          double height, StampVertical vertical, StampHorizontal horizontal,
                          double marginX = 0, double marginY = 0);

// ---- Drawing ----

struct StampDrawingRequest
{
    double width = 216; // the appearance's box, upright
    double height = 72;
    QStringList lines; // already filled in
    StampImage image = StampImage::None;
    int jpegWidth = 0; // pixels, for keeping the JPEG's proportions
    int jpegHeight = 0;
    bool imageLeft = true;
    int opacityPercent = 100; // of the image, 0 to 100
};

struct StampDrawing
{
    QByteArray content;  // the appearance stream's operators
    double fontSize = 0; // the size the lines were set in
    // Resource names the content uses: /F1 (the font), /Im1 (the JPEG), /GS1 (the opacity).
    bool usesFont = false;
    bool usesJpeg = false;
    bool usesOpacity = false;
};

// Draws the stamp: the image in a square of the box's height at the chosen side (the JPEG
// centred in it with its proportions), the lines in the rest of the box, left-aligned, at the
// largest size at which every line fits (never above 12 points).
StampDrawing drawStamp(const StampDrawingRequest& request);

// The size and colour components of a JPEG, from its frame header.
struct JpegInfo
{
    int width = 0;
    int height = 0;
    int components = 0;     // 1 gray, 3 RGB (YCbCr), 4 CMYK
    bool adobeCmyk = false; // an Adobe APP14 marker: CMYK stored inverted
};

// Reads the frame header of a baseline, extended or progressive JPEG (8 bits per sample).
// Nothing for anything else (not a JPEG, 12-bit, lossless, arithmetic coded, truncated).
std::optional<JpegInfo> readJpegInfo(const QByteArray& data);
