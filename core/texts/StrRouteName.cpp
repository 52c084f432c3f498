#include "core/texts/StrRouteName.h"

strRouteName g_strRouteName;

strRouteName::strRouteName() : CStrSection(QStringLiteral("RouteName")) {
    STRROUTENAME_TEXTS(ORVEX_STR_ADD)
}
