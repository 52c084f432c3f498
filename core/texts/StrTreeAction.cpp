/*
 * Builds the tree command texts when the global object is constructed.
 */
#include "core/texts/StrTreeAction.h"

strTreeAction g_strTreeAction;

strTreeAction::strTreeAction() : CStrSection(QStringLiteral("TreeAction")) {
    AddTexts();
}

void strTreeAction::AddTexts() {
    STR_TREE_ACTION_TEXTS(ORVEX_STR_ADD)
}
