// The information panel of the main window on PDFs that do not simply open: the page field
// says "protegido por senha" or "danificado" instead of a count.

#include "MainWindowFixture.h"

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

namespace {

using InfoPanel = MainWindowTest;

TEST_F(InfoPanel, PageFieldNamesLockedAndDamagedFiles)
{
    criar();
    mostrar();
    const QString bom = pdf("bom.pdf", 3);
    const QString trancado = arquivo("trancado.pdf");
    fixtures::makeLockedPdf(bom, trancado);
    const QString cortado = arquivo("cortado.pdf");
    fixtures::makeTruncatedPdf(pdf("grande.pdf", 40), cortado, 900);
    const QString texto = outro("texto.pdf", 700);

    const struct
    {
        QString file;
        QString pages;
    } cases[] = {{bom, "3"},
                 {trancado, "protegido por senha"},
                 {cortado, "danificado"},
                 {texto, "danificado"},
                 {bom, "3"}};
    auto* list = ctl<QListWidget>("lstbxArquivos");
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(0);
    for (const auto& c : cases)
        list->addItem(c.file);
    list->setFocus();
    list->setCurrentRow(0);
    // A key release in the list fills the panel from the selected file, as the user sees it.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].file.toStdString());
        if (i > 0)
            QTest::keyClick(list, Qt::Key_Down);
        else
            QTest::keyClick(list, Qt::Key_Up);
        ASSERT_EQ(list->currentRow(), i);
        EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), cases[i].pages);
        EXPECT_TRUE(ctl<QLabel>("stctxtTamanhoKBs")->text().endsWith(" KBs"));
    }
}

} // namespace
