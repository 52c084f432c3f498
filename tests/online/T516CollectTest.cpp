// The data collection of a T516 unit against the simulated unit: the queue's items decoded,
// stored in the cells of a real file and acknowledged only once they are in the file.
#include "online/UnitSupport.h"

#include "model/alarms/AlarmNotifier.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "online/t516/T516StaticSave.h"
#include "online/units/SaveProgress.h"

#include <QElapsedTimer>

#include <atomic>
#include <cfloat>
#include <future>
#include <thread>

namespace {

using namespace unittest;

// 2024-03-01 00:00 local plus seconds, as FILETIME ticks.
uint64_t T516CollectTicks(double seconds) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    return MsToFileTime(SystemTimeToMs(st) + seconds * 1000.0);
}

// A value block of the unit: status, local and UTC time and the element count.
QByteArray CollectResult(uint32_t status, double seconds, const QByteArray& data, int32_t count = 1) {
    return T516ItemResult(status, T516CollectTicks(seconds), data, count);
}

QByteArray F64(double v) {
    QByteArray bytes(8, '\0');
    qToLittleEndian<double>(v, bytes.data());
    return bytes;
}

QByteArray RawLength(int32_t length) {
    QByteArray item(4, '\0');
    qToLittleEndian<int32_t>(length, item.data());
    return item;
}

class T516Collect : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        overall = AddCell(m_File, 1, QStringLiteral("Overall"));
        ASSERT_NE(overall, nullptr);
        unit = MakeUnit();
        AddEntry("Overall", overall);
    }
    void AddEntry(const char* name, CDataCell* cell) {
        auto entry = std::make_unique<T516Assignment>();
        k220::InitMeasurementNode(entry->setup);
        std::strncpy(entry->setup.name, name, sizeof entry->setup.name - 1);
        entry->meas = std::make_unique<CT500ClientMeas>(entry->setup);
        entry->valueCell = cell;
        entry->sourceCell = cell;
        unit->Assignments().push_back(std::move(entry));
    }
    void Queue(std::vector<QByteArray> items) {
        sim.With([&](sim::State& s) {
            for (auto& i : items)
                s.queue.push_back(i);
            return 0;
        });
    }
    std::vector<int32_t> Acks() {
        return sim.With([](sim::State& s) { return s.acks; });
    }
    size_t Queued() {
        return sim.With([](sim::State& s) { return s.queue.size(); });
    }
    bool Logged(const QString& line) { return m_Sink.Messages().contains(line); }
    std::vector<double> StoredAfterReopen() {
        const int32_t id = overall->GetId();
        Reopen(m_File);
        overall = nullptr;
        return MainValues(m_File, id);
    }

    CDataCell* overall = nullptr;
    std::unique_ptr<CT516_Unit> unit;
};

TEST_F(T516Collect, AnEmptyQueueAsksForNoData) {
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
    EXPECT_TRUE(Logged(QStringLiteral("Unit A Queuesize=0")));
    EXPECT_EQ(CountRequests(29), 0);
    EXPECT_TRUE(Acks().empty());
}

TEST_F(T516Collect, ABoundedSaveLeavesASlowExchangeToRunAndStoresWhatItReadAtTheNextCall) {
    Queue({T516QueueItem("Overall", CollectResult(0, 10, F64(1.5))),
           T516QueueItem("Overall", CollectResult(0, 20, F64(2.5)))});
    // One item a block; the first block's acknowledgement, which opens the second pass, is slow.
    sim.With([](sim::State& s) { return s.blockElements = 1; });
    sim.SetFault({.frame = sim::FrameFault::Delay, .command = 30, .param = 700});
    unit->SetSaveExchangeWait(200);
    // Outlives the exchange left to run.
    static std::atomic<int> stop{0};
    QElapsedTimer call;
    call.start();
    EXPECT_TRUE(unit->SaveData(&stop, nullptr));
    EXPECT_LT(call.elapsed(), 600);
    EXPECT_TRUE(unit->IsSaveExchangeUnderWay());
    // The exchange goes on alone: the acknowledgement, then the second block.
    QElapsedTimer wait;
    wait.start();
    while (CountRequests(29) < 2 && wait.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Acks(), std::vector<int32_t>{1});
    // Calls find it under way until it has read the block's answer; nothing is asked again: the
    // call that takes it stores the block it read, then acknowledges it.
    wait.restart();
    bool saved = false;
    while ((saved = unit->SaveData(&stop, nullptr)) && unit->IsSaveExchangeUnderWay() &&
           wait.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(saved);
    EXPECT_FALSE(unit->IsSaveExchangeUnderWay());
    EXPECT_EQ(CountRequests(29), 2);
    EXPECT_EQ(Acks(), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(Queued(), 0u);
    EXPECT_EQ(StoredAfterReopen(), (std::vector<double>{1.5, 2.5}));
}

// A call that ends at its pass limit acknowledges its last pass alone; the unit slow to answer,
// that exchange is left to run. The call that takes it asks the unit for what it holds since.
TEST_F(T516Collect, ACallThatTakesALeftAcknowledgementAsksForTheNextBlock) {
    // Every request brings one item of 6,000,000 bytes, so that ten passes end the call; the unit
    // holds twelve.
    QByteArray big = RawLength(6000000 - 4) + Field("Big", 128);
    big.resize(6000000, '\0');
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> acked{0};
    sim.With([&](sim::State& s) {
        s.data[29] = big;
        for (int i = 0; i < 12; ++i)
            s.queue.push_back(QByteArray(1, 'x'));
        // The tenth acknowledgement is answered once the call has left it.
        s.onAck = [&acked, released](const std::vector<QByteArray>&) {
            if (++acked == 10)
                released.wait();
        };
        return 0;
    });
    unit->SetSaveExchangeWait(4000);
    // Outlives the exchange left to run.
    static std::atomic<int> stop{0};
    const bool saved = unit->SaveData(&stop, nullptr);
    const bool left = unit->IsSaveExchangeUnderWay();
    release.set_value();
    EXPECT_TRUE(saved);
    EXPECT_TRUE(left);
    // Calls find it under way until it has ended; the one that takes it goes on with the unit.
    QElapsedTimer wait;
    wait.start();
    while (unit->SaveData(&stop, nullptr) && unit->IsSaveExchangeUnderWay() && wait.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(unit->IsSaveExchangeUnderWay());
    EXPECT_EQ(CountRequests(29), 12);
    EXPECT_EQ(Acks(), std::vector<int32_t>(12, 1));
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(T516Collect, StaticValuesAreStoredAndThePassAcknowledged) {
    Queue({T516QueueItem("Overall", CollectResult(0, 10, F64(1.5))),
           T516QueueItem("Nope", CollectResult(0, 11, F64(9.0))),
           T516QueueItem("Overall", CollectResult(0, 20, F64(2.5))),
           T516QueueItem("Overall", CollectResult(0x2000, 30, F64(7.0))),
           T516QueueItem("Overall", CollectResult(0x04, 40, F64(8.0)))});
    // The collector keeps a transaction open; what the unit drops must be in the file already.
    ASSERT_TRUE(Db()->BeginTransaction());
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(Acks(), std::vector<int32_t>{5});
    EXPECT_EQ(Queued(), 0u);
    EXPECT_EQ(m_File
                  .Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell WHERE ID = %1 AND DbFlags & 1;")
                            .arg(overall->GetId()))
                  .toInt(),
              1);
    EXPECT_TRUE(Db()->CommitTransaction());
    // The lines of the pass, in order; the request's duration varies.
    QStringList lines = m_Sink.Messages();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Unit A - GetQueueData1 - 0 sz : ")))
        << lines[0].toStdString();
    lines.removeFirst();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("QueueDataErr4 - unknown measurement Nope "),
                           QStringLiteral("Saved 2 static values"), QStringLiteral("Corrupted 2 values"),
                           QStringLiteral("AckQueueData - 1 5 0")}));
    EXPECT_EQ(StoredAfterReopen(), (std::vector<double>{1.5, 2.5}));
}

TEST_F(T516Collect, AMalformedBlockEndsTheItemsAndAcknowledgesThoseRead) {
    struct Case {
        const char* what;
        QByteArray tail;
        QString line;
        int32_t acked;
    };
    const QByteArray good = T516QueueItem("Overall", CollectResult(0, 10, F64(1.5)));
    const int size = int(good.size());
    QByteArray pastEnd = T516QueueItem("Overall", CollectResult(0, 20, F64(2.5)));
    pastEnd.chop(3);
    const std::vector<Case> cases = {
        {"the last item runs past the end", pastEnd,
         QStringLiteral("QueueDataErr2 - BSt%1, BSz:%2, DS:%3 ")
             .arg(size)
             .arg(pastEnd.size() + 3)
             .arg(size + pastEnd.size()),
         1},
        {"a negative length", RawLength(-4) + QByteArray(200, '\0'),
         QStringLiteral("QueueDataErr2 - BSt%1, BSz:0, DS:%2 ").arg(size).arg(size + 204), 1},
        {"fewer than 4 bytes left", QByteArray(2, '\0'),
         QStringLiteral("QueueDataErr - BS:%1, DS:%2 ").arg(size).arg(size + 2), 1},
        // Length 20: read and dropped, the next item 24 bytes on.
        {"a short length", RawLength(20) + QByteArray(20, 'x') + good, QString(), 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        m_Sink.Clear();
        sim.With([&](sim::State& s) {
            s.queue.clear();
            s.acks.clear();
            // One queue element is handed out as it is.
            s.queue.push_back(good + k.tail);
            return 0;
        });
        EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
        if (!k.line.isEmpty()) {
            EXPECT_TRUE(Logged(k.line)) << m_Sink.Messages().join('\n').toStdString();
        }
        EXPECT_EQ(Acks(), std::vector<int32_t>{k.acked});
    }
}

TEST_F(T516Collect, FailedRequestsAcknowledgeNothing) {
    Queue({T516QueueItem("Overall", CollectResult(0, 10, F64(1.5)))});
    // The measuring engine is not running: true, the items stay.
    sim.With([](sim::State& s) { return s.status[29] = 6; });
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
    EXPECT_TRUE(Logged(QStringLiteral("Unit A - GetQueueData ME not running yet")));
    EXPECT_TRUE(Acks().empty());

    // The frame request fails: the packet fall-back brings the block.
    sim.With([](sim::State& s) { return s.status[29] = 3; });
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr)) << m_Sink.Messages().join('\n').toStdString();
    EXPECT_EQ(Acks(), std::vector<int32_t>{1});

    // Both channels fail: false, the new item stays.
    Queue({T516QueueItem("Overall", CollectResult(0, 20, F64(2.5)))});
    sim.With([](sim::State& s) { return s.packetError[1] = true; });
    m_Sink.Clear();
    EXPECT_FALSE(unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(m_Sink.Messages().filter(QStringLiteral("Unit A - GetQueueData err - 1-3,0 2-")).size(), 1);
    EXPECT_EQ(Acks(), std::vector<int32_t>{1});
    EXPECT_EQ(Queued(), 1u);
    EXPECT_EQ(StoredAfterReopen(), std::vector<double>{1.5});
}

TEST_F(T516Collect, ItemsStayInTheUnitWhenTheScriptCannotBeBuilt) {
    // A database without a tree: the assigned cells cannot be listed, so the build fails.
    dbtest::TracedSqliteDb closed(&m_Sink);
    DefinitionFields f;
    f.netId = sim.Address();
    CT516_Unit lost(Definition(f), &closed);
    Queue({T516QueueItem("Overall", CollectResult(0, 10, F64(1.5)))});
    EXPECT_FALSE(lost.SaveData(nullptr, nullptr));
    EXPECT_TRUE(Logged(QStringLiteral("Data kept")));
    EXPECT_EQ(CountRequests(29), 0);
    EXPECT_TRUE(Acks().empty());
    EXPECT_EQ(Queued(), 1u);

    // A build without measurements goes on: every item is unknown, and acknowledged.
    unit->Assignments().clear();
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
    EXPECT_TRUE(Logged(QStringLiteral("QueueDataErr4 - unknown measurement Overall ")));
    EXPECT_EQ(Acks(), std::vector<int32_t>{1});
}

TEST_F(T516Collect, AStopBeforeTheItemsAcknowledgesNothing) {
    Queue({T516QueueItem("Overall", CollectResult(0, 10, F64(1.5)))});
    std::atomic<int> stop{1};
    // The flag is read before the first pass: the call ends at once.
    EXPECT_TRUE(unit->SaveData(&stop, nullptr));
    EXPECT_TRUE(Acks().empty());
    EXPECT_EQ(Queued(), 1u);
}

TEST_F(T516Collect, AConnectionLostInAnyFrameLosesNoItem) {
    struct Case {
        const char* what;
        int command;
    };
    const std::vector<Case> cases = {
        {"the size reply", 34}, {"the queue block", 29}, {"the acknowledgement", 30}};
    std::vector<double> expected;
    double second = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (int i = 0; i < 3; ++i) {
            second += 1;
            expected.push_back(second);
            Queue({T516QueueItem("Overall", CollectResult(0, second, F64(second)))});
        }
        sim.SetFault({.frame = sim::FrameFault::CloseAfter, .command = k.command, .param = 6});
        unit->SaveData(nullptr, nullptr);
        // Later calls bring whatever the unit still holds.
        for (int call = 0; call < 3 && Queued() > 0; ++call)
            unit->SaveData(nullptr, nullptr);
        EXPECT_EQ(Queued(), 0u);
    }
    std::vector<double> stored = StoredAfterReopen();
    std::sort(stored.begin(), stored.end());
    stored.erase(std::unique(stored.begin(), stored.end()), stored.end());
    EXPECT_EQ(stored, expected);
}

TEST_F(T516Collect, AUnitThatStopsAnsweringHoldsTheSaveOnlyUntilItsStop) {
    struct Case {
        const char* what;
        int command;
        bool keptInTheUnit; // the unit still holds the item after the cut
    };
    // Each wait would last the socket's 10 s or the data request's 120 s.
    const Case cases[] = {{"the connect's ping", 0, true},
                          {"the size reply", 34, true},
                          {"the queue block", 29, true},
                          {"the acknowledgement", 30, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Queue({T516QueueItem("Overall", CollectResult(0, 10, F64(1.5)))});
        // The reply's header comes, the rest never does.
        sim.SetFault({.frame = sim::FrameFault::HeaderOnly, .command = k.command});
        std::atomic<int> stop{0};
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop = 1;
        });
        QElapsedTimer timer;
        timer.start();
        // Whatever it answers, it answers at once.
        unit->SaveData(&stop, nullptr);
        const qint64 elapsed = timer.elapsed();
        stopper.join();
        EXPECT_LT(elapsed, 1500);
        if (k.keptInTheUnit) {
            EXPECT_EQ(Queued(), 1u);
            // The next save finds the unit again and takes the item.
            EXPECT_TRUE(unit->SaveData(nullptr, nullptr)) << m_Sink.Messages().join('\n').toStdString();
        }
        EXPECT_EQ(Queued(), 0u);
        sim.With([](sim::State& s) { return s.acks.clear(), 0; });
    }
}

TEST_F(T516Collect, AStopAmongTheItemsEndsTheCallUnacknowledged) {
    Queue({T516QueueItem("Overall", CollectResult(0, 10, F64(1.5))),
           T516QueueItem("Overall", CollectResult(0, 20, F64(2.5)))});
    std::atomic<int> stop{0};
    QStringList progress;
    // The progress of the first item asks for the stop.
    SetSaveProgressHook([&](const QString&, const QString& text) {
        progress << text;
        stop = 1;
    });
    EXPECT_FALSE(unit->SaveData(&stop, nullptr));
    SetSaveProgressHook(nullptr);
    EXPECT_TRUE(Logged(QStringLiteral("Saving interrupted...")));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(progress[0].startsWith(QStringLiteral("dyn "))) << progress[0].toStdString();
    EXPECT_TRUE(Acks().empty());
    EXPECT_EQ(Queued(), 2u);
    EXPECT_TRUE(StoredAfterReopen().empty());
}

TEST_F(T516Collect, AfterTenLargeBlocksTheCallEnds) {
    // Every request brings one item of 6,000,000 bytes; the unit always has more.
    QByteArray big = RawLength(6000000 - 4) + Field("Big", 128);
    big.resize(6000000, '\0');
    sim.With([&](sim::State& s) {
        s.data[29] = big;
        for (int i = 0; i < 20; ++i)
            s.queue.push_back(QByteArray(1, 'x'));
        return 0;
    });
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(CountRequests(29), 10);
    EXPECT_EQ(Acks(), std::vector<int32_t>(10, 1));
}

// A data layer that loses its connection while a pass is being saved.
class DroppingDb : public dbtest::TracedSqliteDb {
public:
    using dbtest::TracedSqliteDb::TracedSqliteDb;
    bool IsConnected() override { return !dropped && dbtest::TracedSqliteDb::IsConnected(); }
    std::atomic<bool> dropped{false};
};

TEST_F(T516Collect, ADatabaseNotReadyAtTheEndOfAPassKeepsTheItems) {
    Queue({T516QueueItem("Overall", CollectResult(0, 10, F64(1.5)))});
    const int32_t id = overall->GetId();
    overall = nullptr;
    unit.reset();
    m_File.db->CloseDatabase();
    m_File.db.reset();
    m_File.machine = m_File.point = nullptr;
    {
        DroppingDb db(&m_Sink);
        ASSERT_TRUE(db.SetDatabaseFile(m_File.path));
        int code = 1;
        ASSERT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr));
        DefinitionFields f;
        f.netId = sim.Address();
        unit = std::make_unique<CT516_Unit>(Definition(f), &db);
        AddEntry("Overall", db.FindCell(id));
        SetSaveProgressHook([&](const QString&, const QString&) { db.dropped = true; });
        EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
        SetSaveProgressHook(nullptr);
        EXPECT_TRUE(Logged(QStringLiteral("Data kept"))) << m_Sink.Messages().join('\n').toStdString();
        EXPECT_EQ(CountRequests(30), 0);
        EXPECT_TRUE(Acks().empty());
        EXPECT_EQ(Queued(), 1u);
        // Connected again, a later call stores and drops the item.
        db.dropped = false;
        EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
        EXPECT_EQ(Acks(), std::vector<int32_t>{1});
        EXPECT_EQ(Queued(), 0u);
        unit.reset();
        db.CloseDatabase();
    }
    Open(m_File);
    EXPECT_EQ(MainValues(m_File, id), std::vector<double>{1.5});
}

} // namespace
