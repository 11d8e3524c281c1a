// Test entry for window tests: a widgets application on the offscreen platform.
#include "core/platform/NumericLocale.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the programs do: numbers in the C locale, the rest of the locale the user's.
    keepNumbersInCLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
