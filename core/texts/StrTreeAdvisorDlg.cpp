/*
 * Registers the advisor limit texts under a section name spelled with a capital V.
 */
#include "core/texts/StrTreeAdvisorDlg.h"

strTreeAdvisorDlg g_strTreeAdvisorDlg;

strTreeAdvisorDlg::strTreeAdvisorDlg() : CStrSection(QStringLiteral("TreeAdVisorDlg")) {
    AddTexts();
}

void strTreeAdvisorDlg::AddTexts() {
    STR_TREE_ADVISOR_DLG_TEXTS(ORVEX_STR_ADD)
}
