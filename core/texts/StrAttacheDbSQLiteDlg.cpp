/*
 * Creates the global object; its constructor expands the text list directly.
 */
#include "core/texts/StrAttacheDbSQLiteDlg.h"

strAttacheDbSQLiteDlg g_strAttacheDbSQLiteDlg;

strAttacheDbSQLiteDlg::strAttacheDbSQLiteDlg() : CStrSection(QStringLiteral("AttacheDbSQLiteDlg")) {
    STRATTACHEDBSQLITEDLG_TEXTS(ORVEX_STR_ADD)
}
