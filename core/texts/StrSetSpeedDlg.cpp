#include "core/texts/StrSetSpeedDlg.h"

strSetSpeedDlg g_strSetSpeedDlg;

strSetSpeedDlg::strSetSpeedDlg() : CStrSection(QStringLiteral("strSetSpeedDlg")) {
    AddTexts();
}

void strSetSpeedDlg::AddTexts() {
    STR_SET_SPEED_DLG_TEXTS(ORVEX_STR_ADD)
}
