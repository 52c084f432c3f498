/*
 * Creates the one DataReduceDlg section object; its constructor adds the header's list.
 */
#include "core/texts/StrDataReduceDlg.h"

strDataReduceDlg g_strDataReduceDlg;

strDataReduceDlg::strDataReduceDlg() : CStrSection(QStringLiteral("DataReduceDlg")) {
    STRDATAREDUCEDLG_TEXTS(ORVEX_STR_ADD)
}
