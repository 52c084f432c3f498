#include "core/texts/StrInfoDlg.h"

strInfoDlg g_strInfoDlg;

strInfoDlg::strInfoDlg() : CStrSection(QStringLiteral("AboutDlg")) {
    STRINFODLG_TEXTS(ORVEX_STR_ADD)
}
