/*
 * Creates the global "BearingsDlg" object and fills it during construction.
 */
#include "core/texts/StrBearingsDlg.h"

strBearingsDlg g_strBearingsDlg;

strBearingsDlg::strBearingsDlg() : CStrSection(QStringLiteral("BearingsDlg")) {
    AddTexts();
}

void strBearingsDlg::AddTexts() {
    STR_BEARINGS_DLG_TEXTS(ORVEX_STR_ADD)
}
