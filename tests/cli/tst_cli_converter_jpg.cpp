// zolvane-cli converter-jpg: images in the order given, one page each; bad images fail.

#include "Fixtures.h"
#include "ImageFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

fixtures::ToolResult cli(const QStringList& args, const QString& home)
{
    return fixtures::runTool(fixtures::binPath("zolvane-cli"), args, {}, {"ZOLVANE_HOME=" + home});
}

TEST(CliConverterJpg, ConvertsAndRefuses)
{
    QTemporaryDir dir, home;
    const QString a = dir.filePath("a (1).jpg"), b = dir.filePath("b.jpeg");
    fixtures::makeJpeg(a, 300, 200);
    fixtures::makeJpeg(b, 100, 150, "gradient:", {"-colorspace", "Gray"});
    fixtures::writeFile(dir.filePath("falsa.jpg"), "não é imagem");

    const QString out = dir.filePath("Álbum.PDF");
    const auto ok = cli({"converter-jpg", "-o", out, b, a}, home.path());
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(fixtures::pdfImages(out), (QStringList{"1 100 150 gray", "2 300 200 rgb"}));
    EXPECT_EQ(ok.out, out + "\n");
    EXPECT_TRUE(ok.err.isEmpty()) << ok.err.toStdString();

    const auto bad = cli(
        {"converter-jpg", "-o", dir.filePath("x.pdf"), a, dir.filePath("falsa.jpg")}, home.path());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err,
              "zolvane-cli: " + dir.filePath("falsa.jpg") + ": arquivo danificado ou ilegível\n");
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.pdf")));

    const struct
    {
        QStringList args;
        const char* message;
    } refused[] = {
        {{"converter-jpg", "-o", out}, "Informe um ou mais arquivos JPG para serem unidos"},
        {{"converter-jpg", a}, "Informe o arquivo final PDF !"},
        {{"converter-jpg", "-o", dir.filePath("x.png"), a},
         "Informe o nome do arquivo PDF destino !"},
        {{"converter-jpg", "--cor", "-o", out, a}, "Opção desconhecida: --cor"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.message);
        const auto res = cli(r.args, home.path());
        EXPECT_EQ(res.exitCode, 2);
        EXPECT_TRUE(res.err.contains(QString::fromUtf8(r.message))) << res.err.toStdString();
    }
    // The run used a work folder of its own: the shared one is left alone.
    EXPECT_FALSE(QFileInfo::exists(home.filePath("Temp/ArqIMG-0.jpeg")));
}

} // namespace
