/*
 * Lets tests watch and steer the units that a unit list builds from a real file. SetUp installs a
 * factory that turns a row's text into a FakeUnit and enters it in a process-wide registry by
 * guid; the unit's destructor takes it out again. MakeFile builds the tree through one database
 * object, closes it, adds the unit rows from outside and opens a second object, so the units come
 * from stored text. Tests then find a unit by guid, set its atomic fields and read its counters.
 */
#pragma once

// A real .vxb file whose Tbl_OnlineUnits rows (put in with the sqlite3 tool) describe units of
// a fake type that the test registers with the unit list's factory. The tree: machine, one point
// per unit guid and one point without a unit, a static cell under each.
#include "CellDataFileSupport.h"

#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace dbtest {

// The one type the test factory accepts; a row of another type gets nullptr.
inline constexpr int kFakeUnitType = OnlineUnitType::Ctc;

// A unit whose definition text gives its guid, name, flags and how long a stop takes.
class FakeUnit : public IOnlineUnit {
public:
    explicit FakeUnit(const QString& xml)
        : m_Guid(Item(xml, QStringLiteral("GUID"))), m_Name(Item(xml, QStringLiteral("Name"))) {
        // A missing or non-numeric item takes the default: enabled, current values 1, no stop
        // delay.
        enabled = ItemInt(xml, QStringLiteral("Enable"), 1) != 0;
        currentValues = ItemInt(xml, QStringLiteral("CurrentValuesAvailable"), 1);
        stopMs = ItemInt(xml, QStringLiteral("StopMs"), 0);
    }
    // Defined below the registry, whose complete type it needs.
    ~FakeUnit() override;

    int GetUnitType() const override { return kFakeUnitType; }
    int IsEnabled() const override { return enabled; }
    bool IsConnected() const override { return connected; }
    QString GetName() const override { return m_Name; }
    QString GetGuid() const override { return m_Guid; }
    int GetCurrentValuesAvailable() const override { return currentValues; }
    bool RestartCurrentValuesThread() override {
        ++restarts;
        return true;
    }
    void StopCurrentValuesThread() override {
        // The sleep comes before the counting, so a raised counter means that the stop is over.
        std::this_thread::sleep_for(std::chrono::milliseconds(stopMs.load()));
        ++stops;
        ++StopsOfAllUnits();
    }
    bool AllDataOneValue(QString& message, const std::vector<int32_t>& cellIds) override {
        {
            // The lock ends before the hook runs, so a hook may call Calls() without locking the
            // mutex twice.
            std::lock_guard lock(m_CallLock);
            calls.push_back(cellIds);
        }
        if (onMeasureNow)
            onMeasureNow(cellIds);
        message = QStringLiteral("measured");
        // Set after the hook, so true means that the hook has returned.
        measured.store(true);
        return true;
    }
    static std::atomic<int>& StopsOfAllUnits() {
        // Shared by all units and not cleared by the registry's Reset; compare it with a value
        // taken beforehand.
        static std::atomic<int> count{0};
        return count;
    }
    std::vector<std::vector<int32_t>> Calls() {
        // Returns a copy made under the lock, so a test can walk it while another thread measures.
        std::lock_guard lock(m_CallLock);
        return calls;
    }

    std::atomic<bool> enabled{true};
    std::atomic<bool> connected{true};
    std::atomic<int> currentValues{1};
    std::atomic<int> stopMs{0};
    std::atomic<int> restarts{0};
    std::atomic<int> stops{0};
    std::atomic<bool> measured{false};
    // Not guarded by a lock: set it before another thread can start a measurement.
    std::function<void(const std::vector<int32_t>&)> onMeasureNow;

private:
    static QString Item(const QString& xml, const QString& name) {
        // The text ends at the first "<", so an item with nested tags does not match and reads as
        // empty, like a missing one.
        const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
        const QRegularExpressionMatch m = re.match(xml);
        return m.hasMatch() ? m.captured(1) : QString();
    }
    static int ItemInt(const QString& xml, const QString& name, int def) {
        bool ok = false;
        const int v = Item(xml, name).toInt(&ok);
        return ok ? v : def;
    }

    QString m_Guid;
    QString m_Name;
    std::mutex m_CallLock;
    std::vector<std::vector<int32_t>> calls;
};

// The units the factory made and the calls it answered, for the whole process.
struct FakeUnitRegistry {
    // Guards live only; the counters are atomic.
    std::mutex lock;
    std::atomic<int> factoryCalls{0};
    std::atomic<int> destroyed{0};
    // Pointers without ownership; a later unit with the same guid replaces the earlier entry.
    std::map<QString, FakeUnit*> live;

    static FakeUnitRegistry& Get() {
        static FakeUnitRegistry registry;
        return registry;
    }
    FakeUnit* Find(const QString& guid) {
        // The lock protects the look-up, not the unit: the pointer holds only until that unit is
        // destroyed.
        std::lock_guard guard(lock);
        const auto it = live.find(guid);
        return it == live.end() ? nullptr : it->second;
    }
    void Reset() {
        // Leaves live alone, since units remove themselves.
        factoryCalls = 0;
        destroyed = 0;
    }
};

inline FakeUnit::~FakeUnit() {
    FakeUnitRegistry& r = FakeUnitRegistry::Get();
    std::lock_guard guard(r.lock);
    const auto it = r.live.find(m_Guid);
    // If two units share a guid, the entry belongs to the later one, and destroying the earlier
    // must not remove it.
    if (it != r.live.end() && it->second == this)
        r.live.erase(it);
    ++r.destroyed;
}

// The definition text of a stored unit.
inline QString UnitXml(const QString& guid, int type, int enable = 1, int currentValues = 1, int stopMs = 0) {
    // Guid "A" also gives the name "Unit A". Nothing is escaped, so a guid must contain no markup,
    // and no single quote, as MakeFile puts the text into an SQL string.
    return QStringLiteral("<OnlineStruct><GUID>%1</GUID><Name>Unit %1</Name><Type>%2</Type>"
                          "<Enable>%3</Enable><CurrentValuesAvailable>%4</CurrentValuesAvailable>"
                          "<StopMs>%5</StopMs></OnlineStruct>")
        .arg(guid)
        .arg(type)
        .arg(enable)
        .arg(currentValues)
        .arg(stopMs);
}

// The SQLite back-end with the cloud client's time map in reach and a hook in the unit look-up.
class UnitFileDb : public TracedSqliteDb {
public:
    using TracedSqliteDb::TracedSqliteDb;
    IOnlineUnit* FindOnlineUnit(const QString& guid) override {
        // The hook runs before the look-up, so a test can act just ahead of it.
        if (onFindUnit)
            onFindUnit(guid);
        return TracedSqliteDb::FindOnlineUnit(guid);
    }
    std::map<int32_t, CloudSendRecord>& CellTimes() { return m_CellTimes; }
    std::function<void(const QString&)> onFindUnit;
};

class OnlineUnitFileTest : public CellDataFileTest {
protected:
    struct Row {
        QString guid;
        int type;
        int enable;
        int currentValues;
        int stopMs;
    };

    void SetUp() override {
        CellDataFileTest::SetUp();
        FakeUnitRegistry::Get().Reset();
        COnlineUnitList::SetUnitFactory([](const QString& xml, I_Db*) -> IOnlineUnit* {
            FakeUnitRegistry& r = FakeUnitRegistry::Get();
            // Counted before the type check: one fake row and one of another type give two calls
            // but one live unit.
            ++r.factoryCalls;
            if (!xml.contains(QStringLiteral("<Type>%1</Type>").arg(kFakeUnitType)))
                return nullptr;
            auto* unit = new FakeUnit(xml);
            std::lock_guard guard(r.lock);
            r.live[unit->GetGuid()] = unit;
            return unit;
        });
    }
    void TearDown() override {
        // The database goes before the base fixture is torn down. The factory is static, so it
        // must be cleared or it would carry over into later tests.
        m_Db.reset();
        COnlineUnitList::SetUnitFactory(nullptr);
        CellDataFileTest::TearDown();
    }

    // A file with the rows, a point per unit row (the unknown type's included) and one without
    // a unit, a static cell under each point; then opened again by a fresh object.
    void MakeFile(const std::vector<Row>& rows) {
        m_Path = m_Dir.file(QStringLiteral("units.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("units"), m_Path));
        ASSERT_NE(made, nullptr);
        // The creating object must be gone before Open makes another on the same file.
        made.reset();
        Open();
        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        CBranch* machine = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Pump"), QString());
        QString sql;
        for (const Row& r : rows) {
            sql += QStringLiteral("INSERT INTO Tbl_OnlineUnits(Params) VALUES('%1');")
                       .arg(UnitXml(r.guid, r.type, r.enable, r.currentValues, r.stopMs));
            CBranch* point = AddBranch(machine, BRANCH_POINT_1D, QStringLiteral("P ") + r.guid, r.guid);
            m_Cells[r.guid] = AddCellUnder(point, QStringLiteral("Cell ") + r.guid);
        }
        CBranch* bare = AddBranch(machine, BRANCH_POINT_1D, QStringLiteral("P none"), QString());
        // The empty key lets CellOf(QString()) find this cell.
        m_Cells[QString()] = AddCellUnder(bare, QStringLiteral("Cell none"));
        // Closed before the tool writes, so the rows are first seen by the object opened at the
        // end.
        ASSERT_TRUE(m_Db->CloseDatabase());
        m_Db.reset();
        SqliteTool(m_Path, sql);
        // One row per entry shows that the tool ran the whole SQL text.
        ASSERT_EQ(SqliteTool(m_Path, QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits;")).toInt(),
                  int(rows.size()));
        Open();
    }
    void Open() {
        // The new object is built before an old one in m_Db would be destroyed, so callers reset
        // m_Db first.
        m_Db = std::make_unique<UnitFileDb>(&m_Sink);
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    }
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name, const QString& guid) {
        auto* b = new CBranch(m_Db.get(), parent, type);
        b->SetName(name);
        // Set before StoreBranch, so the guid is there when the branch is stored.
        if (!guid.isEmpty())
            b->SetOnlineInstrumentGuid(guid);
        EXPECT_TRUE(m_Db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    int32_t AddCellUnder(CBranch* point, const QString& name) {
        CDataCell* cell = CreateNewDataCell(1, m_Db.get(), point);
        cell->SetName(name);
        point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        // Kept as an id, because a pointer would not outlast the first database object.
        return cell->GetId();
    }
    // The cell under the unit's point in the open database.
    CDataCell* CellOf(const QString& guid) { return m_Db->FindCell(m_Cells.at(guid)); }
    // Null for a row whose type the factory refused, and again once the unit is destroyed.
    static FakeUnit* Unit(const QString& guid) { return FakeUnitRegistry::Get().Find(guid); }

    QString m_Path;
    std::unique_ptr<UnitFileDb> m_Db;
    std::map<QString, int32_t> m_Cells; // by unit guid; "" the cell without a unit
};

} // namespace dbtest
