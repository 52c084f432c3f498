/*
 * Creates the one CommonDb section object and fills it from the header's list.
 */
#include "core/texts/StrCommonDb.h"

strCommonDb g_strCommonDb;

strCommonDb::strCommonDb() : CStrSection(QStringLiteral("CommonDb")) {
    AddTexts();
}

void strCommonDb::AddTexts() {
    STR_COMMON_DB_TEXTS(ORVEX_STR_ADD)
}
