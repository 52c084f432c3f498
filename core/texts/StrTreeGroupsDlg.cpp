/*
 * Provides the groups page texts through one global, filled when it is constructed.
 */
#include "core/texts/StrTreeGroupsDlg.h"

strTreeGroupsDlg g_strTreeGroupsDlg;

strTreeGroupsDlg::strTreeGroupsDlg() : CStrSection(QStringLiteral("TreeGroupsDlg")) {
    AddTexts();
}

void strTreeGroupsDlg::AddTexts() {
    STR_TREE_GROUPS_DLG_TEXTS(ORVEX_STR_ADD)
}
