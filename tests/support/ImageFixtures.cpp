/*
 * Builds image test inputs by running ImageMagick, Ghostscript and pdfimages through runTool, and
 * by editing JPEG bytes directly. makeJpeg is the base step. makePhotoPdf makes one JPEG per page
 * with it in a scratch folder and passes them to Ghostscript, while withExifOrientation rewrites
 * an existing JPEG to carry an orientation tag. Failures stop the current test through gtest
 * assertions.
 */
#include "ImageFixtures.h"

#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fixtures {

void makeJpeg(const QString& path, int width, int height, const QString& pattern,
              const QStringList& extra)
{
    // The output folder is created first, so paths inside new subfolders work.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList args{"-size", QStringLiteral("%1x%2").arg(width).arg(height), pattern};
    // The "jpeg:" prefix makes ImageMagick write JPEG whatever extension the path has.
    args << extra << ("jpeg:" + path);
    const auto r = runTool("convert", args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

void withExifOrientation(const QString& source, const QString& path, int orientation,
                         bool littleEndian)
{
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray jpeg = in.readAll();
    // The APP1 segment goes right after the two-byte start marker, so the source must begin with
    // it.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    QByteArray tiff;
    // put writes the low `bytes` bytes of v in the chosen order: put(42, 2) gives 2A 00 in Intel
    // order and 00 2A in Motorola order.
    const auto put = [&](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = littleEndian ? 8 * i : 8 * (bytes - 1 - i);
            tiff.append(char((v >> shift) & 0xFF));
        }
    };
    tiff.append(littleEndian ? "II" : "MM");
    put(42, 2);
    put(8, 4); // the first directory follows the header
    put(1, 2); // one entry: orientation, SHORT, count 1, the value left-aligned
    put(0x0112, 2);
    put(3, 2);
    put(1, 4);
    put(quint32(orientation), 2);
    put(0, 2);
    put(0, 4); // no next directory
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The length field counts itself and the body but not the FF E1 marker: an 8-byte header, a
    // 2-byte count, a 12-byte entry and a 4-byte link make 26 TIFF bytes, plus 6 gives 32, so the
    // field holds 34.
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF));
    writeFile(path, jpeg.left(2) + segment + body + jpeg.mid(2));
}

void makePhotoPdf(const QString& path, int pages, int width, int height)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QString program;
    for (int i = 0; i < pages; ++i) {
        const QString jpg = tmp.filePath(QStringLiteral("foto%1.jpg").arg(i));
        makeJpeg(jpg, width, height, "plasma:fractal", {"-quality", "95"});
        // Each page appends "(path) viewJPEG showpage" to the PostScript run after viewjpeg.ps, so
        // Ghostscript draws one JPEG per page.
        program += " (" + jpg + ")  viewJPEG showpage ";
    }
    // --permit-file-read opens the scratch folder to viewJPEG under -dSAFER, and
    // PassThroughJPEGImages keeps the JPEG data as it is instead of re-encoding it.
    const auto r = runTool("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER",
                                  "--permit-file-read=" + tmp.path() + "/", "-sPAPERSIZE=a4",
                                  "-sDEVICE=pdfwrite", "-dPassThroughJPEGImages=true",
                                  "-sOutputFile=" + path, "viewjpeg.ps", "-c", program, "-f"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
}

QStringList pdfImages(const QString& path)
{
    QStringList out;
    const auto r = runTool("pdfimages", {"-list", path});
    const QStringList lines = r.out.split('\n');
    // Starts at 2 to skip the heading and dashed lines of pdfimages -list; a failed run gives no
    // rows and so an empty list.
    for (int i = 2; i < lines.size(); ++i) {
        // simplified collapses runs of spaces; columns 0, 3, 4 and 5 are page, width, height and
        // color, and shorter lines are dropped.
        const QStringList f = lines[i].simplified().split(' ');
        if (f.size() >= 6)
            out << QStringList{f[0], f[3], f[4], f[5]}.join(' ');
    }
    return out;
}

} // namespace fixtures
