#include "core/texts/StrReadableStaticsDlg.h"

strReadableStaticsDlg g_strReadableStaticsDlg;

strReadableStaticsDlg::strReadableStaticsDlg() : CStrSection(QStringLiteral("ReadableStaticsDlg")) {
    STRREADABLESTATICSDLG_TEXTS(ORVEX_STR_ADD)
}
