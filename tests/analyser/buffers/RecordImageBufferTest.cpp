/*
 * Checks two kinds of record buffer against files on disk: one whose records list image files in a
 * folder named after the setup number and the record time, and one that reads nothing from a
 * record's data block. The fixture writes two image files under the source folder, and its tests
 * either open a handmade data file there or save an unsaved record into the separate target
 * folder. A save has two results to check, the record in the data file and the copied images, and
 * the failure test checks both after a refused copy. The last test builds its own setup and folder
 * and fills the buffer's members by hand, so that reading and clearing can be told apart.
 */
#include "BufferTestSupport.h"
#include "RecordBytes.h"

#include "analyser/buffers/DataBufferRecordImage.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace k220;
using namespace recordbytes;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// 2024-01-31 13:45:07.250 and 2024-02-01 08:00:00.000.
constexpr uint64_t FirstTicks = 133511823072500000ull;
constexpr uint64_t SecondTicks = 133512480000000000ull;

// Splits the 64-bit count of 100 ns steps into the two 32-bit halves of a FILETIME. The first cast
// keeps the low half, the shift by 32 brings down the high one.
FILETIME RecordImageBufferTime(uint64_t ticks) {
    FILETIME time;
    time.dwLowDateTime = static_cast<uint32_t>(ticks);
    time.dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
    return time;
}

// The 00007 is the setup number padded to five digits. It must agree with the default number 7 of
// MakeSetup and Fields, or the buffer looks in another folder.
QString ImageFolderOf(const QString& base, const char* time) {
    return base + "/images/Images_00007/" + time;
}

class ImageBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        MakeSetup(setup, DefinitionOf(30));
        // This name spells FirstTicks down to the millisecond, so only a record stamped with that
        // time finds the files.
        const QString images = ImageFolderOf(source.path(), "2024_01_31_13_45_07_250");
        ASSERT_TRUE(QDir().mkpath(images));
        ASSERT_TRUE(WriteBytes(images + "/a.png", "first"));
        ASSERT_TRUE(WriteBytes(images + "/b.png", "second"));
        files = {images + "/a.png", images + "/b.png"};
    }

    // A buffer holding one unsaved record that lists the source's files.
    std::unique_ptr<DataBufferImage> Unsaved(const std::vector<QString>& list) {
        std::unique_ptr<DataBufferImage> buffer(
            dynamic_cast<DataBufferImage*>(CreateDataBufferForSetup(&setup, nullptr)));
        // The cast gives null when the factory made another class, and the tests assert on that
        // before they use the buffer.
        if (!buffer)
            return nullptr;
        buffer->AddRecord(buffertest::Header(1, 0, 1), true, false);
        buffer->imageFiles = list;
        return buffer;
    }

    TempFolder source;
    TempFolder target;
    MeasSetup setup;
    std::vector<QString> files;
};

} // namespace

TEST_F(ImageBuffer, ListsTheRecordsImageFiles) {
    const MeasDefinition definition = DefinitionOf(30);
    Fields f;
    f.ticks = FirstTicks;
    // No data, so this record is 131 + 408 = 539 bytes. The second has no definition and adds just
    // its 131-byte header.
    QByteArray file = Record(f, {}, &definition);
    f.ticks = SecondTicks;
    file += Record(f, {});
    std::unique_ptr<DataBuffer> buffer = OpenOver(source, setup, file);
    auto* images = dynamic_cast<DataBufferImage*>(buffer.get());
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(buffer->RecordCount(), 2u);
    EXPECT_TRUE(buffer->UsesDataFile());
    // The images live outside the data file, so even 5 samples need no data bytes.
    EXPECT_EQ(buffer->GetDataSize(5), 0u);

    ASSERT_TRUE(buffer->SelectRecord(0));
    std::vector<QString> listed = images->imageFiles;
    std::sort(listed.begin(), listed.end()); // in the order the system gives them
    EXPECT_EQ(listed, files);
    // No folder for the second record: none, and still read.
    ASSERT_TRUE(buffer->SelectRecord(1));
    EXPECT_TRUE(images->imageFiles.empty());
    // The second record left the list empty, so the first is selected again to give ClearValues
    // something to clear.
    buffer->SelectRecord(0);
    buffer->ClearValues();
    EXPECT_TRUE(images->imageFiles.empty());
}

TEST_F(ImageBuffer, SaveToFolderStoresTheRecordAndItsFiles) {
    std::unique_ptr<DataBufferImage> buffer = Unsaved(files);
    ASSERT_NE(buffer, nullptr);
    // The time passed here names the image folder: FirstTicks must give the same
    // 2024_01_31_13_45_07_250 that the source uses.
    ASSERT_TRUE(buffer->SaveToFolder(target.path(), RecordImageBufferTime(FirstTicks), target.path()));
    EXPECT_EQ(buffer->recordUnsaved, 0);
    EXPECT_EQ(buffer->setup.body.measurement.measOption, 1);
    const QString copied = ImageFolderOf(target.path(), "2024_01_31_13_45_07_250");
    EXPECT_EQ(ReadBytes(copied + "/a.png"), "first");
    EXPECT_EQ(ReadBytes(copied + "/b.png"), "second");

    // The record landed: header and definition, no data block.
    const QByteArray data = ReadBytes(FormatDataFileName(target.path(), 7));
    ASSERT_EQ(data.size(), 131 + 408);
    // The saving buffer is destroyed first, because OpenOver writes the same path again before it
    // opens a reader on it.
    buffer.reset();
    std::unique_ptr<DataBuffer> reader = OpenOver(target, setup, data);
    ASSERT_EQ(reader->RecordCount(), 1u);
    ASSERT_TRUE(reader->SelectRecord(0));
    // The two names come from the target's image folder, found through the saved record time. A
    // reader of another class would make the reference cast throw.
    EXPECT_EQ(dynamic_cast<DataBufferImage&>(*reader).imageFiles.size(), 2u);
}

TEST_F(ImageBuffer, AnEmptyListSavesWithoutFiles) {
    std::unique_ptr<DataBufferImage> buffer = Unsaved({});
    ASSERT_NE(buffer, nullptr);
    StreamMem unused;
    // With nothing to copy, WriteData reports success as 1 and needs no image folder. The stream
    // stays out of it, since images go to files.
    EXPECT_EQ(buffer->WriteData(unused), 1u);
    ASSERT_TRUE(buffer->SaveToFolder(target.path(), RecordImageBufferTime(FirstTicks), target.path()));
    EXPECT_FALSE(QDir(target.path() + "/images").exists());
    EXPECT_EQ(ReadBytes(FormatDataFileName(target.path(), 7)).size(), 131 + 408);
}

TEST_F(ImageBuffer, AnExistingTargetFailsAndTakesTheRecordBack) {
    const QString copied = ImageFolderOf(target.path(), "2024_01_31_13_45_07_250");
    ASSERT_TRUE(QDir().mkpath(copied));
    // Only a.png is taken in the target folder. b.png is free, which shows what happens to the
    // rest of the list when one copy is refused.
    ASSERT_TRUE(WriteBytes(copied + "/a.png", "older"));
    const QString dataFile = FormatDataFileName(target.path(), 7);
    // 200 filler bytes stand for a data file that was there before, so a failed save that left
    // even part of a record behind would show.
    const QByteArray earlier(200, 'x');
    ASSERT_TRUE(WriteBytes(dataFile, earlier));

    std::unique_ptr<DataBufferImage> buffer = Unsaved(files);
    ASSERT_NE(buffer, nullptr);
    // WriteData is called directly here, without SaveToFolder and its arguments, so the record
    // time and folder are set by hand first.
    buffer->header.recordTime = RecordImageBufferTime(FirstTicks);
    buffer->folder = target.path();
    StreamMem unused;
    EXPECT_EQ(buffer->WriteData(unused), 0u);

    EXPECT_FALSE(buffer->SaveToFolder(target.path(), RecordImageBufferTime(FirstTicks), target.path()));
    EXPECT_EQ(ReadBytes(dataFile), earlier);
    EXPECT_EQ(buffer->recordUnsaved, 1); // a later call can retry
    // Never over a file already there; the files copied stay.
    EXPECT_EQ(ReadBytes(copied + "/a.png"), "older");
    EXPECT_EQ(ReadBytes(copied + "/b.png"), "second");
}

TEST(RecordBuffer, NeedsNoDataFileAndReadsEveryRecord) {
    TempFolder dir;
    MeasSetup setup;
    MakeSetup(setup, DefinitionOf(25));
    // An empty file holds no record, but it still gives a buffer of the right class to question.
    std::unique_ptr<DataBuffer> none = OpenOver(dir, setup, QByteArray());
    ASSERT_NE(dynamic_cast<DataBufferRecord*>(none.get()), nullptr);
    EXPECT_FALSE(none->UsesDataFile());
    EXPECT_EQ(none->GetDataSize(100), 0u);
    StreamMem unused;
    EXPECT_EQ(none->WriteData(unused), 0u);

    const MeasDefinition definition = DefinitionOf(25);
    Fields f;
    f.ticks = FirstTicks;
    // The ten data bytes put the second header at 131 + 408 + 10 = 549. Counting two records shows
    // that the block was stepped over by its stored size.
    QByteArray file = Record(f, QByteArray(10, '\x55'), &definition);
    f.ticks = SecondTicks;
    file += Record(f, {});
    std::unique_ptr<DataBuffer> buffer = OpenOver(dir, setup, file);
    auto& records = dynamic_cast<DataBufferRecord&>(*buffer);
    ASSERT_EQ(buffer->RecordCount(), 2u);
    // These values are marks set by hand: they must survive both selections and vanish only with
    // ClearValues.
    records.items[2].values = {1.0, 2.0};
    records.items[2].first = 3;
    records.itemBlocks[1][5] = 9;
    records.value2 = -4;
    ASSERT_TRUE(buffer->SelectRecord(0));
    ASSERT_TRUE(buffer->SelectRecord(1));
    // Nothing was read into the members.
    EXPECT_EQ(records.items[2].values.size(), 2u);

    buffer->ClearValues();
    EXPECT_TRUE(records.items[2].values.empty());
    EXPECT_EQ(records.items[2].first, 0);
    EXPECT_EQ(records.itemBlocks[1][5], 0);
    EXPECT_EQ(records.value2, 0);
}
