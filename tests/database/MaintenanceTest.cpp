/*
 * Runs maintenance work over a whole plant file (repacking and compressing dynamic records, sensor
 * directions, speeds, statistics, copying) and checks what it leaves behind. A test fills a newly
 * made SQLite file through cells, calls one operation on the database object, then looks at the
 * result both through that object and through plain SQL on the file. Many tests reopen the file
 * before reading, so that the values come from disk and not from objects in memory. Transactions
 * are part of what is checked: the work commits once, leaves a caller's transaction open, or rolls
 * back as a whole when a save or the commit fails.
 */
#include "CellDataFileSupport.h"
#include "support/SmallDiskFixture.h"
#include "support/TestSupport.h"

#include "database/DbStatistics.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/SensorSettings.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cfloat>
#include <memory>

using namespace dbtest;

namespace {

class Maintenance : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        MakeFile(m_File, QStringLiteral("plant"));
    }
    // Results come back as text, so expectations are strings: a count reads "4" and a
    // floating-point column "50.0", not "50".
    QString Tool(const QString& sql) const { return m_File.Tool(sql); }

    PlantFile m_File;
};

// Keeps only the value of each sample. Comparisons made through it therefore say nothing about the
// second member, which the spectra below set to 0 or 1.
std::vector<float> Amplitudes(const std::vector<DynSample>& items) {
    std::vector<float> out;
    for (const DynSample& s : items)
        out.push_back(testsupport::Unpacked(s.value));
    return out;
}

// The items as the packing codec gives them back.
template <typename Pack, typename Unpack>
std::vector<DynSample> ViaCodec(const std::vector<DynSample>& items, Pack pack, Unpack unpack) {
    // The flags written by pack go into unpack, which needs them to read the blob. Expected values
    // are sent through the same codec as the stored ones, so any rounding it does appears on both
    // sides and exact comparison stays valid.
    int32_t flags = 0;
    std::vector<uint8_t> blob;
    std::vector<DynSample> out;
    EXPECT_EQ(pack(items.data(), items.size(), flags, blob), Zds0Result::Ok);
    EXPECT_EQ(unpack(blob.data(), blob.size(), flags, out), Zds0Result::Ok);
    return out;
}

} // namespace

// Three spectra and one time signal are stored unpacked, so both codecs take part. After the
// repacking all four records must carry the packed bit and still give their items.
TEST_F(Maintenance, RepackingStoresEveryRecordPackedWithItsItems) {
    auto* spec = AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Spectrum"));
    auto* wave = AddCell<CDataCellDynamic>(m_File, 9, QStringLiteral("Wave"));
    // The ids are taken now because after the reopening the cells are looked up again by id
    // instead of through these pointers.
    const int32_t specId = spec->GetId();
    const int32_t waveId = wave->GetId();
    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(StoreSpectrum(spec, i * 60.0, 1.0, 1.f + i, 0.5f * i));
    int32_t waveRecord = 0;
    std::vector<DynSample> samples;
    // A sawtooth from -3 to 3 that starts again every 7 samples: sample 6 is 3, sample 7 is -3
    // again.
    for (int i = 0; i < 64; ++i)
        samples.push_back({float(i % 7) - 3.f, 0});
    // ItemCount has to match the array handed over, since SaveTimeRecord gets only a pointer to
    // the samples and no length of its own.
    DynRecordHeader hdr{};
    hdr.Time = MsToFileTime(At(0));
    hdr.ItemCount = int32_t(samples.size());
    hdr.DataStep = 0.001;
    ASSERT_TRUE(m_File.db->SaveTimeRecord(wave, waveRecord, hdr, samples.data()));
    // In SQLite & binds tighter than =, unlike in C++, so this reads (Flags & 1) = 0. All four
    // records must start unpacked, or the count after the repacking would prove nothing.
    ASSERT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE Flags & 1 = 0;")),
              QStringLiteral("4"));

    RecordingInfoWnd progress;
    EXPECT_TRUE(m_File.db->RepackDynamicRecords(&progress));
    EXPECT_FALSE(m_File.db->IsInTransaction());
    // The progress counts cells, not records: four records in two cells give 0/2 and 1/2, the
    // first number being the cells already done.
    EXPECT_EQ(progress.texts, (QStringList{QStringLiteral("0/2 - Pump\\P1\\Spectrum"),
                                           QStringLiteral("1/2 - Pump\\P1\\Wave")}));

    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE Flags & 1 = 1;")),
              QStringLiteral("4"));
    Reopen(m_File);
    auto* again = Find(m_File, specId);
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < 3; ++i) {
        DynRecordHeader h{};
        std::vector<DynSample> items;
        ASSERT_TRUE(m_File.db->LoadSpecRecord(again, ids[size_t(i)], h, items));
        // The same two samples StoreSpectrum was given above; for i = 2 they are 3 and 1.
        const std::vector<DynSample> stored{{1.f + i, 0}, {0.5f * i, 1}};
        EXPECT_EQ(Amplitudes(items), Amplitudes(ViaCodec(stored, PackDynSamples, UnpackDynSamples)));
    }
    DynRecordHeader h{};
    std::vector<DynSample> read;
    ASSERT_TRUE(m_File.db->ReadTimeRecord(m_File.db->FindCell(waveId), waveRecord, h, read));
    // Time signals have their own codec pair. Using the spectrum pair here would compare against
    // the wrong packing.
    EXPECT_EQ(Amplitudes(read), Amplitudes(ViaCodec(samples, PackTimeSamples, UnpackTimeSamples)));
}

// Covers who owns the transaction. Without an open one the call begins and commits its own, even
// though the cell has no records; inside the caller's it must leave the commit to the caller.
TEST_F(Maintenance, RepackingWithoutRecordsCommitsItsOwnTransactionOnly) {
    AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Empty"));
    m_File.db->StartTrace();
    EXPECT_TRUE(m_File.db->RepackDynamicRecords(nullptr));
    m_File.db->StopTrace();
    EXPECT_EQ(m_File.db->StatementsStartingWith(QStringLiteral("BEGIN")).size(), 1);
    EXPECT_EQ(m_File.db->StatementsStartingWith(QStringLiteral("COMMIT")).size(), 1);
    EXPECT_FALSE(m_File.db->IsInTransaction());

    // If the repacking committed here, IsInTransaction would turn false and the caller's own
    // CommitTransaction would have nothing left to commit.
    ASSERT_TRUE(m_File.db->BeginTransaction());
    EXPECT_TRUE(m_File.db->RepackDynamicRecords(nullptr));
    EXPECT_TRUE(m_File.db->IsInTransaction());
    EXPECT_TRUE(m_File.db->CommitTransaction());

    // An object that was never given a file: the repacking reports failure instead of an empty
    // success.
    TracedSqliteDb unloaded(&m_Sink);
    EXPECT_FALSE(unloaded.RepackDynamicRecords(nullptr));
}

// Two machines with one point each get the same position texts, but updates of the second
// machine's sensors are refused. The first pair must be filled in, and the second pair must stay
// as it was, the point included.
TEST_F(Maintenance, SensorDirectionsFollowThePositionTextsAndARefusedBranchStopsItsSubtree) {
    auto* root = dynamic_cast<CBranch*>(m_File.db->GetTreeRoot());
    ASSERT_NE(root, nullptr);
    CBranch* other = AddBranch(*m_File.db, root, BRANCH_MACHINE, QStringLiteral("Fan"));
    CBranch* otherPoint = AddBranch(*m_File.db, other, BRANCH_POINT_1D, QStringLiteral("F1"));
    for (CBranch* b : {m_File.machine, m_File.point, other, otherPoint}) {
        ChannelSensorRec block[kChannelSensorCount];
        // The whole block is read first and written back with three texts changed, so the other
        // channels and fields keep their contents.
        ASSERT_TRUE(b->GetChannelSensors(block, false));
        // Mixed case on purpose: RADIAL and Axial must both be recognised, while vertical has no
        // direction of its own and ends as undef.
        block[0].Pos = QStringLiteral("RADIAL");
        block[1].Pos = QStringLiteral("Axial");
        block[2].Pos = QStringLiteral("vertical");
        ASSERT_TRUE(b->SetChannelSensors(block, false));
    }
    // RAISE(ABORT) makes each update of this machine's sensor rows fail. The point below it is not
    // covered by the trigger, so its rows stay unchanged only if the walk stops at the refused
    // parent.
    Tool(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Tree_Sensors WHEN OLD.TreeId = %1 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
             .arg(other->GetId()));

    RecordingInfoWnd progress;
    I_Db::UpdateSensorDirections(m_File.db.get(), root, &progress);
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("plant\\Pump\\P1")))
        << progress.texts.join(QLatin1Char('|')).toStdString();
    auto directions = [&](CBranch* b) {
        // group_concat leaves out NULLs, so coalesce puts '-' for a missing direction; otherwise
        // the list would shrink and hide which channel lacks one. The inner query sorts by channel
        // and stops after the three that were set.
        return Tool(QStringLiteral("SELECT group_concat(d, ',') FROM (SELECT "
                                   "coalesce(json_extract(JParams, '$.direction'), '-') AS d FROM "
                                   "Tbl_Tree_Sensors WHERE TreeId = %1 ORDER BY Channel LIMIT 3);")
                        .arg(b->GetId()));
    };
    for (CBranch* b : {m_File.machine, m_File.point})
        EXPECT_EQ(directions(b), QStringLiteral("radial,axial,undef")) << b->GetName().toStdString();
    // otherPoint is the real check here: its own update would have succeeded.
    for (CBranch* b : {other, otherPoint})
        EXPECT_NE(directions(b), QStringLiteral("radial,axial,undef")) << b->GetName().toStdString();
}

// With factor 2, a stored speed of 25 becomes 50, while DBL_MAX, the mark for no speed, must not
// be multiplied. In the speed cell the main value is itself a speed and is scaled too; the main
// value of the other static cell stays as it is.
TEST_F(Maintenance, ScalingSpeedsDoublesThoseStoredAndTheSpeedCellsMainValue) {
    auto* overall = AddCell<CDataCellStatic>(m_File, 1, QStringLiteral("Overall"));
    auto* speedCell = AddCell<CDataCellStatic>(m_File, 6, QStringLiteral("Speed"));
    auto* spec = AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Spectrum"));
    k220::PhysicalUnit hertz;
    hertz.unit = 13;
    hertz.prefix = 4;
    speedCell->SetUnit(hertz);
    std::vector<MeasValue> values{Value(At(0), 1.0), Value(At(60), 2.0)};
    values[0].speed = 25.0;
    values[1].speed = DBL_MAX;
    std::vector<MeasValue> speeds = values;
    // Only the first main value is set to a speed here; the second value keeps 2.0 and has no
    // speed.
    speeds[0].value1 = 25.0;
    ASSERT_TRUE(overall->StoreStaticValues(values, nullptr, 0, 100));
    ASSERT_TRUE(speedCell->StoreStaticValues(speeds, nullptr, 0, 100));
    const int32_t record = StoreSpectrum(spec, 0); // stored at 25 Hz
    const int32_t ids[3] = {overall->GetId(), speedCell->GetId(), spec->GetId()};

    // The null entry stands before the spectrum on purpose: it has to be skipped without ending
    // the loop, or the record's speed would stay at 25.
    m_File.db->ScaleCellSpeeds(nullptr, {overall, speedCell, nullptr, spec}, 2.0);
    Reopen(m_File);
    std::vector<MeasValue> read;
    ASSERT_TRUE(m_File.db->ReadAllStatValues(m_File.db->FindCell(ids[0]), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].speed, 50.0);
    EXPECT_EQ(read[1].speed, DBL_MAX);
    // Guards against scaling too much: this cell holds no speeds in its main value, so 1.0 must
    // not become 2.0.
    EXPECT_EQ(read[0].value1, 1.0);
    read.clear();
    ASSERT_TRUE(m_File.db->ReadAllStatValues(m_File.db->FindCell(ids[1]), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].value1, 50.0);
    EXPECT_EQ(read[1].speed, DBL_MAX);
    EXPECT_EQ(Tool(QStringLiteral("SELECT Speed_Hz FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(record)),
              QStringLiteral("50.0"));
}

// The machine's 30 Hz is the source for the cells at the point below it. One call fills only
// missing speeds, a second replaces them all.
TEST_F(Maintenance, FillingSpeedsFromTheTreeOnlyWhereUnset) {
    m_File.machine->SetSpeedHz(30.0);
    // The branch is stored as well as changed in memory, so the file and the object agree on the
    // machine's speed.
    ASSERT_TRUE(m_File.db->StoreBranch(m_File.machine));
    auto* overall = AddCell<CDataCellStatic>(m_File, 1, QStringLiteral("Overall"));
    auto* spec = AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Spectrum"));
    std::vector<MeasValue> values{Value(At(0), 1.0), Value(At(60), 2.0)};
    values[0].speed = 25.0;
    values[1].speed = DBL_MAX;
    ASSERT_TRUE(overall->StoreStaticValues(values, nullptr, 0, 100));
    const int32_t record = StoreSpectrum(spec, 0);
    const int32_t id = overall->GetId();

    // With true, a speed that is present wins: 25 stays, DBL_MAX becomes 30, and the spectrum
    // keeps the 25 it was stored with.
    m_File.db->SetCellSpeedsFromTree(nullptr, true, {overall, spec});
    std::vector<MeasValue> read;
    ASSERT_TRUE(m_File.db->ReadAllStatValues(overall, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].speed, 25.0);
    EXPECT_EQ(read[1].speed, 30.0);
    EXPECT_EQ(Tool(QStringLiteral("SELECT Speed_Hz FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(record)),
              QStringLiteral("25.0"));

    // With false, existing speeds are overwritten too, so 25 becomes 30 in the values and in the
    // dynamic record. This time the file is reopened before reading, which shows that the change
    // was written.
    m_File.db->SetCellSpeedsFromTree(nullptr, false, {overall, spec});
    Reopen(m_File);
    read.clear();
    ASSERT_TRUE(m_File.db->ReadAllStatValues(m_File.db->FindCell(id), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].speed, 30.0);
    EXPECT_EQ(read[1].speed, 30.0);
    EXPECT_EQ(Tool(QStringLiteral("SELECT Speed_Hz FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(record)),
              QStringLiteral("30.0"));
}

TEST_F(Maintenance, StatisticsAddEachCellsItemsToItsKind) {
    auto* overall = AddCell<CDataCellStatic>(m_File, 1, QStringLiteral("Overall"));
    StoreValues(overall, {{0, 1.0}, {60, 2.0}, {120, 3.0}});
    auto* spec = AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Spectrum"));
    StoreSpectrum(spec, 0);
    StoreSpectrum(spec, 60);
    DbStatistics stats;
    // The return value counts cells, not items: 0 for a null cell, and 1 for the static cell
    // although it holds three values. The items go into the counters of the object, which add up
    // over the calls.
    EXPECT_EQ(stats.AddCellValues(nullptr), 0);
    EXPECT_EQ(stats.AddCellValues(overall), 1);
    EXPECT_EQ(stats.AddCellValues(spec), 1);
    EXPECT_EQ(stats.staticValues, 3);
    EXPECT_EQ(stats.dynamicRecords, 2);
    EXPECT_EQ(stats.binaryItems + stats.otherItems, 0);
}

// The target is a connected object on an existing empty database. Success is judged by the return
// value and by the number of values found in the copied file.
TEST_F(Maintenance, CopyToDatabaseGivesWhetherTheCopyFinished) {
    auto* overall = AddCell<CDataCellStatic>(m_File, 1, QStringLiteral("Overall"));
    StoreValues(overall, {{0, 1.0}, {60, 2.0}});
    const QString targetPath = m_Dir.file(QStringLiteral("copy.vxb"));
    std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("copy"), targetPath));
    ASSERT_NE(made, nullptr);
    // The object that made the file is destroyed before another one opens the same path, so that
    // only one object works on it.
    made.reset();
    TracedSqliteDb target(&m_Sink);
    ASSERT_TRUE(target.SetDatabaseFile(targetPath));
    int code = 1;
    ASSERT_TRUE(target.Connect(&code, nullptr));
    EXPECT_TRUE(m_File.db->CopyToDatabase(&target, true));
    // total() gives a floating-point sum, hence the conversion before comparing with the two
    // stored values.
    EXPECT_EQ(SqliteTool(targetPath, QStringLiteral("SELECT total(Count) FROM Tbl_Cell_Stats;")).toDouble(),
              2);
    // Copying a database onto itself has to be refused, and the result must say so.
    EXPECT_FALSE(m_File.db->CopyToDatabase(m_File.db.get(), true));
}

// Here the target is passed as CreateDatabaseAt returns it, not connected by the test. The copy
// has to open it, fill it and close it again.
TEST_F(Maintenance, CopyToDatabaseIntoAFreshlyCreatedObjectCopiesAndKeepsNull) {
    auto* overall = AddCell<CDataCellStatic>(m_File, 1, QStringLiteral("Overall"));
    StoreValues(overall, {{0, 1.0}, {60, 2.0}});
    // An UPDATE returns no rows, so the SELECT after it gives the tool something to print, which
    // shows that the statement before it went through.
    ASSERT_EQ(Tool(QStringLiteral("UPDATE Tbl_Cell SET Labels = NULL, Ref = NULL WHERE ID = %1; SELECT 'ok';")
                       .arg(overall->GetId())),
              QStringLiteral("ok"));
    const QString targetPath = m_Dir.file(QStringLiteral("fresh.vxb"));
    std::unique_ptr<DB_SQLite> target(DB_SQLite::CreateDatabaseAt(QStringLiteral("fresh"), targetPath));
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(m_File.db->CopyToDatabase(target.get(), true));
    EXPECT_EQ(SqliteTool(targetPath, QStringLiteral("SELECT total(Count) FROM Tbl_Cell_Stats;")).toDouble(),
              2);
    // quote() prints NULL as a word and an empty text as a pair of quotes, so a NULL turned into
    // an empty text would be noticed. The lookup also relies on the cell keeping its id in the
    // copy.
    EXPECT_EQ(SqliteTool(targetPath, QStringLiteral("SELECT quote(Labels), quote(Ref), Name FROM Tbl_Cell "
                                                    "WHERE ID = %1;")
                                         .arg(overall->GetId())),
              QStringLiteral("NULL|NULL|Overall"));
    // The object is left as it was given: closed, ready to be opened.
    EXPECT_FALSE(target->IsConnected());
}

namespace {

// Refuses the nth record it is asked to store (counting from 1).
class RefusingStoreDb : public TracedSqliteDb {
public:
    using TracedSqliteDb::TracedSqliteDb;
    bool InsertDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr, const uint8_t* data,
                         uint64_t size, int packFlags) override {
        // The refused call is counted as well, so just one record is refused and later ones pass
        // again.
        if (++stores == refuse)
            return false;
        return TracedSqliteDb::InsertDynRecord(cell, recordId, hdr, data, size, packFlags);
    }
    int stores = 0;
    // 0 refuses nothing, because the count is already 1 at the first store.
    int refuse = 0;
};

} // namespace

// Three records are stored unpacked and a fourth packed. Compressing must write the three, leave
// the fourth alone, and keep the headers and items of all four.
TEST_F(Maintenance, CompressingPacksOnlyWhatIsUnpackedInOneTransaction) {
    auto* spec = AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Spectrum"));
    const int32_t specId = spec->GetId();
    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(StoreSpectrum(spec, i * 60.0, 0.5, 1.f + i, 0.25f * i));
    {
        // Packing is on only while this object lives, so the block ends before the compression
        // starts and only the fourth record is stored packed.
        DynRecordPackingScope packed(true);
        ids.push_back(StoreSpectrum(spec, 300.0, 0.5, 7.f, 8.f));
    }
    ASSERT_EQ(m_File.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("Flags & 1 = 0")), 3);
    // The headers are kept from before the compression, since packing may change the stored bytes
    // but not the time, item count or step.
    std::vector<DynRecordHeader> before;
    for (int32_t id : ids) {
        DynRecordHeader h{};
        std::vector<DynSample> items;
        ASSERT_TRUE(m_File.db->LoadSpecRecord(spec, id, h, items));
        before.push_back(h);
    }

    RecordingInfoWnd progress;
    m_File.db->StartTrace();
    EXPECT_TRUE(m_File.db->CompressDynamicRecords(&progress));
    m_File.db->StopTrace();
    // The compression must not leave packing switched on for later saves.
    EXPECT_FALSE(IsDynRecordPackingOn());
    EXPECT_EQ(m_File.db->StatementsStartingWith(QStringLiteral("BEGIN")).size(), 1);
    EXPECT_EQ(m_File.db->StatementsStartingWith(QStringLiteral("COMMIT")).size(), 1);
    // The packed record is not stored again.
    int writes = 0;
    // Counts the statements that write to the record table; each match adds 1. Reads of the table
    // do not count, and a fourth write would mean the packed record had been stored again.
    for (const QString& s : m_File.db->statements)
        writes += s.contains(QStringLiteral("Tbl_Cell_Dyns")) &&
                  (s.trimmed().startsWith(QStringLiteral("INSERT"), Qt::CaseInsensitive) ||
                   s.trimmed().startsWith(QStringLiteral("UPDATE"), Qt::CaseInsensitive));
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(progress.texts, QStringList{QStringLiteral("0/1 - Pump\\P1\\Spectrum")});

    Reopen(m_File);
    EXPECT_EQ(m_File.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("Flags & 1 = 0")), 0);
    auto* again = Find(m_File, specId);
    ASSERT_NE(again, nullptr);
    for (size_t i = 0; i < ids.size(); ++i) {
        DynRecordHeader h{};
        std::vector<DynSample> items;
        ASSERT_TRUE(m_File.db->LoadSpecRecord(again, ids[i], h, items));
        EXPECT_EQ(testsupport::Unpacked(h.Time), testsupport::Unpacked(before[i].Time));
        EXPECT_EQ(testsupport::Unpacked(h.ItemCount), testsupport::Unpacked(before[i].ItemCount));
        EXPECT_EQ(testsupport::Unpacked(h.DataStep), testsupport::Unpacked(before[i].DataStep));
        // The fourth record, i = 3, was stored with its own values 7 and 8, so the formula for the
        // first three does not apply to it.
        const std::vector<DynSample> stored = i < 3 ? std::vector<DynSample>{{1.f + i, 0}, {0.25f * i, 1}}
                                                    : std::vector<DynSample>{{7.f, 0}, {8.f, 1}};
        EXPECT_EQ(Amplitudes(items), Amplitudes(ViaCodec(stored, PackDynSamples, UnpackDynSamples)));
    }
}

// The first save of the compression succeeds and the second is refused. The rollback must undo the
// first one too, in the file and in what the object remembers.
TEST_F(Maintenance, ACompressionThatCannotStoreARecordRollsTheFileBack) {
    auto* spec = AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Spectrum"));
    const int32_t specId = spec->GetId();
    for (int i = 0; i < 3; ++i)
        StoreSpectrum(spec, i * 60.0, 0.5, 1.f + i, 2.f);
    // The file is closed before the refusing object opens it, and that object then takes the place
    // of the old one in m_File, so the helpers work on it.
    EXPECT_TRUE(m_File.db->CloseDatabase());
    auto refusing = std::make_unique<RefusingStoreDb>(&m_Sink);
    ASSERT_TRUE(refusing->SetDatabaseFile(m_File.path));
    int code = 1;
    ASSERT_TRUE(refusing->OpenAndCheck(&code, nullptr, nullptr));
    // The count starts with the new object; the spectra above were stored through the old one, so
    // 2 means the second record of the compression.
    refusing->refuse = 2;
    RefusingStoreDb* db = refusing.get();
    m_File.db = std::move(refusing);

    EXPECT_FALSE(db->CompressDynamicRecords(nullptr));
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_EQ(m_File.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("Flags & 1 = 1")), 0);
    // What the object reads afterwards is the file's, not the rolled-back saves'.
    auto* cell = Find<CDataCellDynamic>(m_File, specId);
    ASSERT_NE(cell, nullptr);
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    ASSERT_TRUE(cell->GetRecordIndex(entries, count, nullptr, 0, 100));
    EXPECT_EQ(count, 3u);
    DynRecordHeader h{};
    std::vector<uint8_t> data;
    // -1 has the packed bit set, so the check below fails if the read leaves the flags unfilled.
    int packFlags = -1;
    ASSERT_TRUE(db->ReadDynRecordData(cell, entries[0].Id, h, data, packFlags));
    EXPECT_EQ(packFlags & 1, 0);
}

namespace {

// The plant file on a small disk of its own, mounted before the fixture makes the file.
using MaintenanceOnASmallDisk = testsupport::OnASmallDisk<Maintenance>;

// Fills the disk when the work reaches a cell: its saves still succeed, the commit does not.
class FillingInfoWnd : public RecordingInfoWnd {
public:
    explicit FillingInfoWnd(QString filler) : m_Filler(std::move(filler)) {}
    int SetInfoText(const QString& text) override {
        // Tried again at each text until the filling succeeds, then not repeated.
        if (!full)
            full = testsupport::FillUp(m_Filler);
        return RecordingInfoWnd::SetInfoText(text);
    }
    bool full = false;

private:
    QString m_Filler;
};

} // namespace

TEST_F(MaintenanceOnASmallDisk, ACompressionWhoseCommitFindsNoRoomFailsAndReadsTheFilesRecords) {
    auto* spec = AddCell<CDataCellDynamic>(m_File, 7, QStringLiteral("Spectrum"));
    const int32_t specId = spec->GetId();
    for (int i = 0; i < 3; ++i)
        StoreSpectrum(spec, i * 60.0, 0.5, 1.f + i, 2.f);
    // The filler lies in the same directory as the plant file, so it takes up the room the commit
    // needs.
    const QString filler = m_Dir.file(QStringLiteral("filler"));
    FillingInfoWnd progress(filler);

    EXPECT_FALSE(m_File.db->CompressDynamicRecords(&progress));
    // Without a full disk the failure above would have some other cause, so this is checked before
    // anything is concluded from it.
    ASSERT_TRUE(progress.full);
    EXPECT_FALSE(m_File.db->IsInTransaction());
    // The disk gets its room back before the file is read, so the checks that follow do not run
    // into the same shortage.
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_EQ(m_File.Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("Flags & 1 = 1")), 0);
    // What the object reads afterwards is the file's, not the saves the commit lost.
    auto* cell = Find<CDataCellDynamic>(m_File, specId);
    ASSERT_NE(cell, nullptr);
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    ASSERT_TRUE(cell->GetRecordIndex(entries, count, nullptr, 0, 100));
    ASSERT_EQ(count, 3u);
    for (uint64_t k = 0; k < count; ++k) {
        DynRecordHeader h{};
        std::vector<uint8_t> data;
        int packFlags = -1;
        ASSERT_TRUE(m_File.db->ReadDynRecordData(cell, entries[k].Id, h, data, packFlags));
        EXPECT_EQ(packFlags & 1, 0) << k;
    }
}
