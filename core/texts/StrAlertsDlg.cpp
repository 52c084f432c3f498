/*
 * Creates the global "AlertsDlg" object and adds its texts on construction.
 */
#include "core/texts/StrAlertsDlg.h"

strAlertsDlg g_strAlertsDlg;

strAlertsDlg::strAlertsDlg() : CStrSection(QStringLiteral("AlertsDlg")) {
    AddTexts();
}

void strAlertsDlg::AddTexts() {
    STR_ALERTS_DLG_TEXTS(ORVEX_STR_ADD)
}
