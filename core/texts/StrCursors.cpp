/*
 * Creates the one Cursors section object and fills it from the header's list.
 */
#include "core/texts/StrCursors.h"

strCursors g_strCursors;

strCursors::strCursors() : CStrSection(QStringLiteral("Cursors")) {
    AddTexts();
}

void strCursors::AddTexts() {
    STR_CURSORS_TEXTS(ORVEX_STR_ADD)
}
