// The date-time and measurement-time widgets on a page window that finds the cells of a real
// database file by id.
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/widgets/DvTimeWidgets.h"

#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "tests/core/LocaleTestSupport.h"
#include "tests/dataviewer/DvTestPage.h"
#include "tests/model/CellTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using dvtest::CellPage;

// Each test gets a fresh database file with one measured cell and one that never was. The cells
// hang from a point branch stored in that file, and `Build` puts a widget on a page that finds
// them by id. A test's page is a local, so its widgets are gone before the fixture's cells and
// database are.
class DvTimeWidgets : public ::testing::Test {
protected:
    // The steps depend on each other: the schema precedes the branch, and the branch is stored
    // before the cells under it. A failed ASSERT here skips the test's body, but `TearDown` still
    // runs and takes the pause function back out.
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        ASSERT_TRUE(m_Db.Create(m_Dir.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        m_Point = new CBranch(nullptr, m_Root.get(), BRANCH_POINT_1D);
        m_Root->InsertChildSorted(m_Point);
        ASSERT_TRUE(m_Db.StoreBranch(m_Point));
        m_Measured = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
        m_Never = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
        // Stored, so that the file keeps when their data last changed.
        ASSERT_TRUE(m_Db.AddCell(m_Measured.get()));
        ASSERT_TRUE(m_Db.AddCell(m_Never.get()));
        ASSERT_TRUE(m_Db.WriteCellModified(m_Measured.get(), MsToSystemTime(1.7e12)));
        // Zeroed first, so seconds and milliseconds stay 0: the expected texts end in 14:05:00,
        // and `m_Day` is a whole number that a double holds exactly, which lets the tests compare
        // it with EXPECT_EQ.
        SYSTEMTIME day{};
        day.wYear = 2026;
        day.wMonth = 11;
        day.wDay = 30;
        day.wHour = 14;
        day.wMinute = 5;
        m_Day = SystemTimeToMs(day);
        // Only this cell gets a measurement time; `m_Never` stays without one.
        m_Measured->SetLastMeasuredIfNewer(day);
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }

    // Returns null if the page's element is of another class. The page owns the widget, so the
    // pointer is good only while that page lives and isn't built again.
    DVGraphMeasTime* Build(CellPage& page, const std::string& json) {
        page.cells = {{3, m_Measured.get()}, {4, m_Never.get()}};
        EXPECT_TRUE(page.Build(json)) << json;
        page.show();
        auto* widget = dynamic_cast<DVGraphMeasTime*>(page.root.get());
        if (widget)
            widget->Refresh();
        return widget;
    }

    // Members are destroyed from the last to the first: cells, branch tree, database, then the
    // sink the database points to, and the folder holding its file last. Keep this order.
    testsupport::TempFolder m_Dir;
    celltest::SinkLines m_Sink;
    DB_SQLite m_Db{QStringLiteral("Test"), &m_Sink};
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    CBranch* m_Point = nullptr;
    std::unique_ptr<CDataCellWideband> m_Measured;
    std::unique_ptr<CDataCellWideband> m_Never;
    double m_Day = 0;
};

TEST_F(DvTimeWidgets, TheNewestMeasurementOfTheCells) {
    CellPage page;
    // Cell 4 has no measurement and must not hide the time of cell 3.
    DVGraphMeasTime* widget = Build(page, R"js({"class": "graph_meas_time", "cell_id": [3, 4], "text": "Pump"})js");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetKindCode(), 4);
    EXPECT_EQ(widget->GetNewestTime(), m_Day);
    EXPECT_EQ(widget->GetShownText(), QStringLiteral("Pump\n") + FormatMsTime(m_Day, false));
    dvtest::SaveArtefact(widget, QStringLiteral("meas-time-widget"));

    // No cells: a single number, an unknown id, none at all.
    for (const char* json : {R"js({"class": "graph_meas_time", "cell_id": 3})js",
                             R"js({"class": "graph_meas_time", "cell_id": [99]})js",
                             R"js({"class": "graph_meas_time"})js"}) {
        // The map still holds ids 3 and 4, so the bare 3 yields nothing because it is not in a
        // list, while 99 is a list whose lookup returns null.
        CellPage other;
        DVGraphMeasTime* none = Build(other, json);
        ASSERT_NE(none, nullptr) << json;
        EXPECT_EQ(none->GetShownText(), QStringLiteral("-")) << json;
    }
}

TEST_F(DvTimeWidgets, TheTimeFollowsTheRegionalSettingsOfTheMoment) {
    CellPage page;
    DVGraphMeasTime* widget =
        Build(page, R"js({"class": "graph_meas_time", "cell_id": [3], "text": "Pump"})js");
    ASSERT_NE(widget, nullptr);
    // The same time shown again after the settings changed, as a widget repainted without a refresh.
    RegionalSettings iso = GermanSettings();
    // Only the date part differs between the cases; 14:05:00 stays as it is.
    iso.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    const std::pair<RegionalSettings, QString> cases[] = {
        {GermanSettings(), QStringLiteral("Pump\n30.11.2026 14:05:00")},
        {iso, QStringLiteral("Pump\n2026-11-30 14:05:00")},
        {GermanSettings(), QStringLiteral("Pump\n30.11.2026 14:05:00")},
    };
    // Going back to the first settings in the third case catches a text kept from either earlier
    // case; the repeated call checks that asking again under unchanged settings gives the same
    // answer.
    for (const auto& [settings, expected] : cases) {
        ScopedRegionalSettings scoped(settings);
        EXPECT_EQ(widget->GetShownText(), expected);
        EXPECT_EQ(widget->GetShownText(), expected);
    }
}

TEST_F(DvTimeWidgets, RealTimeWithoutLiveReadingShowsNothing) {
    // Must come before `Build`, which already refreshes the widget.
    m_Db.SetLiveSuspended(true);
    CellPage page;
    DVGraphMeasTime* widget =
        Build(page, R"js({"class": "graph_meas_time", "cell_id": [3], "data_source": "real_time"})js");
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(m_Db.AreUnitsStarted());
    // The cell does have a measurement time, `m_Day`, but in real-time mode it is not used as a
    // substitute.
    EXPECT_EQ(widget->GetShownText(), QStringLiteral("-"));
}

TEST_F(DvTimeWidgets, TheDateTimeFollowsEveryRefresh) {
    dvtest::TestPage page(240, 80);
    ASSERT_TRUE(page.Build(R"js({"class": "graph_date_time", "text": "Now"})js"));
    page.show();
    auto* widget = dynamic_cast<DVGraphDateTime*>(page.root.get());
    ASSERT_NE(widget, nullptr);
    widget->Refresh();
    const QString first = widget->GetShownText();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Now\n"))) << first.toStdString();
    EXPECT_EQ(first.count(u'\n'), 1);
    dvtest::SaveArtefact(widget, QStringLiteral("date-time-widget"));
    // The clock's next second shows at the next refresh.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The predicate runs repeatedly until it holds or 5 seconds pass, so each poll has to
            // refresh.
            widget->Refresh();
            return widget->GetShownText() != first;
        },
        5000));
}

} // namespace
