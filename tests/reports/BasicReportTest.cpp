// The basic report: its interval choice and row writers on cells with given values, and both
// layouts on a copy of the sample plant, every figure checked against the stored values.
#include "ReportShowcase.h"
#include "ScalarReportSupport.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "reports/HTMLReport.h"
#include "reports/SeverityList.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <map>

namespace {

using namespace reports_test;

// Tests CBasicReport at two depths. Small cells with handed-in values go straight to the interval
// choice and the row writers, while whole reports are generated as HTML, parsed back and compared
// with the stored records or with known texts. The later tests also render the HTML to a screen
// grab and printed sheets, and look for colours, words and sizes there. The fixture supplies
// cells, preset reports and a map of stored cells whose keys can be rebuilt from the table. Tests
// share the global path setting, which SetUp clears and TearDown restores, and some move the clock
// or change the database for themselves.
class BasicReportTest : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        // The setting is global to the process and decides how the name column writes a path. The
        // expected texts such as "Pump DE H\Given" hold with 0, so a test that needs the reduced
        // form sets 1 itself.
        m_savedReduce = g_UserGlobalSettings.ReportReducePath;
        g_UserGlobalSettings.ReportReducePath = 0;
    }
    void TearDown() override {
        // Puts back the value found in SetUp, so a test that switched reduction on leaves nothing
        // behind for the next one.
        g_UserGlobalSettings.ReportReducePath = m_savedReduce;
        PlantTest::TearDown();
    }
    // A cell with the values under the parent, owned by the tree.
    template <class Cell = GivenValuesCell>
    Cell* Given(I_DB_TreeItem* parent, std::vector<MeasValue> values, const QString& name = "Given") {
        // The tree takes the cell over at the insertion, so callers use the returned pointer but
        // must not delete it. Name and values are set before the cell joins its parent. Naming
        // another class, as with BareValuesCell, needs one with the same constructor and an
        // m_Values member.
        auto* cell = new Cell(m_db.get(), parent);
        cell->SetName(name);
        cell->m_Values = std::move(values);
        parent->InsertChildSorted(cell);
        return cell;
    }
    I_DB_TreeItem* Point() const { return Item({"Pump station", "Pump P2", "Pump DE H"}); }
    // A stored picture of one colour as the machine's picture.
    void StoreMachinePicture(CBranch* machine, const QImage& picture) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
        tImage image;
        image.Name = QStringLiteral("sketch");
        image.Type = 1;
        image.Bytes = bytes;
        image.ByteSize = int32_t(bytes.size());
        // Saving comes before linking because SaveImage fills in the Id that the machine then
        // refers to. A failed assertion here leaves just this helper: the calling test runs on
        // with the failure recorded.
        ASSERT_TRUE(m_db->SaveImage(&image));
        ASSERT_GT(image.Id, 0);
        ASSERT_TRUE(machine->SetMachTypeImageId(image.Id));
    }
    I_DB_TreeItem* Machine() const { return Item({"Pump station", "Pump P2"}); }
    // A report over the columns whose rows keep the last ten values.
    static CBasicReport Rows(std::vector<int32_t> columns) {
        // The columns go straight into m_Columns because these tests call the row writers directly
        // and do not pass through GenerateByLayout, which works from the chosen columns and their
        // order in the settings. No items are set either, since the cell is handed to the writer.
        CBasicReport report;
        report.m_Settings.mode = 1;
        report.m_Settings.readings = 10;
        report.m_Columns = std::move(columns);
        return report;
    }
    // The plant's Pump station report in the layout with N values.
    QString PlantReport(int layout, int n, CBasicReport& report, bool expectValues = true) {
        // Overwrites format, readings, columns, order and items, but leaves mode, from, to and
        // lastDays as the caller set them, so an interval has to be chosen before the call. The
        // six columns make a header of 5 + n cells in layout 1, 13 for n = 8, and of 6 cells in
        // layout 2.
        report.m_Settings.format = layout;
        report.m_Settings.readings = n;
        report.m_Settings.columns = {0, 1, 2, 3, 6, 7};
        report.m_Settings.columnOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        report.SetItems({Item({"Pump station"})});
        QString html;
        // A false result does not mean an empty text: with no values in the interval the heading
        // lines and the header row are still written, and the caller gets them to check.
        EXPECT_EQ(report.GenerateByLayout(html), expectValues);
        return html;
    }
    // The stored cells of the site with values, by their path below the machine.
    std::map<QString, CDataCell*> SiteCells() const {
        // Keys look like "Pump P2|Pump DE H\Shaft displacement": the machine's name, a bar, then
        // the same relative path the report prints in its name column. Tests rebuild the key from
        // a machine row and a cell row. Two cells with equal keys would overwrite each other, so
        // names must stay distinct within the site.
        std::map<QString, CDataCell*> cells;
        std::vector<CDataCell*> all;
        Item({"Pump station"})->CollectCells(all);
        for (CDataCell* cell : all) {
            std::vector<MeasValue> values;
            // A cell counts if it can supply report data, stands below a machine and has at least
            // one stored value. Dropping the last condition would make the tests expect rows for
            // cells that have nothing to show.
            if (dynamic_cast<IReportStaticDataIf*>(cell) && cell->GetMachine() &&
                m_db->ReadAllStatValues(cell, values) && !values.empty())
                cells[cell->GetMachine()->GetName() + u'|' + cell->GetRelativePath(cell->GetMachine())] = cell;
        }
        return cells;
    }
    int32_t m_savedReduce = 0;
};

// --- The interval choice ---

TEST_F(BasicReportTest, IntervalModesKeepTheirValues) {
    // Values 1 to 10 lie on days 2, 4 and so on up to 20, so the number kept in value1 tells which
    // measurement survived the choice.
    std::vector<MeasValue> given;
    for (int day = 1; day <= 10; ++day)
        given.push_back(MakeValue(DayMs(day * 2), day, 1));
    // The clock stands on day 30 at 14:05; one value exactly then, one a minute before.
    const double now = SystemTimeToMs(TestNow());
    // These two test the edge at the clock itself: 11 lies one minute before it and 12 exactly on
    // it.
    given.push_back(MakeValue(now - 60000, 11, 1));
    given.push_back(MakeValue(now, 12, 1));
    GivenValuesCell* cell = Given(Point()->AsDbItem(), given);
    struct Case {
        int mode;
        int n;
        int days;
        double from;
        double to;
        std::vector<double> kept;
    };
    // Mode 1 keeps the last n values, and n = 0 keeps none. Mode 2 counts days back from the
    // clock: 0 days leaves just the value at that instant, 1 day reaches back to day 29 at 14:05
    // and adds value 11, while day 20 is too old. Mode 3 includes both ends, so days 4 to 8 give
    // values 2, 3 and 4. An unknown mode keeps nothing, even with n and days set.
    const Case cases[] = {
        {1, 4, 0, 0, 0, {9, 10, 11, 12}},
        {1, 0, 0, 0, 0, {}},
        {2, 0, 0, 0, 0, {12}},
        {2, 0, 1, 0, 0, {11, 12}},
        {3, 0, 0, DayMs(4), DayMs(8), {2, 3, 4}},
        {9, 4, 7, 0, 0, {}},
    };
    for (const Case& c : cases) {
        CBasicReport report;
        report.m_Settings.mode = c.mode;
        report.m_Settings.readings = c.n;
        report.m_Settings.lastDays = c.days;
        report.m_Settings.from = c.from;
        report.m_Settings.to = c.to;
        // The list starts with a stray value 99 that belongs to no case, so the comparison also
        // shows that the old content is replaced, including where the result is empty.
        std::vector<MeasValue> values{MakeValue(0, 99, 1)};
        report.SelectIntervalValues(cell, values);
        std::vector<double> kept;
        for (const MeasValue& v : values)
            kept.push_back(v.value1);
        EXPECT_EQ(kept, c.kept) << "mode " << c.mode;
    }
}

// --- Layout 1 rows ---

TEST_F(BasicReportTest, LayoutOneRowPlacesTheNewestValueLast) {
    const std::vector<MeasValue> two{MakeValue(DayMs(3), 4.0, 1), MakeValue(DayMs(5), 5.0, 4)};
    GivenValuesCell* cell = Given(Point()->AsDbItem(), two);
    std::vector<SeverityEntry> severities;
    ASSERT_TRUE(LoadSeverityList(severities, m_db.get()));
    // Column 3 widens to as many cells as there are values asked for, here four, and the other
    // four columns take one cell each, which gives the eight texts checked below.
    CBasicReport report = Rows({0, 3, 5, 2, 11});
    bool had = false;
    const QJsonArray row = ParseRow(report.FormatCellRowsLayoutOne(cell, had, 4, severities, true));
    EXPECT_TRUE(had);
    const QStringList texts = CellTexts(row);
    ASSERT_EQ(texts.size(), 8);
    EXPECT_EQ(texts[0], QStringLiteral("Pump DE H\\Given"));
    // Two values for four places: the row is filled from the right, so the blanks come first and
    // the newest value stands in the last place whatever the cell holds. That keeps the newest
    // values of different cells under one another.
    EXPECT_EQ(texts.mid(1, 4), (QStringList{"", "", "4", "5"}));
    // The change compares the last two values: (5 - 4) / 4 is +25%. The two columns after it take
    // their time from the newest value, once with the time of day and once as a date alone.
    EXPECT_EQ(texts[5], QStringLiteral("+25%"));
    EXPECT_EQ(texts[6], FormatFileTime(MsToFileTime(DayMs(5))));
    EXPECT_EQ(texts[7], FormatFileTimeDate(MsToFileTime(DayMs(5))));
    // Empty places are plain; values take the colour of their level.
    EXPECT_EQ(Field(row[1], "bgcolor"), QString());
    // Each value is coloured by its own level, so the older value keeps the colour of level 1
    // although the newest one is at level 4.
    EXPECT_EQ(Field(row[3], "bgcolor"), LevelColour(m_db.get(), 1));
    EXPECT_EQ(Field(row[4], "bgcolor"), LevelColour(m_db.get(), 4));

    // Without the colour flag every value cell is plain.
    const QJsonArray plain = ParseRow(report.FormatCellRowsLayoutOne(cell, had, 4, severities, false));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(Field(plain[i], "bgcolor"), QString()) << i;
}

// Covers the change column alone: sign, rounding, digit grouping and the cases where no percentage
// can be given.
TEST_F(BasicReportTest, ChangeColumnRoundsToTheNearestPercent) {
    struct Case {
        double previous;
        double last;
        const char* text;
    };
    // The difference is divided by the previous value with its sign, so -4 to -5 reads +25%. A
    // previous value of 0 gives no ratio and leaves the cell blank. From 100 to 12345 is 122.45
    // times, written +12,245% with a group separator. 8 to 9 is 12.5% and becomes +13%, 8 to 7
    // becomes -13%, and 10 to 9.996 is -0.04%, which must lose its minus sign as well.
    const Case cases[] = {{4.0, 5.0, "+25%"},
                          {5.0, 4.0, "-20%"},
                          {3.0, 3.0, "0%"},
                          {0.0, 3.0, ""},
                          {3.0, 2.0, "-33%"},
                          {100, 12345, "+12,245%"},
                          {0.815, 0.959, "+18%"},
                          {0.959, 0.815, "-15%"},
                          {3.0, 4.0, "+33%"},
                          // Halves away from zero; a change that rounds to nothing is "0%".
                          {8.0, 9.0, "+13%"},
                          {8.0, 7.0, "-13%"},
                          {8.0, 11.0, "+38%"},
                          {8.0, 5.0, "-38%"},
                          {10.0, 9.996, "0%"},
                          {-4.0, -5.0, "+25%"}};
    CBasicReport report = Rows({5});
    for (const Case& c : cases) {
        // Each round adds one more cell of the same name below the point. They do not disturb one
        // another because the row is written from the returned pointer, not looked up by name.
        GivenValuesCell* cell = Given(Point()->AsDbItem(), {MakeValue(DayMs(3), c.previous, 1), MakeValue(DayMs(4), c.last, 1)});
        bool had = false;
        EXPECT_EQ(CellTexts(ParseRow(report.FormatCellRowsLayoutOne(cell, had, 2, {}, true))),
                  QStringList{QString::fromUtf8(c.text)})
            << c.previous << " " << c.last;
    }
    // A single value has no predecessor, so the cell stays blank but is still written, which keeps
    // the row at its full width.
    GivenValuesCell* one = Given(Point()->AsDbItem(), {MakeValue(DayMs(3), 1.0, 1)});
    bool had = false;
    EXPECT_EQ(CellTexts(ParseRow(report.FormatCellRowsLayoutOne(one, had, 2, {}, true))), QStringList{""});
}

// A row must have exactly as many cells as the header, also where the cell cannot fill a column. A
// writer that skipped a cell would shift the following texts under the wrong titles.
TEST_F(BasicReportTest, RowsKeepTheHeaderCountWhereDataIsMissing) {
    std::vector<SeverityEntry> severities;
    ASSERT_TRUE(LoadSeverityList(severities, m_db.get()));
    // Directly below the machine, without limits, frequency range or averaging, in alarm
    // with a level the list lacks.
    BareValuesCell* cell = Given<BareValuesCell>(Machine(), {MakeValue(DayMs(3), 2.0, 77)}, QStringLiteral("<b>Loose</b>"));
    cell->SetSeverityId(3);
    const std::vector<int32_t> columns{0, 12, 14, 15, 7, 8};
    CBasicReport report = Rows(columns);
    int headerCount = 0;
    // The header is built from the same columns, number of values and level list as the row, so
    // the count allows for columns that widen, such as 12 with its cell per level. Only the count
    // is used here.
    CBasicReport::FormatHeaderRow(columns, 1, severities, headerCount);
    bool had = false;
    const QJsonArray row = ParseRow(report.FormatCellRowsLayoutOne(cell, had, 1, severities, true));
    ASSERT_EQ(row.size(), headerCount);
    const QStringList texts = CellTexts(row);
    EXPECT_EQ(texts[0], QStringLiteral("<b>Loose</b>"));
    // The places between the name and the last column must be present but empty. The over-alarm
    // column is among them: the cell is in alarm, but its value's level 77 is not in the list, so
    // there is no short name to show.
    for (int i = 1; i < headerCount - 1; ++i)
        EXPECT_EQ(texts[i], QString()) << i;
    // The last column, 8, is filled with 15 non-breaking spaces instead of being left empty.
    EXPECT_EQ(texts.last(), QString(15, QChar(0x00A0)));

    // With the path reduced, a cell directly below the machine shows no name, while one below a
    // measuring point shows the point and its own name joined by an arrow. TearDown switches the
    // setting back.
    g_UserGlobalSettings.ReportReducePath = 1;
    const QStringList reduced = CellTexts(ParseRow(report.FormatCellRowsLayoutOne(cell, had, 1, severities, true)));
    EXPECT_EQ(reduced[0], QString());
    GivenValuesCell* onPoint = Given(Point()->AsDbItem(), {MakeValue(DayMs(3), 2.0, 1)}, QStringLiteral("A&B"));
    EXPECT_EQ(CellTexts(ParseRow(report.FormatCellRowsLayoutOne(onPoint, had, 1, severities, true)))[0],
              QStringLiteral("Pump DE H -> A&B"));
}

TEST_F(BasicReportTest, OverAlarmCellShowsTheShortNameOfTheLastLevel) {
    // The rename has to come first: it works on the stored table and reopens the database, and
    // both the level list and the cell below are taken from the reopened one.
    ReopenAfter(QStringLiteral("UPDATE Tbl_Severity SET Name = '<Danger>' WHERE ID = 4;"));
    std::vector<SeverityEntry> severities;
    ASSERT_TRUE(LoadSeverityList(severities, m_db.get()));
    GivenValuesCell* cell = Given(Point()->AsDbItem(), {MakeValue(DayMs(3), 1.0, 2), MakeValue(DayMs(4), 9.0, 4)});
    CBasicReport report = Rows({7});
    bool had = false;
    // The column depends on the cell's own alarm state first: with severity 0 it stays blank
    // although the newest value is at level 4. Once the cell is in alarm, the text and the colour
    // come from the newest value, not from the older one at level 2.
    cell->SetSeverityId(0);
    EXPECT_EQ(CellTexts(ParseRow(report.FormatCellRowsLayoutOne(cell, had, 1, severities, true))), QStringList{""});
    cell->SetSeverityId(4);
    const QString html = report.FormatCellRowsLayoutOne(cell, had, 1, severities, true);
    const QJsonArray row = ParseRow(html);
    EXPECT_EQ(CellTexts(row), QStringList{"<"});
    EXPECT_EQ(Field(row[0], "bgcolor"), LevelColour(m_db.get(), 4));
    // The short name of "<Danger>" is its first character, "<". Written unescaped it would stand
    // directly before the closing tag and make "<<" in the HTML, which the parsed text alone might
    // not reveal.
    EXPECT_FALSE(html.contains(QStringLiteral("<<")));
}

// In layout 2 a cell takes one row for each value kept, oldest first, and column 3 is a single
// cell however many values there are.
TEST_F(BasicReportTest, LayoutTwoWritesOneRowPerValue) {
    std::vector<SeverityEntry> severities;
    ASSERT_TRUE(LoadSeverityList(severities, m_db.get()));
    GivenValuesCell* cell = Given(Point()->AsDbItem(), {MakeValue(DayMs(3), 1.5, 2), MakeValue(DayMs(4), 9.25, 4)});
    cell->SetSeverityId(4);
    CBasicReport report = Rows({2, 3, 5, 7});
    bool had = false;
    const QString html = report.FormatCellRowsLayoutTwo(cell, had, severities);
    EXPECT_TRUE(had);
    // The writer returns bare rows, so they are wrapped in a table before parsing.
    const QJsonArray rows = TableRows(ParseReport(QStringLiteral("<table>") + html + QStringLiteral("</table>")));
    ASSERT_EQ(rows.size(), 2);
    // The change column stays blank in this layout. The over-alarm text follows the value of its
    // own row, W and then D, whereas layout 1 shows the level of the newest value alone.
    EXPECT_EQ(CellTexts(rows[0].toArray()),
              (QStringList{FormatFileTime(MsToFileTime(DayMs(3))), "1.5", "", "W"}));
    EXPECT_EQ(CellTexts(rows[1].toArray()),
              (QStringList{FormatFileTime(MsToFileTime(DayMs(4))), "9.25", "", "D"}));
    // The level's colour goes to the over-alarm cell here and the value cell stays plain, the
    // reverse of what a reader coming from layout 1 would expect.
    EXPECT_EQ(Field(rows[1].toArray()[1], "bgcolor"), QString());
    EXPECT_EQ(Field(rows[1].toArray()[3], "bgcolor"), LevelColour(m_db.get(), 4));

    bool none = false;
    // Without values there is no row at all, not a blank one, and the flag is left false.
    // GenerateByLayout's result and the leaving out of empty machines are checked in the plant
    // tests.
    GivenValuesCell* empty = Given(Point()->AsDbItem(), {}, QStringLiteral("Empty"));
    EXPECT_EQ(report.FormatCellRowsLayoutTwo(empty, none, severities), QString());
    EXPECT_FALSE(none);
    // An empty column list gives no rows even for a cell that has values, and it must not set the
    // flag either.
    CBasicReport noColumns = Rows({});
    EXPECT_EQ(noColumns.FormatCellRowsLayoutTwo(cell, none, severities), QString());
    EXPECT_FALSE(none);
}

// --- The layouts on the plant ---

TEST_F(BasicReportTest, LayoutOneShowsTheLastValuesOfEveryCell) {
    // Besides the plant's cells, a displacement cell of the test's with values and levels of its own.
    std::vector<MeasValue> own;
    // The values run from 31.25 to 42.5, at level 1 for the first seven and level 2 for the last
    // three. The report shows the last eight, numbers 3 to 10, so both levels occur in the visible
    // part and two values must be left out.
    for (int day = 1; day <= 10; ++day)
        own.push_back(MakeValue(DayMs(day * 2), 30.0 + day * 1.25, day < 8 ? 1 : 2));
    CDataCell* displacement =
        AddStoredCell(m_db.get(), Point(), QStringLiteral("Shaft displacement"), k220::UnitMicrometre, own);
    ASSERT_NE(displacement, nullptr);
    CBasicReport report;
    const QString html = PlantReport(1, 8, report);
    const QJsonObject parsed = ParseReport(html);
    const QJsonArray rows = TableRows(parsed);
    // Collected after the new cell was added, so that it counts among the cells the table must
    // show.
    const std::map<QString, CDataCell*> cells = SiteCells();
    ASSERT_FALSE(cells.empty());
    // Header: name, caption, date, 8 values, unit, over alarm.
    const int k = rows[0].toArray().size();
    EXPECT_EQ(k, 13);
    std::set<QString> labels, seen;
    int spacers = 0;
    int checkedColours = 0;
    QString machine;
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        // A row of one cell is a spacer. It must span the whole header, or the table would lose
        // its shape, and it is counted to match the number of machines below.
        if (row.size() == 1) {
            EXPECT_EQ(row[0].toObject().value("colspan").toInt(), k);
            ++spacers;
            continue;
        }
        ASSERT_EQ(row.size(), k) << r;
        const QString name = Field(row[0], "text");
        // Machine rows have as many cells as cell rows, so they are told apart by the bold name in
        // the raw HTML, which the parsed text no longer holds. The last part of the path after the
        // backslash is the machine that the following rows belong to.
        if (html.contains(QStringLiteral("<td><b>") + EscapeHtmlText(name) + QStringLiteral("</b></td>"))) {
            labels.insert(name);
            machine = name.section(u'\\', -1);
            continue;
        }
        const QString key = machine + u'|' + name;
        ASSERT_TRUE(cells.count(key)) << key.toStdString();
        seen.insert(key);
        // The expected figures are read from the store for each row, independently of the report,
        // and are then put through the same number format.
        const StoredValues stored = ReadStored(cells.at(key));
        const size_t count = stored.values.size();
        for (int i = 0; i < 8; ++i) {
            const QJsonValue cell = row[3 + i];
            // Maps a place in the row to a stored value, counted from the end. With 3 values
            // stored, places 0 to 4 give -5 to -1 and must be blank, and place 5 gives value 0.
            // The signed type matters: an unsigned difference would wrap round instead of going
            // below zero.
            const ptrdiff_t pos = ptrdiff_t(count) - 8 + i;
            if (pos < 0) {
                EXPECT_EQ(Field(cell, "text"), QString());
                continue;
            }
            EXPECT_EQ(Field(cell, "text"), FormatReportValue(stored.values[size_t(pos)], 3)) << name.toStdString();
            const int32_t severity = stored.records[size_t(pos)].severity;
            // Values without a level have no colour to compare. The counter makes sure that the
            // test met at least one value that has.
            if (severity > 0) {
                EXPECT_EQ(Field(cell, "bgcolor"), LevelColour(m_db.get(), severity)) << name.toStdString();
                ++checkedColours;
            }
        }
        EXPECT_EQ(Field(row[11], "text"), UnitToText(stored.unit));
    }
    // Each key seen was already found among the cells, so equal sizes mean that no cell of the
    // site is missing from the table.
    EXPECT_EQ(seen.size(), cells.size());
    EXPECT_TRUE(seen.count(QStringLiteral("Pump P2|Pump DE H\\Shaft displacement")));
    // The expected labels come from the cells that have values. A machine without any must not
    // appear, and each one that does has exactly one spacer.
    std::set<QString> machines;
    for (const auto& [path, cell] : cells)
        machines.insert(GetTreeItemPath(cell->GetMachine(), true));
    EXPECT_EQ(labels, machines);
    EXPECT_EQ(spacers, int(machines.size()));
    EXPECT_GT(checkedColours, 0);
    // The danger colour of P2's envelope and the legend of the plant's levels.
    EXPECT_TRUE(html.contains(QStringLiteral("bgcolor=\"") + LevelColour(m_db.get(), 4)));
    const QJsonArray paragraphs = parsed.value("paragraphs").toArray();
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("( Ok - Ok, Warning - W, Alert - A, Danger - D )")));
    EXPECT_TRUE(paragraphs.contains(g_strHTML_Protocol.ReportIterval + QStringLiteral(": Last 8 values")));
}

// Compares the rows of each cell with its stored records between two dates, in number, order and
// time.
TEST_F(BasicReportTest, LayoutTwoShowsEveryValueOfTheInterval) {
    CBasicReport report;
    // Mode 3 goes by the two dates alone. The 5 handed to PlantReport as the number of readings
    // must not shorten the rows, and the expected list below ignores it.
    report.m_Settings.mode = 3;
    report.m_Settings.from = DayMs(1);
    report.m_Settings.to = DayMs(30);
    const QString html = PlantReport(2, 5, report);
    const QJsonArray rows = TableRows(ParseReport(html));
    const std::map<QString, CDataCell*> cells = SiteCells();
    // Header: name, caption, date, one value, unit, over alarm.
    EXPECT_EQ(rows[0].toArray().size(), 6);
    std::map<QString, QStringList> shown;
    std::map<QString, QStringList> times;
    QString machine;
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        if (row.size() != 6)
            continue;
        // A machine row sets the name under which the following rows are filed. It has the same
        // six cells as a value row, so again the bold markup decides.
        if (html.contains(QStringLiteral("<td><b>") + EscapeHtmlText(Field(row[0], "text")))) {
            machine = Field(row[0], "text").section(u'\\', -1);
            continue;
        }
        // One cell has several rows here, so the texts are appended in table order, and the
        // comparison at the end also catches rows in the wrong order.
        const QString key = machine + u'|' + Field(row[0], "text");
        shown[key] << Field(row[3], "text");
        times[key] << Field(row[2], "text");
        EXPECT_EQ(Field(row[3], "bgcolor"), QString());
    }
    int listed = 0;
    for (const auto& [name, cell] : cells) {
        const StoredValues stored = ReadStored(cell);
        QStringList expected, expectedTimes;
        for (size_t i = 0; i < stored.records.size(); ++i) {
            const double t = GetRecordTimeMs(stored.records[i]);
            // Both ends belong to the interval, as in the choice of mode 3 tested above.
            if (t >= DayMs(1) && t <= DayMs(30)) {
                expected << FormatReportValue(stored.values[i], 3);
                expectedTimes << FormatFileTime(GetRecordTime(stored.records[i]));
            }
        }
        // Looking up a name that was never shown gives an empty list, so a cell without values in
        // the interval passes just when it has no rows. The counter below makes sure that at least
        // one cell did have some.
        EXPECT_EQ(shown[name], expected) << name.toStdString();
        EXPECT_EQ(times[name], expectedTimes) << name.toStdString();
        listed += expected.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(listed, 0);
    const QString interval = g_strHTML_Protocol.ReportIterval + QStringLiteral(": From ") + FormatMsDate(DayMs(1)) +
                             QStringLiteral(" To ") + FormatMsDate(DayMs(30));
    EXPECT_TRUE(ParseReport(html).value("paragraphs").toArray().contains(interval));
}

TEST_F(BasicReportTest, LastDaysIntervalReadsBackFromTheClock) {
    // Sets the clock for this test to 10 March 2024, 9:30. The third field is the day of the week
    // and stays 0. Seven days back must lead to 3 March, which the interval line has to name.
    TestNow() = SYSTEMTIME{2024, 3, 0, 10, 9, 30, 0, 0};
    CBasicReport report;
    report.m_Settings.mode = 2;
    report.m_Settings.lastDays = 7;
    // Every value of the plant lies after the start.
    const QString html = PlantReport(1, 8, report);
    SYSTEMTIME from{2024, 3, 0, 3, 9, 30, 0, 0};
    const QString expected = g_strHTML_Protocol.ReportIterval + QStringLiteral(": From ") +
                             FormatMsDate(SystemTimeToMs(from)) + QStringLiteral(" To ") +
                             FormatMsDate(SystemTimeToMs(TestNow()));
    const QJsonObject parsed = ParseReport(html);
    EXPECT_TRUE(parsed.value("paragraphs").toArray().contains(expected)) << html.toStdString();
    // Checks the date as plain text too, because the expected line is built with the same
    // formatter as the report's. Either form is accepted, with or without leading zeros.
    EXPECT_TRUE(expected.contains(QStringLiteral("3/3/2024")) || expected.contains(QStringLiteral("03/03/2024")))
        << expected.toStdString();
}

// An interval before the plant's measurements: the call reports false, yet the text is complete
// enough to tell the reader which report was run and for which dates.
TEST_F(BasicReportTest, NoValuesGiveTheHeadingLinesAndAnEmptyTable) {
    CBasicReport report;
    report.m_Settings.mode = 3;
    report.m_Settings.from = SystemTimeToMs(SYSTEMTIME{2024, 3, 0, 3, 0, 0, 0, 0});
    report.m_Settings.to = SystemTimeToMs(SYSTEMTIME{2024, 3, 0, 10, 0, 0, 0, 0});
    const QJsonObject parsed = ParseReport(PlantReport(1, 8, report, false));
    EXPECT_EQ(parsed.value("headings").toArray().at(0).toObject().value("text").toString(),
              g_strHTML_Protocol.Report_Basic);
    EXPECT_EQ(parsed.value("paragraphs").toArray().size(), 4);
    // The one row left is the header, so no machine row and no spacer is written when nothing
    // follows them.
    EXPECT_EQ(TableRows(parsed).size(), 1);
}

TEST_F(BasicReportTest, MachineWithoutValuesInTheIntervalIsLeftOut) {
    // Only P2 measured on the last day after the clock's minute: one day back keeps it alone.
    CBasicReport report;
    // A window of half an hour in which P2 alone has values, while the report is asked for the
    // whole Pump station. The other machines must drop out together with their name rows and
    // spacers.
    report.m_Settings.mode = 3;
    report.m_Settings.from = SystemTimeToMs(SYSTEMTIME{2026, 11, 0, 30, 9, 29, 0, 0});
    report.m_Settings.to = SystemTimeToMs(SYSTEMTIME{2026, 11, 0, 30, 9, 59, 0, 0});
    const QString html = PlantReport(1, 1, report);
    const QJsonArray rows = TableRows(ParseReport(html));
    QStringList bold;
    int spacers = 0;
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        // Adds 1 for a spacer row and 0 for any other.
        spacers += row.size() == 1;
        const QString name = Field(row[0], "text");
        if (html.contains(QStringLiteral("<td><b>") + EscapeHtmlText(name) + QStringLiteral("</b></td>")))
            bold << name;
    }
    EXPECT_EQ(bold, QStringList{GetTreeItemPath(Machine(), true)});
    EXPECT_EQ(spacers, 1);
}

TEST_F(BasicReportTest, ColumnsFollowTheOrderAndTheLevels) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    // The order list decides the sequence and may name columns that were not chosen: 2 stands
    // first in it but is not in {0, 3}, so it is dropped.
    EXPECT_EQ(SelectReportColumns({0, 3}, {2, 0, 3}), (std::vector<int32_t>{0, 3}));
    struct Case {
        std::vector<int32_t> chosen;
        std::vector<int32_t> order;
        int layout;
        int n;
        bool emptyLevels;
        QStringList header;
    };
    // The second case reverses the order and has layout 2, where six readings still make a single
    // value column. Column 12 puts in one title per level of the list, four here, and none at all
    // when the list is empty, so the header shrinks to the name.
    const Case cases[] = {
        {{0, 3}, {2, 0, 3}, 1, 1, false, {t.Alarm_DataCellName, t.Basic_Value}},
        {{0, 3}, {2, 3, 0}, 2, 6, false, {t.Basic_Value, t.Alarm_DataCellName}},
        {{0, 12}, {0, 12}, 1, 1, false, {t.Alarm_DataCellName, "Ok", "Warning", "Alert", "Danger"}},
        {{0, 12}, {0, 12}, 1, 1, true, {t.Alarm_DataCellName}},
    };
    for (const Case& c : cases) {
        // Must run before SetItems, since the items are taken from the reopened database. The
        // levels stay deleted afterwards, so this case has to remain the last of the table.
        if (c.emptyLevels)
            ReopenAfter(QStringLiteral("DELETE FROM Tbl_Severity;"));
        CBasicReport report;
        report.m_Settings.format = c.layout;
        report.m_Settings.readings = c.n;
        report.m_Settings.columns = c.chosen;
        report.m_Settings.columnOrder = c.order;
        report.SetItems({Item({"Pump station", "Pump P2"})});
        QString html;
        EXPECT_TRUE(report.GenerateByLayout(html));
        const QJsonArray rows = TableRows(ParseReport(html));
        EXPECT_EQ(CellTexts(rows[0].toArray()), c.header) << c.header.join(u',').toStdString();
        // Spacer, then the machine row with one cell per header cell.
        EXPECT_EQ(rows[2].toArray().size(), c.header.size());
    }
}

TEST_F(BasicReportTest, LimitColumnsShowTheIsoZonesOfTheFanAndTheOwnLimitsOfThePump) {
    // F1's overall velocity cells are limited by their machine's ISO zones (medium-sized,
    // flexible: 2.3, 4.5 and 7.1 mm/s); P2's envelope overall by a pack of its own.
    CBasicReport report;
    // One reading keeps a single value to each cell, and the value column itself is not chosen:
    // name, unit, over alarm and four levels make the seven cells that the loop below goes by.
    report.m_Settings.readings = 1;
    report.m_Settings.columns = {0, 6, 7, 12};
    report.m_Settings.columnOrder = report.m_Settings.columns;
    report.SetItems({Item({"Air handling", "Fan F1"}), Item({"Pump station", "Pump P2"})});
    QString html;
    ASSERT_TRUE(report.GenerateByLayout(html));
    const QJsonArray rows = TableRows(ParseReport(html));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(CellTexts(rows[0].toArray()),
              (QStringList{g_strHTML_Protocol.Alarm_DataCellName, g_strHTML_Protocol.Alarm_Unit,
                           g_strHTML_Protocol.Basic_Alarm, "Ok", "Warning", "Alert", "Danger"}));
    // The Ok level is the zone below every limit: it has no limit of its own, whether the
    // row's value lies in it or above it.
    std::map<QString, int> fanRows; // by the over-alarm text of the row
    int pumpRows = 0;
    QString machine;
    for (const QJsonValue& value : rows) {
        const QStringList texts = CellTexts(value.toArray());
        if (texts.size() != 7)
            continue;
        // A machine row has no unit, which sets it apart from a cell row without looking at the
        // markup. Its name applies to the rows that follow.
        if (texts[1].isEmpty()) {
            machine = texts[0].section(u'\\', -1);
            continue;
        }
        if (machine == QStringLiteral("Fan F1") && texts[0].endsWith(QStringLiteral("Overall velocity"))) {
            EXPECT_EQ(texts[1], QStringLiteral("mm/s"));
            // From index 3 on come the four levels. The first is blank for Ok and the others hold
            // the limits, which must be the same on each row whatever its own alarm state is.
            EXPECT_EQ(texts.mid(3), (QStringList{QString(), "2.3", "4.5", "7.1"})) << texts[0].toStdString();
            ++fanRows[texts[2]];
        }
        if (machine == QStringLiteral("Pump P2") && texts[0].endsWith(QStringLiteral("Envelope overall"))) {
            EXPECT_EQ(texts.mid(3), (QStringList{QString(), "0.2", "0.4", "0.7"})) << texts[0].toStdString();
            ++pumpRows;
        }
    }
    // The fan has five such rows, each either Ok or W. The two checks that follow need both kinds,
    // so the limits are proved for values on either side of the first one.
    EXPECT_EQ(fanRows[QStringLiteral("Ok")] + fanRows[QStringLiteral("W")], 5);
    EXPECT_GT(fanRows[QStringLiteral("Ok")], 0); // values within the good zone
    EXPECT_GT(fanRows[QStringLiteral("W")], 0);  // F1's yellow values
    EXPECT_GT(pumpRows, 0);
    const ShownReport shown =
        ShowReport(m_db.get(), html, QStringLiteral("basic-limits"), ShowsLevelColours(m_db.get(), {2}));
    EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("Fan F1")));
    EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("7.1")));
}

TEST_F(BasicReportTest, MachinePictureShowsWithOneMachineOnly) {
    // One plain colour and a size of its own make the picture easy to recognise after it has gone
    // through the database and the HTML.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    CBranch* p2 = Branch({"Pump station", "Pump P2"});
    StoreMachinePicture(p2, picture);
    // Makes a new report for each call, so nothing from the run before can bring a picture into
    // the next one.
    auto generate = [this](std::vector<I_TreeItem*> items) {
        CBasicReport report;
        report.m_Settings.insertMachineImage = true;
        report.m_Settings.columnOrder = {0, 1, 2, 3, 6, 7};
        report.SetItems(items);
        QString html;
        EXPECT_TRUE(report.GenerateByLayout(html));
        return html;
    };
    const QString one = generate({p2});
    const int at = one.indexOf(QStringLiteral("<center><img src=\"data:image/png;base64,"));
    ASSERT_GE(at, 0);
    // The picture is embedded as a data address: its base64 text runs from the comma after the
    // type to the closing quote.
    const int start = one.indexOf(u',', at) + 1;
    const QByteArray base64 = one.mid(start, one.indexOf(u'"', start) - start).toLatin1();
    const QImage shown = QImage::fromData(QByteArray::fromBase64(base64));
    ASSERT_EQ(shown.size(), picture.size());
    // PNG loses nothing, so the pixel has to match exactly and not just nearly.
    EXPECT_EQ(shown.pixel(20, 15), picture.pixel(20, 15));
    EXPECT_FALSE(generate({p2, Item({"Pump station", "Pump P1"})}).contains(QStringLiteral("<img")));

    // A picture that does not decode is left out with its breaks.
    tImage image;
    image.Name = QStringLiteral("sketch");
    image.Type = 1;
    image.Bytes = QByteArray("not a picture");
    image.ByteSize = int32_t(image.Bytes.size());
    ASSERT_TRUE(m_db->SaveImage(&image));
    // The undecodable bytes get a record and an Id of their own, and the machine is pointed at
    // them instead of the first picture. The report must still be generated, without the centred
    // block that would hold the picture.
    ASSERT_TRUE(p2->SetMachTypeImageId(image.Id));
    const QString broken = generate({p2});
    EXPECT_FALSE(broken.contains(QStringLiteral("<center>")));
}

TEST_F(BasicReportTest, MachineRowShowsStoredTextsLiterally) {
    CBranch* p2 = Branch({"Pump station", "Pump P2"});
    // The Id, like the name below, holds characters that mean something in HTML. They must reach
    // the reader as they are stored and must not act as markup.
    ASSERT_TRUE(p2->SetUserId(QStringLiteral("1<2")));
    p2->SetName(QStringLiteral("<b>A&B</b>"));
    // With reduction on, the machine row shows the bare name. Otherwise the path would stand
    // before it and the comparison would have to include that.
    g_UserGlobalSettings.ReportReducePath = 1;
    CBasicReport report;
    report.m_Settings.columns = {0, 9, 3};
    report.m_Settings.columnOrder = {0, 9, 3};
    report.m_Settings.readings = 1;
    report.SetItems({p2});
    QString html;
    ASSERT_TRUE(report.GenerateByLayout(html));
    const QJsonArray rows = TableRows(ParseReport(html));
    // Row 0 is the header and row 1 the spacer, so the machine stands in row 2. It has a name and
    // an Id but no value.
    EXPECT_EQ(CellTexts(rows[2].toArray()), (QStringList{"<b>A&B</b>", "1<2", ""}));
    // The report itself puts the name in bold, so a plain "<b>" proves nothing. Followed by the
    // raw "A&B" it could come only from a name written without escaping.
    EXPECT_FALSE(html.contains(QStringLiteral("<b>A&B")));
    EXPECT_FALSE(html.contains(QStringLiteral("1<2")));
}

TEST_F(BasicReportTest, NothingSelectedOrOtherLayoutGivesFalse) {
    CBasicReport report;
    // The text starts with a marker to show that a refused call leaves the caller's string alone.
    // This differs from an interval without values, which also returns false but does write a
    // report.
    QString html = QStringLiteral("old");
    EXPECT_FALSE(report.GenerateByLayout(html));
    report.m_Settings.format = 2;
    EXPECT_FALSE(report.GenerateByLayout(html));
    EXPECT_EQ(html, QStringLiteral("old"));
    report.SetItems({Item({"Pump station"})});
    // Now that there are items, the unknown layout is the sole reason left to refuse, and after it
    // the number of readings, 0, in a layout that is known.
    report.m_Settings.format = 3;
    EXPECT_FALSE(report.GenerateByLayout(html));
    report.m_Settings.format = 1;
    report.m_Settings.readings = 0;
    EXPECT_FALSE(report.GenerateByLayout(html));
    EXPECT_EQ(html, QStringLiteral("old"));
}

TEST_F(BasicReportTest, BothLayoutsShowAndPrintTheLevelColours) {
    for (int layout : {1, 2}) {
        CBasicReport report;
        report.m_Settings.format = layout;
        report.m_Settings.readings = 4;
        // Layout 1 takes the last four values side by side. Layout 2 writes a row for each value,
        // so it is held to the last day to keep the table short.
        report.m_Settings.mode = layout == 1 ? 1 : 2;
        report.m_Settings.lastDays = 1;
        report.m_Settings.columnOrder = {0, 1, 2, 3, 6, 7};
        // The danger of P2 and the warning of F1 on the first screen.
        report.SetItems({Item({"Pump station", "Pump P2"}), Item({"Air handling", "Fan F1"})});
        QString html;
        ASSERT_TRUE(report.GenerateByLayout(html));
        const QString name = QStringLiteral("basic-layout%1").arg(layout);
        // The same condition is handed to ShowReport with the HTML and then put to the grab it
        // returns: the colours of levels 2 and 4 must both be there.
        const auto showsLevels = ShowsLevelColours(m_db.get(), {2, 4});
        const ShownReport shown = ShowReport(m_db.get(), html, name, showsLevels);
        // Stops here if nothing was printed, because the checks below take the first sheet.
        ASSERT_FALSE(shown.sheets.empty());
        EXPECT_TRUE(shown.firstSheetText.contains(g_strHTML_Protocol.Report_Basic)) << name.toStdString();
        EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("Pump P2"))) << name.toStdString();
        EXPECT_TRUE(showsLevels(shown.grab)) << name.toStdString();
        // A sheet holds fewer rows than the screen, its dates kept on one line: P2's danger is on
        // the first sheet, each level on one of them.
        EXPECT_TRUE(ShowsLevelColours(m_db.get(), {4})(shown.sheets.front())) << name.toStdString();
        for (int32_t level : {2, 4})
            EXPECT_TRUE(
                std::any_of(shown.sheets.begin(), shown.sheets.end(), ShowsLevelColours(m_db.get(), {level})))
                << name.toStdString() << ", level " << level;
    }
}

// The box of the pixels near the colour: its size, and how many of its pixels are near it.
struct ColourBox {
    QRect box;
    int count = 0;
};
ColourBox FindColourBox(const QImage& image, QColor colour) {
    // The box starts out null, and uniting it with the first pixel gives just that pixel. With no
    // match it keeps a width of 0 and the count 0, so callers must check the width before
    // dividing.
    ColourBox found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Each channel may differ by up to 8, which allows for the small shifts of drawing and
            // scaling. 150 matches 142 to 158.
            const QColor c(image.pixel(x, y));
            if (std::abs(c.red() - colour.red()) <= 8 && std::abs(c.green() - colour.green()) <= 8 &&
                std::abs(c.blue() - colour.blue()) <= 8) {
                found.box = found.box.united(QRect(x, y, 1, 1));
                ++found.count;
            }
        }
    return found;
}

TEST_F(BasicReportTest, TheMachinePictureShowsAndPrints) {
    // A 3:2 picture of a colour no level has, on the report of one machine.
    const QColor colour(150, 40, 200);
    // 180 by 120 gives the ratio 1.5 that is looked for later, and the colour lies far enough from
    // the level colours for the search to find the picture alone.
    QImage picture(180, 120, QImage::Format_RGB32);
    picture.fill(colour);
    CBranch* p2 = Branch({"Pump station", "Pump P2"});
    StoreMachinePicture(p2, picture);
    CBasicReport report;
    report.m_Settings.insertMachineImage = true;
    report.m_Settings.readings = 4;
    report.m_Settings.mode = 1;
    report.m_Settings.columnOrder = {0, 1, 2, 3, 6, 7};
    report.SetItems({p2});
    QString html;
    ASSERT_TRUE(report.GenerateByLayout(html));
    const auto showsPicture = [colour](const QImage& image) { return HasPixelNear(image, colour, 8); };
    // Grabbed once the pump's danger row below the picture is painted too.
    const auto showsDanger = ShowsLevelColours(m_db.get(), {4});
    const ShownReport shown = ShowReport(m_db.get(), html, QStringLiteral("basic-picture"),
                                         [&](const QImage& image) { return showsPicture(image) && showsDanger(image); });
    ASSERT_FALSE(shown.sheets.empty());
    EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("Pump P2")));
    // The picture whole, in its proportions, on the screen and on the first sheet.
    for (const QImage& image : {shown.grab, shown.sheets.front()}) {
        const ColourBox found = FindColourBox(image, colour);
        // Makes sure that something was found before the width is divided by the height.
        ASSERT_GT(found.box.width(), 20) << found.box.width();
        EXPECT_NEAR(double(found.box.width()) / found.box.height(), 1.5, 0.1);
        // At least nine tenths of the box must have the colour: for 180 by 120 that is 19440 of
        // 21600 pixels. A picture partly covered would fall below it, as would one with stray
        // pixels elsewhere, since those stretch the box.
        EXPECT_GE(found.count, found.box.width() * found.box.height() * 9 / 10);
    }
    // On the screen at its own size.
    EXPECT_NEAR(FindColourBox(shown.grab, colour).box.width(), picture.width(), 2);
}

// Printed on A4, each date of either layout stays on one line, and the other columns keep their
// titles whole on the sheet.
TEST_F(BasicReportTest, PrintedDatesStayOnOneLine) {
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        CBasicReport report;
        report.m_Settings.mode = 1;
        report.m_Settings.format = layout;
        // Four readings make layout 1 wider, which squeezes the date columns, while in layout 2 a
        // reading adds a row and not a column.
        report.m_Settings.readings = layout == 1 ? 4 : 2;
        report.m_Settings.columnOrder = {0, 1, 2, 3, 6, 7, 11};
        report.SetItems({Item({"Pump station"})});
        QString html;
        ASSERT_TRUE(report.GenerateByLayout(html));
        const strHTML_Protocol& t = g_strHTML_Protocol;
        ExpectPrintedDatesOnOneLine(m_db.get(), html, {t.Basic_DateTime, t.Basic_Date, t.Alarm_LastValTime},
                                    QStringLiteral("basic-dates-layout%1").arg(layout));
    }
}

} // namespace

// The motor current reads in amperes, its cell's own display unit, in the basic report as in the
// structure report, though currents show in milliamperes by default.
TEST_F(BasicReportTest, ACellShowsInItsOwnUnitAsInTheStructureReport) {
    CDataCell* current =
        dynamic_cast<CDataCell*>(Item({"Pump station", "Pump P1", "Tacho", "Motor current"}));
    ASSERT_NE(current, nullptr);
    // The two checks set the ground: the cell's own unit is A and the general display unit is
    // something else. If both were the same, the report could take the wrong one unnoticed.
    ASSERT_EQ(UnitToText(current->GetViewUnit(false)), QStringLiteral("A"));
    ASSERT_NE(UnitToText(GetCellDisplayUnit(current)), QStringLiteral("A"))
        << "the program's unit of currents";
    CBasicReport report;
    const QString html = PlantReport(1, 8, report);
    const QJsonArray rows = TableRows(ParseReport(html));
    QString unit;
    double last = 0;
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        // Thirteen cells are name, caption, date, eight values, unit and over alarm. Index 10 is
        // therefore the newest value and 11 the unit.
        if (row.size() == 13 && Field(row[0], "text") == QStringLiteral("Tacho\\Motor current")) {
            unit = Field(row[11], "text");
            last = Field(row[10], "text").remove(u',').toDouble();
        }
    }
    EXPECT_EQ(unit, QStringLiteral("A"));
    EXPECT_NEAR(last, 92.0, 92.0 * 0.1) << "the value in amperes";

    CStructureReport structure;
    structure.SetItems({Item({"Pump station", "Pump P1"})});
    QString text;
    ASSERT_TRUE(structure.Generate(text));
    QString caption;
    ASSERT_TRUE(current->GetCaption(caption));
    // The caption is split at its commas, so "A" must be a part of its own and not just a letter
    // inside some other word.
    EXPECT_TRUE(caption.split(QStringLiteral(", ")).contains(QStringLiteral("A"))) << caption.toStdString();
    EXPECT_TRUE(text.contains(EscapeHtmlText(caption)));
}

namespace {

// The words of the text (runs of letters and digits) and how often each comes.
std::map<QString, int> CountWords(const QString& text) {
    std::map<QString, int> words;
    // Punctuation and signs separate words: "mm/s" counts as "mm" and "s", and "12,245%" as "12"
    // and "245". The table and the printed text are cut the same way, so a line break at such a
    // sign does not spoil the comparison.
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    for (auto match = word.globalMatch(text); match.hasNext();)
        ++words[match.next().captured()];
    return words;
}

// How high the printed word is at each place, in points: pdftotext's boxes of it.
std::vector<double> PrintedWordHeights(const QString& pdf, const QString& word) {
    const QString boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The groups are the top edge, the bottom edge and the word itself. The height is the
    // difference of the two edges, and a word that is not printed gives an empty list.
    static const QRegularExpression box(
        QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<double> heights;
    for (auto match = box.globalMatch(boxes); match.hasNext();)
        if (const QRegularExpressionMatch m = match.next(); m.captured(3) == word)
            heights.push_back(m.captured(2).toDouble() - m.captured(1).toDouble());
    return heights;
}

} // namespace

// A report of every column is wider than an A4 sheet: printed, every word of its table stands
// whole in the printed text, as often as the screen shows it (a title repeated on each sheet),
// in letters that stay readable; a report too wide for that upright is printed across the sheet.
TEST_F(BasicReportTest, AWideReportPrintsEveryColumnWhole) {
    struct Case {
        const char* name;
        int readings;
        bool across;
    };
    const Case cases[] = {
        {"basic-wide", 2, false},
        {"basic-wider", 8, true},
    };
    // Builds the report of P2 with the given readings and columns, so the narrow report used as
    // the measure and the wide ones differ in nothing else.
    const auto generate = [&](int readings, std::vector<int32_t> columns) {
        CBasicReport report;
        report.m_Settings.mode = 1;
        report.m_Settings.readings = readings;
        // The right-hand assignment runs first: the list is moved into the order and copied from
        // there into the chosen columns, so both are the same.
        report.m_Settings.columns = report.m_Settings.columnOrder = std::move(columns);
        report.SetItems({Machine()});
        QString html;
        EXPECT_TRUE(report.GenerateByLayout(html));
        return html;
    };
    // The unit's letters as high as a report that fits the sheet prints them.
    const QString narrow = generate(2, {0, 1, 2, 3, 6, 7});
    // Called for the PDF it leaves among the artefacts under the given name. The condition is true
    // at once, as the screen does not matter here.
    ShowReport(m_db.get(), narrow, QStringLiteral("basic-narrow"), [](const QImage&) { return true; });
    const std::vector<double> full =
        PrintedWordHeights(ArtefactPath(QStringLiteral("basic-narrow.pdf")), QStringLiteral("mm/s"));
    ASSERT_FALSE(full.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString html = generate(c.readings, {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        // A space after each cell keeps neighbouring texts from running together into one word
        // that the printed sheet would not have.
        QString table;
        for (const QJsonValue& row : TableRows(ParseReport(html)))
            for (const QJsonValue& cell : row.toArray())
                table += Field(cell, "text") + u' ';
        const std::map<QString, int> shown = CountWords(table);
        // Two words known from the wide columns must be in the table. Without them the comparison
        // below could pass on a report that lacks those columns.
        ASSERT_TRUE(shown.count(QStringLiteral("Undefined")) && shown.count(QStringLiteral("Avg")));
        ShowReport(m_db.get(), html, QLatin1String(c.name), [](const QImage&) { return true; });
        const QString pdf = ArtefactPath(QLatin1String(c.name) + QStringLiteral(".pdf"));
        const std::map<QString, int> printed = CountWords(PdfText(pdf));
        // A word is missing if it is printed less often than the table shows it. More often is
        // fine, since titles repeat on each sheet. The list names the word with both counts, so a
        // failure can be understood from the message.
        QStringList missing;
        for (const auto& [word, count] : shown)
            if (const auto found = printed.find(word); found == printed.end() || found->second < count)
                missing << QStringLiteral("%1 (%2 of %3)")
                               .arg(word)
                               .arg(found == printed.end() ? 0 : found->second)
                               .arg(count);
        EXPECT_EQ(missing, QStringList());
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        // The size is A4 lying on its side, in points. Two readings still fit upright, while eight
        // add six more columns and must turn the sheet.
        EXPECT_EQ(info.contains(QStringLiteral("841.92 x 594.96")), c.across) << info.toStdString();
        // The letters at no less than 0.6 of their size.
        const std::vector<double> heights = PrintedWordHeights(pdf, QStringLiteral("mm/s"));
        ASSERT_FALSE(heights.empty());
        // The same word is measured in both prints. Were it 10 points high in the narrow report,
        // at least 6 would be needed here, so fitting the width cannot shrink the letters without
        // limit.
        for (double height : heights)
            EXPECT_GE(height, 0.6 * full.front());
    }
}

// A report of many rows printed over several sheets repeats its header row at the top of each.
TEST_F(BasicReportTest, PrintedSheetsRepeatTheHeaderRow) {
    CBasicReport report;
    report.m_Settings.format = 2;
    report.m_Settings.mode = 1;
    report.m_Settings.readings = 40;
    report.m_Settings.columnOrder = {0, 1, 2, 3, 6, 7};
    // The whole plant in layout 2, with up to 40 rows for each cell, to fill several sheets.
    report.SetItems({Root()});
    QString html;
    ASSERT_TRUE(report.GenerateByLayout(html));
    // The titles are taken from the report's own first row, leaving out blank ones, which would be
    // found in any text.
    QStringList header;
    for (const QJsonValue& cell : TableRows(ParseReport(html))[0].toArray())
        if (!Field(cell, "text").isEmpty())
            header << Field(cell, "text");
    ASSERT_GE(header.size(), 3);
    const ShownReport shown =
        ShowReport(m_db.get(), html, QStringLiteral("basic-sheets"), [](const QImage&) { return true; });
    const QString pdf = ArtefactPath(QStringLiteral("basic-sheets.pdf"));
    // Sheets 2 and 3 are read next, so there must be at least three.
    ASSERT_GE(PdfPageCount(pdf), 3);
    // The first sheet has the header in any case. It is the later ones that show whether the row
    // is repeated.
    for (int sheet : {2, 3}) {
        // A title may wrap in its cell: each of its words is there.
        const QString text = PdfText(pdf, sheet);
        for (const QString& title : header)
            for (const QString& word : title.split(u' '))
                EXPECT_TRUE(text.contains(word)) << "sheet " << sheet << " lacks " << title.toStdString();
    }
}
