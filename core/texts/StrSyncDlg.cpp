#include "core/texts/StrSyncDlg.h"

strSyncDlg g_strSyncDlg;

strSyncDlg::strSyncDlg() : CStrSection(QStringLiteral("strSyncDlg")) {
    AddTexts();
}

void strSyncDlg::AddTexts() {
    STR_SYNC_DLG_TEXTS(ORVEX_STR_ADD)
}
