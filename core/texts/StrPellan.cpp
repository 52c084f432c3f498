#include "core/texts/StrPellan.h"

strPellan g_strPellan;

strPellan::strPellan() : CStrSection(QStringLiteral("Pellan")) {
    AddTexts();
}

void strPellan::AddTexts() {
    STR_PELLAN_OWN_TEXTS(ORVEX_STR_ADD)
    STR_PELLAN_SHARED_TEXTS(ORVEX_STR_ADD)
}
