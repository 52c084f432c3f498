// The refresh of a cell whose row another program changed, and the record index of a spectrum
// cell, on real files changed by the sqlite3 tool.
#include "DynRecordTestSupport.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/RecordIndexSort.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dbtest;

namespace {

// Fixture with one cell, ID 8, held twice: as a row the sqlite3 tool can change behind the
// program's back, and as the object m_Cell, which was read from that row once. The tests make the
// two differ and check when the object notices. m_Cell hangs in the tree under m_Branch, and the
// fixture itself has no delete for it.
class CellRefresh : public DynRecordFileTest {
protected:
    void SetUp() override {
        DynRecordFileTest::SetUp();
        m_Db.SetRouteFormat(1); // the shared record table
        // The clock is m_Tick, so time moves when a test adds to it and no test has to sleep.
        m_Db.I_Db::SetTickSource([this] { return m_Tick; });
        Tool(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, DataType, Modified) "
                            "VALUES(8, 'Spec', 7, 900000000);"));
        m_Cell = new CDataCellSpec(&m_Db, nullptr);
        m_Cell->SetId(8);
        m_Branch->InsertChildSorted(m_Cell);
        // The object now holds Modified 900000000, the base from which the tests count their
        // differences.
        ASSERT_TRUE(m_Db.ReadCell(m_Cell));
        // Set after the read, which ran at tick 0, so the first unforced check of a test is not
        // held back by the throttle.
        m_Tick = 100000;
    }
    // Changes the row but not the object. The format 'f' with no decimals writes whole digits,
    // where the default could give 9.00009e+08.
    void SetModified(double ms) {
        Tool(QStringLiteral("UPDATE Tbl_Cell SET Modified = %1 WHERE ID = 8;").arg(ms, 0, 'f', 0));
    }
    // Stores two samples at the given millisecond and returns the new record's id. A failed store
    // is reported by EXPECT_TRUE and does not stop the test.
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

// The second argument of RefreshIfModifiedInDb is 0 for a check that the throttle may skip and 1
// for a forced one. The return value tells whether the check succeeded, and changed whether the
// row was taken over.
TEST_F(CellRefresh, ThrottleToleranceAndReRead) {
    // Starts at 9 so that the 0 expected below must have been written by the call.
    int changed = 9;
    m_Db.StartTrace();
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 0), 1);
    EXPECT_EQ(changed, 0);
    const qsizetype first = m_Db.statements.size();
    EXPECT_EQ(first, 1);
    m_Tick += 1000;
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 0), 1);
    EXPECT_EQ(m_Db.statements.size(), first); // throttled

    // Exactly 500 ms from the loaded 900000000 still counts as unchanged.
    SetModified(900000500);
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
    EXPECT_EQ(changed, 0);

    // 501 ms from the loaded time is a change. It also shows that the check before did not adopt
    // 900000500: measured from there, the difference would be 1 ms and nothing would be read.
    Tool(QStringLiteral("UPDATE Tbl_Cell SET Name = 'Renamed', Modified = 900000501 "
                        "WHERE ID = 8;"));
    // Loaded first, so that the IsDataIndexLoaded check below proves that the re-read dropped the
    // index.
    ASSERT_TRUE(m_Cell->LoadDataIndex(nullptr, 0, 0));
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(m_Cell->GetName(), QStringLiteral("Renamed"));
    EXPECT_FALSE(m_Cell->IsDataIndexLoaded());

    // A failing read changes nothing.
    m_Cell->SetId(999);
    // With id 999 there is no row to read. The 7 must survive, because a failed check leaves the
    // output as it was.
    changed = 7;
    EXPECT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 0);
    EXPECT_EQ(changed, 7);
    EXPECT_EQ(m_Cell->GetName(), QStringLiteral("Renamed"));
}

TEST_F(CellRefresh, ARowCheckScopeReadsTheRowOnceForItsCellOnly) {
    int changed = 9;
    CDataCellSpec other(&m_Db, nullptr);
    other.SetId(9);
    m_Db.StartTrace();
    {
        const CCellRowCheckScope scope(m_Cell);
        // A change before the scope's first check is seen by it.
        SetModified(900009000);
        // 900009000 is 9000 ms past the loaded time, so this check reads the row and takes it
        // over. Later checks in the scope rely on that read.
        ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
        EXPECT_EQ(changed, 1);
        const qsizetype afterFirst = m_Db.statements.size();
        EXPECT_GE(afterFirst, 1);
        // The row is now 10000 ms ahead, yet even a forced check reports no change and runs no
        // statement while the scope holds.
        Tool(QStringLiteral("UPDATE Tbl_Cell SET Name = 'Renamed', Modified = 900019000 WHERE ID = 8;"));
        ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(m_Db.statements.size(), afterFirst);
        {
            // Another cell's scope inside: this cell's checks read again, and the outer scope
            // trusts its read once more after it.
            const CCellRowCheckScope inner(&other);
            // The scope now in force belongs to another cell, so this check goes to the file and
            // finds the rename that was hidden above.
            ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
            EXPECT_EQ(changed, 1);
            EXPECT_EQ(m_Cell->GetName(), QStringLiteral("Renamed"));
        }
        const qsizetype afterInner = m_Db.statements.size();
        EXPECT_GT(afterInner, afterFirst);
        // The inner scope has ended and the outer one is in force again, so this third change
        // stays unseen until the outer scope closes.
        SetModified(900029000);
        ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(m_Db.statements.size(), afterInner);
    }
    // After the scope every forced check reads.
    const qsizetype afterScope = m_Db.statements.size();
    // The object still holds 900019000 and the row 900029000, so the change hidden by the scope is
    // found now.
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_GT(m_Db.statements.size(), afterScope);

    // A failed read is not trusted: the next check in the scope reads again.
    const CCellRowCheckScope scope(m_Cell);
    // The scope was opened for the object, so changing the id makes its first read fail without
    // leaving the scope. With the id restored, the next check must reach the file to see
    // 900039000.
    m_Cell->SetId(999);
    EXPECT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 0);
    m_Cell->SetId(8);
    SetModified(900039000);
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
    EXPECT_EQ(changed, 1);
}

TEST_F(CellRefresh, AReReadSeverityRollsUpToTheBranch) {
    Tool(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES(3, 'alarm', 30, 9);"
                        "UPDATE Tbl_Cell SET MaxSeverityId = 3, Modified = 900009000 WHERE ID = 8;"));
    // Cleared first, so a 3 on the branch can come only from the refresh of its child.
    m_Branch->SetSeverityId(-1);
    int changed = 0;
    ASSERT_EQ(m_Cell->RefreshIfModifiedInDb(changed, 1), 1);
    ASSERT_EQ(changed, 1);
    EXPECT_EQ(m_Cell->GetSeverityId(), 3);
    EXPECT_EQ(m_Branch->GetSeverityId(), 3);
}

TEST_F(CellRefresh, SameCellComparesTypeAndExactName) {
    // Both objects are of the same class, so the name decides here: "SPEC" differs from "Spec" by
    // case alone. The other cell never gets an id, so a match does not depend on equal ids.
    CDataCellSpec other(&m_Db, nullptr);
    other.SetName(QStringLiteral("SPEC"));
    EXPECT_EQ(m_Cell->IsSameCell(&other), 0);
    other.SetName(QStringLiteral("Spec"));
    EXPECT_EQ(m_Cell->IsSameCell(&other), 1);
    EXPECT_EQ(m_Cell->IsSameCell(nullptr), 0);
}

TEST_F(CellRefresh, ModifiedCellsAreRefreshedBothWaysAndOnlyWhenDue) {
    ASSERT_TRUE(m_Db.AddCell(m_Cell)); // in the map; the row is written again
    // Taken after AddCell, so the offsets below count from the time the object holds now, not from
    // the one inserted in SetUp.
    SYSTEMTIME own = m_Cell->GetModified();
    const double ms = SystemTimeToMs(own);
    // 400 ms apart: not refreshed.
    Tool(QStringLiteral("UPDATE Tbl_Cell SET Modified = %1, Name = 'Other' WHERE ID = 8;")
             .arg(ms + 400, 0, 'f', 0));
    // 2001 ticks make the cell due for a check, so it is the 400 ms difference that prevents the
    // refresh, although the name in the row is already another.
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
    // The object holds ms + 600 and the row has gone back to ms. That difference would count, but
    // 1500 ticks after the last check the database is not even asked.
    m_Tick += 1500;
    m_Db.StartTrace();
    EXPECT_FALSE(m_Db.RefreshModifiedCells());
    EXPECT_TRUE(m_Db.statements.isEmpty());
    // 1500 + 501 = 2001 ticks since the last check: the cell is due, and a row older than the
    // object is taken over like a newer one.
    m_Tick += 501;
    EXPECT_TRUE(m_Db.RefreshModifiedCells());
    EXPECT_EQ(m_Cell->GetName(), QStringLiteral("Third"));
}

TEST_F(CellRefresh, RecordIndexOfSpectrumCell) {
    uint64_t count = 9;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    // A cell without records is a success with count 0 and a null array, not a failure. Callers
    // must look at the count before they use the array.
    ASSERT_TRUE(m_Cell->GetRecordIndex(entries, count, nullptr, 0, 0));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(entries, nullptr);
    int32_t found = 0;
    EXPECT_FALSE(m_Cell->FindRecordInTimeRange(0, 1e12, found));

    m_Cell->ResetDataCache(-1);
    // Stored while no index is loaded; the store must not load one on its own.
    const int a = Store(5000);
    EXPECT_FALSE(m_Cell->IsDataIndexLoaded());
    ASSERT_TRUE(m_Cell->LoadDataIndex(nullptr, 0, 0));
    // Both go into the loaded index without a reload. They share one time, earlier than that of
    // record a, so id order and time order differ below.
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
    // By id the order is a, b, c. By time it is b (3000), c (3000), a (5000), with the tie left in
    // id order.
    ASSERT_TRUE(m_Cell->GetRecordIndexByTime(entries, count));
    EXPECT_EQ(entries[0].Id, b);
    EXPECT_EQ(entries[1].Id, c);
    EXPECT_EQ(entries[2].Id, a);
    // Both b and c lie between 2000 and 4000; the first of them is returned.
    ASSERT_TRUE(m_Cell->FindRecordInTimeRange(2000, 4000, found));
    EXPECT_EQ(found, b);

    // 8 ms away in both states.
    EXPECT_TRUE(m_Cell->HasRecordAtTime(MsToFileTime(5008)));
    // The first lookup ran with the index loaded. The reset drops it, and 5008 must still match
    // the record at 5000.
    m_Cell->ResetDataCache(-1);
    EXPECT_TRUE(m_Cell->HasRecordAtTime(MsToFileTime(5008)));

    DynRecordHeader hdr{};
    ASSERT_TRUE(m_Cell->ReadDynRecordHeader(a, hdr));
    // Started after the header read, so the trace shows that setting the severity the record
    // already has succeeds without a statement.
    m_Db.StartTrace();
    EXPECT_TRUE(m_Cell->SetDynRecordMaxSeverity(a, hdr.MaxSeverityId));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    const uint8_t flags[6] = {1, 0, 0, 0, 0, 1};
    // Record id 0 is refused before any statement runs.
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
    // The index must be brought up to date here: three stored records and the one inserted by the
    // tool make 4.
    ASSERT_TRUE(m_Cell->GetRecordIndex(entries, count, nullptr, 0, 0));
    EXPECT_EQ(count, 4u);
}

TEST_F(CellRefresh, LoadsRefuseWhatTheirFormCannotTake) {
    const int a = Store(5000);
    DynRecordHeader hdr{};
    std::vector<PhaseSample> phase;
    // The record was stored as plain samples; read as phase samples it keeps amplitude and flag
    // and gets phase 0.
    ASSERT_TRUE(m_Cell->LoadSpecPhaseRecord(a, hdr, phase));
    ASSERT_EQ(phase.size(), 2u);
    EXPECT_EQ(testsupport::Unpacked(phase[1].amplitude), 2.f);
    EXPECT_EQ(testsupport::Unpacked(phase[1].phase), 0.f);
    EXPECT_EQ(phase[1].flag, 1);
    std::vector<uint8_t> blob;
    ASSERT_TRUE(m_Cell->LoadDynRecordBlob(a, hdr, blob));
    // Two samples at 5 bytes each.
    EXPECT_EQ(blob.size(), 10u);
}

TEST_F(CellRefresh, LastMeasuredDueAndConfirmation) {
    EXPECT_EQ(m_Cell->GetLastMeasuredMs(), 0.0);
    EXPECT_EQ(m_Cell->GetLastMeasured().wYear, 2000);
    const double now = GetLocalTimeMs();
    const double day = 86400000.0;
    // Type 2 with interval 2 becomes due between 13 and 15 days, which fits two weeks. The type 4
    // rows give opposite answers for due and route, so neither function can stand in for the
    // other.
    struct Case {
        int32_t type, interval;
        double agoDays;
        bool due, route;
    } cases[] = {{2, 2, 13, false, false},
                 {2, 2, 15, true, true},
                 {4, 1, 5000, true, false},
                 {4, 0, 5000, false, true}};
    for (const Case& c : cases) {
        // A new cell for each case, because the setter keeps the newer time: the 5000 days of the
        // third case would lose against the 15 days of the second.
        CDataCellSpec cell(&m_Db, nullptr);
        cell.SetIntervalType(c.type);
        cell.SetInterval(c.interval);
        cell.SetLastMeasuredIfNewer(MsToSystemTime(now - c.agoDays * day));
        EXPECT_EQ(cell.IsMeasurementDue(), c.due) << c.type << " " << c.agoDays;
        EXPECT_EQ(cell.IsDueForRoute(), c.route) << c.type << " " << c.agoDays;
    }
    ASSERT_TRUE(m_Cell->SetConfirmTime(1000));
    // The second confirmation moves the first, 1000, into the backup.
    ASSERT_TRUE(m_Cell->SetConfirmTime(2000));
    EXPECT_EQ(m_Cell->GetConfirmTimeBackup(), 1000);
    EXPECT_EQ(m_Cell->GetConfirmTime(), 2000);
}

TEST(RecordIndexSort, ByMillisecondKeepingTies) {
    DynRecordIndexEntry e[3];
    e[0].Id = 1;
    e[0].Header.Time = MsToFileTime(20);
    e[1].Id = 2;
    // Five FILETIME units are 0.5 microseconds, so ids 2 and 3 fall in the same millisecond and
    // keep their order. A sort by the raw time would put 3 before 2.
    e[1].Header.Time = MsToFileTime(10) + 5;
    e[2].Id = 3;
    e[2].Header.Time = MsToFileTime(10);
    SortRecordIndexHeaders(e, 3);
    EXPECT_EQ(e[0].Id, 2);
    EXPECT_EQ(e[1].Id, 3);
    EXPECT_EQ(e[2].Id, 1);
    // A null array with a count of 3 must be left untouched; the test passes by not crashing.
    SortRecordIndexHeaders(nullptr, 3);
}

namespace {

// Frequency-response and ultrasound records stored through the database object, read back
// through cells on a second object over the same file.
class CellLeafRecords : public DynRecordFileTest {
protected:
    void SetUp() override {
        DynRecordFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        m_FRespWriter = AddCell(11, 22);
        m_UltraWriter = AddCell(12, 26);
        // Opened after both cells were added. The cells on this object get just an id and are
        // never read with ReadCell, so what they return comes from the file and not from the
        // writers' memory.
        m_Reader = Reopen();
        m_FResp = std::make_unique<CDataCellFResp>(m_Reader.get(), nullptr);
        m_FResp->SetId(11);
        m_Ultra = std::make_unique<CDataCellUltrasound>(m_Reader.get(), nullptr);
        m_Ultra->SetId(12);
    }
    TestDataCell* m_FRespWriter = nullptr;
    TestDataCell* m_UltraWriter = nullptr;
    // Declared before the two cells that hold its raw pointer: members are destroyed in reverse
    // order, so the database object outlives them.
    std::unique_ptr<TracedSqliteDb> m_Reader;
    std::unique_ptr<CDataCellFResp> m_FResp;
    std::unique_ptr<CDataCellUltrasound> m_Ultra;
};

} // namespace

TEST_F(CellLeafRecords, FrequencyResponseRecordThroughTheCell) {
    // The save call gets a bare pointer without a length, so the block must have the full size it
    // reads. The pattern wraps at 256 (index 37 gives 259, stored as 3), so shifted bytes would
    // show up.
    std::vector<uint8_t> params(328);
    for (size_t i = 0; i < params.size(); ++i)
        params[i] = uint8_t(i * 7);
    const FRespSample items[2] = {{1.f, 2.f, 0.5f, 0}, {3.f, 4.f, 0.25f, 1}};
    // The 2 is the number of samples and must match items, which is also passed without a length.
    DynRecordHeader h = Header(4000.0, 2);
    int id = -1;
    ASSERT_TRUE(m_Db.SaveFrequencyResponseRecord(m_FRespWriter, id, h, params.data(), items));

    DynRecordHeader read{};
    std::vector<uint8_t> readParams;
    std::vector<FRespSample> readItems;
    ASSERT_TRUE(m_FResp->ReadFRespRecord(id, read, readParams, readItems));
    EXPECT_EQ(read.Time, h.Time);
    EXPECT_EQ(readParams, params);
    ASSERT_EQ(readItems.size(), 2u);
    EXPECT_EQ(std::memcmp(readItems.data(), items, sizeof items), 0);

    // A missing record and a cell without a database are refused.
    EXPECT_FALSE(m_FResp->ReadFRespRecord(id + 50, read, readParams, readItems));
    // It has the id of an existing cell, so the null database is what makes the read fail.
    CDataCellFResp detached(nullptr, nullptr);
    detached.SetId(11);
    EXPECT_FALSE(detached.ReadFRespRecord(id, read, readParams, readItems));
}

TEST_F(CellLeafRecords, UltrasoundRecordFieldsAndRefusals) {
    // These come back as v1 and v2. Both values are exact in binary, so they can be compared with
    // EXPECT_EQ.
    const double prefix[2] = {42.5, -3.25};
    const float values[3] = {1, 2, 3};
    DynRecordHeader h = Header(7000.0, 3);
    h.Speed = 24.5;
    h.Instrument = 6;
    h.MaxSeverityId = 3;
    int id = -1;
    ASSERT_TRUE(m_Db.SaveUltrasoundRecord(m_UltraWriter, id, h, prefix, values));

    uint64_t time = 0;
    int32_t severity = 0, count = 0, instrument = 0;
    double v1 = 0, v2 = 0, speed = 0;
    ASSERT_TRUE(m_Ultra->ReadUltrasoundRecord(id, time, severity, v1, v2, count, speed, instrument));
    EXPECT_EQ(time, h.Time);
    EXPECT_EQ(severity, 3);
    EXPECT_EQ(v1, 42.5);
    EXPECT_EQ(v2, -3.25);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(speed, 24.5);
    EXPECT_EQ(instrument, 6);

    // The same record read as a report value.
    std::vector<MeasValue> report;
    // Runs before the loop below stores more records, while the cell has just this one.
    ASSERT_TRUE(m_Ultra->GetReportValues(report));
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].time, h.Time);

    // A sample type other than 0, or fewer bytes than the samples need, cannot be read and
    // leaves the outputs alone.
    for (const char* change : {"Type = 1", "Data = zeroblob(20), Flags = 0, DataLength = 9"}) {
        // Each round stores a readable record and then spoils it through the tool. In the second
        // change DataLength claims 9 samples; as floats they need 36 bytes, and the blob has 20.
        int other = -1;
        DynRecordHeader oh = Header(8000.0, 3);
        ASSERT_TRUE(m_Db.SaveUltrasoundRecord(m_UltraWriter, other, oh, prefix, values));
        Tool(QStringLiteral("UPDATE Tbl_Cell_Dyns SET %1 WHERE ID = %2;")
                 .arg(QLatin1String(change))
                 .arg(other));
        // A marker that the refused read must not overwrite.
        v1 = 9;
        EXPECT_FALSE(m_Ultra->ReadUltrasoundRecord(other, time, severity, v1, v2, count, speed, instrument))
            << change;
        EXPECT_EQ(v1, 9.0);
    }
    EXPECT_FALSE(m_Ultra->ReadUltrasoundRecord(id + 50, time, severity, v1, v2, count, speed, instrument));
}

TEST_F(CellLeafRecords, DataCompatibilityWantsTypeAndUnit) {
    CDataCellSpec mm(&m_Db, nullptr), m(&m_Db, nullptr), mmToo(&m_Db, nullptr);
    mm.SetUnit(k220::UnitMmPerS);
    m.SetUnit(k220::UnitMPerS);
    mmToo.SetUnit(k220::UnitMmPerS);
    // Same unit as mm but another cell type, so the refusal below is due to the type alone, as the
    // one for m is due to the unit.
    m_FResp->SetUnit(k220::UnitMmPerS);
    EXPECT_FALSE(mm.IsDataCompatible(&m));
    EXPECT_TRUE(mm.IsDataCompatible(&mmToo));
    EXPECT_FALSE(mm.IsDataCompatible(m_FResp.get()));
    EXPECT_FALSE(mm.IsDataCompatible(nullptr));
}
