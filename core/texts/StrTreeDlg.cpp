/*
 * Defines the global text section for the tree item properties.
 */
#include "core/texts/StrTreeDlg.h"

strTreeDlg g_strTreeDlg;

strTreeDlg::strTreeDlg() : CStrSection(QStringLiteral("TreeDlg")) {
    AddTexts();
}

void strTreeDlg::AddTexts() {
    STR_TREE_DLG_TEXTS(ORVEX_STR_ADD)
}
