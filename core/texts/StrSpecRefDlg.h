#pragma once

#include "core/StrSection.h"

// "SpecRefDlg": texts of the reference spectrum dialog, in the order of the language file.
// clang-format off
#define STR_SPEC_REF_DLG_TEXTS(X) \
    X(Enabled, "Enabled") \
    X(Tol_HorizontalFmt, "Horizontal Tolerance [%s]") \
    X(Tol_Vertical, "Vertical Tolerance %") \
    X(RefNotSelected, "To select ref. spectrum use tab 'Data'") \
    X(Delete, "Delete") \
    X(DeleteConfirm, "Do you really want to delete reference?")
// clang-format on

class strSpecRefDlg : public CStrSection {
public:
    strSpecRefDlg();

    STR_SPEC_REF_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strSpecRefDlg g_strSpecRefDlg;
