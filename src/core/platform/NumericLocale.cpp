#include "core/platform/NumericLocale.h"

#include <clocale>

void keepNumbersInCLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}
