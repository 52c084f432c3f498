// Image items of a cell through the Qt picture codec, on a real SQLite file.
#include "database/gui/PictureCodecQt.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "tests/database/TracedSqliteDb.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <memory>

using namespace dbtest;

namespace {

// Gives a test one image cell below a measuring point, the Qt codec installed and a 200 x 100
// source picture on disk.
class PictureCodec : public SchemaFileTest {
protected:
    void SetUp() override {
        SchemaFileTest::SetUp();
        // The codec is handed over by address and lives in this fixture, so TearDown has to unset
        // it before the member is destroyed.
        SetPictureCodec(&m_Codec);
        m_Point = new CBranch(&m_Db, m_Root.get(), BRANCH_POINT_1D);
        m_Point->SetId(3);
        m_Root->InsertChildSorted(m_Point);
        m_Cell = new CDataCellImg(&m_Db, m_Point);
        m_Cell->SetId(12);
        m_Point->InsertChildSorted(m_Cell);
        // The cell object was only built in memory, so its row is written by hand; ID 12 and
        // Parent 3 must match the ids set above.
        ASSERT_TRUE(m_Db.Execute(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, Parent, DataType) "
                                                "VALUES(12, 'Pictures', 3, 19);")) == 1);
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(qRgb(200, 10, 10));
        m_Source = m_Dir.file(QStringLiteral("source.bmp"));
        ASSERT_TRUE(picture.save(m_Source, "BMP"));
    }
    void TearDown() override {
        SetPictureCodec(nullptr);
        SchemaFileTest::TearDown();
    }

    CPictureCodecQt m_Codec;
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(&m_Db, nullptr, BRANCH_GENERAL);
    CBranch* m_Point = nullptr;
    CDataCellImg* m_Cell = nullptr;
    QString m_Source;
};

} // namespace

TEST_F(PictureCodec, ImagesAreStoredAsPngAndExportedByExtension) {
    ImageItemInfo info;
    info.name = QStringLiteral("front");
    info.width = 3;
    info.height = 50;
    // Fails for the width alone: the accepted call further down differs only in having width 100
    // instead of 3.
    EXPECT_FALSE(m_Cell->AddImageFile(info, m_Source, true));
    info.width = 100;
    EXPECT_FALSE(m_Cell->AddImageFile(info, m_Dir.file(QStringLiteral("missing.png")), true));
    ASSERT_TRUE(m_Cell->AddImageFile(info, m_Source, true));
    EXPECT_TRUE(m_Cell->HasData());

    ImageItemInfo stored;
    ASSERT_TRUE(m_Cell->LoadFirstImageInfo(stored));
    EXPECT_EQ(stored.name, QStringLiteral("front"));
    EXPECT_EQ(stored.width, 100);
    uint8_t* data = nullptr;
    int size = 0;
    ASSERT_TRUE(m_Db.ReadCellBinaryItemData(stored.itemId, data, size));
    // The array now belongs to the caller. Taking it over before the next assertion keeps it from
    // leaking when that assertion returns early.
    std::unique_ptr<uint8_t[]> owned(data);
    ASSERT_GT(size, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data), 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QImage decoded = QImage::fromData(data, size);
    // The 200 x 100 source was scaled to the requested 100 x 50 when it was added, not on export.
    EXPECT_EQ(decoded.size(), QSize(100, 50));

    struct Case {
        const char* file;
        bool ok;
        const char* format;
    };
    // The extension is matched exactly: .jpg is accepted but .jpeg is not, and .png but not .PNG.
    const Case cases[] = {{"out.png", true, "png"}, {"out.jpg", true, "jpeg"}, {"out.bmp", true, "bmp"},
                          {"out.jpeg", false, ""},  {"out.PNG", false, ""},    {"out.gif", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = m_Dir.file(QString::fromLatin1(c.file));
        ASSERT_EQ(m_Cell->ExportImageItem(stored.itemId, path), c.ok);
        if (!c.ok)
            continue;
        // The reader looks into the file itself, so PNG data written under the name out.bmp would
        // be reported as png and fail here.
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        EXPECT_EQ(reader.read().size(), QSize(100, 50));
    }
}
