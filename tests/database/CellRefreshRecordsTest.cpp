// The refresh of a cell whose row another program changed, and the record index of a spectrum
// cell, on real files changed by the sqlite3 tool.
#include "DynRecordTestSupport.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/RecordIndexSort.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

class CellRefresh : public DynRecordFileTest {
protected:
    void SetUp() override {
        DynRecordFileTest::SetUp();
        m_Db.SetRouteFormat(1); // the shared record table
        m_Db.I_Db::SetTickSource([this] { return m_Tick; });
        Tool(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, DataType, Modified) "
                            "VALUES(8, 'Spec', 7, 900000000);"));
        m_Cell = new CDataCellSpec(&m_Db, nullptr);
        m_Cell->SetId(8);
        m_Branch->InsertChildSorted(m_Cell);
        ASSERT_TRUE(m_Db.ReadCell(m_Cell));
        m_Tick = 100000;
    }
    void SetModified(double ms) {
        Tool(QStringLiteral("UPDATE Tbl_Cell SET Modified = %1 WHERE ID = 8;").arg(ms, 0, 'f', 0));
    }
    int Store(double ms) {
        int32_t id = 0;
        DynSample s[2] = {{1.f, 0}, {2.f, 1}};
        EXPECT_TRUE(m_Cell->StoreDynRecordValues(id, MsToFileTime(ms), 2, 1.0, 25.0, 0, 0, s, 1.f, 3, 0));
        return id;
    }
    uint64_t m_Tick = 0;
    CDataCellSpec* m_Cell = nullptr;
};

} // namespace

TEST_F(CellRefresh, ThrottleToleranceAndReRead) {
    int changed = 9;
    m_Db.StartTrace();
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 0), 1);
    EXPECT_EQ(changed, 0);
    const qsizetype first = m_Db.statements.size();
    EXPECT_EQ(first, 1);
    m_Tick += 1000;
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 0), 1);
    EXPECT_EQ(m_Db.statements.size(), first); // throttled

    SetModified(900000500);
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
    EXPECT_EQ(changed, 0);

    Tool(QStringLiteral("UPDATE Tbl_Cell SET Name = 'Renamed', Modified = 900000501 "
                        "WHERE ID = 8;"));
    ASSERT_TRUE(m_Cell->LoadDataIndex(nullptr, 0, 0));
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(m_Cell->GetName(), QStringLiteral("Renamed"));
    EXPECT_FALSE(m_Cell->IsDataIndexLoaded());

    // A failing read changes nothing.
    m_Cell->SetId(999);
    changed = 7;
    EXPECT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 0);
    EXPECT_EQ(changed, 7);
    EXPECT_EQ(m_Cell->GetName(), QStringLiteral("Renamed"));
}

TEST_F(CellRefresh, AReReadSeverityRollsUpToTheBranch) {
    Tool(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES(3, 'alarm', 30, 9);"
                        "UPDATE Tbl_Cell SET MaxSeverityId = 3, Modified = 900009000 WHERE ID = 8;"));
    m_Branch->SetSeverityId(-1);
    int changed = 0;
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
    ASSERT_EQ(changed, 1);
    EXPECT_EQ(m_Cell->GetSeverityId(), 3);
    EXPECT_EQ(m_Branch->GetSeverityId(), 3);
}

TEST_F(CellRefresh, SameCellComparesTypeAndExactName) {
    CDataCellSpec other(&m_Db, nullptr);
    other.SetName(QStringLiteral("SPEC"));
    EXPECT_EQ(m_Cell->IsSameCell(&other), 0);
    other.SetName(QStringLiteral("Spec"));
    EXPECT_EQ(m_Cell->IsSameCell(&other), 1);
    EXPECT_EQ(m_Cell->IsSameCell(nullptr), 0);
}

TEST_F(CellRefresh, ModifiedCellsAreRefreshedBothWaysAndOnlyWhenDue) {
    ASSERT_TRUE(m_Db.AddCell(m_Cell)); // in the map; the row is written again
    SYSTEMTIME own = m_Cell->GetModified();
    const double ms = SystemTimeToMs(own);
    // 400 ms apart: not refreshed.
    Tool(QStringLiteral("UPDATE Tbl_Cell SET Modified = %1, Name = 'Other' WHERE ID = 8;")
             .arg(ms + 400, 0, 'f', 0));
    m_Tick += 2001;
    EXPECT_FALSE(m_Db.RefreshModifiedCells());
    EXPECT_EQ(m_Cell->GetName(), QStringLiteral("Spec"));
    // 600 ms later.
    Tool(QStringLiteral("UPDATE Tbl_Cell SET Modified = %1 WHERE ID = 8;").arg(ms + 600, 0, 'f', 0));
    m_Tick += 2001;
    EXPECT_TRUE(m_Db.RefreshModifiedCells());
    EXPECT_EQ(m_Cell->GetName(), QStringLiteral("Other"));
    // 600 ms earlier; checked 1500 ms ago it is not asked for.
    Tool(
        QStringLiteral("UPDATE Tbl_Cell SET Modified = %1, Name = 'Third' WHERE ID = 8;").arg(ms, 0, 'f', 0));
    m_Tick += 1500;
    m_Db.StartTrace();
    EXPECT_FALSE(m_Db.RefreshModifiedCells());
    EXPECT_TRUE(m_Db.statements.isEmpty());
    m_Tick += 501;
    EXPECT_TRUE(m_Db.RefreshModifiedCells());
    EXPECT_EQ(m_Cell->GetName(), QStringLiteral("Third"));
}

TEST_F(CellRefresh, RecordIndexOfSpectrumCell) {
    uint64_t count = 9;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    ASSERT_TRUE(m_Cell->GetRecordIndex(entries, count, nullptr, 0, 0));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(entries, nullptr);
    int32_t found = 0;
    EXPECT_FALSE(m_Cell->FindRecordInTimeRange(0, 1e12, found));

    m_Cell->ResetDataCache(-1);
    const int a = Store(5000);
    EXPECT_FALSE(m_Cell->IsDataIndexLoaded());
    ASSERT_TRUE(m_Cell->LoadDataIndex(nullptr, 0, 0));
    const int b = Store(3000);
    const int c = Store(3000);
    EXPECT_TRUE(m_Cell->IsDataIndexLoaded());
    EXPECT_EQ(m_Cell->GetRecordIndex().size(), 3u);
    EXPECT_EQ(Tool(QStringLiteral("SELECT Avg FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(a)),
              QStringLiteral("1"));

    ASSERT_TRUE(m_Cell->GetRecordIndex(entries, count, nullptr, 0, 0));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(entries[0].Id, a);
    EXPECT_EQ(entries[2].Id, c);
    ASSERT_TRUE(m_Cell->GetRecordIndexByTime(entries, count));
    EXPECT_EQ(entries[0].Id, b);
    EXPECT_EQ(entries[1].Id, c);
    EXPECT_EQ(entries[2].Id, a);
    ASSERT_TRUE(m_Cell->FindRecordInTimeRange(2000, 4000, found));
    EXPECT_EQ(found, b);

    // 8 ms away in both states.
    EXPECT_TRUE(m_Cell->HasRecordAtTime(MsToFileTime(5008)));
    m_Cell->ResetDataCache(-1);
    EXPECT_TRUE(m_Cell->HasRecordAtTime(MsToFileTime(5008)));

    DynRecordHeader hdr{};
    ASSERT_TRUE(m_Cell->ReadDynRecordHeader(a, hdr));
    m_Db.StartTrace();
    EXPECT_TRUE(m_Cell->SetDynRecordMaxSeverity(a, hdr.MaxSeverityId));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    const uint8_t flags[6] = {1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(m_Cell->UpdateDynRecordInfo(0, 30.0, 1, 2, 4, flags));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    ASSERT_TRUE(m_Cell->UpdateDynRecordInfo(a, 30.0, 1, 2, 4, flags));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Speed_Hz, Instrument FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(a)),
              QStringLiteral("30.0|4"));

    // Another program adds a record and touches the row.
    Tool(QStringLiteral("INSERT INTO Tbl_Cell_Dyns(CellId, Time, Type, DataLength) "
                        "VALUES(8, 1000, 0, 0);"
                        "UPDATE Tbl_Cell SET Modified = 990000000 WHERE ID = 8;"));
    EXPECT_FALSE(m_Cell->IsDataIndexCurrent());
    ASSERT_TRUE(m_Cell->GetRecordIndex(entries, count, nullptr, 0, 0));
    EXPECT_EQ(count, 4u);
}

TEST_F(CellRefresh, LoadsRefuseWhatTheirFormCannotTake) {
    const int a = Store(5000);
    DynRecordHeader hdr{};
    std::vector<PhaseSample> phase;
    ASSERT_TRUE(m_Cell->LoadSpecPhaseRecord(a, hdr, phase));
    ASSERT_EQ(phase.size(), 2u);
    EXPECT_EQ(phase[1].amplitude, 2.f);
    EXPECT_EQ(phase[1].phase, 0.f);
    EXPECT_EQ(phase[1].flag, 1);
    std::vector<uint8_t> blob;
    ASSERT_TRUE(m_Cell->LoadDynRecordBlob(a, hdr, blob));
    EXPECT_EQ(blob.size(), 10u);
}

TEST_F(CellRefresh, LastMeasuredDueAndConfirmation) {
    EXPECT_EQ(m_Cell->GetLastMeasuredMs(), 0.0);
    EXPECT_EQ(m_Cell->GetLastMeasured().wYear, 2000);
    const double now = GetLocalTimeMs();
    const double day = 86400000.0;
    struct Case {
        int32_t type, interval;
        double agoDays;
        bool due, route;
    } cases[] = {{2, 2, 13, false, false},
                 {2, 2, 15, true, true},
                 {4, 1, 5000, true, false},
                 {4, 0, 5000, false, true}};
    for (const Case& c : cases) {
        CDataCellSpec cell(&m_Db, nullptr);
        cell.SetIntervalType(c.type);
        cell.SetInterval(c.interval);
        cell.SetLastMeasuredIfNewer(MsToSystemTime(now - c.agoDays * day));
        EXPECT_EQ(cell.IsMeasurementDue(), c.due) << c.type << " " << c.agoDays;
        EXPECT_EQ(cell.IsDueForRoute(), c.route) << c.type << " " << c.agoDays;
    }
    ASSERT_TRUE(m_Cell->SetConfirmTime(1000));
    ASSERT_TRUE(m_Cell->SetConfirmTime(2000));
    EXPECT_EQ(m_Cell->GetConfirmTimeBackup(), 1000);
    EXPECT_EQ(m_Cell->GetConfirmTime(), 2000);
}

TEST(RecordIndexSort, ByMillisecondKeepingTies) {
    DynRecordIndexEntry e[3];
    e[0].Id = 1;
    e[0].Header.Time = MsToFileTime(20);
    e[1].Id = 2;
    e[1].Header.Time = MsToFileTime(10) + 5;
    e[2].Id = 3;
    e[2].Header.Time = MsToFileTime(10);
    SortRecordIndexHeaders(e, 3);
    EXPECT_EQ(e[0].Id, 2);
    EXPECT_EQ(e[1].Id, 3);
    EXPECT_EQ(e[2].Id, 1);
    SortRecordIndexHeaders(nullptr, 3);
}
