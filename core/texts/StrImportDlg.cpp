#include "core/texts/StrImportDlg.h"

strImportDlg g_strImportDlg;

strImportDlg::strImportDlg() : CStrSection(QStringLiteral("ImportDlg")) {
    AddTexts();
}

void strImportDlg::AddTexts() {
    STR_IMPORT_DLG_TEXTS(ORVEX_STR_ADD)
}
