/*
 * Constructs the global section and expands its list directly in the constructor.
 */
#include "core/texts/StrOneParDlg.h"

strOneParDlg g_strOneParDlg;

strOneParDlg::strOneParDlg() : CStrSection(QStringLiteral("OneParamDlg")) {
    STRONEPARDLG_TEXTS(ORVEX_STR_ADD)
}
