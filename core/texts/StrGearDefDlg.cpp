/*
 * Constructs the shared "GearDefDlg" section and registers its texts through AddTexts().
 */
#include "core/texts/StrGearDefDlg.h"

strGearDefDlg g_strGearDefDlg;

strGearDefDlg::strGearDefDlg() : CStrSection(QStringLiteral("GearDefDlg")) {
    AddTexts();
}

void strGearDefDlg::AddTexts() {
    STR_GEAR_DEF_DLG_TEXTS(ORVEX_STR_ADD)
}
