// The order table and the bar table in real-time mode on cells of a real file under the point
// of a fake unit: the unit's results stored on a thread of their own as a unit stores them, the
// answers on the GUI thread, records too old or too short, and a table destroyed while its
// answer is on the way.
#include "tests/database/OnlineUnitSupport.h"

#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "dataviewer/tables/DvBarTable.h"
#include "dataviewer/tables/DvOrderTable.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "support/WaitFor.h"
#include "tests/dataviewer/DvTestPage.h"

#include <QCoreApplication>

#include <thread>
#include <vector>

using namespace dbtest;

namespace {

class DvTablesLive : public OnlineUnitFileTest {
protected:
    void SetUp() override {
        OnlineUnitFileTest::SetUp();
        MakeFile({{QStringLiteral("A"), kFakeUnitType, 1, 1, 0}});
        a = CellOf(QStringLiteral("A"));
        ASSERT_NE(a, nullptr);
        auto* point = dynamic_cast<CBranch*>(a->GetParent());
        ASSERT_NE(point, nullptr);
        order = CreateNewDataCell(CDataCellOrder::kDataType, m_Db.get(), point);
        order->SetUnit(k220::UnitMmPerS);
        point->InsertChildSorted(order);
        ASSERT_TRUE(m_Db->AddCell(order));
        page.cells = {{1, a}, {2, order}};
    }
    void TearDown() override {
        page.root.reset();
        OnlineUnitFileTest::TearDown();
    }
    // An order record of the unit, stored on a thread of its own.
    bool DeliverOrder(double ms, const std::vector<std::pair<float, float>>& items, int32_t state = 5,
                      int32_t cut = 0) {
        std::vector<OrderLineSample> lines;
        for (const auto& [o, amplitude] : items)
            lines.push_back({amplitude, 0, 0, 0, o, 0});
        DynRecordHeader h{};
        h.Time = MsToFileTime(ms);
        h.ItemCount = int32_t(lines.size());
        h.Speed = 25;
        const int32_t size = int32_t(lines.size() * sizeof(OrderLineSample)) - cut;
        bool stored = false;
        std::thread unit([&] {
            stored = m_Db->SetCellMeasureNowRecord(order, state, h, k220::UnitMmPerS,
                                                   reinterpret_cast<const uint8_t*>(lines.data()), size);
        });
        unit.join();
        return stored;
    }
    DVGraphOrdTbl* OpenOrderTable(const std::string& interval = "") {
        const std::string json =
            R"({"class": "graph_ord_tbl", "order": ["1", "2"], "row": [{"name": "C1", "cell_id": 2}],
            "scale": {"min": 0, "max": 10, "step": 2}, "graph_prop": {"data_source": "real_time")" +
            interval + "}}";
        EXPECT_TRUE(page.Build(json)) << json;
        auto* table = dynamic_cast<DVGraphOrdTbl*>(page.root.get());
        EXPECT_NE(table, nullptr);
        return table;
    }
    static void Serve() { QCoreApplication::sendPostedEvents(); }

    CDataCell* a = nullptr;
    CDataCell* order = nullptr;
    dvtest::CellPage page;
};

TEST_F(DvTablesLive, TheOrderTableWaitsForTheUnitsRecord) {
    DVGraphOrdTbl* table = OpenOrderTable();
    ASSERT_NE(table, nullptr);
    table->UpdateData(true);
    ASSERT_TRUE(m_Db->AreUnitsStarted());
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_WAITING_REAL_TIME);
    EXPECT_TRUE(table->IsCellPending(order));
    EXPECT_TRUE(order->HasMeasureNowListeners());
    // A second refresh while the request is out asks nothing more.
    table->UpdateData(true);
    EXPECT_EQ(table->GetRequestCount(), 1u);

    ASSERT_TRUE(DeliverOrder(GetLocalTimeMs() - 1000, {{1.0f, 4.5f}, {2.0f, 1.5f}, {3.0f, 0.5f}}));
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_WAITING_REAL_TIME); // not on the unit's thread
    EXPECT_WITHIN_MS(5000, table->GetRows()[0].state == DV_STATE_OK);
    EXPECT_EQ(table->GetRows()[0].values, (std::vector<double>{4.5, 1.5}));
    EXPECT_FALSE(order->HasMeasureNowListeners());
    EXPECT_EQ(table->GetCellText(0, DVGraphTable::kValueColumn), table->FormatNumber(4.5));
    page.resize(400, 120);
    page.show();
    dvtest::SaveArtefact(&page, QStringLiteral("order-table-live"));

    // The next request keeps the last values while it waits; an ICP result of a record is shown.
    table->UpdateData(true);
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_OK);
    ASSERT_TRUE(DeliverOrder(GetLocalTimeMs() - 1000, {{1.0f, 2.0f}}, 3));
    EXPECT_WITHIN_MS(5000, table->GetRows()[0].values == (std::vector<double>{2.0, DBL_MAX}));
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_OK);
    // A result whose payload holds fewer items than its header is refused by the reader.
    table->UpdateData(true);
    ASSERT_TRUE(DeliverOrder(GetLocalTimeMs() - 1000, {{1.0f, 2.0f}, {2.0f, 3.0f}}, 5, 1));
    EXPECT_WITHIN_MS(5000, table->GetRows()[0].state == DV_STATE_READING_FAILED);
    EXPECT_TRUE(table->GetRows()[0].values.empty());
    // Another online state without a record.
    table->UpdateData(true);
    m_Db->SetCellMeasureNowState(order, 1, QStringLiteral("busy"), k220::UnitMmPerS);
    EXPECT_WITHIN_MS(5000, table->GetRows()[0].state == OnlineCodeToDataState(1));
}

TEST_F(DvTablesLive, ALiveRecordOlderThanTheSpanLessAMinuteIsNoData) {
    DVGraphOrdTbl* table = OpenOrderTable(R"(, "time_interval": "1ha")");
    ASSERT_NE(table, nullptr);
    for (const auto& [minutes, state] : {std::pair{58.0, DV_STATE_OK}, std::pair{60.0, DV_STATE_NO_DATA}}) {
        SCOPED_TRACE(minutes);
        table->UpdateData(true);
        ASSERT_TRUE(table->IsCellPending(order));
        ASSERT_TRUE(DeliverOrder(GetLocalTimeMs() - minutes * 60000, {{1.0f, 4.5f}}));
        EXPECT_WITHIN_MS(5000, !table->IsCellPending(order));
        Serve();
        EXPECT_EQ(table->GetRows()[0].state, state);
    }
}

TEST_F(DvTablesLive, ATableDestroyedWhileItsAnswerIsOnTheWayIsNotTouched) {
    for (bool delivered : {false, true}) {
        SCOPED_TRACE(delivered ? "answer posted" : "no answer yet");
        DVGraphOrdTbl* table = OpenOrderTable();
        ASSERT_NE(table, nullptr);
        table->UpdateData(true);
        ASSERT_TRUE(order->HasMeasureNowListeners());
        if (delivered) {
            ASSERT_TRUE(DeliverOrder(GetLocalTimeMs() - 1000, {{1.0f, 4.5f}}));
        }
        // The tab reloaded: its elements go before the posted answer is served.
        page.root.reset();
        EXPECT_FALSE(order->HasMeasureNowListeners());
        Serve();
        ASSERT_TRUE(DeliverOrder(GetLocalTimeMs() - 1000, {{1.0f, 5.5f}}));
        Serve();
    }
}

TEST_F(DvTablesLive, TheBarTableStartsTheLiveBuffersThenMeasures) {
    ASSERT_TRUE(page.Build(
        R"({"class": "graph_bar_tbl", "row": [{"name": "A", "cell_id": 1}, {"name": "O", "cell_id": 2}],
        "scale": {"min": 0, "max": 10, "step": 2}, "graph_prop": {"data_source": "real_time"}})"));
    auto* table = dynamic_cast<DVGraphBarTbl*>(page.root.get());
    ASSERT_NE(table, nullptr);
    ASSERT_FALSE(m_Db->AreUnitsStarted());
    table->UpdateData(true);
    EXPECT_TRUE(m_Db->AreUnitsStarted());
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_UNKNOWN_ERROR);
    EXPECT_EQ(table->GetRows()[1].state, DV_STATE_SOURCE_ERROR); // the order cell is not static
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 5, Value(GetLocalTimeMs() - 1000, 3.25), a->GetUnit()));
    table->UpdateData(true);
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_OK);
    EXPECT_DOUBLE_EQ(table->GetRows()[0].value, 3.25);
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 3, Value(GetLocalTimeMs() - 1000, 4.25), a->GetUnit()));
    table->UpdateData(true);
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_OK); // an ICP result shows its value
    EXPECT_DOUBLE_EQ(table->GetRows()[0].value, 4.25);
    // The unit cannot be reached: the reader refuses.
    Unit(QStringLiteral("A"))->connected = false;
    table->UpdateData(true);
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_READING_FAILED);
}

} // namespace
