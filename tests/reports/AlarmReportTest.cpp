// The alarm report in both layouts on a copy of the sample plant and on cells with given
// values, and the limit a cell's level crossed.
#include "ReportShowcase.h"
#include "ScalarReportSupport.h"
#include "core/DateTimeText.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSeverity.h"
#include "reports/HTMLReport.h"
#include "reports/SeverityList.h"

#include <set>

namespace {

using namespace reports_test;

// Builds the alarm report's HTML for chosen tree items, columns, value count and layout, parses it
// back into rows and compares them with values, units, limits and colours taken from the tree and
// the database. The fixture loads the stored alarm levels first, since the report picks cells and
// machines by their level. Tests that need exact numbers insert a cell of their own below P2.
// Layout 1 writes one row per cell with its values side by side, layout 2 one row per value. The
// last tests also examine the report as shown and printed.
const std::vector<int32_t> kAllColumns{0, 1, 2, 4, 5, 6, 7, 8};

class AlarmReportTest : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        m_savedReduce = g_UserGlobalSettings.ReportReducePath;
        // With 0 a row names its cell by the path below the machine, such as Pump DE H\Given,
        // which several tests compare. The setting is global, so tests that switch it to 1 rely on
        // TearDown to put the saved value back.
        g_UserGlobalSettings.ReportReducePath = 0;
        LoadStates();
    }
    // The tree's states as the stored evaluation left them.
    void LoadStates() {
        std::vector<CDataCell*> cells;
        Root()->CollectCells(cells);
        // The cells come first and the tree after them, because the recomputation works on the
        // levels the cells hold by then. The id that each call hands back is not used.
        for (CDataCell* cell : cells) {
            int32_t id = 0;
            cell->ReadMaxSeverity(id);
        }
        RecomputeSubtreeSeverity(Root());
    }
    void TearDown() override {
        g_UserGlobalSettings.ReportReducePath = m_savedReduce;
        PlantTest::TearDown();
    }
    // The result is checked with EXPECT because a fatal ASSERT may only stand in a function that
    // returns void. The HTML comes back either way, so a test can also look into the table of a
    // report that returned false.
    QString Generate(std::vector<I_TreeItem*> items, std::vector<int32_t> columns, int n, int layout,
                     bool expected = true) {
        CAlarmReport report;
        report.SetItems(items);
        QString html;
        EXPECT_EQ(report.GenerateAlarmTable(html, std::move(columns), n, layout), expected);
        return html;
    }
    // A cell in alarm at the level below P2's point, with the values.
    GivenValuesCell* Given(std::vector<MeasValue> values, int32_t level = 3, const QString& name = "Given") {
        auto* cell = new GivenValuesCell(m_db.get(), Point());
        cell->SetName(name);
        cell->m_Values = std::move(values);
        cell->SetSeverityId(level);
        // From here on the cell hangs in the tree, and a test that wants it gone has to remove and
        // delete it itself. No recomputation follows: the cell can be listed because P2 already
        // has a level above 0 from the stored states.
        Point()->InsertChildSorted(cell);
        return cell;
    }
    I_DB_TreeItem* Point() const { return Item({"Pump station", "Pump P2", "Pump DE H"}); }
    CBranch* P2() const { return Branch({"Pump station", "Pump P2"}); }
    // The data rows of the parsed table (neither header, spacer nor machine row).
    static std::vector<QJsonArray> DataRows(const QString& html, int columns) {
        // Rows are told apart by their number of cells: spacer and machine rows hold one cell that
        // spans the table. The header has as many cells as a data row, so it is left out by
        // starting at 1. The count passed in must be exact, or the result is empty.
        std::vector<QJsonArray> rows;
        const QJsonArray all = TableRows(ParseReport(html));
        for (int r = 1; r < all.size(); ++r)
            if (all[r].toArray().size() == columns)
                rows.push_back(all[r].toArray());
        return rows;
    }
    static std::unique_ptr<LimPackVect>
    Packs(std::vector<std::pair<std::vector<int32_t>, std::vector<double>>> packs,
          const k220::PhysicalUnit& unit) {
        // A pack pairs level ids with the limits between them: the ids 1, 2, 3, 4 take three
        // limits, the first between 1 and 2. The sizes are not compared, which lets a test build a
        // pack with ids and no limits.
        auto list = std::make_unique<LimPackVect>();
        for (const auto& [ids, limits] : packs) {
            auto* pack = new LimitsPack();
            pack->unit = unit;
            for (int32_t id : ids)
                pack->alarmId.Add(new SDS_INT(id));
            for (double limit : limits)
                pack->limits.Add(new SDS_DOUBLE(limit));
            list->limVect.Add(pack);
        }
        return list;
    }
    int32_t m_savedReduce = 0;
};

TEST_F(AlarmReportTest, PlantListsTheCellsInAlarmOfP2AndF1) {
    // Two value columns and seven chosen ones make the nine cells of a row; number 4 in
    // kAllColumns adds no column of its own.
    const QString html = Generate({Root()}, kAllColumns, 2, 1);
    const QJsonArray rows = TableRows(ParseReport(html));
    // Name, type, prev, last, unit, change, date, over alarm, note.
    ASSERT_EQ(rows[0].toArray().size(), 9);
    std::set<QString> machines;
    std::set<CDataCell*> expected;
    std::vector<CDataCell*> all;
    Root()->CollectCells(all);
    for (CDataCell* cell : all) {
        // The expected cells are worked out from the tree, apart from the report: a level above 1,
        // static report data, and a machine whose own level is not 0.
        if (cell->GetSeverityId() <= 1 || !dynamic_cast<IReportStaticDataIf*>(cell) || !cell->GetMachine() ||
            cell->GetMachine()->GetSeverityId() == 0)
            continue;
        expected.insert(cell);
        machines.insert(cell->GetMachine()->GetName());
        // The tree's level is the evaluation's level of the last value.
        std::vector<MeasValue> values;
        ASSERT_TRUE(m_db->ReadAllStatValues(cell, values));
        EXPECT_EQ(cell->GetSeverityId(), values.back().severity) << cell->GetName().toStdString();
    }
    EXPECT_EQ(machines, (std::set<QString>{"Pump P2", "Fan F1"}));
    std::vector<QString> bold;
    int listed = 0;
    // Carried from a machine row to the cell rows below it. A cell row gives only the path
    // relative to its machine, so it can be resolved only together with the last machine row.
    CBranch* machine = nullptr;
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        if (row.size() == 1) {
            const QString text = Field(row[0], "text");
            if (Field(row[0], "class") == QStringLiteral("hRow")) {
                bold.push_back(text);
                // A heading that does not end with Pump P2 is taken for F1; the comparison with
                // the full path right after it catches a third machine.
                machine =
                    text.endsWith(QStringLiteral("Pump P2")) ? P2() : Branch({"Air handling", "Fan F1"});
                EXPECT_EQ(text, GetTreeItemPath(machine, true));
            }
            EXPECT_EQ(row[0].toObject().value("colspan").toInt(), 9);
            continue;
        }
        ASSERT_EQ(row.size(), 9);
        CDataCell* cell = nullptr;
        for (CDataCell* c : expected)
            if (c->GetMachine() == machine && c->GetRelativePath(machine) == Field(row[0], "text"))
                cell = c;
        ASSERT_NE(cell, nullptr) << Field(row[0], "text").toStdString();
        ++listed;
        // The previous and the last value are the two newest stored ones, so each listed cell must
        // have at least two records; with fewer, count - 2 would wrap around.
        const StoredValues stored = ReadStored(cell);
        const size_t count = stored.values.size();
        EXPECT_EQ(Field(row[2], "text"), FormatReportValue(stored.values[count - 2], 3));
        EXPECT_EQ(Field(row[3], "text"), FormatReportValue(stored.values[count - 1], 3));
        EXPECT_EQ(Field(row[3], "bgcolor"), LevelColour(m_db.get(), stored.records.back().severity));
        EXPECT_EQ(Field(row[4], "text"), UnitToText(stored.unit));
        EXPECT_EQ(Field(row[6], "text"), FormatFileTime(GetRecordTime(stored.records.back())));
        // The short name and the limit the level crossed, as the Basic report gives it: F1's
        // warning from its ISO zone, P2's from the cell's own limits.
        const int32_t level = cell->GetSeverityId();
        double limit = 0;
        const bool hasLimit = cell->GetLimitValue(level, stored.unit, limit);
        EXPECT_TRUE(hasLimit) << cell->GetName().toStdString();
        // The ids 4, 3 and 2 have the short names D, A and W. With a limit the text becomes, for
        // example, "D  (0.7 g)", with two blanks before the parenthesis.
        const QString shortName = level == 4 ? "D" : level == 3 ? "A" : "W";
        EXPECT_EQ(Field(row[7], "text"), hasLimit
                                             ? shortName + QStringLiteral("  (") +
                                                   FormatReportValue(limit, g_UserGlobalSettings.ValPrec) +
                                                   u' ' + UnitToText(stored.unit) + u')'
                                             : shortName);
        EXPECT_EQ(Field(row[7], "bgcolor"), LevelColour(m_db.get(), level));
        EXPECT_EQ(Field(row[8], "text"), QString(13, QChar(0x00A0)));
    }
    EXPECT_EQ(bold, (std::vector<QString>{GetTreeItemPath(P2(), true),
                                          GetTreeItemPath(Branch({"Air handling", "Fan F1"}), true)}));
    // The lookup above shows that a row belongs to an expected cell, and this count shows that the
    // number of rows agrees, so a missing cell would be noticed.
    EXPECT_EQ(listed, int(expected.size()));
    EXPECT_TRUE(html.contains(QStringLiteral("\n<table width = \"99%\">")));
}

// F1's overall velocities are judged by the ISO zones of the fan's group: Over Alarm names the
// zone's limit in the report's unit, as it names P2's own limit.
TEST_F(AlarmReportTest, OverAlarmNamesTheIsoZoneLimitInTheReportsUnit) {
    CBranch* fan = Branch({"Air handling", "Fan F1"});
    std::vector<CDataCell*> velocities;
    std::vector<CDataCell*> cells;
    fan->CollectCells(cells);
    for (CDataCell* cell : cells)
        if (cell->GetSeverityId() > 1 && k220::UnitsEqual(cell->GetUnit(), k220::UnitMmPerS))
            velocities.push_back(cell);
    ASSERT_FALSE(velocities.empty());
    struct Case {
        k220::PhysicalUnit view;
        QString unit;
        QString limit;
    };
    // Both rows name the same limit: 2.3 mm/s divided by 25.4 is 0.0906 in/s, which is shown as
    // 0.091.
    const Case cases[] = {
        {k220::UnitMmPerS, QStringLiteral("mm/s"), QStringLiteral("W  (2.3 mm/s)")},
        {k220::UnitIps, QStringLiteral("ips"), QStringLiteral("W  (0.091 ips)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit.toStdString());
        // The view unit is set on the cells in the tree and stays there, so the second round
        // replaces the unit of the first.
        for (CDataCell* cell : velocities)
            cell->SetViewUnit(c.view);
        const QString html = Generate({fan}, {0, 6, 7}, 1, 1);
        int shown = 0;
        for (const QJsonArray& row : DataRows(html, 4)) {
            // The fan also may list cells in other units, and these are passed over. The count
            // after the loop makes sure that no velocity cell is lost this way.
            if (Field(row[2], "text") != c.unit)
                continue;
            ++shown;
            EXPECT_EQ(Field(row[3], "text"), c.limit) << Field(row[0], "text").toStdString();
        }
        EXPECT_EQ(shown, int(velocities.size()));
    }
    // P2's envelope overall by its own limit, in the same form.
    EXPECT_TRUE(Generate({P2()}, {0, 7}, 1, 1).contains(QStringLiteral(">D  (0.7 g)<")));
}

TEST_F(AlarmReportTest, ValueHeadersFollowNInAFixedOrder) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    struct Case {
        std::vector<int32_t> columns;
        int n;
        QStringList header;
    };
    // The numbers choose the columns but not their order, and a repeated 0 adds nothing. Number 2
    // is the date, 5 the change, 6 the unit, 7 the alarm, and 1 and 8 between them the type and
    // the note. The values need no number: n = 4 gives -3, -2, -1 and Last.
    const Case cases[] = {
        {{0}, 1, {t.Alarm_DataCellName, t.Basic_Value}},
        {{7, 0}, 2, {t.Alarm_DataCellName, t.Alarm_PrevValue, t.Alarm_LastValue, t.Basic_Alarm}},
        {{8, 2, 5, 6, 1, 0, 7, 0},
         4,
         {t.Alarm_DataCellName, t.Alarm_DataCellType, "Value -3", "Value -2", "Value -1", "Value Last",
          t.Alarm_Unit, t.Alarm_PctLastPrev, t.Alarm_LastValTime, t.Basic_Alarm, "Note"}},
    };
    for (const Case& c : cases) {
        const QString html = Generate({P2()}, c.columns, c.n, 1);
        const QJsonArray rows = TableRows(ParseReport(html));
        EXPECT_EQ(CellTexts(rows[0].toArray()), c.header);
        EXPECT_EQ(rows[1].toArray()[0].toObject().value("colspan").toInt(), c.header.size());
    }
    EXPECT_TRUE(Generate({P2()}, {0}, 4, 1).contains(QStringLiteral("<th>Value <sub>-3</sub></th>")));
}

TEST_F(AlarmReportTest, ChangeAndMissingValuesOfAGivenCell) {
    struct Case {
        std::vector<double> values;
        QString change;
    };
    // The change is (last - previous) / previous: 8 to 10 gives 2 / 8 = +25%. The divisor keeps
    // its sign, so -4 to -5 is +25% as well. A previous value of 0 gives "0%" instead of a
    // division, and a single value leaves the cell blank. 8 to 9 is 12.5 and becomes 13.
    const Case cases[] = {
        {{0, 5}, "0%"},
        {{8, 10}, "+25%"},
        {{10, 8}, "-20%"},
        {{10, 10.9}, "+9%"},
        {{4}, "\u00A0"},
        {{0.815, 0.959}, "+18%"},
        {{0.959, 0.815}, "-15%"},
        // Halves go away from zero; what rounds to nothing is "0%", never "-0%".
        {{8, 9}, "+13%"},
        {{8, 7}, "-13%"},
        {{8, 11}, "+38%"},
        {{8, 5}, "-38%"},
        {{10, 9.996}, "0%"},
        {{-4, -5}, "+25%"},
    };
    for (const Case& c : cases) {
        std::vector<MeasValue> values;
        // The values lie one day apart with the oldest first, so the last two of the list are the
        // ones compared.
        for (size_t i = 0; i < c.values.size(); ++i)
            values.push_back(MakeValue(DayMs(int(i) + 2), c.values[i], 3));
        GivenValuesCell* cell = Given(values);
        const QString html = Generate({P2()}, {0, 5}, 3, 1);
        bool found = false;
        // Five cells are the name, three values and the change. The cases have at most two values,
        // so the oldest value column stays blank, which the check of row[1] relies on.
        for (const QJsonArray& row : DataRows(html, 5)) {
            if (Field(row[0], "text") != QStringLiteral("Pump DE H\\Given"))
                continue;
            found = true;
            EXPECT_EQ(Field(row[4], "text"), c.change) << c.values.back();
            // The values right-aligned, "&nbsp" before them.
            EXPECT_EQ(Field(row[3], "text"), FormatReportValue(c.values.back(), 3));
            EXPECT_EQ(Field(row[1], "text"), QStringLiteral("\u00A0"));
        }
        EXPECT_TRUE(found);
        EXPECT_TRUE(html.contains(QStringLiteral("<td>&nbsp</td>")));
        // The cell is taken out before the next round, or two rows would carry the same path and
        // the older one could be compared with the new case. Once removed it is deleted here.
        ASSERT_TRUE(Point()->RemoveChild(cell));
        delete cell;
    }
}

TEST_F(AlarmReportTest, MachinesAndCellsOutOfAlarmAreLeftOut) {
    GivenValuesCell* quiet = Given({MakeValue(DayMs(3), 1, 1)}, 1, QStringLiteral("Quiet"));
    const QString html = Generate({P2()}, {0}, 1, 1);
    EXPECT_FALSE(html.contains(QStringLiteral("Quiet")));
    EXPECT_TRUE(html.contains(QStringLiteral("Envelope overall")));
    (void)quiet;
    // A machine at level 0 takes its cells out of the report even though they are in alarm
    // themselves. Only the header row is left then, and the report returns false.
    P2()->SetSeverityId(0);
    const QString none = Generate({P2()}, {0}, 1, 1, false);
    EXPECT_EQ(TableRows(ParseReport(none)).size(), 1);
    for (int layout : {1, 2})
        EXPECT_EQ(TableRows(ParseReport(Generate({P2()}, {0}, 1, layout, false))).size(), 1);
}

TEST_F(AlarmReportTest, ReducedPathsNameThePoint) {
    auto* loose = new GivenValuesCell(m_db.get(), P2());
    // This cell hangs directly below the machine, so its reduced name has no point and no arrow.
    // The markup in the name must be escaped in the HTML and come back unchanged from the parser.
    loose->SetName(QStringLiteral("<b>A&B</b>"));
    loose->m_Values = {MakeValue(DayMs(3), 2, 3)};
    loose->SetSeverityId(3);
    P2()->InsertChildSorted(loose);
    g_UserGlobalSettings.ReportReducePath = 1;
    for (int layout : {1, 2}) {
        const QString html = Generate({P2()}, {0}, 1, layout);
        QStringList names;
        for (const QJsonArray& row : DataRows(html, 2))
            names << Field(row[0], "text");
        EXPECT_TRUE(names.contains(QStringLiteral("Pump DE H -> Envelope overall")))
            << names.join(u',').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("<b>A&B</b>")));
        EXPECT_FALSE(html.contains(QStringLiteral("<b>A&B</b>")));
        // Row 0 is the header and row 1 the spacer, so the first machine stands in row 2. With
        // reduced paths it shows its name alone.
        const QJsonArray rows = TableRows(ParseReport(html));
        EXPECT_EQ(Field(rows[2].toArray()[0], "text"), QStringLiteral("Pump P2"));
    }
}

TEST_F(AlarmReportTest, LayoutTwoWritesARowPerValue) {
    // The two values have the levels 2 and 4 while the cell itself has 3, so the colour checks
    // below can tell whether a row takes its colour from its own value or from the cell.
    GivenValuesCell* cell = Given({MakeValue(DayMs(3), 98.7654, 2), MakeValue(DayMs(4), 5.5, 4)});
    // N 3 with two values: both, older first.
    const QString html = Generate({P2()}, {0, 2, 6}, 3, 2);
    std::vector<QJsonArray> mine;
    for (const QJsonArray& row : DataRows(html, 4))
        if (Field(row[0], "text") == QStringLiteral("Pump DE H\\Given"))
            mine.push_back(row);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(Field(mine[0][1], "text"), FormatFileTime(MsToFileTime(DayMs(3))));
    EXPECT_EQ(Field(mine[0][2], "text"), QStringLiteral("98.8"));
    EXPECT_EQ(Field(mine[0][2], "bgcolor"), LevelColour(m_db.get(), 2));
    EXPECT_EQ(Field(mine[1][2], "text"), QStringLiteral("5.5"));
    EXPECT_EQ(Field(mine[1][2], "bgcolor"), LevelColour(m_db.get(), 4));
    // With a precision of 6 the value 98.7654 is shown whole; before, it was rounded to 98.8.
    g_UserGlobalSettings.ReportPrec = 6;
    EXPECT_TRUE(Generate({P2()}, {0}, 3, 2).contains(QStringLiteral(">98.7654</td>")));
    g_UserGlobalSettings.ReportPrec = 0;

    const strHTML_Protocol& t = g_strHTML_Protocol;
    struct Case {
        std::vector<int32_t> columns;
        QStringList header;
    };
    // In this layout n adds rows instead of columns, so the header has one value column whatever n
    // is. Number 5, the change, adds nothing here, and the time column appears only with number 2.
    const Case cases[] = {
        {{0, 5, 5, 2}, {t.Alarm_DataCellName, t.Alarm_LastValTime, t.Basic_Value}},
        {{0, 5}, {t.Alarm_DataCellName, t.Basic_Value}},
        {{8, 7, 6, 2, 1, 0},
         {t.Alarm_DataCellName, t.Alarm_DataCellType, t.Alarm_LastValTime, t.Basic_Value, t.Alarm_Unit,
          t.Basic_Alarm, "Note"}},
        {{8, 7, 6, 1, 0},
         {t.Alarm_DataCellName, t.Alarm_DataCellType, t.Basic_Value, t.Alarm_Unit, t.Basic_Alarm, "Note"}},
    };
    for (const Case& c : cases) {
        const QJsonArray rows = TableRows(ParseReport(Generate({P2()}, c.columns, 2, 2)));
        EXPECT_EQ(CellTexts(rows[0].toArray()), c.header);
        EXPECT_EQ(rows[1].toArray()[0].toObject().value("colspan").toInt(), c.header.size());
        EXPECT_EQ(rows[2].toArray()[0].toObject().value("colspan").toInt(), c.header.size());
        for (int r = 3; r < rows.size(); ++r)
            if (rows[r].toArray().size() > 1) {
                EXPECT_EQ(rows[r].toArray().size(), c.header.size());
            }
    }
    (void)cell;
}

TEST_F(AlarmReportTest, OtherLayoutWritesNothing) {
    CAlarmReport report;
    report.SetItems({Root()});
    // The text is filled beforehand to show that an unknown layout is refused before the output is
    // touched. Generate could not show this, since it starts with an empty string.
    QString html = QStringLiteral("old");
    EXPECT_FALSE(report.GenerateAlarmTable(html, kAllColumns, 2, 3));
    EXPECT_EQ(html, QStringLiteral("old"));
}

TEST_F(AlarmReportTest, CellLimitOfTheLevel) {
    GivenValuesCell* cell = Given({MakeValue(DayMs(3), 1, 3)});
    const k220::PhysicalUnit unit = cell->GetUnit();
    struct Case {
        std::vector<std::pair<std::vector<int32_t>, std::vector<double>>> packs;
        int32_t level;
        bool found;
        double limit;
    };
    // A level takes the limit below it: in 1, 2, 3, 4 with 1.5, 2.5, 3.5, level 4 gives 3.5 and
    // level 2 gives 1.5. The first level has none below and takes the one above, also 1.5. An
    // unknown level, ids that do not rise, two packs or missing limits give no answer.
    const Case cases[] = {
        {{{{1, 2, 3, 4}, {1.5, 2.5, 3.5}}}, 1, true, 1.5}, // the first level
        {{{{1, 2, 3, 4}, {1.5, 2.5, 3.5}}}, 2, true, 1.5}, // a middle level: its lower limit
        {{{{1, 2, 3, 4}, {1.5, 2.5, 3.5}}}, 4, true, 3.5}, // the last level
        {{{{1, 2, 3, 4}, {1.5, 2.5, 3.5}}}, 9, false, 0},
        {{{{1, 3, 2, 4}, {1.5, 2.5, 3.5}}}, 3, false, 0},  // not rising
        {{{{1, 2}, {1.5}}, {{1, 2}, {1.5}}}, 2, false, 0}, // two packs
        {{{{1, 2, 3}, {}}}, 1, false, 0},                  // no limit values: nothing past the end
        {{{{1, 2, 3}, {}}}, 2, false, 0},
        {{}, 2, false, 0},
    };
    for (const Case& c : cases) {
        // The list made by Packs lives only until the end of this statement, so the cell must not
        // depend on it afterwards.
        cell->SetLimitPacks(*Packs(c.packs, unit));
        // None of the limits used is -1, so a call that returned true without writing a limit
        // would fail the comparison.
        double limit = -1;
        EXPECT_EQ(GetCellAlarmLimit(cell, c.level, limit, unit), c.found) << c.level;
        if (c.found) {
            EXPECT_DOUBLE_EQ(limit, c.limit) << c.level;
            double landed = 0;
            // Where the cell's own lookup has an answer too, both ways must agree. The first level
            // is left out of this comparison.
            if (c.level > 1 && cell->GetAlarmLimitIn(c.level, unit, landed)) {
                EXPECT_DOUBLE_EQ(limit, landed);
            }
        }
    }
    // In another unit the limit converts: mm/s to in/s.
    cell->SetLimitPacks(*Packs({{{1, 2, 3, 4}, {25.4, 50.8, 76.2}}}, k220::UnitMmPerS));
    double inches = 0;
    ASSERT_TRUE(GetCellAlarmLimit(cell, 4, inches, k220::UnitIps));
    // The limit of level 4 is the last one, 76.2 mm/s, and 76.2 / 25.4 is 3 in/s; the tolerance
    // allows for rounding in the conversion.
    EXPECT_NEAR(inches, 3.0, 1e-9);
    EXPECT_FALSE(GetCellAlarmLimit(nullptr, 4, inches, k220::UnitIps));
}

TEST_F(AlarmReportTest, EscapesTheDatabaseTexts) {
    ReopenAfter(QStringLiteral("UPDATE Tbl_Severity SET Name = '<Danger>' WHERE ID = 4;"));
    // The levels loaded by SetUp belong to the tree from before the reopening, so they are loaded
    // again, and P2 is looked up only after that.
    LoadStates();
    CBranch* p2 = P2();
    p2->SetName(QStringLiteral("<b>A&B</b>"));
    g_UserGlobalSettings.ReportReducePath = 1;
    for (int layout : {1, 2}) {
        const QString html = Generate({p2}, {0, 7}, 1, layout);
        const QJsonObject parsed = ParseReport(html);
        // The short name of a level is the first character of its name here, so <Danger> is
        // shortened to "<", which needs escaping as well.
        EXPECT_TRUE(parsed.value("paragraphs")
                        .toArray()
                        .contains(QStringLiteral("( Ok - Ok, Warning - W, Alert - A, <Danger> - < )")));
        EXPECT_EQ(Field(TableRows(parsed)[2].toArray()[0], "text"), QStringLiteral("<b>A&B</b>"));
        EXPECT_FALSE(html.contains(QStringLiteral("<b>A&B")));
        EXPECT_FALSE(html.contains(QStringLiteral("<Danger>")));
    }
}

TEST_F(AlarmReportTest, BothLayoutsShowAndPrintTheLevelColours) {
    // One test for the colours of the levels 2 and 4 serves three times: it is passed to
    // ShowReport, then applied to the grabbed picture and to the first printed sheet.
    const auto showsLevels = ShowsLevelColours(m_db.get(), {2, 4});
    for (int layout : {1, 2}) {
        const QString name = QStringLiteral("alarm-layout%1").arg(layout);
        const ShownReport shown =
            ShowReport(m_db.get(), Generate({Root()}, kAllColumns, 3, layout), name, showsLevels);
        // This has to stop the test, because front() must not be called on an empty list of
        // sheets.
        ASSERT_FALSE(shown.sheets.empty());
        EXPECT_TRUE(shown.firstSheetText.contains(g_strHTML_Protocol.Report_Alarm)) << name.toStdString();
        EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("Pump P2"))) << name.toStdString();
        EXPECT_TRUE(showsLevels(shown.grab)) << name.toStdString();
        EXPECT_TRUE(showsLevels(shown.sheets.front())) << name.toStdString();
    }
}

// Printed on A4, each date of either layout stays on one line, and the other columns keep their
// titles whole on the sheet.
TEST_F(AlarmReportTest, PrintedDatesStayOnOneLine) {
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        // Three values with kAllColumns make ten columns in layout 1, more than the nine of the
        // tests with two values, which leaves less width for the dates.
        ExpectPrintedDatesOnOneLine(m_db.get(), Generate({Root()}, kAllColumns, 3, layout),
                                    {g_strHTML_Protocol.Alarm_LastValTime},
                                    QStringLiteral("alarm-dates-layout%1").arg(layout));
    }
}

} // namespace
