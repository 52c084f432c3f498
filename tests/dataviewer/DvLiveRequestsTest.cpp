// The one-shot live requests on cells of a real file under points of fake units: refusals,
// the answer on the GUI thread once, replaced tickets, the throttle, and a widget destroyed
// while its answer is on the way.
#include "tests/database/OnlineUnitSupport.h"

#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "dataviewer/live/DvLiveRequests.h"
#include "dataviewer/widgets/DVIGraph.h"
#include "dataviewer/widgets/DvValueTable.h"
#include "dataviewer/widgets/DvValueWidgets.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "support/WaitFor.h"
#include "tests/dataviewer/DvTestPage.h"
#include "tests/model/CellTestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <thread>
#include <vector>

using namespace dbtest;

namespace {

// The Win32 style bits for a child window (0x40000000) and a visible one (0x10000000) together.
constexpr uint32_t kChildVisible = 0x50000000;

// A widget with both request parts, recording its answers and the thread they ran on.
class LiveProbe : public DVIGraph, public DVIDynDatReqst, public DVIDynDatMultiReqst {
public:
    // The window is created here because a request is refused as long as its widget has none, as
    // the Windowless case below shows. A probe can therefore ask for data as soon as it is
    // constructed.
    LiveProbe() : DVIGraph(nullptr, DvPlacement{}) { Create(nullptr, {0, 0, 40, 20}, kChildVisible, 0); }

    std::vector<uint64_t> dynAnswers;
    std::vector<CDataCell*> cellAnswers;
    // Both handlers set this with |=, so one answer on a wrong thread stays visible however many
    // correct ones follow.
    bool offGuiThread = false;
    // Runs inside OnCellDataReady, after the answer is recorded, so that a test can act on the
    // probe from within the handler. An empty function is skipped.
    std::function<void(CDataCell*)> onCell;

protected:
    int OnDynDataReady(uint64_t ticket) override {
        offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        dynAnswers.push_back(ticket);
        return 1;
    }
    void OnCellDataReady(CDataCell* cell) override {
        offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        cellAnswers.push_back(cell);
        if (onCell)
            onCell(cell);
    }
};

class DvLiveRequests : public OnlineUnitFileTest {
protected:
    void SetUp() override {
        OnlineUnitFileTest::SetUp();
        MakeFile(
            {{QStringLiteral("A"), kFakeUnitType, 1, 1, 0}, {QStringLiteral("B"), kFakeUnitType, 1, 1, 0}});
        a = CellOf(QStringLiteral("A"));
        b = CellOf(QStringLiteral("B"));
        bare = CellOf(QString());
        // A fatal failure in SetUp keeps the test body from running, so the tests use the three
        // cells without checking them for null.
        ASSERT_TRUE(a && b && bare);
        ASSERT_NE(m_Db->GetOnlineUnitManager(), nullptr);
        ASSERT_NE(Unit(QStringLiteral("A")), nullptr);
    }
    // The unit's result for the cell, delivered on a thread of its own as a unit does.
    void Deliver(CDataCell* cell, double value) {
        MeasValue v{};
        InitMeasValue(v);
        v.time = MsToFileTime(GetLocalTimeMs());
        v.value1 = value;
        bool stored = false;
        // The join makes the order certain: when Deliver returns, the result is stored and the
        // listeners have been notified, but this thread has not yet handled any event. Tests can
        // thus look at the state between delivery and answer. It also makes reading `stored` here
        // free of a race. The widgets below show code 5 as DV_STATE_OK and code 3 as
        // DV_STATE_ICP_ERROR.
        std::thread unit([&] { stored = m_Db->SetCellMeasureNowValue(cell, 5, v, m_Mm); });
        unit.join();
        EXPECT_TRUE(stored);
    }
    // Handles at once whatever is queued for this thread. It serves the checks that nothing more
    // arrives, where waiting for a condition would have nothing to wait for.
    static void Serve() { QCoreApplication::sendPostedEvents(); }

    CDataCell* a = nullptr;
    CDataCell* b = nullptr;
    CDataCell* bare = nullptr;
    const k220::PhysicalUnit m_Mm{36, 3, 4, {}, 0};
};

TEST_F(DvLiveRequests, RequestsThatCannotBeAnsweredAreRefusedAndLeaveNothing) {
    LiveProbe probe;
    struct Case {
        const char* name;
        CDataCell* cell;
    };
    for (const Case& c : {Case{"no cell", nullptr}, Case{"point without unit", bare}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(probe.RequestDynData(c.cell));
        EXPECT_FALSE(probe.IsPending());
        EXPECT_EQ(probe.GetTicket(), 0u);
        EXPECT_EQ(probe.GetRequestDb(), nullptr);
        // Even an age of 0 exceeds a limit of -1, so false can only mean that there is no request,
        // not that the request is still young.
        EXPECT_FALSE(probe.IsRequestOverdue(-1));
        EXPECT_FALSE(probe.RequestCellData(c.cell));
        EXPECT_EQ(probe.GetRequestCount(), 0u);
    }
    // A refusal must also leave the cell as it was: a listener left behind would be called by a
    // later delivery although nobody waits for it.
    EXPECT_FALSE(bare->HasMeasureNowListeners());
    // A disconnected unit takes no listener either.
    Unit(QStringLiteral("A"))->connected = false;
    EXPECT_FALSE(probe.RequestDynData(a));
    EXPECT_FALSE(probe.RequestCellData(a));
    EXPECT_FALSE(a->HasMeasureNowListeners());
    // Nor does a request part whose widget has no window yet.
    Unit(QStringLiteral("A"))->connected = true;
    class Windowless : public DVIGraph, public DVIDynDatReqst {
    public:
        Windowless() : DVIGraph(nullptr, DvPlacement{}) {}
    } windowless;
    // The unit is connected again by now, so the lack of a window is the one reason left for this
    // refusal.
    EXPECT_FALSE(windowless.RequestDynData(a));
    EXPECT_FALSE(a->HasMeasureNowListeners());
}

TEST_F(DvLiveRequests, ARequestIsAnsweredOnceByTheNextDeliveryOnTheGuiThread) {
    LiveProbe probe;
    EXPECT_FALSE(probe.IsRequestOverdue(-1)); // before any request
    // Taken before the request as a lower bound for its time. The check uses >= because both
    // readings may fall in the same millisecond.
    const double before = GetLocalTimeMs();
    ASSERT_TRUE(probe.RequestDynData(a));
    EXPECT_TRUE(probe.IsPending());
    EXPECT_EQ(probe.GetRequestDb(), m_Db.get());
    EXPECT_GE(probe.GetRequestTime(), before);
    EXPECT_TRUE(a->HasMeasureNowListeners());
    EXPECT_FALSE(probe.IsRequestOverdue(60000));
    // A limit of 0 is exceeded only when the clock has moved past the request time. Without this
    // wait the next check could run within the same millisecond and fail.
    ASSERT_WITHIN_MS(5000, GetLocalTimeMs() > probe.GetRequestTime());
    EXPECT_TRUE(probe.IsRequestOverdue(0));

    // The ticket has to be read before the answer is handled, because it goes back to 0 then.
    const uint64_t ticket = probe.GetTicket();
    Deliver(a, 4.5);
    EXPECT_TRUE(probe.dynAnswers.empty()); // not on the unit's thread
    // The listener goes with the delivery itself, before the GUI thread handles the answer. This
    // is what makes the request one-shot: a second result arriving in between finds nobody to
    // notify.
    EXPECT_FALSE(a->HasMeasureNowListeners());
    // This thread is the GUI thread, so the answer can only run while the wait lets events
    // through.
    EXPECT_WITHIN_MS(5000, probe.dynAnswers.size() == 1);
    EXPECT_EQ(probe.dynAnswers, std::vector<uint64_t>{ticket});
    EXPECT_FALSE(probe.offGuiThread);
    EXPECT_FALSE(probe.IsPending());
    EXPECT_EQ(probe.GetTicket(), 0u);
    EXPECT_EQ(probe.GetRequestDb(), nullptr);
    EXPECT_FALSE(probe.IsRequestOverdue(-1));
    // The next delivery finds no request.
    Deliver(a, 5.5);
    Serve();
    EXPECT_EQ(probe.dynAnswers.size(), 1u);

    // A second request replaces the ticket; the first one's answer no longer matches.
    ASSERT_TRUE(probe.RequestDynData(a));
    const uint64_t first = probe.GetTicket();
    // Unlike RequestCellData, which refuses a cell still waiting, RequestDynData accepts a new
    // request over a pending one and gives it a new ticket.
    ASSERT_TRUE(probe.RequestDynData(a));
    const uint64_t second = probe.GetTicket();
    EXPECT_NE(first, second);
    // Called directly to stand for a message that comes late. Neither the replaced ticket nor the
    // made-up one equals the current ticket, so the request stays pending and no answer is
    // recorded.
    probe.OnDynDataNotify(first);
    probe.OnDynDataNotify(UINT64_MAX);
    EXPECT_TRUE(probe.IsPending());
    EXPECT_EQ(probe.dynAnswers.size(), 1u);
    Deliver(a, 6.5);
    EXPECT_WITHIN_MS(5000, probe.dynAnswers.size() == 2);
    Serve();
    // One delivery gave one answer, under the second ticket. Serve runs first so that an answer
    // still queued for the replaced ticket would show up here.
    EXPECT_EQ(probe.dynAnswers, (std::vector<uint64_t>{ticket, second}));

    // Cancelled, nothing is left with the cell.
    ASSERT_TRUE(probe.RequestDynData(a));
    probe.CancelRequest();
    EXPECT_FALSE(probe.IsPending());
    EXPECT_FALSE(a->HasMeasureNowListeners());
}

TEST_F(DvLiveRequests, CellRequestsAreOnePerCellAndAnsweredCellByCell) {
    LiveProbe probe;
    ASSERT_TRUE(probe.RequestCellData(a));
    // The refusal leaves the first request in place: the count below is 2, one for each cell, and
    // not 3.
    EXPECT_FALSE(probe.RequestCellData(a)); // still waiting
    ASSERT_TRUE(probe.RequestCellData(b));
    EXPECT_EQ(probe.GetRequestCount(), 2u);
    EXPECT_TRUE(probe.IsCellPending(a));
    EXPECT_TRUE(probe.IsCellPending(b));
    EXPECT_FALSE(probe.IsCellPending(nullptr));
    EXPECT_FALSE(probe.IsCellPending(bare));

    // The handler may ask again for its cell while the list is held.
    bool again = false;
    // RequestCellData refuses a cell that is still waiting, so `again` becomes true only if the
    // answered request is taken off the list before the handler runs. The call also changes the
    // list from inside its own notification, which must neither block nor upset the walk.
    probe.onCell = [&](CDataCell* cell) { again = probe.RequestCellData(cell); };
    Deliver(b, 1);
    EXPECT_WITHIN_MS(5000, probe.cellAnswers.size() == 1);
    // Cell b is answered although a asked first: answers follow the deliveries, not the order of
    // the requests.
    EXPECT_EQ(probe.cellAnswers, std::vector<CDataCell*>{b});
    EXPECT_FALSE(probe.offGuiThread);
    EXPECT_TRUE(again);
    EXPECT_TRUE(probe.IsCellPending(a));
    // The pending request of b is the new one made by the handler; that of a is still the
    // original. Together they give the count of 2 below.
    EXPECT_TRUE(probe.IsCellPending(b));
    // The hook is taken off so that nothing after this point can add a request by itself.
    probe.onCell = nullptr;
    // An unknown ticket does nothing.
    probe.OnCellDataNotify(UINT64_MAX);
    EXPECT_EQ(probe.GetRequestCount(), 2u);

    probe.CancelAllRequests();
    EXPECT_EQ(probe.GetRequestCount(), 0u);
    EXPECT_FALSE(a->HasMeasureNowListeners());
    EXPECT_FALSE(b->HasMeasureNowListeners());
}

TEST_F(DvLiveRequests, AWidgetDestroyedWhileItsAnswerIsOnTheWayIsNotTouched) {
    for (bool delivered : {false, true}) {
        SCOPED_TRACE(delivered ? "answer posted" : "no answer yet");
        // Held by pointer so that the widget can end in the middle of the round while the cells
        // and the database live on.
        auto probe = std::make_unique<LiveProbe>();
        ASSERT_TRUE(probe->RequestDynData(a));
        ASSERT_TRUE(probe->RequestCellData(b));
        // Deliver does not let this thread handle events, so in the second round both answers are
        // still queued when the widget is destroyed.
        if (delivered) {
            Deliver(a, 1);
            Deliver(b, 2);
        }
        probe.reset();
        // In the first round nothing was delivered, so only the widget's end can have removed the
        // listeners. One left on a cell would point to a destroyed widget at the delivery below.
        EXPECT_FALSE(a->HasMeasureNowListeners());
        EXPECT_FALSE(b->HasMeasureNowListeners());
        // The late messages land nowhere; a delivery now finds no listener.
        Serve();
        Deliver(a, 3);
        Serve();
    }
}

TEST_F(DvLiveRequests, ARecordMeasuredWithAnIcpErrorIsHandedOutWithItsState) {
    using Reader = bool (I_Db::*)(CDataCell*, int32_t&, DynRecordHeader&, k220::PhysicalUnit&,
                                  std::vector<uint8_t>&, QString*);
    struct Case {
        const char* name;
        Reader reader;
        int32_t dataKind;
        int32_t count;
        int32_t bytes;
        bool ok;
        bool hasPhase;
    };
    // The sizes follow from the item counts: 3 orders in 63 bytes are 21 each, so 62 bytes are one
    // short and refused; 100 time signal items take 5 bytes each, 10 orbit items 9 and 4 phase
    // spectrum items 9. The last row has as many bytes as the phase spectrum and is refused for
    // its data kind.
    const Case cases[] = {
        {"order", &I_Db::GetMeasureNowOrder, 0, 3, 63, true, false},
        {"short order", &I_Db::GetMeasureNowOrder, 0, 3, 62, false, false},
        {"time signal", &I_Db::GetMeasureNowTimeSignal, 0, 100, 500, true, false},
        {"orbit", &I_Db::GetMeasureNowOrbit, 0, 10, 90, true, false},
        {"phase spectrum", &I_Db::GetMeasureNowPhaseSpectrum, 1, 4, 36, true, true},
        {"spectrum of no layout", &I_Db::GetMeasureNowSpectrum, 3, 4, 36, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynRecordHeader h{};
        h.Time = MsToFileTime(GetLocalTimeMs());
        h.DataKind = c.dataKind;
        h.ItemCount = c.count;
        std::vector<uint8_t> bytes(size_t(c.bytes));
        // Since 3 is odd, i * 3 taken modulo 256 does not repeat within 256 bytes (i = 85 gives
        // 255, i = 86 gives 2). A payload that is shifted or cut would therefore compare unequal.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 3);
        ASSERT_TRUE(m_Db->SetCellMeasureNowRecord(a, 3, h, m_Mm, bytes.data(), c.bytes));
        int32_t state = -1;
        DynRecordHeader hdr{};
        k220::PhysicalUnit unit{};
        // The outputs start with values no case expects, state -1 and two bytes of 9, so a reader
        // that leaves them untouched is noticed. A refused record must clear the payload as well.
        std::vector<uint8_t> payload(2, 9);
        EXPECT_EQ((m_Db.get()->*c.reader)(a, state, hdr, unit, payload, nullptr), c.ok);
        // The state is handed out even when the reader returns false for the record.
        EXPECT_EQ(state, 3);
        if (c.ok) {
            EXPECT_EQ(hdr.ItemCount, c.count);
            // For the phase spectrum only the length is checked, 4 items of 9 bytes making 36; the
            // other kinds must also come back byte for byte.
            EXPECT_EQ(payload.size(), c.hasPhase ? size_t(c.count) * 9 : bytes.size());
            if (!c.hasPhase) {
                EXPECT_EQ(payload, bytes);
            }
        } else {
            EXPECT_TRUE(payload.empty());
        }
        // Starts as the opposite of the expected answer, so a call that does not write it fails
        // the check below.
        bool hasPhase = !c.hasPhase;
        EXPECT_TRUE(m_Db->MeasureNowResultHasPhase(a, hasPhase)); // a record is held, whole or not
        EXPECT_EQ(hasPhase, c.hasPhase);
    }
    // A bare state 3 holds no record: true, with nothing handed out.
    m_Db->SetCellMeasureNowState(a, 3, QStringLiteral("ICP"), m_Mm);
    int32_t state = -1;
    DynRecordHeader hdr{};
    k220::PhysicalUnit unit{};
    std::vector<uint8_t> payload(2, 9);
    EXPECT_TRUE(m_Db->GetMeasureNowOrder(a, state, hdr, unit, payload, nullptr));
    EXPECT_EQ(state, 3);
    EXPECT_TRUE(payload.empty());
    bool hasPhase = false;
    // With no record held the question itself has no answer, so the call returns false, unlike in
    // the loop above.
    EXPECT_FALSE(m_Db->MeasureNowResultHasPhase(a, hasPhase));
}

// A real-time value widget or table on a page that finds the fixture's cells by id (1 A, 2 B).
template <class Widget> Widget* BuildLive(dvtest::CellPage& page, const std::string& element) {
    // The fatal ASSERT macros need a void function, so failures here are only recorded and null
    // may come back; callers assert on the result before using it. The cast gives null when the
    // class in the JSON builds another type.
    EXPECT_TRUE(page.Build(element)) << element;
    auto* widget = dynamic_cast<Widget*>(page.root.get());
    EXPECT_NE(widget, nullptr);
    if (widget)
        widget->UpdateData(true);
    // The widget has had its first forced update already. It still belongs to page.root, so the
    // pointer must not outlive that.
    return widget;
}

TEST_F(DvLiveRequests, LiveValuesTakeTheStatesOfTheUnitsResults) {
    dvtest::CellPage page;
    page.cells = {{1, a}, {2, b}};
    const std::string list =
        R"({"class": "graph_value", "cell_id": [1, 2], "graph_prop": {"data_source": "real_time", "disp_dbg_inf": true}})";
    // Live reading that cannot start: the first cell finds no data, the second no response.
    m_Db->SetLiveSuspended(true);
    auto* widget = BuildLive<DVGraphValue>(page, list);
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(m_Db->AreUnitsStarted());
    EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_NO_DATA);
    EXPECT_EQ(widget->GetItems()[1].state, DV_STATE_NO_RESPONSE);
    // The widget as a whole takes the state of its second item here, so its state is not simply
    // that of the first.
    EXPECT_EQ(widget->GetDataState(), DV_STATE_NO_RESPONSE);
    m_Db->SetLiveSuspended(false);

    // The result times below are counted back from this one reading, so the ages do not depend on
    // how long the steps between them take.
    const double now = GetLocalTimeMs();
    // The unit cannot be reached: the reader refuses, and the list shows the unit's message.
    widget = BuildLive<DVGraphValue>(page, list); // starts the units
    // Cell b has a good result before unit A is disconnected, which leaves the first item to show
    // the failed reading.
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(b, 5, Value(now - 1000, 7.5), a->GetUnit()));
    Unit(QStringLiteral("A"))->connected = false;
    widget->UpdateData(true);
    ASSERT_TRUE(m_Db->AreUnitsStarted());
    EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_READING_FAILED);
    EXPECT_FALSE(widget->GetUnitMessage().isEmpty());
    EXPECT_TRUE(widget->GetShownText().contains(QStringLiteral("STAT:READING FROM UNIT FAILED [") +
                                                widget->GetUnitMessage() + u']'))
        << widget->GetShownText().toStdString();
    Unit(QStringLiteral("A"))->connected = true;

    // Once the unit answers: OK with the value; an ICP result is shown and leaves the widget OK;
    // a value 400 days old has expired.
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 5, Value(now - 1000, 3.5), a->GetUnit()));
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(b, 3, Value(now - 1000, 7.5), a->GetUnit()));
    widget->UpdateData(true);
    EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_OK);
    EXPECT_DOUBLE_EQ(widget->GetItems()[0].value, 3.5);
    EXPECT_EQ(widget->GetItems()[1].state, DV_STATE_ICP_ERROR);
    EXPECT_DOUBLE_EQ(widget->GetItems()[1].value, 7.5);
    EXPECT_EQ(widget->GetDataState(), DV_STATE_OK);
    EXPECT_TRUE(widget->GetUnitMessage().isEmpty());
    // The .0 keeps the product in floating point: 400 days are 34,560,000,000 ms, far beyond a
    // 32-bit int.
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(b, 5, Value(now - 400 * 86400000.0, 1.0), a->GetUnit()));
    widget->UpdateData(true);
    EXPECT_EQ(widget->GetItems()[1].state, DV_STATE_VALUE_EXPIRED);
    EXPECT_EQ(widget->GetDataState(), DV_STATE_VALUE_EXPIRED);

    // Every online code of a result maps to its state.
    for (int code : {0, 1, 2, 4, 6, 7, 9, 42}) {
        SCOPED_TRACE(code);
        // The text carries the code, so a message left over from the previous round would not
        // match. Codes 3 and 5 are not in the list because they were covered above with values.
        m_Db->SetCellMeasureNowState(a, code, QStringLiteral("unit says %1").arg(code), a->GetUnit());
        widget->UpdateData(true);
        // The expected state comes from the mapping function itself, so the check is that the
        // widget applies it to its item.
        EXPECT_EQ(widget->GetItems()[0].state, OnlineCodeToDataState(code));
        if (OnlineCodeToDataState(code) != DV_STATE_OK) {
            EXPECT_EQ(widget->GetUnitMessage(), QStringLiteral("unit says %1").arg(code));
        }
    }
}

TEST_F(DvLiveRequests, TheLiveValueTableShowsIcpAndKeepsToTheIntervalLessAMinute) {
    dvtest::CellPage page;
    page.cells = {{1, a}, {2, b}};
    const double now = GetLocalTimeMs();
    auto* table = BuildLive<DVGraphValueTable>(page, R"({"class": "graph_value_tbl", "row": [
        {"name": "A", "cell_id": 1}, {"name": "B", "cell_id": 2}],
        "graph_prop": {"data_source": "real_time", "time_interval": "1ha", "number_precision": 3}})");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(m_Db->AreUnitsStarted());
    // The interval is one hour, of which 59 minutes count. A value 58 minutes old is shown, with
    // its ICP mark; one of 60 minutes is left out and its row reads as having no data, although
    // its result code is 5.
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 3, Value(now - 58 * 60000.0, 2.5), a->GetUnit()));
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(b, 5, Value(now - 60 * 60000.0, 4.5), a->GetUnit()));
    table->UpdateData(true);
    EXPECT_EQ(table->GetValueText(table->GetRows()[0]), QStringLiteral("2.5 (ICP Err)"));
    EXPECT_EQ(table->GetValueText(table->GetRows()[1]), QStringLiteral("-"));
    EXPECT_EQ(table->GetRows()[1].state, DV_STATE_NO_DATA);
}

TEST_F(DvLiveRequests, TheThrottleKeepsOneTimeUntilItIsReset) {
    LiveProbe probe;
    // Both request parts have a throttle of their own under the same method names, so the calls
    // name the base class. The unary plus turns each lambda into a plain function pointer; without
    // it the two pairs would differ in type and could not share one list.
    for (auto [get, reset] :
         {std::pair{+[](LiveProbe& p) { return p.DVIDynDatReqst::GetThrottledTime(60); },
                    +[](LiveProbe& p) { p.DVIDynDatReqst::ResetThrottle(); }},
          std::pair{+[](LiveProbe& p) { return p.DVIDynDatMultiReqst::GetThrottledTime(60); },
                    +[](LiveProbe& p) { p.DVIDynDatMultiReqst::ResetThrottle(); }}}) {
        const double first = get(probe);
        EXPECT_NEAR(first, GetLocalTimeMs(), 1000);
        // The clock has to move on first, or an equal value below could just mean that the same
        // millisecond was read twice.
        ASSERT_WITHIN_MS(5000, GetLocalTimeMs() > first);
        EXPECT_EQ(get(probe), first);
        reset(probe);
        const double now = GetLocalTimeMs();
        const double moved = get(probe);
        EXPECT_GE(moved, now);
        EXPECT_GT(moved, first);
    }
}

TEST_F(DvLiveRequests, TheAlarmLampInRealTimeShowsItsZoneOnlyWithTheStyles) {
    LimPackVect packs;
    packs.limVect.Add(
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 5.0}, {1, 2, 3}, a->GetUnit()).release());
    // The limits 2 and 5 part the values into three ranges. The 3.0 stored below falls in the
    // middle one, so there is a zone to show in both rounds.
    a->SetLimitPacks(packs);
    for (bool styled : {false, true}) {
        SCOPED_TRACE(styled);
        dvtest::CellPage page;
        page.resize(120, 80);
        page.cells = {{1, a}};
        // The raw strings need the js delimiter because the colour text contains a closing bracket
        // followed by a quote, which would end a plain raw string early.
        auto* lamp = BuildLive<DVGraphAlarm>(
            page,
            std::string(R"js({"class": "graph_alarm", "cell_id": 1, "graph_prop": {"data_source": "real_time",
                "border_size": 0, "color": "RGB(0,0,0)", "align": "center", "disp_alarm_color": )js") +
                (styled ? "true" : "false") + "}}");
        ASSERT_NE(lamp, nullptr);
        ASSERT_TRUE(m_Db->AreUnitsStarted());
        ASSERT_TRUE(m_Db->SetCellMeasureNowValue(a, 5, Value(GetLocalTimeMs() - 1000, 3.0), a->GetUnit()));
        lamp->UpdateData(true);
        ASSERT_EQ(lamp->GetItems()[0].state, DV_STATE_OK);
        // Without a style the zone is not evaluated live: the lamp is crossed out.
        EXPECT_EQ(lamp->GetZoneColor() != -1, styled);
        page.show();
        const QImage image = page.grab().toImage();
        // The page is 120 by 80, so this is its middle. The mask drops the alpha byte, leaving a
        // colour that can be compared with white.
        const QRgb centre = image.pixel(60, 40) & 0xFFFFFF;
        if (styled) {
            EXPECT_NE(centre, 0xFFFFFFu);
            EXPECT_GT(qGray(centre), 20);
            dvtest::SaveArtefact(&page, QStringLiteral("alarm-real-time"));
        } else {
            EXPECT_LT(qGray(centre), 128); // the cross lines meet at the centre
            dvtest::SaveArtefact(&page, QStringLiteral("alarm-real-time-crossed"));
        }
    }
}

} // namespace

// A database that goes while its answers are awaited, closed or destroyed, takes its requests
// with it: nothing is left pending on it, and the widget's end asks it for nothing.
TEST_F(DvLiveRequests, RequestsAreDroppedWhenTheirDatabaseGoes) {
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "closed");
        // Each round ends without a database, so the second one opens it anew.
        if (!m_Db)
            Open();
        // Declared inside the loop so that it is destroyed at the end of the round, after the
        // database in both cases. Its destructor then has to manage without one.
        LiveProbe probe;
        // The cells are looked up again in each round: the fixture's a and b were taken from the
        // database opened in SetUp and do not outlive it.
        ASSERT_TRUE(probe.RequestDynData(CellOf(QStringLiteral("A"))));
        ASSERT_TRUE(probe.RequestCellData(CellOf(QStringLiteral("A"))));
        ASSERT_TRUE(probe.RequestCellData(CellOf(QStringLiteral("B"))));
        if (destroyed)
            m_Db.reset();
        else
            ASSERT_TRUE(m_Db->CloseDatabase());
        EXPECT_FALSE(probe.IsPending());
        EXPECT_EQ(probe.GetRequestDb(), nullptr);
        EXPECT_EQ(probe.GetTicket(), 0u);
        EXPECT_EQ(probe.GetRequestCount(), 0u);
        // Anything still queued is handled before the check, so a dropped request is shown to give
        // no late answer either.
        Serve();
        EXPECT_TRUE(probe.dynAnswers.empty());
        EXPECT_TRUE(probe.cellAnswers.empty());
        if (!destroyed)
            m_Db.reset();
    }
}
