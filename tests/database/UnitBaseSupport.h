#pragma once

// Units of the tests built on the real unit base: their threads run real loops, and what they
// did is kept in a trace per guid that outlives the unit. A .vxb file whose Tbl_OnlineUnits
// rows are put in with the sqlite3 tool.
#include "CellDataFileSupport.h"

#include "database/IOnlineUnit.h"
#include "database/OnlineStruct.h"
#include "database/OnlineUnitList.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace dbtest {

// What one unit and its threads did.
struct UnitTrace {
    std::atomic<int> stopDelayMs{0}; // how long a loop takes to end once it is asked to
    std::atomic<int> loopsStarted{0};
    std::atomic<int> loopsRunning{0};
    std::atomic<int> collectionRunning{0};
    std::atomic<int> collectionsEnded{0};
    std::atomic<int> disconnects{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> destroyedWhileRunning{0};
};

// The traces of the process by unit guid.
class UnitTraces {
public:
    static UnitTraces& Get() {
        static UnitTraces traces;
        return traces;
    }
    std::shared_ptr<UnitTrace> Of(const QString& guid) {
        std::lock_guard lock(m_Lock);
        std::shared_ptr<UnitTrace>& trace = m_Traces[guid];
        if (!trace)
            trace = std::make_shared<UnitTrace>();
        return trace;
    }
    void Clear() {
        std::lock_guard lock(m_Lock);
        m_Traces.clear();
    }

private:
    std::mutex m_Lock;
    std::map<QString, std::shared_ptr<UnitTrace>> m_Traces;
};

class TracedUnit : public IOnlineUnit {
public:
    TracedUnit(const QString& xml, I_Db* db, int type, int instrumentCode)
        : IOnlineUnit(xml, db, instrumentCode), m_Type(type), m_Trace(UnitTraces::Get().Of(GetGuid())) {}
    // Unlike a real unit it leaves its threads to the owner, so a test sees whether the owner
    // stopped them before the unit was destroyed.
    ~TracedUnit() override {
        if (m_Trace->loopsRunning.load() || m_Trace->collectionRunning.load())
            ++m_Trace->destroyedWhileRunning;
        ++m_Trace->destroyed;
    }

    int GetUnitType() const override { return m_Type; }
    QString BuildTypeParams() const override {
        std::lock_guard lock(m_ParamsLock);
        return m_TypeParams;
    }
    void SetOwnTypeParams(const QString& text) {
        std::lock_guard lock(m_ParamsLock);
        m_TypeParams = text;
    }
    bool Disconnect() override {
        ++m_Trace->disconnects;
        return true;
    }
    void RunCollection() override {
        ++m_Trace->collectionRunning;
        while (StopFlag().load() == 0)
            WaitForStop(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_Trace->stopDelayMs.load()));
        ++m_Trace->collectionsEnded;
        --m_Trace->collectionRunning;
    }
    void CurrentValuesLoop() override {
        ++m_Trace->loopsStarted;
        ++m_Trace->loopsRunning;
        while (!WaitForCurrentValuesStop(10000)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(m_Trace->stopDelayMs.load()));
        --m_Trace->loopsRunning;
    }
    UnitTrace& Trace() { return *m_Trace; }

private:
    int m_Type;
    std::shared_ptr<UnitTrace> m_Trace;
    mutable std::mutex m_ParamsLock;
    QString m_TypeParams;
};

// Instrument codes of the units the tests make, as the real classes of the types have them.
inline int InstrumentCodeOf(int type) {
    return type == 1 ? 7 : 13;
}

// A traced unit for the types 1, 6, 95 and 98, nothing for any other (where the real classes
// hold types 1 and 6, the tests of the unit classes trace the test-only types 95 and 98 instead).
inline IOnlineUnit* MakeTracedUnit(const QString& xml, I_Db* db) {
    const int type = ReadOnlineUnitType(xml);
    if (type != 1 && type != 6 && type != 95 && type != 98)
        return nullptr;
    return new TracedUnit(xml, db, type, InstrumentCodeOf(type));
}

// A definition text as the unit list writes it.
inline QString DefinitionXml(const QString& guid, int type, const QString& name = QString(), int enable = 1,
                             int currentValues = 1) {
    OnlineStruct d;
    d.GUID = guid;
    d.Name = name.isEmpty() ? QStringLiteral("Unit ") + guid : name;
    d.Type = type;
    d.Enable = enable;
    d.CurrentValuesAvailable = currentValues;
    return d.ToText();
}

// A file with the default content whose unit rows are put in with the sqlite3 tool, and a
// point per unit under the machine.
class UnitRowsFileTest : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        UnitTraces::Get().Clear();
    }
    void TearDown() override {
        if (m_File.db)
            m_File.db->CloseDatabase();
        m_File.db.reset();
        CellDataFileTest::TearDown();
    }
    // The rows are (guid, type); each row also gets a measuring point that names it.
    void MakeUnitFile(const std::vector<std::pair<QString, int>>& rows) {
        MakeFile(m_File, QStringLiteral("units"));
        for (const auto& [guid, type] : rows) {
            CBranch* point =
                AddBranch(*m_File.db, m_File.machine, BRANCH_POINT_1D, QStringLiteral("P ") + guid);
            point->SetOnlineInstrumentGuid(guid);
            EXPECT_TRUE(m_File.db->StoreBranch(point));
            m_Points[guid] = point->GetId();
        }
        ASSERT_TRUE(m_File.db->CloseDatabase());
        m_File.db.reset();
        QString sql;
        for (const auto& [guid, type] : rows) {
            QString xml = DefinitionXml(guid, type);
            sql += QStringLiteral("INSERT INTO Tbl_OnlineUnits(Params) VALUES('%1');")
                       .arg(xml.replace('\'', "''"));
        }
        if (!sql.isEmpty())
            SqliteTool(m_File.path, sql);
        ASSERT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits;")).toInt(),
                  int(rows.size()));
        Open(m_File);
        m_File.machine = nullptr;
        m_File.point = nullptr;
    }
    QString UnitRows() const {
        return m_File.Tool(QStringLiteral("SELECT ID, Params FROM Tbl_OnlineUnits ORDER BY ID;"));
    }

    PlantFile m_File;
    std::map<QString, int32_t> m_Points; // by unit guid
};

} // namespace dbtest
