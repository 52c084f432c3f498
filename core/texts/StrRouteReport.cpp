#include "core/texts/StrRouteReport.h"

strRouteReport g_strRouteReport;

strRouteReport::strRouteReport() : CStrSection(QStringLiteral("RouteReport")) {
    AddTexts();
}

void strRouteReport::AddTexts() {
    STR_ROUTE_REPORT_TEXTS(ORVEX_STR_ADD)
}
