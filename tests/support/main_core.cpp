// Test entry for core and command-line tests: a core application (event loop, no widgets).
#include "core/platform/NumericLocale.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // As the programs do: qpdf, Ghostscript and the C library read and write numbers with a
    // decimal point, whatever the locale the suite runs under.
    keepNumbersInCLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
