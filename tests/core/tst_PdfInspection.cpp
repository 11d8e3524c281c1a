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

TEST_F(PdfInspectionTest, NamesWithBlanksAccentsAndPercent)
{
    const QString odd = path("pasta 50% ação/relatório final.pdf");
    fixtures::makePdf(odd, 4);
    EXPECT_EQ(inspectPdf(odd).pages, 4);
}

} // namespace
