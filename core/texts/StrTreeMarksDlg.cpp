/*
 * Defines the marks page section and fills it from the header list at construction.
 */
#include "core/texts/StrTreeMarksDlg.h"

strTreeMarksDlg g_strTreeMarksDlg;

strTreeMarksDlg::strTreeMarksDlg() : CStrSection(QStringLiteral("TreeMarksDlg")) {
    AddTexts();
}

void strTreeMarksDlg::AddTexts() {
    STR_TREE_MARKS_DLG_TEXTS(ORVEX_STR_ADD)
}
