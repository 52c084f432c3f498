/*
 * Constructs the global order-range section and adds its choices through AddTexts().
 */
#include "core/texts/StrOrdaTexts.h"

strOrdaTexts g_strOrdaTexts;

strOrdaTexts::strOrdaTexts() : CStrSection(QStringLiteral("strOrdaTexts")) {
    AddTexts();
}

void strOrdaTexts::AddTexts() {
    STR_ORDA_TEXTS_TEXTS(ORVEX_STR_ADD)
}
