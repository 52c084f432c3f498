// The current value an online unit delivers into a cell and the measure-now waiters it wakes:
// every waiter once, in id order, outside the cell's locks.
#include "tests/model/OnlineTreeSupport.h"

#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Zds0Codec.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using onlinetest::OnlineTree;

// The same count gives the same fields, so a test can rebuild the header it sent and compare the
// bytes.
DynRecordHeader Header(int32_t count) {
    DynRecordHeader h{};
    h.Time = 133000000000000000ull;
    h.ItemCount = count;
    h.DataStep = 1.25;
    h.Speed = 24.75;
    return h;
}

// Three samples, matching the Header(3) that is sent with them.
const DynSample kSamples[3] = {{0.5f, 0}, {1.0f, 1}, {2.0f, 0}};

// Gives each test a fresh tree with one point of an online type and one cell below it. The cell
// needs such a unit because AddMeasureNowWaiter refuses to register without one. DeliverRecord and
// Wait play the two sides: the unit that delivers and the caller that waits. The fixture does not
// delete the point or the cell.
class CurrentValue : public OnlineTree {
protected:
    void SetUp() override {
        OnlineTree::SetUp();
        m_Point = AddPoint(OnlineUnitType::T516);
        m_Cell = AddCell<CDataCellSpec>(m_Point, 7);
    }
    bool DeliverRecord(CDataCell* cell, int32_t status = 5) {
        return cell->SetCurrentRecord(status, Header(3), k220::UnitMmPerS,
                                      reinterpret_cast<const uint8_t*>(kSamples), int32_t(sizeof kSamples));
    }
    // Registers a waiter that notes its id in calls.
    uint64_t Wait(CDataCell* cell, std::vector<uint64_t>& calls) {
        // The callback holds a reference to calls, so the vector must live until the waiter has
        // been called or removed.
        uint64_t id = 0;
        EXPECT_TRUE(cell->AddMeasureNowWaiter([&calls](uint64_t got) { calls.push_back(got); }, id));
        return id;
    }

    CBranch* m_Point = nullptr;
    CDataCellSpec* m_Cell = nullptr;
};

TEST_F(CurrentValue, ARecordIsKeptAsHeaderAndSamplesUntilAStatusReplacesIt) {
    CellCurrentValue copy;
    double ms = 0;
    // A new cell has no value, and both getters report that by returning false.
    EXPECT_FALSE(m_Cell->GetCurrentValue(copy));
    EXPECT_FALSE(m_Cell->GetCurrentValueTime(ms));

    ASSERT_TRUE(DeliverRecord(m_Cell, 5));
    ASSERT_TRUE(m_Cell->GetCurrentValue(copy));
    EXPECT_EQ(copy.Status, 5);
    EXPECT_EQ(std::memcmp(&copy.Unit, &k220::UnitMmPerS, sizeof copy.Unit), 0);
    std::vector<std::vector<uint8_t>> pieces;
    // The record is kept as one blob of two pieces, first the header bytes and then the sample
    // bytes, both unchanged.
    ASSERT_TRUE(SplitBlobPieces(copy.Data.data(), copy.Data.size(), pieces));
    ASSERT_EQ(pieces.size(), 2u);
    const DynRecordHeader sent = Header(3);
    ASSERT_EQ(pieces[0].size(), sizeof(DynRecordHeader));
    EXPECT_EQ(std::memcmp(pieces[0].data(), &sent, sizeof sent), 0);
    ASSERT_EQ(pieces[1].size(), sizeof kSamples);
    EXPECT_EQ(std::memcmp(pieces[1].data(), kSamples, sizeof kSamples), 0);
    // Releasing puts the copy back to status -1 without data, and the same object is then filled
    // again below.
    CDataCell::ReleaseCurrentValueCopy(copy);
    EXPECT_EQ(copy.Status, -1);
    EXPECT_TRUE(copy.Data.empty());

    // A status drops the record's data and is stamped now.
    const double before = GetLocalTimeMs();
    m_Cell->SetCurrentStatus(3, QStringLiteral("busy"), k220::UnitG);
    ASSERT_TRUE(m_Cell->GetCurrentValue(copy));
    EXPECT_EQ(copy.Status, 3);
    EXPECT_TRUE(copy.Data.empty());
    EXPECT_EQ(copy.Text, QStringLiteral("busy"));
    EXPECT_EQ(std::memcmp(&copy.Unit, &k220::UnitG, sizeof copy.Unit), 0);
    ASSERT_TRUE(m_Cell->GetCurrentValueTime(ms));
    // The stamp must lie between two clock readings. The extra millisecond on each side lets a
    // rounded stamp pass.
    EXPECT_GE(ms, before - 1);
    EXPECT_LE(ms, GetLocalTimeMs() + 1);

    // Clearing leaves no value, whether a record or only a status was held.
    m_Cell->ClearCurrentValue();
    EXPECT_FALSE(m_Cell->GetCurrentValue(copy));
    ASSERT_TRUE(DeliverRecord(m_Cell));
    m_Cell->ClearCurrentValue();
    EXPECT_FALSE(m_Cell->GetCurrentValue(copy));
    EXPECT_FALSE(m_Cell->GetCurrentValueTime(ms));
}

// Follows waiters through the kinds of delivery: progress keeps them, a record or a final status
// calls and removes them, and a rejected record keeps them.
TEST_F(CurrentValue, DeliveriesWakeTheWaitersOnceInIdOrder) {
    std::vector<uint64_t> calls;
    const uint64_t a = Wait(m_Cell, calls);
    const uint64_t b = Wait(m_Cell, calls);
    const uint64_t c = Wait(m_Cell, calls);
    // Ids rise in the order of registration, so calling in id order means that the longest waiting
    // caller comes first.
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);

    // Status 0 reports progress and keeps them.
    m_Cell->SetCurrentStatus(0, QStringLiteral("measuring"), kUndefinedUnit);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(m_Cell->HasMeasureNowWaiters());

    m_Cell->RemoveMeasureNowWaiter(b);
    // Removing an unknown id must do nothing; a and c are still called afterwards.
    m_Cell->RemoveMeasureNowWaiter(b + 1000); // held by nobody
    ASSERT_TRUE(DeliverRecord(m_Cell));
    EXPECT_EQ(calls, (std::vector<uint64_t>{a, c}));
    EXPECT_FALSE(m_Cell->HasMeasureNowWaiters());
    // The waiters were removed by the first delivery, so a second one adds no calls and the size
    // stays at 2.
    ASSERT_TRUE(DeliverRecord(m_Cell));
    EXPECT_EQ(calls.size(), 2u);

    // A status other than 0 wakes and removes them as well.
    calls.clear();
    const uint64_t d = Wait(m_Cell, calls);
    m_Cell->SetCurrentStatus(2, QStringLiteral("failed"), kUndefinedUnit);
    EXPECT_EQ(calls, (std::vector<uint64_t>{d}));
    EXPECT_FALSE(m_Cell->HasMeasureNowWaiters());

    // A record that cannot be kept leaves status 11 and the waiters waiting.
    calls.clear();
    const uint64_t e = Wait(m_Cell, calls);
    // A size of -1 makes the delivery fail. Status 11 takes the place of the value but, unlike a
    // status set through SetCurrentStatus, wakes nobody; e is called by the next good record.
    EXPECT_FALSE(m_Cell->SetCurrentRecord(5, Header(3), k220::UnitMmPerS,
                                          reinterpret_cast<const uint8_t*>(kSamples), -1));
    CellCurrentValue copy;
    ASSERT_TRUE(m_Cell->GetCurrentValue(copy));
    EXPECT_EQ(copy.Status, 11);
    EXPECT_TRUE(copy.Data.empty());
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(DeliverRecord(m_Cell));
    EXPECT_EQ(calls, (std::vector<uint64_t>{e}));
}

TEST_F(CurrentValue, WaitersNeedAnEnabledConnectedUnit) {
    // Three reasons for a refusal: a point added with type 0, a unit that is not enabled and one
    // that is not connected.
    CDataCell* loose = AddCell<CDataCellSpec>(AddPoint(0), 8);
    CBranch* disabledPoint = AddPoint(OnlineUnitType::T600);
    UnitOf(disabledPoint)->enabled = false;
    CDataCell* disabled = AddCell<CDataCellSpec>(disabledPoint, 9);
    CBranch* offlinePoint = AddPoint(OnlineUnitType::GenericOpcUa);
    UnitOf(offlinePoint)->connected = false;
    CDataCell* offline = AddCell<CDataCellSpec>(offlinePoint, 10);

    for (CDataCell* cell : {loose, disabled, offline}) {
        // The token counts the copies of the callback. A cell that kept the refused callback would
        // raise the count to 2. The preset id shows that a refusal leaves the output alone.
        auto token = std::make_shared<int>(0);
        uint64_t id = 12345;
        EXPECT_FALSE(cell->AddMeasureNowWaiter([token](uint64_t) {}, id)) << cell->GetId();
        EXPECT_EQ(id, 12345u);
        EXPECT_EQ(token.use_count(), 1) << "the callback is dropped";
        EXPECT_FALSE(cell->HasMeasureNowWaiters());
    }
    // The same cell is accepted once its unit is connected, so the state is checked at each
    // registration and not remembered.
    UnitOf(offlinePoint)->connected = true;
    uint64_t id = 0;
    EXPECT_TRUE(offline->AddMeasureNowListener([](uint64_t) {}, id));
    EXPECT_TRUE(offline->HasMeasureNowListeners());
}

// The ids come from one counter of the process; a process of its own sees them from 0.
TEST_F(CurrentValue, TheFirstWaiterOfAProcessGetsIdZero) {
    // The threadsafe style starts the test program anew for the child, so the counter has not been
    // moved by earlier tests. A plain fork would inherit its current value.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs only in the child, which reports the ids 0 and 1 through its exit code; the
    // cell in the parent gets no waiter.
    EXPECT_EXIT(
        {
            uint64_t first = 99;
            uint64_t second = 99;
            const bool ok = m_Cell->AddMeasureNowWaiter([](uint64_t) {}, first) &&
                            m_Cell->AddMeasureNowWaiter([](uint64_t) {}, second);
            std::_Exit(ok && first == 0 && second == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A callback runs with no lock of the cell held: it may wait for a thread that reads the cell,
// and it may register again, for the next delivery.
TEST_F(CurrentValue, CallbacksMayWaitForReadersAndRegisterAgain) {
    // These variables are declared outside the callback because the thread is started inside it
    // and joined after the delivery has returned.
    bool readerFinished = false;
    bool readerSawValue = false;
    std::thread reader;
    uint64_t id = 0;
    ASSERT_TRUE(m_Cell->AddMeasureNowWaiter(
        [&](uint64_t) {
            std::promise<bool> read;
            std::future<bool> result = read.get_future();
            reader = std::thread([this, &read] {
                CellCurrentValue copy;
                read.set_value(m_Cell->GetCurrentValue(copy) && copy.Status == 5);
            });
            // If the cell held a lock during the callback, the reader would block. The time limit
            // turns that deadlock into a failed check.
            readerFinished = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            // get() would block on a result that is not ready, so it is called only after a
            // successful wait.
            if (readerFinished)
                readerSawValue = result.get();
        },
        id));
    ASSERT_TRUE(DeliverRecord(m_Cell));
    reader.join();
    EXPECT_TRUE(readerFinished);
    EXPECT_TRUE(readerSawValue);

    std::vector<uint64_t> again;
    uint64_t first = 0;
    uint64_t second = 0;
    ASSERT_TRUE(m_Cell->AddMeasureNowWaiter(
        [&](uint64_t got) {
            again.push_back(got);
            // The new waiter must not be called by the delivery that is still running: again holds
            // only first until status 4 arrives and calls second.
            EXPECT_TRUE(m_Cell->AddMeasureNowWaiter([&](uint64_t next) { again.push_back(next); }, second));
        },
        first));
    ASSERT_TRUE(DeliverRecord(m_Cell));
    EXPECT_EQ(again, (std::vector<uint64_t>{first}));
    EXPECT_TRUE(m_Cell->HasMeasureNowWaiters());
    m_Cell->SetCurrentStatus(4, QString(), kUndefinedUnit);
    EXPECT_EQ(again, (std::vector<uint64_t>{first, second}));
    EXPECT_FALSE(m_Cell->HasMeasureNowWaiters());
}

// Eight threads register on three cells while others deliver records and statuses and read.
TEST_F(CurrentValue, ConcurrentRegistrationsAndDeliveriesCallEveryWaiterOnce) {
    std::vector<CDataCell*> cells{m_Cell};
    for (int i = 0; i < 2; ++i)
        cells.push_back(AddCell<CDataCellTime>(AddPoint(OnlineUnitType::GenericOpcDa), 20 + i));

    // One run of a callback: the delivery that caused it, the index of the cell it was registered
    // on and the id it received.
    struct Call {
        uint64_t delivery;
        size_t cell;
        uint64_t id;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    std::map<uint64_t, size_t> registered; // id → cell
    std::atomic<uint64_t> nextDelivery{1};
    // A callback runs on the thread that delivers, so it can read the number of the delivery here
    // although only the waiter id is passed to it. The number must be set before each delivery.
    static thread_local uint64_t t_delivery = 0;

    std::atomic<bool> registering{true};
    std::vector<std::thread> registrars;
    for (int t = 0; t < 8; ++t)
        registrars.emplace_back([&, t] {
            for (int n = 0; n < 400; ++n) {
                // Spreads the registrations over the three cells: thread 2 in round 5 takes cell 7
                // % 3 = 1.
                const size_t c = size_t(t + n) % cells.size();
                uint64_t id = 0;
                ASSERT_TRUE(cells[c]->AddMeasureNowWaiter(
                    [&, c](uint64_t got) {
                        std::lock_guard lock(mutex);
                        calls.push_back({t_delivery, c, got});
                    },
                    id));
                // The waiter may already have been called before its id is entered here, so ids
                // and cells are matched only after the threads have ended.
                std::lock_guard lock(mutex);
                EXPECT_TRUE(registered.emplace(id, c).second) << "id " << id << " given twice";
            }
        });
    std::vector<std::thread> deliverers;
    for (int t = 0; t < 3; ++t)
        deliverers.emplace_back([&, t] {
            CellCurrentValue copy;
            for (int n = 0; registering; ++n) {
                CDataCell* cell = cells[size_t(t + n) % cells.size()];
                t_delivery = nextDelivery++;
                switch (n % 3) {
                case 0:
                    DeliverRecord(cell);
                    break;
                case 1:
                    // Even rounds send progress, which keeps the waiters, and odd rounds a final
                    // status: round 4 sends 0 and round 7 sends 2.
                    cell->SetCurrentStatus(n % 2 == 0 ? 0 : 2, QStringLiteral("status"), kUndefinedUnit);
                    break;
                default:
                    cell->GetCurrentValue(copy);
                    break;
                }
            }
        });
    for (std::thread& t : registrars)
        t.join();
    // Cleared only after the registering threads have been joined, so deliveries overlap with
    // registrations up to the last one.
    registering = false;
    for (std::thread& t : deliverers)
        t.join();
    // Waiters registered after the last delivery of the threads are still waiting. One more record
    // per cell calls them, so none may be left.
    for (CDataCell* cell : cells) {
        t_delivery = nextDelivery++;
        DeliverRecord(cell);
        EXPECT_FALSE(cell->HasMeasureNowWaiters());
    }

    ASSERT_EQ(registered.size(), 8u * 400u);
    std::map<uint64_t, int> timesCalled;
    std::map<uint64_t, std::vector<const Call*>> byDelivery;
    for (const Call& call : calls) {
        ++timesCalled[call.id];
        // Pointers into calls stay valid because nothing is added to it any more.
        byDelivery[call.delivery].push_back(&call);
        EXPECT_EQ(registered.at(call.id), call.cell) << "a waiter woken by another cell";
    }
    // Equal sizes show that no waiter was lost, and the loop below that none was called twice.
    EXPECT_EQ(timesCalled.size(), registered.size());
    for (const auto& [id, times] : timesCalled)
        EXPECT_EQ(times, 1) << "waiter " << id;
    // One delivery runs on one thread, so its entries stand in calling order even when other
    // deliveries were mixed in between.
    for (const auto& [delivery, list] : byDelivery)
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_LT(list[i - 1]->id, list[i]->id) << "delivery " << delivery;
}

} // namespace
