// The value widgets' data on a page window that finds the cells of a real database file by
// id: which cells become items, the reloads from the stored values and their data states.
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/widgets/DvValueWidgets.h"

#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "tests/dataviewer/DvTestPage.h"
#include "tests/model/CellTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using dvtest::CellPage;

class DvValueData : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        ASSERT_TRUE(m_Db.Create(m_Dir.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        m_Point = new CBranch(nullptr, m_Root.get(), BRANCH_POINT_1D);
        m_Root->InsertChildSorted(m_Point);
        ASSERT_TRUE(m_Db.StoreBranch(m_Point));
        m_Wide = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
        m_Spec = std::make_unique<CDataCellSpec>(&m_Db, m_Point);
        ASSERT_TRUE(m_Db.AddCell(m_Wide.get()));
        ASSERT_TRUE(m_Db.AddCell(m_Spec.get()));
        m_Page.cells = {{12, m_Wide.get()}, {14, m_Spec.get()}};
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }

    template <class Widget> Widget* Build(const std::string& json) {
        Json::Value v;
        EXPECT_TRUE(JsonParseUtf8(json, &v)) << json;
        auto* widget = new Widget(&m_Page, DvPlacement{});
        m_Page.root.reset(widget);
        EXPECT_TRUE(widget->ReadJson(v)) << json;
        return widget;
    }
    void Store(double ms, double value) {
        MeasValue m{};
        InitMeasValue(m);
        SetMeasValueType(m, 1);
        SetRecordTimeMs(m, ms);
        SetMeasValueMain(m, value);
        std::vector<MeasValue> values{m};
        ASSERT_TRUE(m_Wide->StoreStaticValues(values, nullptr, 0, 100));
    }

    testsupport::TempFolder m_Dir;
    celltest::SinkLines m_Sink;
    DB_SQLite m_Db{QStringLiteral("Test"), &m_Sink};
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    CBranch* m_Point = nullptr;
    std::unique_ptr<CDataCellWideband> m_Wide;
    std::unique_ptr<CDataCellSpec> m_Spec;
    CellPage m_Page;
};

TEST_F(DvValueData, TheListFormTakesTheStaticCellsOfItsIds) {
    struct Case {
        const char* ids;
        size_t items;
    };
    for (const Case& c : {Case{"[12, 99, 14]", 1}, Case{"12", 1}, Case{"\"12\"", 0}, Case{"[12, \"14\"]", 0},
                          Case{"[]", 0}}) {
        SCOPED_TRACE(c.ids);
        DVGraphValue* widget =
            Build<DVGraphValue>(std::string(R"({"class": "graph_value", "text": "Fan", "cell_id": )") + c.ids + "}");
        ASSERT_EQ(widget->GetItems().size(), c.items);
        EXPECT_EQ(widget->GetText(), QStringLiteral("Fan"));
        EXPECT_EQ(widget->GetKindCode(), 4);
        if (c.items) {
            const DVValueItem& item = widget->GetItems()[0];
            EXPECT_EQ(item.cell, m_Wide.get());
            EXPECT_EQ(item.value, DBL_MAX);
            EXPECT_EQ(item.color, -1);
            EXPECT_FALSE(k220::UnitsDiffer(item.unit, DVIGraph::GetCellUnit(m_Wide.get(), 1)));
            EXPECT_EQ(item.detection, DVIGraph::GetStaticCellDetect(m_Wide.get(), 1));
        }
    }
}

TEST_F(DvValueData, AOneValueWidgetWithoutACellIsASourceErrorThenEmpty) {
    for (const char* id : {"99", "14", "\"12\""}) {
        SCOPED_TRACE(id);
        DVGraphOneValue* widget =
            Build<DVGraphOneValue>(std::string(R"({"class": "graph_one_value", "cell_id": )") + id + "}");
        ASSERT_EQ(widget->GetItems().size(), 1u);
        EXPECT_EQ(widget->GetItems()[0].cell, nullptr);
        EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_SOURCE_ERROR);
        EXPECT_EQ(widget->GetDataState(), DV_STATE_SOURCE_ERROR);
        widget->UpdateData(true);
        EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_EMPTY_SOURCE);
        EXPECT_EQ(widget->GetDataState(), DV_STATE_EMPTY_SOURCE);
    }
    EXPECT_EQ(Build<DVGraphAlarm>(R"({"class": "graph_alarm", "cell_id": 12})")->GetAlarmMode(), 2);
    EXPECT_EQ(Build<DVGraphAlarmText>(R"({"class": "graph_alarm_text", "cell_id": 12})")->GetAlarmMode(), 0);
}

TEST_F(DvValueData, TheNewestStoredValueWithinTheInterval) {
    const double now = GetLocalTimeMs();
    const double day = 86400000.0;
    // Nothing stored yet.
    DVGraphOneValue* widget = Build<DVGraphOneValue>(R"({"class": "graph_one_value", "cell_id": 12})");
    widget->UpdateData(true);
    EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_NO_DATA);
    EXPECT_EQ(widget->GetDataState(), DV_STATE_NO_DATA);

    Store(now - 3 * day, 1.0);
    Store(now - 2 * day, 4.25);
    widget->UpdateData(false); // the cell's data changed
    ASSERT_EQ(widget->GetItems()[0].state, DV_STATE_OK);
    EXPECT_EQ(widget->GetDataState(), DV_STATE_OK);
    EXPECT_DOUBLE_EQ(widget->GetItems()[0].value, 4.25);
    EXPECT_NEAR(widget->GetItems()[0].time, now - 2 * day, 1);
    EXPECT_GT(widget->GetDataTime(), -DBL_MAX);
    // With alarm mode 0 and neither alarm style, the zone is not evaluated.
    EXPECT_EQ(widget->GetItems()[0].color, -1);
    EXPECT_EQ(widget->GetItems()[0].severity, 0);

    // A relative one-day interval leaves the value two days old out.
    widget = Build<DVGraphOneValue>(R"({"class": "graph_one_value", "cell_id": 12, "time_interval": "1da"})");
    widget->UpdateData(true);
    EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_NO_DATA);
    EXPECT_EQ(widget->GetItems()[0].value, DBL_MAX);
    // A three-day one takes it.
    widget = Build<DVGraphOneValue>(R"({"class": "graph_one_value", "cell_id": 12, "time_interval": "3da"})");
    widget->UpdateData(true);
    EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_OK);
    EXPECT_DOUBLE_EQ(widget->GetItems()[0].value, 4.25);

    // The list's state is that of its last failed item.
    auto* list = Build<DVGraphValue>(R"({"class": "graph_value", "cell_id": [12, 12]})");
    list->UpdateData(true);
    EXPECT_EQ(list->GetDataState(), DV_STATE_OK);
    auto* none = Build<DVGraphValue>(R"({"class": "graph_value", "cell_id": []})");
    none->UpdateData(true);
    EXPECT_EQ(none->GetDataState(), DV_STATE_OK);
}

} // namespace
