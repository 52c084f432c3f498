// The OPC DA unit against the simulated server: its cells, the collection loop with the
// framework's saving into the file, the current values, the item list, the diagnostic log
// and its destruction.
#include "online/ReconnectSupport.h"
#include "online/opcda/OpcDaUnitSupport.h"
#include "support/ScopedCfgIni.h"
#include "support/TestSupport.h"

#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "model/cells/CurrentValueCache.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "platform/PrivateProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cfloat>
#include <future>
#include <set>

namespace {

using namespace opcdatest;

// Fixture with four items on the simulated server: three generated ones and a fixed parameter
// array. A test writes da.cfg, adds its cells, then calls MakeUnit() and starts a thread, in that
// order, because the unit reads da.cfg as it is made.
class OpcDaUnit : public OpcDaFileTest {
protected:
    void SetUp() override {
        OpcDaFileTest::SetUp();
        m_Server.AddCounter(QStringLiteral("Gen.Counter"), 0, 1);
        m_Server.AddSine(QStringLiteral("Gen.Sine"), 3.0, 0.5);
        m_Server.AddWaveform(QStringLiteral("Gen.Wave"), 256, 2.0, 4.0);
        // The seventh element, 2560, sets the sample step of the waveforms. CollectAndSave()
        // checks it in the stored record.
        m_Server.SetItem(QStringLiteral("Gen.WaveParams"),
                         OpcVariant::Array(VT_R8, {0, 0, 0, 0, 0, 0, 2560}));
    }

    // A cell that queues every reading it gets.
    template <class Cell> Cell* AddKeepingCell(const QString& name, const Lines& lines) {
        Cell* cell = AddCell<Cell>(name);
        AddOpcLines(cell, lines);
        // Set before the insert. Tests that compare the number of stored values with the number
        // queued need every reading to enter the queue.
        cell->GetParams()->Regulator->allReadings = 1;
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    // Gives the unit three cells it can serve and one it can't. That is why the tests expect "3
    // cells prepared" and find no queue for m_Other.
    void AddTypicalCells() {
        m_Counter =
            AddKeepingCell<CDataCellManual>(QStringLiteral("Counter"), {{1, QStringLiteral("Gen.Counter")}});
        m_Sine = AddKeepingCell<CDataCellManual>(QStringLiteral("Sine"), {{1, QStringLiteral("Gen.Sine")}});
        m_Wave =
            AddKeepingCell<CDataCellTime>(QStringLiteral("Wave"), {{1, QStringLiteral("Gen.Wave")},
                                                                   {29, QStringLiteral("Gen.WaveParams")}});
        // A kind no OPC DA cell reads.
        m_Other =
            AddKeepingCell<CDataCellWideband>(QStringLiteral("Other"), {{1, QStringLiteral("Gen.Counter")}});
    }

    // Also serves as a progress mark: a second "Unit is connected ..." line tells a waiting test
    // that the unit has reconnected.
    int CountLines(const QString& start) const {
        int n = 0;
        for (const QString& l : UnitLines())
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }
    // Takes the unit lock because the collection thread fills the queues and makes the cells while
    // the test looks.
    int QueueLength(const CDataCell* cell) {
        std::lock_guard lock(m_Unit->UnitLock);
        for (ODQ_Cell* c : m_Unit->Cells)
            if (c->GetDataCell() == cell)
                return c->GetQueueLength();
        // -1 means the unit has no cell for this data cell, and 0 means it has one with an empty
        // queue. Waits for a length of 1 or more treat both as not ready yet.
        return -1;
    }
    // Returns a copy, so the caller can go through the values without the lock and still has them
    // after SaveData(). An empty result may also mean that the unit has no such cell.
    std::vector<QueuedValue> Queue(const CDataCell* cell) {
        std::lock_guard lock(m_Unit->UnitLock);
        for (ODQ_Cell* c : m_Unit->Cells)
            if (c->GetDataCell() == cell)
                return c->CopyQueue();
        return {};
    }
    // The milliseconds of the day of a line's time prefix "hh:mm:ss(mmm)".
    static int ClockMs(const QString& line) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)\\((\\d\\d\\d)\\)")).match(line);
        // Without a match the test fails but goes on, and the empty captures make the result 0.
        EXPECT_TRUE(m.hasMatch()) << line.toStdString();
        // For "01:02:03(004)" this gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
        return ((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) * 1000 +
               m.captured(4).toInt();
    }
    // Returns -1 when the cell has no current-value state at all, and then leaves the text
    // untouched. The tests meet 0 after the loop has ended, 1 after a failed read or connect, 2
    // while there is no value to show, and 5 once a value is there.
    static int32_t State(const CDataCell* cell, QString* text = nullptr) {
        CellCurrentValue copy;
        if (!cell->GetMeasureNowState(copy))
            return -1;
        if (text)
            *text = copy.Text;
        return copy.Status;
    }
    // "OnlineRefreshMsec" in cfg.ini; the case reads it anew (m_KeptCfg).
    static void SetRefreshMsec(int ms) {
        // A failing ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Online"),
                                                        QStringLiteral("OnlineRefreshMsec"),
                                                        QString::number(ms), GetCfgIniPath()));
    }

    // Both return void because the ASSERT macros leave a function with a plain return.
    void CollectAndSave(int timeFromOpc);
    void CollectEveryKind(int unitType, int instrumentCode);

    // Null until AddTypicalCells(). The cells belong to the open database, so code that calls
    // Reopen() keeps their ids and looks the cells up again.
    CDataCell* m_Counter = nullptr;
    CDataCell* m_Sine = nullptr;
    CDataCell* m_Wave = nullptr;
    CDataCell* m_Other = nullptr;
    // As a member it is constructed before SetUp() and destroyed after TearDown(), so it spans
    // every write to cfg.ini that a test makes.
    testsupport::ScopedCfgIni m_KeptCfg;
};

// Collects for a while, checks the queues against the server and stores them through the
// framework's saving, then checks the file after reopening.
void OpcDaUnit::CollectAndSave(int timeFromOpc) {
    // Replaces the da.cfg written by SetUp(); WriteDaCfg() still adds the two zero delays. With
    // TimeFromOPC 1 a queued value carries the server's stamp, with 0 the time of the poll.
    WriteDaCfg({{QStringLiteral("PoolingIntervalmSec"), 0}, {QStringLiteral("TimeFromOPC"), timeFromOpc}});
    // A new value for every poll, and the server's history still holds the first ones at the end.
    m_Server.StartGenerators(50);
    AddTypicalCells();
    // Set before the unit is made, since the unit already looks at this flag during construction,
    // as the diagnostic log test shows. TearDown() sets it back.
    SetRunningInCollector(true);
    MakeUnit();
    ASSERT_TRUE(m_Unit->StartCollectionThread());
    ASSERT_TRUE(WaitFor([&] { return m_Unit->IsConnected() && QueueLength(m_Counter) >= 3; }));
    // Read about every 100 ms (a loaded machine may take longer, never less): the next four reads
    // come, and take three intervals at least.
    const int before = m_Server.ReadCount();
    const auto counting = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return m_Server.ReadCount() - before >= 4; }));
    const auto took = std::chrono::steady_clock::now() - counting;
    // Four reads enclose three full intervals, about 300 ms. The bound of 250 leaves 50 ms for
    // timer inaccuracy, and there is no upper bound because a busy machine may be slow.
    EXPECT_GE(took, std::chrono::milliseconds(250)) << m_Server.ReadCount() - before << " reads";
    // From here on the queues stand still, so the copies below and the values that SaveData()
    // stores are the same set.
    m_Unit->StopCollectionThread();

    const QStringList lines = UnitLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("3 cells prepared")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Collecting data...")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Collecting data End...")));
    EXPECT_EQ(QueueLength(m_Other), -1);

    const std::vector<QueuedValue> counter = Queue(m_Counter);
    const std::vector<QueuedValue> sine = Queue(m_Sine);
    const std::vector<QueuedValue> wave = Queue(m_Wave);
    ASSERT_GE(counter.size(), 3u);
    ASSERT_GE(wave.size(), 1u);
    std::vector<double> counted;
    // The blob of a static cell's queued value is a plain MeasValue, hence the copy by bytes. Its
    // own time must agree with the time of the queue entry.
    for (const QueuedValue& v : counter) {
        MeasValue mv;
        std::memcpy(&mv, v.blob.data(), sizeof mv);
        counted.push_back(mv.value1);
        EXPECT_EQ(GetMeasValueUtcTime(mv), v.time);
        if (timeFromOpc) {
            OpcVariant at;
            // The server keeps a history of its generated values. Looking up the queued time must
            // give exactly the queued number, which shows that value and stamp were read as a
            // pair.
            ASSERT_TRUE(m_Server.GetValueAt(QStringLiteral("Gen.Counter"), v.time, at));
            EXPECT_EQ(at.realVal, mv.value1);
        }
    }
    // Equal neighbours pass; only a step backwards fails, which would mean readings queued out of
    // order.
    EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end()));
    // Only this mode can be compared across cells, since with the server's times each item has a
    // stamp of its own.
    if (timeFromOpc == 0) {
        // One poll, one time for every cell, taken after the read.
        std::set<uint64_t> counterTimes, sineTimes;
        for (const QueuedValue& v : counter)
            counterTimes.insert(v.time);
        for (const QueuedValue& v : sine)
            sineTimes.insert(v.time);
        EXPECT_EQ(counterTimes, sineTimes);
    }

    // The framework's saving stores every queued value and record.
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    // The ids are taken now because the cell objects don't outlive Reopen().
    const int32_t counterId = m_Counter->GetId();
    const int32_t waveId = m_Wave->GetId();
    // The unit belongs to the unit list of the database that Reopen() closes, so the pointer must
    // not be used, or left for TearDown(), after it.
    m_Unit = nullptr;
    Reopen();
    std::vector<MeasValue> stored;
    ASSERT_TRUE(m_Db->ReadAllStatValues(m_Db->FindCell(counterId), stored));
    std::vector<double> values;
    for (const MeasValue& mv : stored)
        values.push_back(mv.value1);
    // Compares count, order and values at once: a lost, doubled or swapped reading fails here.
    EXPECT_EQ(values, counted);
    // A waveform is stored as one row per queued record, so counting the rows is enough.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(waveId)).toInt(),
        int(wave.size()));
    if (timeFromOpc) {
        // The last record holds the waveform the server generated at its time.
        OpcVariant at;
        ASSERT_TRUE(m_Server.GetValueAt(QStringLiteral("Gen.Wave"), wave.back().time, at));
        // Records are saved in queue order, so the highest ID belongs to the last queue entry, the
        // one whose time was looked up above.
        const int32_t id =
            Tool(QStringLiteral("SELECT max(ID) FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(waveId)).toInt();
        auto* stored = dynamic_cast<CDataCellTimeType*>(m_Db->FindCell(waveId));
        ASSERT_NE(stored, nullptr);
        DynRecordHeader h{};
        std::vector<DynSample> samples;
        ASSERT_TRUE(stored->ReadTimeRecord(id, h, samples));
        ASSERT_EQ(samples.size(), at.array.size());
        // The server holds doubles while the record holds a packed form, so the expected value is
        // narrowed to float before the exact comparison.
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(testsupport::Unpacked(samples[i].value), float(at.array[i])) << i;
        // 1000.0 / 2560 = 0.390625, where 2560 is the last element of Gen.WaveParams.
        EXPECT_DOUBLE_EQ(h.DataStep, 1000.0 / 2560);
    }
}

TEST_F(OpcDaUnit, CollectionWithTheServersTimesIsStored) {
    CollectAndSave(1);
}

TEST_F(OpcDaUnit, CollectionWithThePollsTimeIsStored) {
    CollectAndSave(0);
}

// Cells of the eight kinds on generated items collect for a while; the framework's saving
// stores what each queued, with the variant's instrument code.
void OpcDaUnit::CollectEveryKind(int unitType, int instrumentCode) {
    WriteDaCfg({{QStringLiteral("PoolingIntervalmSec"), 0}});
    m_Server.AddWaveform(QStringLiteral("Gen.WaveY"), 256, 1.0, 4.0);
    m_Server.AddSteady(QStringLiteral("Gen.Rpm"), OpcVariant::Real(VT_R8, 1500));
    // Must come before the unit is made and connected, because the CL cell below refers to the
    // sensors at positions 2 and 3.
    GiveGapSensors();
    const QString a = QStringLiteral("Gen.Sine");
    const QString b = QStringLiteral("Gen.Counter");
    const QString rpm = QStringLiteral("Gen.Rpm");
    Lines orders, filtered;
    // Odd line types read the counter and even ones the sine: 3 is the counter, 4 the sine, and so
    // on to 12, ten lines in all. Neighbouring lines thus never share an item.
    for (int t = 3; t <= 12; ++t)
        orders.push_back({t, t % 2 ? b : a});
    // Copied before line type 32 is added, so each list gets that line once and at its end: 11
    // lines for the order cell and 21 for the filtered one.
    filtered = orders;
    for (int t = 19; t <= 28; ++t)
        filtered.push_back({t, t % 2 ? b : a});
    orders.push_back({32, rpm});
    filtered.push_back({32, rpm});
    std::vector<CDataCell*> statics = {
        AddKeepingCell<CDataCellManual>(QStringLiteral("Static"), {{1, b}}),
        AddKeepingCell<CDataCellAPS>(QStringLiteral("APS"), {{3, b}, {4, a}, {32, rpm}}),
        AddKeepingCell<CDataCellCL>(QStringLiteral("CL"), {{15, a}, {16, b}}),
        AddKeepingCell<CDataCellEccentricity_DA>(QStringLiteral("EXC"), {{15, a}, {16, b}}),
    };
    // Positions 2 and 3 of the measuring point become the first and second sensor of the CL cell,
    // matching its line types 15 and 16.
    statics[2]->SetSensorPosition(2, 0);
    statics[2]->SetSensorPosition(3, 1);
    statics[2]->SetUnit(kMetre);
    // AddKeepingCell() has already inserted the cell, so it is written again to store the sensors
    // and the unit set since.
    ASSERT_TRUE(statics[2]->InsertIntoDb());
    const QString params = QStringLiteral("Gen.WaveParams");
    std::vector<CDataCell*> records = {
        AddKeepingCell<CDataCellTime>(QStringLiteral("Time"),
                                      {{1, QStringLiteral("Gen.Wave")}, {29, params}}),
        AddKeepingCell<CDataCellOrbit>(QStringLiteral("Orbit"), {{15, QStringLiteral("Gen.Wave")},
                                                                 {16, QStringLiteral("Gen.WaveY")},
                                                                 {29, params},
                                                                 {30, params}}),
        AddKeepingCell<CDataCellOrder>(QStringLiteral("Order"), orders),
        AddKeepingCell<CDataCellFO>(QStringLiteral("FO"), filtered),
    };
    // A ninth cell of a kind the unit doesn't serve. The message below must still say 8.
    AddKeepingCell<CDataCellWideband>(QStringLiteral("Other"), {{1, b}});
    SetRunningInCollector(true);
    MakeUnit(unitType);
    ASSERT_TRUE(m_Unit->StartCollectionThread());
    // Two readings from each cell prove that it goes on delivering after its first value. A cell
    // the unit did not prepare gives -1 and lets the wait run out.
    ASSERT_TRUE(WaitFor([&] {
        for (CDataCell* cell : statics)
            if (QueueLength(cell) < 2)
                return false;
        for (CDataCell* cell : records)
            if (QueueLength(cell) < 2)
                return false;
        return true;
    }));
    m_Unit->StopCollectionThread();
    EXPECT_TRUE(UnitLines().contains(QStringLiteral("8 cells prepared")));
    // The lengths are noted after the thread has stopped and before SaveData(), and kept by id
    // because the cell objects go with the old database.
    std::map<int32_t, int> queued;
    for (CDataCell* cell : statics)
        queued[cell->GetId()] = QueueLength(cell);
    for (CDataCell* cell : records)
        queued[cell->GetId()] = QueueLength(cell);
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    std::vector<int32_t> staticIds, recordIds;
    for (CDataCell* cell : statics)
        staticIds.push_back(cell->GetId());
    for (CDataCell* cell : records)
        recordIds.push_back(cell->GetId());
    m_Unit = nullptr;
    Reopen();
    for (int32_t id : staticIds) {
        std::vector<MeasValue> stored;
        ASSERT_TRUE(m_Db->ReadAllStatValues(m_Db->FindCell(id), stored));
        EXPECT_EQ(int(stored.size()), queued[id]) << id;
        for (const MeasValue& mv : stored)
            EXPECT_EQ(mv.instrType, instrumentCode);
    }
    for (int32_t id : recordIds) {
        EXPECT_EQ(
            Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(id)).toInt(),
            queued[id])
            << id;
        // The same count as above, now limited to the instrument code. Both equal to the queue
        // length means that each row carries the code.
        EXPECT_EQ(
            Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = %1 AND Instrument = %2;")
                     .arg(id)
                     .arg(instrumentCode))
                .toInt(),
            queued[id])
            << id;
    }
}

TEST_F(OpcDaUnit, EveryKindOfAGenericUnitIsCollectedAndStored) {
    CollectEveryKind(OnlineUnitType::GenericOpcDa, kOpcDaGenericInstrumentCode);
}

TEST_F(OpcDaUnit, EveryKindOfADazUnitIsCollectedAndStored) {
    CollectEveryKind(OnlineUnitType::Daz6000OpcDa, kOpcDaDazInstrumentCode);
}

TEST_F(OpcDaUnit, InitDelayKeepsFirstValuesFromQueuesAndCurrentValues) {
    // Two seconds of delay leave enough time to watch that nothing arrives before it is over.
    WriteDaCfg({{QStringLiteral("PoolingIntervalmSec"), 0}, {QStringLiteral("InitDelaySec"), 2}});
    SetRefreshMsec(100);
    AddTypicalCells();
    // Each loop on a unit of its own, as the collector and the main program run them.
    struct Case {
        bool collection;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.collection);
        // Also disconnects the unit of the round before, so only one unit works with the cells at
        // a time.
        MakeUnit();
        ASSERT_TRUE(c.collection ? m_Unit->StartCollectionThread() : m_Unit->RestartCurrentValuesThread());
        ASSERT_TRUE(WaitFor([&] { return m_Unit->IsConnected(); }));
        const auto connected = std::chrono::steady_clock::now();
        // During the delay the current-values loop already shows its cells, in state 2 and without
        // a value.
        if (!c.collection) {
            ASSERT_TRUE(WaitFor([&] { return State(m_Counter) == 2; }));
        }
        // The connection is noticed a little after it was made, so the watch starts late. Ending
        // it at 1800 ms instead of 2000 keeps it inside the delay.
        while (std::chrono::steady_clock::now() - connected < std::chrono::milliseconds(1800)) {
            // Not "equal to 0", because the length is -1 in the current-values round if the unit
            // holds no cell for it, and 0 while a queue is empty.
            EXPECT_LE(QueueLength(m_Counter), 0);
            EXPECT_NE(State(m_Counter), 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The delay must only postpone the values: they have to come once it has passed.
        ASSERT_TRUE(
            WaitFor([&] { return c.collection ? QueueLength(m_Counter) > 0 : State(m_Counter) == 5; }));
        m_Unit->StopThreads();
    }
    // The current-values loop ends with state 0 for its cells.
    for (CDataCell* cell : {m_Counter, m_Sine, m_Wave})
        EXPECT_EQ(State(cell), 0) << cell->GetName().toStdString();
    // The unserved cell never got a state, unlike the three above, which were set back to 0.
    EXPECT_EQ(State(m_Other), -1);
}

TEST_F(OpcDaUnit, FailingReadDisconnectsWithThePauseAndReconnects) {
    // The 300 is checked below as a pause of at least 300 ms.
    WriteDaCfg({{QStringLiteral("PoolingIntervalmSec"), 0}, {QStringLiteral("ErrDisconnectToutSec"), 300}});
    AddTypicalCells();
    SetRunningInCollector(true);
    MakeUnit();
    ASSERT_TRUE(m_Unit->StartCollectionThread());
    ASSERT_TRUE(WaitFor([&] { return QueueLength(m_Counter) > 0; }));
    m_Server.FailNextRead(E_FAIL);
    // The first such line comes from the start of the collection and the second from the reconnect
    // after the failed read.
    ASSERT_TRUE(WaitFor([&] { return CountLines(QStringLiteral("Unit is connected ...")) >= 2; }));
    m_Unit->StopCollectionThread();
    const QStringList lines = UnitLines();
    // E_FAIL is 0x80004005, so its digits appear in the message.
    const qsizetype failed = lines.indexOf(QStringLiteral(
        "Collect thread - Read leafs failed - disconnecting?? - Err reading leafs ? 80004005 | 0"));
    ASSERT_GE(failed, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.value(failed + 1), QStringLiteral("Err Disconnect RQ"));
    // The search starts at the failure, so the line of the first connect can't satisfy it. Without
    // a later connect indexOf gives -1 and the check fails.
    EXPECT_GT(lines.indexOf(QStringLiteral("Unit is connected ..."), failed), failed);
    // The pause lies between the request and the end of the disconnection.
    const QStringList texts = m_Sink.Texts();
    // Texts() keeps the time prefix that UnitLines() goes without, and ClockMs() needs it. The
    // expression has to match a whole entry, hence the leading ".*".
    const qsizetype request = texts.indexOf(QRegularExpression(QStringLiteral(".* - Err Disconnect RQ")));
    const qsizetype done = texts.indexOf(QRegularExpression(QStringLiteral(".* - Disconnected")), request);
    ASSERT_GT(request, 0);
    ASSERT_GT(done, request);
    EXPECT_GE(ClockMs(texts[done]) - ClockMs(texts[request]), 300);
    // The cells are prepared anew with each connect, so the line appears twice.
    EXPECT_EQ(CountLines(QStringLiteral("3 cells prepared")), 2);
}

// A failed read disconnects and the next poll connects again: the values read before are saved
// after it; a cell taken out of the collection meanwhile drops its values with one error line.
TEST_F(OpcDaUnit, AReconnectKeepsEveryValueReadBeforeIt) {
    WriteDaCfg({{QStringLiteral("PoolingIntervalmSec"), 0}});
    m_Server.StartGenerators(50);
    AddTypicalCells();
    SetRunningInCollector(true);
    MakeUnit();
    ASSERT_TRUE(m_Unit->StartCollectionThread());
    // Values have to be waiting in the queues before the failure, or there would be nothing to
    // carry over the reconnect.
    ASSERT_TRUE(WaitFor([&] { return QueueLength(m_Counter) >= 3 && QueueLength(m_Wave) >= 1; }));
    const int32_t removedId = m_Sine->GetId();
    reconnecttest::QueuedTimes before;
    {
        // The collection thread polls and connects under this lock.
        std::lock_guard lock(m_Unit->UnitLock);
        // Noting the queued times and taking the sine cell out happen under one lock, so no poll
        // can add a value between the two steps.
        before = reconnecttest::TakeQueuedTimes(*m_Unit);
        // The running connection keeps its cells; the change shows when the reconnect prepares
        // them again.
        m_Sine->SetEnableInOnline(0);
    }
    m_Server.FailNextRead(E_FAIL);
    ASSERT_TRUE(WaitFor([&] { return CountLines(QStringLiteral("Unit is connected ...")) >= 2; }));
    m_Unit->StopCollectionThread();
    // The first connect prepared three cells and the reconnect two, so this line appears exactly
    // once.
    EXPECT_EQ(CountLines(QStringLiteral("2 cells prepared")), 1);
    // Only the sine cell may report dropped values. The others must have kept theirs and are
    // looked for in the file below.
    reconnecttest::ExpectDropLines(UnitLines(), before, {removedId});
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    m_Unit = nullptr;
    Reopen();
    reconnecttest::ExpectAllStored(*m_Db, "OPC DA", before, {removedId});
}

TEST_F(OpcDaUnit, QueuesPastTheLimitAreThinned) {
    WriteDaCfg({{QStringLiteral("PoolingIntervalmSec"), 0}, {QStringLiteral("QueueLimitMB"), 1}});
    // Records of 16384 samples fill a limit of 1 MB after a modest number of polls.
    m_Server.AddWaveform(QStringLiteral("Gen.Big"), 16384, 1.0, 8.0);
    AddKeepingCell<CDataCellTime>(QStringLiteral("Big"),
                                  {{1, QStringLiteral("Gen.Big")}, {29, QStringLiteral("Gen.WaveParams")}});
    SetRunningInCollector(true);
    MakeUnit();
    // 1 MB is taken as 1024 * 1024 = 1048576 bytes.
    EXPECT_EQ(m_Unit->QueueLimit.load(), 1048576);
    ASSERT_TRUE(m_Unit->StartCollectionThread());
    // Waits for the second of the two messages, so both are there when they are read below.
    // Filling the queue takes a while, hence 20 s instead of the usual 10.
    ASSERT_TRUE(WaitFor([&] { return CountLines(QStringLiteral("Reduced to(")) >= 1; }, 20000));
    m_Unit->StopCollectionThread();
    const QStringList lines = UnitLines();
    const qsizetype reached =
        lines.indexOf(QRegularExpression(QStringLiteral("^Reached mem limit\\(1\\)\\(\\d+\\) "
                                                        "reducing queue sizes$")));
    ASSERT_GE(reached, 0);
    // The word after the bracket selects the size and not the limit: "limit(1)(1100000) reducing"
    // gives 1100000.
    const QRegularExpressionMatch before =
        QRegularExpression(QStringLiteral("\\((\\d+)\\) reducing")).match(lines[reached]);
    const QRegularExpressionMatch after =
        QRegularExpression(QStringLiteral("^Reduced to\\((\\d+)\\)$")).match(lines[reached + 1]);
    ASSERT_TRUE(after.hasMatch());
    EXPECT_GT(before.captured(1).toInt(), 1048576);
    // Only a decrease is required, not a size below the limit.
    EXPECT_LT(after.captured(1).toInt(), before.captured(1).toInt());
}

TEST_F(OpcDaUnit, CurrentValuesStatesAndNewerValuesOnly) {
    SetRefreshMsec(100);
    AddTypicalCells();
    MakeUnit();
    ASSERT_TRUE(m_Unit->RestartCurrentValuesThread());
    // State 5 for both cells means that each holds a value, so the checks on single values below
    // have something to compare.
    ASSERT_TRUE(WaitFor([&] { return State(m_Counter) == 5 && State(m_Sine) == 5; }));
    // Time waveforms give no current record.
    ASSERT_TRUE(WaitFor([&] { return State(m_Wave) == 2; }));
    QString text;
    State(m_Wave, &text);
    EXPECT_EQ(text, QStringLiteral("No overrider"));

    // A value stamped earlier than the one held does not replace it.
    int32_t state = 0;
    MeasValue held{};
    k220::PhysicalUnit unit{};
    // With the generators stopped the server's value and stamp stay put, and what GetItem()
    // returns is the last value the unit can see.
    m_Server.StopGenerators();
    OpcVariant value;
    uint16_t quality = 0;
    uint64_t stamp = 0;
    ASSERT_TRUE(m_Server.GetItem(QStringLiteral("Gen.Counter"), value, quality, stamp));
    // The unit holds the generator's last value.
    const double last = value.vt == VT_R4 || value.vt == VT_R8 ? value.realVal : double(value.intVal);
    // The unit may still be one refresh behind the server, so the test waits until it has caught
    // up. Otherwise a late regular value could pass for the stale one.
    ASSERT_TRUE(WaitFor([&] {
        return m_Db->GetMeasureNowValue(m_Counter, state, held, unit) && held.value1 == last;
    })) << held.value1
        << " held, the server's last " << last;
    // Stamps count 100 ns steps, 10000000 to the second, so 600000000 puts this value 60 s before
    // the one held.
    m_Server.SetItem(QStringLiteral("Gen.Counter"), OpcVariant::Real(VT_R8, -100), OPC_QUALITY_GOOD,
                     stamp - 600000000ULL);
    // Read at least twice since.
    const int reads = m_Server.ReadCount();
    // The first of the two reads may have begun before the item was changed, so one read would not
    // be enough.
    ASSERT_TRUE(WaitFor([&] { return m_Server.ReadCount() >= reads + 2; }));
    MeasValue after{};
    ASSERT_TRUE(m_Db->GetMeasureNowValue(m_Counter, state, after, unit));
    EXPECT_EQ(after.value1, held.value1);
    // The same item stamped 60 s after the held value, which the unit must accept. It shows that
    // the stamp decided the case before, and not a stalled loop.
    m_Server.SetItem(QStringLiteral("Gen.Counter"), OpcVariant::Real(VT_R8, 100), OPC_QUALITY_GOOD,
                     stamp + 600000000ULL);
    ASSERT_TRUE(WaitFor(
        [&] { return m_Db->GetMeasureNowValue(m_Counter, state, after, unit) && after.value1 == 100; }));

    // A failed read: state 1 without a text, and the next refresh connects again.
    m_Server.FailNextRead(E_FAIL);
    ASSERT_TRUE(WaitFor([&] { return State(m_Counter, &text) == 1; }));
    EXPECT_EQ(text, QString());
    ASSERT_TRUE(WaitFor([&] { return State(m_Counter) == 5; }));
    // The server goes while another thread disconnects the unit (a dialog listing its items):
    // state 1 with the connect message.
    m_Server.Unregister();
    // The server is unregistered first. In the other order the loop could connect again before it
    // was gone.
    m_Unit->Disconnect();
    // A failed read also gives state 1, but with an empty text, so the text tells the two cases
    // apart.
    ASSERT_TRUE(WaitFor([&] { return State(m_Counter, &text) == 1 && !text.isEmpty(); }));
    EXPECT_EQ(text, UnreachableOpcDaServerText(kTestProgId));
    EXPECT_EQ(State(m_Wave, &text), 1);
    // The generators were stopped further up and must run again for new values to come.
    m_Server.RegisterAs(kTestProgId);
    m_Server.StartGenerators(20);
    ASSERT_TRUE(WaitFor([&] { return State(m_Counter) == 5; }));
    m_Unit->StopCurrentValuesThread();
    for (CDataCell* cell : {m_Counter, m_Sine, m_Wave})
        EXPECT_EQ(State(cell), 0);
    // Stopping the loop closes the connection as well, besides setting its cells to state 0.
    EXPECT_FALSE(m_Unit->IsConnected());
}

TEST_F(OpcDaUnit, CurrentValuesOfADisabledUnitReturnAtOnce) {
    SetRefreshMsec(100);
    AddTypicalCells();
    struct Case {
        int enable;
        int currentValues;
    };
    // Either flag alone must keep the loop from working: the unit disabled, or enabled without
    // current values.
    for (const Case c : {Case{0, 1}, Case{1, 0}}) {
        MakeUnit(OnlineUnitType::GenericOpcDa, kTestProgId, c.enable, c.currentValues);
        const int created = m_Server.ServerObjectsCreated();
        // Runs the loop on the test's own thread. The call coming back at all is part of the
        // check, since a working loop would go on until it is stopped.
        m_Unit->CurrentValuesLoop();
        // An unchanged count shows that no connection was even tried, which IsConnected() alone
        // could not tell.
        EXPECT_EQ(m_Server.ServerObjectsCreated(), created);
        EXPECT_FALSE(m_Unit->IsConnected());
        EXPECT_EQ(State(m_Counter), -1);
    }
}

TEST_F(OpcDaUnit, MatchingItemsByWholeExpression) {
    MakeUnit();
    struct Case {
        const char* pattern;
        bool result;
        std::vector<QString> items;
        const char* error;
    };
    // The second pattern leaves out Gen.WaveParams because it must match the whole name, and the
    // third finds nothing because case counts. Finding nothing is still a success; only the
    // unreadable pattern returns false.
    const Case cases[] = {
        {".*",
         true,
         {QStringLiteral("Gen.Counter"), QStringLiteral("Gen.Sine"), QStringLiteral("Gen.Wave"),
          QStringLiteral("Gen.WaveParams")},
         ""},
        {"Gen\\.Wave", true, {QStringLiteral("Gen.Wave")}, ""},
        {"gen.*", true, {}, ""},
        {"Gen.(Wave", false, {}, "Invalid pattern"},
    };
    for (const Case& c : cases) {
        // The old entry must be gone in every case, also after an invalid pattern, so callers may
        // pass a used list.
        std::vector<QString> items = {QStringLiteral("stale")};
        QString error;
        const int created = m_Server.ServerObjectsCreated();
        EXPECT_EQ(m_Unit->FindMatchingItems(QString::fromLatin1(c.pattern), items, error), c.result)
            << c.pattern;
        EXPECT_EQ(items, c.items) << c.pattern;
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        // The call opens a connection of its own when there is none and closes it before it
        // returns.
        EXPECT_FALSE(m_Unit->IsConnected());
        // An invalid pattern is refused before a server object is made.
        if (!c.result) {
            EXPECT_EQ(m_Server.ServerObjectsCreated(), created);
        }
    }
    m_Server.ClearAddressSpace();
    std::vector<QString> items;
    QString error;
    // A server without items is no error: the call succeeds with an empty list.
    EXPECT_TRUE(m_Unit->FindMatchingItems(QStringLiteral(".*"), items, error));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(m_Unit->GetSourceText(), QStringLiteral("localhost - ") + kTestProgId);
}

// A unit whose current-values thread, finding no cell to read, disconnects right after a
// connect: the thread takes the unit lock when it can at once, and waits its turn otherwise.
class UnitDisconnectedAfterConnect : public COpcDA_GENERIC_Unit {
public:
    using COpcDA_GENERIC_Unit::COpcDA_GENERIC_Unit;
    // Joins here, before the base destructor runs, because the thread still calls Disconnect() on
    // this object. Destroying a joinable std::thread would end the program.
    ~UnitDisconnectedAfterConnect() override {
        if (m_Loop.joinable())
            m_Loop.join();
    }
    bool Connect() override {
        const bool connected = COpcDA_GENERIC_Unit::Connect();
        // Starts one thread at most: a thread that has finished but was not joined still counts as
        // joinable. After a failed connect there is nothing to take away.
        if (!connected || !m_Armed || m_Loop.joinable())
            return connected;
        std::promise<void> tried;
        m_Loop = std::thread([this, &tried] {
            // Tried from another thread, so it fails exactly when the caller of Connect() holds
            // the unit lock. That is the condition the test wants to see.
            std::unique_lock lock(UnitLock, std::try_to_lock);
            m_DisconnectedAtOnce = lock.owns_lock();
            if (m_DisconnectedAtOnce)
                Disconnect();
            // Signalled before the blocking lock below. Connect() waits for this signal while its
            // caller may hold the lock, so signalling later would leave both threads waiting for
            // each other.
            tried.set_value();
            if (!lock.owns_lock()) {
                lock.lock();
                Disconnect();
            }
        });
        // Connect() returns only after the other thread has had its try, so the attempt falls
        // between the connect and the browse on every run. It also makes m_DisconnectedAtOnce
        // readable from here without a lock.
        tried.get_future().wait();
        return connected;
    }
    bool m_Armed = true;
    bool m_DisconnectedAtOnce = false;
    std::thread m_Loop;
};

// The current-values thread cannot take the connection away between the connect and the
// browse: the items are listed, and the disconnection waits for the list. A connection the
// thread has open is used and left open.
TEST_F(OpcDaUnit, MatchingItemsBesideTheCurrentValuesThread) {
    platform::SetProgramFolderForTesting(m_CfgDir.path());
    // Made outside the database's unit list and destroyed at the end of the test body, while the
    // database it refers to is still open.
    UnitDisconnectedAfterConnect unit(Definition(OnlineUnitType::GenericOpcDa), m_Db.get());
    platform::SetProgramFolderForTesting(QString());
    const std::vector<QString> all = {QStringLiteral("Gen.Counter"), QStringLiteral("Gen.Sine"),
                                      QStringLiteral("Gen.Wave"), QStringLiteral("Gen.WaveParams")};
    std::vector<QString> items;
    QString error;
    EXPECT_TRUE(unit.FindMatchingItems(QStringLiteral(".*"), items, error)) << error.toStdString();
    EXPECT_EQ(items, all);
    // A joinable thread proves that Connect() was called and the attempt made. Without it the next
    // check would pass for no reason.
    ASSERT_TRUE(unit.m_Loop.joinable());
    EXPECT_FALSE(unit.m_DisconnectedAtOnce);
    // The late disconnect runs in this thread, so the connection state is certain only after the
    // join.
    unit.m_Loop.join();
    EXPECT_FALSE(unit.IsConnected());

    // Switches the extra thread off, so that this connection stays open until the test closes it.
    unit.m_Armed = false;
    ASSERT_TRUE(unit.Connect());
    items.clear();
    EXPECT_TRUE(unit.FindMatchingItems(QStringLiteral("Gen\\.Wave.*"), items, error)) << error.toStdString();
    // The last two of the sorted names, Gen.Wave and Gen.WaveParams.
    EXPECT_EQ(items, std::vector<QString>(all.begin() + 2, all.end()));
    EXPECT_TRUE(unit.IsConnected());
    unit.Disconnect();
}

// A unit that the list holds already, given the server's instance as new type parameters (a
// second AddOrUpdateUnit of its guid), connects to that server and reads its values.
TEST_F(OpcDaUnit, NewInstanceOfAnExistingUnitIsTheServerItConnectsTo) {
    AddTypicalCells();
    MakeUnit(OnlineUnitType::GenericOpcDa, QStringLiteral("Orvex.NoSuchDA.1"));
    COpcDA_Unit* unit = m_Unit;
    // The connect must fail first, so that the later success can come only from the new type
    // parameters.
    EXPECT_FALSE(unit->Connect());
    EXPECT_EQ(unit->GetLastErrorText(), UnreachableOpcDaServerText(QStringLiteral("Orvex.NoSuchDA.1")));
    ASSERT_TRUE(m_Db->GetOnlineUnitManager()->AddOrUpdateUnit(m_Guid, kUnitName, OnlineUnitType::GenericOpcDa,
                                                              QStringLiteral("localhost"), 1, 1, QString(), 0,
                                                              TypeParams(kTestProgId)));
    // The list updates the unit in place, so pointers to it stay valid across the second call.
    ASSERT_EQ(m_Db->GetOnlineUnitManager()->FindUnit(m_Guid), unit);
    EXPECT_EQ(unit->GetSourceText(), QStringLiteral("localhost - ") + kTestProgId);
    ASSERT_TRUE(unit->Connect()) << unit->GetLastErrorText().toStdString();
    QString reason;
    EXPECT_TRUE(ReadAndDecode(m_Counter, reason)) << reason.toStdString();
}

TEST_F(OpcDaUnit, DiagnosticLogOnlyInTheCollectorAndItsBackup) {
    WriteDaCfg({{QStringLiteral("Diag"), 1}, {QStringLiteral("DiagMBMax"), 1}});
    AddTypicalCells();
    MakeUnit();
    const QString path = m_Unit->GetDiagLogPath();
    EXPECT_EQ(QFileInfo(path).path(), QDir(GetLogFolder()).absolutePath());
    ASSERT_TRUE(m_Unit->Connect());
    // Outside the collector the unit knows the path of its log but creates no file, even with Diag
    // set and a connection open.
    EXPECT_FALSE(QFile::exists(path));

    // Must be set before MakeUnit(), because the log is started while the unit is made.
    SetRunningInCollector(true);
    MakeUnit();
    // The second unit has a new GUID but the same path, so the GUID plays no part in the log's
    // name.
    ASSERT_EQ(m_Unit->GetDiagLogPath(), path);
    ASSERT_TRUE(QFile::exists(path));
    // The mask drops the flags for the current user, which Qt reports besides those of the owner.
    // What remains is read and write for the owner and read for everyone else.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                               QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray first = log.readLine();
    EXPECT_TRUE(first.endsWith(" - Diag Log Started\r\n")) << first.toStdString();
    log.close();
    // The worker's lines go there; past 1 MiB the log moves to ".bkp" and starts anew.
    ASSERT_TRUE(m_Unit->Connect());
    const QString line(2000, QLatin1Char('x'));
    for (int i = 0; i < 600; ++i)
        m_Unit->LogLine(line);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".bkp")));
    // The log moves only after it has grown past the limit, so the backup is larger than 1 MiB and
    // the new file smaller.
    EXPECT_GT(QFileInfo(path + QStringLiteral(".bkp")).size(), 1 << 20);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readLine().endsWith(" - Diag Log Started\r\n"));
    EXPECT_LT(log.size(), 1 << 20);
}

TEST_F(OpcDaUnit, DestroyedDuringAPollStopsJoinsAndDisconnectsInOrder) {
    WriteDaCfg({{QStringLiteral("PoolingIntervalmSec"), 0}});
    AddTypicalCells();
    SetRunningInCollector(true);
    // A unit of its own, outside the database's list, so that the test destroys it.
    platform::SetProgramFolderForTesting(m_CfgDir.path());
    auto unit = std::make_unique<COpcDA_GENERIC_Unit>(Definition(OnlineUnitType::GenericOpcDa), m_Db.get());
    platform::SetProgramFolderForTesting(QString());
    ASSERT_TRUE(unit->StartCollectionThread());
    // Three reads show that polling is under way, so the destructor meets a running thread and an
    // open connection.
    ASSERT_TRUE(WaitFor([&] { return m_Server.ReadCount() > 2; }));
    // Cleared so that the list below holds only what the destruction writes.
    m_Sink.Clear();
    unit.reset();
    // The order is the point: the thread has to end before the connection closes, and the memory
    // goes last. The filter leaves out lines of a poll that was still running.
    EXPECT_EQ(UnitLines().filter(QRegularExpression(
                  QStringLiteral("^(Closing|Ending|DC|Disconnect|Mem|Collecting data End)"))),
              (QStringList{QStringLiteral("Closing Unit"), QStringLiteral("Ending Data collection"),
                           QStringLiteral("DC Stopping.."), QStringLiteral("Collecting data End..."),
                           QStringLiteral("Disconnecting..."), QStringLiteral("Disconnect RQ"),
                           QStringLiteral("Disconnected"), QStringLiteral("Disconnected"),
                           QStringLiteral("Mem released")}));
    // Any reference the unit had kept on a server object would leave this count above zero.
    EXPECT_EQ(m_Server.LiveReferences(), 0);
}

} // namespace
