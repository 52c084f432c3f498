#include "core/texts/StrT516InstrDlg.h"

strT516InstrDlg g_strT516InstrDlg;

strT516InstrDlg::strT516InstrDlg() : CStrSection(QStringLiteral("T516InstrDlg")) {
    STRT516INSTRDLG_TEXTS(ORVEX_STR_ADD)
}
