// Images to PDF: the copies, the command text and vector, the JPEG checks, and real
// Ghostscript runs judged by poppler (pages, their images, in list order).

#include "Fixtures.h"
#include "ImageFixtures.h"
#include "RecordingHost.h"
#include "core/jobs/untConverterJPG.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace {

// One page of a PDF: its size and where its (single) image was painted: the matrix that maps
// the image's unit square onto the page, as the content stream builds it with q, Q and cm.
struct Placement
{
    // Page width and height in points, taken from the media box. For example, a box of 0 0 842 595
    // gives 842 x 595, a landscape A4.
    QSizeF page;
    // The transformation in force at the page's last Do. It stays the identity when the content
    // paints nothing.
    QTransform image;
};

// Opens the PDF with qpdf and decodes each page's content stream in page order. It replays only q,
// Q and cm on a matrix stack, so that Do can record where the image goes. Other operators just
// drop the operands gathered before them.
QList<Placement> placements(const QString& path)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    QList<Placement> out;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        Placement p;
        const auto box = page.getMediaBox().getArrayAsRectangle();
        p.page = QSizeF(box.urx - box.llx, box.ury - box.lly);
        Pl_Buffer buffer("content");
        page.pipeContents(&buffer);
        auto bytes = buffer.getBufferSharedPointer();
        // Latin-1 maps every byte to one character, so binary data in the stream cannot shift or
        // break the tokens around the operators.
        const QString content = QString::fromLatin1(
            reinterpret_cast<const char*>(bytes->getBuffer()), qsizetype(bytes->getSize()));
        QList<QTransform> stack;
        QTransform ctm;
        QList<double> operands;
        // simplified() turns every run of whitespace into one space, so split(' ') gives no empty
        // tokens between operators.
        for (const QString& token : content.simplified().split(' ')) {
            bool number = false;
            const double v = token.toDouble(&number);
            // Numbers are only gathered here; the next operator decides what they mean.
            if (number) {
                operands << v;
                continue;
            }
            // Q with an empty stack is ignored, and cm only counts with exactly six operands. Qt
            // maps points as row vectors, so new * ctm applies the new matrix first, as PDF's cm
            // does. For example, "q 300 0 0 400 100 200 cm /Im0 Do Q" records a transform that
            // takes the unit square to the rectangle from (100, 200) to (400, 600).
            if (token == "q")
                stack << ctm;
            else if (token == "Q" && !stack.isEmpty())
                ctm = stack.takeLast();
            else if (token == "cm" && operands.size() == 6)
                ctm = QTransform(operands[0], operands[1], operands[2], operands[3], operands[4],
                                 operands[5]) *
                      ctm;
            else if (token == "Do")
                p.image = ctm;
            // Every operator or name, handled or not, clears the operands, so a cm sees only the
            // six numbers written right before it.
            operands.clear();
        }
        out << p;
    }
    return out;
}

// The corner of `r` (page space, y up) called "TL", "TR", "BL" or "BR" as the page shows it.
QPointF corner(const QRectF& r, const QString& name)
{
    // In y-up page space QRectF::bottom() is the higher edge, so a name starting with T takes
    // bottom() and one starting with B takes top().
    return {name.endsWith('L') ? r.left() : r.right(), name.startsWith('T') ? r.bottom() : r.top()};
}

// validateFiles() objects only to an empty image list. validate() also wants a destination name,
// and a name of only whitespace counts as empty. A result that converts to false means the request
// is accepted.
TEST(ConverterJPGValidacao, Messages)
{
    const auto empty = ImagesRequest{}.validateFiles();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title, QString("Aviso"));
    EXPECT_EQ(empty->text,
              QString("Informe um ou mais arquivos JPG para serem unidos em um arquivo PDF!"));
    EXPECT_FALSE(ImagesRequest{{"/e/a.jpg"}}.validateFiles());
    const auto blank = ImagesRequest{{"/e/a.jpg"}, " \t\n"}.validate();
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->title, QString("Aviso"));
    EXPECT_EQ(blank->text, QString("Informe o nome do arquivo PDF destino !"));
    EXPECT_FALSE((ImagesRequest{{"/e/a.jpg"}, "/s/Album.PDF"}.validate()));
}

// Copies are named ArqIMG-<n>.jpeg in the work folder, whether or not the folder ends in a slash.
TEST(ConverterJPGComando, CopiesPiecesAndVector)
{
    EXPECT_EQ(caminhoCopiaJPG("/p/Temp", 2), QString("/p/Temp/ArqIMG-2.jpeg"));
    EXPECT_EQ(caminhoCopiaJPG("/p/Temp/", 0), QString("/p/Temp/ArqIMG-0.jpeg"));
    // A work folder whose name holds PostScript's string delimiters cannot end the string.
    EXPECT_EQ(caminhoPostScript("/h/a) (b\\c/ArqIMG-0.jpeg"),
              QString("/h/a\\) \\(b\\\\c/ArqIMG-0.jpeg"));
    const QString pedaco = pedacoComandoJPG("/p/Temp/ArqIMG-0.jpeg", {{}, 400, 300, 6});
    // The piece shows the copy's path as a PostScript string for viewJPEG and closes its page with
    // showpage.
    EXPECT_TRUE(pedaco.contains(" (/p/Temp/ArqIMG-0.jpeg)  viewJPEG ")) << pedaco.toStdString();
    EXPECT_TRUE(pedaco.endsWith(" showpage ")) << pedaco.toStdString();

    // The output name keeps its accent, but its % is doubled, since Ghostscript reads % in
    // OutputFile as a page-number format. The read permission names the work folder with a
    // trailing slash.
    const auto v = vetorJPG("/s/50% Álbum.pdf", "/p/Temp", elementosComandoJPG({pedaco}));
    const std::vector<std::string> expected{"gs",
                                            "-sDEVICE=pdfwrite",
                                            "-dBATCH",
                                            "-dNOPAUSE",
                                            "-dSAFER",
                                            "--permit-file-read=/p/Temp/",
                                            "-sPAPERSIZE=a4",
                                            "-sOutputFile=/s/50%% Álbum.pdf",
                                            "viewjpeg.ps",
                                            "-c",
                                            pedaco.toStdString(),
                                            "-f"};
    EXPECT_EQ(v, expected);
}

// 120 pieces with a long, non-ASCII work folder are more than one element can take, so the result
// must come back as several elements.
TEST(ConverterJPGComando, LongListsAreCutBetweenPiecesWithinGhostscriptsLimit)
{
    QStringList pedacos;
    for (int i = 0; i < 120; ++i)
        pedacos << pedacoComandoJPG(caminhoCopiaJPG("/home/usuário/.cache/Zolvane/Temp", i),
                                    {{}, 640, 480, 1 + i % 8});
    const QStringList elementos = elementosComandoJPG(pedacos);
    EXPECT_GT(elementos.size(), 1);
    // The cut only falls between pieces: joined again, the elements give the pieces back
    // unchanged, and each element ends on a piece's showpage.
    EXPECT_EQ(elementos.join(QString()), pedacos.join(QString()));
    for (const auto& e : elementos) {
        // The limit is counted in UTF-8 bytes, where the á of the folder takes two.
        EXPECT_LE(e.toUtf8().size(), kLimiteElementoComando);
        EXPECT_TRUE(e.endsWith(" showpage ")) << e.right(40).toStdString();
    }
    const auto v = vetorJPG("/s/o.pdf", "/w", elementos);
    // Eleven fixed entries surround the elements: eight options, then viewjpeg.ps and -c before
    // them, and -f after them. That is why -c sits at index 9.
    EXPECT_EQ(v.size(), 11 + size_t(elementos.size()));
    EXPECT_EQ(v[9], "-c");
    EXPECT_EQ(v.back(), "-f");
}

// Each test gets its own input folder and its own home. The work folder is named Temp under that
// home but is not created here.
class ConverterJPGTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(home.isValid());
        trabalho = home.filePath("Temp");
        // Four usable JPEGs: a baseline 400 x 300, a progressive 200 x 100, a CMYK 120 x 160, and
        // a grayscale 100 x 110 with an upper-case extension.
        fixtures::makeJpeg(path("base.jpg"), 400, 300);
        fixtures::makeJpeg(path("prog.jpg"), 200, 100, "gradient:red-blue", {"-interlace", "JPEG"});
        fixtures::makeJpeg(path("cmyk.jpeg"), 120, 160, "gradient:red-blue",
                           {"-colorspace", "CMYK"});
        fixtures::makeJpeg(path("cinza.JPG"), 100, 110, "gradient:", {"-colorspace", "Gray"});
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Runs a whole conversion of `images` into `out` with `trabalho` as work folder. It returns
    // the host holding everything the job reported to it.
    RecordingHost run(const QString& out, const QStringList& images)
    {
        RecordingHost host;
        EXPECT_TRUE(
            runJobToEnd(new TconverterJPG(host, ImagesRequest{images, out, true, trabalho})));
        return host;
    }
    QStringList workFiles() const
    {
        // Hidden and system files are listed too, so no leftover escapes the check. A folder that
        // does not exist lists nothing.
        return QDir(trabalho).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir dir;
    QTemporaryDir home;
    QString trabalho;
};

// Each broken input below is made from the usable fixtures. Every file is then checked against the
// reason motivoJPEGInvalido() must give.
TEST_F(ConverterJPGTest, JpegChecks)
{
    // Truncated at half its size.
    fixtures::makeTruncatedPdf(path("base.jpg"), path("cortada.jpg"),
                               QFileInfo(path("base.jpg")).size() / 2);
    // PNG data under a .jpg name.
    ASSERT_EQ(fixtures::runTool("convert", {"-size", "20x20", "xc:red", "png:" + path("png.jpg")})
                  .exitCode,
              0);
    fixtures::writeFile(path("vazia.jpg"), {});
    fixtures::writeFile(path("texto.jpg"), "não sou uma imagem");
    // Only the start-of-image and end-of-image markers, with no frame between them.
    fixtures::writeFile(path("so-cabecalho.jpg"), QByteArray("\xFF\xD8\xFF\xD9", 4));
    {
        // A frame that says 65535 x 65535 pixels: more than the JPEG library draws.
        QFile base(path("base.jpg"));
        ASSERT_TRUE(base.open(QIODevice::ReadOnly));
        QByteArray enorme = base.readAll();
        // In a baseline frame (FF C0) the height follows at offset 5 and the width at offset 7,
        // two bytes each, so the four bytes replaced below set both.
        const qsizetype sof = enorme.indexOf(QByteArray("\xFF\xC0", 2));
        ASSERT_GT(sof, 0);
        enorme.replace(sof + 5, 4, QByteArray(4, '\xFF'));
        fixtures::writeFile(path("enorme.jpg"), enorme);
    }
    // Headers that claim a frame far larger than their data: a baseline and a progressive one.
    const auto claim = [&](const char* from, const char* to, const QByteArray& marker, int side) {
        QFile source(path(from));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray jpeg = source.readAll();
        const qsizetype sof = jpeg.indexOf(marker);
        ASSERT_GT(sof, 0);
        QByteArray two(2, '\0');
        two[0] = char(side >> 8);
        two[1] = char(side & 0xFF);
        jpeg.replace(sof + 5, 4, two + two);
        fixtures::writeFile(path(to), jpeg);
    };
    claim("base.jpg", "mentirosa.jpg", QByteArray("\xFF\xC0", 2), 65500);
    // FF C2 marks the progressive frame of prog.jpg.
    claim("prog.jpg", "mentirosa-prog.jpg", QByteArray("\xFF\xC2", 2), 4000);
    const struct
    {
        const char* name;
        const char* reason; // "" : usable
    } cases[] = {
        {"base.jpg", ""},
        {"prog.jpg", ""},
        {"cmyk.jpeg", ""},
        {"cinza.JPG", ""},
        {"cortada.jpg", "arquivo danificado ou ilegível"},
        {"png.jpg", "arquivo danificado ou ilegível"},
        {"vazia.jpg", "arquivo danificado ou ilegível"},
        {"texto.jpg", "arquivo danificado ou ilegível"},
        {"so-cabecalho.jpg", "arquivo danificado ou ilegível"},
        {"enorme.jpg", "imagem JPEG em formato não suportado"},
        {"mentirosa.jpg", "imagem JPEG danificada"},
        {"mentirosa-prog.jpg", "imagem JPEG danificada"},
        {"sumiu.jpg", "arquivo não encontrado"},
    };
    // An empty reason means the file is usable. sumiu.jpg is never created.
    for (const auto& c : cases)
        EXPECT_EQ(motivoJPEGInvalido(path(c.name)), QString(c.reason)) << c.name;

    // Bytes after the end-of-image marker (some cameras add them) do not matter.
    QFile base(path("base.jpg"));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    fixtures::writeFile(path("cauda.jpg"), base.readAll() + QByteArray(100, 'x'));
    // The 100 extra bytes follow the end-of-image marker.
    EXPECT_EQ(motivoJPEGInvalido(path("cauda.jpg")), QString());
}

// The output folder's name holds a space, parentheses and an accent, and an old file already
// stands at the output path.
TEST_F(ConverterJPGTest, EveryKindOfJpegOnePageEachInListOrder)
{
    // Stray files in the work folder go too; the folder itself does not exist yet.
    const QString out = path("saída (1)/Álbum.PDF");
    QDir().mkpath(QFileInfo(out).absolutePath());
    fixtures::writeFile(out, "antigo");
    // The list order differs from the order the fixtures were made in, so the page order shows
    // list order.
    const auto host =
        run(out, {path("prog.jpg"), path("cmyk.jpeg"), path("base.jpg"), path("cinza.JPG")});
    EXPECT_EQ(fixtures::pdfinfoPages(out), 4);
    EXPECT_TRUE(fixtures::qpdfCheck(out));
    // One image per page, listed as page, width, height and colour space. The CMYK and gray data
    // keep their colour spaces.
    EXPECT_EQ(fixtures::pdfImages(out),
              (QStringList{"1 200 100 rgb", "2 120 160 cmyk", "3 400 300 rgb", "4 100 110 gray"}));
    // Expects a landscape A4, since prog.jpg, first in the list, is wider than tall.
    EXPECT_TRUE(fixtures::runTool("pdfinfo", {out}).out.contains("842 x 595 pts (A4)"));
    EXPECT_TRUE(host.report().succeeded());
    EXPECT_EQ(host.report().written, QStringList{out});
    // The output folder is reported with a trailing separator.
    EXPECT_EQ(host.report().outputFolder, QFileInfo(out).absolutePath() + "/");
    // After withoutPageProgress(…, 50, 96), the job's text and gauge calls run from 0 to 100 on a
    // scale of 100.
    EXPECT_EQ(
        withoutPageProgress(host.calls.filter(QRegularExpression("^(texto|max|pos):")), 50, 96),
        (QStringList{"texto:convertendo os arquivos informados.", "max:100", "pos:0", "pos:10",
                     "pos:30", "pos:50", "pos:100"}));
    // The run created the work folder and leaves it in place, but empty.
    EXPECT_TRUE(QFileInfo(trabalho).isDir());
    EXPECT_TRUE(workFiles().isEmpty());
    // The old file was replaced in place: no temporary or backup file stays beside the result.
    EXPECT_EQ(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Álbum.PDF"});
}

// Ten copies of base.jpg carry EXIF orientations 0 to 9 in both byte orders, plus one plain
// portrait image. Each page's size, image box and image corners are then checked.
TEST_F(ConverterJPGTest, EachImageUprightCentredAndFillingTheMarginOfAnA4Page)
{
    // Where the stored image's top-left and top-right pixels must be shown for each EXIF
    // orientation (row 0 and column 0 as the tag names them); out-of-range values are ignored.
    const struct
    {
        int orientation;
        bool intel; // byte order of the EXIF data
        const char* topLeft;
        const char* topRight;
    } cases[] = {
        {1, false, "TL", "TR"}, {2, true, "TR", "TL"},  {3, false, "BR", "BL"},
        {4, true, "BL", "BR"},  {5, false, "TL", "BL"}, {6, true, "TR", "BR"},
        {7, false, "BR", "TR"}, {8, true, "BL", "TL"},  {0, false, "TL", "TR"},
        {9, true, "TL", "TR"},
    };
    QStringList images;
    for (const auto& c : cases) {
        images << path(QString("o%1.jpg").arg(c.orientation));
        fixtures::withExifOrientation(path("base.jpg"), images.last(), c.orientation, c.intel);
    }
    fixtures::makeJpeg(path("retrato.jpg"), 150, 250); // small: enlarged to fill the area
    images << path("retrato.jpg");
    const QString out = path("fotos.pdf");
    const auto host = run(out, images);
    ASSERT_EQ(host.report().written, QStringList{out})
        << host.failureLines().join('\n').toStdString();

    // One placement per page, in the list's order.
    const QList<Placement> pages = placements(out);
    ASSERT_EQ(pages.size(), images.size());
    // A margin of 10 mm in points: 10 / 25.4 * 72 ≈ 28.35.
    const double margin = 10 / 25.4 * 72;
    for (int i = 0; i < pages.size(); ++i) {
        // The last image is the portrait one, which has no EXIF tag and is expected to show as
        // orientation 1.
        const bool portraitImage = i == images.size() - 1;
        const int orientation = portraitImage ? 1 : cases[i].orientation;
        SCOPED_TRACE(images[i].toStdString());
        // 400 x 300 stored; turned a quarter for 5 to 8.
        const bool turned = orientation >= 5 && orientation <= 8;
        const QSizeF shown = portraitImage ? QSizeF(150, 250)
                             : turned      ? QSizeF(300, 400)
                                           : QSizeF(400, 300);
        // The page turns with the shown image. For example, orientation 6 shows 300 x 400, so its
        // page is a portrait 595 x 842.
        const QSizeF a4 = shown.width() > shown.height() ? QSizeF(842, 595) : QSizeF(595, 842);
        EXPECT_EQ(pages[i].page, a4);
        // The unit square mapped by the image's matrix is the box the image fills on the page.
        const QRectF box = pages[i].image.mapRect(QRectF(0, 0, 1, 1));
        const double left = box.left(), right = a4.width() - box.right();
        // box.top() is the lower edge in y-up page space, so the bottom gap is box.top() itself.
        const double bottom = box.top(), top = a4.height() - box.bottom();
        EXPECT_NEAR(left, right, 0.5);
        EXPECT_NEAR(bottom, top, 0.5);
        // The image is scaled to the largest size inside the margin, so the tighter gap equals the
        // margin. For 400 x 300 on 842 x 595 the area is 785.3 x 538.3, and the scale is
        // min(1.963, 1.794) = 1.794. That gives 717.7 x 538.3, a side gap of 62.1 and a bottom gap
        // of 28.35. retrato.jpg (150 x 250) is scaled by 3.14 on a portrait page.
        EXPECT_NEAR(std::min(left, bottom), margin, 0.5); // filled up to the margin
        EXPECT_NEAR(box.width() / box.height(), shown.width() / shown.height(), 0.005);
        // In image space the first row is at the top: (0, 1) is the stored top-left pixel.
        const QString tl = portraitImage ? "TL" : cases[i].topLeft;
        const QString tr = portraitImage ? "TR" : cases[i].topRight;
        // Both stored top corners are mapped to the page and must land on the expected corners of
        // the box within half a point. Two corners together fix both rotation and mirroring.
        const QPointF gotTl = pages[i].image.map(QPointF(0, 1));
        const QPointF gotTr = pages[i].image.map(QPointF(1, 1));
        EXPECT_NEAR(QLineF(gotTl, corner(box, tl)).length(), 0, 0.5) << tl.toStdString();
        EXPECT_NEAR(QLineF(gotTr, corner(box, tr)).length(), 0, 0.5) << tr.toStdString();
    }

    // The JPEG data goes in as it is (not decoded and compressed again).
    QTemporaryDir extracted;
    // pdfimages -j writes JPEG image data as .jpg files, and -f 6 -l 6 keeps only page 6, whose
    // image is o6.jpg.
    ASSERT_EQ(
        fixtures::runTool("pdfimages", {"-j", "-f", "6", "-l", "6", out, extracted.filePath("p")})
            .exitCode,
        0);
    QFile original(images[5]), inPdf(extracted.filePath("p-000.jpg"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && inPdf.open(QIODevice::ReadOnly));
    // The extracted stream begins with every byte of the source file.
    EXPECT_TRUE(inPdf.readAll().startsWith(original.readAll()));
}

TEST_F(ConverterJPGTest, ACancelledRunWritesNothing)
{
    // Thirty valid images, so only the cancel can stop the run.
    const QString out = path("cancelada.pdf");
    fixtures::writeFile(out, "anterior");
    QStringList images;
    for (int i = 0; i < 30; ++i)
        images << path(i % 2 ? "base.jpg" : "prog.jpg");
    // Cancelled once the opening stages are shown, before the first image. (Ending a running
    // Ghostscript run is the shared final run's, tested with it: whether a short run ends before
    // it sees the cancel depends on timing.)
    for (const int at : {30}) {
        SCOPED_TRACE(at);
        // CancellingHost cancels when the gauge reaches `at`.
        CancellingHost host(at);
        auto* job = new TconverterJPG(host, ImagesRequest{images, out, true, trabalho});
        host.job = job;
        ASSERT_TRUE(runJobToEnd(job));
        EXPECT_EQ(host.report().stop.kind, JobStop::Kind::Cancelled);
        // Every image is still pending, in list order.
        EXPECT_EQ(host.report().stop.pending, images);
        EXPECT_TRUE(host.report().written.isEmpty());
        EXPECT_TRUE(host.report().failures.isEmpty());
        QFile kept(out);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The earlier file at the output path is left unchanged.
        EXPECT_EQ(kept.readAll(), QByteArray("anterior"));
        // No other file whose name holds "cancelada" appears beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("cancelada"),
                  QStringList{"cancelada.pdf"});
        EXPECT_TRUE(workFiles().isEmpty());
    }
}

// Two inputs share a file name in different folders. One name holds unbalanced parentheses and CJK
// letters, another holds a backslash, and one input appears twice.
TEST_F(ConverterJPGTest, SameNamesParenthesesAndNonLatinLetters)
{
    fixtures::makeJpeg(path("um/foto.jpg"), 300, 200);
    fixtures::makeJpeg(path("dois/foto.jpg"), 150, 250);
    fixtures::makeJpeg(path("(ação) 写真 ) (.jpg"), 90, 60);
    fixtures::makeJpeg(path("barra\\invertida.jpg"), 70, 80);
    // A work folder whose name PostScript or Ghostscript could misread.
    trabalho = home.filePath("pasta (de) trabalho) 50% \\ ção/Temp");
    QDir().mkpath(trabalho);
    // A leftover file already in the work folder is removed as well, as the empty list at the end
    // shows.
    fixtures::writeFile(trabalho + "/sobra.tmp", "de outra operação");
    const QString out = path("saida.pdf");
    const auto host =
        run(out, {path("um/foto.jpg"), path("dois/foto.jpg"), path("(ação) 写真 ) (.jpg"),
                  path("barra\\invertida.jpg"), path("um/foto.jpg")});
    // Five pages in list order; the repeated image gives two pages.
    EXPECT_EQ(fixtures::pdfImages(out),
              (QStringList{"1 300 200 rgb", "2 150 250 rgb", "3 90 60 rgb", "4 70 80 rgb",
                           "5 300 200 rgb"}));
    EXPECT_EQ(host.report().written, QStringList{out});
    EXPECT_TRUE(workFiles().isEmpty());
}

// Eighty alternating images. The first is progressive RGB, and the last (odd index 79) is the
// grayscale one.
TEST_F(ConverterJPGTest, ManyImagesInOneRun)
{
    // More pieces than one "-c" element of Ghostscript can take.
    QStringList images;
    for (int i = 0; i < 80; ++i)
        images << path(i % 2 ? "cinza.JPG" : "prog.jpg");
    const QString out = path("muitas.pdf");
    const auto host = run(out, images);
    EXPECT_EQ(fixtures::pdfinfoPages(out), 80);
    const QStringList listed = fixtures::pdfImages(out);
    ASSERT_EQ(listed.size(), 80);
    EXPECT_EQ(listed[0], QString("1 200 100 rgb"));
    EXPECT_EQ(listed[79], QString("80 100 110 gray"));
    EXPECT_EQ(host.report().written, QStringList{out});
    EXPECT_TRUE(workFiles().isEmpty());
}

// Three of four inputs are bad, and the usable prog.jpg is not converted on its own.
TEST_F(ConverterJPGTest, UnreadableImagesAreReportedAndNothingIsWritten)
{
    ASSERT_EQ(fixtures::runTool("convert", {"-size", "20x20", "xc:red", "png:" + path("png.jpg")})
                  .exitCode,
              0);
    // Truncated at two thirds of its size.
    fixtures::makeTruncatedPdf(path("base.jpg"), path("cortada.jpg"),
                               QFileInfo(path("base.jpg")).size() * 2 / 3);
    const QString out = path("falha.pdf");
    const auto host =
        run(out, {path("prog.jpg"), path("png.jpg"), path("cortada.jpg"), path("sumiu.jpg")});
    // No output file is created when any input fails its check.
    EXPECT_FALSE(QFileInfo::exists(out));
    // Each bad input is reported once, in list order, with its reason.
    EXPECT_EQ(host.failureLines(),
              (QStringList{path("png.jpg") + ": arquivo danificado ou ilegível",
                           path("cortada.jpg") + ": arquivo danificado ou ilegível",
                           path("sumiu.jpg") + ": arquivo não encontrado"}));
    EXPECT_TRUE(host.report().written.isEmpty());
    EXPECT_TRUE(workFiles().isEmpty());
    // The gauge still ends at 100.
    EXPECT_EQ(host.calls.filter("pos:").last(), QString("pos:100"));

    // An output folder that does not exist: Ghostscript's failure is reported, the work folder
    // is emptied all the same.
    const QString nowhere = path("nao/existe/x.pdf");
    // The destination's folder does not exist, so the conversion fails when it writes.
    const auto unwritable = run(nowhere, {path("base.jpg")});
    EXPECT_EQ(unwritable.failureLines(),
              QStringList{nowhere + ": não foi possível gravar o arquivo de destino"});
    EXPECT_TRUE(workFiles().isEmpty());
}

} // namespace
