/*
 * Tests the behaviour shared by the buffers: the record file's layout, saving at once or later,
 * taking back failed writes, references, limit checks and resets. A record goes through AddRecord
 * and is written to the open file, held until Close, or kept unsaved until SaveToFolder names a
 * folder. File lengths are compared to the byte because a leftover fragment would put the
 * following records out of step. ArrayBuffer and ByteBuffer stand in for concrete classes, and
 * their answers can be set to provoke failures. The flags recordLoaded, recordUnsaved and
 * savePending tell which stage a record has reached.
 */
#include "BufferTestSupport.h"

#include "analyser/DefinitionValues.h"
#include "analyser/project/ProjectAnalyser.h"

#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedReadOnlyFile.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

using namespace k220;
using namespace buffertest;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// The buffer is bound to its setup but not opened, so a test decides whether a data file exists
// beforehand. Five doubles make each standard record's data 40 bytes long.
struct DataBufferFixture : ::testing::Test {
    TempFolder dir;
    MeasSetup setup;
    ArrayBuffer buffer;
    QString dataFile;

    void SetUp() override {
        SpectrumSetup(setup, 4); // 5 samples a record
        Bind(buffer, setup);
        dataFile = FormatDataFileName(dir.path(), 7);
    }
    // The size of a record head carrying the definition and the one channel setup.
    static int64_t FullHead() {
        // A full head is the 131-byte record header, the definition block and the block of one
        // channel setup. A bare head is the 131 bytes alone.
        return 131 + MeasParamsBlockSize() + ChannelSetupBlockLength(ChannelSetup{});
    }
    // The samples run from first to first + 4, which lets a reader recognise a record by
    // samples[0]. With valid false the save is put off instead of being done at once. A failed
    // ASSERT_TRUE leaves this helper but not the calling test.
    void Add(int64_t ticks, double first, bool valid = true) {
        buffer.AllocateSamples(5);
        for (size_t i = 0; i < 5; ++i)
            buffer.samples[i] = first + static_cast<double>(i);
        ASSERT_TRUE(buffer.AddRecord(Header(ticks), valid, true));
    }
};

using DataBufferBase = DataBufferFixture;

TEST_F(DataBufferBase, MissingFileOpensEmpty) {
    // A missing file counts as an empty one: Open succeeds with no records, and the length of -1
    // shows that the file is still absent.
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    EXPECT_EQ(buffer.RecordCount(), 0u);
    EXPECT_FALSE(buffer.SelectRecord(0));
    EXPECT_EQ(buffer.recordLoaded, 0);
    EXPECT_EQ(FileLength(dataFile), -1); // not created
    EXPECT_EQ(buffer.folder, dir.path());
}

TEST_F(DataBufferBase, DefinitionOnTheFirstRecordAfterEachOpen) {
    ASSERT_TRUE(WriteBytes(dataFile, QByteArray()));
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    Add(1000, 1.0);
    Add(2000, 10.0);
    // The first record has a full head and the second a bare one, since both belong to the same
    // opening. After reopening, the third record must carry the definition again.
    EXPECT_EQ(FileLength(dataFile), FullHead() + 40 + 131 + 40);
    buffer.Close();
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    ASSERT_EQ(buffer.RecordCount(), 2u);
    Add(3000, 20.0);
    buffer.Close();

    const QByteArray bytes = ReadBytes(dataFile);
    // Records one and three take FullHead() + 40 bytes each, and record two takes 131 + 40 = 171.
    ASSERT_EQ(bytes.size(), 2 * (FullHead() + 40) + 131 + 40);
    const int64_t second = FullHead() + 40;
    const int64_t third = second + 131 + 40;
    // Bytes 29 and 30 of a record head mark the attached blocks. They are 1 in a full head, and
    // byte 29 is 0 in the bare head of the second record.
    EXPECT_EQ(bytes[29], 1);
    EXPECT_EQ(bytes[30], 1);
    EXPECT_EQ(bytes[static_cast<int>(second + 29)], 0);
    EXPECT_EQ(bytes[static_cast<int>(third + 29)], 1);

    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    ASSERT_EQ(buffer.RecordCount(), 3u);
    const double firsts[] = {1.0, 10.0, 20.0};
    for (uint32_t i = 0; i < 3; ++i) {
        // The second record stores no definition of its own but must be just as readable as the
        // others.
        ASSERT_TRUE(buffer.SelectRecord(i));
        EXPECT_EQ(buffer.currentHeader, &buffer.records.entries[i].header);
        EXPECT_EQ(buffer.samples[0], firsts[i]);
        EXPECT_EQ(buffer.samples[4], firsts[i] + 4);
        EXPECT_EQ(+buffer.currentHeader->dataLength, 40u); // packed: by value
    }
    // An index equal to the count leaves the pointers on the last record.
    EXPECT_FALSE(buffer.SelectRecord(3));
    // recordLoaded is what tells a caller that the selection failed, since the pointers still lead
    // to a real record.
    EXPECT_EQ(buffer.recordLoaded, 0);
    EXPECT_EQ(buffer.currentHeader, &buffer.records.entries[2].header);
    EXPECT_EQ(buffer.currentDefinition, &buffer.records.entries[2].parameters.get());
    EXPECT_EQ(buffer.currentChannelSetups, &buffer.records.entries[2].channelSetups.get());
    // A new record appends at the end whatever the selection read last.
    ASSERT_TRUE(buffer.SelectRecord(0));
    Add(4000, 30.0);
    buffer.Close();
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    ASSERT_EQ(buffer.RecordCount(), 4u);
    ASSERT_TRUE(buffer.SelectRecord(3));
    EXPECT_EQ(buffer.samples[0], 30.0);
}

TEST_F(DataBufferBase, DeferredSaveAndInvalidValues) {
    ASSERT_TRUE(WriteBytes(dataFile, QByteArray()));
    // The table is attached before opening, so the records added later can append points to it.
    buffer.SetCurrentTable(std::make_unique<TrendTable>());
    AllocateTrendStore(*buffer.currentTable, 10, 1, 5, false);
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    int calls = 0;
    buffer.AddListener([&](DataBuffer& b) {
        EXPECT_EQ(&b, &buffer);
        ++calls;
    });
    // An invalid record is put off: nothing reaches the disk and no point enters the table, but
    // the listener is still called and the counters still advance.
    Add(1000, 1.0, false);
    EXPECT_EQ(FileLength(dataFile), 0);
    EXPECT_EQ(buffer.savePending, 1);
    EXPECT_EQ(buffer.currentTable->count, 0u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(buffer.recordsAdded, 1);
    EXPECT_EQ(+buffer.header.averageCount, 1);
    EXPECT_EQ(buffer.header.averageCount8, 1);

    // With false, SaveRecord reports success and leaves the pending record where it is. Close then
    // writes it, with a full head because it is the first record of this opening.
    EXPECT_TRUE(buffer.SaveRecord(false));
    EXPECT_EQ(FileLength(dataFile), 0);
    buffer.Close();
    EXPECT_EQ(FileLength(dataFile), FullHead() + 40);
    EXPECT_EQ(buffer.savePending, 0);

    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    Add(2000, 7.0);
    ASSERT_EQ(buffer.currentTable->count, 1u);
    EXPECT_EQ(buffer.currentTable->values[0], 7.0);
    // With the reset byte a record of non-zero status clears the table instead.
    buffer.tableResetByte = 1;
    buffer.AllocateSamples(5);
    // Status 4 together with the reset byte empties the table and sets the average count back to
    // 0, although the record itself is accepted.
    ASSERT_TRUE(buffer.AddRecord(Header(3000, 4), true, false));
    EXPECT_EQ(buffer.currentTable->count, 0u);
    EXPECT_EQ(+buffer.header.averageCount, 0);
}

TEST_F(DataBufferBase, RefusedWritesLeaveTheFileAsItWas) {
    ASSERT_TRUE(WriteBytes(dataFile, QByteArray()));
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    Add(1000, 1.0);
    const int64_t before = FileLength(dataFile);
    {
        // The next record needs 131 + 40 = 171 bytes, but 150 are allowed. The head fits and the
        // data is cut off after 19 bytes, so a part already written has to be removed again.
        testsupport::ScopedFileSizeLimit limit(static_cast<rlim_t>(before + 150));
        buffer.AllocateSamples(5);
        EXPECT_FALSE(buffer.AddRecord(Header(2000), true, false));
        EXPECT_EQ(FileLength(dataFile), before);
        // Deferred: the save at Close fails and is taken back as well.
        EXPECT_TRUE(buffer.AddRecord(Header(3000), false, false));
        buffer.Close();
        EXPECT_EQ(FileLength(dataFile), before);
    }
    // The file still reads record by record, and the next record lands in step.
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    EXPECT_EQ(buffer.RecordCount(), 1u);
    Add(4000, 9.0);
    buffer.Close();
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    ASSERT_EQ(buffer.RecordCount(), 2u);
    ASSERT_TRUE(buffer.SelectRecord(1));
    EXPECT_EQ(buffer.samples[0], 9.0);
}

// A data file that cannot be written (a write-protected card, a file without write permission)
// still gives its records; every write through the buffer reports failure and the file keeps
// its bytes.
TEST_F(DataBufferBase, ReadOnlyFileReadsAndRefusesWrites) {
    ASSERT_TRUE(WriteBytes(dataFile, QByteArray()));
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    Add(1000, 1.0);
    Add(2000, 10.0);
    buffer.Close();
    const QByteArray before = ReadBytes(dataFile);
    testsupport::ScopedReadOnlyFile readOnly(dataFile);
    // Some users, such as root, can write despite missing permission. The refusals below could not
    // occur for them, so the test is skipped.
    if (!readOnly.Effective())
        GTEST_SKIP() << "this user writes files without write permission";

    // Reading and refusing must work the same way with and without the kept image.
    for (const bool keepImage : {false, true}) {
        SCOPED_TRACE(keepImage);
        ASSERT_TRUE(buffer.Open(dir.path(), dir.path(), keepImage));
        ASSERT_EQ(buffer.RecordCount(), 2u);
        ASSERT_TRUE(buffer.SelectRecord(1));
        EXPECT_EQ(buffer.samples[0], 10.0);
        EXPECT_EQ(buffer.samples[4], 14.0);
        ASSERT_TRUE(buffer.SelectRecord(0));
        EXPECT_EQ(buffer.samples[0], 1.0);

        buffer.AllocateSamples(5);
        EXPECT_FALSE(buffer.AddRecord(Header(3000), true, false));
        // The refused record is not dropped by AddRecord's failure alone; asking again to save it
        // must fail too rather than report success.
        EXPECT_FALSE(buffer.SaveRecord(true));
        // Deferred: the save at Close fails as well.
        EXPECT_TRUE(buffer.AddRecord(Header(4000), false, false));
        buffer.Close();
        EXPECT_EQ(ReadBytes(dataFile), before);
    }

    // A record kept for the folder is refused there and stays unsaved for a retry.
    ArrayBuffer unsaved;
    Bind(unsaved, setup);
    unsaved.AllocateSamples(5);
    // This buffer was never opened, so AddRecord has no file to fail on and marks the record as
    // unsaved.
    ASSERT_TRUE(unsaved.AddRecord(Header(5000), true, true));
    ASSERT_EQ(unsaved.recordUnsaved, 1);
    EXPECT_FALSE(unsaved.SaveToFolder(dir.path(), FILETIME{5000, 0}, dir.path()));
    EXPECT_EQ(unsaved.recordUnsaved, 1);
    EXPECT_EQ(ReadBytes(dataFile), before);
}

TEST_F(DataBufferBase, SaveToFolderWritesTheUnsavedRecord) {
    // Not open: the record waits.
    Add(1000, 2.0);
    EXPECT_EQ(buffer.recordUnsaved, 1);
    const FILETIME time{5000, 1};

    // A folder that does not exist stores nothing and keeps the record for a retry.
    EXPECT_FALSE(buffer.SaveToFolder(dir.file("missing"), time, dir.path()));
    EXPECT_EQ(buffer.recordUnsaved, 1);
    EXPECT_EQ(buffer.setup.body.measurement.measOption, 0);

    // Status, value and time are given distinct numbers so that the stamp's fields can be told
    // apart below.
    buffer.header.status = 0x10;
    buffer.value = 3.5;
    ASSERT_TRUE(buffer.SaveToFolder(dir.path(), time, dir.file("base")));
    EXPECT_EQ(buffer.recordUnsaved, 0);
    // The buffer's folder becomes the third argument, while the data file was written into the
    // first.
    EXPECT_EQ(buffer.folder, dir.file("base"));
    EXPECT_EQ(FileLength(dataFile), FullHead() + 40);
    // The saved status is non-zero here, and measOption becomes 3; the project test below saves
    // without setting a status and gets 1.
    EXPECT_EQ(buffer.setup.body.measurement.measOption, 3);
    ASSERT_TRUE(buffer.setup.body.measurement.stampA);
    EXPECT_EQ(buffer.setup.body.measurement.stampA->values[1], 3.5);
    EXPECT_EQ(buffer.setup.body.measurement.stampA->tag, 0x10u);
    EXPECT_EQ(buffer.setup.body.measurement.stampA->time, time);
    // Nothing unsaved: nothing more is written.
    EXPECT_TRUE(buffer.SaveToFolder(dir.path(), time, dir.path()));
    EXPECT_EQ(FileLength(dataFile), FullHead() + 40);

    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    ASSERT_EQ(buffer.RecordCount(), 1u);
    // The save time replaces the 1000 given to AddRecord, in both time fields of the stored
    // header.
    EXPECT_EQ(buffer.records.entries[0].header.recordTime, time);
    EXPECT_EQ(buffer.records.entries[0].header.secondTime, time);
}

// A record that fits the write buffer reaches the disk only when the file is closed: a full disk
// there takes the record back and keeps it unsaved, so a retry lands in step.
TEST_F(DataBufferBase, SaveToFolderTakesBackARecordTheCloseCouldNotWrite) {
    Add(1000, 2.0);
    ASSERT_TRUE(buffer.SaveToFolder(dir.path(), FILETIME{1000, 0}, dir.path()));
    const QByteArray before = ReadBytes(dataFile);
    ASSERT_FALSE(before.isEmpty());
    // BUFSIZ is the default size of a stdio buffer. A larger record would be written out early and
    // the failure would appear before the close, which is a different path.
    ASSERT_LT(before.size(), BUFSIZ) << "the record must wait in the buffer until the close";

    Add(2000, 7.0);
    {
        // Ten spare bytes do not even hold the 131-byte header, so the flush at the close must
        // fail.
        testsupport::ScopedFileSizeLimit limit(static_cast<rlim_t>(before.size() + 10));
        EXPECT_FALSE(buffer.SaveToFolder(dir.path(), FILETIME{2000, 0}, dir.path()));
    }
    EXPECT_EQ(ReadBytes(dataFile), before);
    EXPECT_EQ(buffer.recordUnsaved, 1);
    ASSERT_TRUE(buffer.setup.body.measurement.stampA);
    // The stamp still describes the first save. Had it been updated before the close succeeded, it
    // would name a record that is not in the file.
    EXPECT_EQ(buffer.setup.body.measurement.stampA->time, (FILETIME{1000, 0}));

    // The retry uses the time 3000, and the stored record must show that time and not the 2000 of
    // the failed attempt. The samples are still those of the second Add.
    ASSERT_TRUE(buffer.SaveToFolder(dir.path(), FILETIME{3000, 0}, dir.path()));
    // A separate buffer reads the file back, so the check does not lean on anything held in the
    // writer's memory.
    ArrayBuffer reader;
    Bind(reader, setup);
    ASSERT_TRUE(reader.Open(dir.path(), dir.path()));
    ASSERT_EQ(reader.RecordCount(), 2u);
    EXPECT_EQ(reader.records.entries[1].header.recordTime, (FILETIME{3000, 0}));
    ASSERT_TRUE(reader.SelectRecord(1));
    EXPECT_EQ(reader.samples[0], 7.0);
}

TEST_F(DataBufferBase, PreTriggerCountAndDcLevelsLieInTheirHeaderBytes) {
    buffer.AllocateSamples(5);
    DataHeader header = Header(1000);
    // Both levels can be represented exactly as floats, so the later comparisons need no
    // tolerance.
    header.preTriggerCount = 512;
    header.dcLevels[0] = 1.25f;
    header.dcLevels[1] = -0.5f;
    ASSERT_TRUE(buffer.AddRecord(header, true, true));
    ASSERT_TRUE(buffer.SaveToFolder(dir.path(), FILETIME{5000, 1}, dir.path()));
    const QByteArray bytes = ReadBytes(dataFile);
    ASSERT_GE(bytes.size(), 131);
    int32_t preTrigger = 0;
    float dc[2] = {};
    // The raw bytes are checked as well as the reader's view, because a wrong offset used for both
    // writing and reading would go unnoticed in a round trip. Offset 65 is unaligned, hence
    // memcpy.
    std::memcpy(&preTrigger, bytes.constData() + 20, sizeof preTrigger);
    std::memcpy(dc, bytes.constData() + 65, sizeof dc);
    EXPECT_EQ(preTrigger, 512);
    EXPECT_EQ(dc[0], 1.25f);
    EXPECT_EQ(dc[1], -0.5f);

    ArrayBuffer reader;
    Bind(reader, setup);
    ASSERT_TRUE(reader.Open(dir.path(), dir.path()));
    ASSERT_EQ(reader.RecordCount(), 1u);
    EXPECT_EQ(reader.records.entries[0].header.preTriggerCount, 512);
    EXPECT_EQ(reader.records.entries[0].header.dcLevels[1], -0.5f);
}

TEST_F(DataBufferBase, SaveToFolderCountsTheDataWritten) {
    // A data block shorter than the header announces is taken back.
    Add(1000, 2.0);
    // The header announces 5 * 8 = 40 bytes, but the buffer claims to have written 32. The counts
    // differ, so the whole record is taken back.
    buffer.writeAnswer = 32;
    EXPECT_FALSE(buffer.SaveToFolder(dir.path(), FILETIME{1, 0}, dir.path()));
    EXPECT_EQ(FileLength(dataFile), 0);
    EXPECT_EQ(buffer.recordUnsaved, 1);

    // Without a data block the exact rule holds (0 written for size 0 saves)...
    buffer.header.sampleCount = 0;
    buffer.writeAnswer = 1;
    EXPECT_FALSE(buffer.SaveToFolder(dir.path(), FILETIME{1, 0}, dir.path()));
    EXPECT_EQ(FileLength(dataFile), 0);
    buffer.writeAnswer = 0;
    EXPECT_TRUE(buffer.SaveToFolder(dir.path(), FILETIME{1, 0}, dir.path()));
    EXPECT_EQ(FileLength(dataFile), FullHead());

    // ...but a class that answers any non-zero count (the images) saves on that answer.
    ArrayBuffer images;
    Bind(images, setup);
    // The looser rule turns the last result round: for an announced size of 0 an answer of 1 now
    // saves, and 0 means failure.
    images.SetWriteCountRule(true);
    images.AllocateSamples(1);
    ASSERT_TRUE(images.AddRecord(Header(2000, 0, 0), true, false));
    images.writeAnswer = 1;
    EXPECT_TRUE(images.SaveToFolder(dir.path(), FILETIME{2, 0}, dir.path()));
    EXPECT_EQ(images.recordUnsaved, 0);
    // The second full head comes from a different buffer object, which has written no definition
    // so far. The simulated answers add no data bytes.
    EXPECT_EQ(FileLength(dataFile), 2 * FullHead());
    images.writeAnswer = 0;
    ASSERT_TRUE(images.AddRecord(Header(3000, 0, 0), true, false));
    EXPECT_FALSE(images.SaveToFolder(dir.path(), FILETIME{3, 0}, dir.path()));
    EXPECT_EQ(FileLength(dataFile), 2 * FullHead());
}

TEST_F(DataBufferBase, ProjectTakesTheSetupAndTheReference) {
    // A project with the measurement 7 under a point, and a reference for it.
    const QString projectFolder = dir.file("Route");
    ASSERT_TRUE(QDir().mkpath(projectFolder));
    // Builds one node of the project tree; the parent number links it to the node above.
    const auto node = [](uint32_t kind, uint32_t number, uint32_t parent) {
        MeasSetup s;
        InitMeasSetup(s);
        s.recordSize = 3896;
        s.number = number;
        s.parentNumber = parent;
        s.body.recordSize = 3728;
        s.body.kind = kind;
        return s;
    };
    // The script begins with 8 bytes, the first of them 5, and the node records follow directly.
    QByteArray script(8, '\0');
    script[0] = 5;
    MeasSetup measurement = node(Measurement, 7, 3);
    measurement.body.measurement.params = setup.body.measurement.params;
    // The chain runs root 1, machine 2, point 3, measurement 7, parents before children. The root
    // names itself as parent.
    for (const MeasSetup& s : {node(Root, 1, 1), node(Machine, 2, 1), node(MeasPoint, 3, 2), measurement}) {
        StreamFileBuffered out;
        const QString part = dir.file("part");
        ASSERT_TRUE(out.OpenWrite(part));
        ASSERT_TRUE(WriteMeasSetup(s, out));
        out.Close();
        // The nodes are written to a scratch file one at a time and read back, because
        // WriteMeasSetup needs a stream while the script is put together in memory.
        script += ReadBytes(part);
    }
    ASSERT_TRUE(WriteBytes(projectFolder + "/script", script));
    const MeasParams params = setup.body.measurement.params;
    {
        ReferenceFile file;
        ASSERT_TRUE(file.Create(projectFolder + "/references"));
        Stream* out = nullptr;
        // Add sets out to the stream for measurement 7. The test writes through it and leaves
        // ending the file to Finish.
        ASSERT_TRUE(file.Add(7, out));
        ASSERT_TRUE(WriteReferenceValue(*out, 4.25, FILETIME{}, 0.0, &params));
        ASSERT_TRUE(file.Finish());
    }
    ProjectAnalyser project;
    ASSERT_EQ(project.Open(dir.path(), "Route", false), 0);
    buffer.project = &project;
    // The buffer's setup gets the same record sizes and parent number as the project's measurement
    // node.
    buffer.setup.recordSize = 3896;
    buffer.setup.parentNumber = 3;
    buffer.setup.body.recordSize = 3728;

    // A separate reference file does not win over the project's.
    {
        StreamFileBuffered out;
        // The two references hold 4.25 and 8.5, so the loaded value shows which source was used.
        // The stream goes out of scope before LoadReference reads the file.
        ASSERT_TRUE(out.OpenWrite(FormatReferenceFileName(dir.path(), 7)));
        ASSERT_TRUE(WriteReferenceValue(out, 8.5, FILETIME{}, 0.0, &params));
    }
    ASSERT_TRUE(buffer.LoadReference(dir.path()));
    auto* value = dynamic_cast<ReferenceValue*>(buffer.reference.get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->value, 4.25);
    buffer.project = nullptr;
    ASSERT_TRUE(buffer.LoadReference(dir.path()));
    // The pointer has to be fetched again after a load, since the buffer may hold a new reference
    // object.
    value = dynamic_cast<ReferenceValue*>(buffer.reference.get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->value, 8.5);
    // Finding no reference is not an error: the call succeeds and the 8.5 loaded before is
    // dropped.
    ASSERT_TRUE(buffer.LoadReference(dir.file("nothing")));
    EXPECT_EQ(buffer.reference, nullptr);
    buffer.project = &project;

    // A saved record reaches the project's node.
    Add(1000, 2.0);
    buffer.value = 6.0;
    ASSERT_TRUE(buffer.SaveToFolder(dir.path(), FILETIME{77, 0}, dir.path()));
    // Nodes keep the order of the script, so index 3 is the measurement. Its stamp must change
    // along with the buffer's own setup, or the project would not know of the saved record.
    const MeasSetup* stored = project.nodes[3];
    ASSERT_EQ(stored->number, 7u);
    EXPECT_EQ(stored->body.measurement.measOption, 1);
    ASSERT_TRUE(stored->body.measurement.stampA);
    EXPECT_EQ(stored->body.measurement.stampA->values[1], 6.0);
}

// The checks come in stages: no limits object passes at once, a record that is not loaded fails
// with 0x2000, a bad status with 0x400000 and a value outside the limits with 0x40000.
TEST(DataBufferLimits, RecordStateAndModes) {
    ArrayBuffer buffer;
    uint32_t flags = 0;
    EXPECT_TRUE(buffer.CheckLimits(false, false, flags)); // no limits object
    LimitCondition limit{1, 5.0, 0.0};
    buffer.limits = &limit;
    // The value 1.0 lies below the upper limit of 5.0, so in the status cases the status alone
    // decides.
    buffer.value = 1.0;
    EXPECT_FALSE(buffer.CheckLimits(false, false, flags));
    EXPECT_EQ(flags, 0x2000u);
    buffer.recordLoaded = 1;

    struct StatusCase {
        int32_t status;
        bool ignoreA, ignoreB, pass;
    };
    // ignoreA forgives the bits of 0x2C and ignoreB those of 0x13, and neither covers for the
    // other. Bit 23, 0x00800000, fails even with both set.
    const StatusCase statuses[] = {
        {0x2C, true, false, true},       {0x2C, false, false, false},      {0x13, false, true, true},
        {0x13, true, false, false},      {0x007E0000, false, false, true}, // bits 17 to 22 always go
        {0x00800000, true, true, false},
    };
    for (const StatusCase& c : statuses) {
        buffer.header.status = c.status;
        // flags is cleared before each call, so a bit from the case before cannot be mistaken for
        // a new one.
        flags = 0;
        EXPECT_EQ(buffer.CheckLimits(c.ignoreA, c.ignoreB, flags), c.pass) << c.status;
        EXPECT_EQ(flags, c.pass ? 0u : 0x400000u) << c.status;
    }
    buffer.header.status = 0;

    struct ValueCase {
        int32_t mode;
        double value;
        bool pass;
    };
    // Mode 1 is an upper limit and mode 2 a lower one, both letting the limit 5.0 itself pass;
    // mode 4 wants a value between 5.0 and 8.0. DBL_MAX fails under mode 2 as well, although it is
    // larger than 5.0, because it means no value. Mode 0 checks nothing, so 99.0 passes.
    const ValueCase values[] = {
        {1, 5.0, true},      {1, 5.5, false},     {2, 5.0, true},  {2, 4.0, false},
        {4, 6.0, true},      {4, 8.5, false},     {3, 1.0, false}, {1, DBL_MAX, false},
        {2, DBL_MAX, false}, {4, DBL_MAX, false}, {0, 99.0, true},
    };
    limit.secondLimit = 8.0;
    for (const ValueCase& c : values) {
        limit.mode = c.mode;
        buffer.value = c.value;
        flags = 0;
        EXPECT_EQ(buffer.CheckLimits(false, false, flags), c.pass) << c.mode << " " << c.value;
        EXPECT_EQ(flags, c.pass ? 0u : 0x40000u) << c.mode << " " << c.value;
    }

    ByteBuffer binary;
    binary.recordLoaded = 1;
    binary.limits = &limit;
    limit.firstLimit = 1.0;
    limit.secondLimit = 2.0;
    // Bytes differ from doubles at the edge: with a limit of 1, mode 1 lets 0 pass but refuses 1,
    // whereas 5.0 passed a limit of 5.0 above. Mode 4 still includes its upper limit 2, and the
    // unlisted mode 5 fails.
    const struct {
        int32_t mode;
        uint8_t byte;
        bool pass;
    } bytes[] = {{1, 0, true}, {1, 1, false}, {2, 1, true}, {2, 0, false},
                 {4, 2, true}, {4, 3, false}, {5, 0, false}};
    for (const auto& c : bytes) {
        limit.mode = c.mode;
        binary.byte = c.byte;
        flags = 0;
        EXPECT_EQ(binary.CheckLimits(false, false, flags), c.pass) << c.mode << " " << int(c.byte);
        EXPECT_EQ(flags, c.pass ? 0u : 0x40000u);
    }
}

TEST(DataBufferBaseOperations, ExpandCopyAndReset) {
    ArrayBuffer buffer;
    buffer.channelList.resize(4);
    // A short list is filled up to the 4 channels with its last element, so {1, 2} becomes {1, 2,
    // 2, 2}. An empty list has nothing to repeat and stays empty, and a longer one is not cut.
    EXPECT_TRUE(buffer.ExpandToChannels({}).empty());
    EXPECT_EQ(buffer.ExpandToChannels({1.0}), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(buffer.ExpandToChannels({1.0, 2.0}), (std::vector<double>{1, 2, 2, 2}));
    EXPECT_EQ(buffer.ExpandToChannels({1, 2, 3, 4, 5}), (std::vector<double>{1, 2, 3, 4, 5}));

    MeasSetup spectrum, time;
    SpectrumSetup(spectrum, 4);
    SpectrumSetup(time, 4);
    // The different data type is the point of c: a sample window from a spectrum must not be
    // applied to it.
    time.body.measurement.params.SetDataType(2);
    ArrayBuffer a, b, c;
    Bind(a, spectrum);
    Bind(b, spectrum);
    Bind(c, time);
    a.sampleWindow.SetAxis(10, 1.0, 0.0);
    a.sampleWindow.cursor = 6;
    // The copy between different types leaves the window as it was, with count 0 and width -1.
    c.CopySettingsFrom(&a);
    EXPECT_EQ(c.sampleWindow.count, 0);
    EXPECT_EQ(c.sampleWindow.width, -1);
    // A null source is accepted and does nothing; the following copy between equal types takes
    // over both axis and cursor.
    b.CopySettingsFrom(nullptr);
    b.CopySettingsFrom(&a);
    EXPECT_EQ(b.sampleWindow.count, 10);
    EXPECT_EQ(b.sampleWindow.cursor, 6);

    // The record state resets flag by flag; the table only with the reset byte.
    b.recordLoaded = b.recordUnsaved = b.savePending = b.valuesValid = 1;
    // This flag goes the other way: it is set to 0 here because the reset raises it to 1.
    b.reservedFlag = 0;
    b.header.averageCount = 3;
    b.header.status = 5;
    b.header.elapsedSeconds = 9;
    b.header.speed = 12.0;
    b.SetCurrentTable(std::make_unique<TrendTable>());
    AllocateTrendStore(*b.currentTable, 4, 0, 2, false);
    b.currentTable->AppendPoint(FILETIME{}, 1.0);
    const int clears = b.clears;
    b.ResetRecordState();
    EXPECT_EQ(b.recordLoaded + b.recordUnsaved + b.savePending + b.valuesValid, 0);
    EXPECT_EQ(b.reservedFlag, 1);
    EXPECT_EQ(b.header.averageCount + b.header.status + static_cast<int32_t>(b.header.elapsedSeconds), 0);
    // The speed survives the reset while status, average count and elapsed time go to zero.
    EXPECT_EQ(+b.header.speed, 12.0);
    EXPECT_EQ(b.currentTable->count, 1u);
    // The derived class is asked to clear its own values exactly once per reset.
    EXPECT_EQ(b.clears, clears + 1);
    b.tableResetByte = 1;
    b.ResetRecordState();
    EXPECT_EQ(b.currentTable->count, 0u);

    // The default channel records carry no mounting angle.
    ASSERT_EQ(b.unitLists.channelSetups.size(), 1u);
    EXPECT_EQ(GetChannelAngle(b.unitLists.channelSetups[0]), FLT_MAX);
    // The changed field has to be undone by rebuilding the list, after which no mounting angle may
    // be reported.
    b.unitLists.channelSetups[0].range = 30.0f;
    b.ResetSignalUnitLists();
    EXPECT_EQ(GetChannelAngle(b.unitLists.channelSetups[0]), FLT_MAX);

    // The base's answers.
    EXPECT_EQ(b.GetTrendPointCount(), 0u);
    EXPECT_EQ(b.GetTrendTimes(), nullptr);
    EXPECT_EQ(b.GetAbscissaStep(), GetAbscissaStepOf(b.OwnDefinition()));
    PhysicalUnit unit;
    EXPECT_TRUE(b.GetUnits(1, unit));
    StaticValueRecord record;
    DataBuffer& base = b;
    // The qualified name bypasses virtual dispatch, so the base version runs even if ArrayBuffer
    // overrides it. It supplies the speed in slot 0, still 12.0 from before the resets, and none
    // for the measured values.
    base.DataBuffer::GetCurrentStaticValue(record);
    EXPECT_EQ(record.flags, 3);
    EXPECT_EQ(record.values[0], 12.0);
    EXPECT_EQ(record.values[1], DBL_MAX);
    EXPECT_EQ(record.values[3], DBL_MAX);
}

TEST_F(DataBufferBase, DamagedSampleCountIsRefusedBeforeAllocation) {
    ASSERT_TRUE(WriteBytes(dataFile, QByteArray()));
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    Add(1000, 1.0);
    buffer.Close();
    QByteArray bytes = ReadBytes(dataFile);
    const uint32_t huge = 0xFFFFFFFFu;
    // The four bytes at offset 53 of the header are the sample count. Nothing else in the record
    // changes, so Open still counts one record.
    std::memcpy(bytes.data() + 53, &huge, 4);
    ASSERT_TRUE(WriteBytes(dataFile, bytes));
    ASSERT_TRUE(buffer.Open(dir.path(), dir.path()));
    ASSERT_EQ(buffer.RecordCount(), 1u);
    const uint32_t before = buffer.largestAllocation;
    // 0xFFFFFFFF samples of 8 bytes would need about 34 GB. The selection must refuse the count
    // before allocating, which the unchanged largestAllocation proves; a false result alone could
    // also follow a huge allocation.
    EXPECT_FALSE(buffer.SelectRecord(0));
    EXPECT_EQ(buffer.recordLoaded, 0);
    EXPECT_EQ(buffer.largestAllocation, before);
}

} // namespace
