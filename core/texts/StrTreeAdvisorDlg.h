#pragma once

#include "core/StrSection.h"

// "TreeAdVisorDlg": texts of the advisor limit proposals, in the order of the language file.
// clang-format off
#define STR_TREE_ADVISOR_DLG_TEXTS(X) \
    X(AccLimits, "Acceleration limits") \
    X(AccW, "Acceleration Warning") \
    X(AccD, "Acceleration Danger") \
    X(VelLimits, "Velocity limits") \
    X(VelW, "Velocity Warning") \
    X(VelD, "Velocity Danger")
// clang-format on

class strTreeAdvisorDlg : public CStrSection {
public:
    strTreeAdvisorDlg();

    STR_TREE_ADVISOR_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTreeAdvisorDlg g_strTreeAdvisorDlg;
