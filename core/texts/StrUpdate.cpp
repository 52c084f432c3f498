/*
 * Constructs the global update section and expands its list with ORVEX_STR_ADD.
 */
#include "core/texts/StrUpdate.h"

strUpdate g_strUpdate;

strUpdate::strUpdate() : CStrSection(QStringLiteral("Update")) {
    AddTexts();
}

void strUpdate::AddTexts() {
    STR_UPDATE_TEXTS(ORVEX_STR_ADD)
}
