#include "core/texts/StrIconsDld.h"

strIconsDld g_strIconsDld;

strIconsDld::strIconsDld() : CStrSection(QStringLiteral("IconsDlg")) {
    AddTexts();
}

void strIconsDld::AddTexts() {
    STR_ICONS_DLD_TEXTS(ORVEX_STR_ADD)
}
