// Opening PDFs with the PDF library: lock test, page count and the reason for each failure.

#include "Fixtures.h"
#include "core/pdf/PdfInspection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PdfInspectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fixtures::makePdf(path("tres.pdf"), 3);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(PdfInspectionTest, StatesAndPageCounts)
{
    fixtures::makePdf(path("MAIUSCULO.PDF"), 2);
    fixtures::makeLockedPdf(path("tres.pdf"), path("senha.pdf"));
    // Owner password only: opens without a password.
    const auto owner = fixtures::runTool(
        "qpdf", {"--encrypt", "", "dono", "256", "--", path("tres.pdf"), path("dono.pdf")});
    ASSERT_EQ(owner.exitCode, 0) << owner.err.toStdString();
    fixtures::writeFile(path("vazio.pdf"), {});
    fixtures::writeFile(path("texto.pdf"), "isto não é um PDF\n");
    fixtures::makeTruncatedPdf(path("tres.pdf"), path("cortado.pdf"), 200);

    const struct
    {
        const char* name;
        PdfState state;
        int pages;
    } cases[] = {
        {"tres.pdf", PdfState::Ok, 3},         {"MAIUSCULO.PDF", PdfState::Ok, 2},
        {"dono.pdf", PdfState::Ok, 3},         {"senha.pdf", PdfState::Locked, 0},
        {"vazio.pdf", PdfState::Damaged, 0},   {"texto.pdf", PdfState::Damaged, 0},
        {"cortado.pdf", PdfState::Damaged, 0}, {"nao-existe.pdf", PdfState::Missing, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfInfo info = inspectPdf(path(c.name));
        EXPECT_EQ(int(info.state), int(c.state));
        EXPECT_EQ(info.pages, c.pages);
        EXPECT_EQ(verificaExistenciaBloqueio(path(c.name)), c.state != PdfState::Ok);
        EXPECT_EQ(TotalPaginasPDF(path(c.name)), c.pages);
    }
}

TEST_F(PdfInspectionTest, ReasonsAreDistinctAndInPortuguese)
{
    EXPECT_EQ(pdfStateReason(PdfState::Locked), QString("arquivo bloqueado por senha"));
    EXPECT_EQ(pdfStateReason(PdfState::Damaged), QString("arquivo danificado ou ilegível"));
    EXPECT_EQ(pdfStateReason(PdfState::Missing), QString("arquivo não encontrado"));
    EXPECT_TRUE(pdfStateReason(PdfState::Ok).isEmpty());
}

TEST_F(PdfInspectionTest, NestedPageTreeAndLyingCountAreCountedRight)
{
    // A nested page tree (qpdf writes a balanced one for many pages) counts every page.
    fixtures::makePdf(path("muitas.pdf"), 300);
    EXPECT_EQ(inspectPdf(path("muitas.pdf")).pages, 300);

    // A root /Count that disagrees with its kids is not trusted.
    QFile in(path("tres.pdf"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    bytes.replace("/Count 3", "/Count 9");
    fixtures::writeFile(path("mente.pdf"), bytes);
    const PdfInfo info = inspectPdf(path("mente.pdf"));
    EXPECT_TRUE(info.ok());
    EXPECT_EQ(info.pages, 3);
}

namespace {

// A PDF of the given objects (object i + 1 is objects[i]; 1 is the catalog) with a right
// cross-reference table.
QByteArray pdfOf(const QList<QByteArray>& objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    return pdf + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
}

// A page whose parent is object `parent`, with `extra` in its dictionary.
QByteArray page(int parent, const QByteArray& extra = {})
{
    return "<< /Type /Page /Parent " + QByteArray::number(parent) + " 0 R /MediaBox [0 0 595 842]" +
           extra + " >>";
}

QByteArray pagesNode(const QByteArray& kids, int count, const QByteArray& parent = {})
{
    return "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + parent +
           " >>";
}

} // namespace

TEST_F(PdfInspectionTest, PageTreesThatLieOrBreakAreNeverCountedWrong)
{
    const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    QFile in(path("tres.pdf"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray tres = in.readAll();
    fixtures::makePdf(path("trezentas.pdf"), 300);
    QFile big(path("trezentas.pdf"));
    ASSERT_TRUE(big.open(QIODevice::ReadOnly));
    const QByteArray trezentas = big.readAll();

    const struct
    {
        const char* name;
        QByteArray bytes;
        PdfState state;
        int pages;
    } cases[] = {
        // Two levels, every /Count right.
        {"aninhada",
         pdfOf({catalog, pagesNode("3 0 R 4 0 R", 5), pagesNode("5 0 R 6 0 R", 2, " /Parent 2 0 R"),
                pagesNode("7 0 R 8 0 R 9 0 R", 3, " /Parent 2 0 R"), page(3), page(3), page(4),
                page(4), page(4)}),
         PdfState::Ok, 5},
        // An inner /Count that lies while the root agrees with the sum of the counts.
        {"interna-mente",
         pdfOf({catalog, pagesNode("3 0 R 4 0 R", 4), pagesNode("5 0 R 6 0 R", 1, " /Parent 2 0 R"),
                pagesNode("7 0 R 8 0 R 9 0 R", 3, " /Parent 2 0 R"), page(3), page(3), page(4),
                page(4), page(4)}),
         PdfState::Ok, 5},
        // As many kids as /Count says, but one kid is a node of two pages.
        {"filho-no",
         pdfOf({catalog, pagesNode("3 0 R 4 0 R 5 0 R", 3), page(2), page(2),
                pagesNode("6 0 R 7 0 R", 2, " /Parent 2 0 R"), page(5), page(5)}),
         PdfState::Ok, 4},
        // A page whose text holds the word /Kids in a string is still one page.
        {"texto-kids",
         pdfOf({catalog, pagesNode("3 0 R 4 0 R", 2), page(2, " /T (/Kids)"), page(2)}),
         PdfState::Ok, 2},
        // A kid that is no object of the file: a page is missing.
        {"filho-ausente", pdfOf({catalog, pagesNode("3 0 R 4 0 R 99 0 R", 3), page(2), page(2)}),
         PdfState::Damaged, 0},
        // A page listed twice and a tree that loops back to its root.
        {"repetida", pdfOf({catalog, pagesNode("3 0 R 3 0 R", 2), page(2)}), PdfState::Ok, 2},
        {"laco", pdfOf({catalog, pagesNode("3 0 R 2 0 R", 2), page(2)}), PdfState::Damaged, 0},
        // The cross-reference table points beside the objects (bytes added in front): qpdf's
        // repair finds every page, as many as /Count says.
        {"xref-deslocada", "%PDF-1.4\n% deslocado\n" + tres.mid(9), PdfState::Ok, 3},
        {"startxref-errado", tres.left(tres.lastIndexOf("startxref")) + "startxref\n12\n%%EOF\n",
         PdfState::Ok, 3},
        // Cut off: the repair finds fewer pages than /Count says.
        {"cortado-no-fim", trezentas.left(trezentas.size() * 2 / 3), PdfState::Damaged, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeFile(path(c.name), c.bytes);
        const PdfInfo info = inspectPdf(path(c.name));
        EXPECT_EQ(int(info.state), int(c.state)) << info.detail.toStdString();
        EXPECT_EQ(info.pages, c.pages);
    }
}

TEST_F(PdfInspectionTest, PagesStoredInObjectStreamsAreCounted)
{
    fixtures::makePdf(path("base.pdf"), 7);
    const auto r = fixtures::runTool(
        "qpdf", {"--object-streams=generate", path("base.pdf"), path("comprimido.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(inspectPdf(path("comprimido.pdf")).pages, 7);
}

TEST_F(PdfInspectionTest, NamesWithBlanksAccentsAndPercent)
{
    const QString odd = path("pasta 50% ação/relatório final.pdf");
    fixtures::makePdf(odd, 4);
    EXPECT_EQ(inspectPdf(odd).pages, 4);
}

} // namespace
