/*
 * Constructs the global notes section, filling it from its macro list.
 */
#include "core/texts/StrNotes.h"

strNotes g_strNotes;

strNotes::strNotes() : CStrSection(QStringLiteral("strNotes")) {
    AddTexts();
}

void strNotes::AddTexts() {
    STR_NOTES_TEXTS(ORVEX_STR_ADD)
}
