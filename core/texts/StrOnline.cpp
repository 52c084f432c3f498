/*
 * Constructs the global online section and adds its texts during construction.
 */
#include "core/texts/StrOnline.h"

strOnline g_strOnline;

strOnline::strOnline() : CStrSection(QStringLiteral("Online")) {
    AddTexts();
}

void strOnline::AddTexts() {
    STR_ONLINE_TEXTS(ORVEX_STR_ADD)
}
