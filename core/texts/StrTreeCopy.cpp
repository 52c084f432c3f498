/*
 * Defines the tree copy section, filled by its own constructor.
 */
#include "core/texts/StrTreeCopy.h"

strTreeCopy g_strTreeCopy;

strTreeCopy::strTreeCopy() : CStrSection(QStringLiteral("TreeCopy")) {
    AddTexts();
}

void strTreeCopy::AddTexts() {
    STR_TREE_COPY_TEXTS(ORVEX_STR_ADD)
}
