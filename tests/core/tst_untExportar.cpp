// Export: the kind table, the exact vectors, validation and real Ghostscript runs in all five
// kinds, judged by pdfinfo, pdftotext, qpdf and ImageMagick's identify.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "core/jobs/untExportar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Copies C-string literals into a std::vector<std::string> so that a whole expected argument list
// can be compared with vetorExportar's result in a single EXPECT_EQ.
std::vector<std::string> strings(std::initializer_list<const char*> items)
{
    return {items.begin(), items.end()};
}

// Image kinds (JPG, PNG, TIFF) put -r300 right after the device, while PDF and TXT have no
// resolution. Every kind names its output base + "%05d" + extension, with TIFF written as ".tif".
// Passing pdfa=true with a non-PDF kind (JPG, TIFF, TXT here) leaves the plain vector unchanged.
TEST(ExportarVectors, ExactElementsPerKind)
{
    const QString base = "/s/Manual-Pagina";
    const struct
    {
        const char* kind;
        bool pdfa;
        std::vector<std::string> expected;
    } cases[] = {
        {"PDF", false,
         strings({"gs", "-dSAFER", "-dNOPAUSE", "-dQUIET", "-sDEVICE=pdfwrite", "-dBATCH",
                  "-dFirstPage=1", "-sOutputFile=/s/Manual-Pagina%05d.pdf", "/e/Manual.pdf"})},
        {"JPG", true,
         strings({"gs", "-dSAFER", "-dNOPAUSE", "-dQUIET", "-sDEVICE=jpeg", "-r300", "-dBATCH",
                  "-dFirstPage=1", "-sOutputFile=/s/Manual-Pagina%05d.jpg", "/e/Manual.pdf"})},
        {"PNG", false,
         strings({"gs", "-dSAFER", "-dNOPAUSE", "-dQUIET", "-sDEVICE=pngalpha", "-r300", "-dBATCH",
                  "-dFirstPage=1", "-sOutputFile=/s/Manual-Pagina%05d.png", "/e/Manual.pdf"})},
        {"TIFF", true,
         strings({"gs", "-dSAFER", "-dNOPAUSE", "-dQUIET", "-sDEVICE=tiff32nc", "-r300", "-dBATCH",
                  "-dFirstPage=1", "-sOutputFile=/s/Manual-Pagina%05d.tif", "/e/Manual.pdf"})},
        {"TXT", true,
         strings({"gs", "-dSAFER", "-dNOPAUSE", "-dQUIET", "-sDEVICE=txtwrite", "-dBATCH",
                  "-dFirstPage=1", "-sOutputFile=/s/Manual-Pagina%05d.txt", "/e/Manual.pdf"})},
    };
    // The definition file "/d/def.ps" is passed on every call, but none of these non-PDF/A vectors
    // contains it.
    for (const auto& c : cases)
        EXPECT_EQ(vetorExportar(base, "/e/Manual.pdf", c.kind, c.pdfa, "/d/def.ps"), c.expected)
            << c.kind;

    // PDF/A: the two listed options, then the colour strategy and the profile's folder, and the
    // definition file before the input.
    const auto v = vetorExportar("/s/50%/R-Pagina", "/e/R.pdf", "PDF", true, "/d/def.ps");
    // 14 elements: the 7 checked next, the colour strategy, the file-read permission, then the 5
    // trailing arguments.
    ASSERT_EQ(v.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 7),
              strings({"gs", "-dSAFER", "-dNOPAUSE", "-dQUIET", "-sDEVICE=pdfwrite", "-dPDFA=2",
                       "-dPDFACompatibilityPolicy=1"}));
    EXPECT_EQ(v[7], "-sColorConversionStrategy=RGB");
    // rfind with start position 0 can only match at the front, so this is a starts-with test; the
    // folder after the prefix is not pinned.
    EXPECT_EQ(v[8].rfind("--permit-file-read=", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(v.begin() + 9, v.end()),
              strings({"-dBATCH", "-dFirstPage=1", "-sOutputFile=/s/50%%/R-Pagina%05d.pdf",
                       "/d/def.ps", "/e/R.pdf"}));
    // An unknown kind yields an empty vector; this call leaves out the definition file, so
    // vetorExportar has a default for it.
    EXPECT_TRUE(vetorExportar(base, "/e/a.pdf", "GIF", false).empty());
}

TEST(ExportarNames, BaseAndPageFiles)
{
    // The ".PDF" ending is removed whatever its case, and "-Pagina" is appended to the name inside
    // the given folder.
    EXPECT_EQ(baseExportar("/s/", "/e/Report.PDF"), QString("/s/Report-Pagina"));
    const auto* png = tipoExportacao("PNG");
    ASSERT_TRUE(png);
    // Page numbers are zero-padded to five digits; page 100000 keeps all six digits rather than
    // being cut.
    EXPECT_EQ(arquivoExportado("/s/Manual-Pagina", *png, 2), QString("/s/Manual-Pagina00002.png"));
    EXPECT_EQ(arquivoExportado("/s/M-Pagina", *tipoExportacao("TIFF"), 100000),
              QString("/s/M-Pagina100000.tif"));
    // The kinds table must list its entries in this order: PDF, JPG, PNG, TIFF, TXT.
    QStringList kinds;
    for (const auto& t : tiposExportacao())
        kinds << t.exportarpara;
    EXPECT_EQ(kinds, (QStringList{"PDF", "JPG", "PNG", "TIFF", "TXT"}));
}

// Fixes the kind to PDF with PDF/A on, so only the file, the folder and the optional focus pointer
// vary.
std::optional<Refusal> validarExportar(const QString& arquivo, const QString& diretorio,
                                       CampoExportar* foco = nullptr)
{
    return ExportRequest{arquivo, diretorio, "PDF", true}.validate(foco);
}

// Text made only of spaces or tabs counts as empty. When both fields are blank, only the file is
// reported, and the focus moves from Diretorio to Arquivo.
TEST(ExportarValidation, FileThenFolder)
{
    CampoExportar foco = CampoExportar::Diretorio;
    auto r = validarExportar(" ", "", &foco);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, QString("Aviso"));
    EXPECT_EQ(r->text, QString("Informe o arquivo PDF !"));
    EXPECT_EQ(foco, CampoExportar::Arquivo);
    r = validarExportar("/e/a.pdf", " \t", &foco);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text,
              QString("Informe o diretório (pasta) para os arquivos a serem exportados !"));
    EXPECT_EQ(foco, CampoExportar::Diretorio);
    EXPECT_FALSE(validarExportar("/e/a.pdf", "/s/").has_value());
}

// Each test gets a fresh temporary directory holding a three-page Manual.pdf and an output folder
// whose name contains a space and a percent sign.
class ExportarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(saida());
        // Each page's text is "Man pagina N", which the text checks below expect.
        fixtures::makePdf(path("Manual.pdf"), 3, "Man");
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The trailing slash matters: report().outputFolder is compared with this exact string.
    QString saida() const { return dir.path() + "/exportados 100%/"; }

    // Runs one TExportar job to completion against a fresh RecordingHost and returns the host so
    // its calls and report can be checked; an empty out means the fixture's output folder.
    RecordingHost exportar(const QString& input, const QString& kind, bool pdfa,
                           const QString& out = {})
    {
        RecordingHost host;
        EXPECT_TRUE(runJobToEnd(
            new TExportar(host, ExportRequest{input, out.isEmpty() ? saida() : out, kind, pdfa})));
        return host;
    }
    // Hidden entries are included and the list is sorted by name, so any stray extra file in the
    // folder makes the comparisons fail.
    QStringList arquivos() const
    {
        return QDir(saida()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                       QDir::Name);
    }
    // Empties the output folder so that each kind in a loop is judged only by its own files.
    void limpar()
    {
        for (const auto& f : arquivos())
            QFile::remove(saida() + f);
    }

    QTemporaryDir dir;
};

TEST_F(ExportarTest, AllFiveKinds)
{
    const struct
    {
        const char* kind;
        const char* ext;
    } cases[] = {{"PDF", "pdf"}, {"TXT", "txt"}, {"JPG", "jpg"}, {"PNG", "png"}, {"TIFF", "tif"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this, the files left by the previous kind would appear in the listing.
        limpar();
        const auto host = exportar(path("Manual.pdf"), c.kind, false);
        const QStringList expected{QString("Manual-Pagina00001.") + c.ext,
                                   QString("Manual-Pagina00002.") + c.ext,
                                   QString("Manual-Pagina00003.") + c.ext};
        EXPECT_EQ(arquivos(), expected);
        EXPECT_TRUE(host.report().succeeded());
        // One written entry for each of the three pages.
        EXPECT_EQ(host.report().written.size(), 3);
        EXPECT_EQ(host.report().outputFolder, saida());
        const QString second = saida() + expected[1];
        const QString kind = c.kind;
        // With pdfa=false, each PDF holds a single page and its metadata has no pdfaid entry.
        if (kind == "PDF") {
            EXPECT_EQ(fixtures::pdfinfoPages(second), 1);
            EXPECT_EQ(fixtures::pdfText(second).simplified(), QString("Man pagina 2"));
            EXPECT_FALSE(fixtures::runTool("pdfinfo", {"-meta", second}).out.contains("pdfaid"));
        } else if (kind == "TXT") {
            QFile f(second);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            EXPECT_EQ(QString::fromUtf8(text).simplified(), QString("Man pagina 2"));
            // The text file must end in a newline and contain no carriage returns.
            EXPECT_TRUE(text.endsWith("\n") && !text.contains('\r')) << text.toStdString();
        } else {
            // A4 (595 x 842 points) at 300 dots per inch, in each device's own colours.
            const auto id =
                fixtures::runTool("identify", {"-format", "%m %w %h %[channels]", second});
            // 595 / 72 × 300 = 2479.2 and 842 / 72 × 300 = 3508.3, both truncated. The channels
            // follow the device: jpeg gives srgb, pngalpha gives srgba and tiff32nc gives cmyk.
            const QString expected = kind == "JPG"   ? "JPEG 2479 3508 srgb"
                                     : kind == "PNG" ? "PNG 2479 3508 srgba"
                                                     : "TIFF 2479 3508 cmyk";
            EXPECT_EQ(id.out.trimmed(), expected) << id.err.toStdString();
        }
    }
}

// Every single-page file is checked on its own: qpdf accepts it, its metadata declares PDF/A part
// 2, and it carries a GTS_PDFA1 output intent.
TEST_F(ExportarTest, PdfAEveryPageCarriesItsOutputIntent)
{
    const auto host = exportar(path("Manual.pdf"), "PDF", true);
    ASSERT_EQ(arquivos().size(), 3);
    for (const auto& f : arquivos()) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_TRUE(fixtures::qpdfCheck(saida() + f));
        EXPECT_TRUE(
            fixtures::runTool("pdfinfo", {"-meta", saida() + f}).out.contains("pdfaid:part='2'"));
        const QString json =
            fixtures::runTool("qpdf", {"--json", "--json-key=qpdf", saida() + f}).out;
        EXPECT_TRUE(json.contains("/OutputIntents"));
        EXPECT_TRUE(json.contains("/GTS_PDFA1"));
    }
    EXPECT_EQ(fixtures::pdfText(saida() + "Manual-Pagina00003.pdf").simplified(),
              QString("Man pagina 3"));
}

// The '%' is doubled only inside the Ghostscript argument; the files on disk keep a single '%' and
// drop the upper-case ".PDF".
TEST_F(ExportarTest, UpperCaseExtensionAndPercentInNames)
{
    QFile::copy(path("Manual.pdf"), path("Report 5%.PDF"));
    exportar(path("Report 5%.PDF"), "TXT", false);
    EXPECT_EQ(arquivos(), (QStringList{"Report 5%-Pagina00001.txt", "Report 5%-Pagina00002.txt",
                                       "Report 5%-Pagina00003.txt"}));
}

// A locked file, a truncated copy and a missing file each give exactly one "path: reason" failure
// line and write nothing. A pre-existing file named like Trancado's first page is neither deleted
// nor overwritten.
TEST_F(ExportarTest, BadInputsLeaveNothingAndKeepExistingFiles)
{
    fixtures::makeLockedPdf(path("Manual.pdf"), path("Trancado.pdf"));
    fixtures::makeTruncatedPdf(path("Manual.pdf"), path("Cortado.pdf"), 250);
    fixtures::writeFile(saida() + "Trancado-Pagina00001.png", "antigo");
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"Trancado.pdf", "arquivo bloqueado por senha"},
        {"Cortado.pdf", "arquivo danificado ou ilegível"},
        {"Sumiu.pdf", "arquivo não encontrado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto host = exportar(path(c.name), "PNG", false);
        EXPECT_EQ(host.failureLines(), QStringList{path(c.name) + ": " + c.reason});
        EXPECT_TRUE(host.report().written.isEmpty());
        EXPECT_EQ(arquivos(), QStringList{"Trancado-Pagina00001.png"});
    }
    QFile old(saida() + "Trancado-Pagina00001.png");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("antigo"));
}

// A page file from an earlier export is replaced. The host then records the text, a maximum of
// 100, positions rising to 100 and finally "fim".
TEST_F(ExportarTest, ReplacesEarlierExportAndReportsProgress)
{
    fixtures::writeFile(saida() + "Manual-Pagina00002.txt", "antigo");
    const auto host = exportar(path("Manual.pdf"), "TXT", false);
    QFile f(saida() + "Manual-Pagina00002.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).simplified(), QString("Man pagina 2"));
    EXPECT_EQ(withoutPageProgress(host.calls, 80, 90),
              (QStringList{"texto:Exportando o arquivo.", "max:100", "pos:10", "pos:30", "pos:50",
                           "pos:70", "pos:80", "pos:90", "pos:100", "fim"}));
    // Index 1 of written is the second page.
    EXPECT_EQ(host.report().written.value(1), saida() + "Manual-Pagina00002.txt");
}

// When the output folder does not exist, the failure line names that folder, not the input file.
TEST_F(ExportarTest, MissingOutputFolder)
{
    const auto host = exportar(path("Manual.pdf"), "JPG", false, path("nao/ha/"));
    EXPECT_EQ(host.failureLines(),
              QStringList{path("nao/ha/") + ": não foi possível gravar o arquivo de destino"});
}

} // namespace
