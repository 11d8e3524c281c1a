#pragma once
// JPEG images made by ImageMagick and image-heavy PDFs made from them, for the optimise,
// protect and images-to-PDF tests.

#include <QString>
#include <QStringList>

namespace fixtures {

// Writes a JPEG of `width` x `height` pixels with ImageMagick's `convert`; `pattern` is an
// ImageMagick source ("plasma:fractal", "gradient:red-blue", ...) and `extra` further options
// placed before the output ("-interlace", "JPEG", "-colorspace", "CMYK", ...).
void makeJpeg(const QString& path, int width, int height,
              const QString& pattern = QStringLiteral("plasma:fractal"),
              const QStringList& extra = {});

// Copies the JPEG `source` as `path` with an EXIF segment (APP1) right after its signature
// whose first image directory holds the orientation tag `orientation` (any value, 1 to 8 being
// the meaningful ones), written in Intel (`littleEndian`) or Motorola byte order.
void withExifOrientation(const QString& source, const QString& path, int orientation,
                         bool littleEndian = false);

// Writes a PDF of `pages` A4 pages, each showing a photograph-like JPEG of `width` x `height`
// pixels (high quality), through Ghostscript's viewjpeg.ps.
void makePhotoPdf(const QString& path, int pages, int width = 1600, int height = 1200);

// The images of a PDF as pdfimages lists them: one "page width height color" line per image.
QStringList pdfImages(const QString& path);

} // namespace fixtures
