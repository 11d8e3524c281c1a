#include "ImageFixtures.h"

#include "Fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fixtures {

void makeJpeg(const QString& path, int width, int height, const QString& pattern,
              const QStringList& extra)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList args{"-size", QStringLiteral("%1x%2").arg(width).arg(height), pattern};
    args << extra << ("jpeg:" + path);
    const auto r = runTool("convert", args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

void makePhotoPdf(const QString& path, int pages, int width, int height)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QString program;
    for (int i = 0; i < pages; ++i) {
        const QString jpg = tmp.filePath(QStringLiteral("foto%1.jpg").arg(i));
        makeJpeg(jpg, width, height, "plasma:fractal", {"-quality", "95"});
        program += " (" + jpg + ")  viewJPEG showpage ";
    }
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
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(' ');
        if (f.size() >= 6)
            out << QStringList{f[0], f[3], f[4], f[5]}.join(' ');
    }
    return out;
}

} // namespace fixtures
