#include "core/texts/StrSmallDlgs.h"

strSmallDlgs g_strSmallDlgs;

strSmallDlgs::strSmallDlgs() : CStrSection(QStringLiteral("SmallDialogs")) {
    AddTexts();
}

void strSmallDlgs::AddTexts() {
    STR_SMALL_DLGS_TEXTS(ORVEX_STR_ADD)
}
