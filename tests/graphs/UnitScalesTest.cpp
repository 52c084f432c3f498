// The per-unit axis ranges of the graph windows and of the Data Viewer: storing with and
// without union, the common auto-fit flag, lookups, rotation of the stored units, removal, and
// the one difference between the two lists (whose auto-fit flag a new range brings).
#include "graphs/common/UnitScales.h"

#include <gtest/gtest.h>

using namespace k220;

namespace {

CScale Range(double from, double to, int autoFit = 0) {
    CScale scale(from, to);
    scale.SetAutoFit(autoFit);
    return scale;
}

void ExpectScale(const CScale& scale, double from, double to, int autoFit) {
    EXPECT_EQ(scale.GetFrom(), from);
    EXPECT_EQ(scale.GetMax(), to);
    EXPECT_EQ(scale.IsAutoFit(), autoFit);
}

} // namespace

TEST(UnitScalesTest, StoresWithAndWithoutUnion) {
    struct Case {
        const char* name;
        bool unite;
        CScale second;
        double from, to;
        int autoFit;
    } const cases[] = {
        {"replaced with its flag", false, Range(5, 20, 1), 5, 20, 1},
        {"united, flag kept", true, Range(5, 20, 1), 0, 20, 0},
        {"united inside", true, Range(2, 3, 1), 0, 10, 0},
        {"united below", true, Range(-4, 3), -4, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNUnitScales scales;
        scales.SetScaleForUnit(UnitHz, Range(0, 10), false);
        scales.SetScaleForUnit(UnitHz, c.second, c.unite);
        ASSERT_EQ(scales.m_entries.size(), 1u);
        ExpectScale(*scales.FindScale(UnitHz), c.from, c.to, c.autoFit);
        CScale out;
        ASSERT_TRUE(scales.GetScaleForUnit(UnitHz, out));
        ExpectScale(out, c.from, c.to, c.autoFit);

        UnitScaleList list;
        list.SetScaleForUnit(UnitHz, Range(0, 10), false);
        list.SetScaleForUnit(UnitHz, c.second, c.unite);
        ASSERT_EQ(list.GetCount(), 1);
        UnitScale item;
        ASSERT_TRUE(list.GetAt(0, item));
        // The list keeps its own flag either way.
        ExpectScale(item.scale, c.from, c.to, 0);
    }
    // A new element brings the flag of its scale.
    UnitScaleList list;
    list.SetScaleForUnit(UnitG, Range(1, 2, 1), true);
    UnitScale item;
    ASSERT_TRUE(list.GetAt(0, item));
    ExpectScale(item.scale, 1, 2, 1);
    EXPECT_FALSE(list.UpdateScaleForUnit(UnitHz, Range(0, 1), false));
}

TEST(UnitScalesTest, AutoFitOfAUnit) {
    CNUnitScales scales;
    EXPECT_EQ(scales.GetAutoFitForUnit(UnitHz), 1);
    EXPECT_FALSE(scales.HasAutoFitValue(0));

    // Two entries of one unit can only come from the list itself; a null entry and an entry
    // without a scale are skipped everywhere.
    scales.SetScaleForUnit(UnitHz, Range(0, 10, 0), false);
    scales.m_entries.push_back(nullptr);
    auto noScale = std::make_unique<UnitScaleEntry>();
    noScale->unit = std::make_unique<PhysicalUnit>(UnitHz);
    scales.m_entries.push_back(std::move(noScale));
    EXPECT_EQ(scales.GetAutoFitForUnit(UnitHz), 0);
    auto second = std::make_unique<UnitScaleEntry>();
    second->unit = std::make_unique<PhysicalUnit>(UnitHz);
    second->scale = std::make_unique<CScale>(Range(0, 1, 1));
    scales.m_entries.push_back(std::move(second));
    EXPECT_EQ(scales.GetAutoFitForUnit(UnitHz), 1);
    EXPECT_TRUE(scales.HasAutoFitValue(1));
    scales.SetAutoFitForUnit(UnitHz, 0);
    EXPECT_EQ(scales.GetAutoFitForUnit(UnitHz), 0);
    EXPECT_FALSE(scales.HasAutoFitValue(1));

    // A unit with only a scale-less entry, or none, asks for fitting.
    EXPECT_EQ(scales.GetAutoFitForUnit(UnitG), 1);
    scales.SetScaleForUnit(UnitG, Range(0, 1, 0), false);
    scales.SetAutoFitAll(1);
    EXPECT_EQ(scales.GetAutoFitForUnit(UnitHz), 1);
    EXPECT_EQ(scales.GetAutoFitForUnit(UnitG), 1);
    EXPECT_FALSE(scales.HasAutoFitValue(0));

    // Removing the unit takes all its entries, the null one and the others stay in order.
    scales.RemoveUnit(UnitHz);
    ASSERT_EQ(scales.m_entries.size(), 2u);
    EXPECT_EQ(scales.m_entries[0], nullptr);
    EXPECT_TRUE(UnitsEqual(*scales.m_entries[1]->unit, UnitG));
    EXPECT_EQ(scales.FindScale(UnitHz), nullptr);
    scales.RemoveAll();
    EXPECT_TRUE(scales.m_entries.empty());
}

TEST(UnitScalesTest, EntryWithoutScaleGetsANewOne) {
    CNUnitScales scales;
    auto noScale = std::make_unique<UnitScaleEntry>();
    noScale->unit = std::make_unique<PhysicalUnit>(UnitHz);
    scales.m_entries.push_back(std::move(noScale));
    CScale out = Range(7, 8, 1);
    EXPECT_FALSE(scales.GetScaleForUnit(UnitHz, out));
    ExpectScale(out, 7, 8, 1);
    scales.SetScaleForUnit(UnitHz, Range(0, 5, 1), true);
    ASSERT_EQ(scales.m_entries.size(), 2u);
    EXPECT_EQ(scales.m_entries[0]->scale, nullptr);
    ExpectScale(*scales.m_entries[1]->scale, 0, 5, 1);
}

TEST(UnitScalesTest, LookupsAndRotation) {
    CNUnitScales scales;
    for (const PhysicalUnit& unit : {UnitHz, UnitRpm, UnitG})
        scales.SetScaleForUnit(unit, Range(0, 1), false);
    // A scale handed out stays valid while other units come and go.
    CScale* rpm = scales.FindScale(UnitRpm);
    scales.SetScaleForUnit(UnitVolt, Range(0, 2), false);
    scales.RemoveUnit(UnitVolt);
    EXPECT_EQ(scales.FindScale(UnitRpm), rpm);

    // Appended to what the list holds already (99), which a unit not stored leaves alone.
    struct Case {
        PhysicalUnit unit;
        bool found;
        std::vector<int32_t> units;
    } const cases[] = {
        {UnitRpm, true, {99, UnitRpm.unit, UnitG.unit, UnitHz.unit}},
        {UnitHz, true, {99, UnitHz.unit, UnitRpm.unit, UnitG.unit}},
        {UnitG, true, {99, UnitG.unit, UnitHz.unit, UnitRpm.unit}},
        {UnitVolt, false, {99}},
    };
    for (const Case& c : cases) {
        std::vector<PhysicalUnit> units{PhysicalUnit{36, 99, 4, {}, 0}};
        EXPECT_EQ(scales.GetUnitsFrom(c.unit, units), c.found);
        std::vector<int32_t> rows;
        for (const PhysicalUnit& u : units)
            rows.push_back(u.unit);
        EXPECT_EQ(rows, c.units) << c.unit.unit;
    }

    EXPECT_EQ(scales.GetAt(-1), nullptr);
    EXPECT_EQ(scales.GetAt(3), nullptr);
    ASSERT_NE(scales.GetAt(2), nullptr);
    EXPECT_TRUE(UnitsEqual(*scales.GetAt(2)->unit, UnitG));

    UnitRangeList list;
    for (const PhysicalUnit& unit : {UnitHz, UnitRpm, UnitG})
        list.SetScaleForUnit(unit, Range(0, 1), false);
    EXPECT_EQ(list.FindIndex(UnitG), 2);
    EXPECT_EQ(list.IndexOfUnit(UnitRpm), 1);
    EXPECT_EQ(list.FindIndex(UnitVolt), -1);
    UnitScale item;
    EXPECT_FALSE(list.GetAt(-1, item));
    EXPECT_FALSE(list.GetAt(3, item));
    list.SetRangeAll(Range(-1, 1, 1));
    for (int i = 0; i < list.GetCount(); ++i) {
        ASSERT_TRUE(list.GetAt(i, item));
        ExpectScale(item.scale, -1, 1, 1);
    }
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.GetAt(0, item));
}
