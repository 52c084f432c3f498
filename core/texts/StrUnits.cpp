/*
 * Constructs the global units section and expands its list with ORVEX_STR_ADD.
 */
#include "core/texts/StrUnits.h"

strUnits g_strUnits;

strUnits::strUnits() : CStrSection(QStringLiteral("Units")) {
    AddTexts();
}

void strUnits::AddTexts() {
    STR_UNITS_TEXTS(ORVEX_STR_ADD)
}
