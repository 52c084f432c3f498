// Saving the queues of a queue unit into a real file: the stored values and records as the
// sqlite3 tool and a fresh database object read them, the unit's messages and progress texts,
// and the values that a refusing or vanishing database must not lose.
#include "QueueUnitSupport.h"

#include "core/BlobList.h"
#include "core/ProgramFolders.h"
#include "core/ProgramKind.h"
#include "core/TickSource.h"
#include "model/cells/CellXml.h"
#include "model/tree/TreePaths.h"
#include "online/units/SaveProgress.h"
#include "platform/PrivateProfile.h"
#include "support/FileLockHolder.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

using namespace onlinetest;

namespace {

class CollectorMode {
public:
    CollectorMode() { SetRunningInCollector(true); }
    ~CollectorMode() { SetRunningInCollector(false); }
};

class Saving : public QueueFileTest {
protected:
    void SetUp() override {
        QueueFileTest::SetUp();
        m_Collector = std::make_unique<CollectorMode>();
    }
    void TearDown() override {
        m_Collector.reset();
        QueueFileTest::TearDown();
    }
    // The unit's messages without their time prefix and the unit's name.
    QStringList UnitLines() const {
        QStringList out;
        const QString prefix = m_Unit->GetName() + QStringLiteral(" - ");
        for (const QString& m : m_Sink.Messages())
            if (m.startsWith(prefix))
                out << m.mid(prefix.size());
        return out;
    }
    int Lines(const QString& start) const {
        int n = 0;
        for (const QString& l : UnitLines())
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }
    QString Column(const CDataCell* cell, const char* column) const {
        return Tool(QStringLiteral("SELECT %1 FROM Tbl_Cell WHERE ID = %2;")
                        .arg(QLatin1String(column))
                        .arg(cell->GetId()));
    }
    int RecordCount(int32_t cellId) const {
        return Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(cellId))
            .toInt();
    }
    // The severities of the stored values, read by a fresh object.
    std::vector<int32_t> StoredSeverities(int32_t cellId) {
        std::vector<int32_t> out;
        std::vector<MeasValue> values;
        CDataCell* cell = m_Db->FindCell(cellId);
        EXPECT_NE(cell, nullptr);
        if (cell && m_Db->ReadAllStatValues(cell, values))
            for (const MeasValue& v : values)
                out.push_back(v.severity);
        return out;
    }
    std::vector<double> StoredValues(int32_t cellId) {
        std::vector<double> out;
        std::vector<MeasValue> values;
        CDataCell* cell = m_Db->FindCell(cellId);
        if (cell && m_Db->ReadAllStatValues(cell, values))
            for (const MeasValue& v : values)
                out.push_back(v.value1);
        return out;
    }
    void CloseAndReopen() {
        m_Unit = nullptr;
        Reopen();
    }

    std::unique_ptr<CollectorMode> m_Collector;
};

} // namespace

TEST_F(Saving, SingleValuesRaiseTheSeverityOnceAndKeepTheLastLevel) {
    AddUnit();
    auto* cell = AddCell<CDataCellWideband>(QStringLiteral("Overall"));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(ThresholdPack({1, 2, 3}, {1, 2, 3, 4}, cell->GetUnit()));
    GivePacks(cell, std::move(packs));
    ASSERT_TRUE(cell->WriteMaxSeverity(1));
    auto* queue = new ODQ_Cell_Static(m_Unit, cell);
    queue->SetLimitPacks(cell->CloneLimitPacks());
    m_Unit->AppendCell(queue);
    queue->PushValue(StaticValue(0, 0.5), QStringLiteral("A"));
    queue->PushValue(StaticValue(1, 2.5), QStringLiteral("A"));
    queue->PushValue(StaticValue(2, 1.5), QStringLiteral("A"));
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));

    EXPECT_EQ(Column(cell, "MaxSeverityId"), QStringLiteral("3"));
    EXPECT_EQ(Column(cell, "LastValSeverityId"), QStringLiteral("2"));
    EXPECT_EQ(Lines(GetTreeItemPath(cell, true) + QStringLiteral(" Severity increased - Ok(1) -> Alert(3)")),
              1);
    EXPECT_EQ(UnitLines().filter(QStringLiteral("Severity increased")).size(), 1);
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    const int32_t id = cell->GetId();
    CloseAndReopen();
    EXPECT_EQ(StoredSeverities(id), (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(StoredValues(id), (std::vector<double>{0.5, 2.5, 1.5}));
}

TEST_F(Saving, SingleValuesWithoutAnEvaluatingPackAreStoredUnevaluated) {
    AddUnit();
    auto* plain = AddCell<CDataCellWideband>(QStringLiteral("No packs"));
    auto* levelFactor = AddCell<CDataCellWideband>(QStringLiteral("Level factor pack"));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(
        celltest::MakeLimitsPack(LIMIT_PACK_LEVEL_FACTOR, {1, 2, 3}, {1, 2, 3, 4}, levelFactor->GetUnit()));
    GivePacks(levelFactor, std::move(packs));
    for (CDataCellStatic* cell :
         {static_cast<CDataCellStatic*>(plain), static_cast<CDataCellStatic*>(levelFactor)}) {
        auto* queue = new ODQ_Cell_Static(m_Unit, cell);
        queue->SetLimitPacks(cell->CloneLimitPacks());
        m_Unit->AppendCell(queue);
        queue->PushValue(StaticValue(0, 2.5), QStringLiteral("A"));
        queue->PushValue(StaticValue(1, 3.5), QStringLiteral("A"));
    }
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    const int32_t ids[2] = {plain->GetId(), levelFactor->GetId()};
    for (const CDataCell* cell : {static_cast<CDataCell*>(plain), static_cast<CDataCell*>(levelFactor)})
        EXPECT_EQ(Column(cell, "LastValSeverityId"), QStringLiteral("-1"));
    CloseAndReopen();
    for (int32_t id : ids)
        EXPECT_EQ(StoredSeverities(id), (std::vector<int32_t>{-1, -1}));
}

TEST_F(Saving, SpectraLeaveTheTargetAtTheLastLevelNotBelowItsOwn) {
    AddUnit();
    struct Case {
        const char* name;
        std::vector<int32_t> levels;
        const char* severity;
    };
    const Case cases[] = {
        {"ranked 3 then 2", {3, 2}, "2"},
        {"ranked 3 then a missing level", {3, 99}, "3"},
        {"below the current level", {1, 1}, "1"},
    };
    std::vector<std::pair<CDataCell*, const Case*>> cells;
    for (const Case& c : cases) {
        auto* cell = AddCell<CDataCellSpec>(QString::fromLatin1(c.name));
        ASSERT_TRUE(cell->WriteMaxSeverity(1));
        auto* queue = new ODQ_Cell_SpecType(m_Unit, cell);
        m_Unit->AppendCell(queue);
        double t = 0;
        for (int32_t level : c.levels)
            queue->PushValue(SpectrumValue(UtcAt(t++), level), QStringLiteral("A"));
        cells.emplace_back(cell, &c);
    }
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    for (auto [cell, c] : cells) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(Column(cell, "MaxSeverityId"), QString::fromLatin1(c->severity));
        EXPECT_EQ(RecordCount(cell->GetId()), 2);
    }
}

// Each leaf stores its kind of record, whole, with the queued UTC time as local time by the
// zone rules of the record's own date; a value of the header alone is dropped.
TEST_F(Saving, DynamicRecordsOfEveryKindCarryTheirLocalTime) {
    testsupport::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    AddUnit();
    // The ticks of the 15th of the month at the hour, UTC or local as read.
    auto ticksOn = [](int month, int hour) {
        SYSTEMTIME st{};
        st.wYear = 2024;
        st.wMonth = uint16_t(month);
        st.wDay = 15;
        st.wHour = uint16_t(hour);
        FILETIME ft;
        platform::SystemTimeToFileTime(st, ft);
        return platform::FileTimeToTicks(ft);
    };
    const uint64_t winter = ticksOn(1, 12);
    const uint64_t summer = ticksOn(7, 12);
    struct Kind {
        const char* name;
        int32_t type;
        size_t itemSize;
        std::function<ODQ_Cell*(ODQ_Unit*, CDataCell*)> make;
    };
    const Kind kinds[] = {
        {"spectrum", 7, 5, [](ODQ_Unit* u, CDataCell* c) { return new ODQ_Cell_SpecType(u, c); }},
        {"time waveform", 9, 5, [](ODQ_Unit* u, CDataCell* c) { return new ODQ_Cell_TimeType(u, c); }},
        {"orbit", 12, 9, [](ODQ_Unit* u, CDataCell* c) { return new ODQ_Cell_Orbit(u, c); }},
        {"order analysis", 13, 21, [](ODQ_Unit* u, CDataCell* c) { return new ODQ_Cell_Order(u, c); }},
        {"filtered orbit", 27, 37, [](ODQ_Unit* u, CDataCell* c) { return new ODQ_Cell_FO(u, c); }},
    };
    std::vector<int32_t> ids;
    for (const Kind& k : kinds) {
        CDataCell* cell = CreateNewDataCell(k.type, m_Db.get(), m_Point);
        cell->SetName(QString::fromLatin1(k.name));
        m_Point->InsertChildSorted(cell);
        ASSERT_TRUE(m_Db->AddCell(cell));
        ids.push_back(cell->GetId());
        ODQ_Cell* queue = k.make(m_Unit, cell);
        m_Unit->AppendCell(queue);
        queue->PushValue(SpectrumValue(winter, 0, 4, k.itemSize), QStringLiteral("A"));
        queue->PushValue(SpectrumValue(winter + 10000000, 0, 4, k.itemSize, true), QStringLiteral("A"));
        queue->PushValue(SpectrumValue(summer, 0, 4, k.itemSize), QStringLiteral("A"));
    }
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    CloseAndReopen();
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        EXPECT_EQ(RecordCount(ids[i]), 2);
        std::vector<DynRecordIndexEntry> index;
        auto* dynamic = m_Db->FindCell(ids[i])->AsDynamic();
        ASSERT_NE(dynamic, nullptr);
        ASSERT_TRUE(dynamic->CopyRecordIndex(index));
        ASSERT_EQ(index.size(), 2u);
        // Fields of the packed header are read by value.
        EXPECT_EQ(uint64_t(index[0].Header.Time), ticksOn(1, 13)); // winter: UTC+1
        EXPECT_EQ(uint64_t(index[1].Header.Time), ticksOn(7, 14)); // summer: UTC+2
        for (const DynRecordIndexEntry& e : index) {
            DynRecordHeader h{};
            std::vector<uint8_t> data;
            int packFlags = 0;
            ASSERT_TRUE(m_Db->ReadDynRecordData(dynamic, e.Id, h, data, packFlags));
            EXPECT_EQ(int32_t(h.ItemCount), 4);
            if (packFlags == 0) {
                EXPECT_EQ(data.size(), 4 * kinds[i].itemSize);
            }
        }
    }
}

TEST_F(Saving, ASpectrumLeafOverAnotherKindOfCellKeepsItsQueueAndFails) {
    AddUnit();
    auto* cell = AddCell<CDataCellWideband>(QStringLiteral("Not a spectrum"));
    auto* queue = new ODQ_Cell_SpecType(m_Unit, cell);
    m_Unit->AppendCell(queue);
    queue->PushValue(SpectrumValue(UtcAt(0), 0), QStringLiteral("A"));
    queue->PushValue(SpectrumValue(UtcAt(1), 0), QStringLiteral("A"));
    const int bytes = m_Unit->GetQueuedBytes();
    EXPECT_FALSE(queue->Save(nullptr));
    EXPECT_EQ(queue->GetQueueLength(), 2);
    EXPECT_EQ(m_Unit->GetQueuedBytes(), bytes);
    EXPECT_FALSE(queue->WasSaveRefusedByDb());
    // The unit's save reports it and drops what can never be stored.
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(Lines(GetTreeItemPath(cell, false) + QStringLiteral(" - err saving")), 1);
    EXPECT_EQ(queue->GetQueueLength(), 0);
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    // An empty queue is saved at once, also without a data cell.
    ODQ_Cell_Static bare(m_Unit, nullptr);
    EXPECT_TRUE(bare.Save(nullptr));
}

TEST_F(Saving, ATargetNamedByTheCellReceivesTheValues) {
    AddUnit();
    auto* source = AddCell<CDataCellWideband>(QStringLiteral("Source"));
    auto* target = AddCell<CDataCellWideband>(QStringLiteral("Target"));
    auto* otherKind = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    auto* toOtherKind = AddCell<CDataCellWideband>(QStringLiteral("Source 2"));
    source->GetParams()->DstCellId = target->GetId();
    toOtherKind->GetParams()->DstCellId = otherKind->GetId();
    auto* queue = new ODQ_Cell_Static(m_Unit, source);
    auto* queue2 = new ODQ_Cell_Static(m_Unit, toOtherKind);
    EXPECT_EQ(queue->GetTargetCell(), target);
    EXPECT_EQ(queue2->GetTargetCell(), toOtherKind);
    m_Unit->ReplaceCells({queue, queue2});
    queue->PushValue(StaticValue(0, 7), QStringLiteral("A"));
    queue2->PushValue(StaticValue(0, 8), QStringLiteral("A"));
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    const int32_t ids[4] = {source->GetId(), target->GetId(), otherKind->GetId(), toOtherKind->GetId()};
    CloseAndReopen();
    EXPECT_TRUE(StoredValues(ids[0]).empty());
    EXPECT_EQ(StoredValues(ids[1]), std::vector<double>{7});
    EXPECT_EQ(RecordCount(ids[2]), 0);
    EXPECT_EQ(StoredValues(ids[3]), std::vector<double>{8});
}

TEST_F(Saving, UnitMessagesOfASave) {
    AddUnit();
    // Without cells.
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(UnitLines(),
              (QStringList{QStringLiteral("QueueSize :0 b"), QStringLiteral("Stats :  no data were saved")}));
    m_Sink.Clear();

    // The worked example: three values marked "I" and two marked "C".
    auto* a = AddCell<CDataCellWideband>(QStringLiteral("A"));
    auto* b = AddCell<CDataCellWideband>(QStringLiteral("B"));
    auto* qa = new ODQ_Cell_Static(m_Unit, a);
    auto* qb = new ODQ_Cell_Static(m_Unit, b);
    m_Unit->ReplaceCells({qa, qb});
    for (int i = 0; i < 3; ++i)
        qa->PushValue(StaticValue(i, i), QStringLiteral("I"));
    for (int i = 0; i < 2; ++i)
        qb->PushValue(StaticValue(i, i), QStringLiteral("C"));
    m_Unit->summary = QStringLiteral("summary 100%");
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    QStringList lines = UnitLines();
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("QueueSize :320 b"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Stats :  t:\\d+, cnt:5, rsn:C:2,I:3,$"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("summary 100%"));
    m_Unit->summary.clear();
    m_Sink.Clear();

    // A stop asked for before the call saves nothing.
    qa->PushValue(StaticValue(10, 1), QStringLiteral("I"));
    std::atomic<int> stop{1};
    ASSERT_TRUE(m_Unit->SaveData(&stop, nullptr));
    EXPECT_EQ(UnitLines(),
              (QStringList{QStringLiteral("QueueSize :64 b"), QStringLiteral("Saving interrupted..")}));
    EXPECT_EQ(qa->GetQueueLength(), 1);
    m_Sink.Clear();
}

TEST_F(Saving, FilteredPeaksAreReportedOnce) {
    AddUnit(kFilteringQueueUnitType);
    auto* cell = AddCell<CDataCellWideband>(QStringLiteral("Filtered"));
    XmlCellParams* params = cell->GetParams();
    SetRegulatorAbs(*params->Regulator, 1.0);
    SetRegulatorRel(*params->Regulator, 0.0);
    params->OPCDAFilter = 2;
    params->OPCDAFilter_toutsec = 10;
    auto* queue = new ODQ_Cell_Static(m_Unit, cell);
    m_Unit->ReplaceCells({queue});
    const double readings[] = {10, 15, 10, 15, 10, 15, 10};
    double t = 0;
    for (double v : readings) {
        queue->SetCurrentValue(v, LocalOf(UtcAt(t++)));
        queue->EvaluateCurrent();
    }
    ASSERT_EQ(queue->GetPeaksRemoved(), 3);
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(UnitLines().filter(QStringLiteral("Filtered cells: ")),
              QStringList{QStringLiteral("Filtered cells: %1:3, ").arg(cell->GetId())});
    m_Sink.Clear();
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_TRUE(UnitLines().filter(QStringLiteral("Filtered cells")).isEmpty());
}

TEST_F(Saving, ProgressTextsReachTheInstalledHookInOrder) {
    AddUnit();
    auto* qa = new ODQ_Cell_Static(m_Unit, AddCell<CDataCellWideband>(QStringLiteral("A")));
    auto* qb = new ODQ_Cell_Static(m_Unit, AddCell<CDataCellWideband>(QStringLiteral("B")));
    m_Unit->ReplaceCells({qa, qb});
    qa->PushValue(StaticValue(0, 1), QStringLiteral("A"));
    QStringList texts;
    SetSaveProgressHook([&](const QString& unitName, const QString& text) {
        EXPECT_EQ(unitName, m_Unit->GetName());
        texts << text;
    });
    EXPECT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    SetSaveProgressHook(nullptr);
    EXPECT_EQ(texts,
              (QStringList{QString(), QStringLiteral("50.00%"), QStringLiteral("100.00%"), QString()}));
}

namespace {

// The SQLite back-end refusing the n-th static block write, or closing its connection at the
// n-th dynamic record insert.
class FailingDb : public dbtest::TracedSqliteDb {
public:
    using TracedSqliteDb::TracedSqliteDb;
    bool WriteStatBlock(CDataCell* cell, const StatBlockHeader& hdr, const uint8_t* data) override {
        if (duringStatWrite)
            std::exchange(duringStatWrite, nullptr)();
        if (++statWrites == failStatWrite)
            return false;
        return TracedSqliteDb::WriteStatBlock(cell, hdr, data);
    }
    bool InsertDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr, const uint8_t* data,
                         uint64_t len, int packFlags) override {
        if (duringDynInsert)
            std::exchange(duringDynInsert, nullptr)();
        if (++dynInserts == disconnectAtInsert) {
            Disconnect();
            return false;
        }
        return TracedSqliteDb::InsertDynRecord(cell, recordId, hdr, data, len, packFlags);
    }
    // Run once at the next write of each kind: what the collection thread does while a cell is
    // being saved.
    std::function<void()> duringStatWrite;
    std::function<void()> duringDynInsert;
    int statWrites = 0;
    int failStatWrite = -1;
    int dynInserts = 0;
    int disconnectAtInsert = -1;
};

// The fixture's file opened on a failing back-end in place of the fixture's own object.
FailingDb* UseFailingDb(std::unique_ptr<dbtest::TracedSqliteDb>& current, dbtest::RecordingSink* sink,
                        const QString& path) {
    current.reset();
    auto failing = std::make_unique<FailingDb>(sink);
    FailingDb* db = failing.get();
    int code = 1;
    EXPECT_TRUE(db->SetDatabaseFile(path) && db->OpenAndCheck(&code, nullptr, nullptr));
    current = std::move(failing);
    return db;
}

} // namespace

TEST_F(Saving, ValuesThatTheDatabaseRefusedOrLostAreStoredExactlyOnceLater) {
    auto* first = AddCell<CDataCellWideband>(QStringLiteral("Static 1"));
    auto* second = AddCell<CDataCellWideband>(QStringLiteral("Static 2"));
    auto* spectrum = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    const int32_t ids[3] = {first->GetId(), second->GetId(), spectrum->GetId()};
    m_Db.reset();
    auto failing = std::make_unique<FailingDb>(&m_Sink);
    FailingDb* db = failing.get();
    ASSERT_TRUE(db->SetDatabaseFile(m_Path));
    int code = 1;
    ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
    m_Db = std::move(failing);
    m_Point = dynamic_cast<CBranch*>(m_Db->FindCell(ids[0])->GetParentItem());
    AddUnit();
    auto* q1 = new ODQ_Cell_Static(m_Unit, m_Db->FindCell(ids[0]));
    auto* q2 = new ODQ_Cell_Static(m_Unit, m_Db->FindCell(ids[1]));
    auto* qs = new ODQ_Cell_SpecType(m_Unit, m_Db->FindCell(ids[2]));
    m_Unit->ReplaceCells({q1, q2, qs});
    for (int i = 0; i < 5; ++i) {
        q1->PushValue(StaticValue(i, 10 + i), QStringLiteral("A"));
        q2->PushValue(StaticValue(i, 20 + i), QStringLiteral("A"));
        qs->PushValue(SpectrumValue(UtcAt(i), 0), QStringLiteral("A"));
    }
    db->statWrites = 0;
    db->failStatWrite = 2; // the second cell's append
    db->dynInserts = 0;
    db->disconnectAtInsert = 3; // the third record
    // A save that could not store everything is a failed one.
    EXPECT_FALSE(m_Unit->SaveData(nullptr, nullptr));
    // The lost connection took the save's transaction with it, and so what the first cell and
    // the first two records had written: every value waits, in its order.
    EXPECT_EQ(q1->GetQueueLength(), 5);
    EXPECT_EQ(q2->GetQueueLength(), 5);
    EXPECT_EQ(qs->GetQueueLength(), 5);
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 10 * 64 + 5 * qs->CopyQueue().at(0).BlobSize());
    EXPECT_EQ(UnitLines().filter(QStringLiteral(" - err saving")).size(), 2);
    EXPECT_EQ(Marks(qs->CopyQueue()), QStringLiteral("A,A,A,A,A"));
    EXPECT_EQ(qs->CopyQueue().at(0).time, UtcAt(0));
    EXPECT_EQ(qs->CopyQueue().at(2).time, UtcAt(2));

    // Back: the next save stores every value that waited, and only those.
    ASSERT_TRUE(db->Connect(&code, nullptr));
    q2->PushValue(StaticValue(5, 25), QStringLiteral("A"));
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    CloseAndReopen();
    EXPECT_EQ(StoredValues(ids[0]), (std::vector<double>{10, 11, 12, 13, 14}));
    EXPECT_EQ(StoredValues(ids[1]), (std::vector<double>{20, 21, 22, 23, 24, 25}));
    EXPECT_EQ(RecordCount(ids[2]), 5);
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(DISTINCT Time) FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(ids[2])),
        QStringLiteral("5"));
}

// The collection thread queues a value while its cell is being saved: the value waits for the
// next save instead of being dropped with the saved ones.
TEST_F(Saving, ValuesQueuedDuringTheirCellsSaveWaitForTheNextOne) {
    auto* wideband = AddCell<CDataCellWideband>(QStringLiteral("Static"));
    auto* spectrum = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    const int32_t ids[2] = {wideband->GetId(), spectrum->GetId()};
    m_Db.reset();
    auto failing = std::make_unique<FailingDb>(&m_Sink);
    FailingDb* db = failing.get();
    ASSERT_TRUE(db->SetDatabaseFile(m_Path));
    int code = 1;
    ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
    m_Db = std::move(failing);
    m_Point = dynamic_cast<CBranch*>(m_Db->FindCell(ids[0])->GetParentItem());
    AddUnit();
    auto* qv = new ODQ_Cell_Static(m_Unit, m_Db->FindCell(ids[0]));
    auto* qs = new ODQ_Cell_SpecType(m_Unit, m_Db->FindCell(ids[1]));
    m_Unit->ReplaceCells({qv, qs});
    for (int i = 0; i < 3; ++i) {
        qv->PushValue(StaticValue(i, 10 + i), QStringLiteral("A"));
        qs->PushValue(SpectrumValue(UtcAt(i), 0), QStringLiteral("A"));
    }
    db->duringStatWrite = [&] { qv->PushValue(StaticValue(3, 13), QStringLiteral("C")); };
    db->duringDynInsert = [&] { qs->PushValue(SpectrumValue(UtcAt(3), 0), QStringLiteral("C")); };
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    ASSERT_TRUE(db->duringStatWrite == nullptr && db->duringDynInsert == nullptr);
    EXPECT_EQ(qv->GetQueueLength(), 1);
    EXPECT_EQ(qs->GetQueueLength(), 1);
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    CloseAndReopen();
    EXPECT_EQ(StoredValues(ids[0]), (std::vector<double>{10, 11, 12, 13}));
    EXPECT_EQ(RecordCount(ids[1]), 4);
}

// A thread that rebuilds the cells again and again beside one that saves again and again.
TEST_F(Saving, RebuildingTheCellsBesideSavesNeverCrashes) {
    AddUnit();
    std::vector<CDataCell*> cells;
    for (int i = 0; i < 4; ++i) {
        auto* cell = AddCell<CDataCellWideband>(QStringLiteral("Cell %1").arg(i));
        cell->GetParams()->Regulator->allReadings = 1;
        cells.push_back(cell);
    }
    std::atomic<bool> running{true};
    std::atomic<int> rebuilds{0};
    std::atomic<int> saves{0};
    std::thread collector([&] {
        double t = 0;
        while (running.load()) {
            std::vector<ODQ_Cell*> fresh;
            for (CDataCell* c : cells)
                fresh.push_back(new ODQ_Cell_Static(m_Unit, c));
            m_Unit->ReplaceCells(fresh);
            {
                std::lock_guard lock(m_Unit->UnitLock);
                for (ODQ_Cell* q : m_Unit->Cells) {
                    auto* s = static_cast<ODQ_Cell_Static*>(q);
                    for (int n = 0; n < 5; ++n) {
                        s->SetCurrentValue(n, LocalOf(UtcAt(t)));
                        t += 0.001;
                        s->EvaluateCurrent();
                    }
                }
            }
            if (++rebuilds % 7 == 0)
                m_Unit->DeleteCells();
        }
    });
    std::thread saver([&] {
        while (running.load()) {
            EXPECT_TRUE(m_Unit->SaveData(nullptr, nullptr));
            ++saves;
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(5));
    running = false;
    collector.join();
    saver.join();
    EXPECT_GT(rebuilds.load(), 10);
    EXPECT_GT(saves.load(), 10);
    m_Unit->DeleteCells();
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
}

namespace {

// A tick count that moves on 100 s with every look at it.
std::atomic<uint64_t> g_Ticks{1000};
uint64_t SteppingTicks() {
    return g_Ticks.fetch_add(100000) + 100000;
}

} // namespace

// With every look at the clock past "LogQueuemSec", each cell and each stored record report
// their progress, and the statistics carry the ticks of the whole save.
TEST_F(Saving, ProgressMessagesFollowTheTickCount) {
    AddUnit();
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    auto* queue = new ODQ_Cell_SpecType(m_Unit, cell);
    m_Unit->ReplaceCells({queue});
    queue->PushValue(SpectrumValue(UtcAt(0), 0), QStringLiteral("A"));
    queue->PushValue(SpectrumValue(UtcAt(1), 0), QStringLiteral("A"));
    const int bytes = m_Unit->GetQueuedBytes();
    SetTickSource(&SteppingTicks);
    const bool saved = m_Unit->SaveData(nullptr, nullptr);
    SetTickSource(nullptr);
    ASSERT_TRUE(saved);
    const QString path = GetTreeItemPath(cell, true);
    EXPECT_EQ(UnitLines(),
              (QStringList{QStringLiteral("QueueSize :%1 b").arg(bytes),
                           QStringLiteral("Saving cell 1/1 - Queuesize %1").arg(bytes),
                           path + QStringLiteral(" - Saved(1/1)"), path + QStringLiteral(" - Saved(2/2)"),
                           QStringLiteral("Stats :  t:500000, cnt:2, rsn:A:2,")}));
}

namespace {

// Triggers that make the file refuse every new or changed value and record.
const QString kRefuse = QStringLiteral(
    "CREATE TRIGGER refuse_si BEFORE INSERT ON Tbl_Cell_Stats BEGIN SELECT RAISE(ABORT, 'full'); END;"
    "CREATE TRIGGER refuse_su BEFORE UPDATE ON Tbl_Cell_Stats BEGIN SELECT RAISE(ABORT, 'full'); END;"
    "CREATE TRIGGER refuse_di BEFORE INSERT ON Tbl_Cell_Dyns BEGIN SELECT RAISE(ABORT, 'full'); END;");
const QString kAccept =
    QStringLiteral("DROP TRIGGER refuse_si; DROP TRIGGER refuse_su; DROP TRIGGER refuse_di;");

} // namespace

// A save the file refuses keeps the values for the next one; after the third refusal in a row
// they are given up with one error line per cell that names the count.
TEST_F(Saving, RefusedValuesWaitForTheNextSaveAndAreGivenUpAfterThreeRefusals) {
    AddUnit();
    auto* wideband = AddCell<CDataCellWideband>(QStringLiteral("Static"));
    auto* spectrum = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    auto* qv = new ODQ_Cell_Static(m_Unit, wideband);
    auto* qs = new ODQ_Cell_SpecType(m_Unit, spectrum);
    m_Unit->ReplaceCells({qv, qs});
    const auto queue = [&](int from, int count) {
        for (int i = from; i < from + count; ++i) {
            qv->PushValue(StaticValue(i, 10 + i), QStringLiteral("A"));
            qs->PushValue(SpectrumValue(UtcAt(i), 0), QStringLiteral("A"));
        }
    };
    queue(0, 3);
    Tool(kRefuse);
    for (int save = 0; save < 2; ++save) {
        EXPECT_FALSE(m_Unit->SaveData(nullptr, nullptr));
        EXPECT_EQ(qv->GetQueueLength(), 3);
        EXPECT_EQ(qs->GetQueueLength(), 3);
    }
    Tool(kAccept);
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(*), count(DISTINCT Time) FROM Tbl_Cell_Dyns WHERE CellId = %1;")
                 .arg(spectrum->GetId())),
        QStringLiteral("3|3"));
    EXPECT_EQ(StoredValues(wideband->GetId()), (std::vector<double>{10, 11, 12}));
    EXPECT_EQ(Lines(QStringLiteral("Error")), 0);

    // The count of refusals starts again after a save that went in.
    queue(3, 2);
    Tool(kRefuse);
    for (int save = 0; save < 3; ++save)
        EXPECT_FALSE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    const QStringList errors = UnitLines().filter(QRegularExpression(QStringLiteral("^Error: ")));
    ASSERT_EQ(errors.size(), 2) << UnitLines().join('\n').toStdString();
    for (const QString& e : errors)
        EXPECT_TRUE(e.contains(QStringLiteral(" 2 values not saved in 3 saves are given up")))
            << e.toStdString();
    Tool(kAccept);
    EXPECT_EQ(StoredValues(wideband->GetId()), (std::vector<double>{10, 11, 12}));
    EXPECT_EQ(RecordCount(spectrum->GetId()), 3);
}

// A raised severity the file does not keep, because the row refused the update or the save's
// transaction was rolled back, is not kept by the cell either: the next save that meets the level
// raises the row.
TEST_F(Saving, ASeverityTheRowDidNotKeepIsRaisedByTheNextSave) {
    AddUnit();
    const QString refuse = QStringLiteral(
        "CREATE TRIGGER refuse_severity BEFORE UPDATE OF MaxSeverityId ON Tbl_Cell BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END;");
    struct Case {
        const char* name;
        bool spectrum;
        bool rolledBack; // else the row refuses the update
    };
    const Case cases[] = {
        {"values, the update refused", false, false},
        {"values, the transaction rolled back", false, true},
        {"spectra, the update refused", true, false},
        {"spectra, the transaction rolled back", true, true},
    };
    double t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataCell* cell = nullptr;
        ODQ_Cell* queue = nullptr;
        if (c.spectrum) {
            cell = AddCell<CDataCellSpec>(QString::fromLatin1(c.name));
            queue = new ODQ_Cell_SpecType(m_Unit, cell);
        } else {
            cell = AddCell<CDataCellWideband>(QString::fromLatin1(c.name));
            std::vector<std::unique_ptr<LimitsPack>> packs;
            packs.push_back(ThresholdPack({1, 2, 3}, {1, 2, 3, 4}, cell->GetUnit()));
            GivePacks(cell, std::move(packs));
            auto* values = new ODQ_Cell_Static(m_Unit, cell);
            values->SetLimitPacks(cell->CloneLimitPacks());
            queue = values;
        }
        ASSERT_TRUE(cell->WriteMaxSeverity(1));
        m_Unit->ReplaceCells({queue});
        // A value of the level "Alert" (3).
        const auto push = [&] {
            if (c.spectrum)
                queue->PushValue(SpectrumValue(UtcAt(t++), 3), QStringLiteral("A"));
            else
                queue->PushValue(StaticValue(t++, 2.5), QStringLiteral("A"));
        };
        const QString raised =
            GetTreeItemPath(cell, true) + QStringLiteral(" Severity increased - Ok(1) -> Alert(3)");
        push();
        if (c.rolledBack) {
            ASSERT_TRUE(m_Db->BeginTransaction());
            m_Unit->SaveData(nullptr, nullptr);
            ASSERT_TRUE(m_Db->RollbackTransaction());
            m_Unit->EndSaveTransaction(false);
        } else {
            Tool(refuse);
            m_Unit->SaveData(nullptr, nullptr);
            Tool(QStringLiteral("DROP TRIGGER refuse_severity;"));
            EXPECT_EQ(Lines(raised), 0);
        }
        EXPECT_EQ(Column(cell, "MaxSeverityId"), QStringLiteral("1"));
        EXPECT_EQ(cell->GetSeverityId(), 1);

        push();
        ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
        EXPECT_EQ(Column(cell, "MaxSeverityId"), QStringLiteral("3"));
        EXPECT_EQ(cell->GetSeverityId(), 3);
        if (!c.spectrum) {
            EXPECT_EQ(Lines(raised), 1 + (c.rolledBack ? 1 : 0));
        }
    }
}

// A rebuild of the cells, as every reconnect makes, hands the values still queued to the new
// cells of the same data cells; a data cell without a cell of the same kind drops them with one
// error line.
TEST_F(Saving, ARebuildOfTheCellsKeepsTheirQueuedValues) {
    AddUnit();
    auto* kept = AddCell<CDataCellWideband>(QStringLiteral("Kept"));
    auto* spectrum = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    auto* removed = AddCell<CDataCellWideband>(QStringLiteral("Removed"));
    auto* other = AddCell<CDataCellSpec>(QStringLiteral("Other kind"));
    m_Unit->ReplaceCells({new ODQ_Cell_Static(m_Unit, kept), new ODQ_Cell_SpecType(m_Unit, spectrum),
                          new ODQ_Cell_Static(m_Unit, removed), new ODQ_Cell_SpecType(m_Unit, other)});
    for (int i = 0; i < 3; ++i) {
        std::lock_guard lock(m_Unit->UnitLock);
        m_Unit->Cells[0]->PushValue(StaticValue(i, 10 + i), QStringLiteral("A"));
        m_Unit->Cells[1]->PushValue(SpectrumValue(UtcAt(i), 0), QStringLiteral("A"));
        m_Unit->Cells[2]->PushValue(StaticValue(i, 30 + i), QStringLiteral("A"));
        m_Unit->Cells[3]->PushValue(SpectrumValue(UtcAt(i), 0), QStringLiteral("A"));
    }
    const int32_t bytes = m_Unit->GetQueuedBytes();
    m_Unit->DeleteCells();
    EXPECT_EQ(m_Unit->GetWaitingValueCount(), 12);
    // A second disconnect before the rebuild loses nothing either.
    m_Unit->DeleteCells();
    EXPECT_EQ(m_Unit->GetWaitingValueCount(), 12);
    auto* fresh = new ODQ_Cell_Static(m_Unit, kept);
    fresh->PushValue(StaticValue(5, 15), QStringLiteral("S"));
    m_Unit->ReplaceCells(
        {fresh, new ODQ_Cell_SpecType(m_Unit, spectrum), new ODQ_Cell_Static(m_Unit, other)});
    EXPECT_EQ(m_Unit->GetWaitingValueCount(), 0);
    EXPECT_EQ(Marks(fresh->CopyQueue()), QStringLiteral("A,A,A,S"));
    const QStringList errors = UnitLines().filter(QRegularExpression(QStringLiteral("^Error: ")));
    ASSERT_EQ(errors.size(), 2) << UnitLines().join('\n').toStdString();
    EXPECT_TRUE(errors.filter(GetTreeItemPath(removed, true) + QStringLiteral(" (%1)").arg(removed->GetId()))
                    .filter(QStringLiteral("3 queued values dropped"))
                    .size() == 1)
        << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.filter(GetTreeItemPath(other, true)).size() == 1) << errors.join('\n').toStdString();
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    EXPECT_GT(bytes, 0);
    EXPECT_EQ(StoredValues(kept->GetId()), (std::vector<double>{10, 11, 12, 15}));
    EXPECT_EQ(RecordCount(spectrum->GetId()), 3);
    EXPECT_EQ(StoredValues(removed->GetId()), std::vector<double>{});
}

// A database opened again makes its units anew: what a unit held, in its cells and kept from
// cells deleted before, waits in the new unit of the same GUID and class for its cells of the same
// data cells, in front of what that one queued, and is stored from there; nothing is dropped.
TEST_F(Saving, AUnitMadeAnewTakesWhatItsPredecessorHeld) {
    TestQueueUnit* before = AddUnit();
    auto* kept = AddCell<CDataCellWideband>(QStringLiteral("Kept"));
    auto* spectrum = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    auto* waiting = AddCell<CDataCellWideband>(QStringLiteral("Waiting"));
    before->ReplaceCells({new ODQ_Cell_Static(before, waiting)});
    {
        std::lock_guard lock(before->UnitLock);
        before->Cells[0]->PushValue(StaticValue(0, 20), QStringLiteral("A"));
    }
    // The value of a deleted cell waits in the unit, beside the cells bound since.
    before->DeleteCells();
    before->AppendCell(new ODQ_Cell_Static(before, kept));
    before->AppendCell(new ODQ_Cell_SpecType(before, spectrum));
    ASSERT_EQ(before->GetWaitingValueCount(), 1);
    for (int i = 0; i < 3; ++i) {
        std::lock_guard lock(before->UnitLock);
        before->Cells[0]->PushValue(StaticValue(i, 10 + i), QStringLiteral("A"));
        before->Cells[1]->PushValue(SpectrumValue(UtcAt(i), 0), QStringLiteral("A"));
    }
    std::unique_ptr<IOnlineUnit> made(COnlineUnitList::CreateUnit(before->GetDefinitionXml(), m_Db.get()));
    auto* after = dynamic_cast<TestQueueUnit*>(made.get());
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->GetGuid(), before->GetGuid());
    EXPECT_EQ(before->HandQueuedValuesTo(after), 7);
    EXPECT_EQ(before->GetQueuedValueCount(), 0);
    EXPECT_EQ(before->GetQueuedBytes(), 0);
    EXPECT_EQ(after->GetQueuedValueCount(), 7);

    auto* fresh = new ODQ_Cell_Static(after, kept);
    fresh->PushValue(StaticValue(5, 15), QStringLiteral("S"));
    after->ReplaceCells({fresh, new ODQ_Cell_SpecType(after, spectrum), new ODQ_Cell_Static(after, waiting)});
    EXPECT_EQ(after->GetWaitingValueCount(), 0);
    EXPECT_EQ(Marks(fresh->CopyQueue()), QStringLiteral("A,A,A,S"));
    ASSERT_TRUE(after->SaveData(nullptr, nullptr));
    EXPECT_EQ(StoredValues(kept->GetId()), (std::vector<double>{10, 11, 12, 15}));
    EXPECT_EQ(RecordCount(spectrum->GetId()), 3);
    EXPECT_EQ(StoredValues(waiting->GetId()), std::vector<double>{20});
    EXPECT_TRUE(m_Sink.Messages().filter(QStringLiteral("queued values dropped")).isEmpty())
        << m_Sink.Messages().join('\n').toStdString();
}

namespace {

// The bound of the queues in the settings while the test runs; 0 restores the defaults.
struct QueueBound {
    QueueBound(int values, int mb) { Set(values, mb); }
    ~QueueBound() { Set(0, 0); }
    static void Set(int values, int mb) {
        EXPECT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Online"),
                                                        QStringLiteral("QueueMaxValues"),
                                                        QString::number(values), GetCfgIniPath()));
        EXPECT_TRUE(platform::WritePrivateProfileString(
            QStringLiteral("Online"), QStringLiteral("QueueMaxMB"), QString::number(mb), GetCfgIniPath()));
    }
};

} // namespace

// A queue that cannot be saved grows only to its bound by count or by bytes: then the oldest
// unsaved values go, counted and logged, the newest are kept, and the next save stores them.
TEST_F(Saving, AQueueThatCannotBeSavedStopsAtItsBound) {
    EXPECT_EQ(g_UserGlobalSettings.GetOnlineQueueMaxValues(), 100000);
    EXPECT_EQ(g_UserGlobalSettings.GetOnlineQueueMaxMb(), 64);
    QueueBound bound(5, 1);
    auto* single = AddCell<CDataCellWideband>(QStringLiteral("Static"));
    auto* spectrum = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    const int32_t ids[2] = {single->GetId(), spectrum->GetId()};
    FailingDb* db = UseFailingDb(m_Db, &m_Sink, m_Path);
    ASSERT_NE(m_Db->FindCell(ids[0]), nullptr);
    m_Point = dynamic_cast<CBranch*>(m_Db->FindCell(ids[0])->GetParentItem());
    AddUnit();
    auto* qv = new ODQ_Cell_Static(m_Unit, m_Db->FindCell(ids[0]));
    auto* qs = new ODQ_Cell_SpecType(m_Unit, m_Db->FindCell(ids[1]));
    m_Unit->ReplaceCells({qv, qs});

    // Up to the bound nothing goes.
    for (int i = 0; i < 5; ++i)
        qv->PushValue(StaticValue(i, 10 + i), QStringLiteral("A"));
    EXPECT_EQ(qv->GetQueueLength(), 5);
    EXPECT_EQ(qv->GetDroppedCount(), 0u);
    EXPECT_EQ(Lines(QStringLiteral("Error: ")), 0);

    // The database refuses the save: the values are put back, and two more push out the two oldest.
    db->statWrites = 0;
    db->failStatWrite = 1;
    m_Unit->SaveData(nullptr, nullptr);
    EXPECT_EQ(qv->GetQueueLength(), 5);
    qv->PushValue(StaticValue(5, 15), QStringLiteral("A"));
    qv->PushValue(StaticValue(6, 16), QStringLiteral("A"));
    EXPECT_EQ(qv->GetQueueLength(), 5);
    EXPECT_EQ(qv->GetDroppedCount(), 2u);
    const QStringList full = UnitLines().filter(QStringLiteral("queue full"));
    ASSERT_EQ(full.size(), 1) << UnitLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(full[0].contains(QStringLiteral("Static"))) << full[0].toStdString();

    // By bytes: records of 300,000 bytes, three fit in one megabyte.
    for (int i = 0; i < 5; ++i)
        qs->PushValue(SpectrumValue(UtcAt(i), 0, 60000, 5), QStringLiteral("A"));
    const std::vector<QueuedValue> records = qs->CopyQueue();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records.front().time, UtcAt(2));
    EXPECT_EQ(records.back().time, UtcAt(4));
    EXPECT_EQ(qs->GetDroppedCount(), 2u);
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 5 * 64 + 3 * int64_t(records[0].BlobSize()));

    // Back: the kept values are stored, the dropped ones are not.
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    CloseAndReopen();
    EXPECT_EQ(StoredValues(ids[0]), (std::vector<double>{12, 13, 14, 15, 16}));
    EXPECT_EQ(RecordCount(ids[1]), 3);
}

namespace {

// The mark of the value queued late (the letter L, its code written out).
const QString kLateMark = QString(QChar(0x4C));

// A queue cell whose collection thread queues one more value after the unit began the cell's
// turn and before the cell's save takes the queue.
template <class Cell> class QueuedJustBeforeItsSave : public Cell {
public:
    QueuedJustBeforeItsSave(ODQ_Unit* unit, CDataCell* cell, QueuedValue late)
        : Cell(unit, cell), m_Late(std::move(late)) {}
    bool Save(const std::atomic<int>* stop) override {
        if (m_Late)
            this->PushValue(*std::exchange(m_Late, std::nullopt), kLateMark);
        return Cell::Save(stop);
    }

private:
    std::optional<QueuedValue> m_Late;
};

} // namespace

// The save's count tells what it stored: a value queued just before the save takes the queue is
// stored, and counted with its mark.
TEST_F(Saving, TheCountOfASaveIsWhatItStoredWhateverWasQueuedBeforeItsTake) {
    auto* wideband = AddCell<CDataCellWideband>(QStringLiteral("Static"));
    auto* spectrum = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    const int32_t ids[2] = {wideband->GetId(), spectrum->GetId()};
    AddUnit();
    auto* qv = new QueuedJustBeforeItsSave<ODQ_Cell_Static>(m_Unit, wideband, StaticValue(9, 19));
    auto* qs = new QueuedJustBeforeItsSave<ODQ_Cell_SpecType>(m_Unit, spectrum, SpectrumValue(UtcAt(9), 0));
    m_Unit->ReplaceCells({qv, qs});
    for (int i = 0; i < 3; ++i)
        qv->PushValue(StaticValue(i, 10 + i), QStringLiteral("A"));
    for (int i = 0; i < 2; ++i)
        qs->PushValue(SpectrumValue(UtcAt(i), 0), QStringLiteral("A"));
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    QString stats;
    for (const QString& line : UnitLines())
        if (line.startsWith(QStringLiteral("Stats :  t:")))
            stats = line;
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("^Stats :  t:\\d+, cnt:(\\d+), rsn:(.*)$")).match(stats);
    ASSERT_TRUE(told.hasMatch()) << UnitLines().join(QLatin1Char('|')).toStdString();

    CloseAndReopen();
    const std::vector<double> values = StoredValues(ids[0]);
    EXPECT_EQ(values, (std::vector<double>{10, 11, 12, 19}));
    EXPECT_EQ(RecordCount(ids[1]), 3);
    EXPECT_EQ(told.captured(1).toInt(), int(values.size()) + RecordCount(ids[1]));
    EXPECT_EQ(told.captured(2), QStringLiteral("A:5,L:2,"));
}

namespace {

// The file's busy wait made short (1 s) before it is opened.
class SavingUnderALock : public Saving {
protected:
    void SetUp() override {
        m_BusyWaitBefore = CSqliteDb::GetBusyWaitMs();
        CSqliteDb::SetBusyWaitMs(kWaitMs);
        Saving::SetUp();
    }
    void TearDown() override {
        Saving::TearDown();
        CSqliteDb::SetBusyWaitMs(m_BusyWaitBefore);
    }
    static constexpr int kWaitMs = 1000;
    int m_BusyWaitBefore = 0;
};

} // namespace

// Another program holds a write transaction on the file through three saves: each save waits for
// it once, not once a cell, keeps every value queued and gives nothing up; once the lock is let
// go the next save stores them all. The cell that meets the lock is a static one, or one whose
// records are saved one by one.
TEST_F(SavingUnderALock, ALockHeldElsewhereIsWaitedForOnceASaveAndGivesNothingUp) {
    AddUnit();
    constexpr int kCells = 20;
    // The cells of both cases with their data cells' ids and whether they hold spectra.
    std::vector<std::pair<int32_t, bool>> stored;
    for (const int spectrumAt : {4, 0}) {
        SCOPED_TRACE(spectrumAt);
        // Every fifth a spectrum cell.
        const auto isSpectrum = [spectrumAt](int c) { return c % 5 == spectrumAt; };
        std::vector<ODQ_Cell*> cells;
        for (int c = 0; c < kCells; ++c) {
            const QString name = QStringLiteral("%1 %2").arg(spectrumAt).arg(c);
            if (isSpectrum(c)) {
                auto* spectrum = AddCell<CDataCellSpec>(QStringLiteral("Spectrum ") + name);
                stored.emplace_back(spectrum->GetId(), true);
                cells.push_back(new ODQ_Cell_SpecType(m_Unit, spectrum));
            } else {
                auto* wideband = AddCell<CDataCellWideband>(QStringLiteral("Static ") + name);
                stored.emplace_back(wideband->GetId(), false);
                cells.push_back(new ODQ_Cell_Static(m_Unit, wideband));
            }
        }
        m_Unit->ReplaceCells(cells);
        for (int c = 0; c < kCells; ++c)
            for (int i = 0; i < 2; ++i) {
                if (isSpectrum(c))
                    cells[size_t(c)]->PushValue(SpectrumValue(UtcAt(i), 0), QStringLiteral("A"));
                else
                    cells[size_t(c)]->PushValue(StaticValue(i, 100 * c + i), QStringLiteral("A"));
            }
        const int bytes = m_Unit->GetQueuedBytes();
        const int stopsBefore =
            Lines(QStringLiteral("Saving stopped: another workstation is using the data"));
        {
            testsupport::SqliteWriteHolder holder(m_Path);
            ASSERT_TRUE(holder.held());
            for (int save = 0; save < 3; ++save) {
                SCOPED_TRACE(save);
                QElapsedTimer timer;
                timer.start();
                EXPECT_FALSE(m_Unit->SaveData(nullptr, nullptr));
                // One wait of the file's, where a wait a cell would take twenty.
                EXPECT_LT(timer.elapsed(), 10 * kWaitMs);
                EXPECT_EQ(m_Unit->GetQueuedBytes(), bytes);
                for (ODQ_Cell* cell : cells)
                    EXPECT_EQ(cell->GetQueueLength(), 2);
                EXPECT_EQ(m_Unit->GetSaveError(), IOnlineUnit::BusySaveError());
            }
            EXPECT_EQ(Lines(QStringLiteral("Saving stopped: another workstation is using the data")),
                      stopsBefore + 3);
        }
        ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
        EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
        EXPECT_EQ(m_Unit->GetSaveError(), QString());
    }
    EXPECT_EQ(Lines(QStringLiteral("Error")), 0) << UnitLines().join('\n').toStdString();
    CloseAndReopen();
    for (size_t k = 0; k < stored.size(); ++k) {
        SCOPED_TRACE(k);
        const auto [id, spectrum] = stored[k];
        const double c = double(k % kCells);
        if (spectrum)
            EXPECT_EQ(RecordCount(id), 2);
        else
            EXPECT_EQ(StoredValues(id), (std::vector<double>{100 * c, 100 * c + 1}));
    }
}
