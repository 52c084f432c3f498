/*
 * Constructs the global database-check section and fills it through AddTexts().
 */
#include "core/texts/StrOrvexDb.h"

strOrvexDb g_strOrvexDb;

strOrvexDb::strOrvexDb() : CStrSection(QStringLiteral("OrvexDb")) {
    AddTexts();
}

void strOrvexDb::AddTexts() {
    STR_ORVEX_DB_TEXTS(ORVEX_STR_ADD)
}
