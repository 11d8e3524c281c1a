// Images to PDF: the copies, the command text and vector, the JPEG checks, and real
// Ghostscript runs judged by poppler (pages, their images, in list order).

#include "Fixtures.h"
#include "ImageFixtures.h"
#include "RecordingHost.h"
#include "core/jobs/untConverterJPG.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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

TEST(ConverterJPGComando, CopiesTextAndVector)
{
    EXPECT_EQ(caminhoCopiaJPG("/p/Temp", 2), QString("/p/Temp/ArqIMG-2.jpeg"));
    EXPECT_EQ(caminhoCopiaJPG("/p/Temp/", 0), QString("/p/Temp/ArqIMG-0.jpeg"));
    EXPECT_EQ(textoComandoJPG({"/p/Temp/ArqIMG-0.jpeg"}),
              QString(" (/p/Temp/ArqIMG-0.jpeg)  viewJPEG showpage "));
    EXPECT_EQ(textoComandoJPG({"/p/Temp/ArqIMG-0.jpeg", "/p/Temp/ArqIMG-1.jpeg"}),
              QString(" (/p/Temp/ArqIMG-0.jpeg)  viewJPEG showpage  (/p/Temp/ArqIMG-1.jpeg)  "
                      "viewJPEG showpage "));
    // A work folder whose name holds PostScript's string delimiters cannot end the string.
    EXPECT_EQ(caminhoPostScript("/h/a) (b\\c/ArqIMG-0.jpeg"),
              QString("/h/a\\) \\(b\\\\c/ArqIMG-0.jpeg"));

    EXPECT_EQ(elementosComandoJPG({"/p/Temp/ArqIMG-0.jpeg", "/p/Temp/ArqIMG-1.jpeg"}),
              QStringList{textoComandoJPG({"/p/Temp/ArqIMG-0.jpeg", "/p/Temp/ArqIMG-1.jpeg"})});
    const auto v =
        vetorJPG("/s/50% Álbum.pdf", "/p/Temp", elementosComandoJPG({"/p/Temp/ArqIMG-0.jpeg"}));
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
                                            " (/p/Temp/ArqIMG-0.jpeg)  viewJPEG showpage ",
                                            "-f"};
    EXPECT_EQ(v, expected);
}

TEST(ConverterJPGComando, LongListsAreCutBetweenPiecesWithinGhostscriptsLimit)
{
    QStringList copias;
    for (int i = 0; i < 120; ++i)
        copias << caminhoCopiaJPG("/home/usuário/.cache/Zolvane/Temp", i);
    const QStringList elementos = elementosComandoJPG(copias);
    EXPECT_GT(elementos.size(), 1);
    EXPECT_EQ(elementos.join(QString()), textoComandoJPG(copias));
    for (const auto& e : elementos) {
        EXPECT_LE(e.toUtf8().size(), kLimiteElementoComando);
        EXPECT_TRUE(e.startsWith(" (/home/")) << e.left(40).toStdString();
        EXPECT_TRUE(e.endsWith(") "
                               " viewJPEG showpage "))
            << e.right(40).toStdString();
    }
    const auto v = vetorJPG("/s/o.pdf", "/w", elementos);
    EXPECT_EQ(v.size(), 11 + size_t(elementos.size()));
    EXPECT_EQ(v[9], "-c");
    EXPECT_EQ(v.back(), "-f");
}

class ConverterJPGTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(home.isValid());
        trabalho = home.filePath("Temp");
        fixtures::makeJpeg(path("base.jpg"), 400, 300);
        fixtures::makeJpeg(path("prog.jpg"), 200, 100, "gradient:red-blue", {"-interlace", "JPEG"});
        fixtures::makeJpeg(path("cmyk.jpeg"), 120, 160, "gradient:red-blue",
                           {"-colorspace", "CMYK"});
        fixtures::makeJpeg(path("cinza.JPG"), 100, 110, "gradient:", {"-colorspace", "Gray"});
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    RecordingHost run(const QString& out, const QStringList& images)
    {
        RecordingHost host;
        EXPECT_TRUE(
            runJobToEnd(new TconverterJPG(host, ImagesRequest{images, out, true, trabalho})));
        return host;
    }
    QStringList workFiles() const
    {
        return QDir(trabalho).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir dir;
    QTemporaryDir home;
    QString trabalho;
};

TEST_F(ConverterJPGTest, JpegChecks)
{
    fixtures::makeTruncatedPdf(path("base.jpg"), path("cortada.jpg"),
                               QFileInfo(path("base.jpg")).size() / 2);
    ASSERT_EQ(fixtures::runTool("convert", {"-size", "20x20", "xc:red", "png:" + path("png.jpg")})
                  .exitCode,
              0);
    fixtures::writeFile(path("vazia.jpg"), {});
    fixtures::writeFile(path("texto.jpg"), "não sou uma imagem");
    fixtures::writeFile(path("so-cabecalho.jpg"), QByteArray("\xFF\xD8\xFF\xD9", 4));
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
        {"sumiu.jpg", "arquivo não encontrado"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(motivoJPEGInvalido(path(c.name)), QString(c.reason)) << c.name;

    // Bytes after the end-of-image marker (some cameras add them) do not matter.
    QFile base(path("base.jpg"));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    fixtures::writeFile(path("cauda.jpg"), base.readAll() + QByteArray(100, 'x'));
    EXPECT_EQ(motivoJPEGInvalido(path("cauda.jpg")), QString());
}

TEST_F(ConverterJPGTest, EveryKindOfJpegOnePageEachInListOrder)
{
    // Stray files in the work folder go too; the folder itself does not exist yet.
    const QString out = path("saída (1)/Álbum.PDF");
    QDir().mkpath(QFileInfo(out).absolutePath());
    fixtures::writeFile(out, "antigo");
    const auto host =
        run(out, {path("prog.jpg"), path("cmyk.jpeg"), path("base.jpg"), path("cinza.JPG")});
    EXPECT_EQ(fixtures::pdfinfoPages(out), 4);
    EXPECT_TRUE(fixtures::qpdfCheck(out));
    EXPECT_EQ(fixtures::pdfImages(out),
              (QStringList{"1 200 100 rgb", "2 120 160 cmyk", "3 400 300 rgb", "4 100 110 gray"}));
    EXPECT_TRUE(fixtures::runTool("pdfinfo", {out}).out.contains("595 x 842 pts (A4)"));
    EXPECT_TRUE(host.report().succeeded());
    EXPECT_EQ(host.report().written, QStringList{out});
    EXPECT_EQ(host.report().outputFolder, QFileInfo(out).absolutePath() + "/");
    EXPECT_EQ(
        withoutPageProgress(host.calls.filter(QRegularExpression("^(texto|max|pos):")), 50, 96),
        (QStringList{"texto:convertendo os arquivos informados.", "max:100", "pos:0", "pos:10",
                     "pos:30", "pos:50", "pos:100"}));
    EXPECT_TRUE(QFileInfo(trabalho).isDir());
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Álbum.PDF"});
}

TEST_F(ConverterJPGTest, SameNamesParenthesesAndNonLatinLetters)
{
    fixtures::makeJpeg(path("um/foto.jpg"), 300, 200);
    fixtures::makeJpeg(path("dois/foto.jpg"), 150, 250);
    fixtures::makeJpeg(path("(ação) 写真 ) (.jpg"), 90, 60);
    fixtures::makeJpeg(path("barra\\invertida.jpg"), 70, 80);
    // A work folder whose name PostScript or Ghostscript could misread.
    trabalho = home.filePath("pasta (de) trabalho) 50% \\ ção/Temp");
    QDir().mkpath(trabalho);
    fixtures::writeFile(trabalho + "/sobra.tmp", "de outra operação");
    const QString out = path("saida.pdf");
    const auto host =
        run(out, {path("um/foto.jpg"), path("dois/foto.jpg"), path("(ação) 写真 ) (.jpg"),
                  path("barra\\invertida.jpg"), path("um/foto.jpg")});
    EXPECT_EQ(fixtures::pdfImages(out),
              (QStringList{"1 300 200 rgb", "2 150 250 rgb", "3 90 60 rgb", "4 70 80 rgb",
                           "5 300 200 rgb"}));
    EXPECT_EQ(host.report().written, QStringList{out});
    EXPECT_TRUE(workFiles().isEmpty());
}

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

TEST_F(ConverterJPGTest, UnreadableImagesAreReportedAndNothingIsWritten)
{
    ASSERT_EQ(fixtures::runTool("convert", {"-size", "20x20", "xc:red", "png:" + path("png.jpg")})
                  .exitCode,
              0);
    fixtures::makeTruncatedPdf(path("base.jpg"), path("cortada.jpg"),
                               QFileInfo(path("base.jpg")).size() * 2 / 3);
    const QString out = path("falha.pdf");
    const auto host =
        run(out, {path("prog.jpg"), path("png.jpg"), path("cortada.jpg"), path("sumiu.jpg")});
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(host.failureLines(),
              (QStringList{path("png.jpg") + ": arquivo danificado ou ilegível",
                           path("cortada.jpg") + ": arquivo danificado ou ilegível",
                           path("sumiu.jpg") + ": arquivo não encontrado"}));
    EXPECT_TRUE(host.report().written.isEmpty());
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(host.calls.filter("pos:").last(), QString("pos:100"));

    // An output folder that does not exist: Ghostscript's failure is reported, the work folder
    // is emptied all the same.
    const QString nowhere = path("nao/existe/x.pdf");
    const auto unwritable = run(nowhere, {path("base.jpg")});
    EXPECT_EQ(unwritable.failureLines(),
              QStringList{nowhere + ": não foi possível gravar o arquivo de destino"});
    EXPECT_TRUE(workFiles().isEmpty());
}

} // namespace
