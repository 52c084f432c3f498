#include "core/texts/StrRouteParamsDlg.h"

strRouteParamsDlg g_strRouteParamsDlg;

strRouteParamsDlg::strRouteParamsDlg() : CStrSection(QStringLiteral("RouteParamsDlg")) {
    AddTexts();
}

void strRouteParamsDlg::AddTexts() {
    STR_ROUTE_PARAMS_DLG_TEXTS(ORVEX_STR_ADD)
}
