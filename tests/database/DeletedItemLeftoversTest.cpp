// What a save or a delete leaves in memory and in the file, for a new item given the freed id and
// for a save whose commit finds no room, on real files reopened.
#include "CellDataFileSupport.h"

#include "core/CompressedBlock.h"
#include "model/tree/TreeNote.h"
#include "support/SmallFileSystem.h"
#include "support/TestSupport.h"

#include <QFile>

#include <functional>

using namespace dbtest;

namespace {

class DeletedItemLeftovers : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        MakeFile(m_F, QStringLiteral("Plant"));
    }
    static QString NotesOf(I_Db& db, CDataCell* cell) {
        std::vector<TreeNoteRec> notes;
        EXPECT_TRUE(db.ReadCellNotes(cell, notes));
        QStringList texts;
        for (const TreeNoteRec& n : notes)
            texts << n.text;
        return texts.join(u'|');
    }

    PlantFile m_F;
};

// Without a transaction of the caller the save commits its own: a commit that fails on a full disk
// stores nothing, and neither the cell nor its index nor the cache shows the record.
TEST_F(DeletedItemLeftovers, ADynamicSaveWhoseOwnCommitFindsNoRoomStoresNothing) {
    ASSERT_TRUE(m_F.db->CloseDatabase());
    m_F.db.reset();
    testsupport::TempFolder folder;
    testsupport::SmallFileSystem disk(folder.path(), "8m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const QString onDisk = folder.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(QFile::copy(m_F.path, onDisk));
    m_F.path = onDisk;
    Reopen(m_F);
    auto* spec = AddCell<CDataCellDynamic>(m_F, 7, QStringLiteral("Spectrum"));
    ASSERT_TRUE(spec->LoadDataIndex(nullptr, 0, 100));
    const int32_t cellId = spec->GetId();
    const SYSTEMTIME lastMeasured = spec->GetLastMeasured();
    // An empty log: the commit has to grow it.
    m_F.db->CSqliteDb::Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    const QString filler = folder.file(QStringLiteral("filler"));
    ASSERT_TRUE(testsupport::FillUp(filler));
    ASSERT_FALSE(m_F.db->IsInTransaction());
    int32_t id = 0;
    DynSample s[2] = {{1.f, 0}, {2.f, 1}};
    EXPECT_FALSE(spec->StoreDynRecordValues(id, MsToFileTime(At(1)), 2, 1.0, 25.0, 0, 0, s, 1.f, 3, 0));
    EXPECT_TRUE(m_F.db->IsStorageFull());
    EXPECT_FALSE(m_F.db->IsInTransaction());
    EXPECT_TRUE(spec->GetRecordIndex().empty());
    EXPECT_FALSE(spec->HasData());
    EXPECT_EQ(CompareSystemTimes(spec->GetLastMeasured(), lastMeasured), 0);
    DynRecordHeader hdr;
    std::vector<uint8_t> data;
    int packFlags = 0;
    EXPECT_FALSE(m_F.db->ReadDynRecordData(spec, id, hdr, data, packFlags));
    ASSERT_TRUE(QFile::remove(filler));
    Reopen(m_F);
    EXPECT_EQ(m_F.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(cellId)), 0);
    EXPECT_EQ(
        m_F.Count(QStringLiteral("Tbl_Cell"), QStringLiteral("Id = %1 AND (DbFlags & 1) = 1").arg(cellId)),
        0);
    ASSERT_TRUE(m_F.db->CloseDatabase());
    m_F.db.reset();
}

// Deletes and saves that commit a transaction of their own tell the commit's outcome: on a full disk
// they answer false and the file keeps what it held.
TEST_F(DeletedItemLeftovers, OwnCommitsThatFindNoRoomAreToldAsFailures) {
    struct Case {
        const char* name;
        std::function<void(PlantFile&)> before;
        std::function<bool(PlantFile&)> act;
        QString table;
        std::function<QString()> where;
        int rows;
    };
    int32_t cellId = 0;
    int32_t sensorId = 0;
    const std::vector<Case> cases{
        {"records",
         [&](PlantFile& f) {
             auto* spec = AddCell<CDataCellDynamic>(f, 7, QStringLiteral("Spectrum"));
             cellId = spec->GetId();
             for (int i = 0; i < 3; ++i)
                 StoreSpectrum(spec, i);
         },
         [&](PlantFile& f) {
             CDataCell* cell = f.db->FindCell(cellId);
             EXPECT_TRUE(cell->AsDynamic()->LoadDataIndex(nullptr, 0, 100));
             std::vector<int> ids;
             for (const auto& [id, entry] : cell->AsDynamic()->GetRecordIndex())
                 ids.push_back(id);
             return f.db->DeleteDynRecords(cell, ids.data(), 2, nullptr, 0, 100);
         },
         QStringLiteral("Tbl_Cell_Dyns"), [&] { return QStringLiteral("CellId = %1").arg(cellId); }, 3},
        {"sensor",
         [&](PlantFile& f) {
             SensorRec sensor;
             sensor.Name = QStringLiteral("Probe");
             ASSERT_TRUE(f.db->StoreSensor(sensor));
             sensorId = sensor.Id;
         },
         [&](PlantFile& f) {
             SensorRec sensor;
             sensor.Id = sensorId;
             return f.db->RemoveSensor(sensor);
         },
         QStringLiteral("Tbl_Sensors"), [&] { return QStringLiteral("Id = %1").arg(sensorId); }, 1},
        {"user failures", [](PlantFile&) {},
         [](PlantFile& f) {
             UserFailureRec failure;
             failure.Name = QStringLiteral("Soft foot");
             return f.db->StoreUserFailures({failure});
         },
         QStringLiteral("Tbl_User_Failure"), [] { return QStringLiteral("Name = 'Soft foot'"); }, 0},
    };
    ASSERT_TRUE(m_F.db->CloseDatabase());
    m_F.db.reset();
    const QString original = m_F.path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        testsupport::SmallFileSystem disk(folder.path(), "8m");
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        const QString onDisk = folder.file(QStringLiteral("Plant.vxb"));
        ASSERT_TRUE(QFile::copy(original, onDisk));
        m_F.path = onDisk;
        Reopen(m_F);
        c.before(m_F);
        m_F.db->CSqliteDb::Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        const QString filler = folder.file(QStringLiteral("filler"));
        ASSERT_TRUE(testsupport::FillUp(filler));
        EXPECT_FALSE(c.act(m_F));
        EXPECT_TRUE(m_F.db->IsStorageFull());
        EXPECT_FALSE(m_F.db->IsInTransaction());
        ASSERT_TRUE(QFile::remove(filler));
        Reopen(m_F);
        EXPECT_EQ(m_F.Count(c.table, c.where()), c.rows);
        ASSERT_TRUE(m_F.db->CloseDatabase());
        m_F.db.reset();
    }
}

// SQLite gives the deleted newest cell's id, and its freed record id, to the next ones: a record
// inserted past the cache reads as itself, not as the deleted cell's cached one.
TEST_F(DeletedItemLeftovers, ANewCellGivenADeletedCellsIdReadsItsOwnRecords) {
    auto* a = AddCell<CDataCellDynamic>(m_F, 7, QStringLiteral("A"));
    const int32_t aId = a->GetId();
    const int32_t recordId = StoreSpectrum(a, 1, 1.0, 7.f, 8.f);
    DynRecordHeader hdr;
    std::vector<uint8_t> aBytes;
    int packFlags = 0;
    ASSERT_TRUE(m_F.db->ReadDynRecordData(a, recordId, hdr, aBytes, packFlags));
    ASSERT_TRUE(m_F.db->DeleteCell(a));
    auto* b = AddCell<CDataCellDynamic>(m_F, 7, QStringLiteral("B"));
    ASSERT_EQ(b->GetId(), aId);
    // Another record's bytes, stored as a paste does, past the cache.
    const std::vector<uint8_t> bBytes{1, 2, 3, 4, 5, 6, 7, 8, 9};
    uint32_t blobSize = CompressBlockBound(bBytes.size());
    std::vector<uint8_t> blob(blobSize);
    ASSERT_TRUE(CompressBlock(bBytes.data(), bBytes.size(), blob.data(), blobSize));
    DynRecordHeader bHdr = hdr;
    bHdr.ItemCount = 3;
    int bRecord = 0;
    ASSERT_TRUE(m_F.db->InsertDynRecord(b, bRecord, bHdr, blob.data(), blobSize, 0));
    ASSERT_EQ(bRecord, recordId);
    std::vector<uint8_t> read;
    ASSERT_TRUE(m_F.db->ReadDynRecordData(b, bRecord, hdr, read, packFlags));
    EXPECT_EQ(read, bBytes);
    EXPECT_NE(read, aBytes);
}

// A new branch given a deleted branch's id shows none of its notes, and the file holds none.
TEST_F(DeletedItemLeftovers, ANewBranchGivenADeletedBranchsIdHasNoNotes) {
    auto* x = AddBranch(*m_F.db, m_F.machine, BRANCH_POINT_1D, QStringLiteral("X"));
    const int32_t xId = x->GetId();
    TreeNoteRec note;
    note.treeId = xId;
    note.text = QStringLiteral("bearing noise");
    ASSERT_TRUE(m_F.db->SaveTreeNoteCached(x, note));
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(m_F.db->ReadTreeNotesCached(x, notes));
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_TRUE(x->DeleteFromDb(nullptr, 0, 100));
    auto* y = AddBranch(*m_F.db, m_F.machine, BRANCH_POINT_1D, QStringLiteral("Y"));
    ASSERT_EQ(y->GetId(), xId);
    ASSERT_TRUE(m_F.db->ReadTreeNotesCached(y, notes));
    EXPECT_TRUE(notes.empty());
    Reopen(m_F);
    EXPECT_EQ(m_F.Count(QStringLiteral("Tbl_TreeNotes"), QStringLiteral("TreeId = %1").arg(xId)), 0);
}

// A cell's notes go with it, deleted alone or with its branch; a new cell given the id has none.
TEST_F(DeletedItemLeftovers, ADeletedCellsNotesGoWithIt) {
    for (const bool withBranch : {false, true}) {
        SCOPED_TRACE(withBranch);
        auto* point = AddBranch(*m_F.db, m_F.machine, BRANCH_POINT_1D, QStringLiteral("Noted"));
        CDataCell* cell = AddCell(m_F, 1, QStringLiteral("Overall"), point);
        const int32_t cellId = cell->GetId();
        ASSERT_TRUE(m_F.db->SaveCellNote(cell, 0, MsToSqlTimestamp(At(1)), QStringLiteral("loose foot")));
        ASSERT_EQ(NotesOf(*m_F.db, cell), QStringLiteral("loose foot"));
        if (withBranch)
            ASSERT_TRUE(point->DeleteFromDb(nullptr, 0, 100));
        else
            ASSERT_TRUE(cell->DeleteFromDb(nullptr, 0, 100));
        Reopen(m_F);
        EXPECT_EQ(m_F.Count(QStringLiteral("Tbl_CellNotes"), QStringLiteral("CellId = %1").arg(cellId)), 0);
        CDataCell* next = AddCell(m_F, 1, QStringLiteral("Next"));
        ASSERT_EQ(next->GetId(), cellId);
        EXPECT_EQ(NotesOf(*m_F.db, next), QString());
        ASSERT_TRUE(next->DeleteFromDb(nullptr, 0, 100));
    }
}

} // namespace
