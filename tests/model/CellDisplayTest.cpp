// Display units and display descriptors of cells, with the display preferences read back from a
// real cfg.ini.
#include "model/cells/CellDisplay.h"
#include "CellTestSupport.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "model/cells/DataCellTypes.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using k220::PhysicalUnit;

// A cell whose display record is gone, as if its GraphView column had never been read.
template <class Cell> class WithoutGraphView : public Cell {
public:
    // The base constructor creates the display record, so it can be dropped only afterwards. The
    // this-> is needed because the member belongs to a base that depends on the template
    // parameter.
    WithoutGraphView() : Cell(nullptr, nullptr) { this->m_pGraphView.reset(); }
};

// Compares the plain fields as well as asking UnitsEqual, so both views of equality have to agree.
bool Same(const PhysicalUnit& a, const PhysicalUnit& b) {
    return a.recordSize == b.recordSize && a.unit == b.unit && a.prefix == b.prefix && k220::UnitsEqual(a, b);
}

// Preferences that differ from the program defaults, saved to cfg.ini and loaded again.
class DisplaySettings : public ::testing::Test {
protected:
    void SetUp() override {
        cUserGlobalSettings& s = g_UserGlobalSettings;
        // The order of this tuple must match the std::tie in TearDown, since several members have
        // the same type and a swap would compile.
        m_Saved = {s.DetectType_Acc, s.DetectType_Vel, s.DetectType_Disp, s.Speed, s.Frequency, s.Velocity};
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetCfgIniPath());
        ASSERT_TRUE(s.Load()); // the program defaults for everything else
        s.DetectType_Acc = 0;  // not a display detection type
        s.DetectType_Vel = 2;
        s.DetectType_Disp = 3;
        s.Speed = k220::UnitCpm;
        s.Frequency = k220::UnitCps;
        s.Velocity = k220::UnitIps;
        ASSERT_TRUE(s.Save());
        // Spoils the values in memory after saving. The test can then only pass with what Load
        // reads back from cfg.ini.
        s.DetectType_Acc = s.DetectType_Vel = s.DetectType_Disp = 7;
        s.Speed = s.Frequency = s.Velocity = k220::UnitNone;
        ASSERT_TRUE(s.Load());
        // Checks one number and one unit, so a failed reload stops here and not in the middle of a
        // test.
        ASSERT_EQ(s.DetectType_Vel, 2);
        ASSERT_TRUE(Same(s.Velocity, k220::UnitIps));
    }
    void TearDown() override {
        cUserGlobalSettings& s = g_UserGlobalSettings;
        std::tie(s.DetectType_Acc, s.DetectType_Vel, s.DetectType_Disp, s.Speed, s.Frequency, s.Velocity) =
            m_Saved;
        QFile::remove(GetCfgIniPath());
    }

    std::tuple<int32_t, int32_t, int32_t, PhysicalUnit, PhysicalUnit, PhysicalUnit> m_Saved;
};

// A view unit set on the cell comes first. Without one, the derived form takes the preference for
// the quantity of the measured unit: m/s is a velocity, so it becomes the ips set by the fixture.
TEST_F(DisplaySettings, TheViewUnitFallsBackToThePreferenceOnlyWhenDerived) {
    WithoutGraphView<CDataCellWideband> bare;
    bare.SetUnit(k220::UnitMPerS);
    EXPECT_TRUE(Same(bare.GetViewUnit(true), k220::UnitIps));
    // Without derivation the answer is just what the record holds, and a missing record gives the
    // undefined unit.
    EXPECT_TRUE(Same(bare.GetViewUnit(false), k220::UnitNone));
    EXPECT_TRUE(Same(bare.GetViewSpeedUnit(true), k220::UnitCpm));
    EXPECT_TRUE(Same(bare.GetViewSpeedUnit(false), k220::UnitNone));

    CDataCellWideband cell(nullptr, nullptr);
    cell.SetUnit(k220::UnitMPerS);
    EXPECT_TRUE(Same(cell.GetViewUnit(true), k220::UnitIps)); // ViewUnit unset
    // From here on the cell has its own view units, and the preferences no longer matter with
    // either argument.
    cell.GetGraphView()->ViewUnit = k220::UnitMmPerS;
    cell.GetGraphView()->ViewSpeedUnit = k220::UnitHz;
    EXPECT_TRUE(Same(cell.GetViewUnit(true), k220::UnitMmPerS));
    EXPECT_TRUE(Same(cell.GetViewUnit(false), k220::UnitMmPerS));
    EXPECT_TRUE(Same(cell.GetViewSpeedUnit(true), k220::UnitHz));

    // A measured unit without a preference and no view unit: the measured unit itself.
    cell.GetGraphView()->ViewUnit = k220::UnitNone;
    cell.SetUnit(k220::UnitGram);
    EXPECT_TRUE(Same(cell.GetViewUnit(true), k220::UnitGram));
    // The undefined measured unit stays undefined.
    WithoutGraphView<CDataCellTxt> text;
    EXPECT_TRUE(Same(text.GetViewUnit(true), k220::UnitNone));
}

TEST_F(DisplaySettings, ViewTypeAndDisplayDetectionTypes) {
    WithoutGraphView<CDataCellSpec> bare;
    // The default 1 appears only when derivation is asked for; otherwise the missing record shows
    // as 0.
    EXPECT_EQ(bare.GetViewType(true), 1);
    EXPECT_EQ(bare.GetViewType(false), 0);
    EXPECT_EQ(bare.GetViewDetectType(true), 1);
    EXPECT_EQ(bare.GetDisplayDetectType(), 2); // mm/s: "DetectType_Vel"

    struct Case {
        PhysicalUnit unit;
        int32_t viewDetectTp;
        int32_t spectrum; // GetDisplayDetectType of a spectrum
        int32_t order;    // of an order analysis
    };
    // A view type of 0 means not set, and the preference for the unit decides: 2 for mm/s and 3
    // for micrometre. For g the preference is 0, which is not usable, so the result is 1, as it is
    // for Celsius, which has no preference. The spectrum also treats 12 and -1 as not set, while
    // the order analysis takes them as they are.
    const Case cases[] = {
        {k220::UnitMmPerS, 0, 2, 2},   {k220::UnitMmPerS, 12, 2, 12},   {k220::UnitMmPerS, 3, 3, 3},
        {k220::UnitMmPerS, -1, 2, -1}, {k220::UnitMicrometre, 0, 3, 3}, {k220::UnitMil, 9, 9, 9},
        {k220::UnitG, 0, 1, 1},        {k220::UnitCelsius, 0, 1, 1},    {k220::UnitCelsius, 12, 1, 12},
        {k220::UnitVolt, 2, 2, 2},
    };
    for (const Case& c : cases) {
        CDataCellSpec spectrum(nullptr, nullptr);
        CDataCellOrder order(nullptr, nullptr);
        for (CDataCell* cell : {static_cast<CDataCell*>(&spectrum), static_cast<CDataCell*>(&order)}) {
            cell->SetUnit(c.unit);
            cell->GetGraphView()->ViewDetectTp = c.viewDetectTp;
            // Only 0 is replaced by 1 here. Values such as -1 and 12 pass through, as the sorting
            // out happens in GetDisplayDetectType.
            EXPECT_EQ(cell->GetViewType(true), c.viewDetectTp == 0 ? 1 : c.viewDetectTp);
            EXPECT_EQ(cell->GetViewType(false), c.viewDetectTp);
        }
        EXPECT_EQ(spectrum.GetDisplayDetectType(), c.spectrum) << c.unit.unit << " " << c.viewDetectTp;
        EXPECT_EQ(order.GetDisplayDetectType(), c.order) << c.unit.unit << " " << c.viewDetectTp;
    }

    // The view unit, not the measured one, chooses the setting.
    CDataCellSpec shown(nullptr, nullptr);
    shown.SetUnit(k220::UnitMmPerS);
    shown.GetGraphView()->ViewUnit = k220::UnitMicrometre;
    // The displacement preference is 3. The measured mm/s would have given 2.
    EXPECT_EQ(shown.GetDisplayDetectType(), 3);
}

TEST(CellDisplay, OverallDetectTypeOfTheOverallValueCells) {
    CDataCellWideband wideband(nullptr, nullptr);
    wideband.SetDetectType(3);
    CDataCellManual manual(nullptr, nullptr);
    manual.SetDetectType(2);
    CDataCellEnvWideband envelope(nullptr, nullptr);
    // The envelope cell has a detection type of its own, and the overall type must come from that
    // one.
    envelope.SetEnvDetectType(3);
    CDataCellDC dc(nullptr, nullptr);
    CDataCellSpec spectrum(nullptr, nullptr);
    EXPECT_EQ(wideband.GetOverallDetectType(), 3);
    EXPECT_EQ(manual.GetOverallDetectType(), manual.GetDetectType());
    EXPECT_EQ(envelope.GetOverallDetectType(), 3);
    // 0 stands for no overall detection type, for the DC cell as well as for the spectrum.
    EXPECT_EQ(dc.GetOverallDetectType(), 0);
    EXPECT_EQ(spectrum.GetOverallDetectType(), 0);
}

TEST(CellDisplay, FrequencyRangeConvertsFromHzAndKeepsHzWhereItCannot) {
    CDataCellWideband wideband(nullptr, nullptr);
    wideband.SetFreqMin(10);
    wideband.SetFreqMax(1000);
    CDataCellEnvWideband envelope(nullptr, nullptr);
    envelope.SetEnvFreqMin(500);
    envelope.SetEnvFreqMax(4000);
    // Each case asks one cell for its range in one unit. From Hz to cpm or rpm the factor is 60,
    // so 10 to 1000 Hz becomes 600 to 60000 cpm.
    struct Case {
        CDataCell* cell;
        PhysicalUnit unit;
        float low;
        float high;
    };
    // The envelope edges are read back from the cell and not repeated as numbers, so these rows
    // test the conversion and not what the setters keep.
    const Case cases[] = {
        {&wideband, k220::UnitHz, 10, 1000},
        {&wideband, k220::UnitCpm, 600, 60000},
        {&wideband, k220::UnitMmPerS, 10, 1000}, // no conversion: still true, in Hz
        {&envelope, k220::UnitHz, envelope.GetEnvFreqMin(), envelope.GetEnvFreqMax()},
        {&envelope, k220::UnitRpm, envelope.GetEnvFreqMin() * 60, envelope.GetEnvFreqMax() * 60},
    };
    for (const Case& c : cases) {
        float low = -1;
        float high = -1;
        ASSERT_TRUE(c.cell->GetFrequencyRangeIn(low, high, c.unit)) << c.cell->GetDataType();
        EXPECT_FLOAT_EQ(low, c.low);
        EXPECT_FLOAT_EQ(high, c.high);
    }
    // Shows that at least the upper edge was stored as given, since the table would accept
    // whatever the getter returns.
    EXPECT_FLOAT_EQ(envelope.GetEnvFreqMax(), 4000);

    CDataCellSpec spectrum(nullptr, nullptr);
    CDataCellTxt text(nullptr, nullptr);
    CDataCellSMAX smax(nullptr, nullptr); // static, an upper edge only
    for (CDataCell* cell : {static_cast<CDataCell*>(&spectrum), static_cast<CDataCell*>(&text),
                            static_cast<CDataCell*>(&smax)}) {
        // The -1 shows that a refused call does not write the lower edge.
        float low = -1;
        float high = -1;
        EXPECT_FALSE(cell->GetFrequencyRangeIn(low, high, k220::UnitHz)) << cell->GetDataType();
        EXPECT_EQ(low, -1);
    }
}

// The place of the id in the pack selects the limit one place before it, because the first id is
// the normal state. In the pack {2.8, 7.1} with ids 1 to 4, id 2 gives 2.8 and id 3 gives 7.1,
// while id 4 would need a third limit.
TEST(CellDisplay, AlarmLimitOfAnIdInTheFirstPack) {
    CDataCellWideband cell(nullptr, nullptr);
    double value = -1;
    EXPECT_FALSE(cell.GetAlarmLimitIn(2, k220::UnitMmPerS, value)); // no pack

    LimPackVect packs;
    // release gives up the unique_ptr, as the vector takes raw pointers.
    packs.limVect.Add(celltest::MakeLimitsPack(4, {2.8, 7.1}, {1, 2, 3, 4}).release());
    packs.limVect.Add(celltest::MakeLimitsPack(4, {50, 60, 70}, {5, 6, 7, 8}).release());
    cell.SetLimitPacks(packs);
    struct Case {
        int32_t id;
        PhysicalUnit unit;
        bool ok;
        double value;
    };
    // The limits are kept in the unit of the pack and converted on request: 2.8 mm/s divided by
    // 25.4 is about 0.1102 ips. Id 6 would find the limit 50 in the second pack, but that one is
    // not searched.
    const Case cases[] = {
        {1, k220::UnitMmPerS, false, -1}, // the normal state owns no limit
        {2, k220::UnitMmPerS, true, 2.8},     {3, k220::UnitMmPerS, true, 7.1},
        {2, k220::UnitIps, true, 2.8 / 25.4}, {4, k220::UnitMmPerS, false, -1}, // fewer limits
        {6, k220::UnitMmPerS, false, -1},                                       // only the first pack counts
        {3, k220::UnitG, false, -1},                                            // no conversion
    };
    for (const Case& c : cases) {
        // Set again for each case, so a refused call must leave -1 and cannot profit from the
        // value of the case before.
        value = -1;
        EXPECT_EQ(cell.GetAlarmLimitIn(c.id, c.unit, value), c.ok) << c.id;
        EXPECT_NEAR(value, c.value, 1e-12) << c.id;
    }
}

TEST(CellDisplay, ResolveDisplayUnitWithTheDefaultPreferences) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    // This test does not use the fixture, so it keeps the preferences it depends on itself and
    // puts them back in its last line. Both places must list them in the same order.
    const auto saved = std::make_tuple(s.Speed, s.Frequency, s.Velocity, s.Acceleration, s.Displacement);
    QDir().mkpath(GetDataFolder());
    QFile::remove(GetCfgIniPath());
    ASSERT_TRUE(s.Load()); // no file: the program defaults

    CDataCellWideband overall(nullptr, nullptr);
    overall.SetUnit(k220::UnitGram);
    CDataCellSpec spectrum(nullptr, nullptr);
    // A unit given as free text has no quantity to look up a preference for, so it comes back
    // unchanged with or without a cell.
    const PhysicalUnit text = MakeCustomUnit(QStringLiteral("bar/h"));
    struct Case {
        PhysicalUnit unit;
        const CDataCell* cell;
        PhysicalUnit expected;
    };
    // The quantity of the unit chooses the preference and the cell settles the rest. Hz becomes
    // rpm for a static cell and stays a frequency in Hz for others or without a cell. Mass has no
    // preference, so the unit of the cell is taken, and without a cell the result is undefined.
    const Case cases[] = {
        {text, nullptr, text},
        {text, &overall, text},
        {k220::UnitGram, &overall, k220::UnitGram}, // mass: the cell's own unit
        {k220::UnitKilogram, &spectrum, spectrum.GetUnit()},
        {k220::UnitGram, nullptr, k220::UnitNone},
        {k220::UnitHz, &overall, k220::UnitRpm},  // static: "Speed"
        {k220::UnitCpm, &spectrum, k220::UnitHz}, // others: "Frequency"
        {k220::UnitRpm, nullptr, k220::UnitHz},
        {k220::UnitIps, nullptr, k220::UnitMmPerS},
        {k220::UnitMPerS2, nullptr, k220::UnitG},
        {k220::UnitMil, nullptr, k220::UnitMicrometre},
        {k220::UnitNone, &overall, k220::UnitGram},
    };
    for (const Case& c : cases) {
        const PhysicalUnit got = ResolveDisplayUnit(&c.unit, c.cell);
        EXPECT_TRUE(Same(got, c.expected)) << c.unit.unit << " -> " << got.unit << "/" << got.prefix;
    }
    // A null unit gives the undefined unit even with a cell at hand. This differs from passing
    // UnitNone, which falls back to the unit of the cell.
    EXPECT_TRUE(Same(ResolveDisplayUnit(nullptr, &overall), k220::UnitNone));
    EXPECT_TRUE(Same(GetCellDisplayUnit(nullptr), k220::UnitNone));
    // A new spectrum measures in mm/s, which is also the default velocity preference.
    EXPECT_TRUE(Same(GetCellDisplayUnit(&spectrum), k220::UnitMmPerS));
    EXPECT_TRUE(Same(GetCellDisplayUnit(&overall), k220::UnitGram));

    std::tie(s.Speed, s.Frequency, s.Velocity, s.Acceleration, s.Displacement) = saved;
}

} // namespace
