/*
 * Creates the global "CellDlg" object and fills it during construction.
 */
#include "core/texts/StrCellDlg.h"

strCellDlg g_strCellDlg;

strCellDlg::strCellDlg() : CStrSection(QStringLiteral("CellDlg")) {
    AddTexts();
}

void strCellDlg::AddTexts() {
    STR_CELL_DLG_TEXTS(ORVEX_STR_ADD)
}
