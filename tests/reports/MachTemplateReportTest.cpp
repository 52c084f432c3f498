// The machine template sheets of P1 and P2 with templates and cell names set by the test:
// the column order, the values against the stored ones, the empty places and the escaping.
#include "ReportShowcase.h"
#include "ScalarReportSupport.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/tree/MachineReport.h"
#include "reports/HTMLReport.h"

namespace {

using namespace reports_test;

// Prepares two pumps so that the order in which cell names are met differs from the order of
// columns the report must give. Both pumps also get a template, without which a machine has no
// sheet.
class MachTemplateReportTest : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        // Met in this order: Bearing 1 on P1's first point, ISO RMS on its second, then
        // TEMPERATURE on P2 and a lower-case "iso rms" after them.
        Rename({"Pump station", "Pump P1", "Motor NDE H"}, "Overall velocity", "Bearing 1");
        Rename({"Pump station", "Pump P1", "Motor DE H"}, "Overall velocity", "ISO RMS");
        // Renaming changes the name and leaves the unit, so this envelope value appears later
        // under "TEMPERATURE [g]": the column is chosen by name.
        Rename({"Pump station", "Pump P2", "Motor DE H"}, "Envelope overall", "TEMPERATURE");
        Rename({"Pump station", "Pump P2", "Pump DE V"}, "Overall velocity", "iso rms");
        // Customer and company hold &, < and >, so the sheets show whether template texts are
        // escaped.
        for (CBranch* machine : {P1(), P2()}) {
            MachineReport report;
            report.m_Customer = QStringLiteral("A&B <C>");
            report.m_Company = QStringLiteral("Orvex <service>");
            ASSERT_TRUE(machine->SetMachineReportJson(report.ToJsonText()));
        }
    }
    // Renames each cell of the point whose name equals from, with upper and lower case told apart;
    // other cells stay as they are. The point must exist, as the result of Item is used directly.
    void Rename(std::initializer_list<QString> point, const QString& from, const QString& to) {
        std::vector<CDataCell*> cells;
        Item(point)->CollectCells(cells);
        for (CDataCell* cell : cells)
            if (cell->GetName() == from)
                cell->SetName(to);
    }
    CBranch* P1() const { return Branch({"Pump station", "Pump P1"}); }
    CBranch* P2() const { return Branch({"Pump station", "Pump P2"}); }
    QString Generate(std::vector<I_TreeItem*> items) {
        CMachTemplateReport report;
        report.SetItems(items);
        QString html;
        EXPECT_TRUE(report.Generate(html));
        return html;
    }
    // Cuts the unit off a column heading: "ISO RMS [mm/s]" gives "ISO RMS". A heading without " ["
    // comes back whole.
    static QString Key(const QString& header) { return header.section(QStringLiteral(" ["), 0, 0); }
};

TEST_F(MachTemplateReportTest, StandardColumnsFirstThenTheOthersAsMet) {
    const QString html = Generate({P1(), P2()});
    const QJsonObject parsed = ParseReport(html);
    const QJsonArray tables = parsed.value("tables").toArray();
    // One table for each machine; the columns are checked on the first, which is P1's.
    ASSERT_EQ(tables.size(), 2);
    const QStringList header = CellTexts(TableRows(parsed, 0)[0].toArray());
    ASSERT_GE(header.size(), 5);
    // The corner above the point names is empty.
    EXPECT_EQ(header[0], QString());
    // Bearing 1 was met first and TEMPERATURE only on P2, yet the two standard names lead. P1's
    // table has the TEMPERATURE column too, so the columns are gathered over both machines.
    EXPECT_EQ(header[1], QStringLiteral("ISO RMS [mm/s]"));
    EXPECT_EQ(header[2], QStringLiteral("TEMPERATURE [g]"));
    EXPECT_EQ(header[3], QStringLiteral("Bearing 1 [mm/s]"));
    // The corner is dropped, so keys[c - 1] belongs to column c of a row.
    QStringList keys;
    for (const QString& h : header.mid(1))
        keys << Key(h);
    // Column names are matched with their case: "iso rms" is a column apart from "ISO RMS" and
    // comes among the later ones. A missing name would give -1 and fail this check as well.
    EXPECT_TRUE(keys.indexOf(QStringLiteral("iso rms")) > 3);
    for (const char* other : {"Velocity spectrum", "Speed", "Bearing temperature", "Acceleration waveform"})
        EXPECT_FALSE(keys.contains(QLatin1String(other))) << other;
    // removeDuplicates returns how many entries it took out, so 0 means that each name has one
    // column.
    EXPECT_EQ(keys.removeDuplicates(), 0);

    // P1's rows: the first stored value of each cell, the grey place where the point has none.
    const QJsonArray rows = TableRows(parsed, 0);
    std::vector<CBranch*> points;
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        // A point lacking some cells still fills the whole width, which keeps its values under the
        // right headings.
        ASSERT_EQ(row.size(), header.size());
        // The point is found by the text in the row's first cell, so the check does not depend on
        // the order of the rows.
        I_DB_TreeItem* point = Item({"Pump station", "Pump P1", Field(row[0], "text")});
        ASSERT_NE(point, nullptr) << Field(row[0], "text").toStdString();
        for (int c = 1; c < header.size(); ++c) {
            CDataCell* cell = nullptr;
            std::vector<CDataCell*> cells;
            point->CollectCells(cells);
            // The first cell of that name wins if a point has several, and the comparison tells
            // upper from lower case.
            for (CDataCell* candidate : cells)
                if (!cell && candidate->GetName() == keys[c - 1])
                    cell = candidate;
            if (!cell) {
                EXPECT_EQ(Field(row[c], "bgcolor"), QStringLiteral("lightgray"));
                // The page holds "&nbsp", which the parser gives back as the no-break space
                // U+00A0.
                EXPECT_EQ(Field(row[c], "text"), QStringLiteral("\u00A0"));
                continue;
            }
            const StoredValues stored = ReadStored(cell);
            ASSERT_FALSE(stored.values.empty());
            EXPECT_EQ(Field(row[c], "text"), FormatReportValue(stored.values.front(), g_UserGlobalSettings.ValPrec))
                << keys[c - 1].toStdString();
        }
    }
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"right\" bgcolor=\"lightgray\">&nbsp</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=right>")));
    // The heading without the root, the customer and the company as written.
    const QJsonArray headings = parsed.value("headings").toArray();
    // Sheets come in the order of the items, so the first heading belongs to P1.
    EXPECT_EQ(headings[0].toObject().value("text").toString(), QStringLiteral("Pump station\\Pump P1"));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Customer : A&amp;B &lt;C&gt;</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Company : Orvex &lt;service&gt;</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Signed by</b><br />.........")));
}

TEST_F(MachTemplateReportTest, CellWithoutValuesShowsADash) {
    // A cell that exists but was given no values. This differs from a point without such a cell:
    // the first shows a dash, the second the grey place.
    auto* empty = new GivenValuesCell(m_db.get(), Item({"Pump station", "Pump P2", "Pump NDE H"}));
    empty->SetName(QStringLiteral("ISO RMS"));
    Item({"Pump station", "Pump P2", "Pump NDE H"})->InsertChildSorted(empty);
    const QJsonObject parsed = ParseReport(Generate({P2()}));
    const QJsonArray rows = TableRows(parsed, 0);
    // Without this flag the test would pass even if the point had no row, because the comparison
    // in the loop would not be reached.
    bool found = false;
    for (int r = 1; r < rows.size(); ++r)
        if (Field(rows[r].toArray()[0], "text") == QStringLiteral("Pump NDE H")) {
            found = true;
            // Column 1 holds ISO RMS, since that standard name leads the columns.
            EXPECT_EQ(Field(rows[r].toArray()[1], "text"), QStringLiteral("-"));
        }
    EXPECT_TRUE(found);
}

TEST_F(MachTemplateReportTest, UnreadableTemplateWritesNothingAndNamesJoin) {
    // Broken JSON costs P1 its sheet only: Generate still returns true, as the helper checks, and
    // P2's table is the one that remains.
    ASSERT_TRUE(P1()->SetMachineReportJson(QStringLiteral("{ not a template")));
    const QString html = Generate({P1(), P2()});
    EXPECT_EQ(ParseReport(html).value("tables").toArray().size(), 1);
    EXPECT_FALSE(html.contains(QStringLiteral("Pump P1")));
    CMachTemplateReport report;
    report.SetItems({P1(), P2()});
    // The names come from the items set, joined by a blank, and not from the templates, so P1 is
    // named here even though its template cannot be read.
    EXPECT_EQ(report.GetMachineNames(), QStringLiteral("Pump P1 Pump P2"));
}

TEST_F(MachTemplateReportTest, ShowsAndPrintsTheSheets) {
    const QString html = Generate({P1(), P2()});
    const ShownReport shown = ShowReport(m_db.get(), html, QStringLiteral("machine-template"),
                                         [](const QImage&) { return true; });
    ASSERT_FALSE(shown.sheets.empty());
    EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("Pump P1")));
    // On the printed sheet the escaped characters are back as the customer wrote them.
    EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("A&B <C>")));
}

} // namespace
