// The trends in real-time mode on cells of a real file under points of fake units: the trend's
// window, its values appended only when newer, the semi-automatic scale; the order trend's
// records arriving through the posted notification, kept in the window of its interval.
#include "tests/database/OnlineUnitSupport.h"

#include "core/ProgramTime.h"
#include "dataviewer/trends/DvGraphOrdTrend.h"
#include "dataviewer/trends/DvGraphTrend.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "support/WaitFor.h"
#include "tests/dataviewer/DvTestPage.h"

#include <atomic>
#include <cstring>
#include <thread>

using namespace dbtest;

namespace {

// The program clock held by the test while it lives, moved on only by the test.
struct TestClock {
    static inline std::atomic<double> s_Now{0};
    struct Ref {
        Ref& operator=(double ms) {
            s_Now = ms;
            return *this;
        }
        Ref& operator+=(double ms) {
            s_Now = s_Now + ms;
            return *this;
        }
        operator double() const { return s_Now; }
    } now;
    TestClock() {
        s_Now = GetLocalTimeMs();
        platform::SetLocalTimeSource([](SYSTEMTIME& st) { st = MsToSystemTime(s_Now); });
    }
    ~TestClock() { platform::SetLocalTimeSource(nullptr); }
};

class DvTrendLive : public OnlineUnitFileTest {
protected:
    void SetUp() override {
        OnlineUnitFileTest::SetUp();
        MakeFile(
            {{QStringLiteral("A"), kFakeUnitType, 1, 1, 0}, {QStringLiteral("B"), kFakeUnitType, 1, 1, 0}});
        a = CellOf(QStringLiteral("A"));
        b = CellOf(QStringLiteral("B"));
        ASSERT_TRUE(a && b);
        page.resize(500, 300);
        page.cells = {{1, a}, {2, b}};
        // Started once here: starting clears the results the units hold.
        m_Db->ResetLiveBuffersOnce();
        ASSERT_TRUE(m_Db->AreUnitsStarted());
    }
    // The widgets go first: their outstanding requests are removed from the database's cells.
    void TearDown() override {
        page.root.reset();
        OnlineUnitFileTest::TearDown();
    }
    static MeasValue Value(double ms, double v) {
        MeasValue m{};
        InitMeasValue(m);
        SetMeasValueType(m, 1);
        SetRecordTimeMs(m, ms);
        SetMeasValueMain(m, v);
        return m;
    }
    // Built and read once.
    template <class Widget> Widget* Build(const std::string& element) {
        EXPECT_TRUE(page.Build(element)) << element;
        auto* w = dynamic_cast<Widget*>(page.root.get());
        if (w)
            w->UpdateData(true);
        EXPECT_TRUE(m_Db->AreUnitsStarted());
        return w;
    }
    // An order-analysis cell under the unit's point.
    CDataCellOrder* AddOrderCell(CDataCell* beside) {
        auto* point = dynamic_cast<CBranch*>(beside->GetParentItem());
        auto* cell = new CDataCellOrder(m_Db.get(), point);
        point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        cell->SetUnit(k220::UnitMmPerS);
        return cell;
    }
    // The unit's order record for the cell, delivered on a thread of its own as a unit does.
    void DeliverRecord(CDataCell* cell, double ms, float amplitude) {
        const OrderLineSample items[2] = {{amplitude, 45, 0, 0, 1.0f, 0}, {amplitude / 2, 90, 0, 0, 2.0f, 0}};
        DynRecordHeader hdr{};
        hdr.Time = MsToFileTime(ms);
        hdr.ItemCount = 2;
        hdr.Speed = 25;
        bool stored = false;
        std::thread unit([&] {
            stored =
                m_Db->SetCellMeasureNowRecord(cell, 5, hdr, k220::UnitMmPerS,
                                              reinterpret_cast<const uint8_t*>(items), int32_t(sizeof items));
        });
        unit.join();
        EXPECT_TRUE(stored);
    }
    static size_t Count(const DVGraphOrdTrend* w, size_t series = 0) {
        return w->GetSeries()[series].values.empty() ? 0 : w->GetSeries()[series].values[0].size();
    }

    CDataCell* a = nullptr;
    CDataCell* b = nullptr;
    dvtest::CellPage page;
};

TEST_F(DvTrendLive, TheWindowDropsOldValuesAndAValueOfTheSameTimeIsNotAppended) {
    TestClock clock;
    auto* w = Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [1],
        "graph_prop": {"data_source": "real_time", "time_interval": "1m", "scale_mode": "auto"}})J");
    ASSERT_NE(w, nullptr);
    const double t0 = clock.now;
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 5, Value(t0 - 59000, 2.0), a->GetUnit()));
    w->UpdateData(true);
    ASSERT_EQ(w->GetSeries()[0].values.size(), 1u);
    EXPECT_EQ(w->GetDataState(), DV_STATE_OK);
    EXPECT_EQ(w->GetValueAxes().GetCount(), 1);
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 5, Value(t0 - 59000, 2.5), a->GetUnit()));
    w->UpdateData(true);
    EXPECT_EQ(w->GetSeries()[0].values.size(), 1u); // the same time again
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 5, Value(t0 - 30000, 3.0), a->GetUnit()));
    w->UpdateData(true);
    EXPECT_EQ(w->GetSeries()[0].values.size(), 2u);
    // Two seconds on, the first value is 61 s old: it leaves at the next refresh.
    clock.now = t0 + 2000;
    w->UpdateData(true);
    ASSERT_EQ(w->GetSeries()[0].values.size(), 1u);
    EXPECT_DOUBLE_EQ(GetRecordTimeMs(w->GetSeries()[0].values[0]), t0 - 30000);
    EXPECT_NEAR(w->GetTimeAxis().from, t0 - 30000, 1);

    // Seconds are a window live: 30 s keep a value 20 s old, not one 40 s old.
    w = Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [1],
        "graph_prop": {"data_source": "real_time", "time_interval": "30s"}})J");
    EXPECT_TRUE(w->GetSeries()[0].values.empty()); // the held value is 32 s old
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 5, Value(clock.now - 20000, 1.0), a->GetUnit()));
    w->UpdateData(true);
    EXPECT_EQ(w->GetSeries()[0].values.size(), 1u);
    clock.now += 11000;
    w->UpdateData(true);
    EXPECT_TRUE(w->GetSeries()[0].values.empty());
}

TEST_F(DvTrendLive, TheSemiScaleRoundsToTheStep) {
    TestClock clock;
    struct Case {
        double value;
        double to;
    };
    for (const Case& c : {Case{12.3, 10}, Case{13, 15}, Case{8, 10}}) {
        SCOPED_TRACE(c.value);
        clock.now += 1000;
        ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 5, Value(clock.now - 100, c.value), a->GetUnit()));
        auto* w = Build<DVGraphTrend>(
            R"J({"class": "graph_trend", "cell_id": [1], "scale": {"min": 0, "max": 10, "step": 5},
            "graph_prop": {"data_source": "real_time", "time_interval": "1h", "scale_mode": "semi"}})J");
        ASSERT_EQ(w->GetSeries()[0].values.size(), 1u);
        UnitScale axis;
        ASSERT_TRUE(w->GetValueAxes().GetAt(0, axis));
        EXPECT_EQ(axis.scale.from, 0);
        EXPECT_DOUBLE_EQ(axis.scale.to, c.to);
    }
    // An ICP result is not appended, and the widget stays OK.
    clock.now += 1000;
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 3, Value(clock.now - 100, 2), a->GetUnit()));
    auto* w = Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [1],
        "graph_prop": {"data_source": "real_time", "time_interval": "1h"}})J");
    EXPECT_TRUE(w->GetSeries()[0].values.empty());
    EXPECT_EQ(w->GetDataState(), DV_STATE_OK);
}

TEST_F(DvTrendLive, OrderRecordsArriveThroughThePostedNotification) {
    CDataCellOrder* order = AddOrderCell(a);
    page.cells[5] = order;
    auto* w = Build<DVGraphOrdTrend>(R"J({"class": "graph_ord_trend", "cell_id": [5], "disp_ord": ["1", "2"],
        "graph_prop": {"data_source": "real_time"}})J");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsCellPending(order));
    const double now = GetLocalTimeMs();
    DeliverRecord(order, now - 5000, 2);
    EXPECT_EQ(Count(w), 0u); // not on the unit's thread
    ASSERT_WITHIN_MS(5000, Count(w) == 1);
    EXPECT_EQ(w->GetSeries()[0].values[1].size(), 1u);
    // Without the anchoring flag only the newest record stays.
    w->UpdateData(true);
    DeliverRecord(order, now - 2000, 3);
    ASSERT_WITHIN_MS(5000, Count(w) == 1 && GetRecordTimeMs(w->GetSeries()[0].values[0][0]) > now - 3000);
    EXPECT_NEAR(w->GetTimeAxis().from, now - 2000, 1);

    // Ten minutes anchored keep what falls within them.
    w = Build<DVGraphOrdTrend>(R"J({"class": "graph_ord_trend", "cell_id": [5], "disp_ord": ["1"],
        "graph_prop": {"data_source": "real_time", "time_interval": "10ma"}})J");
    for (double age : {20.0, 5.0, 1.0}) {
        if (!w->IsCellPending(order))
            w->UpdateData(true);
        ASSERT_TRUE(w->IsCellPending(order));
        DeliverRecord(order, now - age * 60000, float(age));
        ASSERT_WITHIN_MS(5000, !w->IsCellPending(order));
    }
    ASSERT_EQ(Count(w), 2u);
    EXPECT_NEAR(GetRecordTimeMs(w->GetSeries()[0].values[0][0]), now - 5 * 60000, 1);
}

TEST_F(DvTrendLive, TheAxesLeaveOutACellThatHasNotDelivered) {
    CDataCellOrder* first = AddOrderCell(a);
    CDataCellOrder* second = AddOrderCell(b);
    page.cells[5] = first;
    page.cells[6] = second;
    auto* w = Build<DVGraphOrdTrend>(R"J({"class": "graph_ord_trend", "cell_id": [5, 6], "disp_ord": ["1"],
        "graph_prop": {"data_source": "real_time", "time_interval": "1ha"}})J");
    const double now = GetLocalTimeMs();
    DeliverRecord(first, now - 60000, 4);
    ASSERT_WITHIN_MS(5000, Count(w, 0) == 1);
    EXPECT_EQ(Count(w, 1), 0u);
    EXPECT_NEAR(w->GetTimeAxis().from, now - 60000, 1);
    EXPECT_NEAR(w->GetTimeAxis().to, now - 60000, 1);
    EXPECT_EQ(w->GetAmplitudeAxis().from, 0);
    EXPECT_GE(w->GetAmplitudeAxis().to, 4 * 1.2);
    EXPECT_EQ(w->GetPhaseAxis().to, 360);
}

} // namespace
