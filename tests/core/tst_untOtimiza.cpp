// Optimise: the reduction table, the vectors, output names, the reports, and real Ghostscript
// runs judged by qpdf and poppler.

#include "Fixtures.h"
#include "ImageFixtures.h"
#include "RecordingHost.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/jobs/untOtimiza.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Copies C-string literals into a std::vector<std::string> so that expected Ghostscript argument
// lists can be compared whole.
std::vector<std::string> strings(std::initializer_list<const char*> items)
{
    return {items.begin(), items.end()};
}

// Counts the elements that start with prefix, where rfind at position 0 acts as a starts-with
// test; it proves there is at most one -dPDFSETTINGS= argument.
int countPrefix(const std::vector<std::string>& v, const std::string& prefix)
{
    return int(std::count_if(v.begin(), v.end(),
                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

// With the box off, every level maps to /default, even 7 and -1. With it on, levels 0, 1 and 2 map
// to /screen, /ebook and /printer, and any other level adds no reduction argument at all.
TEST(OtimizaReducao, OneArgumentPerBoxAndLevel)
{
    const struct
    {
        bool box;
        int level;
        const char* arg; // nullptr: no reduction argument at all
    } cases[] = {
        {false, 0, "-dPDFSETTINGS=/default"},
        {false, 1, "-dPDFSETTINGS=/default"},
        {false, 2, "-dPDFSETTINGS=/default"},
        {false, 7, "-dPDFSETTINGS=/default"},
        {false, -1, "-dPDFSETTINGS=/default"},
        {true, 0, "-dPDFSETTINGS=/screen"},
        {true, 1, "-dPDFSETTINGS=/ebook"},
        {true, 2, "-dPDFSETTINGS=/printer"},
        {true, 3, nullptr},
        {true, -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box << " " << c.level);
        const auto arg = argumentoReducao(c.box, c.level);
        // The PDF/A flag changes neither the reduction argument nor its place at index 6.
        for (bool pdfa : {false, true}) {
            const auto v = vetorOtimiza("/s/o.pdf", "/e/i.pdf", c.box, pdfa, c.level);
            if (c.arg) {
                ASSERT_TRUE(arg);
                EXPECT_EQ(*arg, c.arg);
                EXPECT_EQ(countPrefix(v, "-dPDFSETTINGS="), 1);
                EXPECT_EQ(v[6], c.arg);
            } else {
                EXPECT_FALSE(arg);
                EXPECT_EQ(countPrefix(v, "-dPDFSETTINGS="), 0);
            }
        }
    }
}

// Without PDF/A, -dShowAnnots=false follows the reduction argument. With PDF/A that option is
// gone: nine leading arguments, the colour strategy, a permission ending in '/', then the output,
// the definition file and the input make 14.
TEST(OtimizaVetor, ExactElementsWithAndWithoutPdfA)
{
    EXPECT_EQ(vetorOtimiza("/s/a b-Otimizado.pdf", "/e/a b.pdf", false, 0, false),
              strings({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dQUIET",
                       "-dPDFSETTINGS=/default", "-dShowAnnots=false",
                       "-sOutputFile=/s/a b-Otimizado.pdf", "/e/a b.pdf"}));
    const auto v = vetorOtimiza("/s/50%/o.pdf", "/e/i.pdf", true, 1, true, "/w/PDFA_def.ps");
    ASSERT_EQ(v.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 9),
              strings({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dQUIET",
                       "-dPDFSETTINGS=/ebook", "-dPDFA=2", "-dPDFACompatibilityPolicy=1"}));
    EXPECT_EQ(v[9], "-sColorConversionStrategy=RGB");
    EXPECT_EQ(v[10].rfind("--permit-file-read=", 0), 0u);
    EXPECT_EQ(v[10].back(), '/');
    // The '%' in the output folder is doubled, as in export, while the definition file comes
    // before the input.
    EXPECT_EQ(std::vector<std::string>(v.begin() + 11, v.end()),
              strings({"-sOutputFile=/s/50%%/o.pdf", "/w/PDFA_def.ps", "/e/i.pdf"}));
}

// A blank or whitespace-only folder puts the output beside the input, and a folder with or without
// a trailing slash gives the same path. Only a final ".pdf" in the file name, in any case, is
// removed: ".jpeg", a name that is only ".pdf" and a ".pdf" in a folder name all stay.
TEST(OtimizaNomes, BesideTheInputOrInTheDefaultFolder)
{
    const struct
    {
        const char* input;
        const char* folder;
        const char* output;
    } cases[] = {
        {"/docs/a.pdf", "", "/docs/a-Otimizado.pdf"},
        {"/docs/a.pdf", "  \t", "/docs/a-Otimizado.pdf"},
        {"/docs/a.pdf", "/saida/", "/saida/a-Otimizado.pdf"},
        {"/docs/a.pdf", "/saida", "/saida/a-Otimizado.pdf"},
        {"/docs/Scan.PDF", "", "/docs/Scan-Otimizado.pdf"},
        {"/docs/Scan.PDF", "/saida/", "/saida/Scan-Otimizado.pdf"},
        {"/docs/relatório final.pdf", "", "/docs/relatório final-Otimizado.pdf"},
        // Only a real ".pdf" ending is taken off.
        {"/docs/sem-extensão", "", "/docs/sem-extensão-Otimizado.pdf"},
        {"/docs/sem-extensão", "/saida/", "/saida/sem-extensão-Otimizado.pdf"},
        {"/docs/a.PDF", "", "/docs/a-Otimizado.pdf"},
        {"/docs/a.Pdf", "/saida/", "/saida/a-Otimizado.pdf"},
        {"/docs/foto.jpeg", "", "/docs/foto.jpeg-Otimizado.pdf"},
        {"/docs/abc", "", "/docs/abc-Otimizado.pdf"},
        {"/docs/.pdf", "", "/docs/.pdf-Otimizado.pdf"},
        {"/docs.pdf/x", "", "/docs.pdf/x-Otimizado.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nomeArquivoSaida(c.input, c.folder, "-Otimizado.pdf"), QString(c.output))
            << c.input << " | " << c.folder;
}

// Matching ignores case and accents, so "medio" and "Médio" both give index 1, and the index
// follows the item order Alto, Médio, Baixo. An unknown or empty name gives -1.
TEST(OtimizaNiveis, ItemsAndNames)
{
    EXPECT_EQ(itensNivelReducao(), (QStringList{"Alto", "Médio", "Baixo"}));
    const struct
    {
        const char* name;
        int index;
    } cases[] = {{"alto", 0},  {"ALTO", 0},  {"medio", 1},   {"médio", 1},
                 {"Médio", 1}, {"baixo", 2}, {"máximo", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(indiceNivelReducao(QString::fromUtf8(c.name)), c.index) << c.name;
}

// Each test gets a temporary directory with a two-page a.pdf and a three-page b.pdf.
class OtimizaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fixtures::makePdf(path("a.pdf"), 2, "Alfa");
        fixtures::makePdf(path("b.pdf"), 3, "Beta");
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Takes the request by value and moves it into the job, then returns the host once the job has
    // run to its end.
    RecordingHost run(OptimizeRequest p)
    {
        RecordingHost host;
        EXPECT_TRUE(runJobToEnd(new TOtimiza(host, std::move(p))));
        return host;
    }

    QTemporaryDir dir;
};

// Validates a request with the box off, PDF/A on, level 0 and no folder, so only the file list
// varies.
std::optional<Refusal> validarOtimizar(const QStringList& files)
{
    return OptimizeRequest{files, false, true, 0, {}}.validate();
}

// An empty list is only a warning ("Aviso"). A locked file is an alert naming that file. A missing
// file gets the damaged-file text, and a list of readable PDFs passes.
TEST_F(OtimizaTest, ValidationMessages)
{
    const auto empty = validarOtimizar({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title, QString("Aviso"));
    EXPECT_EQ(empty->text, QString("Informe um ou mais arquivos PDFs para serem convertidos !"));

    fixtures::makeLockedPdf(path("b.pdf"), path("trancado.pdf"));
    const auto locked = validarOtimizar({path("a.pdf"), path("trancado.pdf"), path("sumiu.pdf")});
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->title, QString("ALERTA"));
    EXPECT_EQ(locked->text, "Atenção!\nO arquivo:" + path("trancado.pdf") +
                                " está bloqueado por senha. Desbloqueie o arquivo ou remova-o "
                                "da lista antes de prosseguir.");
    const auto missing = validarOtimizar({path("a.pdf"), path("sumiu.pdf")});
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->text.startsWith("O arquivo:" + path("sumiu.pdf") + " está danificado"));
    EXPECT_FALSE(validarOtimizar({path("a.pdf"), path("b.pdf")}));
}

TEST_F(OtimizaTest, PdfAIntoTheDefaultFolder)
{
    // The folder name has an accent, a space and a percent sign, and it is passed with spaces
    // around it; the report's outputFolder equals the trimmed name.
    const QString saida = path("saída 50%/");
    QDir().mkpath(saida);
    const auto host = run({{path("a.pdf"), path("b.pdf")}, false, true, 0, " " + saida + " "});

    for (const auto& [name, pages, label] : {std::tuple{"a-Otimizado.pdf", 2, "Alfa pagina 2"},
                                             {"b-Otimizado.pdf", 3, "Beta pagina 3"}}) {
        const QString out = saida + name;
        EXPECT_EQ(fixtures::pdfinfoPages(out), pages) << name;
        EXPECT_TRUE(fixtures::qpdfCheck(out));
        EXPECT_TRUE(fixtures::pdfText(out).contains(label));
        EXPECT_TRUE(fixtures::runTool("pdfinfo", {"-meta", out}).out.contains("pdfaid:part='2'"));
        const auto json = fixtures::runTool("qpdf", {"--json", "--json-key=qpdf", out});
        EXPECT_TRUE(json.out.contains("/OutputIntents")) << name;
    }
    // Only the two outputs are in the folder, so no temporary file is left behind.
    EXPECT_EQ(QDir(saida).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // Such small files only grow by the conversion to PDF/A, and the report says so.
    EXPECT_TRUE(host.report().succeeded());
    EXPECT_EQ(host.report().written,
              (QStringList{saida + "a-Otimizado.pdf", saida + "b-Otimizado.pdf"}));
    EXPECT_EQ(host.noteLines(), (QStringList{"maior: " + saida + "a-Otimizado.pdf",
                                             "maior: " + saida + "b-Otimizado.pdf"}));
    EXPECT_EQ(host.report().outputFolder, saida);
    // The count scale: maximum the number of files, position i before file i, never past it.
    EXPECT_EQ(host.calls.filter(QRegularExpression("^(texto|max|pos):")),
              (QStringList{"texto:Otimizando os arquivos informados.", "max:2", "pos:0", "pos:0",
                           "pos:1"}));
    EXPECT_EQ(host.calls.last(), QString("fim"));
    // The inputs are never changed.
    EXPECT_EQ(fixtures::pdfinfoPages(path("a.pdf")), 2);
}

// A whitespace-only folder puts outputs beside the inputs, leaves the report's outputFolder empty,
// and replaces the old "antigo" a-Otimizado.pdf.
TEST_F(OtimizaTest, WithoutPdfABesideTheInputsAndNoFolderOpened)
{
    fixtures::makePdf(path("Scan.PDF"), 1, "Scan");
    fixtures::writeFile(path("a-Otimizado.pdf"), "antigo");
    const auto host = run({{path("a.pdf"), path("Scan.PDF")}, true, false, 2, "  "});
    EXPECT_EQ(fixtures::pdfinfoPages(path("a-Otimizado.pdf")), 2);
    EXPECT_EQ(fixtures::pdfinfoPages(path("Scan-Otimizado.pdf")), 1);
    EXPECT_FALSE(
        fixtures::runTool("pdfinfo", {"-meta", path("Scan-Otimizado.pdf")}).out.contains("pdfaid"));
    // Ghostscript could not make these small files smaller: the outputs are their copies.
    for (const char* name : {"a", "Scan"}) {
        // The inputs are a.pdf and Scan.PDF, so the extension's case is picked per name.
        QFile in(path(QString(name) + (QString(name) == "a" ? ".pdf" : ".PDF")));
        QFile out(path(QString(name) + "-Otimizado.pdf"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), out.readAll()) << name;
    }
    EXPECT_TRUE(host.report().succeeded());
    // Each output that is a byte-for-byte copy of its input is reported as "cópia: input ->
    // output".
    EXPECT_EQ(host.noteLines(),
              (QStringList{"cópia: " + path("a.pdf") + " -> " + path("a-Otimizado.pdf"),
                           "cópia: " + path("Scan.PDF") + " -> " + path("Scan-Otimizado.pdf")}));
    EXPECT_TRUE(host.report().outputFolder.isEmpty());
}

// Each run writes into its own numbered subfolder so the four outputs do not replace one another.
// Run 0 uses /default, and runs 1 to 3 use Alto, Médio and Baixo.
TEST_F(OtimizaTest, LevelsReachGhostscript)
{
    // Photographs shrink at the strong levels and keep their size without a forced level.
    fixtures::makePhotoPdf(path("foto.pdf"), 1);
    const QString saida = path("niveis/");
    qint64 sizes[4] = {};
    const struct
    {
        bool box;
        int level;
    } runs[] = {{false, 0}, {true, 0}, {true, 1}, {true, 2}};
    for (int i = 0; i < 4; ++i) {
        QDir().mkpath(saida + QString::number(i));
        run({{path("foto.pdf")}, runs[i].box, false, runs[i].level, saida + QString::number(i)});
        sizes[i] = QFileInfo(saida + QString::number(i) + "/foto-Otimizado.pdf").size();
        ASSERT_GT(sizes[i], 0) << i;
    }
    EXPECT_LT(sizes[1], sizes[2]); // Alto < Médio
    EXPECT_LT(sizes[2], sizes[3]); // Médio < Baixo
    // Alto must cut the file to under a quarter of the /default run's size.
    EXPECT_LT(sizes[1], sizes[0] / 4);
}

// Failures come in list order, one per bad file, while the good file in between is still written.
// A run in which every file fails writes nothing. Unlike export, an unwritable folder here is
// reported against the input file.
TEST_F(OtimizaTest, BadFilesAreReportedAndTheOthersStillWritten)
{
    fixtures::makeLockedPdf(path("b.pdf"), path("trancado.pdf"));
    fixtures::writeFile(path("lixo.pdf"), "isto não é um PDF");
    const QString saida = path("out/");
    QDir().mkpath(saida);
    const auto host =
        run({{path("trancado.pdf"), path("a.pdf"), path("lixo.pdf")}, false, false, 0, saida});
    EXPECT_EQ(fixtures::pdfinfoPages(saida + "a-Otimizado.pdf"), 2);
    EXPECT_EQ(QDir(saida).entryList(QDir::Files | QDir::Hidden), QStringList{"a-Otimizado.pdf"});
    EXPECT_EQ(host.failureLines(),
              (QStringList{path("trancado.pdf") + ": arquivo bloqueado por senha",
                           path("lixo.pdf") + ": arquivo danificado ou ilegível"}));
    EXPECT_EQ(host.noteLines(),
              QStringList{"cópia: " + path("a.pdf") + " -> " + saida + "a-Otimizado.pdf"});
    EXPECT_EQ(host.report().written, QStringList{saida + "a-Otimizado.pdf"});
    EXPECT_EQ(host.report().outputFolder, saida);

    const auto none = run({{path("lixo.pdf")}, false, false, 0, saida});
    EXPECT_TRUE(none.report().written.isEmpty());
    const auto unwritable = run({{path("a.pdf")}, false, false, 0, path("nao/existe/")});
    EXPECT_EQ(unwritable.failureLines(),
              QStringList{path("a.pdf") + ": não foi possível gravar o arquivo de destino"});
}

TEST_F(OtimizaTest, AnOutputNoSmallerThanItsInputIsNotPresentedAsOptimised)
{
    // A one-page PDF of a few hundred bytes: Ghostscript's rewrite can only be larger.
    fixtures::writeFile(path("cru.pdf"),
                        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                        "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
                        "trailer<</Size 4/Root 1 0 R>>\n%%EOF\n");
    // qpdf rewrites the hand-made PDF into a proper one; exit status 3 means success with
    // warnings.
    const auto fixed = fixtures::runTool("qpdf", {path("cru.pdf"), path("mini.pdf")});
    ASSERT_TRUE(fixed.exitCode == 0 || fixed.exitCode == 3) << fixed.err.toStdString();
    QFile in(path("mini.pdf"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray original = in.readAll();

    // Without PDF/A: the output is the input's own bytes, and the report says so.
    const auto semPdfa = run({{path("mini.pdf")}, false, false, 0, ""});
    QFile out(path("mini-Otimizado.pdf"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), original);
    EXPECT_EQ(semPdfa.noteLines(),
              QStringList{"cópia: " + path("mini.pdf") + " -> " + path("mini-Otimizado.pdf")});

    // With PDF/A the conversion was asked for: it stays, and the report says it grew.
    const auto comPdfa = run({{path("mini.pdf")}, false, true, 0, ""});
    EXPECT_GT(QFileInfo(path("mini-Otimizado.pdf")).size(), original.size());
    EXPECT_TRUE(fixtures::runTool("pdfinfo", {"-meta", path("mini-Otimizado.pdf")})
                    .out.contains("pdfaid:part='2'"));
    EXPECT_EQ(comPdfa.noteLines(), QStringList{"maior: " + path("mini-Otimizado.pdf")});
}

// a.pdf's target name is itself an input, so it is refused and left unchanged. That input is still
// processed, producing a-Otimizado-Otimizado.pdf with its single page.
TEST_F(OtimizaTest, AnOutputThatIsAnInputIsRefused)
{
    fixtures::makePdf(path("a-Otimizado.pdf"), 1, "Outro");
    QFile antes(path("a-Otimizado.pdf"));
    ASSERT_TRUE(antes.open(QIODevice::ReadOnly));
    const QByteArray bytes = antes.readAll();
    const auto host = run({{path("a.pdf"), path("a-Otimizado.pdf")}, false, false, 0, ""});
    QFile depois(path("a-Otimizado.pdf"));
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    EXPECT_EQ(depois.readAll(), bytes);
    EXPECT_EQ(host.failureLines(),
              QStringList{path("a.pdf") + ": o arquivo de destino " + path("a-Otimizado.pdf") +
                          " é um dos arquivos de entrada e não será substituído"});
    EXPECT_EQ(fixtures::pdfinfoPages(path("a-Otimizado-Otimizado.pdf")), 1);
}

// Both inputs named rel.pdf map to one output. The first writer wins, and a failure line is
// produced for y/rel.pdf, while the repeated x/rel.pdf adds none.
TEST_F(OtimizaTest, SameNameFromTwoFoldersDoesNotOverwrite)
{
    fixtures::makePdf(path("x/rel.pdf"), 1, "Primeiro");
    fixtures::makePdf(path("y/rel.pdf"), 2, "Segundo");
    const QString saida = path("junto/");
    QDir().mkpath(saida);
    const auto host =
        run({{path("x/rel.pdf"), path("x/rel.pdf"), path("y/rel.pdf")}, false, false, 0, saida});
    EXPECT_TRUE(fixtures::pdfText(saida + "rel-Otimizado.pdf").contains("Primeiro"));
    EXPECT_EQ(host.failureLines(),
              QStringList{path("y/rel.pdf") +
                          ": outro arquivo da lista já gerou o arquivo de destino " + saida +
                          "rel-Otimizado.pdf"});
}

} // namespace
