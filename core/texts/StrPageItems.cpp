/*
 * Constructs the global page-item section and adds its menu texts on construction.
 */
#include "core/texts/StrPageItems.h"

strPageItems g_strPageItems;

strPageItems::strPageItems() : CStrSection(QStringLiteral("PageItems")) {
    AddTexts();
}

void strPageItems::AddTexts() {
    STR_PAGE_ITEMS_TEXTS(ORVEX_STR_ADD)
}
