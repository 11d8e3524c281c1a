// Split: helpers, part names, grouping rules, the exact vectors, validation and real
// Ghostscript runs whose parts are judged by pdfinfo, pdftotext and qpdf.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/jobs/untDividir.h"
#include "core/split/PageRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Builds the std::string vector that the argument vectors are compared with.
std::vector<std::string> strings(std::initializer_list<const char*> items)
{
    return {items.begin(), items.end()};
}

// Page lists of a plan, for comparison.
std::vector<std::vector<int>> paginas(const PlanoDividir& plano)
{
    std::vector<std::vector<int>> out;
    for (const auto& p : plano.partes)
        out.push_back(p.paginas);
    return out;
}

// Strzero pads a number with leading zeros up to width t, and a longer value is kept whole. Zero
// and non-numbers give an empty string.
TEST(Strzero, PadsWithZerosAndNeverCuts)
{
    const struct
    {
        const char* s;
        int t;
        const char* expected;
    } cases[] = {
        {"7", 5, "00007"},  {"123456", 5, "123456"}, {"0", 5, ""},
        {"12", 5, "00012"}, {"99999", 5, "99999"},   {"100000", 5, "100000"},
        {"5", 0, "5"},      {"000", 7, ""},          {"999999", 7, "0999999"},
        {"x", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Strzero(c.s, c.t), QString(c.expected)) << c.s << " " << c.t;
}

// Each key is digits only, in groups of seven, and each group starts with 0. 200 calls must yield
// 200 different keys.
TEST(GeraKey, DecimalGroupsOfSevenStartingWithZeroAndDifferentEachRun)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString key = GeraKey();
        ASSERT_TRUE(QRegularExpression("^[0-9]+$").match(key).hasMatch()) << key.toStdString();
        // One, two or three groups of seven.
        ASSERT_TRUE(key.size() == 21 || key.size() == 14 || key.size() == 7);
        for (int g = 0; g < key.size(); g += 7)
            EXPECT_EQ(key[g], QChar('0')) << key.toStdString();
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 200);
}

// ContaArquivo counts a folder's entries whose names match a wildcard mask. The folder's own name
// holds [ ] and *, which must not act as wildcards.
TEST(ContaArquivo, CountsFilesAndFoldersMatchingTheMask)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + "/pasta [x]*/";
    QDir().mkpath(pasta + "Temp42sub");
    for (const char* name :
         {"Temp4200001.pdf", "Temp4200002.pdf", ".Temp42oculto", "Temp43.pdf", "outro.pdf"})
        fixtures::writeFile(pasta + name, "x");
    // Matches Temp4200001.pdf, Temp4200002.pdf and the folder Temp42sub, since folders count too.
    EXPECT_EQ(ContaArquivo(pasta, "Temp42*"), 3);
    // ? matches exactly one character, so Temp43.pdf does not match.
    EXPECT_EQ(ContaArquivo(pasta, "Temp4?0000?.pdf"), 2);
    // All six entries, the hidden .Temp42oculto included.
    EXPECT_EQ(ContaArquivo(pasta, "*"), 6);
    EXPECT_EQ(ContaArquivo(pasta, "Temp99*"), 0);
    // A missing folder counts zero rather than failing.
    EXPECT_EQ(ContaArquivo(dir.path() + "/nao-existe/", "*"), 0);
}

// A part name joins the output folder and the input's base name, without its extension whatever
// its case. Then comes -Parte with the number, or a fixed odd or even suffix for which the number
// plays no part.
TEST(NomeParte, PlainNumbersAndOddEvenSuffixes)
{
    const struct
    {
        TipoParte tipo;
        int numero;
        const char* expected;
    } cases[] = {
        {TipoParte::Numerada, 1, "/saida/Contrato-Parte1.pdf"},
        {TipoParte::Numerada, 10, "/saida/Contrato-Parte10.pdf"},
        {TipoParte::Numerada, 12, "/saida/Contrato-Parte12.pdf"},
        {TipoParte::Impares, 0, "/saida/Contrato-Parte-PáginasÍmpares.pdf"},
        {TipoParte::Pares, 0, "/saida/Contrato-Parte-PáginasPares.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nomeParte("/saida/", "/entrada/Contrato.PDF", c.tipo, c.numero),
                  QString::fromUtf8(c.expected));
    // A page file name joins the work folder, Temp, the key, and the page number padded to five
    // digits. For example, key 0012345 and page 12 give Temp001234500012.pdf, and 123456 is kept
    // whole.
    EXPECT_EQ(arquivoPagina("/w/Temp", "0012345", 12), QString("/w/Temp/Temp001234500012.pdf"));
    EXPECT_EQ(arquivoPagina("/w", "07", 123456), QString("/w/Temp07123456.pdf"));
}

// vetorPaginas builds the Ghostscript vector that writes a range of pages, one file per page,
// named <prefix>%05d.pdf.
TEST(DividirVectors, PageRunOverARange)
{
    // With the defaults, the vector carries a password entry of " ! ".
    EXPECT_EQ(vetorPaginas("/e/Relatório.pdf", "/w/Temp/Temp0000001-1-", 1, 7),
              strings({"gs", "-sDEVICE=pdfwrite", "-dBATCH", "-dSAFER", "-dNOPAUSE", "-dQUIET",
                       "-sPDFPassword= ! ", "-dFirstPage=1", "-dLastPage=7",
                       "-sOutputFile=/w/Temp/Temp0000001-1-%05d.pdf", "/e/Relatório.pdf"}));
    // With false as fifth argument there is no password entry. The % in the work folder is
    // doubled, so Ghostscript's OutputFile takes it as a literal character.
    EXPECT_EQ(vetorPaginas("/e/a.pdf", "/w 50%/Temp/Temp07-2-", 201, 400, false),
              strings({"gs", "-sDEVICE=pdfwrite", "-dBATCH", "-dSAFER", "-dNOPAUSE", "-dQUIET",
                       "-dFirstPage=201", "-dLastPage=400",
                       "-sOutputFile=/w 50%%/Temp/Temp07-2-%05d.pdf", "/e/a.pdf"}));
    // PDF/A: the range in one file; the PDF/A options, the colour strategy and the profile's
    // folder, and our definition file before the input.
    const auto v = vetorPaginas("/e/a.pdf", "/w/T-1-", 1, 2, true, "/d/PDFA_def.ps");
    // The count is 16: nine common entries (password included), two PDF/A options, the colour
    // strategy, the read permission, the output, the definition file and the input.
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(std::vector<std::string>(v.begin() + 9, v.begin() + 11),
              strings({"-dPDFA=2", "-dPDFACompatibilityPolicy=1"}));
    EXPECT_EQ(v[11], "-sColorConversionStrategy=RGB");
    // rfind(…, 0) == 0 checks that the entry starts with the option.
    EXPECT_EQ(v[12].rfind("--permit-file-read=", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(v.begin() + 13, v.end()),
              strings({"-sOutputFile=/w/T-1-faixa.pdf", "/d/PDFA_def.ps", "/e/a.pdf"}));

    // The ranges of the runs side by side: consecutive, even, none empty.
    const struct
    {
        int total, runs;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {400, 2, {{1, 200}, {201, 400}}},
        {7, 2, {{1, 3}, {4, 7}}},
        {10, 3, {{1, 3}, {4, 6}, {7, 10}}},
        {1, 4, {{1, 1}}},
        {5, 1, {{1, 5}}},
        {0, 2, {}},
    };
    // faixasDePaginas gives each run total / runs pages and the last run the rest: 7 pages in 2
    // runs give 3 and 4, and 10 in 3 give 3, 3 and 4. One page in four runs gives a single range,
    // and zero pages give none.
    for (const auto& c : cases)
        EXPECT_EQ(faixasDePaginas(c.total, c.runs), c.expected) << c.total << " " << c.runs;
}

// Pages join the current part while its total stays within the limit, and a page that would pass
// the limit opens the next part.
TEST(DividirPlans, SizeRule)
{
    // limiteBytes counts decimal megabytes, so 1 gives 1,000,000 bytes.
    const qint64 L = limiteBytes(1);
    EXPECT_EQ(L, 1'000'000);
    {
        // 400 000 + 400 000 + 200 000 is exactly 1 000 000, so page 3 still fits and page 4 opens
        // part 2. paginaAcimaDoLimite 0 means every page fits alone.
        const auto plano = agruparPorTamanho({400'000, 400'000, 200'000, 500'000}, L);
        EXPECT_EQ(paginas(plano), (std::vector<std::vector<int>>{{1, 2, 3}, {4}}));
        EXPECT_EQ(plano.partes[1].numero, 2);
        EXPECT_EQ(plano.paginaAcimaDoLimite, 0);
    }
    // A page of exactly the limit is accepted and forms a part of its own.
    EXPECT_EQ(paginas(agruparPorTamanho({300'000, 1'000'000, 1}, L)),
              (std::vector<std::vector<int>>{{1}, {2}, {3}}));
    {
        // Page 1 fills part 1, and page 2 opens part 2, since 1 200 000 would pass the limit. Page
        // 3 alone passes the limit, so the plan stops and names page 3 (1-based). It keeps only
        // part 1, not the part page 2 had opened.
        const auto plano = agruparPorTamanho({600'000, 600'000, 1'200'000}, L);
        EXPECT_EQ(paginas(plano), (std::vector<std::vector<int>>{{1}}));
        EXPECT_EQ(plano.paginaAcimaDoLimite, 3);
    }
    EXPECT_EQ(agruparPorTamanho({1'000'001}, L).paginaAcimaDoLimite, 1);
    EXPECT_TRUE(agruparPorTamanho({1'000'001}, L).partes.empty());
    // One part from a given page on, as the size check plans again after moving pages.
    const std::vector<qint64> sizes{400'000, 400'000, 200'000, 500'000, 1'000'001};
    // From page 1, 1 000 000 fits, so 3 pages. From page 2, 400 000 + 200 000 + 500 000 = 1 100
    // 000, so 2. From page 3, 700 000 plus the next page passes the limit, so 2. From page 4 it is
    // 1, and from page 5 the page alone passes the limit, so 0.
    const int cabem[][2] = {{1, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 0}};
    for (const auto& c : cabem)
        EXPECT_EQ(paginasQueCabem(sizes, c[0], L), c[1]) << c[0];
}

TEST(DividirPlans, EveryNAndOddEven)
{
    // agruparPorQuantidade cuts n pages into parts of k, with the rest in the last part. k = 0
    // acts as k = 1, and parts are numbered from 1.
    const auto sete = agruparPorQuantidade(7, 3);
    EXPECT_EQ(paginas(sete), (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}, {7}}));
    EXPECT_EQ(paginas(agruparPorQuantidade(3, 1)), (std::vector<std::vector<int>>{{1}, {2}, {3}}));
    EXPECT_EQ(paginas(agruparPorQuantidade(6, 3)),
              (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(paginas(agruparPorQuantidade(2, 0)), (std::vector<std::vector<int>>{{1}, {2}}));
    const auto doze = agruparPorQuantidade(12, 1);
    ASSERT_EQ(doze.partes.size(), 12u);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(doze.partes[size_t(k)].numero, k + 1);

    // The odd-even plan has two parts, odd first, both for one page and for five. With one page
    // the even part is empty.
    const auto uma = agruparParesImpares(1);
    EXPECT_EQ(paginas(uma), (std::vector<std::vector<int>>{{1}, {}}));
    EXPECT_EQ(uma.partes[0].tipo, TipoParte::Impares);
    EXPECT_EQ(uma.partes[1].tipo, TipoParte::Pares);
    EXPECT_EQ(paginas(agruparParesImpares(5)), (std::vector<std::vector<int>>{{1, 3, 5}, {2, 4}}));
}

// Each test gets a temporary folder holding an output folder whose name has a space, an accent and
// a %, and a work folder named Temp.
class DividirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both folders are created here; tests that want a missing one pass their own path.
        QDir().mkpath(saida());
        QDir().mkpath(trabalho());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString saida() const { return dir.path() + "/saída 50%/"; }
    QString trabalho() const { return dir.path() + "/Temp"; }

    // Runs a split job to its end; `ajuste` may change the job before it starts.
    RecordingHost dividir(SplitRequest params, const TDividir::TamanhoPagina& tamanhos = {})
    {
        if (params.outDrct.isEmpty())
            params.outDrct = saida();
        if (params.diretorio.isEmpty())
            params.diretorio = trabalho();
        RecordingHost host;
        auto* job = new TDividir(host, params);
        // An empty `tamanhos` is not installed on the job.
        if (tamanhos)
            job->setTamanhoPagina(tamanhos);
        EXPECT_TRUE(runJobToEnd(job));
        return host;
    }
    QStringList partes() const
    {
        // Sorted by name, hidden files included.
        return QDir(saida()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    int paginasDeTrabalho() const
    {
        // Counts the page files left in the work folder.
        return int(QDir(trabalho()).entryList({"Temp*.pdf"}, QDir::Files).size());
    }

    QTemporaryDir dir;
};

// With pdfa not set, the parts come out with PDF/A part 2 metadata and an output intent.
TEST_F(DividirTest, EveryThreePagesOfSevenAsPdfA)
{
    fixtures::makePdf(path("Relatório.pdf"), 7, "Rel");
    SplitRequest p;
    p.inputFile = path("Relatório.pdf");
    p.modo = SplitRequest::Modo::Paginas;
    p.modopaginas = kCadaNPaginas;
    p.paginasporarquivo = 3;
    const auto host = dividir(p);

    EXPECT_EQ(partes(), (QStringList{"Relatório-Parte1.pdf", "Relatório-Parte2.pdf",
                                     "Relatório-Parte3.pdf"}));
    // 7 pages in parts of 3 give 3, 3 and 1.
    const int expected[] = {3, 3, 1};
    for (int k = 1; k <= 3; ++k) {
        const QString part = saida() + QString("Relatório-Parte%1.pdf").arg(k);
        EXPECT_EQ(fixtures::pdfinfoPages(part), expected[k - 1]);
        EXPECT_TRUE(fixtures::qpdfCheck(part));
        // pdfinfo -meta prints the XMP metadata, where PDF/A conformance is stated as pdfaid:part.
        EXPECT_TRUE(fixtures::runTool("pdfinfo", {"-meta", part}).out.contains("pdfaid:part='2'"));
        EXPECT_TRUE(fixtures::runTool("qpdf", {"--json", "--json-key=qpdf", part})
                        .out.contains("/OutputIntents"));
    }
    EXPECT_EQ(fixtures::pdfText(saida() + "Relatório-Parte2.pdf").simplified(),
              QString("Rel pagina 4 Rel pagina 5 Rel pagina 6"));
    EXPECT_EQ(fixtures::pdfText(saida() + "Relatório-Parte3.pdf").simplified(),
              QString("Rel pagina 7"));

    EXPECT_TRUE(host.report().succeeded());
    EXPECT_EQ(host.report().written.size(), 3);
    EXPECT_EQ(host.report().outputFolder, saida());
    // The progress of step 1 (from 30 on it follows the page files as Ghostscript writes them,
    // going up only; 40 and 50 when it wrote none while being watched), then the joining scale
    // of one step per page.
    const QStringList inicio{
        "texto:Dividindo o arquivo.", "max:100", "pos:10", "pos:15", "pos:20", "pos:30"};
    // The first stage opens with these fixed steps up to 30.
    EXPECT_EQ(host.calls.mid(0, inicio.size()), inicio);
    const qsizetype fimPasso1 = host.calls.indexOf("pos:100");
    ASSERT_GT(fimPasso1, inicio.size());
    // Between 30 and 100 the steps must rise strictly and stay at 95 or below.
    int anterior = 30;
    for (const auto& call : host.calls.mid(inicio.size(), fimPasso1 - inicio.size())) {
        ASSERT_TRUE(call.startsWith("pos:")) << call.toStdString();
        const int pos = call.mid(4).toInt();
        EXPECT_GT(pos, anterior);
        EXPECT_LE(pos, 95);
        anterior = pos;
    }
    EXPECT_GE(anterior, 50);
    // The join stage resets the gauge to a maximum of 7, one step per page of the input.
    EXPECT_EQ(host.calls.mid(fimPasso1 + 1, 3),
              (QStringList{"texto:Unindo os arquivos gerados.", "max:7", "pos:0"}));
    EXPECT_EQ(host.calls.mid(host.calls.size() - 2), (QStringList{"pos:7", "fim"}));
    // The page files of the run stay in the work folder for the window to empty.
    EXPECT_EQ(paginasDeTrabalho(), 7);
}

// Every page goes to its own part, without PDF/A, and the page files are removed at the end.
TEST_F(DividirTest, EveryPageGivesTwelvePartsNumberedPlainly)
{
    fixtures::makePdf(path("Doze.pdf"), 12, "D");
    SplitRequest p;
    p.inputFile = path("Doze.pdf");
    p.pdfa = false;
    p.modo = SplitRequest::Modo::Paginas;
    p.modopaginas = kCadaPagina;
    p.paginasporarquivo = 1;
    p.apagarPaginasAoFinal = true;
    const auto host = dividir(p);

    QStringList expected;
    for (int k = 1; k <= 12; ++k)
        expected << QString("Doze-Parte%1.pdf").arg(k);
    // sort() puts the expected names in plain string order, Parte10 before Parte2, as partes()
    // lists them.
    expected.sort();
    EXPECT_EQ(partes(), expected);
    EXPECT_EQ(fixtures::pdfText(saida() + "Doze-Parte10.pdf").simplified(), QString("D pagina 10"));
    EXPECT_EQ(fixtures::pdfinfoPages(saida() + "Doze-Parte12.pdf"), 1);
    // Without PDF/A the metadata carries no pdfaid entry.
    EXPECT_FALSE(fixtures::runTool("pdfinfo", {"-meta", saida() + "Doze-Parte1.pdf"})
                     .out.contains("pdfaid"));
    EXPECT_TRUE(host.report().succeeded());
    EXPECT_EQ(paginasDeTrabalho(), 0); // asked to remove its page files at the end
}

TEST_F(DividirTest, OddAndEvenPages)
{
    // Odd and even pages, once with five pages and once with one page, the latter as PDF/A.
    const struct
    {
        int pages;
        const char* odd;
        const char* even; // nullptr: no even part is written
    } cases[] = {
        {5, "Par pagina 1 Par pagina 3 Par pagina 5", "Par pagina 2 Par pagina 4"},
        {1, "Par pagina 1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        // Parts of the previous case are removed first, so each case counts only its own.
        for (const auto& f : partes())
            QFile::remove(saida() + f);
        fixtures::makePdf(path("Par.pdf"), c.pages, "Par");
        SplitRequest p;
        p.inputFile = path("Par.pdf");
        p.pdfa = c.pages == 1;
        p.modo = SplitRequest::Modo::Paginas;
        p.modopaginas = kParesImpares;
        const auto host = dividir(p);

        const QString odd = saida() + "Par-Parte-PáginasÍmpares.pdf";
        const QString even = saida() + "Par-Parte-PáginasPares.pdf";
        EXPECT_EQ(fixtures::pdfText(odd).simplified(), QString(c.odd));
        if (c.even)
            EXPECT_EQ(fixtures::pdfText(even).simplified(), QString(c.even));
        else
            EXPECT_FALSE(QFileInfo::exists(even));
        // An empty even part is no failure.
        EXPECT_TRUE(host.report().succeeded());
        EXPECT_EQ(partes().size(), c.even ? 2 : 1);
    }
}

TEST_F(DividirTest, SizeRuleOnGivenPageSizes)
{
    fixtures::makePdf(path("Tam.pdf"), 4, "T");
    const std::vector<qint64> sizes{400'000, 400'000, 200'000, 500'000};
    SplitRequest p;
    p.inputFile = path("Tam.pdf");
    p.pdfa = false;
    p.tamanho = 1;
    // The lambda hands out the given sizes in call order and records the file names it was asked
    // about.
    QStringList seen;
    const auto host = dividir(p, [&](const QString& page) {
        seen << QFileInfo(page).fileName();
        return sizes[size_t(seen.size() - 1)];
    });
    ASSERT_EQ(seen.size(), 4);
    // The fourth call is for page 4's file, numbered with five digits.
    EXPECT_TRUE(seen[3].endsWith("00004.pdf"));
    EXPECT_EQ(partes(), (QStringList{"Tam-Parte1.pdf", "Tam-Parte2.pdf"}));
    EXPECT_EQ(fixtures::pdfText(saida() + "Tam-Parte1.pdf").simplified(),
              QString("T pagina 1 T pagina 2 T pagina 3"));
    EXPECT_EQ(fixtures::pdfText(saida() + "Tam-Parte2.pdf").simplified(), QString("T pagina 4"));
    EXPECT_TRUE(host.report().succeeded());
}

TEST_F(DividirTest, APageAboveTheLimitStopsTheJob)
{
    fixtures::makePdf(path("Grande.pdf"), 3, "G");
    const std::vector<qint64> sizes{600'000, 600'000, 1'200'000};
    SplitRequest p;
    p.inputFile = path("Grande.pdf");
    p.pdfa = false;
    p.tamanho = 1;
    // The page number is read from the file name: right(9) of …00003.pdf is 00003.pdf, and left(5)
    // of that is 00003. So page 3 gets 1 200 000.
    const auto host = dividir(
        p, [&](const QString& page) { return sizes[size_t(page.right(9).left(5).toInt() - 1)]; });
    // Only part 1 is written; the part opened by page 2 is dropped with the plan.
    EXPECT_EQ(partes(), QStringList{"Grande-Parte1.pdf"});
    EXPECT_EQ(fixtures::pdfText(saida() + "Grande-Parte1.pdf").simplified(), QString("G pagina 1"));
    const JobReport r = host.report();
    EXPECT_EQ(r.stop.kind, JobStop::Kind::PageAboveLimit);
    EXPECT_EQ(r.stop.page, 3);
    EXPECT_EQ(r.stop.path, path("Grande.pdf"));
    // The stop names the page and the input. It counts as no failure, yet the job does not count
    // as succeeded.
    EXPECT_EQ(r.written, QStringList{saida() + "Grande-Parte1.pdf"});
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_FALSE(r.succeeded());
}

TEST_F(DividirTest, SizeRuleOnRealPageFiles)
{
    // Three pages of incompressible image data, each page file between a third and a half of
    // a megabyte: two fit under 1 MB, the third starts the next part.
    fixtures::makePdf(path("Imagens.pdf"), 3, "I", 200'000);
    SplitRequest p;
    p.inputFile = path("Imagens.pdf");
    p.pdfa = false;
    p.tamanho = 1;
    std::vector<qint64> sizes;
    const auto host = dividir(p, [&](const QString& page) {
        // The real size of each page file is returned unchanged.
        sizes.push_back(QFileInfo(page).size());
        return sizes.back();
    });
    ASSERT_EQ(sizes.size(), 3u);
    // Each file is between 334 000 and 500 000 bytes, so two together stay below 1 000 000 and
    // three exceed it.
    for (qint64 s : sizes) {
        EXPECT_GT(s, 334'000);
        EXPECT_LT(s, 500'000);
    }
    EXPECT_EQ(fixtures::pdfinfoPages(saida() + "Imagens-Parte1.pdf"), 2);
    EXPECT_EQ(fixtures::pdfinfoPages(saida() + "Imagens-Parte2.pdf"), 1);
    EXPECT_TRUE(host.report().succeeded());
}

// Page files that weigh less than the parts made of them (as PDF/A page files did against
// their PDF/A joins): the plan on the page files' sizes would overshoot; every written part is
// weighed and gives its last pages to the next one until it fits.
TEST_F(DividirTest, NoPartIsLargerThanTheLimit)
{
    fixtures::makePdf(path("Laudos.pdf"), 10, "Laudo", 150'000);
    // The same split runs without and with PDF/A.
    for (const bool pdfa : {false, true}) {
        SCOPED_TRACE(pdfa);
        for (const auto& f : partes())
            QFile::remove(saida() + f);
        SplitRequest p;
        p.inputFile = path("Laudos.pdf");
        p.pdfa = pdfa;
        p.tamanho = 1;
        p.apagarPaginasAoFinal = true;
        std::vector<qint64> planned;
        const auto host = dividir(p, [&](const QString& page) {
            // Reporting a quarter of each real size makes the plan put all ten pages in one part.
            // Every correction therefore comes from weighing the written parts.
            planned.push_back(QFileInfo(page).size() / 4);
            return planned.back();
        });
        ASSERT_TRUE(host.report().succeeded()) << host.failureLines().join('\n').toStdString();
        // The plan alone would have put every page into one part.
        ASSERT_EQ(agruparPorTamanho(planned, limiteBytes(1)).partes.size(), 1u);
        const QStringList written = host.report().written;
        ASSERT_GE(written.size(), 2);
        QString text;
        for (int k = 1; k <= written.size(); ++k) {
            const QString part = saida() + QString("Laudos-Parte%1.pdf").arg(k);
            EXPECT_EQ(written[k - 1], part);
            // Each written part stays within 1 000 000 bytes and passes qpdf's check.
            EXPECT_LE(QFileInfo(part).size(), limiteBytes(1)) << k;
            EXPECT_TRUE(fixtures::qpdfCheck(part));
            text += fixtures::pdfText(part);
        }
        // Every page once, in order; a part holds as many pages as fit.
        QStringList expected;
        for (int i = 1; i <= 10; ++i)
            expected << QString("Laudo pagina %1").arg(i);
        EXPECT_EQ(text.simplified(), expected.join(' '));
        EXPECT_GE(fixtures::pdfinfoPages(written[0]), 2);
        // The join ends with one step per page: 10, then fim.
        EXPECT_EQ(host.calls.mid(host.calls.size() - 2), (QStringList{"pos:10", "fim"}));
    }
}

// Cancelled while Ghostscript writes the pages, and while the parts are put together: no part,
// no page file and no hidden folder stays.
TEST_F(DividirTest, CancelledLeavesNothingBehind)
{
    fixtures::makePdf(path("Longo.pdf"), 12, "Longo");
    const struct
    {
        const char* when;
        int at; // the gauge position that cancels
    } cases[] = {{"page run", 30}, {"parts", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        SplitRequest p;
        p.inputFile = path("Longo.pdf");
        p.outDrct = saida();
        p.diretorio = trabalho();
        p.pdfa = false;
        p.modo = SplitRequest::Modo::Paginas;
        p.modopaginas = kCadaPagina;
        p.paginasporarquivo = 1;
        CancellingHost host(c.at);
        auto* job = new TDividir(host, p);
        host.job = job;
        ASSERT_TRUE(runJobToEnd(job));
        const JobReport r = host.report();
        EXPECT_EQ(r.stop.kind, JobStop::Kind::Cancelled);
        // The input is still pending.
        EXPECT_EQ(r.stop.pending, QStringList{path("Longo.pdf")});
        EXPECT_TRUE(r.written.isEmpty());
        // The output and work folders hold nothing, hidden entries included.
        EXPECT_TRUE(QDir(saida())
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
        EXPECT_TRUE(QDir(trabalho())
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
}

// The real page run, with one range's run failing or one page file spoilt after it was
// written.
class SpoilingRunner : public GhostscriptRunner
{
public:
    // Installs itself as the GhostscriptRunner for its lifetime, and the destructor installs
    // nullptr again. Each loop case therefore builds and removes its own runner.
    SpoilingRunner() { GhostscriptRunner::install(this); }
    ~SpoilingRunner() override { GhostscriptRunner::install(nullptr); }

    int page = 0;         // the input's page whose run fails or whose file is spoilt
    bool failRun = false; // the run of its range reports a failure
    // Runs Ghostscript for real, then reads the range and output pattern from the arguments. Runs
    // whose range does not hold `page` pass through untouched.
    GhostscriptResult run(const std::vector<std::string>& args,
                          const GhostscriptRunOptions& options) override
    {
        GhostscriptResult result = runGhostscriptInChild(args, options);
        int first = 0, last = 0;
        QString pattern;
        for (const auto& a : args) {
            const QString s = QString::fromStdString(a);
            if (s.startsWith("-dFirstPage="))
                first = s.mid(12).toInt();
            else if (s.startsWith("-dLastPage="))
                last = s.mid(11).toInt();
            else if (s.startsWith("-sOutputFile="))
                pattern = s.mid(13);
        }
        // A run without -dFirstPage or -dLastPage keeps first and last at 0, so it never counts as
        // holding page 3.
        if (page < first || page > last)
            return result;
        // The run's result is turned into a failure with an error text. The page files it wrote
        // stay in place.
        if (failRun) {
            result.initCode = -100;
            result.output = "**** Error: falha simulada nas páginas";
        } else {
            // Page files are numbered within their range: page 3 of the range 1 to 3 is file
            // 00003. That file is overwritten with a PDF header followed by plain text.
            fixtures::writeFile(
                pattern.replace("%05d", QString::asprintf("%05d", page - first + 1)),
                "%PDF-1.4\nnada aqui\n");
        }
        return result;
    }
};

TEST_F(DividirTest, AFailingPartIsReportedByNameAndAFailedPageRunWritesNone)
{
    // Page 3 is spoilt, or its range's run fails. With one page per part only part 3 fails, and
    // with two per part part 2 (pages 3 and 4) fails. A failed run writes no part, and the failure
    // names the input.
    fixtures::makePdf(path("Autos.pdf"), 6, "Autos");
    const struct
    {
        const char* name;
        int porParte;
        bool failRun;
        QStringList parts; // written
        QString failed;    // the failure's path
    } cases[] = {
        {"spoilt page, every page",
         1,
         false,
         {"Autos-Parte1.pdf", "Autos-Parte2.pdf", "Autos-Parte4.pdf", "Autos-Parte5.pdf",
          "Autos-Parte6.pdf"},
         "Autos-Parte3.pdf"},
        {"spoilt page, every 2 pages",
         2,
         false,
         {"Autos-Parte1.pdf", "Autos-Parte3.pdf"},
         "Autos-Parte2.pdf"},
        {"failed run", 2, true, {}, "Autos.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& f : partes())
            QFile::remove(saida() + f);
        SpoilingRunner runner;
        runner.page = 3;
        runner.failRun = c.failRun;
        SplitRequest p;
        p.inputFile = path("Autos.pdf");
        p.pdfa = false;
        p.modo = SplitRequest::Modo::Paginas;
        p.modopaginas = kCadaNPaginas;
        p.paginasporarquivo = c.porParte;
        p.apagarPaginasAoFinal = true;
        const auto host = dividir(p);
        EXPECT_EQ(partes(), c.parts);
        // Exactly one failure per case, named after the part or the input.
        ASSERT_EQ(host.report().failures.size(), 1) << host.failureLines().join('\n').toStdString();
        EXPECT_EQ(QFileInfo(host.report().failures[0].path).fileName(), c.failed);
        EXPECT_FALSE(host.report().failures[0].reason.isEmpty());
        for (const auto& part : c.parts)
            EXPECT_TRUE(fixtures::qpdfCheck(saida() + part));
        // The page files are removed even when a part fails.
        EXPECT_EQ(paginasDeTrabalho(), 0);
    }
}

// Inputs that are locked, truncated, empty or missing are each reported with their reason, and no
// part or page file is made.
TEST_F(DividirTest, BadInputsNeverReachGhostscriptAndLeaveNothing)
{
    fixtures::makePdf(path("ok.pdf"), 3);
    // A password-locked copy of ok.pdf.
    fixtures::makeLockedPdf(path("ok.pdf"), path("trancado.pdf"));
    // Cut to 200 bytes.
    fixtures::makeTruncatedPdf(path("ok.pdf"), path("cortado.pdf"), 200);
    fixtures::writeFile(path("vazio.pdf"), {});
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"trancado.pdf", "arquivo bloqueado por senha"},
        {"cortado.pdf", "arquivo danificado ou ilegível"},
        {"vazio.pdf", "arquivo danificado ou ilegível"},
        {"sumiu.pdf", "arquivo não encontrado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplitRequest p;
        p.inputFile = path(c.name);
        p.modo = SplitRequest::Modo::Paginas;
        p.modopaginas = kCadaPagina;
        const auto host = dividir(p);
        EXPECT_EQ(host.failureLines(), QStringList{path(c.name) + ": " + c.reason});
        EXPECT_TRUE(host.report().written.isEmpty());
        EXPECT_TRUE(partes().isEmpty());
        EXPECT_EQ(paginasDeTrabalho(), 0);
    }
}

TEST_F(DividirTest, AnOwnerPasswordOnlyFileIsSplit)
{
    // Ghostscript crashes on any wrong password for an AES-256 file, also one that opens
    // without a password: such a file must still split.
    fixtures::makePdf(path("plano.pdf"), 2, "Dono");
    // qpdf encrypts with an empty user password, an owner password and a 256-bit key, so the file
    // opens without a password.
    const auto r = fixtures::runTool("qpdf", {"--encrypt", "", "senha-do-dono", "256", "--",
                                              path("plano.pdf"), path("Dono.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    SplitRequest p;
    p.inputFile = path("Dono.pdf");
    p.pdfa = false;
    p.modo = SplitRequest::Modo::Paginas;
    const auto host = dividir(p);
    // Part 2 holds page 2 of the encrypted input.
    EXPECT_EQ(fixtures::pdfText(saida() + "Dono-Parte2.pdf").simplified(),
              QString("Dono pagina 2"));
    EXPECT_TRUE(host.report().succeeded());
}

// A file stands where the work folder should be, so no page file can be written. The job reports
// one failure on the input instead of joining nothing.
TEST_F(DividirTest, NoPageFilesIsAFailureNotAnEmptyJoin)
{
    fixtures::makePdf(path("Nada.pdf"), 2);
    fixtures::writeFile(path("nao-e-pasta"), "x"); // the work folder cannot be created
    SplitRequest p;
    p.inputFile = path("Nada.pdf");
    p.diretorio = path("nao-e-pasta");
    p.modo = SplitRequest::Modo::Paginas;
    const auto host = dividir(p);
    ASSERT_EQ(host.report().failures.size(), 1);
    EXPECT_EQ(host.report().failures[0].path, path("Nada.pdf"));
    EXPECT_TRUE(partes().isEmpty());
    EXPECT_TRUE(host.report().written.isEmpty());
}

// The missing output folder gives one failure that names the folder, and no page file is left
// behind.
TEST_F(DividirTest, MissingOutputFolderIsReportedOnce)
{
    fixtures::makePdf(path("a.pdf"), 3);
    SplitRequest p;
    p.inputFile = path("a.pdf");
    p.outDrct = path("nao/existe/");
    p.modo = SplitRequest::Modo::Paginas;
    const auto host = dividir(p);
    EXPECT_EQ(host.failureLines(),
              QStringList{path("nao/existe/") + ": não foi possível gravar o arquivo de destino"});
    EXPECT_EQ(paginasDeTrabalho(), 0);
}

// % appears in the input's name and in the work folder, including %d, which Ghostscript's
// OutputFile reads as a format unless doubled.
TEST_F(DividirTest, PercentInWorkFolderAndNames)
{
    fixtures::makePdf(path("100% certo.pdf"), 2, "Cem");
    SplitRequest p;
    p.inputFile = path("100% certo.pdf");
    p.diretorio = path("trabalho %d 5%");
    p.pdfa = false;
    p.modo = SplitRequest::Modo::Paginas;
    const auto host = dividir(p);
    EXPECT_EQ(partes(), (QStringList{"100% certo-Parte1.pdf", "100% certo-Parte2.pdf"}));
    EXPECT_EQ(fixtures::pdfText(saida() + "100% certo-Parte2.pdf").simplified(),
              QString("Cem pagina 2"));
    // Both page files stay in the work folder, because apagarPaginasAoFinal is not set.
    EXPECT_EQ(QDir(p.diretorio).entryList({"Temp*"}, QDir::Files).size(), 2);
    EXPECT_TRUE(host.report().succeeded());
}

// The output folder is given without a trailing separator, and the part must still go inside it.
TEST_F(DividirTest, AFolderWithoutItsSeparatorStillHoldsTheParts)
{
    fixtures::makePdf(path("Sem.pdf"), 1);
    SplitRequest p;
    p.inputFile = path("Sem.pdf");
    p.outDrct = dir.path() + "/saída 50%"; // no trailing separator
    p.pdfa = false;
    p.modo = SplitRequest::Modo::Paginas;
    dividir(p);
    EXPECT_EQ(partes(), QStringList{"Sem-Parte1.pdf"});
}

// The request as the tab fills it from its controls.
SplitRequest pedido(const QString& arquivo, const QString& diretorio, bool modoTamanho,
                    std::optional<int> tamanho, int modopaginas, std::optional<int> paginas)
{
    SplitRequest r;
    r.inputFile = arquivo;
    r.outDrct = diretorio;
    r.modo = modoTamanho ? SplitRequest::Modo::Tamanho : SplitRequest::Modo::Paginas;
    r.tamanho = tamanho;
    r.modopaginas = modopaginas;
    r.paginasporarquivo = paginas;
    return r;
}

// Each case is validated alone. A rejected request yields a title, a text and the field to focus,
// and an accepted one yields nothing.
TEST_F(DividirTest, Validation)
{
    fixtures::makePdf(path("pequeno.pdf"), 1);
    // 3 000 000 bytes: exactly the limit for a size of 3, and above the limit for a size of 2.
    fixtures::writeFile(path("tres-mb.pdf"), QByteArray(3'000'000, 'x'));
    const struct
    {
        SplitRequest e;
        const char* text; // nullptr: accepted
        CampoDividir foco;
    } cases[] = {
        {pedido(" ", "/s/", true, 10, 0, 1), "Informe o arquivo PDF !", CampoDividir::Arquivo},
        {pedido(path("pequeno.pdf"), "  ", true, 10, 0, 1),
         "Informe o diretório (pasta) para os arquivos PDFs a serem gerados !",
         CampoDividir::Diretorio},
        {pedido(path("pequeno.pdf"), "/s/", true, std::nullopt, 0, 1),
         "Informe o tamanho final máximo para cada arquivo gerado !", CampoDividir::Tamanho},
        {pedido(path("pequeno.pdf"), "/s/", true, 0, 0, 1),
         "Informe um valor válido para o tamanho final máximo para cada arquivo a ser gerado !",
         CampoDividir::Tamanho},
        {pedido(path("tres-mb.pdf"), "/s/", true, 3, 0, 1),
         "Atenção! O tamanho atual do arquivo informado para divisão é igual ou menor ao "
         "informado para o TAMANHO MÁXIMO !",
         CampoDividir::Arquivo},
        {pedido(path("tres-mb.pdf"), "/s/", true, 2, 0, 1), nullptr, CampoDividir::Arquivo},
        // Pages mode checks no size, but wants pages per part for the first two rules.
        {pedido(path("pequeno.pdf"), "/s/", false, 1, 1, 2), nullptr, CampoDividir::Arquivo},
        {pedido(path("pequeno.pdf"), "/s/", false, 1, 0, std::nullopt),
         "Informe a quantidade de páginas por arquivo !", CampoDividir::Paginas},
        {pedido(path("pequeno.pdf"), "/s/", false, 1, 1, 0),
         "Informe a quantidade de páginas por arquivo !", CampoDividir::Paginas},
        {pedido(path("pequeno.pdf"), "/s/", false, 1, 2, std::nullopt), nullptr,
         CampoDividir::Arquivo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "aceito");
        // validate() reports the field at fault through this pointer, which starts at Arquivo.
        CampoDividir foco = CampoDividir::Arquivo;
        const auto r = c.e.validate(&foco);
        if (!c.text) {
            // No value means the request passes.
            EXPECT_FALSE(r.has_value());
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->title, QString("Aviso"));
        EXPECT_EQ(r->text, QString(c.text));
        EXPECT_EQ(foco, c.foco);
    }
    // A file that cannot be read for the size check.
    const auto missing = pedido(path("sumiu.pdf"), "/s/", true, 1, 0, 1).validate();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->title, QString("ALERTA"));
    EXPECT_TRUE(missing->text.startsWith("O arquivo:" + path("sumiu.pdf") +
                                         " está danificado ou não foi encontrado."));
}

} // namespace
