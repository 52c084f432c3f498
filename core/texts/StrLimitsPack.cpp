#include "core/texts/StrLimitsPack.h"

strLimitsPack g_strLimitsPack;

strLimitsPack::strLimitsPack() : CStrSection(QStringLiteral("LimitsPack")) {
    AddTexts();
}

void strLimitsPack::AddTexts() {
    STR_LIMITS_PACK_TEXTS(ORVEX_STR_ADD)
}
