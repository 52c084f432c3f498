/*
 * Defines the filter text section; its constructor adds the whole header list.
 */
#include "core/texts/StrTreeFilterDlg.h"

strTreeFilterDlg g_strTreeFilterDlg;

strTreeFilterDlg::strTreeFilterDlg() : CStrSection(QStringLiteral("TreeFilterDlg")) {
    AddTexts();
}

void strTreeFilterDlg::AddTexts() {
    STR_TREE_FILTER_DLG_TEXTS(ORVEX_STR_ADD)
}
