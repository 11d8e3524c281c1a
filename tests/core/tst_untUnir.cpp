// Merge: validation, the exact vectors and real Ghostscript runs judged by qpdf and poppler.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "core/jobs/untUnir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> strings(std::initializer_list<const char*> items)
{
    return {items.begin(), items.end()};
}

// Three inputs with 2, 1 and 3 pages, each page labelled with its file's name and number, so merge
// order can be read back.
class UnirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fixtures::makePdf(path("a.pdf"), 2, "Alfa");
        fixtures::makePdf(path("b.pdf"), 1, "Beta");
        fixtures::makePdf(path("c.pdf"), 3, "Gama");
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Runs the merge job and returns the host that recorded it.
    RecordingHost merge(const QString& out, const QStringList& inputs, bool pdfa)
    {
        RecordingHost host;
        EXPECT_TRUE(runJobToEnd(new TUnir(host, MergeRequest{inputs, out, pdfa})));
        return host;
    }

    QTemporaryDir dir;
};

TEST(UnirVector, ExactElementsWithAndWithoutPdfA)
{
    // Without PDF/A there are eleven elements: nine fixed ones, then the two inputs in list order.
    // A name with a space stays one element.
    EXPECT_EQ(vetorUnir("/s/out.pdf", {"/e/a.pdf", "/e/b c.pdf"}, false),
              strings({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite",
                       "-dAutoRotatePages=/None", "-dShowAnnots=false", "-sOutputFile=/s/out.pdf",
                       "/e/a.pdf", "/e/b c.pdf"}));
    const auto v = vetorUnir("/s/out.pdf", {"/e/a.pdf", "/e/b.pdf"}, true, "/w/PDFA_def.ps");
    // Fifteen elements: nine fixed, the color strategy, the read permission, the output, the
    // definition file and two inputs. `-dShowAnnots=false` is absent here.
    ASSERT_EQ(v.size(), 15u);
    EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 9),
              strings({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite",
                       "-dAutoRotatePages=/None", "-dPDFA=2", "-dPDFACompatibilityPolicy=1"}));
    EXPECT_EQ(v[9], "-sColorConversionStrategy=RGB");
    EXPECT_EQ(v[10].rfind("--permit-file-read=", 0), 0u);
    // The read permission ends in '/', so it grants a folder rather than a single file.
    EXPECT_EQ(v[10].back(), '/');
    EXPECT_EQ(std::vector<std::string>(v.begin() + 11, v.end()),
              strings({"-sOutputFile=/s/out.pdf", "/w/PDFA_def.ps", "/e/a.pdf", "/e/b.pdf"}));
}

// The request as the tab fills it: the listed files, then the output box's text.
std::optional<Refusal> validarUnir(const QString& output, const QStringList& files)
{
    // PDF/A is set to true, but only the files and the output name are examined here.
    return MergeRequest{files, output, true}.validate();
}

TEST_F(UnirTest, ValidationOrderAndMessages)
{
    // validateFiles alone checks the count: one file is refused and two pass.
    EXPECT_EQ((MergeRequest{{path("a.pdf")}, {}, true}.validateFiles()->text),
              QString("Informe dois ou mais arquivos PDFs para serem unidos !"));
    EXPECT_FALSE((MergeRequest{{path("a.pdf"), path("b.pdf")}, {}, true}.validateFiles()));

    // An output name made only of whitespace counts as missing.
    EXPECT_EQ(validarUnir("  \t", {path("a.pdf"), path("b.pdf")})->text,
              QString("Informe o nome do arquivo PDF destino !"));

    fixtures::makeLockedPdf(path("b.pdf"), path("trancado.pdf"));
    fixtures::writeFile(path("quebrado.pdf"), "lixo");
    const auto locked =
        validarUnir(path("s.pdf"), {path("a.pdf"), path("trancado.pdf"), path("quebrado.pdf")});
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->title, QString("ALERTA"));
    EXPECT_EQ(locked->text,
              QString("Atenção!\nO arquivo:" + path("trancado.pdf") +
                      " está bloqueado por senha. Desbloqueie o arquivo ou remova-o da "
                      "lista antes de prosseguir."));

    // Plain text saved as `.pdf` is refused as damaged or not found.
    const auto damaged = validarUnir(path("s.pdf"), {path("a.pdf"), path("quebrado.pdf")});
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->title, QString("ALERTA"));
    EXPECT_EQ(damaged->text, QString("O arquivo:" + path("quebrado.pdf") +
                                     " está danificado ou não foi encontrado. Corrija o arquivo ou "
                                     "remova-o da lista antes de prosseguir."));

    // The output may not equal any input, whatever its place in the list.
    const auto same = validarUnir(path("a.pdf"), {path("b.pdf"), path("a.pdf")});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->title, QString("Aviso"));
    EXPECT_EQ(same->text, QString("O arquivo final não pode ser um dos arquivos a serem unidos !"));
    // A new output with an uppercase `.PDF` extension is accepted.
    EXPECT_FALSE(validarUnir(path("novo.PDF"), {path("a.pdf"), path("b.pdf")}).has_value());
}

TEST_F(UnirTest, MergesInListOrderAsPdfA)
{
    // The output path holds a `%`, spaces, non-ASCII letters and an uppercase extension.
    const QString out = path("50% saída ção/Unido Final.PDF");
    QDir().mkpath(QFileInfo(out).absolutePath());
    const auto host = merge(out, {path("c.pdf"), path("a.pdf"), path("b.pdf")}, true);

    // Inputs are listed as c, a, b, giving 3 + 2 + 1 = 6 pages.
    EXPECT_EQ(fixtures::pdfinfoPages(out), 6);
    EXPECT_TRUE(fixtures::qpdfCheck(out));
    const QString text = fixtures::pdfText(out).simplified();
    // Each check compares a page from one input with a page from the next, showing the list order
    // is kept.
    EXPECT_LT(text.indexOf("Gama pagina 3"), text.indexOf("Alfa pagina 1"));
    EXPECT_LT(text.indexOf("Alfa pagina 2"), text.indexOf("Beta pagina 1"));
    // PDF/A-2 metadata and an output intent in the catalog.
    const auto catalog = fixtures::runTool("qpdf", {"--show-object=trailer", out});
    const auto root = fixtures::runTool("qpdf", {"--json", "--json-key=qpdf", out});
    EXPECT_TRUE(root.out.contains("/OutputIntents"));
    EXPECT_TRUE(root.out.contains("/GTS_PDFA1"));
    EXPECT_TRUE(fixtures::runTool("pdfinfo", {"-meta", out}).out.contains("pdfaid:part='2'"));

    EXPECT_TRUE(host.report().succeeded());
    EXPECT_EQ(host.report().written, QStringList{out});
    // outputFolder is the output's folder with a trailing slash.
    EXPECT_EQ(host.report().outputFolder, QFileInfo(out).absolutePath() + "/");
    // Progress passes through 50 and ends at 100.
    EXPECT_TRUE(host.calls.contains("pos:50"));
    EXPECT_EQ(host.calls.filter("pos:").last(), QString("pos:100"));
    // Only the output: no temporary file left beside it.
    EXPECT_EQ(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(UnirTest, WithoutPdfAReplacesAnExistingOutput)
{
    const QString out = path("saida.pdf");
    // Non-PDF content already at the output path must be replaced by the merge.
    fixtures::writeFile(out, "conteúdo antigo");
    merge(out, {path("a.pdf"), path("b.pdf")}, false);
    EXPECT_EQ(fixtures::pdfinfoPages(out), 3);
    // Without PDF/A, no PDF/A identification metadata is written.
    EXPECT_FALSE(fixtures::runTool("pdfinfo", {"-meta", out}).out.contains("pdfaid"));
}

TEST_F(UnirTest, BadInputsFailWithTheirReasonAndLeaveNoOutput)
{
    fixtures::makeLockedPdf(path("b.pdf"), path("trancado.pdf"));
    fixtures::writeFile(path("vazio.pdf"), {});
    fixtures::makeTruncatedPdf(path("c.pdf"), path("cortado.pdf"), 300);
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"trancado.pdf", "arquivo bloqueado por senha"},
        {"vazio.pdf", "arquivo danificado ou ilegível"},
        {"cortado.pdf", "arquivo danificado ou ilegível"},
        {"sumiu.pdf", "arquivo não encontrado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = path("saida-falha.pdf");
        // The bad file sits between two good ones. The job still fails with that file's reason and
        // creates no output.
        const auto host = merge(out, {path("a.pdf"), path(c.name), path("b.pdf")}, true);
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_EQ(host.failureLines(), QStringList{path(c.name) + ": " + c.reason});
        EXPECT_TRUE(host.report().written.isEmpty());
    }
}

TEST_F(UnirTest, AFailedMergeKeepsTheExistingOutputUntouched)
{
    const QString out = path("existente.pdf");
    fixtures::writeFile(out, "guardado");
    // A missing input makes the merge fail. The existing output must keep its bytes.
    merge(out, {path("a.pdf"), path("sumiu.pdf")}, false);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("guardado"));
}

TEST_F(UnirTest, UnwritableOutputFolderIsReported)
{
    const QString out = path("nao/existe/saida.pdf");
    // The output's folder does not exist and is not created, so the failure is reported against
    // the output path.
    const auto host = merge(out, {path("a.pdf"), path("b.pdf")}, false);
    EXPECT_EQ(host.failureLines(),
              QStringList{out + ": não foi possível gravar o arquivo de destino"});
}

} // namespace
