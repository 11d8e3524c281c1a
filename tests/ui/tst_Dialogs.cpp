// The dialogs interface: file masks that match names in any letter case.

#include "QtPrinters.h"
#include "ui/common/Dialogs.h"

#include "Fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Dialogs, MasksMatchAnyLetterCase)
{
    EXPECT_EQ(Dialogs::caseInsensitiveFilter("Arquivos PDF (*.pdf)"),
              QString("Arquivos PDF (*.[pP][dD][fF])"));
    EXPECT_EQ(Dialogs::caseInsensitiveFilter("Arquivos JPG (*.jpg);;Arquivos JPEG (*.jpeg)"),
              QString("Arquivos JPG (*.[jJ][pP][gG]);;Arquivos JPEG (*.[jJ][pP][eE][gG])"));

    // The same wildcard rules as the dialog's file list, on a case-sensitive file system.
    QTemporaryDir dir;
    for (const char* name : {"a.pdf", "B.PDF", "c.Pdf", "d.pdfx", "e.txt"})
        fixtures::writeFile(dir.filePath(name), "x");
    const QString mask =
        Dialogs::caseInsensitiveFilter("Arquivos PDF (*.pdf)").section('(', 1).chopped(1);
    EXPECT_EQ(QDir(dir.path()).entryList({mask}, QDir::Files, QDir::Name),
              QStringList({"B.PDF", "a.pdf", "c.Pdf"}));
}

} // namespace
