// The signing layer's document object end to end with a real SoftHSM2 token: outputs judged by
// pdfsig, qpdf --check and by reading the PDF structure back with qpdf.

#include "Fixtures.h"
#include "TestToken.h"
#include "TsaServer.h"
#include "core/pdf/PdfRevisions.h"
#include "core/signing/SigningDocument.h"
#include "core/signing/StampFont.h"
#include "core/signing/StampOptions.h"
#include "core/token/TokenCertificate.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

using namespace fixtures;

namespace {

// qpdf --check with no warning at all.
bool qpdfClean(const QString& path)
{
    const auto r = runTool("qpdf", {"--check", path});
    return r.exitCode == 0;
}

struct Signer
{
    TestToken token;
    IssuedCertificate cert;
    Pkcs11Session session{TestToken::modulePath()};
    ScriptedPinPrompt prompt;
    std::unique_ptr<TokenCertificate> tc;

    explicit Signer(const TestCertificate& certificado = {})
    {
        cert = token.addCertificate(certificado);
        tc = std::make_unique<TokenCertificate>(session, &prompt);
        status = tc->loadFromSmartcard(cert.serialHex);
    }
    ~Signer() { tc.reset(); }
    TokenStatus status = TokenStatus::NoToken;
};

// An invisible signature.
StampOptions baseOptions()
{
    return StampOptions{};
}

// A stamp on page `page` ("first" or "last" of a document the tests know the size of), at
// `y`/`x`, `size` wide; `jpeg` set: the custom image.
StampOptions stampOptions(StampPage page, StampVertical y, StampHorizontal x, StampSize size,
                          bool jpeg = false, int opacity = 85)
{
    StampOptions o;
    o.show = true;
    o.page = page;
    o.vertical = y;
    o.horizontal = x;
    o.size = size;
    o.imageSide = StampImageSide::Left;
    o.opacityPercent = opacity;
    o.imagePath = jpeg ? QStringLiteral("carimbo.jpg") : QString();
    o.lines =
        QStringList{"Assinado digitalmente por: cert_cn", "Data e hora da assinatura: current_dt",
                    "Serial do certificado: cert_serial_hex", "Zolvane v 4.0"};
    return o;
}

bool sign(Signer& s, const QString& in, const QString& out, const StampOptions& o,
          const QByteArray& jpeg = {}, const QDateTime& when = {})
{
    SigningDocument doc;
    doc.setSigningTime(when);
    if (!doc.loadFile(in))
        return false;
    if (!jpeg.isEmpty() && !doc.setSignatureJpeg(jpeg))
        return false;
    if (!doc.setSigningCert(*s.tc))
        return false;
    const bool ok = doc.signPdf(o, out);
    if (!ok)
        ADD_FAILURE() << doc.lastError().toStdString();
    return ok;
}

} // namespace

using enum StampPage;
using enum StampVertical;
using enum StampHorizontal;
using enum StampSize;

TEST(SigningDocument, InvisibleSignatureIsValidAndKeepsTheInput)
{
    Signer s;
    ASSERT_EQ(s.status, TokenStatus::Ok);
    QTemporaryDir dir;
    const QString in = dir.filePath("entrada.pdf");
    makePdf(in, 3);
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    f.close();

    const QString out = dir.filePath("entrada-Assinado.pdf");
    ASSERT_TRUE(sign(s, in, out, baseOptions()));
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    EXPECT_TRUE(qpdfClean(out));
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_TRUE(o.readAll().startsWith(original)) << "an incremental update after the input";
    QFile again(in);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), original) << "the input is never changed";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file left behind";
}

TEST(SigningDocument, VisibleStampSignatureIsValid)
{
    Signer s;
    ASSERT_EQ(s.status, TokenStatus::Ok);
    QTemporaryDir dir;
    const QString in = dir.filePath("a.pdf");
    makePdf(in, 2);
    const QString out = dir.filePath("a-Assinado.pdf");
    const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 3), QTimeZone(-3 * 3600));
    ASSERT_TRUE(sign(s, in, out, stampOptions(Last, Bottom, Right, Medium), {}, when));
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    EXPECT_TRUE(qpdfClean(out));
    // The four lines with the placeholders replaced: name, time with its offset, serial.
    const QString text = pdfText(out, 2);
    for (const QString& line :
         QStringList{"Assinado digitalmente por: JOÃO DA SILVA",
                     "Data e hora da assinatura: 07/03/2025 09:05:03 -03:00",
                     "Serial do certificado: " + s.cert.serialHex, "Zolvane v 4.0"})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    // /M and /Name of the signature dictionary.
    const auto r = runTool("pdfsig", {out});
    EXPECT_TRUE(r.out.contains("Signing Time: Mar 07 2025 12:05:03") ||
                r.out.contains("Signing Time: Mar 07 2025 09:05:03"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Signer Certificate Common Name: JOÃO DA SILVA"));
    // The text's font travels with the file when the machine has it.
    if (stampFont()) {
        QPDF pdf;
        pdf.processFile(out.toUtf8().constData());
        auto fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
        auto ap = fields.getArrayItem(0).getKey("/AP").getKey("/N");
        auto f1 = ap.getDict().getKey("/Resources").getKey("/Font").getKey("/F1");
        EXPECT_TRUE(f1.getKey("/FontDescriptor").getKey("/FontFile").isStream());
        EXPECT_EQ(f1.getKey("/Widths").getArrayNItems(), 224);
    }
}

namespace {

// Variants of one input, each made by a real tool or by editing bytes the way damaged files
// come: the signature must be valid and the file clean whatever the input's structure.
QString makeVariant(const QString& kind, const QString& dir)
{
    const QString base = dir + "/base.pdf";
    makePdf(base, 2, "Variante");
    const QString out = dir + "/" + kind + ".pdf";
    auto qpdf = [&](QStringList args) {
        args << base << out;
        const auto r = runTool("qpdf", args);
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3)
            << kind.toStdString() << r.err.toStdString();
    };
    if (kind == "object-streams")
        qpdf({"--object-streams=generate"});
    else if (kind == "linearized")
        qpdf({"--linearize", "--object-streams=generate"});
    else if (kind == "aes256-owner")
        qpdf({"--encrypt", "", "dono", "256", "--"});
    else if (kind == "aes128-owner")
        qpdf({"--encrypt", "", "dono", "128", "--use-aes=y", "--"});
    else if (kind == "rc4-128-owner")
        qpdf({"--allow-weak-crypto", "--encrypt", "", "dono", "128", "--use-aes=n", "--"});
    else if (kind == "rc4-40-owner")
        qpdf({"--allow-weak-crypto", "--encrypt", "", "dono", "40", "--"});
    else {
        QFile f(base);
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        if (kind == "no-final-eol") {
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
        } else if (kind == "wrong-startxref") {
            const qsizetype k = bytes.lastIndexOf("startxref");
            bytes = bytes.left(k) + "startxref\n12\n%%EOF\n";
        } else if (kind == "form-and-annots-indirect") {
            // A catalog whose form, field list and page annotations are separate objects (with
            // strings in them), and a second revision already appended.
            bytes.replace("<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Catalog /Pages 2 0 R /AcroForm 90 0 R >>");
            const qsizetype xref = bytes.lastIndexOf("\nxref\n") + 1;
            QByteArray extra = "90 0 obj\n<< /Fields 91 0 R /DA (/Helv 0 Tf 0 g) >>\nendobj\n"
                               "91 0 obj\n[]\nendobj\n";
            const qsizetype at = xref;
            bytes.insert(at, extra);
            // Rebuild the classic table for the shifted offsets.
            QList<qint64> offsets;
            QByteArray rebuilt = bytes.left(bytes.indexOf("\nxref\n") + 1);
            QRegularExpression objRe("(?m)^(\\d+) 0 obj");
            auto it = objRe.globalMatch(QString::fromLatin1(rebuilt));
            QMap<int, qint64> where;
            while (it.hasNext()) {
                const auto m = it.next();
                where[m.captured(1).toInt()] = m.capturedStart();
            }
            const qint64 xrefAt = rebuilt.size();
            rebuilt += "xref\n0 1\n0000000000 65535 f \n";
            for (auto w = where.begin(); w != where.end(); ++w)
                rebuilt += QByteArray::number(w.key()) + " 1\n" +
                           QByteArray::number(w.value()).rightJustified(10, '0') + " 00000 n \n";
            rebuilt += "trailer\n<< /Size 92 /Root 1 0 R >>\nstartxref\n" +
                       QByteArray::number(xrefAt) + "\n%%EOF\n";
            bytes = rebuilt;
        }
        writeFile(out, bytes);
    }
    return out;
}

} // namespace

TEST(SigningDocument, ValidOnInputsOfEveryStructure)
{
    Signer s;
    ASSERT_EQ(s.status, TokenStatus::Ok);
    for (const QString kind :
         {"object-streams", "linearized", "aes256-owner", "aes128-owner", "rc4-128-owner",
          "rc4-40-owner", "no-final-eol", "wrong-startxref", "form-and-annots-indirect"}) {
        SCOPED_TRACE(kind.toStdString());
        QTemporaryDir dir;
        const QString in = makeVariant(kind, dir.path());
        const QString out = dir.filePath("assinado.pdf");
        ASSERT_TRUE(sign(s, in, out, stampOptions(Last, Top, Left, Small)));
        EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
        const auto r = runTool("qpdf", {"--check", out});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(pdfText(out, 2).contains("JOÃO DA SILVA")) << pdfText(out, 2).toStdString();
        EXPECT_TRUE(pdfText(out, 1).contains("Variante pagina 1"));
        // Ghostscript, which the other jobs run on signed files, reads it without a word.
        const auto gs =
            runTool("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage", out});
        EXPECT_EQ(gs.exitCode, 0);
        EXPECT_EQ(gs.out + gs.err, QString()) << "Ghostscript complains";
        // Poppler lists the stamp's font without complaint, embedded as a subset.
        const auto fonts = runTool("pdffonts", {out});
        EXPECT_EQ(fonts.err, QString());
        if (stampFont()) {
            const QRegularExpression embedded("[A-Z]{6}\\+" + stampFont()->fontName +
                                              "\\s+Type 1\\s+WinAnsi\\s+yes\\s+yes");
            EXPECT_TRUE(fonts.out.contains(embedded)) << fonts.out.toStdString();
        }
        // The update's cross-reference section has the kind of the input's last one.
        const auto inXref = lastStartXref(in), outXref = lastStartXref(out);
        ASSERT_TRUE(outXref);
        if (inXref) {
            EXPECT_EQ(xrefSectionIsStream(out, *outXref), xrefSectionIsStream(in, *inXref));
        }
    }
}

namespace {

// The newest signature field of `path`, read with qpdf: its widget's /Rect, its page number
// (from 1), its appearance stream.
struct Widget
{
    QRectF rect;
    int page = 0;
    QPDFObjectHandle appearance;
};

Widget lastWidget(QPDF& pdf, const QString& path)
{
    pdf.processFile(path.toUtf8().constData());
    Widget w;
    auto fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    auto f = fields.getArrayItem(fields.getArrayNItems() - 1);
    const auto r = f.getKey("/Rect").getArrayAsRectangle();
    w.rect = QRectF(QPointF(r.llx, r.lly), QPointF(r.urx, r.ury));
    const auto& pages = pdf.getAllPages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].getObjGen() == f.getKey("/P").getObjGen())
            w.page = int(i) + 1;
    if (f.hasKey("/AP"))
        w.appearance = f.getKey("/AP").getKey("/N");
    return w;
}

// The stamp as poppler renders the page at 50 dpi for the reader: the box of dark or green
// pixels in the strip along the chosen edge (the 432-point stamp's side of the page and its
// margin, 120 points deep), and where its green pixels are.
struct StampSeen
{
    QSize pageSize;
    QRect ink;
    double greenCentreX = -1;
};

StampSeen stampAsRendered(const QString& pdf, bool bottomRight, const QString& scratch)
{
    StampSeen seen;
    const QString png = scratch + "/render";
    runTool("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, png});
    const QImage img(png + ".png");
    if (img.isNull())
        return seen;
    seen.pageSize = img.size();
    const int strip = 120 * 50 / 72, span = 472 * 50 / 72;
    const int y0 = bottomRight ? img.height() - strip : 0;
    const int x0 = bottomRight ? img.width() - span : 0;
    double gx = 0;
    int greens = 0;
    for (int y = std::max(0, y0); y < std::min(img.height(), y0 + strip); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x0 + span); ++x) {
            const QColor c = img.pixelColor(x, y);
            const bool green = c.green() > c.red() + 50 && c.green() > c.blue() + 50;
            if (green) {
                gx += x;
                ++greens;
            }
            if (green || c.lightness() < 160)
                seen.ink = seen.ink.united(QRect(x, y, 1, 1));
        }
    if (greens > 0)
        seen.greenCentreX = gx / greens;
    return seen;
}

} // namespace

TEST(SigningDocument, WidgetPlacementPageAndSize)
{
    Signer s;
    ASSERT_EQ(s.status, TokenStatus::Ok);
    QTemporaryDir dir;
    const QString in = dir.filePath("a.pdf");
    makePdf(in, 3);
    const double m = StampOptions::kMarginPoints;
    const struct
    {
        StampPage choice;
        int page;
        StampVertical y;
        StampHorizontal x;
        StampSize size;
        QRectF rect;
    } cases[] = {
        // 10 mm (28.35 points) from the page's edges, where printers print.
        {First, 1, Top, Left, Small, QRectF(QPointF(m, 842 - m - 72), QPointF(m + 216, 842 - m))},
        {Last, 3, Bottom, Middle, Medium, QRectF(QPointF(81.5, m), QPointF(513.5, m + 72))},
        {Last, 3, Bottom, Right, Small,
         QRectF(QPointF(595 - m - 216, m), QPointF(595 - m, m + 72))},
        // Too wide for A4 between the margins: shrunk to fit them.
        {First, 1, Top, Right, Large,
         QRectF(QPointF(m, 842 - m - 72 * (595 - 2 * m) / 648), QPointF(595 - m, 842 - m))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rect.left());
        const QString out = dir.filePath("out.pdf");
        ASSERT_TRUE(sign(s, in, out, stampOptions(c.choice, c.y, c.x, c.size)));
        QPDF pdf;
        Widget w = lastWidget(pdf, out);
        EXPECT_EQ(w.page, c.page);
        EXPECT_NEAR(w.rect.left(), c.rect.left(), 0.01);
        EXPECT_NEAR(w.rect.top(), c.rect.top(), 0.01);
        EXPECT_NEAR(w.rect.right(), c.rect.right(), 0.01);
        EXPECT_NEAR(w.rect.bottom(), c.rect.bottom(), 0.01);
        // The appearance keeps the stamp's own size; the reader scales it into the rectangle.
        const auto bbox = w.appearance.getDict().getKey("/BBox").getArrayAsRectangle();
        EXPECT_DOUBLE_EQ(bbox.urx, 216 * int(c.size));
        EXPECT_DOUBLE_EQ(bbox.ury, 72);
        EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    }

    // No stamp: an empty rectangle on the first page, with an empty appearance.
    const QString out = dir.filePath("invisivel.pdf");
    ASSERT_TRUE(sign(s, in, out, baseOptions()));
    QPDF pdf;
    Widget w = lastWidget(pdf, out);
    EXPECT_EQ(w.page, 1);
    EXPECT_TRUE(w.rect.isNull());
    ASSERT_TRUE(w.appearance.isStream());
    EXPECT_TRUE(w.appearance.getRawStreamData()->getSize() == 0);
}

TEST(SigningDocument, StampStandsUprightOnRotatedAndCroppedPages)
{
    Signer s;
    ASSERT_EQ(s.status, TokenStatus::Ok);
    QTemporaryDir dir;
    const QString base = dir.filePath("base.pdf");
    makePdf(base, 1);
    for (const QString rotation : {"0", "90", "180", "270"}) {
        for (const QString corner : {"bottom-right", "top-left"}) {
            SCOPED_TRACE((rotation + " " + corner).toStdString());
            const QString in = dir.filePath("r" + rotation + ".pdf");
            auto r = runTool("qpdf", {base, in, "--rotate=+" + rotation + ":1"});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QString out = dir.filePath("r" + rotation + "-" + corner + ".pdf");
            const bool bottomRight = corner == "bottom-right";
            ASSERT_TRUE(sign(s, in, out,
                             stampOptions(First, bottomRight ? Bottom : Top,
                                          bottomRight ? Right : Left, Medium)));
            EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
            // The page as poppler shows it to the reader: the stamp's ink in the chosen corner,
            // wider than high (upright), with its green check mark at its left end.
            const StampSeen seen = stampAsRendered(out, bottomRight, dir.path());
            const bool sideways = rotation == "90" || rotation == "270";
            EXPECT_EQ(seen.pageSize, sideways ? QSize(585, 414) : QSize(414, 585));
            ASSERT_FALSE(seen.ink.isEmpty()) << "the stamp shows";
            EXPECT_GT(seen.ink.width(), 4 * seen.ink.height()) << "upright";
            // 10 mm from the edges the reader sees (about 20 pixels at 50 dpi), where a
            // printer prints.
            const int margin = qRound(StampOptions::kMarginPoints * 50 / 72);
            if (bottomRight) {
                // The box ends at the margin before the page's right edge; its image (left)
                // starts 432 points before that, and the text may end short of the box.
                EXPECT_NEAR(seen.ink.left(), seen.pageSize.width() - margin - 432 * 50 / 72, 4);
                EXPECT_NEAR(seen.ink.bottom(), seen.pageSize.height() - margin, 4);
            } else {
                EXPECT_NEAR(seen.ink.left(), margin, 4);
                EXPECT_NEAR(seen.ink.top(), margin, 4);
            }
            EXPECT_LT(seen.greenCentreX, seen.ink.left() + seen.ink.width() / 5)
                << "the image at the left of the text, as asked";
        }
    }

    // A crop box: the stamp sits inside the part of the page that shows.
    const QString cropped = dir.filePath("crop.pdf");
    QFile f(base);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    bytes.replace("/MediaBox [0 0 595 842]", "/MediaBox [0 0 595 842] /CropBox [50 60 545 800]");
    writeFile(dir.filePath("crop-src.pdf"), bytes);
    auto r = runTool("qpdf", {dir.filePath("crop-src.pdf"), cropped});
    ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 3) << r.err.toStdString();
    const QString out = dir.filePath("crop-assinado.pdf");
    ASSERT_TRUE(sign(s, cropped, out, stampOptions(First, Bottom, Right, Small)));
    QPDF pdf;
    Widget w = lastWidget(pdf, out);
    EXPECT_NEAR(w.rect.right(), 545 - StampOptions::kMarginPoints, 0.01);
    EXPECT_NEAR(w.rect.top(), 60 + StampOptions::kMarginPoints, 0.01);
}

TEST(SigningDocument, JpegStampIsEmbeddedAsItIsWithItsOpacity)
{
    Signer s;
    ASSERT_EQ(s.status, TokenStatus::Ok);
    QTemporaryDir dir;
    const QString in = dir.filePath("a.pdf");
    makePdf(in, 1);
    const QString jpg = dir.filePath("carimbo.jpg");
    ASSERT_EQ(runTool("convert", {"-size", "120x60", "gradient:red-blue", "-quality", "80", jpg})
                  .exitCode,
              0);
    QFile jf(jpg);
    ASSERT_TRUE(jf.open(QIODevice::ReadOnly));
    const QByteArray jpeg = jf.readAll();

    const QString out = dir.filePath("assinado.pdf");
    ASSERT_TRUE(sign(s, in, out, stampOptions(First, Bottom, Left, Medium, true, 40), jpeg));
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    QPDF pdf;
    Widget w = lastWidget(pdf, out);
    auto res = w.appearance.getDict().getKey("/Resources");
    auto image = res.getKey("/XObject").getKey("/Im1");
    ASSERT_TRUE(image.isStream());
    EXPECT_TRUE(image.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode"));
    EXPECT_EQ(image.getDict().getKey("/Width").getIntValue(), 120);
    EXPECT_EQ(image.getDict().getKey("/Height").getIntValue(), 60);
    const auto raw = image.getRawStreamData();
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char*>(raw->getBuffer()), qsizetype(raw->getSize())),
        jpeg)
        << "the JPEG's own bytes, not re-encoded";
    EXPECT_DOUBLE_EQ(res.getKey("/ExtGState").getKey("/GS1").getKey("/ca").getNumericValue(), 0.4);
    const auto content = w.appearance.getStreamData();
    const QByteArray c(reinterpret_cast<const char*>(content->getBuffer()),
                       qsizetype(content->getSize()));
    EXPECT_TRUE(c.contains("/GS1 gs"));
    EXPECT_TRUE(c.contains("/Im1 Do"));

    // Not a JPEG: refused before anything is signed.
    SigningDocument doc;
    ASSERT_TRUE(doc.loadFile(in));
    EXPECT_FALSE(doc.setSignatureJpeg("GIF89a..."));
    // A header that claims 65500 x 65500 pixels over the data of 120 x 60: refused too.
    QByteArray lying = jpeg;
    const qsizetype sof = lying.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    lying.replace(sof + 5, 4, QByteArray("\xFF\xDC\xFF\xDC", 4));
    EXPECT_FALSE(doc.setSignatureJpeg(lying));
    EXPECT_TRUE(doc.setSignatureJpeg(jpeg));
}

TEST(SigningDocument, SignaturesOfAnotherSignerStayValidBothWays)
{
    Signer s;
    ASSERT_EQ(s.status, TokenStatus::Ok);
    QTemporaryDir dir;
    // An independent signer: poppler's own, with a key in an NSS database.
    const QString nss = "sql:" + dir.filePath("nss");
    QDir().mkpath(dir.filePath("nss"));
    ASSERT_EQ(runTool("certutil", {"-N", "-d", nss, "--empty-password"}).exitCode, 0);
    const QString p12 = dir.filePath("outro.p12");
    auto r =
        runTool("openssl", {"pkcs12", "-export", "-inkey", s.cert.keyPath, "-in", s.cert.certPath,
                            "-name", "outro", "-passout", "pass:", "-out", p12});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(runTool("pk12util", {"-i", p12, "-d", nss, "-W", ""}).exitCode, 0);

    const QString in = dir.filePath("a.pdf");
    makePdf(in, 2);
    // Theirs first, then ours.
    const QString theirs = dir.filePath("deles.pdf");
    r = runTool("pdfsig", {"-add-signature", "-nssdir", nss, "-nick", "outro", in, theirs});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString both = dir.filePath("deles-nossa.pdf");
    ASSERT_TRUE(sign(s, theirs, both, stampOptions(Last, Bottom, Right, Small)));
    EXPECT_EQ(pdfsigVerdicts(both), (QStringList{"Signature is Valid.", "Signature is Valid."}));
    EXPECT_EQ(runTool("qpdf", {"--check", both}).exitCode, 0);

    // Ours first, then theirs on top of our update.
    const QString ours = dir.filePath("nossa.pdf");
    ASSERT_TRUE(sign(s, in, ours, stampOptions(First, Top, Left, Medium)));
    const QString after = dir.filePath("nossa-deles.pdf");
    r = runTool("pdfsig", {"-add-signature", "-nssdir", nss, "-nick", "outro", ours, after});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(pdfsigVerdicts(after), (QStringList{"Signature is Valid.", "Signature is Valid."}));
}

TEST(SigningDocument, EllipticCurveKeysSignToo)
{
    TestCertificate ec;
    ec.bits = 0;
    Signer s(ec);
    ASSERT_EQ(s.status, TokenStatus::Ok) << tokenStatusName(s.status);
    ASSERT_EQ(EVP_PKEY_get_base_id(s.tc->privateKey()), EVP_PKEY_EC);
    QTemporaryDir dir;
    const QString in = dir.filePath("a.pdf");
    makePdf(in, 1);
    const QString out = dir.filePath("ec.pdf");
    ASSERT_TRUE(sign(s, in, out, stampOptions(First, Bottom, Left, Small)));
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
}

TEST(SigningDocument, ATimeStampLargerThanItsRoomIsSignedAgainWithMoreNeverCut)
{
    Signer s;
    ASSERT_EQ(s.status, TokenStatus::Ok);
    TsaServer server;
    ASSERT_TRUE(server.ok());
    QTemporaryDir dir;
    const QString in = dir.filePath("in.pdf"), out = dir.filePath("out.pdf");
    makePdf(in, 1);
    SigningDocument doc;
    ASSERT_TRUE(doc.loadFile(in));
    ASSERT_TRUE(doc.setSigningCert(*s.tc));
    // No room kept for the token: the first value does not fit.
    doc.setTimestampRoom(0);
    const TimestampOptions stamp{QUrl(server.url())};
    ASSERT_TRUE(doc.signPdf(baseOptions(), out, &stamp)) << doc.lastError().toStdString();
    EXPECT_GT(doc.timestampRoom(), 0);
    EXPECT_EQ(server.requests(), 2) << "the first token was dropped, not cut";
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    EXPECT_TRUE(qpdfClean(out));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"in.pdf", "out.pdf"}));
}
