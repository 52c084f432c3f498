#include "core/texts/StrNewDbSQLiteDlg.h"

strNewDbSQLiteDlg g_strNewDbSQLiteDlg;

strNewDbSQLiteDlg::strNewDbSQLiteDlg() : CStrSection(QStringLiteral("NewDbSQLiteDlg")) {
    STRNEWDBSQLITEDLG_TEXTS(ORVEX_STR_ADD)
}
