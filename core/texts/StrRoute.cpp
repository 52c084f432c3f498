#include "core/texts/StrRoute.h"

strRoute g_strRoute;

strRoute::strRoute() : CStrSection(QStringLiteral("Route")) {
    AddTexts();
}

void strRoute::AddTexts() {
    STR_ROUTE_TEXTS(ORVEX_STR_ADD)
}
