// The cell queries on a reopened plant file: packs in a selection, where alarms and bands are
// used by packs (texts compared whole), bands in force; and the quantity, unit and report
// format lists.
#include "model/cells/CellQueries.h"
#include "model/cells/CellBands.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"
#include "tests/model/PlantTreeSupport.h"

#include <gtest/gtest.h>

namespace {

using planttest::MakeBand;
using planttest::MakePack;

// Writes each entry as "text=code", so one comparison covers texts, codes and order, and a failure
// prints readably.
QStringList Texts(const std::vector<NamedCode>& list) {
    QStringList out;
    for (const NamedCode& e : list)
        out << e.text + QLatin1Char('=') + QString::number(e.code);
    return out;
}

QStringList UnitTexts(const std::vector<k220::PhysicalUnit>& units) {
    QStringList out;
    for (const auto& u : units)
        out << k220::GetUnitDisplayText(u);
    return out;
}

// Plant → Fan (machine, band "Shaft") → Bearing → "Twice" (alarm 2 twice in one pack, a
// disabled pack of the shaft band), "Two packs" (alarm 2 in both packs, enabled pack of the
// shaft band), "Temperature" (no packs); Plant → Pump → "Inlet", "Outlet" without packs.
class CellQueries : public planttest::PlantFile {
protected:
    void SetUp() override {
        planttest::PlantFile::SetUp();
        std::vector<std::unique_ptr<BandXml>> shaft;
        shaft.push_back(MakeBand("{shaft}", "Shaft", 0.5, 1.5, 5));
        CBranch* fan = AddBranch(m_Root, BRANCH_MACHINE, "Fan", std::move(shaft));
        CBranch* bearing = AddBranch(fan, BRANCH_POINT_1D, "Bearing");
        std::vector<std::unique_ptr<LimitsPack>> twice;
        // The list holds alarm ids, with 2 entered twice on purpose. The optional arguments after
        // it are the band's GUID and a flag that disables the pack when it is 1.
        twice.push_back(MakePack("Twice", {2, 3, 2}));
        twice.push_back(MakePack("Shaft off", {1, 3}, "{shaft}", 1));
        m_Twice = AddCell<CDataCellSpec>(bearing, "Twice", k220::UnitMmPerS, std::move(twice));
        std::vector<std::unique_ptr<LimitsPack>> two;
        two.push_back(MakePack("First", {2, 3}));
        two.push_back(MakePack("Second", {1, 2}, "{shaft}"));
        m_TwoPacks = AddCell<CDataCellSpec>(bearing, "Two packs", k220::UnitG, std::move(two));
        m_Temperature = AddCell<CDataCellWideband>(bearing, "Temperature", k220::UnitCelsius);
        CBranch* pump = AddBranch(m_Root, BRANCH_MACHINE, "Pump");
        m_Inlet = AddCell<CDataCellWideband>(pump, "Inlet", k220::UnitVolt);
        AddCell<CDataCellWideband>(pump, "Outlet", k220::UnitAmpere);
        // The tests work on what was read back from the file, not on the objects built above. That
        // is why the fixture keeps ids and fetches cells through Cell(id).
        Reopen();
    }
    QString PathOf(int32_t id) const { return GetTreeItemPath(Cell(id), true); }

    int32_t m_Twice = 0;
    int32_t m_TwoPacks = 0;
    int32_t m_Temperature = 0;
    int32_t m_Inlet = 0;
};

} // namespace

TEST_F(CellQueries, SelectionHasPacksCountsDisabledOnesAndLooksBelowBranches) {
    // One disabled pack is enough: the copy holds every pack.
    std::vector<std::unique_ptr<LimitsPack>> off;
    off.push_back(MakePack("Off", {1, 2}, QString(), 1));
    // The cell takes the new packs in memory only. InsertIntoDb writes them, and the reopening
    // then proves that they reached the file.
    Cell(m_Inlet)->AdoptLimitPacks(off);
    ASSERT_TRUE(Cell(m_Inlet)->InsertIntoDb());
    Reopen();

    // Selections are built after the reopening, because it loads the tree anew and item pointers
    // from before must not be used again.
    const std::vector<I_DB_TreeItem*> pump{Branch("Pump")};
    const std::vector<I_DB_TreeItem*> fanPoint{Branch("Fan")};
    const std::vector<I_DB_TreeItem*> inlet{Cell(m_Inlet)};
    // A null entry in the selection is skipped, and the cell after it is still examined.
    const std::vector<I_DB_TreeItem*> temperature{nullptr, Cell(m_Temperature)};
    EXPECT_EQ(SelectionHasLimitPacks(&pump), 1);
    EXPECT_EQ(SelectionHasLimitPacks(&inlet), 1);
    EXPECT_EQ(SelectionHasLimitPacks(&fanPoint), 1);
    EXPECT_EQ(SelectionHasLimitPacks(&temperature), 0);
    EXPECT_EQ(SelectionHasLimitPacks(nullptr), 0);
    const std::vector<I_DB_TreeItem*> none;
    EXPECT_EQ(SelectionHasLimitPacks(&none), 0);

    // Adopting an empty list removes the cell's packs. After it is stored and reopened, the pump
    // has none left below it.
    std::vector<std::unique_ptr<LimitsPack>> empty;
    Cell(m_Inlet)->AdoptLimitPacks(empty);
    ASSERT_TRUE(Cell(m_Inlet)->InsertIntoDb());
    Reopen();
    const std::vector<I_DB_TreeItem*> bare{Branch("Pump")};
    EXPECT_EQ(SelectionHasLimitPacks(&bare), 0);
}

TEST_F(CellQueries, AlarmUsageListsEachPackOnceWithItsCellsPath) {
    const QString twice = PathOf(m_Twice);
    const QString two = PathOf(m_TwoPacks);
    EXPECT_EQ(twice, QStringLiteral("Plant\\Fan\\Bearing\\Twice"));

    QString text;
    // The pack names alarm 2 twice but appears once in the text. The result is a yes or no, not a
    // count.
    EXPECT_EQ(FindAlarmUsageInLimitPacks(Cell(m_Twice), 2, &text), 1);
    EXPECT_EQ(text, twice + "\nLimits Pack - \"Twice\"\n\n");

    text.clear();
    // Two packs of one cell give two entries, each with the cell's path, and the result is still
    // 1.
    EXPECT_EQ(IsAlarmUsed(Cell(m_TwoPacks), 2, &text), 1);
    EXPECT_EQ(text, two + "\nLimits Pack - \"First\"\n\n" + two + "\nLimits Pack - \"Second\"\n\n");

    // From the machine, through its point; the disabled pack counts too.
    text = "Used by:\n";
    EXPECT_EQ(FindAlarmUsageInLimitPacks(Branch("Fan"), 1, &text), 1);
    // The text already there stays in front. Alarm 1 is in the disabled "Shaft off" and in
    // "Second", so each cell contributes one entry.
    EXPECT_EQ(text, "Used by:\n" + twice + "\nLimits Pack - \"Shaft off\"\n\n" + two +
                        "\nLimits Pack - \"Second\"\n\n");

    // The text is optional: with null the caller gets only the answer.
    EXPECT_EQ(FindAlarmUsageInLimitPacks(m_Root, 3, nullptr), 1);
    text.clear();
    // Without a match, or without a start item, the result is 0 and nothing is written.
    EXPECT_EQ(FindAlarmUsageInLimitPacks(m_Root, 7, &text), 0);
    EXPECT_EQ(FindAlarmUsageInLimitPacks(Branch("Pump"), 2, &text), 0);
    EXPECT_EQ(FindAlarmUsageInLimitPacks(nullptr, 2, &text), 0);
    EXPECT_EQ(text, QString());
}

TEST_F(CellQueries, BandUsageWritesPathsOnlyBelowABranch) {
    QString text;
    // The pack that uses the band here is disabled and counts all the same. Started at a cell, the
    // search answers 1 but leaves the text empty.
    EXPECT_EQ(FindBandUsageInLimitPacks("{shaft}", Cell(m_Twice), &text), 1);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(IsBandUsedInLimitPacks("{shaft}", Cell(m_Temperature), &text), 0);

    EXPECT_EQ(FindBandUsageInLimitPacks("{shaft}", Branch("Fan"), &text), 1);
    // One line per cell, with the path only and no pack names, unlike the alarm usage.
    EXPECT_EQ(text, PathOf(m_Twice) + "\n" + PathOf(m_TwoPacks) + "\n");
    text.clear();
    EXPECT_EQ(FindBandUsageInLimitPacks("{other}", m_Root, &text), 0);
    EXPECT_EQ(FindBandUsageInLimitPacks("{shaft}", Branch("Pump"), &text), 0);
    EXPECT_EQ(text, QString());

    // This function does write the path for a single cell, which the search started at a cell does
    // not.
    EXPECT_EQ(CellUsesBandInLimitPacks("{shaft}", Cell(m_TwoPacks), &text), 1);
    EXPECT_EQ(text, PathOf(m_TwoPacks) + "\n");
    EXPECT_EQ(CellUsesBandInLimitPacks("{shaft}", nullptr, &text), 0);
}

TEST_F(CellQueries, HasBandsLeavesOutTheInheritedBandsTheCellIgnores) {
    EXPECT_EQ(Cell(m_Twice)->HasBands(), 1); // the machine's
    EXPECT_EQ(Cell(m_Inlet)->HasBands(), 0);

    // The machine still has the band, but the cell now ignores it by its GUID, so no band is in
    // force for it.
    Cell(m_Twice)->SetIgnoredInheritedBands("{shaft}");
    ASSERT_TRUE(Cell(m_Twice)->InsertIntoDb());
    Reopen();
    EXPECT_EQ(Cell(m_Twice)->HasBands(), 0);

    // The ignored band stays ignored. The cell's own band alone is enough for the answer 1.
    std::vector<std::unique_ptr<BandXml>> own;
    own.push_back(MakeBand("{own}", "1x", 10, 20));
    Cell(m_Twice)->SetBands(own);
    ASSERT_TRUE(Cell(m_Twice)->InsertIntoDb());
    Reopen();
    EXPECT_EQ(Cell(m_Twice)->HasBands(), 1);
}

TEST_F(CellQueries, QuantitiesOfACellAreAppended) {
    struct Case {
        int32_t id;
        QStringList expected;
    };
    // A cell in mm/s and one in g get the same three entries, since vibration quantities are
    // offered together whichever of them the cell measures.
    const QStringList vibration{"Acceleration=4", "Velocity=3", "Displacement=2"};
    const Case cases[] = {
        {m_Twice, vibration},
        {m_TwoPacks, vibration},
        {m_Temperature, {}},
        {m_Inlet, {"Voltage=6"}},
    };
    for (const Case& c : cases) {
        // An entry is already in the list, so the check shows that the function appends. For the
        // Celsius cell nothing is added.
        std::vector<NamedCode> list{{"kept", 1}};
        FillQuantityListForCell(Cell(c.id), list);
        EXPECT_EQ(Texts(list), QStringList{"kept=1"} + c.expected) << Cell(c.id)->GetName().toStdString();
    }
    std::vector<NamedCode> list;
    ListRelatedQuantities(nullptr, list);
    EXPECT_TRUE(list.empty());
}

TEST(CellQueryLists, MeasuredQuantitiesNamesAndReportFormats) {
    // Here the old entry must disappear: this function replaces the list, while the one for a cell
    // appends to it.
    std::vector<NamedCode> list{{"stale", 1}};
    FillMeasuredQuantityList(list);
    EXPECT_EQ(Texts(list),
              QStringList({"Acceleration=4", "Velocity=3", "Displacement=2", "Voltage=6", "Current=13"}));

    NamedCode name{"unchanged", -1};
    // The quantity follows from the unit, so ips gives velocity with the same code 3 that the
    // lists use.
    EXPECT_EQ(GetQuantityName(k220::UnitIps, name), 1);
    EXPECT_EQ(Texts({name}), QStringList{"Velocity=3"});
    EXPECT_EQ(GetQuantityName(k220::UnitCpm, name), 1);
    EXPECT_EQ(Texts({name}), QStringList{"Frequency=7"});
    // Seconds and "no unit" have no entry here. The result is 0 and the name keeps its last value,
    // Frequency.
    EXPECT_EQ(GetQuantityName(k220::UnitSecond, name), 0);
    EXPECT_EQ(GetQuantityName(k220::UnitNone, name), 0);
    EXPECT_EQ(Texts({name}), QStringList{"Frequency=7"});

    list = {{"kept", 0}};
    // Appends the paper formats, Legal before Letter although its code is higher. With true, as in
    // the call below, "Graph" comes first.
    FillReportFormatList(list, false);
    EXPECT_EQ(Texts(list), QStringList({"kept=0", "A4=2", "A5=3", "Legal=5", "Letter=4"}));
    list.clear();
    FillReportPageFormatList(list, true);
    EXPECT_EQ(Texts(list), QStringList({"Graph=1", "A4=2", "A5=3", "Legal=5", "Letter=4"}));
    // Codes 1 to 5 have names. The values just outside, 0 and 6, give the placeholder.
    EXPECT_EQ(GetReportFormatText(0), QStringLiteral("---"));
    EXPECT_EQ(GetReportFormatText(1), QStringLiteral("Graph"));
    EXPECT_EQ(GetReportFormatText(4), QStringLiteral("Letter"));
    EXPECT_EQ(GetReportFormatText(6), QStringLiteral("---"));
}

TEST(CellQueryLists, UnitsOfAQuantityFollowTheUnitSystem) {
    // The unit system is global, so it is kept here and put back at the end. The loop uses EXPECT,
    // which does not leave the test, so a failed comparison cannot skip the restoring line.
    const int32_t saved = g_UserGlobalSettings.UnitsSystem;
    struct Case {
        int32_t system;
        int32_t quantity;
        QStringList expected;
    };
    // System 0 gives metric units, 1 imperial ones and 2 both, metric first. Acceleration keeps
    // "g" in system 1, and frequency is listed with all four of its units. Quantity 8 has no units
    // here and gives an empty list.
    const Case cases[] = {
        {0, 2, {"mm", "µm"}},
        {1, 2, {"in", "mil"}},
        {2, 2, {"mm", "µm", "in", "mil"}},
        {0, 4, {"g", "m/s²"}},
        {1, 4, {"g"}},
        {1, 3, {"ips"}},
        {0, 7, {"CPS", "Hz", "CPM", "RPM"}},
        {2, 8, {}},
    };
    for (const Case& c : cases) {
        g_UserGlobalSettings.UnitsSystem = c.system;
        // The list starts with a unit that is in none of the expected results, so a function that
        // appended would fail in each case, the empty one included.
        std::vector<k220::PhysicalUnit> units{k220::UnitTesla};
        ListUnitsOfQuantity(c.quantity, units);
        EXPECT_EQ(UnitTexts(units), c.expected) << c.system << " " << c.quantity;
    }
    g_UserGlobalSettings.UnitsSystem = saved;
}
