/*
 * Constructs the global section, expanding its three partial lists in numerical order through
 * AddTexts.
 */
#include "core/texts/StrCommon.h"

strCommon g_strCommon;

strCommon::strCommon() : CStrSection(QStringLiteral("Common")) {
    AddTexts();
}

void strCommon::AddTexts() {
    STR_COMMON_TEXTS_1(ORVEX_STR_ADD)
    STR_COMMON_TEXTS_2(ORVEX_STR_ADD)
    STR_COMMON_TEXTS_3(ORVEX_STR_ADD)
}
