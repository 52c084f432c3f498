#pragma once

#include "core/StrSection.h"

// Section "Limits": the ISO 20816 machine groups, limits from statistics and limit messages.
// clang-format off
#define STR_LIMITS_TEXTS(X)                                                                                  \
    X(IsoGroup, "Group %d")                                                                                  \
    X(IsoGroupDesc, "Machine Group")                                                                         \
    X(IsoSelGrpFnd, "Select Machine Group and Foundation.")                                                  \
    X(IsoSelGrpErr, "The Machine Group is not defined (%d item/s).")                                         \
    X(IsoSelGrMsg, "You can define machine group in properties dialog of tree item(machine), tab ISO 20816.") \
    X(IsoSelGrDetMsg, "Following machines needs ISO machine groups definition.")                             \
    X(ApplyGrpToCell, "Set ISO 20816 to all Machine Cells")                                                  \
    X(WarLesDanMsg, "Warning value must be less than danger!")                                               \
    X(LimByStatWarnMsg, "Limits will be calculated by statistics for all selected data cells or for all data cells under the selected tree item. Old limits in these cells will be lost. \n\nDo you really want to continue?") \
    X(ShowLimDetailMsg, "Limits have been set. Do you want to see details?")                                 \
    X(AllCllsTogthr, "All Cells Together")                                                                   \
    X(CellsIndiv, "Cells Individually")                                                                      \
    X(Grp1Desc, "Large machines (rated power above 300kW) with a shaft height greater than 315mm.")          \
    X(Grp2Desc, "Medium-sized machines (rated power from 15 kW to 300 kW) and electrical machines with shaft height between 160 and 315 mm.") \
    X(Grp3Desc, "Pumps with multivane impeller and with separate driver with rated power above 15 kW.")      \
    X(Grp4Desc, "Pumps with multivane impeller and with integrate driver with rated power above 15 kW.")     \
    X(IsoFndFlex, "Flexible")                                                                                \
    X(IsoFndRig, "Rigid")                                                                                    \
    X(IsoFoundation, "Machine Foundation")                                                                   \
    X(MsgLimZeroQu, "Do you really want to insert a limit value 0.0?\n\nIf you did not enter this number, make sure you use the correct decimal separator.")
// clang-format on

class strLimits : public CStrSection {
public:
    strLimits();

    STR_LIMITS_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strLimits g_strLimits;
