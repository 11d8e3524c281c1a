// Test entry for window tests: a widgets application on the offscreen platform.
#include "core/platform/NumericLocale.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the programs do: qpdf, Ghostscript and the C library read and write numbers with a
    // decimal point, whatever the locale the suite runs under.
    keepNumbersInCLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
