/*
 * Constructs the global section and expands its text list with ORVEX_STR_ADD.
 */
#include "core/texts/StrTremory.h"

strTremory g_strTremory;

strTremory::strTremory() : CStrSection(QStringLiteral("strTremory")) {
    AddTexts();
}

void strTremory::AddTexts() {
    STR_TREMORY_TEXTS(ORVEX_STR_ADD)
}
