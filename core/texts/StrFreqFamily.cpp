/*
 * Defines the shared section object and fills it from the list macro.
 */
#include "core/texts/StrFreqFamily.h"

strFreqFamily g_strFreqFamily;

strFreqFamily::strFreqFamily() : CStrSection(QStringLiteral("FreqFamily")) {
    AddTexts();
}

void strFreqFamily::AddTexts() {
    STR_FREQ_FAMILY_TEXTS(ORVEX_STR_ADD)
}
