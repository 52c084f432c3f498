#pragma once

// A real SQLite file made through the data layer with a machine, a point and cells whose
// records are stored through the cells, and a record buffer of a test record class over it.
#include "controls/GraphStyleSet.h"
#include "core/MemoryLimiter.h"
#include "core/ProgramTime.h"
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "graphs/data/BufferDyn.h"
#include "graphs/data/SparseRecVector.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"
#include "support/DbFileSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <atomic>
#include <cfloat>
#include <memory>
#include <thread>
#include <vector>

namespace graphtest {

class CTestRecVector;
class CTestBuffer;

// Counts of the test records, read by the tests.
struct RecordCounts {
    std::atomic<int> made{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> destroyedElsewhere{0}; // on another thread than the one that made it
};
inline RecordCounts g_Records;

class CTestRec : public CDynRec, public IReleaseObj {
public:
    CTestRec(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CTestBuffer* buffer,
             CTestRecVector* vector, int64_t position)
        : CDynRec(header, cell), m_pBuffer(buffer), m_pVector(vector), m_Position(position) {
        ++g_Records.made;
    }
    ~CTestRec() override {
        ++g_Records.destroyed;
        if (std::this_thread::get_id() != m_MadeOn)
            ++g_Records.destroyedElsewhere;
    }
    CTestBuffer* m_pBuffer;
    CTestRecVector* m_pVector;
    int64_t m_Position;
    std::thread::id m_MadeOn = std::this_thread::get_id();
};

// The template's order, or with recordOrder the record families' order.
class CTestRecVector : public CSparseRecVector<CTestRec, CTestBuffer, CTestRecVector> {
public:
    using CSparseRecVector::CSparseRecVector;

    bool ReadRecordIndex(std::unique_ptr<DynRecordIndexEntry[]>& index, uint64_t& count) override {
        ++indexReads;
        return CSparseRecVector::ReadRecordIndex(index, count);
    }
    void Sort() override;

    std::vector<RecordIndexEntry>& Entries() { return m_Entries; }

    int indexReads = 0;
    bool recordOrder = false;
};

class CTestBuffer : public CBuffer_Dyn<CTestRec, CTestRecVector, CDataCellSpecType, CTestBuffer> {
public:
    CTestBuffer(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* owner)
        : CBuffer_Dyn(db, params, stop, owner) {
        BuildRecordVectors();
    }
};

inline void CTestRecVector::Sort() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!recordOrder)
        return CSparseRecVector::Sort();
    if (m_bLoaded)
        SortEntriesByRecordOrder(m_Entries, m_pBuffer ? m_pBuffer->GetGraphView() : nullptr);
}

// The sqlite3 tool's answer to the statement on the file.
inline QString SqliteTool(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Shows nothing; keeps what the database reported.
class NullDbSink : public IDbError {
public:
    void OutputText(const QString& text) override { texts << text; }
    QStringList texts;
};

class GraphDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedStyle = g_GraphStyleSet;
        SetSchemaPauseFunction([](int) {});
        ResetSettings();
        m_Path = m_Dir.file(QStringLiteral("graphs.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("graphs"), m_Path));
        ASSERT_NE(made, nullptr);
        made.reset();
        Open();
        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        m_Machine = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Pump"));
        m_Point = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("P1"));
    }
    void TearDown() override {
        if (m_Db) {
            m_Db->StopCloudWorker();
            m_Db->CloseDatabase();
        }
        SetSchemaPauseFunction(nullptr);
        // Tests pin colours and fonts of the graph style; later tests in the same process
        // must draw with the program's.
        g_GraphStyleSet = m_SavedStyle;
    }
    static void ResetSettings() {
        g_UserGlobalSettings.DispTimeIntSize = -1;
        g_UserGlobalSettings.DispTimeIntType = 0;
        g_UserGlobalSettings.SortMeasBy = 1;
        g_UserGlobalSettings.OrderType = 2;
        g_UserGlobalSettings.StackedGraphCnt = 8;
        g_UserGlobalSettings.StackedGraphCntOverride = -1;
        g_UserGlobalSettings.ValPrec = 3;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.LinSpeed = k220::UnitMPerS;
    }
    void Open() {
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Test"), &m_Sink);
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    }
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(m_Db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(m_Db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    template <class Cell = CDataCellSpecType> Cell* AddCell(int32_t type, const QString& name) {
        CDataCell* cell = CreateNewDataCell(type, m_Db.get(), m_Point);
        cell->SetName(name);
        m_Point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return dynamic_cast<Cell*>(cell);
    }
    CDataCellSpecType* AddSpectrumCell(const QString& name = QStringLiteral("Spec")) {
        return AddCell<CDataCellSpecType>(CDataCellSpec::kDataType, name);
    }
    // 2024-03-01 00:00 plus seconds, in program time.
    static double At(double seconds) {
        SYSTEMTIME st{};
        st.wYear = 2024;
        st.wMonth = 3;
        st.wDay = 1;
        return SystemTimeToMs(st) + seconds * 1000.0;
    }
    // A two-line spectrum at the program time; its id.
    static int32_t Store(CDataCellDynamic* cell, double ms, double speed = 25.0) {
        int32_t id = 0;
        DynSample s[2] = {{1.f, 0}, {2.f, 1}};
        EXPECT_TRUE(cell->StoreDynRecordValues(id, MsToFileTime(ms), 2, 1.0, speed, 0, 0, s, 0.f, 3, 0));
        return id;
    }
    // The file refuses every new block of stored values from now on, as a full disk would,
    // while the cells' own rows are still written; true when it does. Allowed again before the
    // file is reopened.
    bool RefuseStoredValues() {
        SqliteTool(m_Path, QStringLiteral("CREATE TRIGGER refuse_values BEFORE INSERT ON Tbl_Cell_Stats "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        return RefusesStoredValues();
    }
    bool RefusesStoredValues() const {
        return SqliteTool(m_Path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger';")) ==
               QStringLiteral("refuse_values");
    }
    void AllowStoredValues() { SqliteTool(m_Path, QStringLiteral("DROP TRIGGER refuse_values;")); }
    // The file refuses any other alarm state in a cell's row from now on (a rule another program
    // put into it), while the rest of the row is still written; true when it does.
    bool RefuseCellStates() {
        SqliteTool(m_Path, testdb::RefuseCellStatesSql());
        return SqliteTool(m_Path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger';")) ==
               QStringLiteral("refuse_states");
    }
    void AllowCellStates() { SqliteTool(m_Path, testdb::AllowCellStatesSql()); }
    // The names of the cells of the kind under the item, each of which must hold no value.
    template <class Cell> static std::vector<std::string> EmptyCellsUnder(const I_TreeItem* parent) {
        std::vector<std::string> names;
        for (uint64_t i = 0; parent && i < parent->GetChildCount(); ++i)
            if (auto* c = dynamic_cast<Cell*>(parent->GetChild(i))) {
                std::vector<MeasValue> values;
                c->GetStaticValues(values, 0);
                EXPECT_TRUE(values.empty()) << c->GetName().toStdString();
                names.push_back(c->GetName().toStdString());
            }
        return names;
    }
    // The window's cells: the listed ids, found again in the open file (after Reopen).
    void SetParamsCells(const std::vector<int32_t>& ids, int32_t active) {
        m_Params.Cells.RemoveAll();
        for (int32_t id : ids) {
            CDataCell* c = m_Db->FindCell(id);
            EXPECT_NE(c, nullptr);
            if (c)
                m_Params.AddCell(c->GetId(), c->GetName(), c->GetDataType());
        }
        m_Params.ActiveCell = active;
    }
    // The buffer over the listed cells.
    std::unique_ptr<CTestBuffer> MakeBuffer(const std::vector<CDataCell*>& cells, int32_t active = 0) {
        m_Params.Cells.RemoveAll();
        for (CDataCell* c : cells)
            m_Params.AddCell(c->GetId(), c->GetName(), c->GetDataType());
        m_Params.ActiveCell = active;
        return std::make_unique<CTestBuffer>(m_Db.get(), &m_Params, &m_Stop, nullptr);
    }
    // The ids of the vector's entries in their order.
    static std::vector<int32_t> Ids(CTestRecVector& v) {
        std::vector<int32_t> ids;
        for (const RecordIndexEntry& e : v.CopyEntries())
            ids.push_back(e.Header.Id);
        return ids;
    }

    testsupport::TempFolder m_Dir;
    QString m_Path;
    NullDbSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
    GraphParams m_Params;
    std::atomic<int> m_Stop{0};
    CGraphStyleSet m_SavedStyle;
};

} // namespace graphtest
