/*
 * Builds the global section object; its constructor runs the text list through ORVEX_STR_ADD.
 */
#include "core/texts/StrTreeSpeedDlg.h"

strTreeSpeedDlg g_strTreeSpeedDlg;

strTreeSpeedDlg::strTreeSpeedDlg() : CStrSection(QStringLiteral("TreeSpeedDlg")) {
    AddTexts();
}

void strTreeSpeedDlg::AddTexts() {
    STR_TREE_SPEED_DLG_TEXTS(ORVEX_STR_ADD)
}
