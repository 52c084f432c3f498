// The cell operations of the database window's commands: the control cell of a machine and
// the limit copy that only changes a cell whose limits differ.
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Replaces the limits of the cell by a single threshold pack. The pack takes the unit of the cell
// itself, so packs given to cells of the same type and unit differ only in their thresholds.
void SetThresholdPack(CDataCell& cell, std::initializer_list<double> thresholds) {
    LimPackVect packs;
    auto* pack = new LimitsPack;
    pack->type = LIMIT_PACK_THRESHOLD;
    pack->unit = cell.GetUnit();
    for (double t : thresholds)
        pack->limits.Add(new SDS_DOUBLE(t));
    packs.limVect.Add(pack);
    cell.SetLimitPacks(packs);
}

TEST(CellCommandOpsTest, MachineConditionTakesTheControlsFirstMinimumAndRefusesBadControls) {
    CDataCellWideband control(nullptr, nullptr);
    control.SetId(5);
    CDataCellWideband conditioned(nullptr, nullptr);
    conditioned.SetId(6);
    CDataCellSpec spectrum(nullptr, nullptr);
    spectrum.SetId(7);

    XmlRegulator& regulator = *control.GetParams()->Regulator;
    // Without a minimum the condition has no lower bound, which is stored as -DBL_MAX. The second
    // call, after a minimum of 0.75 was set, overwrites it.
    regulator.min.RemoveAll();
    ASSERT_TRUE(conditioned.SetMachineCondition(&control));
    EXPECT_EQ(conditioned.GetParams()->CtrlFrom, -DBL_MAX);
    SetRegulatorMin(regulator, 0.75);
    ASSERT_TRUE(conditioned.SetMachineCondition(&control));
    const XmlCellParams& p = *conditioned.GetParams();
    EXPECT_EQ(p.CtrlCellId, 5);
    EXPECT_EQ(p.CtrlSaveType, 2);
    EXPECT_EQ(p.CtrlAlarm, -1);
    EXPECT_EQ(p.CtrlFrom, 0.75);
    // The range stays open at the top, so the condition reads as 0.75 or more.
    EXPECT_EQ(p.CtrlTo, DBL_MAX);
    EXPECT_EQ(p.DstCellId, -1);

    // The cell itself (same id) and a control that is no static cell change nothing.
    CDataCellWideband sameId(nullptr, nullptr);
    // A different object with the id of the control. It is refused because cells are told apart by
    // id and not by address.
    sameId.SetId(5);
    const int32_t before = sameId.GetParams()->CtrlCellId;
    EXPECT_FALSE(sameId.SetMachineCondition(&control));
    EXPECT_FALSE(sameId.SetMachineCondition(&spectrum));
    EXPECT_FALSE(sameId.SetMachineCondition(nullptr));
    EXPECT_EQ(sameId.GetParams()->CtrlCellId, before);
}

TEST(CellCommandOpsTest, LimitsAreCopiedOnlyWhereTheyDiffer) {
    CDataCellWideband source(nullptr, nullptr);
    CDataCellWideband equal(nullptr, nullptr);
    CDataCellWideband other(nullptr, nullptr);
    SetThresholdPack(source, {1, 2});
    SetThresholdPack(equal, {1, 2});
    SetThresholdPack(other, {3});
    // The return value says whether anything was changed, so equal limits and a copy onto itself
    // both give false.
    EXPECT_FALSE(equal.CopyLimitsFrom(&source));
    EXPECT_FALSE(source.CopyLimitsFrom(&source));
    EXPECT_TRUE(other.CopyLimitsFrom(&source));
    std::vector<LimitsPackPtr> packs;
    other.GetLimitPacks(packs, true);
    ASSERT_EQ(packs.size(), 1u);
    ASSERT_EQ(packs[0]->limits.GetCount(), 2);
    // The second threshold of the source, which shows that the pack {3} was replaced and not
    // extended.
    EXPECT_EQ(packs[0]->limits.GetAt(1)->dVal, 2);
    EXPECT_FALSE(other.CopyLimitsFrom(&source)) << "equal now";
}

} // namespace
