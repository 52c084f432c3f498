// The image buffer over a real file: pictures stored through the image cell, the file
// reopened through a database that counts (and can fail) the reads of picture bytes.
#include "database/gui/PictureCodecQt.h"
#include "graphs/data/BufferImage.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <memory>
#include <vector>

namespace {

// Runs the image buffer over a real database file. The fixture first stores pictures through one
// database object, then closes it and reopens the same file through a subclass that counts binary
// reads and can make one fail. The buffer is built over that second database and a list of cell
// ids, so cells have to be looked up again by id after the reopening. The tests then check
// stepping and nearest-time selection, groups without pictures, titles, rebuilding, decoding on
// demand and saving by extension. The buffer keeps raw pointers to the parameters, the database
// and the stop flag, so it has to go before they do.
class ImageBufferCountingDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // The attempt is counted before the failure is decided, so a refused read shows up in the
    // count too. A refusal leaves data and size untouched and clears the flag, which makes the
    // very next read go through to SQLite.
    bool ReadCellBinaryData(int itemId, uint8_t*& data, int& size) override {
        ++reads;
        if (failNext) {
            failNext = false;
            return false;
        }
        return DB_SQLite::ReadCellBinaryData(itemId, data, size);
    }
    int reads = 0;
    bool failNext = false;
};

class ImageBufferTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // Registers the address of a fixture member, so the codec has to be withdrawn again before
        // the fixture is destroyed.
        SetPictureCodec(&m_Codec);
        // Ids, since reopening the file makes the cells anew.
        auto* cell = AddCell<CDataCellImg>(CDataCellImg::kDataType, QStringLiteral("Photos"));
        auto* empty = AddCell<CDataCellImg>(CDataCellImg::kDataType, QStringLiteral("Empty"));
        ASSERT_TRUE(cell && empty);
        m_Cell = cell->GetId();
        m_Empty = empty->GetId();
    }
    void TearDown() override {
        // The buffer goes first because it points into the database, which the base class still
        // holds at this point.
        m_Buffer.reset();
        GraphDbTest::TearDown();
        SetPictureCodec(nullptr);
    }
    // A picture of the size and colour stored at the second, named.
    void AddPicture(int32_t cellId, double seconds, const QString& name, int w, int h) {
        // Looked up on each call: a cell pointer from before MakeBuffer belongs to the database
        // object that was replaced.
        CDataCell* cell = m_Db->FindCell(cellId);
        ASSERT_NE(cell, nullptr);
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(qRgb(20, 120, 200));
        const QString path = m_Dir.file(name + QStringLiteral(".bmp"));
        ASSERT_TRUE(picture.save(path, "BMP"));
        ImageItemInfo info;
        info.cellId = cell->GetId();
        info.time = At(seconds);
        info.name = name;
        info.width = w;
        info.height = h;
        ASSERT_TRUE(cell->AddImageFile(info, path, false));
    }
    // Reopens the file through the counting database and builds the buffer over the cells.
    void MakeBuffer(const std::vector<int32_t>& ids) {
        // The first database lets go of the file before the counting one opens it.
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        auto counting = std::make_unique<ImageBufferCountingDb>(QStringLiteral("Test"), &m_Sink);
        ASSERT_TRUE(counting->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(counting->OpenAndCheck(&code, nullptr, nullptr));
        // Taken before the move, which leaves the local pointer null. It does not own the database
        // and is valid as long as m_Db holds it.
        m_Counting = counting.get();
        m_Db = std::move(counting);
        // Without this a second call would add its cells to those of the first.
        m_Params.Cells.RemoveAll();
        for (int32_t id : ids)
            m_Params.AddCell(id, QStringLiteral("Cell"), CDataCellImg::kDataType);
        // An earlier buffer would be destroyed only by this assignment, after the database it
        // points to is already gone. A test that calls MakeBuffer twice therefore resets m_Buffer
        // in between.
        m_Buffer = std::make_unique<CBuffer_Image>(&m_Params, m_Db.get(), &m_Stop);
    }
    // An empty name stands for no active picture.
    QString ActiveName() {
        QString name;
        CProviderImg* image = m_Buffer->GetActiveImage();
        if (image)
            image->GetName(name);
        return name;
    }

    CPictureCodecQt m_Codec;
    int32_t m_Cell = 0;
    int32_t m_Empty = 0;
    ImageBufferCountingDb* m_Counting = nullptr;
    std::unique_ptr<CBuffer_Image> m_Buffer;
};

TEST_F(ImageBufferTest, StartsOnTheLastPictureAndStepsWithinTheGroup) {
    AddPicture(m_Cell, 10, QStringLiteral("first"), 40, 30);
    AddPicture(m_Cell, 20, QStringLiteral("second"), 40, 30);
    AddPicture(m_Cell, 30, QStringLiteral("third"), 40, 30);
    MakeBuffer({m_Cell});
    EXPECT_EQ(ActiveName(), QStringLiteral("third"));
    // The third and the sixth step push against an end of the group: the call still answers true
    // and the picture stays the same.
    struct Step {
        bool next;
        bool answer;
        const char* name;
    } steps[] = {{false, true, "second"}, {false, true, "first"}, {false, true, "first"},
                 {true, true, "second"},  {true, true, "third"},  {true, true, "third"}};
    for (const Step& s : steps) {
        EXPECT_EQ(s.next ? m_Buffer->NextImage() : m_Buffer->PrevImage(), s.answer);
        EXPECT_EQ(ActiveName(), QString::fromLatin1(s.name));
    }
    // Exactly between the first two: the earlier; near the third: the third.
    EXPECT_TRUE(m_Buffer->SelectImageNearestTime(At(15)));
    EXPECT_EQ(ActiveName(), QStringLiteral("first"));
    EXPECT_TRUE(m_Buffer->SelectImageNearestTime(At(29)));
    EXPECT_EQ(ActiveName(), QStringLiteral("third"));
    EXPECT_DOUBLE_EQ(m_Buffer->GetActiveImageTime(), At(30));
    // One provider comes back although the group holds three pictures.
    std::vector<IDataProvider*> first;
    EXPECT_TRUE(m_Buffer->GetFirstGroupImage(&first));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front()->GetKind(), 6);
    EXPECT_FALSE(m_Buffer->GetFirstGroupImage(nullptr));
}

TEST_F(ImageBufferTest, AGroupWithoutPictures) {
    AddPicture(m_Cell, 10, QStringLiteral("only"), 40, 30);
    // The order matters: the empty cell is the last one found, so it becomes the current group,
    // while the cell with the picture is only the first.
    MakeBuffer({m_Cell, m_Empty, 99999});
    // The unknown id is left out; the last group (the empty cell) is current.
    ASSERT_EQ(m_Buffer->GetGroups().size(), 2u);
    EXPECT_EQ(m_Buffer->GetActiveCell(), m_Db->FindCell(m_Empty));
    EXPECT_EQ(m_Buffer->GetActiveImage(), nullptr);
    EXPECT_FALSE(m_Buffer->NextImage());
    // A failed step leaves the index at 0, even with no picture to point at.
    EXPECT_EQ(m_Buffer->GetActiveGroup()->GetCurrentIndex(), 0);
    EXPECT_FALSE(m_Buffer->PrevImage());
    EXPECT_FALSE(m_Buffer->SelectImageNearestTime(At(10)));
    // -1 is the answer for no active picture; 0 would be a possible time.
    EXPECT_DOUBLE_EQ(m_Buffer->GetActiveImageTime(), -1.0);
    QString path, time;
    m_Buffer->GetTitleTexts(path, time);
    EXPECT_TRUE(path.endsWith(QStringLiteral("Empty"))) << path.toStdString();
    EXPECT_TRUE(time.isEmpty());
    // The first cell has a stored picture.
    EXPECT_TRUE(m_Buffer->HasStoredImages());
    // A cell counts as shown when its group is in the buffer, current or not.
    EXPECT_TRUE(m_Buffer->ShowsCell(m_Db->FindCell(m_Cell)));
    EXPECT_FALSE(m_Buffer->ShowsCell(nullptr));
}

TEST_F(ImageBufferTest, HasStoredImagesAndTitlesOfAPicture) {
    MakeBuffer({m_Empty});
    EXPECT_FALSE(m_Buffer->HasStoredImages());
    m_Buffer.reset();
    // This writes through the counting database, which m_Db has held since the first MakeBuffer.
    AddPicture(m_Empty, 5, QStringLiteral("late"), 20, 20);
    MakeBuffer({m_Empty});
    EXPECT_TRUE(m_Buffer->HasStoredImages());
    QString path, time;
    m_Buffer->GetTitleTexts(path, time);
    EXPECT_TRUE(path.endsWith(QStringLiteral("Empty")));
    EXPECT_EQ(time, FormatFileTimeMs(MsToFileTime(At(5))));
    // Keeps the comparison above from passing on two empty strings.
    EXPECT_FALSE(time.isEmpty());
    // Rebuild after the data changed.
    AddPicture(m_Empty, 6, QStringLiteral("later"), 20, 20);
    // The picture was added behind the live buffer's back. Rebuilding takes it in and moves to the
    // last picture again, from second 5 to second 6.
    EXPECT_TRUE(m_Buffer->Rebuild());
    EXPECT_EQ(ActiveName(), QStringLiteral("later"));
}

TEST_F(ImageBufferTest, GetImageDecodesOnceAndTriesAgainAfterAFailedRead) {
    AddPicture(m_Cell, 10, QStringLiteral("one"), 64, 48);
    MakeBuffer({m_Cell});
    CProviderImg* image = m_Buffer->GetActiveImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(m_Counting->reads, 0) << "nothing is read before it is asked for";
    // The failure must not be remembered as the picture's result: the first call gives null, the
    // second reads again and succeeds.
    m_Counting->failNext = true;
    EXPECT_EQ(image->GetImage(), nullptr);
    EXPECT_EQ(m_Counting->reads, 1);
    CImgRec* record = image->GetImage();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->image, nullptr);
    EXPECT_EQ(record->image->size(), QSize(64, 48));
    EXPECT_EQ(image->GetImage(), record);
    // One failed read and one good one make two; the repeated call returned the same record
    // without a third.
    EXPECT_EQ(m_Counting->reads, 2) << "decoded once";
}

TEST_F(ImageBufferTest, SaveImageToFileByExtension) {
    AddPicture(m_Cell, 10, QStringLiteral("one"), 64, 48);
    MakeBuffer({m_Cell});
    CProviderImg* image = m_Buffer->GetActiveImage();
    ASSERT_NE(image, nullptr);
    for (const char* ext : {"png", "jpg", "bmp"}) {
        SCOPED_TRACE(ext);
        const QString path = m_Dir.file(QStringLiteral("saved.") + QLatin1String(ext));
        ASSERT_TRUE(image->SaveImageToFile(path));
        QImageReader reader(path);
        // The reader names the JPEG format "jpeg" whatever the file's suffix, so that one
        // extension is mapped. The std::string makes the comparison one of characters, not of
        // pointers.
        EXPECT_EQ(reader.format(), QByteArray(ext == std::string("jpg") ? "jpeg" : ext));
        // Only the size is compared, since JPEG does not keep pixel values exactly.
        EXPECT_EQ(reader.read().size(), QSize(64, 48));
    }
    EXPECT_FALSE(image->SaveImageToFile(m_Dir.file(QStringLiteral("saved.gif"))));
}

} // namespace
