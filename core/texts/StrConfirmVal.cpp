/*
 * Creates the one ConfirmVal section object and fills it from the header's list.
 */
#include "core/texts/StrConfirmVal.h"

strConfirmVal g_strConfirmVal;

strConfirmVal::strConfirmVal() : CStrSection(QStringLiteral("ConfirmVal")) {
    AddTexts();
}

void strConfirmVal::AddTexts() {
    STR_CONFIRM_VAL_TEXTS(ORVEX_STR_ADD)
}
