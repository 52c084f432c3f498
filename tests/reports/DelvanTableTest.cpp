// The Delvan report over Delvan cells added to the sample plant: the interval line, the header
// of the chosen columns, the separator, machine, reading and "No Data" rows, the values and
// shares in the user's units and digits, and the page as printed.
#include "FailureTestSupport.h"
#include "ReportPageSupport.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/tree/TreePaths.h"
#include "reports/DelvanReport.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"

#include <QJsonArray>

#include <array>

namespace {

using namespace reports_test;

// The report fills a cell that has no value with "&nbsp;", which the parsed page gives back as
// U+00A0, so blank cells are compared with this character and not with an empty string.
const QString kDelvanTableNbsp = QStringLiteral("\u00A0");

// Row 0 is the header. An index past the last row gives an empty list, as a const QJsonArray
// yields an undefined value there, so a missing row fails the comparison instead of stopping the
// run.
QStringList RowTexts(const QJsonArray& rows, int row) {
    QStringList texts;
    for (const auto& cell : rows[row].toArray())
        texts << cell.toObject()[QStringLiteral("text")].toString();
    return texts;
}

// The checks are EXPECT because a function that returns a value cannot use ASSERT. After a failure
// the caller gets an empty array, so callers check the size before they index.
QJsonArray DelvanRows(const QString& html) {
    const QJsonArray tables = ParseReport(html)[QStringLiteral("tables")].toArray();
    EXPECT_EQ(tables.size(), 1);
    if (tables.isEmpty())
        return {};
    EXPECT_TRUE(tables[0].toObject()[QStringLiteral("stray")].toString().trimmed().isEmpty());
    return tables[0].toObject()[QStringLiteral("rows")].toArray();
}

// The plant with two Delvan cells on Pump P1, one of them never measured, and one on Pump P2.
template <class Base> class DelvanPlant : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // Saved before the ASSERT below: TearDown runs even when SetUp stops there, and it must
        // find the real units to put back.
        m_savedUnits = {g_UserGlobalSettings.Velocity, g_UserGlobalSettings.Acceleration,
                        g_UserGlobalSettings.Speed};
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitG;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        // The base is a template parameter, so its members are found only through "this->" here.
        I_Db* db = this->m_db.get();
        m_measured =
            AddDelvanCell(db, this->Branch({"Pump station", "Pump P1", "Motor DE H"}), "Delvan <DE>");
        m_empty = AddDelvanCell(db, this->Branch({"Pump station", "Pump P1", "Pump DE H"}), "Delvan");
        m_other = AddDelvanCell(db, this->Branch({"Pump station", "Pump P2", "Motor DE H"}), "Delvan");
        ASSERT_TRUE(m_measured && m_empty && m_other);
        // Both level factors are 1, so a share s is stored as s times three times the reference.
        // Shares left out of a brace list are 0, which is a computed value, unlike a negative
        // share.
        StoreDelvan(m_measured, PlantHour(60),
                    {.bearing = 0.2,
                     .unbalance = 0.5,
                     .misalignment = 0.1,
                     .looseness = 0.7,
                     .other = 0.05,
                     .machine = 0.4});
        StoreDelvan(m_measured, PlantHour(70), {.bearing = 0.8, .unbalance = 0.3, .machine = 0.9});
        // 24.5 Hz is 1470 RPM; the other records keep the default 25 Hz, which is 1500 RPM.
        StoreDelvan(m_other, PlantHour(80), {.bearing = 0.1, .unbalance = 0.1, .machine = 0.2}, 24.5);
    }
    // The settings are global and outlive the fixture, so they go back for the tests that follow.
    // The indexes match the order in which SetUp fills the array: velocity, acceleration, speed.
    void TearDown() override {
        g_UserGlobalSettings.Velocity = m_savedUnits[0];
        g_UserGlobalSettings.Acceleration = m_savedUnits[1];
        g_UserGlobalSettings.Speed = m_savedUnits[2];
        Base::TearDown();
    }
    // The report of the whole plant with the columns, the last ten readings of each cell.
    QString Report(std::vector<int32_t> columns, double from = -DBL_MAX, double to = DBL_MAX) {
        DelvanReportFilter filter;
        filter.kind = 1;
        filter.maxReadings = 10;
        filter.from = from;
        filter.to = to;
        filter.columns = std::move(columns);
        CPureDelvanReport report(filter);
        report.SetItems({this->Root()});
        report.ApplyFilter();
        // The marker shows that Generate replaces the string it is given: had it appended, the
        // marker would still be in the page.
        QString html = QStringLiteral("replaced");
        EXPECT_TRUE(report.Generate(html));
        EXPECT_FALSE(html.contains(QStringLiteral("replaced")));
        return html;
    }

    std::array<k220::PhysicalUnit, 3> m_savedUnits{};
    CDataCellDelvan* m_measured = nullptr;
    CDataCellDelvan* m_empty = nullptr;
    CDataCellDelvan* m_other = nullptr;
};

class DelvanTableTest : public DelvanPlant<PlantTest> {};

TEST_F(DelvanTableTest, IntervalLineAndHeaderOfTheChosenColumns) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    const strCommon& c = g_strCommon;
    const double from = PlantHour(10);
    const double to = PlantHour(90);
    // The open ends are -DBL_MAX and DBL_MAX, the defaults of Report().
    struct Case {
        double from;
        double to;
        QString interval; // empty: no interval line
    };
    // The wording differs by case: with one bound the title is followed by a space, with both
    // bounds by a colon and a space.
    const Case cases[] = {
        {-DBL_MAX, to, t.ReportIterval + " " + c.To + " " + FormatMsDate(to)},
        {from, DBL_MAX, t.ReportIterval + " " + c.From + " " + FormatMsDate(from)},
        {from, to,
         t.ReportIterval + ": " + c.From + " " + FormatMsDate(from) + " " + c.To + " " + FormatMsDate(to)},
        {-DBL_MAX, DBL_MAX, {}},
    };
    for (const Case& k : cases) {
        const QJsonObject page = ParseReport(Report({0}, k.from, k.to));
        const QJsonArray headings = page[QStringLiteral("headings")].toArray();
        ASSERT_EQ(headings.size(), 1);
        EXPECT_EQ(headings[0].toObject()[QStringLiteral("text")].toString(), t.Report_PureDelvan);
        QStringList paragraphs;
        for (const auto& p : page[QStringLiteral("paragraphs")].toArray())
            paragraphs << p.toString();
        // The whole list is compared, so the case without bounds also proves that no third
        // paragraph is written.
        QStringList expected{c.Database + ": " + m_db->GetName(),
                             t.ReportDate + ": " + FormatFileTimeDate(GetLocalFileTime())};
        if (!k.interval.isEmpty())
            expected << k.interval;
        EXPECT_EQ(paragraphs, expected);
    }

    // Every code's header in the chosen order; an unknown code is "Undefined".
    QJsonArray rows = DelvanRows(Report({2, 8, 0, 1, 3, 4, 5, 6, 7, 12}));
    ASSERT_FALSE(rows.isEmpty());
    // The columns follow the order of the codes passed in, not their numbers: 2 is the speed, 8
    // the other share, 0 the name, 1 the date, 3 the machine value, and 4 to 7 bearing, unbalance,
    // misalignment and looseness.
    EXPECT_EQ(RowTexts(rows, 0), (QStringList{"Speed", "Other", "Name", "Date", "Machine", "Bearing",
                                              "Unbalance", "Misalignment", "Looseness", "Undefined"}));
    // No columns: a header row without cells.
    const QString empty = Report({});
    // Checked on the raw text, since the exact markup matters here and the parsed page would not
    // show it.
    EXPECT_TRUE(empty.contains(QStringLiteral("\n<table width = \"99%\"><tr></tr>")));
    EXPECT_TRUE(empty.endsWith(QStringLiteral("\n</table>")));
}

// No reading in the interval: no page of a bare header, the caller says "No Reading found".
TEST_F(DelvanTableTest, NoReadingMakesNoPage) {
    DelvanReportFilter filter;
    filter.kind = 3; // a date interval
    filter.maxReadings = 10;
    // The last stored reading is at hour 80, so the interval from 100 to 200 misses them all
    // although the cells themselves are selected.
    filter.from = PlantHour(100);
    filter.to = PlantHour(200);
    filter.columns = {0, 1};
    CPureDelvanReport report(filter);
    report.SetItems({this->Root()});
    report.ApplyFilter();
    QString html;
    EXPECT_FALSE(report.Generate(html));
    CPureDelvanReport nothing(filter);
    // With nothing selected Generate refuses as well, even without a call of ApplyFilter.
    nothing.SetItems({});
    EXPECT_FALSE(nothing.Generate(html));
}

TEST_F(DelvanTableTest, RowsOfMachinesCellsAndReadings) {
    const QString date = g_strHTML_Protocol.Alarm_LastValTime;
    QJsonArray rows = DelvanRows(Report({0, 1}));
    // Header; Pump P1: separator, machine, two readings, no data; Pump P2: separator, machine, one reading.
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(RowTexts(rows, 0), (QStringList{g_strHTML_Protocol.Alarm_DataCellName, date}));
    const QJsonObject separator = rows[1].toArray()[0].toObject();
    // The separator is a single cell that spans the table, so its colspan equals the number of
    // chosen columns, here 2.
    EXPECT_EQ(rows[1].toArray().size(), 1);
    EXPECT_EQ(separator[QStringLiteral("colspan")].toInt(), 2);
    EXPECT_EQ(separator[QStringLiteral("text")].toString(), kDelvanTableNbsp);
    // The machine's path, which ends with its name: the name once.
    const QString p1 = GetTreeItemPath(Branch({"Pump station", "Pump P1"}), true);
    EXPECT_TRUE(p1.endsWith(QStringLiteral("\\Pump P1")));
    // The machine row has its path in the name column and a blank in the date column.
    EXPECT_EQ(RowTexts(rows, 2), (QStringList{p1, kDelvanTableNbsp}));
    // Cell names start below the machine. The "<DE>" survives parsing because the report escapes
    // it; unescaped it would be taken for a tag. The readings run from old to new, hour 60 before
    // hour 70.
    EXPECT_EQ(RowTexts(rows, 3),
              (QStringList{"Motor DE H\\Delvan <DE>", FormatMsTime(PlantHour(60), false)}));
    EXPECT_EQ(RowTexts(rows, 4),
              (QStringList{"Motor DE H\\Delvan <DE>", FormatMsTime(PlantHour(70), false)}));
    EXPECT_EQ(RowTexts(rows, 5), (QStringList{"Pump DE H\\Delvan", g_strCommon.NoData}));
    // Row 6 is the separator of Pump P2, row 7 its machine row and row 8 its one reading.
    EXPECT_EQ(rows[6].toArray()[0].toObject()[QStringLiteral("colspan")].toInt(), 2);
    EXPECT_EQ(RowTexts(rows, 8), (QStringList{"Motor DE H\\Delvan", FormatMsTime(PlantHour(80), false)}));
    // The bold face and the escaping are looked up in the raw page, because RowTexts gives the
    // plain text of the cells.
    const QString html = Report({0, 1});
    EXPECT_TRUE(html.contains(QStringLiteral("<td><b>") + EscapeHtmlText(p1) + QStringLiteral("</b></td>")));

    // Other ids: the text row's cells stay empty; id 12 is empty in every row.
    rows = DelvanRows(Report({1, 12, 0, 7}));
    ASSERT_EQ(rows.size(), 9);
    // The path follows the name column, which is third here; in the row without data the "No Data"
    // text follows the date column in the same way.
    EXPECT_EQ(RowTexts(rows, 2), (QStringList{kDelvanTableNbsp, kDelvanTableNbsp, p1, kDelvanTableNbsp}));
    EXPECT_EQ(RowTexts(rows, 5), (QStringList{g_strCommon.NoData, kDelvanTableNbsp, "Pump DE H\\Delvan", kDelvanTableNbsp}));
    const QStringList reading = RowTexts(rows, 3);
    ASSERT_EQ(reading.size(), 4);
    EXPECT_EQ(reading[1], kDelvanTableNbsp);
    EXPECT_EQ(reading[2], QStringLiteral("Motor DE H\\Delvan <DE>"));
    // Code 7 is the looseness, stored as 0.7 in the reading of hour 60.
    EXPECT_EQ(reading[3], QStringLiteral("70 %"));
}

TEST_F(DelvanTableTest, ValuesAndSharesInTheUserUnitsAndDigits) {
    // A record whose machine value of 4.2 mm/s is 35 % and whose unbalance is 12.5 %.
    CDataCellDelvan* cell = AddDelvanCell(m_db.get(), Branch({"Air handling", "Fan F1"}), "Delvan");
    ASSERT_NE(cell, nullptr);
    DelvanResults probe{};
    ResetDelvanValues(probe);
    const double hz = 25.0;
    // Scales the level so that the speed reference is 4 mm/s. Full scale is three times that, 12
    // mm/s, and the machine share of 0.35 gives 4.2 mm/s. It must come before StoreDelvan, which
    // computes the stored values from the level.
    cell->SetLimitLevel(4.0 / GetDelvanSpeedRef(probe, 1.0, hz));
    DelvanShares shares{
        .bearing = 0.25, .unbalance = 0.125, .misalignment = 0.354, .looseness = 0.7, .machine = 0.35};
    StoreDelvan(cell, PlantHour(85), shares, hz);
    std::vector<SeverityRec> levels;
    ASSERT_TRUE(cell->GetDefaultAlarmStates(levels));
    struct Case {
        int32_t reportPrec;
        int32_t valPrec;
        QStringList cells; // speed, machine, bearing, unbalance, misalignment, looseness, other
    };
    // The bearing share of 0.25 is a quarter of 3 g, 0.75 g: one report digit prints 0.8 g, while
    // report digits of 0 print 0.75 g. In that second case 12.5 prints as 12 and a share of zero
    // still as 0.0.
    const Case cases[] = {
        {1, 3, {"1,500.0 RPM", "4.2 mm/s [35.0 %]", "0.8 g [25.0 %]", "12.5 %", "35.4 %", "70.0 %", "0.0 %"}},
        // The shares with the program's formatting of one digit, the values with three.
        {0, 3, {"1,500 RPM", "4.2 mm/s [35 %]", "0.75 g [25 %]", "12 %", "35 %", "70 %", "0.0 %"}},
    };
    for (const Case& k : cases) {
        g_UserGlobalSettings.ReportPrec = k.reportPrec;
        g_UserGlobalSettings.ValPrec = k.valPrec;
        QJsonArray rows;
        {
            DelvanReportFilter filter;
            filter.columns = {2, 3, 4, 5, 6, 7, 8};
            CPureDelvanReport report(filter);
            report.SetItems({Branch({"Air handling"})});
            report.ApplyFilter();
            QString html;
            ASSERT_TRUE(report.Generate(html));
            rows = DelvanRows(html);
        }
        // Header, separator, machine and the one reading, so the reading is row 3.
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(RowTexts(rows, 3), k.cells) << k.reportPrec;
        // The machine share of 35 % and the misalignment of 35.4 % are past the first third.
        const QJsonArray reading = rows[3].toArray();
        auto colour = [&](int i) { return reading[i].toObject()[QStringLiteral("bgcolor")].toString(); };
        // The speed has no share and therefore no colour.
        EXPECT_EQ(colour(0), QString());
        EXPECT_EQ(colour(1), HtmlColour(levels[1].Color));
        EXPECT_EQ(colour(2), HtmlColour(levels[0].Color));
        EXPECT_EQ(colour(3), HtmlColour(levels[0].Color));
        EXPECT_EQ(colour(4), HtmlColour(levels[1].Color));
        // 0.7 lies past the second third, 2/3, which gives the highest level.
        EXPECT_EQ(colour(5), HtmlColour(levels[2].Color));
    }

    // Without three levels the body has no row.
    QString body;
    MachPointMeas meas;
    // Calls the body writer directly, with levels of its own choice, which the report does not let
    // a caller pass in.
    meas.AddCell(cell);
    meas.LoadReadings(DelvanReportFilter{});
    WriteDelvanTableBody(body, meas, DelvanReportFilter{}, {levels[0], levels[1]});
    EXPECT_TRUE(body.isEmpty());
    WriteDelvanTableBody(body, meas, DelvanReportFilter{}, levels);
    // The nine spanned columns are the default columns of the filter.
    EXPECT_TRUE(body.startsWith(QStringLiteral("<tr><td colspan=\"9\">&nbsp;</td></tr><tr><td><b>")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("\n</tr>")));
}

// The same cells and readings over the page fixture, which can show and print a report.
class DelvanPageTest : public DelvanPlant<ReportPageTest> {};

TEST_F(DelvanPageTest, ReadingsOnTheirPage) {
    const QString html = Report(DelvanReportFilter{}.columns);
    const QJsonArray rows = DelvanRows(html);
    ASSERT_EQ(rows.size(), 9);
    // Row 3 is the first reading, with one cell for each of the nine default columns.
    EXPECT_EQ(rows[3].toArray().size(), 9);
    // Needed for the tab title alone; the page itself comes from Report().
    CPureDelvanReport report;
    EXPECT_TRUE(ShowAndPrint(html, QStringLiteral("delvan"), report.GetTabTitle(Tabs())));
}

} // namespace
