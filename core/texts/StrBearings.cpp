/*
 * Creates the global "strBearings" object and fills it during construction.
 */
#include "core/texts/StrBearings.h"

strBearings g_strBearings;

strBearings::strBearings() : CStrSection(QStringLiteral("strBearings")) {
    AddTexts();
}

void strBearings::AddTexts() {
    STR_BEARINGS_TEXTS(ORVEX_STR_ADD)
}
