// The data-saving configuration report of the sample plant's cells, read back through the
// report parser: the header, a row per cell, the edge cases of every column, the peak filter
// under OPC units, the escaping of stored texts, and the page as printed.
#include "reports/OnlineConfigReport.h"
#include "ReportPageSupport.h"
#include "core/DateTimeText.h"
#include "core/DurationText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "platform/PrivateProfile.h"
#include "reports/HTMLReport.h"

#include <QDir>

#include <cstdlib>
#include <functional>
#include <map>

namespace {

using reports_test::ParseReport;
using reports_test::PlantTest;

// The plant's units, of the type their name gives.
class TypedUnit : public IOnlineUnit {
public:
    using IOnlineUnit::IOnlineUnit;
    // The name alone decides: one that begins with "OPC UA" gives the UA type, and any other the
    // DA type. The tests choose the type through the name they pass to CellUnder.
    int GetUnitType() const override {
        return GetName().startsWith(QStringLiteral("OPC UA")) ? OnlineUnitType::GenericOpcUa
                                                              : OnlineUnitType::GenericOpcDa;
    }
};

// A cell that has a lower frequency bound only.
class LowerBoundCell : public CDataCellWideband {
public:
    using CDataCellWideband::CDataCellWideband;
    // Answers no whatever bounds are set, so the report finds a lower bound without an upper one.
    bool HasFreqMax() const override { return false; }
};

// The columns in the order of the report, used as indexes into a row; kId is 0 and kFilter 18,
// nineteen in all. A column added to the report needs its place here and in the list of headers.
// The loop over the old saving system also counts on kMode to kFilter standing together.
enum Column {
    kId,
    kPath,
    kName,
    kUnit,
    kRange,
    kDetect,
    kAvg,
    kLength,
    kTriggers,
    kLines,
    kCount,
    kOther,
    kMode,
    kInterval,
    kThreshold,
    kAbs,
    kRel,
    kMinInterval,
    kFilter
};

// Each helper writes a real report and reads it back through the parser, so the tests compare the
// text a reader would see and not the HTML.
class OnlineConfigReportTest : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        // The factory is set for the whole program, before a test adds a unit, and TearDown
        // removes it so that other tests do not get TypedUnit objects.
        COnlineUnitList::SetUnitFactory(
            [](const QString& xml, I_Db* db) -> IOnlineUnit* { return new TypedUnit(xml, db, 0); });
    }
    void TearDown() override {
        COnlineUnitList::SetUnitFactory(nullptr);
        PlantTest::TearDown();
    }
    std::vector<CDataCell*> PlantCells() const {
        std::vector<CDataCell*> cells;
        Root()->CollectCells(cells);
        return cells;
    }
    // Collects what the report needs: the time for its date line, the database's name, the cells
    // in the order of their rows, and the database.
    OnlineConfigSource Source(const std::vector<CDataCell*>& cells) const {
        return OnlineConfigSource{GetLocalFileTime(), m_db->GetName(), cells, m_db.get()};
    }
    // The table rows of the report of the cells, the header row first.
    QJsonArray Rows(const std::vector<CDataCell*>& cells, QString* html = nullptr) {
        // The report must add to the text it is given. With this paragraph in front, a report that
        // replaced the text would fail the check after the call.
        QString text = QStringLiteral("<p>before</p>");
        EXPECT_TRUE(COnlineConfigReport::WriteConfigTable(Source(cells), text));
        EXPECT_TRUE(text.startsWith(QStringLiteral("<p>before</p>")));
        if (html)
            *html = text;
        const QJsonArray tables = ParseReport(text)["tables"].toArray();
        // The cells share one table, whatever their number.
        EXPECT_EQ(tables.size(), 1);
        EXPECT_EQ(tables[0]["stray"].toString().trimmed(), QString());
        return tables[0]["rows"].toArray();
    }
    // Writes a new report for this one cell on each call, so a setting changed just before is
    // seen. Row 0 is the header and row 1 the cell; with any other number of rows the result is an
    // empty string.
    QString Cell(CDataCell* cell, int column) {
        const QJsonArray rows = Rows({cell});
        EXPECT_EQ(rows.size(), 2);
        return rows.size() == 2 ? rows[1].toArray()[column].toObject()["text"].toString() : QString();
    }
    // A point of the plant collected by a new unit of that name.
    CDataCell* CellUnder(const QString& unitName, std::initializer_list<QString> point) {
        COnlineUnitList* units = m_db->GetOnlineUnitManager();
        // The unit is added first and then found by its name, because its GUID is needed for the
        // link below.
        EXPECT_TRUE(units->AddOrUpdateUnit(QString(), unitName, 6, QStringLiteral("10.0.0.7"), 1, 1,
                                           QString(), 0, QString()));
        IOnlineUnit* unit = units->FindUnitByName(unitName);
        EXPECT_NE(unit, nullptr);
        CBranch* branch = Branch(point);
        // The point is tied to its unit by this GUID, and the report finds the type of the unit
        // through it. The cell itself is not changed.
        branch->GetParams()->OnlineInstrument_GUID = unit ? unit->GetGuid() : QString();
        return FirstCell(branch);
    }
};

TEST_F(OnlineConfigReportTest, PlantCellsGiveARowEachInTheirOrder) {
    // Frequencies are stored in hertz and shown in the unit chosen here, so a bound of 10 Hz has
    // to appear as 600 CPM.
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    const std::vector<CDataCell*> cells = PlantCells();
    ASSERT_GT(cells.size(), 20u);
    QString html;
    const QJsonArray rows = Rows(cells, &html);
    const QJsonObject page = ParseReport(html);
    ASSERT_EQ(page["headings"].toArray().size(), 1);
    EXPECT_EQ(page["headings"][0]["text"].toString(), QStringLiteral("Data Saving Conf."));
    EXPECT_EQ(page["headings"][0]["class"].toString(), QStringLiteral("myH1"));
    const QJsonArray paragraphs = page["paragraphs"].toArray();
    ASSERT_EQ(paragraphs.size(), 4);
    // Paragraph 0 is the "before" that Rows puts in front of the report, so the report's own
    // paragraphs start at 1.
    EXPECT_EQ(paragraphs[1].toString(), QStringLiteral("Database: ") + m_db->GetName());
    EXPECT_EQ(paragraphs[2].toString(), QStringLiteral("Data Saving System: New (in database)"));
    EXPECT_EQ(paragraphs[3].toString(),
              QStringLiteral("Report Date: ") + FormatFileTimeDate(GetLocalFileTime()));

    const QStringList headers{"ID",     "Path",         "Name",        "Unit",     "Freq. Range",
                              "Detect", "Avg",          "Length",      "Triggers", "Lines",
                              "Count",  "Other Param.", "Saving Mode", "Interval", "Threshold",
                              "Abs.",   "Rel.",         "Min. T. Int", "Filtering"};
    // The header and one row for each cell; the loop below therefore compares cell i with row i +
    // 1.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(cells.size() + 1));
    QStringList shown;
    for (const QJsonValue& cell : rows[0].toArray()) {
        EXPECT_EQ(cell["tag"].toString(), QStringLiteral("th"));
        shown << cell["text"].toString();
    }
    EXPECT_EQ(shown, headers);
    // The two flags make sure the loop met the cases worth testing: at least one cell with an
    // envelope range and one with a count above zero. Without them, a plant lacking such cells
    // would pass unnoticed.
    bool sawEnvelope = false;
    bool counted = false;
    for (size_t i = 0; i < cells.size(); ++i) {
        CDataCell* cell = cells[i];
        SCOPED_TRACE(cell->GetId());
        const QJsonArray row = rows[static_cast<qsizetype>(i + 1)].toArray();
        ASSERT_EQ(row.size(), 19);
        EXPECT_EQ(row[kId]["text"].toString(), FormatIntGrouped(cell->GetId()));
        EXPECT_EQ(row[kPath]["text"].toString(), GetTreeItemPath(cell, true));
        EXPECT_TRUE(row[kPath]["text"].toString().startsWith(Root()->GetName()));
        EXPECT_EQ(row[kName]["text"].toString(), cell->GetName());
        // The count of what the cell answers (nothing for a cell that keeps no record count).
        uint64_t count = 0;
        if (!cell->GetDataCount(count))
            count = 0;
        counted = counted || count > 0;
        EXPECT_EQ(row[kCount]["text"].toString(), FormatIntGrouped(static_cast<int32_t>(count)));
        // The range in cycles per minute: 60 times the stored hertz.
        const bool plain = cell->HasFreqMin() && cell->HasFreqMax();
        const bool envelope = !plain && cell->HasEnvFreqMin() && cell->HasEnvFreqMax();
        const double low = plain ? cell->GetFreqMin() : envelope ? cell->GetEnvFreqMin() : 0;
        const double high = plain ? cell->GetFreqMax() : envelope ? cell->GetEnvFreqMax() : 0;
        EXPECT_EQ(row[kRange]["text"].toString(),
                  plain || envelope
                      ? FormatReportValue(low * 60, 1) + " - " + FormatReportValue(high * 60, 1) + " CPM"
                      : QStringLiteral("-"));
        sawEnvelope = sawEnvelope || envelope;
        // The plant's points, as built, belong to no OPC unit, so the peak filter does not apply
        // to them.
        EXPECT_EQ(row[kFilter]["text"].toString(), QStringLiteral("X"));
    }
    EXPECT_TRUE(sawEnvelope);
    EXPECT_TRUE(counted);
}

TEST_F(OnlineConfigReportTest, EveryColumnsEdgeCases) {
    CDataCell* overall = FirstCell(Item({"Pump station", "Pump P1", "Motor NDE H"}));
    CDataCell* spectrum = nullptr;
    // Takes the first such cell of the plant. The cases for lines and averages need it, as the
    // overall cell shows "-" in both columns.
    for (CDataCell* cell : PlantCells())
        if (!spectrum && cell->GetDataType() == 7)
            spectrum = cell;
    ASSERT_NE(overall, nullptr);
    ASSERT_NE(spectrum, nullptr);
    // Points into the cell's own parameters, so what a case writes here is what the next report
    // reads.
    XmlRegulator* regulator = overall->GetParams()->Regulator;
    const QString unit = UnitToText(overall->GetUnit());
    struct Case {
        const char* name;
        CDataCell* cell;
        std::function<void()> change;
        int column;
        QString text;
    };
    // The cases run from top to bottom and their changes stay, so their order counts: "interval
    // and changes" clears one flag and leans on the case before it for the other. Traced: 21600 s
    // are 6 hours, "06:00"; 90000 s are 25 hours and do not wrap to a new day; a relative change
    // of 0.155 is 15.5 percent and is cut to "15 %", not rounded.
    const Case cases[] = {
        {"default interval", overall, [&] { regulator->saveIntervalSec = 21600; }, kInterval, "06:00"},
        {"interval with seconds", overall, [&] { regulator->saveIntervalSec = 90; }, kInterval, "00:01:30"},
        {"interval past a day", overall, [&] { regulator->saveIntervalSec = 90000; }, kInterval, "25:00"},
        {"no interval", overall, [&] { regulator->saveIntervalSec = 0; }, kInterval, "-"},
        {"minimal interval", overall, [&] { regulator->saveMinIntervalSec = 3600; }, kMinInterval, "01:00"},
        {"relative change truncated", overall, [&] { SetRegulatorRel(*regulator, 0.155); }, kRel, "15 %"},
        {"threshold", overall, [&] { SetRegulatorMin(*regulator, 2.5); }, kThreshold,
         FormatReportValue(2.5, 0) + " " + unit},
        {"absolute change", overall, [&] { SetRegulatorAbs(*regulator, 0.75); }, kAbs,
         FormatReportValue(0.75, 0) + " " + unit},
        {"all changes", overall, [&] { regulator->allReadings = 1; }, kMode, "All Changes"},
        {"interval only", overall,
         [&] {
             // The case before set allReadings to 1, which would still show "All Changes"; it has
             // to be cleared along with setting intervalOnly.
             regulator->allReadings = 0;
             regulator->intervalOnly = 1;
         },
         kMode, "Time Int."},
        {"interval and changes", overall, [&] { regulator->intervalOnly = 0; }, kMode,
         "Time Int. and Changes"},
        {"lines grouped", spectrum, [&] { spectrum->SetLines(1600); }, kLines, "1,600"},
        {"averages", spectrum, [&] { spectrum->SetAveragesCount(4); }, kAvg, "4"},
        {"one average", spectrum, [&] { spectrum->SetAveragesCount(1); }, kAvg, "-"},
        {"no averaging", overall, [] {}, kAvg, "-"},
        {"no lines", overall, [] {}, kLines, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The change is made here and not when the table is built, so each report sees the changes
        // up to its own case and none of the later ones.
        c.change();
        EXPECT_EQ(Cell(c.cell, c.column), c.text);
    }

    // A lower bound alone is no range.
    auto* lower = new LowerBoundCell(m_db.get(), Item({"Pump station"}));
    lower->SetName(QStringLiteral("Lower only"));
    lower->SetFreqMin(10);
    Item({"Pump station"})->InsertChildSorted(lower);
    // Makes sure the "-" below comes from the missing upper bound and not from a cell without any
    // bound.
    ASSERT_TRUE(lower->HasFreqMin());
    EXPECT_EQ(Cell(lower, kRange), QStringLiteral("-"));

    // The old saving system: the unit's file decides, whatever the regulators hold.
    ASSERT_TRUE(m_db->SetUseT516Config(1));
    const QJsonArray rows = Rows(PlantCells());
    for (qsizetype r = 1; r < rows.size(); ++r)
        for (int column = kMode; column <= kFilter; ++column)
            EXPECT_EQ(rows[r].toArray()[column].toObject()["text"].toString(), QStringLiteral("X"))
                << r << " " << column;
}

TEST_F(OnlineConfigReportTest, PeakFilterFollowsTheUnitType) {
    // With this setting on, the UA unit would show its filter too, and the "X" expected for it
    // below would be wrong.
    ASSERT_FALSE(g_UserGlobalSettings.IsOpcPeakRemoveOnUa());
    // Three points of the same pump, under a DA unit, under a UA unit and without a unit, so the
    // difference in the results comes from the unit.
    CDataCell* da = CellUnder(QStringLiteral("OPC DA unit"), {"Pump station", "Pump P1", "Motor NDE H"});
    CDataCell* ua = CellUnder(QStringLiteral("OPC UA unit"), {"Pump station", "Pump P1", "Pump DE H"});
    CDataCell* none = FirstCell(Item({"Pump station", "Pump P1", "Motor DE V"}));
    ASSERT_NE(da, nullptr);
    ASSERT_NE(ua, nullptr);
    ASSERT_NE(none, nullptr);
    struct Case {
        CDataCell* cell;
        int32_t mode;
        int32_t seconds;
        const char* text;
    };
    // Under the DA unit mode 2 is written as the peak filter with its seconds, and modes 0 and 1
    // as "-". Other modes are shown as they are, as "?mode/seconds". Seconds of 0 or below become
    // 10, so {2, 0} gives "Peak:10[s]" and {4, -1} gives "?4/10". The UA unit and the point
    // without a unit show "X" even in mode 2.
    const Case cases[] = {
        {da, 2, 0, "Peak:10[s]"}, {da, 2, 30, "Peak:30[s]"}, {da, 1, 30, "-"}, {da, 0, 0, "-"},
        {da, 3, 5, "?3/5"},       {da, 4, -1, "?4/10"},      {ua, 2, 30, "X"}, {none, 2, 30, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both fields are written for each case, so no case depends on the one before.
        c.cell->GetParams()->OPCDAFilter = c.mode;
        c.cell->GetParams()->OPCDAFilter_toutsec = c.seconds;
        EXPECT_EQ(Cell(c.cell, kFilter), QString::fromLatin1(c.text));
    }
}

// The setting is read once a run, so the unit with it on is looked at in a process of its own.
TEST_F(OnlineConfigReportTest, OpcUaFilterShowsWithTheSettingOn) {
    // In this style the child process starts the program anew and runs this test from its
    // beginning, so it reads the setting for the first time itself. A plain fork would take over
    // the value already read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The folder may not exist yet, and the settings file cannot be written without it. Both steps
    // stand before the exit test, so the file is there when the child reads the setting.
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Other_v2"),
                                                    QStringLiteral("OPCPeakRemoveOnUA"), QStringLiteral("1"),
                                                    GetCfgIniPath()));
    // The exit code is what the child reports back: 0 if the filter column shows "Peak:20[s]", and
    // 1 otherwise. _Exit ends the child at once, without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            CDataCell* ua =
                CellUnder(QStringLiteral("OPC UA unit"), {"Pump station", "Pump P1", "Pump DE H"});
            ua->GetParams()->OPCDAFilter = 2;
            ua->GetParams()->OPCDAFilter_toutsec = 20;
            std::_Exit(Cell(ua, kFilter) == QStringLiteral("Peak:20[s]") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(OnlineConfigReportTest, StoredTextsShowLiterally) {
    // The cell is fetched before the pump is renamed, as the path with "Pump P1" would no longer
    // find it afterwards.
    CDataCell* cell = FirstCell(Item({"Pump station", "Pump P1", "Motor NDE H"}));
    ASSERT_NE(cell, nullptr);
    cell->SetName(QStringLiteral("<b>worn</b> & loose"));
    Branch({"Pump station", "Pump P1"})->SetName(QStringLiteral("P<1>"));
    k220::PhysicalUnit unit = k220::UnitUser;
    // Puts markup into the text of a user-defined unit. qstrncpy stays within the field and ends
    // the text with a zero.
    qstrncpy(unit.text, "<u>", sizeof unit.text);
    cell->SetUnit(unit);
    OnlineConfigSource source = Source({cell});
    // Replaced in the source alone; the database keeps its name.
    source.databaseName = QStringLiteral("Plant <A&B>");
    QString html;
    ASSERT_TRUE(COnlineConfigReport::WriteConfigTable(source, html));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>worn")));
    EXPECT_FALSE(html.contains(QStringLiteral("<u>")));
    const QJsonObject page = ParseReport(html);
    // The report writes no b or u tag of its own, so one counted here could only come from a
    // stored text.
    EXPECT_EQ(page["starts"]["b"].toInt(), 0);
    EXPECT_EQ(page["starts"]["u"].toInt(), 0);
    // Index 0 here, unlike in the test of the whole plant, because this report starts from an
    // empty string.
    EXPECT_EQ(page["paragraphs"][0].toString(), QStringLiteral("Database: Plant <A&B>"));
    const QJsonArray row = page["tables"][0]["rows"][1].toArray();
    EXPECT_EQ(row[kName]["text"].toString(), QStringLiteral("<b>worn</b> & loose"));
    EXPECT_TRUE(row[kPath]["text"].toString().contains(QStringLiteral("P<1>")));
    EXPECT_EQ(row[kUnit]["text"].toString(), UnitToText(unit));
}

TEST_F(OnlineConfigReportTest, DurationsAsHoursMinutesAndSeconds) {
    // Seconds are shown only when some are left over: 21600 gives "06:00" but 90 gives "00:01:30".
    // Hours go on past 24 and may take three digits, as 360000 / 3600 = 100. A duration of 0 is
    // "00:00" here; the "-" for no interval is put in by the report.
    const std::pair<int32_t, const char*> cases[] = {{21600, "06:00"}, {90, "00:01:30"}, {90000, "25:00"},
                                                     {0, "00:00"},     {59, "00:00:59"}, {360000, "100:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatDurationHms(seconds), QString::fromLatin1(text)) << seconds;
}

using OnlineConfigPageTest = reports_test::ReportPageTest;

TEST_F(OnlineConfigPageTest, ReportOfThePlantOnItsPage) {
    std::vector<CDataCell*> cells;
    // The cells of one station are enough for the page, in place of those of the whole plant.
    Branch({"Pump station"})->CollectCells(cells);
    QString html;
    ASSERT_TRUE(COnlineConfigReport::WriteConfigTable(
        OnlineConfigSource{GetLocalFileTime(), m_db->GetName(), cells, m_db.get()}, html));
    COnlineConfigReport report;
    // The report object serves only to give the title of its tab; the page itself was written by
    // the static function above.
    EXPECT_TRUE(ShowAndPrint(html, QStringLiteral("online-config"), report.GetTabTitle(Tabs())));
}

} // namespace
