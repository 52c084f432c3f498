#include "core/texts/StrRibbon.h"

strRibbon g_strRibbon;

strRibbon::strRibbon() : CStrSection(QStringLiteral("Ribbon")) {
    AddTexts();
}

void strRibbon::AddTexts() {
    STR_RIBBON_TEXTS(ORVEX_STR_ADD)
}
