#include "core/texts/StrLimits.h"

strLimits g_strLimits;

strLimits::strLimits() : CStrSection(QStringLiteral("Limits")) {
    AddTexts();
}

void strLimits::AddTexts() {
    STR_LIMITS_TEXTS(ORVEX_STR_ADD)
}
