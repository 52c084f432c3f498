// The last monitored machines of the plant's copy with user ids set by the test: the rows,
// the totals and the interval line, against the stored values.
#include "ReportShowcase.h"
#include "ScalarReportSupport.h"
#include "core/DateTimeText.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/tree/TreePaths.h"
#include "reports/HTMLReport.h"

namespace {

using namespace reports_test;

// One day as 24 * 60 * 60 * 1000 ms, held as a double like the record times. Thirty days are
// 2,592,000,000 ms, which a signed 32-bit integer could not hold.
constexpr double kDayMs = 86400000.0;

// Gives three of the five machines a user id and leaves two without one, so that listed and
// unlisted machines stand side by side. The totals "3 out of 5" in the tests below rest on this
// split.
class LastMeasMachReportTest : public PlantTest {
protected:
    // The base set-up runs first because Branch looks the machines up in the plant. A fatal
    // failure in here keeps the test body from running, so the tests can rely on the machines in
    // m_machines.
    void SetUp() override {
        PlantTest::SetUp();
        // The order matters: m_machines keeps it, and the first test expects the report's rows in
        // the same order. The id "1<2" holds a character that HTML must escape, and the empty ids
        // make machines that count in the totals but get no row.
        const std::pair<QStringList, QString> ids[] = {
            {{"Pump station", "Pump P1"}, "P-1"},
            {{"Pump station", "Pump P2"}, "1<2"},
            {{"Pump station", "Gearbox G1"}, ""},
            {{"Air handling", "Fan F1"}, "F-1"},
            {{"Air handling", "Compressor C1"}, ""},
        };
        for (const auto& [path, id] : ids) {
            CBranch* machine = Branch({path[0], path[1]});
            ASSERT_NE(machine, nullptr);
            ASSERT_TRUE(machine->SetUserId(id));
            m_machines.push_back(machine);
        }
    }
    // Checks Generate's result against what the caller expects and hands back the text. It uses
    // EXPECT because the ASSERT macros return without a value and cannot stand in a function that
    // returns a QString.
    QString Generate(double start, double end, bool expected = true) {
        CLastMeasMachReport report;
        report.SetItems({Root()});
        report.SetInterval(start, end);
        QString html;
        EXPECT_EQ(report.Generate(html), expected);
        return html;
    }
    // The machine's points, those with a stored value in the interval, and the newest value.
    static void Count(CBranch* machine, double start, double end, int& points, int& measured, double& latest) {
        std::vector<I_DB_TreeItem*> list;
        machine->CollectMeasuringPoints(list);
        points = int(list.size());
        // Both results are set here, so a caller's earlier numbers do not matter. A machine with
        // nothing in the interval ends with measured 0 and latest 0.
        measured = 0;
        latest = 0;
        for (I_DB_TreeItem* point : list) {
            std::vector<CDataCell*> cells;
            point->CollectCells(cells);
            // Kept per point, not per cell: a point with three cells measured in the interval
            // still adds one.
            bool any = false;
            for (CDataCell* cell : cells) {
                std::vector<MeasValue> values;
                // The test for a static cell comes first, so values are read from static cells
                // alone; a cell whose read fails is passed over.
                if (!cell->IsStatic() || !cell->GetDb()->ReadAllStatValues(cell, values))
                    continue;
                for (const MeasValue& v : values) {
                    const double t = GetRecordTimeMs(v);
                    // Both ends belong to the interval, so a value taken exactly at the end time
                    // counts.
                    if (t >= start && t <= end) {
                        any = true;
                        latest = std::max(latest, t);
                    }
                }
            }
            measured += any;
        }
    }
    std::vector<CBranch*> m_machines;
};

TEST_F(LastMeasMachReportTest, MonitoredMachinesOfTheLastThirtyDays) {
    const double end = SystemTimeToMs(TestNow());
    const double start = end - 30 * kDayMs;
    const QString html = Generate(start, end);
    const QJsonObject parsed = ParseReport(html);
    const QJsonArray tables = parsed.value("tables").toArray();
    // One table for the machines and one for the totals.
    ASSERT_EQ(tables.size(), 2);
    const QJsonArray rows = TableRows(parsed, 0);
    // The header and the three machines that have an id.
    ASSERT_EQ(rows.size(), 4);
    // Starts at 1 to pass over the header, and moves on only when a listed machine has been
    // compared.
    int allPoints = 0, measuredPoints = 0, row = 1;
    for (CBranch* machine : m_machines) {
        int points = 0, measured = 0;
        double latest = 0;
        Count(machine, start, end, points, measured, latest);
        // Shows that each machine has values in the thirty days, so the two that get no row are
        // left out for their missing id and not for a lack of measurements.
        ASSERT_GT(measured, 0) << machine->GetName().toStdString();
        // Added before the id is looked at: the total of points covers the unlisted machines as
        // well, while the measured points below are added for listed machines alone.
        allPoints += points;
        QString id;
        machine->GetUserId(id);
        if (id.isEmpty())
            continue;
        measuredPoints += measured;
        EXPECT_EQ(CellTexts(rows[row++].toArray()),
                  (QStringList{id, GetTreeItemPath(machine, true),
                               QStringLiteral("%1 out of %2").arg(measured).arg(points), FormatMsDate(latest)}));
    }
    // Row 1 follows the totals table's header. Its first cell counts machines, three with an id
    // out of five; its second sets the measured points of the listed machines against the points
    // of the whole plant.
    EXPECT_EQ(CellTexts(TableRows(parsed, 1)[1].toArray()),
              (QStringList{"3 out of 5", QStringLiteral("%1 out of %2").arg(measuredPoints).arg(allPoints)}));
    EXPECT_TRUE(html.contains(QStringLiteral("<table width = \"99%\">")));
    // The raw id must not stand in the page. That it still reads as "1<2" after parsing is shown
    // by the row comparison in the loop.
    EXPECT_FALSE(html.contains(QStringLiteral("1<2")));
    EXPECT_TRUE(parsed.value("paragraphs").toArray().contains(g_strHTML_Protocol.ReportIterval + QStringLiteral(": From ") +
                                                              FormatMsDate(start) + QStringLiteral(" To ") +
                                                              FormatMsDate(end)));
}

TEST_F(LastMeasMachReportTest, OpenIntervalAndNoRows) {
    // The lower bound is -DBL_MAX because DBL_MIN is the smallest positive normal number and would
    // not open the interval downwards.
    const QJsonObject parsed = ParseReport(Generate(-DBL_MAX, DBL_MAX));
    EXPECT_EQ(parsed.value("paragraphs").toArray().size(), 2);
    // The third field of SYSTEMTIME is the day of the week, so this is 10 March 2024. The interval
    // set below then runs from 9 February, as that February had 29 days, and holds no stored
    // value.
    const double year2024 = SystemTimeToMs(SYSTEMTIME{2024, 3, 0, 10, 0, 0, 0, 0});
    // The text put in beforehand shows that a failed report leaves the caller's string alone. The
    // fixture's Generate starts from an empty string and could not show it.
    QString html = QStringLiteral("old");
    CLastMeasMachReport report;
    report.SetItems({Root()});
    report.SetInterval(year2024 - 30 * kDayMs, year2024);
    EXPECT_FALSE(report.Generate(html));
    EXPECT_EQ(html, QStringLiteral("old"));
}

TEST_F(LastMeasMachReportTest, ShowsAndPrintsTheList) {
    const QString html = Generate(-DBL_MAX, DBL_MAX);
    // The callback accepts whatever image it gets, so this test rests on the sheet's text.
    const ShownReport shown = ShowReport(m_db.get(), html, QStringLiteral("last-monitored"),
                                         [](const QImage&) { return true; });
    ASSERT_FALSE(shown.sheets.empty());
    EXPECT_TRUE(shown.firstSheetText.contains(g_strHTML_Protocol.LastMonMach));
    EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("Pump P1")));
    EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("3 out of 5")));
}

} // namespace

namespace {

using namespace reports_test;

// The plant as built lists each of its machines by its user id; without user ids nothing is
// listed, and the report tells the machines that were measured but left out.
TEST_F(PlantTest, LastMonitoredMachinesOfThePlantByTheirUserIds) {
    CLastMeasMachReport report;
    report.SetItems({Root()});
    QString html;
    ASSERT_TRUE(report.Generate(html));
    const QJsonArray rows = TableRows(ParseReport(html), 0);
    // The header and five machines: here the ids are those the plant was built with, as the test
    // uses the base fixture.
    ASSERT_EQ(rows.size(), 6);
    for (int row = 1; row < rows.size(); ++row)
        EXPECT_FALSE(CellTexts(rows[row].toArray()).value(0).isEmpty()) << row;
    EXPECT_EQ(report.m_MachinesWithoutUserId, 0);

    std::vector<CBranch*> machines;
    Root()->CollectMachines(machines);
    ASSERT_EQ(machines.size(), 5u);
    // Taking the id from each of the five machines leaves the report nothing to list, although
    // their measurements stay.
    for (CBranch* machine : machines)
        ASSERT_TRUE(machine->SetUserId(QString()));
    QString none = QStringLiteral("old");
    EXPECT_FALSE(report.Generate(none));
    EXPECT_EQ(none, QStringLiteral("old"));
    // The same report object is run again, and its counter goes from 0 to 5 because the five
    // machines are now left out.
    EXPECT_EQ(report.m_MachinesWithoutUserId, 5);
}

} // namespace
