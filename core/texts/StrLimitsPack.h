#pragma once

#include "core/StrSection.h"

// Section "LimitsPack": the limit packs of data cells and their editing messages.
// clang-format off
#define STR_LIMITS_PACK_TEXTS(X)                                                                             \
    X(LimitsPack, "Limits Pack")                                                                             \
    X(LimPckIsNotIdentic, "Limits are not identical for all edited Data Cells. Enter new Limits.")           \
    X(AbsLimits, "Abs. Alert Limits")                                                                        \
    X(EditLimVal, "Edit Limit Value")                                                                        \
    X(AddLimitVal, "Add Limit Value")                                                                        \
    X(IncludeToAll, "New Limits")                                                                            \
    X(UseLimitPack, "Use Limits")                                                                            \
    X(SelectBand, "Select Band")                                                                             \
    X(DeleteLimVal, "Delete Limit Value")                                                                    \
    X(Msg_LimMustBeSel, "Some limit must be selected")                                                       \
    X(Msg_CpyLimPckHasBndLink, "Copied Limits Pack has a link to non copied band. You can create local copy. If no, Limits Pack can't be copied.") \
    X(Msg_DeleteLimPck, "Do yout really want to delete Limits?")                                             \
    X(Msg_NotFoundBands, "There are no bands defined for this Data Cell. You must create at least one band before creating Limits.") \
    X(Msg_NotSOrtLimits, "Limit value must be greater than previous and lower than following value.")        \
    X(Msg_LimIsDefDisp, "Limits are already defined, but they are disabled. Enable limits now?")
// clang-format on

class strLimitsPack : public CStrSection {
public:
    strLimitsPack();

    STR_LIMITS_PACK_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strLimitsPack g_strLimitsPack;
