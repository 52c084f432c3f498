/*
 * Creates the global "CTCInstrDlg" object and fills it during construction.
 */
#include "core/texts/StrCTCInstrDlg.h"

strCTCInstrDlg g_strCTCInstrDlg;

strCTCInstrDlg::strCTCInstrDlg() : CStrSection(QStringLiteral("CTCInstrDlg")) {
    AddTexts();
}

void strCTCInstrDlg::AddTexts() {
    STR_CTC_INSTR_DLG_TEXTS(ORVEX_STR_ADD)
}
