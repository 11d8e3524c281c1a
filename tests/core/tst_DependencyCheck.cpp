// The start-up dependency check: rows, texts, progress and the real lookups on this machine.

#include "QtPrinters.h"
#include "core/platform/DependencyCheck.h"

#include <gtest/gtest.h>

TEST(DependencyCheck, RowsTextsAndProgressInOrder)
{
    // The lookup passed in gives an empty path only for the "viewjpeg" key and "/x/<key>" for
    // every other key, so exactly the second row is the missing one.
    const auto rows = checkDependencies(
        [](const QString& key) { return key == "viewjpeg" ? QString() : QString("/x/" + key); });
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].baseName, QString("libgs"));
    EXPECT_EQ(rows[1].baseName, QString("viewjpeg.ps"));
    EXPECT_EQ(rows[3].baseName, QString("libqpdf"));
    EXPECT_EQ(rows[0].statusText(), QString("Verificando existência \"libgs\"..."));
    EXPECT_EQ(rows[1].missingMessage(),
              QString("Dependência \"viewjpeg.ps\" não encontrada! O aplicativo será encerrado!"));
    // Progress rises with each row in the fixed order of the checks, from 30 for the first row to
    // 70 for the fourth.
    const int progress[] = {30, 45, 60, 70};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i].progress, progress[i]);
    EXPECT_TRUE(rows[0].found());
    EXPECT_FALSE(rows[1].found());
    EXPECT_FALSE(rows[2].baseName.endsWith(".so"));
}

TEST(DependencyCheck, EverythingIsFoundWhereItReallyLoadsFrom)
{
    // Called without a lookup, every row must resolve on the machine that runs the test, so the
    // installed libraries are a precondition of this test.
    for (const auto& row : checkDependencies()) {
        SCOPED_TRACE(row.baseName.toStdString());
        EXPECT_TRUE(row.found());
    }
    EXPECT_TRUE(systemDependencyLookup("ghostscript").contains("libgs.so"));
    EXPECT_TRUE(systemDependencyLookup("pdf").contains("libqpdf.so"));
    EXPECT_TRUE(systemDependencyLookup("viewjpeg").endsWith("viewjpeg.ps"));
}
