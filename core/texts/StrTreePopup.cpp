/*
 * Defines the context menu section, whose constructor adds every listed text.
 */
#include "core/texts/StrTreePopup.h"

strTreePopup g_strTreePopup;

strTreePopup::strTreePopup() : CStrSection(QStringLiteral("TreePopup")) {
    AddTexts();
}

void strTreePopup::AddTexts() {
    STR_TREE_POPUP_TEXTS(ORVEX_STR_ADD)
}
