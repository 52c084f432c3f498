/*
 * Creates the global text section, whose constructor registers the list through AddTexts().
 */
#include "core/texts/StrDelvan.h"

strDelvan g_strDelvan;

strDelvan::strDelvan() : CStrSection(QStringLiteral("Delvan")) {
    AddTexts();
}

void strDelvan::AddTexts() {
    STR_DELVAN_TEXTS(ORVEX_STR_ADD)
}
