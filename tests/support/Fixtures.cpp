/*
 * Test helpers that write files and run external tools. writeFile creates the parent folders and
 * writes the bytes, and makePdf builds a minimal PDF by hand with a classic cross-reference table.
 * The remaining helpers run qpdf, pdfinfo, pdftotext and zip through runTool and read back their
 * exit codes or output. Failures in the file-writing helpers are reported through gtest
 * assertions, not return values.
 */
#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>

namespace fixtures {

void writeFile(const QString& path, const QByteArray& data)
{
    // Creates the parent folders, so deeply nested targets such as the long-path test's file can
    // be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // A failed ASSERT here returns only from this helper, and the caller keeps running after the
    // failure is recorded.
    ASSERT_EQ(f.write(data), data.size());
}

void makePdf(const QString& path, int pages, const QString& label, int paddingPerPage)
{
    // Objects: 1 catalog, 2 pages, 3 font, then per page: page, content stream[, padding].
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    // Each page uses two objects, or three with padding, so page i is object 4 + i*perPage. With
    // padding, page 2 (i = 1) is object 7, its content 8 and its image 9.
    const int perPage = paddingPerPage > 0 ? 3 : 2;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(4 + i * perPage) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < pages; ++i) {
        const int pageObj = 4 + i * perPage;
        QByteArray xobj;
        if (paddingPerPage > 0)
            xobj = " /XObject << /Pad " + QByteArray::number(pageObj + 2) + " 0 R >>";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << "
                   "/F1 3 0 R >>" +
                       xobj + " >> /Contents " + QByteArray::number(pageObj + 1) + " 0 R >>";
        const QByteArray text =
            "BT /F1 24 Tf 72 720 Td (" + label.toLatin1() + " pagina " + QByteArray::number(i + 1) +
            ") Tj ET" +
            (paddingPerPage > 0 ? QByteArray(" q 10 0 0 10 72 72 cm /Pad Do Q") : QByteArray());
        objects << "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text +
                       "\nendstream";
        if (paddingPerPage > 0) {
            // A 1-bit image of random bytes: Ghostscript cannot shrink it much.
            QByteArray noise(paddingPerPage, Qt::Uninitialized);
            for (auto& c : noise)
                c = char(rng->bounded(256));
            // The image is about square: 1000 bytes give side = 89 (√8000 ≈ 89.4), rowBytes = 12
            // and rows = 83, so 996 of the 1000 bytes are drawn while /Length states all 1000.
            const int side = int(std::sqrt(double(paddingPerPage) * 8));
            const int rowBytes = (side + 7) / 8;
            const int rows = paddingPerPage / rowBytes;
            objects << "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(side) +
                           " /Height " + QByteArray::number(rows) +
                           " /ColorSpace /DeviceGray /BitsPerComponent 1 /Length " +
                           QByteArray::number(noise.size()) + " >>\nstream\n" + noise +
                           "\nendstream";
        }
    }
    // The PDF header, followed by the usual comment line of high bytes.
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Each offset is taken before its object is appended, which is the byte position its xref
    // entry needs. Objects are numbered from 1 in list order.
    QList<qint64> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qint64 xref = pdf.size();
    // Entry 0 heads the free list. Each offset is padded to 10 digits so every entry keeps the
    // fixed 20-byte form.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    writeFile(path, pdf);
}

void makeLockedPdf(const QString& plain, const QString& locked, const QString& userPassword)
{
    // 256-bit encryption; the owner password is the user password with "-dono" appended.
    const auto r = runTool(
        "qpdf", {"--encrypt", userPassword, userPassword + "-dono", "256", "--", plain, locked});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

void makeTruncatedPdf(const QString& source, const QString& target, qint64 bytes)
{
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Copies at most `bytes` bytes, and fewer if the source is shorter.
    writeFile(target, f.read(bytes));
}

ToolResult runTool(const QString& program, const QStringList& args, const QByteArray& stdinData,
                   const QStringList& extraEnv)
{
    QProcess p;
    if (!extraEnv.isEmpty()) {
        auto env = QProcessEnvironment::systemEnvironment();
        for (const auto& kv : extraEnv) {
            // Each entry is split at its first '=', so a value may itself contain '='.
            const int eq = kv.indexOf('=');
            env.insert(kv.left(eq), kv.mid(eq + 1));
        }
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    ToolResult r;
    // When the program cannot start, only err is set.
    if (!p.waitForStarted(10000)) {
        r.err = "cannot start " + program;
        return r;
    }
    if (!stdinData.isEmpty())
        p.write(stdinData);
    // Stdin is closed even when nothing was written, so a tool that reads it sees the end of
    // input.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // A crash or other abnormal exit is reported as −1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

int pdfinfoPages(const QString& path, const QString& password)
{
    QStringList args;
    if (!password.isEmpty())
        args << "-upw" << password;
    args << path;
    const auto r = runTool("pdfinfo", args);
    if (r.exitCode != 0)
        return -1;
    // Returns the number on pdfinfo's "Pages:" line, or −1 when the tool fails or prints no such
    // line.
    for (const auto& line : r.out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString pdfText(const QString& path, int page, const QString& password)
{
    QStringList args;
    // A page above zero limits extraction to that page; zero or less extracts all pages. The "-"
    // argument sends the text to stdout.
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    if (!password.isEmpty())
        args << "-upw" << password;
    args << path << "-";
    return runTool("pdftotext", args).out;
}

bool qpdfCheck(const QString& path, const QString& password)
{
    QStringList args{"--check"};
    if (!password.isEmpty())
        args << ("--password=" + password);
    args << path;
    const int code = runTool("qpdf", args).exitCode;
    return code == 0 || code == 3; // 3: warnings only
}

QString binPath(const QString& name)
{
    return QStringLiteral(ZOLVANE_BIN_DIR) + "/" + name;
}

void makeZip(const QString& zip, const QStringList& files, const QStringList& options)
{
    // The old archive is removed first, because zip adds to an existing archive. -j drops folder
    // paths and -X leaves out extra file attributes.
    QFile::remove(zip);
    const ToolResult r = runTool(QStringLiteral("zip"), QStringList{"-q", "-j", "-X"} + options +
                                                            QStringList{zip} + files);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
}

} // namespace fixtures
