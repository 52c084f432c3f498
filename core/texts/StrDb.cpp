/*
 * Creates the one Database section object; its constructor adds the header's list.
 */
#include "core/texts/StrDb.h"

strDb g_strDb;

strDb::strDb() : CStrSection(QStringLiteral("Database")) {
    STRDB_TEXTS(ORVEX_STR_ADD)
}
