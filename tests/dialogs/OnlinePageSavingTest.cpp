// The saving group of the online page: the rows built from the cells' regulators, merged over
// several cells, after a unit change, and the machine threshold; the interval texts.
#include "OnlinePageBoxes.h"
#include "OnlinePageTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace onlinepage_test;

// Covers the saving rows of the online page from two sides. Plain tests feed the interval text
// functions and the per-unit merge lists directly; fixture tests store regulator values in cells
// or make new cells, open the dialog with Show and read the names, texts and options of the rows.
// Intervals are in seconds, with INT_MAX for none and INT_MIN for differing cells, while merged
// unit values use kOnlineMixedDbl as their marker for a difference.
const QString kVarious = QStringLiteral("< Various >");
const QString kOnlinePageSavingNone = QStringLiteral("< None >");

TEST(OnlineIntervalTextTest, FormatsAndParsesIntervals) {
    struct FormatCase {
        int32_t seconds;
        bool forceMinutes;
        const char* text;
    };
    // Seconds appear only when they are not zero, and a whole hour shrinks to its number unless
    // minutes are forced: 3600 gives "1" or "1:00". Hours do not wrap at a day, so 90000 gives
    // "25".
    const FormatCase formats[] = {
        {0, false, "< None >"}, {INT_MAX, true, "< None >"}, {INT_MIN, false, "< Various >"},
        {59, false, "0:00:59"}, {60, false, "0:01"},         {90, false, "0:01:30"},
        {3600, false, "1"},     {3600, true, "1:00"},        {21600, false, "6"},
        {5400, false, "1:30"},  {90000, false, "25"},
    };
    for (const FormatCase& c : formats)
        EXPECT_EQ(FormatIntervalText(c.seconds, c.forceMinutes), QString::fromLatin1(c.text)) << c.seconds;

    struct ParseCase {
        const char* text;
        bool noneIsZero;
        bool ok;
        int32_t seconds;
    };
    // A lone number is hours: "6" is 6 * 3600 = 21600. Minute 60, a fourth part, a minus sign,
    // letters and an empty text are refused. The none text parses to 0 or INT_MAX, depending on
    // the flag.
    const ParseCase parses[] = {
        {"1:30", false, true, 5400},
        {"0:01:05", false, true, 65},
        {"6", false, true, 21600},
        {"1:60", false, false, 0},
        {"1:2:3:4", false, false, 0},
        {"-1", false, false, 0},
        {"abc", false, false, 0},
        {"", false, false, 0},
        {"< None >", true, true, 0},
        {"< None >", false, true, INT_MAX},
        {"< Various >", false, true, INT_MIN},
    };
    for (const ParseCase& c : parses) {
        // No case expects -7, so finding it after a refused text shows that the parser left its
        // output alone.
        int32_t seconds = -7;
        EXPECT_EQ(ParseIntervalText(QString::fromLatin1(c.text), seconds, c.noneIsZero), c.ok) << c.text;
        EXPECT_EQ(seconds, c.ok ? c.seconds : -7) << c.text;
    }
}

TEST(OnlineIntervalTextTest, MergesValuesPerUnit) {
    UnitValueList list;
    MergeUnitValue(list, k220::UnitMmPerS, 0.5, k220::UnitMmPerS);
    MergeUnitValue(list, k220::UnitG, 0.3, k220::UnitG);
    // The same quantity in another unit meets the mm/s entry, converted.
    MergeUnitValue(list, k220::UnitIps, 0.5 / 25.4, k220::UnitIps);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(list[0].value, 0.5, 1e-12);
    // 0.6 / 25.4 ips is 0.6 mm/s against the stored 0.5, so the mm/s entry turns into the mixed
    // marker; the g entry stays as it is until its own conflict below.
    MergeUnitValue(list, k220::UnitIps, 0.6 / 25.4, k220::UnitIps);
    EXPECT_EQ(list[0].value, kOnlineMixedDbl);
    MergeUnitValue(list, k220::UnitG, 0.4, k220::UnitG);
    EXPECT_EQ(list[1].value, kOnlineMixedDbl);
    // Relative values are fractions: compared as they are, whatever the unit.
    UnitValueList rel;
    // Both units are velocities and share one entry. Had the second 0.3 been converted from ips,
    // it would read 7.62 and count as a difference.
    MergeRelUnitValue(rel, k220::UnitMmPerS, 0.3);
    MergeRelUnitValue(rel, k220::UnitIps, 0.3);
    ASSERT_EQ(rel.size(), 1u);
    EXPECT_EQ(rel[0].value, 0.3);
    MergeRelUnitValue(rel, k220::UnitIps, 0.2);
    EXPECT_EQ(rel[0].value, kOnlineMixedDbl);
}

class OnlineSavingRowsTest : public OnlinePageFixture {
protected:
    // The per-unit list of row 44 or 46.
    UnitValueList Values(int32_t id) const {
        // A missing row or one of another item class gives an empty list, so check the size before
        // reading an element.
        auto* item = dynamic_cast<CUnitValuesProperty*>(Row(id));
        return item ? item->GetValues() : UnitValueList{};
    }
};

TEST_F(OnlineSavingRowsTest, OneStoredCellWithTheDefaultRegulator) {
    ASSERT_NE(Show({Cell(Ids().wbT516)}), nullptr);
    EXPECT_FALSE(Has(OnlineRowAllReadings));
    EXPECT_EQ(Text(OnlineRowSavingMode), QStringLiteral("time interval and changes"));
    EXPECT_EQ(Name(OnlineRowMaxInterval), QStringLiteral("Max. Interval(HH)"));
    EXPECT_EQ(Text(OnlineRowMaxInterval), QStringLiteral("6"));
    EXPECT_EQ(Options(OnlineRowMaxInterval).join(u' '), QStringLiteral("1 2 4 8 12 24"));
    EXPECT_FALSE(Has(OnlineRowSpecHighPass));
    EXPECT_TRUE(Has(OnlineRowAbsChange) && Has(OnlineRowRelChange) && Has(OnlineRowInterestThld));
    EXPECT_EQ(Text(OnlineRowMinInterval), kOnlinePageSavingNone);
    EXPECT_EQ(Options(OnlineRowMinInterval), QStringList({QStringLiteral("0:01"), kOnlinePageSavingNone}));
    EXPECT_FALSE(Has(OnlineRowQuantifier));
    EXPECT_EQ(Text(OnlineRowSummary), QStringLiteral("None"));
    EXPECT_EQ(Options(OnlineRowSummary).size(), 2);
    EXPECT_EQ(Text(OnlineRowSummaryInterval), QStringLiteral("1:00"));
    EXPECT_FALSE(Enabled(OnlineRowSummaryInterval));
    // The rows follow in the group's order.
    std::vector<int32_t> order;
    // Keeps the ids of the saving group in the grid's own sequence, so the comparison below also
    // catches a missing or an extra row. It relies on the group's ids lying between the two
    // bounds.
    for (IPropertyItem* item : Grid()->Items())
        if (item && item->GetId() >= OnlineRowAllReadings && item->GetId() <= OnlineRowSpecHighPass)
            order.push_back(item->GetId());
    // The machine's threshold is held by another of its cells (row 55).
    const std::vector<int32_t> expected{
        OnlineRowSavingMode,  OnlineRowMaxInterval,  OnlineRowRelChange,
        OnlineRowAbsChange,   OnlineRowInterestThld, OnlineRowMachThldHolder,
        OnlineRowMinInterval, OnlineRowSummary,      OnlineRowSummaryInterval};
    EXPECT_EQ(order, expected);
}

TEST_F(OnlineSavingRowsTest, IntervalModesMixedValuesAndShortGroups) {
    for (int32_t id : {Ids().wbT516, Ids().wb2T516})
        Edit(id, [](XmlCellParams& p) {
            // Both cells get the same values, so the merged rows show them as for one cell: 5400 s
            // is "1:30". In this mode the header and the options carry minutes.
            p.Regulator->intervalOnly = 1;
            p.Regulator->saveIntervalSec = 5400;
            p.Regulator->saveMinIntervalSec = 60;
        });
    Show({Cell(Ids().wbT516), Cell(Ids().wb2T516)});
    EXPECT_EQ(Name(OnlineRowMaxInterval), QStringLiteral("Max. Interval(HH:MM)"));
    EXPECT_EQ(Text(OnlineRowMaxInterval), QStringLiteral("1:30"));
    EXPECT_EQ(Options(OnlineRowMaxInterval).join(u' '), QStringLiteral("1:00 2:00 4:00 8:00 12:00 24:00"));
    // A minimum of exactly a minute is offered once, not again as 0:01.
    EXPECT_EQ(Options(OnlineRowMinInterval), QStringList({QStringLiteral("0:01"), kOnlinePageSavingNone}));
    EXPECT_EQ(Text(OnlineRowMinInterval), QStringLiteral("0:01"));

    // 7200 s and 3600 s differ, so the row gets an extra option at its end.
    Edit(Ids().wb2T516, [](XmlCellParams& p) { p.Regulator->saveIntervalSec = 7200; });
    Edit(Ids().wbT516, [](XmlCellParams& p) { p.Regulator->saveIntervalSec = 3600; });
    Show({Cell(Ids().wbT516), Cell(Ids().wb2T516)});
    EXPECT_EQ(Text(OnlineRowMaxInterval), kVarious);
    EXPECT_EQ(Options(OnlineRowMaxInterval).last(), kVarious);

    // One density cell: the group holds only Max. Interval (All Readings is off by setting).
    CDataCell* density = NewCell(Ids().pT516, 35);
    Show({Cell(Ids().wbT516), density});
    // Runs over consecutive row ids. Max. Interval is the row that stays; the holder row is
    // skipped, so its presence is not checked here.
    for (int32_t id = OnlineRowSavingMode; id <= OnlineRowSpecHighPass; ++id)
        if (id != OnlineRowMaxInterval && id != OnlineRowMachThldHolder) {
            EXPECT_FALSE(Has(id)) << id;
        }
    EXPECT_FALSE(Has(OnlineRowAllReadings));
    EXPECT_EQ(Name(OnlineRowMaxInterval), QStringLiteral("Max. Interval(HH:MM)"));
}

TEST_F(OnlineSavingRowsTest, NewCellsTakeTheDefaultsPerUnit) {
    CDataCell* mm = NewCell(Ids().pNone, 1);
    // The cell was never stored, so the page picks its defaults by the cell's unit: 0.5 for mm/s,
    // and a relative change of 30 %.
    mm->SetUnit(k220::UnitMmPerS);
    Show({mm});
    EXPECT_EQ(Text(OnlineRowAbsChange), QStringLiteral("0.5"));
    EXPECT_EQ(Name(OnlineRowAbsChange), QStringLiteral("Absolute Significant Change [mm/s]"));
    EXPECT_EQ(Text(OnlineRowRelChange), QStringLiteral("30"));
    EXPECT_EQ(Name(OnlineRowRelChange), QStringLiteral("Relative Significant Change [%]"));
    EXPECT_EQ(Values(OnlineRowInterestThld).size(), 1u);
    EXPECT_EQ(Values(OnlineRowInterestThld)[0].value, 0.0);
    EXPECT_EQ(Text(OnlineRowMaxInterval), QStringLiteral("6"));

    // Accelerations shown in g.
    g_UserGlobalSettings.Acceleration = k220::UnitG;
    CDataCell* g = NewCell(Ids().pNone, 1);
    g->SetUnit(k220::UnitG);
    Show({mm, g});
    // Velocity and acceleration cannot be merged into one number, so the text lists a value per
    // unit and the name drops its unit.
    EXPECT_EQ(Text(OnlineRowAbsChange), QStringLiteral("mm/s:0.5;g:0.3"));
    EXPECT_EQ(Name(OnlineRowAbsChange), QStringLiteral("Absolute Significant Change"));
}

TEST_F(OnlineSavingRowsTest, AUnitChangeRefreshesOnlyTheListRows) {
    Show({Cell(Ids().wbT516)});
    // These two edits come before the unit change so that a rebuild of the whole group would show:
    // it would bring back "time interval and changes" and "None".
    Set(OnlineRowSavingMode, QStringLiteral("time interval only"));
    Set(OnlineRowSummary, QStringLiteral("Generate"));
    Page()->OnUnitChanged(k220::UnitMicrometre);
    EXPECT_EQ(Text(OnlineRowAbsChange), QStringLiteral("10"));
    EXPECT_EQ(Name(OnlineRowAbsChange), QStringLiteral("Absolute Significant Change [\u00b5m]"));
    EXPECT_EQ(Text(OnlineRowRelChange), QStringLiteral("30"));
    ASSERT_EQ(Values(OnlineRowInterestThld).size(), 1u);
    EXPECT_EQ(Values(OnlineRowInterestThld)[0].value, 0.0);
    EXPECT_EQ(Text(OnlineRowSavingMode), QStringLiteral("time interval only"));
    EXPECT_EQ(Text(OnlineRowSummary), QStringLiteral("Generate"));
    EXPECT_EQ(Text(OnlineRowMaxInterval), QStringLiteral("6"));
    // The header follows the mode set above, while the interval itself still reads "6".
    EXPECT_EQ(Name(OnlineRowMaxInterval), QStringLiteral("Max. Interval(HH:MM)"));
}

TEST_F(OnlineSavingRowsTest, TheMachineThresholdOfOneCell) {
    Show({Cell(Ids().holder)});
    EXPECT_EQ(Name(OnlineRowMachThld), QStringLiteral("Machine Threshold [mm/s]"));
    // The holder can keep its 2.5 or drop it with "Undefined"; another cell of the same machine
    // gets a locked row naming the holder instead.
    EXPECT_EQ(Options(OnlineRowMachThld), QStringList({QStringLiteral("Undefined"), QStringLiteral("2.5")}));
    EXPECT_EQ(Text(OnlineRowMachThld), QStringLiteral("2.5"));
    EXPECT_FALSE(Has(OnlineRowMachThldHolder));

    Show({Cell(Ids().wbNone)});
    EXPECT_FALSE(Has(OnlineRowMachThld));
    EXPECT_EQ(Text(OnlineRowMachThldHolder), QStringLiteral("Defined in data cell id %1").arg(Ids().holder));
    EXPECT_FALSE(Enabled(OnlineRowMachThldHolder));

    // Without a holder only "Undefined" is offered; two cells show no threshold at all.
    Edit(Ids().holder2, [](XmlCellParams& p) { p.ValMachRunThld = -1.0; });
    // With the -1.0 stored above no cell of this machine defines a threshold, so the cell is not
    // referred to holder2 and gets the choice itself.
    Show({Cell(Ids().wbMachine2)});
    EXPECT_EQ(Options(OnlineRowMachThld), QStringList({QStringLiteral("Undefined")}));
    Show({Cell(Ids().holder), Cell(Ids().wbNone)});
    EXPECT_FALSE(Has(OnlineRowMachThld) || Has(OnlineRowMachThldHolder));
}

} // namespace
