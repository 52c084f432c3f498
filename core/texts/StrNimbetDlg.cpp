/*
 * Constructs the Nimbet dialog's global text section and fills it on construction.
 */
#include "core/texts/StrNimbetDlg.h"

strNimbetDlg g_strNimbetDlg;

strNimbetDlg::strNimbetDlg() : CStrSection(QStringLiteral("NimbetDlg")) {
    AddTexts();
}

void strNimbetDlg::AddTexts() {
    STR_NIMBET_DLG_TEXTS(ORVEX_STR_ADD)
}
