#include "core/texts/StrSpecRefDlg.h"

strSpecRefDlg g_strSpecRefDlg;

strSpecRefDlg::strSpecRefDlg() : CStrSection(QStringLiteral("SpecRefDlg")) {
    AddTexts();
}

void strSpecRefDlg::AddTexts() {
    STR_SPEC_REF_DLG_TEXTS(ORVEX_STR_ADD)
}
