#include "core/texts/StrRouteResultDlg.h"

strRouteResultDlg g_strRouteResultDlg;

strRouteResultDlg::strRouteResultDlg() : CStrSection(QStringLiteral("RouteResultDlg")) {
    STRROUTERESULTDLG_TEXTS(ORVEX_STR_ADD)
}
