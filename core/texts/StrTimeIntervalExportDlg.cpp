/*
 * Defines the global section object for the interval export dialog, whose constructor adds the
 * texts listed in the header.
 */
#include "core/texts/StrTimeIntervalExportDlg.h"

strTimeIntervalExportDlg g_strTimeIntervalExportDlg;

strTimeIntervalExportDlg::strTimeIntervalExportDlg()
    : CStrSection(QStringLiteral("strTimeIntervalExportDlg")) {
    AddTexts();
}

void strTimeIntervalExportDlg::AddTexts() {
    STR_TIME_INTERVAL_EXPORT_DLG_TEXTS(ORVEX_STR_ADD)
}
