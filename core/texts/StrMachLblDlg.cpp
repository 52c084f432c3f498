#include "core/texts/StrMachLblDlg.h"

strMachLblDlg g_strMachLblDlg;

strMachLblDlg::strMachLblDlg() : CStrSection(QStringLiteral("MachLblDlg")) {
    AddTexts();
}

void strMachLblDlg::AddTexts() {
    STR_MACH_LBL_DLG_TEXTS(ORVEX_STR_ADD)
}
