// Band and pack comparisons, band names, unit settings and captions, the inherited band
// look-up on a reopened plant file, and the band unit codes.
#include "model/cells/BandQueries.h"
#include "core/RegionalSettings.h"
#include "model/cells/BandUnitCodes.h"
#include "model/cells/DefaultDetectType.h"
#include "settings/UserGlobalSettings.h"
#include "tests/model/PlantTreeSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

namespace {

using planttest::MakeBand;
using planttest::MakePack;

// Restores the unit and detection settings a test changes.
class SettingsGuard {
public:
    // The whole settings object is assigned back when the guard leaves its scope, which also
    // happens when a failed ASSERT ends the test early.
    ~SettingsGuard() { g_UserGlobalSettings = m_Saved; }

private:
    // The copy is taken when the guard is constructed, so the guard must be declared before the
    // first change to the settings.
    cUserGlobalSettings m_Saved = g_UserGlobalSettings;
};

// The provider captures the two pointers and not their text, and reads them on each call. The
// arguments must therefore live as long as the provider is installed, as string literals do.
void UseSeparators(const char* decimal, const char* thousand) {
    SetRegionalSettingsProvider([decimal, thousand] {
        RegionalSettings s;
        s.decimalSeparator = QString::fromLatin1(decimal);
        s.thousandSeparator = QString::fromLatin1(thousand);
        return s;
    });
}

} // namespace

TEST(BandQueries, NextBandNameFollowsTheLargestNumberAndTheRegion) {
    UseSeparators(".", ",");
    struct Case {
        QStringList names;
        const char* expected;
    };
    // The result is the largest number found plus one, written with the region's thousand
    // separator: 999 gives "1,000", and "1,000" is read back as 1000 and gives "1,001". Names that
    // yield no number are passed over, and with no number at all the count starts at 1.
    const Case cases[] = {
        {{"Band 1", "Band 7", "Shaft"}, "Band 8"},
        {{}, "Band 1"},
        {{"Shaft"}, "Band 1"},
        {{"Band 999"}, "Band 1,000"},
        {{"Band 1,000", "Band 12"}, "Band 1,001"},
        // Only the prefix's letters are stripped: "Bearing" keeps "ring" and reads as no number.
        {{"Bearing 40", "Band 3"}, "Band 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextDefaultBandName(c.names), QString::fromLatin1(c.expected))
            << c.names.join('|').toStdString();
    EXPECT_EQ(ProposeBandName({"Band 2"}), QStringLiteral("Band 3"));

    UseSeparators(",", ".");
    // With the separators swapped, "1.500" is read as 1500 and not as one and a half, so the next
    // name is "Band 1.501".
    EXPECT_EQ(NextDefaultBandName({"Band 999"}), QStringLiteral("Band 1.000"));
    EXPECT_EQ(NextDefaultBandName({"Band 1.500"}), QStringLiteral("Band 1.501"));
    // An empty function takes back the provider installed here, which would otherwise stay in
    // force for the tests that follow.
    SetRegionalSettingsProvider({});
}

TEST(BandQueries, BandsCompareWithoutGuidAndBranch) {
    // Two null bands count as equal, while a null and a real band differ whichever side the null
    // is on.
    EXPECT_TRUE(BandsEqual(nullptr, nullptr));
    const auto a = MakeBand("{A}", "1x", 10, 20);
    EXPECT_FALSE(BandsEqual(a.get(), nullptr));
    EXPECT_FALSE(BandsEqual(nullptr, a.get()));

    const std::function<void(BandXml&)> same[] = {
        [](BandXml& b) { b.guid = "{other}"; },
        [](BandXml& b) { b.branchId = 44; },
    };
    // Each change is made to a fresh band, so exactly one field differs from the reference at a
    // time.
    for (const auto& change : same) {
        auto b = MakeBand("{A}", "1x", 10, 20);
        change(*b);
        EXPECT_TRUE(BandsEqual(a.get(), b.get()));
    }
    // The name is compared with its case, so "1x" and "1X" differ, and a limit moved from 10 to
    // 10.5 is enough to make the bands unequal.
    const std::function<void(BandXml&)> differ[] = {
        [](BandXml& b) { b.name = "1X"; },  [](BandXml& b) { b.min = 10.5; },
        [](BandXml& b) { b.max = 21; },     [](BandXml& b) { b.unit = 2; },
        [](BandXml& b) { b.detectTp = 7; }, [](BandXml& b) { b.ignore = 1; },
    };
    for (const auto& change : differ) {
        auto b = MakeBand("{A}", "1x", 10, 20);
        change(*b);
        EXPECT_FALSE(BandsEqual(a.get(), b.get()));
    }
}

TEST(BandQueries, PacksCompareTheirListsAndNotTheirGuidsOrOrders) {
    EXPECT_TRUE(LimitsPacksEqual(nullptr, nullptr));
    const auto a = MakePack("P", {1, 2, 3}, "{band}");
    EXPECT_FALSE(LimitsPackEquals(a.get(), nullptr));

    // A pack may differ in its guid, in quelmlim_lvl_acc and in the three ord_ fields and still be
    // equal. The similarly named quelmlim_lvl does count, as the list below shows.
    const std::function<void(LimitsPack&)> same[] = {
        [](LimitsPack& p) { p.guid = "{new}"; },
        [](LimitsPack& p) { p.quelmlim_lvl_acc = 9; },
        [](LimitsPack& p) {
            p.ord_o = 1;
            p.ord_a = 2;
            p.ord_p = 3;
        },
    };
    for (const auto& change : same) {
        auto b = MakePack("P", {1, 2, 3}, "{band}");
        change(*b);
        EXPECT_TRUE(LimitsPacksEqual(a.get(), b.get()));
    }
    const std::function<void(LimitsPack&)> differ[] = {
        [](LimitsPack& p) { p.limits.Add(new SDS_DOUBLE(9)); }, // one more limit
        [](LimitsPack& p) { p.limits.GetAt(1)->dVal = 4.5; },   // another value
        [](LimitsPack& p) { p.alarmId.GetAt(2)->iVal = 4; },    // another state
        [](LimitsPack& p) { p.alarmId.Add(new SDS_INT(3)); },   // one more state
        [](LimitsPack& p) { p.unit = k220::UnitIps; },
        [](LimitsPack& p) { p.detectTp = 2; },
        [](LimitsPack& p) { p.quelmlim_lvl = 2; },
        [](LimitsPack& p) { p.stateGuid = "{s}"; },
        [](LimitsPack& p) { p.bandGuid = QString(); },
        [](LimitsPack& p) { p.ignore = 1; },
        [](LimitsPack& p) { p.type = LIMIT_PACK_PLAIN; },
        [](LimitsPack& p) { p.name = "p"; },
    };
    for (const auto& change : differ) {
        auto b = MakePack("P", {1, 2, 3}, "{band}");
        change(*b);
        EXPECT_FALSE(LimitsPacksEqual(a.get(), b.get()));
        // The comparison is made in both directions because a surplus limit or state sits in only
        // one of the packs. A check that walked just the first pack's list could miss it one way
        // round.
        EXPECT_FALSE(LimitsPacksEqual(b.get(), a.get()));
    }
}

TEST(BandQueries, UnitLabelsInBothStyles) {
    struct Case {
        int32_t detect;
        bool brackets;
        const char* extra;
        const char* expected;
    };
    // Detection 1 adds "RMS", after a comma inside the brackets or in parentheses without them;
    // detection 0 adds nothing. The extra text follows the detection. In the last row there are
    // neither brackets nor parentheses to hold "avg", so it is left out.
    const Case cases[] = {
        {1, true, "", "[mm/s, RMS]"},
        {1, false, "", "mm/s (RMS)"},
        {0, true, "", "[mm/s]"},
        {0, false, "", "mm/s"},
        {1, true, "avg", "[mm/s, RMS avg]"},
        {1, false, "avg", "mm/s (RMS avg)"},
        {0, true, "avg", "[mm/s avg]"},
        {0, false, "avg", "mm/s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatUnitLabel(k220::UnitMmPerS, c.detect, c.brackets, QString::fromLatin1(c.extra)),
                  QString::fromUtf8(c.expected));
}

TEST(BandQueries, UnitSettingsDetectionDefaultsAndTheDepthCaption) {
    SettingsGuard guard;
    cUserGlobalSettings& s = g_UserGlobalSettings;
    s.Speed = k220::UnitRpm;
    s.Velocity = k220::UnitIps;
    s.Temperature = k220::UnitFahrenheit;
    EXPECT_EQ(GetWaterfallZAxisCaption(3), QStringLiteral("Speed [RPM]"));
    EXPECT_EQ(GetWaterfallZAxisCaption(1), QStringLiteral("Date/Time"));
    EXPECT_EQ(GetDepthAxisTitle(2), QStringLiteral("Order"));
    EXPECT_EQ(GetWaterfallZAxisCaption(4), QString());
    // The caption takes the speed unit from the settings at the time of the call, so this change
    // shows at once.
    s.Speed = k220::UnitCpm;
    EXPECT_EQ(GetWaterfallZAxisCaption(3), QStringLiteral("Speed [CPM]"));

    // The unit is both returned and written to the argument. It starts as a unit that isn't
    // expected, so the check after the first call proves that it was overwritten.
    k220::PhysicalUnit unit = k220::UnitG;
    EXPECT_TRUE(k220::UnitsEqual(GetUnitSettingForQuantity(unit, 3), k220::UnitIps));
    EXPECT_TRUE(k220::UnitsEqual(unit, k220::UnitIps));
    EXPECT_TRUE(k220::UnitsEqual(GetDisplayUnitOfQuantity(unit, 7), k220::UnitCpm));
    EXPECT_TRUE(k220::UnitsEqual(GetUnitSettingForQuantity(unit, 5), k220::UnitFahrenheit));
    // Quantity 8 has no unit setting, and the call answers with the undefined unit.
    EXPECT_TRUE(k220::IsUnitUndefined(GetUnitSettingForQuantity(unit, 8)));
    EXPECT_EQ(unit.prefix, 4);

    // Not every stored value is passed on: velocity 12 and displacement 0 both come back as 1,
    // while acceleration 2 and, further down, displacement 9 are returned as they are. Celsius,
    // which is none of these three quantities, gives 1 as well.
    s.DetectType_Vel = 12;
    s.DetectType_Acc = 2;
    s.DetectType_Disp = 0;
    EXPECT_EQ(GetDefaultDetectTypeForUnit(k220::UnitMmPerS), 1);
    EXPECT_EQ(GetDefaultDetectionType(k220::UnitG), 2);
    EXPECT_EQ(GetDefaultDetectTypeForUnit(k220::UnitMicrometre), 1);
    s.DetectType_Disp = 9;
    EXPECT_EQ(GetDefaultDetectTypeForUnit(k220::UnitMicrometre), 9);
    EXPECT_EQ(GetDefaultDetectTypeForUnit(k220::UnitCelsius), 1);
}

TEST(BandQueries, QuantityChoicesAreAppendedInTheirOrder) {
    // The entry put in beforehand must survive as the first one, which shows that the function
    // appends and doesn't clear the list.
    std::vector<NamedCode> list{{QStringLiteral("kept"), 99}};
    FillQuantityChoices(list);
    QStringList texts;
    std::vector<int32_t> codes;
    for (const NamedCode& e : list) {
        texts << e.text;
        codes.push_back(e.code);
    }
    EXPECT_EQ(texts, QStringList({"kept", "Acceleration", "Velocity", "Displacement", "Voltage", "Current",
                                  "Power", "Pressure", "Temperature", "Frequency"}));
    // The codes don't rise with the position, so a choice has to be turned into its quantity by
    // its code and not by its index: Acceleration comes first and has code 4.
    EXPECT_EQ(codes, (std::vector<int32_t>{99, 4, 3, 2, 6, 13, 12, 10, 5, 7}));
}

TEST(BandQueries, BandUnitCodesAndTexts) {
    // This unit differs from plain hertz only in its prefix. The band code look-up doesn't accept
    // it and gives 0, whereas the classification of the global setting further down still gives 1.
    k220::PhysicalUnit kHz = k220::UnitHz;
    kHz.prefix = 3;
    const std::pair<k220::PhysicalUnit, int32_t> codes[] = {
        {k220::UnitHz, 1},   {k220::UnitRpm, 2}, {k220::UnitCps, 3},         {k220::UnitCpm, 4},
        {k220::UnitNone, 5}, {kHz, 0},           {k220::UnitMillisecond, 0}, {k220::UnitMmPerS, 0},
    };
    for (const auto& [unit, code] : codes)
        EXPECT_EQ(GetBandUnitCode(unit), code) << k220::GetUnitDisplayTextA(unit);
    EXPECT_EQ(GetStandardUnitCode(k220::UnitCpm), 4);

    // The index is the code. The way from code to text covers more than the way back: code 6 reads
    // "ms", yet the millisecond unit has band code 0 in the table above.
    const char* texts[] = {"", "Hz", "RPM", "CPS", "CPM", "x Speed", "ms", ""};
    for (int32_t code = 0; code <= 7; ++code)
        EXPECT_EQ(GetBandUnitText(code), QString::fromLatin1(texts[code])) << code;
    EXPECT_EQ(GetXAxisUnitText(2), QStringLiteral("RPM"));

    SettingsGuard guard;
    // The global setting is classified differently from a band's unit: UnitNone gives 1 here but 5
    // as a band unit.
    const std::pair<k220::PhysicalUnit, int32_t> global[] = {
        {kHz, 1},           {k220::UnitHz, 1},  {k220::UnitRpm, 2},
        {k220::UnitCps, 3}, {k220::UnitCpm, 4}, {k220::UnitNone, 1},
    };
    for (const auto& [unit, code] : global) {
        g_UserGlobalSettings.Frequency = unit;
        EXPECT_EQ(ClassifyGlobalUnitQuantity(), code) << k220::GetUnitDisplayTextA(unit);
    }
}

// Adds nothing to the plant file fixture; it only gives these tests a suite name of their own.
class InheritedBands : public planttest::PlantFile {};

// Fan has the bands Shaft and Gear, the point Bearing has none, and the cell Spectrum has a Gear
// of its own. A look-up from the cell can therefore end at the cell itself or two levels higher.
TEST_F(InheritedBands, TheNearestOwnerOfTheNameGivesACopy) {
    std::vector<std::unique_ptr<BandXml>> machineBands;
    machineBands.push_back(MakeBand("{shaft-m}", "Shaft", 20, 30, 5));
    machineBands.push_back(MakeBand("{gear}", "Gear", 400, 500));
    CBranch* fan = AddBranch(m_Root, BRANCH_MACHINE, "Fan", std::move(machineBands));
    CBranch* bearing = AddBranch(fan, BRANCH_POINT_1D, "Bearing");
    std::vector<std::unique_ptr<BandXml>> own;
    own.push_back(MakeBand("{gear-c}", "Gear", 410, 490));
    const int32_t id = AddCell<CDataCellSpec>(bearing, "Spectrum", k220::UnitMmPerS, {}, std::move(own));
    // From here on the cell is found by its id and the machine by its name; the branch pointers
    // obtained before the reopening aren't used again.
    Reopen();

    CDataCell* cell = Cell(id);
    ASSERT_NE(cell, nullptr);
    std::unique_ptr<BandXml> shaft = FindBandInherited(cell, "Shaft");
    ASSERT_TRUE(shaft);
    EXPECT_EQ(shaft->guid, QStringLiteral("{shaft-m}"));
    EXPECT_DOUBLE_EQ(shaft->min, 20);
    EXPECT_EQ(shaft->unit, 5);
    // The cell's own Gear (410 to 490) hides the machine's (400 to 500), because the search starts
    // at the item itself.
    std::unique_ptr<BandXml> gear = FindBandUpTree(cell, "Gear");
    ASSERT_TRUE(gear);
    EXPECT_EQ(gear->guid, QStringLiteral("{gear-c}"));
    // The copy is the caller's: the tree keeps its band.
    gear->name = "changed";
    EXPECT_EQ(FindBandInherited(cell, "Gear")->guid, QStringLiteral("{gear-c}"));
    // Started at the machine, the same name leads to the machine's band; the search goes upwards
    // and doesn't see the cell's Gear below.
    EXPECT_EQ(FindBandInherited(Branch("Fan"), "Gear")->guid, QStringLiteral("{gear}"));

    // An empty name, a name in another case and a null start each give a null result, so a caller
    // has to test the pointer before using it.
    EXPECT_FALSE(FindBandInherited(cell, QString()));
    EXPECT_FALSE(FindBandInherited(cell, "shaft"));
    EXPECT_FALSE(FindBandInherited(nullptr, "Shaft"));
}
