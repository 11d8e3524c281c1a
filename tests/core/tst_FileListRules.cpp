// The rules of the main window's file lists: the count table, the accepted files and the
// dialog file types.

#include "QtPrinters.h"
#include "core/files/FileListRules.h"

#include <gtest/gtest.h>

namespace {

// One row of the count table: the tab, the action just taken, the resulting count, the label
// expected, and whether the start button must be enabled.
struct CountCase
{
    ListTab tab;
    ListAction action;
    int count;
    std::optional<QString> label;
    bool start;
};

// Lets gtest print a failing parameter as readable numbers rather than the raw bytes of the
// struct; the label and start flag are left out.
void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << "tab " << static_cast<int>(c.tab) << " action " << static_cast<int>(c.action)
        << " count " << c.count;
}

class CountTable : public ::testing::TestWithParam<CountCase>
{
};

const auto A = ListAction::Add;
const auto P = ListAction::Paste;
const auto R = ListAction::Remove;
const auto C = ListAction::Clear;
const QString sel = "Nenhum arquivo selecionado";
const QString inf = "Nenhum arquivo informado";
// nullopt marks the cases where countState must leave the current label untouched, as Add with no
// file does on the optimise, protect and sign tabs.
const std::optional<QString> unchanged = std::nullopt;

// clang-format off
const CountCase kCases[] = {
    // merge: two files needed
    {ListTab::Unir, A, 0, sel, false},
    {ListTab::Unir, A, 1, "1 arquivo selecionado", false},
    {ListTab::Unir, A, 3, "3 arquivos a serem unidos", true},
    {ListTab::Unir, P, 0, sel, false},
    {ListTab::Unir, P, 1, "1 arquivo selecionado", false},
    {ListTab::Unir, P, 2, "2 arquivos a serem unidos", true},
    {ListTab::Unir, R, 0, " Nenhum arquivo informado", false},
    {ListTab::Unir, R, 1, "1 arquivo informado", false},
    {ListTab::Unir, R, 2, "2 arquivos a serem unidos", true},
    {ListTab::Unir, C, 0, inf, false},
    // optimise
    {ListTab::Otimizar, A, 0, unchanged, false},
    {ListTab::Otimizar, A, 1, "1 arquivo a ser otimizado", true},
    {ListTab::Otimizar, A, 12, "12 arquivos a serem otimizados", true},
    {ListTab::Otimizar, P, 0, sel, false},
    {ListTab::Otimizar, P, 1, "1 arquivo a ser otimizado", true},
    {ListTab::Otimizar, R, 0, sel, false},
    {ListTab::Otimizar, R, 2, "2 arquivos a serem otimizados", true},
    {ListTab::Otimizar, C, 0, sel, false},
    // protect
    {ListTab::Proteger, A, 0, unchanged, false},
    {ListTab::Proteger, A, 1, "1 arquivo a ser protegido", true},
    {ListTab::Proteger, P, 2, "2 arquivos a serem protegidos", true},
    {ListTab::Proteger, R, 0, sel, false},
    {ListTab::Proteger, R, 1, "1 arquivo a ser protegido", true},
    {ListTab::Proteger, C, 0, sel, false},
    // sign: after a remove the texts drop "/verificado"
    {ListTab::Assinar, A, 0, unchanged, false},
    {ListTab::Assinar, A, 1, "1 arquivo a ser assinado/verificado", true},
    {ListTab::Assinar, A, 2, "2 arquivos a serem assinados/verificados", true},
    {ListTab::Assinar, P, 0, sel, false},
    {ListTab::Assinar, P, 2, "2 arquivos a serem assinados/verificados", true},
    {ListTab::Assinar, R, 0, sel, false},
    {ListTab::Assinar, R, 1, "1 arquivo a ser assinado", true},
    {ListTab::Assinar, R, 2, "2 arquivos a serem assinados", true},
    {ListTab::Assinar, C, 0, sel, false},
    // images: one file is enough
    {ListTab::UnirJPG, A, 0, sel, false},
    {ListTab::UnirJPG, A, 1, "1 arquivo selecionado", true},
    {ListTab::UnirJPG, A, 2, "2 arquivos a serem convertidos", true},
    {ListTab::UnirJPG, P, 0, sel, false},
    {ListTab::UnirJPG, P, 1, "1 arquivo a ser unido", true},
    {ListTab::UnirJPG, P, 4, "4 arquivos a serem unidos", true},
    {ListTab::UnirJPG, R, 0, " Nenhum arquivo informado", false},
    {ListTab::UnirJPG, R, 1, "1 arquivo informado", true},
    {ListTab::UnirJPG, R, 3, "3 arquivos a serem unidos", true},
    {ListTab::UnirJPG, C, 0, inf, false},
};
// clang-format on

TEST_P(CountTable, LabelAndStart)
{
    const CountCase& c = GetParam();
    // The same count can give different labels depending on the action. On Unir one file reads "1
    // arquivo selecionado" after Add or Paste but "1 arquivo informado" after Remove. On Assinar,
    // Remove drops "/verificado" from the text.
    const CountState state = countState(c.tab, c.action, c.count);
    EXPECT_EQ(state.label, c.label);
    // Unir needs at least two files before start is enabled, while UnirJPG enables it after Add or
    // Paste with one. Otimizar, Proteger and Assinar enable it for any non-zero count.
    EXPECT_EQ(state.startEnabled, c.start);
}

// Each row of kCases becomes its own test instance, named under the EveryTab prefix.
INSTANTIATE_TEST_SUITE_P(EveryTab, CountTable, ::testing::ValuesIn(kCases));

TEST(FileListRules, TabsByPageIndex)
{
    EXPECT_EQ(listTabAt(0), ListTab::Unir);
    EXPECT_EQ(listTabAt(3), ListTab::Otimizar);
    EXPECT_EQ(listTabAt(6), ListTab::UnirJPG);
    // Only some page indices hold a file list; 1, 2, -1 and 7 give no tab.
    for (int index : {1, 2, -1, 7})
        EXPECT_FALSE(listTabAt(index).has_value()) << index;
}

TEST(FileListRules, AcceptedExtensionsIgnoreCaseAndKeepOrderAndDuplicates)
{
    // Matching looks at the name's final suffix, ignoring case. "c.pdfx" and the path ending in
    // "pasta.pdf/y" are rejected, while a name that is only ".pdf" is accepted. The repeated
    // "/d/a.pdf" is kept where it stands, and the input order is preserved.
    const QStringList chosen{"/d/a.pdf",     "/d/B.PDF",  "/d/c.pdfx",      "/d/sem extensao",
                             "/d/foto.JPG",  "/d/x.jpeg", "/d/pasta.pdf/y", "/d/a.pdf",
                             "/d/Foto.Jpeg", "/d/.pdf"};
    EXPECT_EQ(acceptedFiles(ListTab::Unir, chosen),
              QStringList({"/d/a.pdf", "/d/B.PDF", "/d/a.pdf", "/d/.pdf"}));
    // The sign tab accepts exactly the same PDF set as the merge tab.
    EXPECT_EQ(acceptedFiles(ListTab::Assinar, chosen), acceptedFiles(ListTab::Unir, chosen));
    // The image tab takes both the jpg and jpeg suffixes in any case and rejects every PDF.
    EXPECT_EQ(acceptedFiles(ListTab::UnirJPG, chosen),
              QStringList({"/d/foto.JPG", "/d/x.jpeg", "/d/Foto.Jpeg"}));
}

TEST(FileListRules, FirstPdfOfAPaste)
{
    // firstPdf scans in order and returns the first name ending in pdf in any case, here "C.Pdf"
    // ahead of "d.pdf". With none, an empty list included, it returns an empty string.
    EXPECT_EQ(firstPdf({"/d/a.jpg", "/d/b.txt", "/d/C.Pdf", "/d/d.pdf"}), QString("/d/C.Pdf"));
    EXPECT_EQ(firstPdf({"/d/a.jpg", "/d/b.pdfx"}), QString());
    EXPECT_EQ(firstPdf({}), QString());
}

TEST(FileListRules, DialogTypesAndCancelMessages)
{
    // One "Arquivos X (*.x)" entry is made per file type, and the entries are joined with ";;",
    // the separator Qt file dialogs use between filters.
    EXPECT_EQ(dialogFilter(listSpec(ListTab::Unir).fileTypes), QString("Arquivos PDF (*.pdf)"));
    EXPECT_EQ(dialogFilter(listSpec(ListTab::UnirJPG).fileTypes),
              QString("Arquivos JPG (*.jpg);;Arquivos JPEG (*.jpeg)"));
    EXPECT_EQ(listSpec(ListTab::Unir).cancelMessage, QString("Informe os arquivos PDFs !"));
    for (ListTab t : {ListTab::Otimizar, ListTab::Proteger, ListTab::Assinar})
        EXPECT_EQ(listSpec(t).cancelMessage, QString("Informe o(s) arquivo(s) PDF !"));
    EXPECT_EQ(listSpec(ListTab::UnirJPG).cancelMessage, QString("Informe os arquivos JPGs !"));
    // The sign tab has two start buttons. The two merge tabs allow reordering and protect does
    // not.
    EXPECT_EQ(listSpec(ListTab::Assinar).startButtons, 2);
    EXPECT_TRUE(listSpec(ListTab::Unir).canMove);
    EXPECT_TRUE(listSpec(ListTab::UnirJPG).canMove);
    EXPECT_FALSE(listSpec(ListTab::Proteger).canMove);
}

} // namespace
