// Test entry for core and command-line tests: a core application (event loop, no widgets).
#include "core/platform/NumericLocale.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // As the programs do: numbers in the C locale, the rest of the locale the user's.
    keepNumbersInCLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
