/*
 * Creates the global "Bands" object and fills it during construction.
 */
#include "core/texts/StrBands.h"

strBands g_strBands;

strBands::strBands() : CStrSection(QStringLiteral("Bands")) {
    AddTexts();
}

void strBands::AddTexts() {
    STR_BANDS_TEXTS(ORVEX_STR_ADD)
}
