#pragma once

#include "core/StrSection.h"

// "TreeGroupsDlg": texts of the groups page of tree items, in the order of the language file.
// clang-format off
#define STR_TREE_GROUPS_DLG_TEXTS(X) \
    X(Name, "Name") \
    X(Points, "Points") \
    X(DeleteConfirmFmt, "Do you really want to delete group '%s'?")
// clang-format on

class strTreeGroupsDlg : public CStrSection {
public:
    strTreeGroupsDlg();

    STR_TREE_GROUPS_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTreeGroupsDlg g_strTreeGroupsDlg;
