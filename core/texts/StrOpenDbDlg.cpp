/*
 * Constructs the global open-database section and registers its texts in place.
 */
#include "core/texts/StrOpenDbDlg.h"

strOpenDbDlg g_strOpenDbDlg;

strOpenDbDlg::strOpenDbDlg() : CStrSection(QStringLiteral("OpenDbDlg")) {
    STROPENDBDLG_TEXTS(ORVEX_STR_ADD)
}
