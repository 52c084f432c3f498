// The statistics report of the plant's copy: P2's envelope row against the stored values,
// the level colours of its extremes, the number formats and the interval line.
#include "ReportShowcase.h"
#include "ScalarReportSupport.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/tree/TreePaths.h"
#include "reports/HTMLReport.h"

#include <algorithm>
#include <numeric>

namespace {

using namespace reports_test;

// The tests run the report, read its HTML back with the parser and compare the shown text.
// Expected texts go through the same formatting helpers as the product, so a change of precision
// or unit setting moves both sides together.
class StatisticReportTest : public PlantTest {
protected:
    // The result is checked with a non-fatal EXPECT, so the HTML comes back even when the report
    // is expected to return false, which the test without machines relies on.
    QString Generate(double start, double end, std::vector<I_TreeItem*> items, bool expected = true) {
        CStatisticReport report(start, end);
        report.SetItems(items);
        QString html;
        EXPECT_EQ(report.Generate(html), expected);
        return html;
    }
    I_DB_TreeItem* P2() const { return Item({"Pump station", "Pump P2"}); }
    // Takes the first cell of that name among those collected from the point, or null when there
    // is none, so the caller has to assert before using it.
    CDataCell* Envelope() const {
        std::vector<CDataCell*> cells;
        Item({"Pump station", "Pump P2", "Pump DE H"})->CollectCells(cells);
        for (CDataCell* cell : cells)
            if (cell->GetName() == QStringLiteral("Envelope overall"))
                return cell;
        return nullptr;
    }
    // The parsed row of the cell's label.
    static QJsonArray RowOf(const QString& html, const QString& label) {
        // The label is matched against the whole text of the first column, such as "Pump DE
        // H\Envelope overall". An unknown label gives an empty array, so callers assert the row's
        // size before they index it.
        for (const QJsonValue& row : TableRows(ParseReport(html)))
            if (Field(row.toArray()[0], "text") == label)
                return row.toArray();
        return {};
    }
    static QString WithUnit(double value, const k220::PhysicalUnit& unit) {
        return FormatReportValue(value, g_UserGlobalSettings.ValPrec) + u' ' + UnitToText(unit);
    }
};

TEST_F(StatisticReportTest, EnvelopeRowMatchesTheStoredValues) {
    const double start = DayMs(1), end = DayMs(30) + 86400000.0;
    const QString html = Generate(start, end, {P2()});
    CDataCell* cell = Envelope();
    ASSERT_NE(cell, nullptr);
    const StoredValues stored = ReadStored(cell);
    std::vector<double> v;
    std::vector<double> t;
    std::vector<int32_t> levels;
    for (size_t i = 0; i < stored.records.size(); ++i) {
        const double time = GetRecordTimeMs(stored.records[i]);
        // Both bounds count as inside. The three vectors are filled together, so one index means
        // the same record in all of them.
        if (time >= start && time <= end) {
            v.push_back(stored.values[i]);
            t.push_back(time);
            levels.push_back(stored.records[i].severity);
        }
    }
    // Aborting here also protects the divisions and the index n / 2 - 1 further down from an empty
    // selection.
    ASSERT_GE(v.size(), 3u);
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    // A copy is sorted because v has to stay in step with t and levels for the time weights and
    // the extremes.
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // For 1, 2, 3, 10 the two middle values give (2 + 3) / 2 = 2.5; with an odd count the middle
    // value itself is taken.
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    // Each value weighs half the time to each neighbour.
    double weighted = 0, weights = 0;
    for (size_t i = 0; i < n; ++i) {
        // The first and last value have one neighbour only. Times 0, 10 and 40 give the weights 5,
        // 20 and 15, whose sum 40 is the whole span; values 1, 2 and 4 then average 105 / 40 =
        // 2.625. This needs the records in time order.
        const double w = ((i ? t[i] - t[i - 1] : 0) + (i + 1 < n ? t[i + 1] - t[i] : 0)) / 2;
        weighted += v[i] * w;
        weights += w;
    }
    // Both searches return the first of equal values, so the level compared below belongs to the
    // earliest record that holds the extreme.
    const size_t lo = size_t(std::min_element(v.begin(), v.end()) - v.begin());
    const size_t hi = size_t(std::max_element(v.begin(), v.end()) - v.begin());
    const QJsonArray row = RowOf(html, QStringLiteral("Pump DE H\\Envelope overall"));
    ASSERT_EQ(row.size(), 8);
    EXPECT_EQ(Field(row[1], "text"), WithUnit(mean, stored.unit));
    EXPECT_EQ(Field(row[2], "text"), WithUnit(median, stored.unit));
    EXPECT_EQ(Field(row[3], "text"), WithUnit(weighted / weights, stored.unit));
    // The fifth column is a percentage. Only its form is checked: the percent sign is there and
    // the unit of the measured values is not.
    EXPECT_TRUE(Field(row[4], "text").endsWith(QStringLiteral(" %")));
    EXPECT_FALSE(Field(row[4], "text").contains(UnitToText(stored.unit)));
    EXPECT_EQ(Field(row[5], "text"), WithUnit(v[lo], stored.unit));
    EXPECT_EQ(Field(row[6], "text"), WithUnit(v[hi], stored.unit));
    EXPECT_EQ(Field(row[7], "text"), QString::number(n));
    // Makes sure the stored maximum really has level 4, otherwise the colour check after it would
    // compare with the wrong level.
    EXPECT_EQ(levels[hi], 4);
    EXPECT_EQ(Field(row[6], "bgcolor"), LevelColour(m_db.get(), 4));
    EXPECT_EQ(Field(row[5], "bgcolor"), LevelColour(m_db.get(), levels[lo]));
    // The heading lines and the interval.
    const QJsonArray paragraphs = ParseReport(html).value("paragraphs").toArray();
    // With both ends given, a colon follows the interval's name; the lines with a single end,
    // tested further down, have none.
    EXPECT_TRUE(paragraphs.contains(g_strHTML_Protocol.ReportIterval + QStringLiteral(": From ") + FormatMsDate(start) +
                                    QStringLiteral(" To ") + FormatMsDate(end)));
    EXPECT_TRUE(html.contains(QStringLiteral("<table width=\"99%\">\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td colspan=\"8\"><b>") + GetTreeItemPath(P2(), true)));
    // Changed only after the first page is written, so the checks above saw the earlier setting.
    // With 6 the mean must match FormatFixedLocale called with 4.
    g_UserGlobalSettings.ReportPrec = 6;
    const QJsonArray fixed = RowOf(Generate(start, end, {P2()}), QStringLiteral("Pump DE H\\Envelope overall"));
    EXPECT_EQ(Field(fixed[1], "text"), FormatFixedLocale(mean, 4) + u' ' + UnitToText(stored.unit));
}

TEST_F(StatisticReportTest, UnratedMinimumIsPlain) {
    I_DB_TreeItem* point = Item({"Pump station", "Pump P2", "Pump DE H"});
    for (int32_t level : {0, -1}) {
        auto* cell = new GivenValuesCell(m_db.get(), point);
        cell->SetName(QStringLiteral("Given %1").arg(level));
        // The minimum 1.0 carries the level under test and the maximum 3.0 carries 4, so one row
        // shows a plain extreme beside a coloured one.
        cell->m_Values = {MakeValue(DayMs(2), 1.0, level), MakeValue(DayMs(9), 3.0, 4), MakeValue(DayMs(16), 2.0, 1)};
        point->InsertChildSorted(cell);
        CStatisticReport report;
        CStatisticReport::Row row;
        row.cell = cell;
        // The group is put straight into the report instead of going through SetItems, so the
        // given cell is its only row.
        report.m_Groups.push_back({P2(), {{point, {row}}}});
        QString html;
        ASSERT_TRUE(report.Generate(html));
        const QJsonArray shown = RowOf(html, QStringLiteral("Pump DE H\\Given %1").arg(level));
        ASSERT_EQ(shown.size(), 8);
        const k220::PhysicalUnit unit = GetCellDisplayUnit(cell);
        double one = 1.0, three = 3.0;
        // Converts in place from the cell's own unit to its display unit, the one the report is
        // expected to show.
        ConvertUnitValue(one, cell->GetUnit(), unit);
        ConvertUnitValue(three, cell->GetUnit(), unit);
        EXPECT_EQ(Field(shown[5], "text"), WithUnit(one, unit));
        EXPECT_EQ(Field(shown[5], "bgcolor"), QString()) << level;
        EXPECT_EQ(Field(shown[6], "text"), WithUnit(three, unit));
        EXPECT_EQ(Field(shown[6], "bgcolor"), LevelColour(m_db.get(), 4)) << level;
        EXPECT_EQ(Field(shown[7], "text"), QStringLiteral("3"));
    }
}

TEST_F(StatisticReportTest, IntervalLinesAndNoMachine) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    struct Case {
        double start;
        double end;
        QString line;
    };
    const Case cases[] = {
        {-DBL_MAX, DBL_MAX, QString()},
        {DayMs(2), DBL_MAX, t.ReportIterval + QStringLiteral(" From ") + FormatMsDate(DayMs(2))},
        {-DBL_MAX, DayMs(9), t.ReportIterval + QStringLiteral(" To ") + FormatMsDate(DayMs(9))},
    };
    for (const Case& c : cases) {
        const QJsonArray paragraphs = ParseReport(Generate(c.start, c.end, {P2()})).value("paragraphs").toArray();
        // Two paragraphs stand on the page in any case; an interval line is the third, at index 2.
        ASSERT_EQ(paragraphs.size(), c.line.isEmpty() ? 2 : 3);
        if (!c.line.isEmpty()) {
            EXPECT_EQ(paragraphs[2].toString(), c.line);
        }
    }
    // An empty selection makes Generate return false, yet the page still has its heading and three
    // paragraphs, with no table.
    const QString none = Generate(DayMs(2), DayMs(9), {}, false);
    const QJsonObject parsed = ParseReport(none);
    EXPECT_EQ(parsed.value("headings").toArray().size(), 1);
    EXPECT_EQ(parsed.value("paragraphs").toArray().size(), 3);
    EXPECT_EQ(parsed.value("tables").toArray().size(), 0);
}

TEST_F(StatisticReportTest, EscapesTheNames) {
    // The pointer is fetched before the renaming, because P2() finds the machine by its old name.
    CBranch* p2 = dynamic_cast<CBranch*>(P2());
    p2->SetName(QStringLiteral("<b>A&B</b>"));
    g_UserGlobalSettings.ReportReducePath = 1;
    const QString html = Generate(-DBL_MAX, DBL_MAX, {p2});
    g_UserGlobalSettings.ReportReducePath = 0;
    const QJsonArray rows = TableRows(ParseReport(html));
    // The parser gives the name back unescaped, so equal text here together with the missing raw
    // markup below shows that the name was escaped once.
    EXPECT_EQ(Field(rows[2].toArray()[0], "text"), QStringLiteral("<b>A&B</b>"));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>A&B")));
}

TEST_F(StatisticReportTest, ShowsAndPrintsTheDangerColour) {
    const QString html = Generate(-DBL_MAX, DBL_MAX, {P2()});
    // The same check is handed to ShowReport and then applied to the screen grab and to the first
    // printed sheet.
    const auto showsDanger = ShowsLevelColours(m_db.get(), {4});
    const ShownReport shown = ShowReport(m_db.get(), html, QStringLiteral("statistics"), showsDanger);
    ASSERT_FALSE(shown.sheets.empty());
    EXPECT_TRUE(shown.firstSheetText.contains(g_strHTML_Protocol.Stat_Statistics));
    EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("Pump P2")));
    EXPECT_TRUE(showsDanger(shown.grab));
    EXPECT_TRUE(showsDanger(shown.sheets.front()));
}

} // namespace
