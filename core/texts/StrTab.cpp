#include "core/texts/StrTab.h"

strTab g_strTab;

strTab::strTab() : CStrSection(QStringLiteral("Tab")) {
    AddTexts();
}

#define STR_TAB_ADD_KEYED(member, key, text) AddText(QStringLiteral(key), &member, QStringLiteral(text));

void strTab::AddTexts() {
    STR_TAB_TEXTS(ORVEX_STR_ADD, STR_TAB_ADD_KEYED)
}
