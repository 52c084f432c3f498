// The picture library of the SQLite back-end on a real file, looked at with the sqlite3 tool.
#include "DbTestSupport.h"
#include "TracedSqliteDb.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A whole 1 x 1 PNG file (one magenta pixel).
QByteArray PngBytes() {
    return QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000000010000000108060000001F15C489"
                               "0000000D49444154789C63F8CFF0FF3F0006FE02FE0C7589DE0000000049454E44AE426082");
}

// Another whole PNG file.
QByteArray StripesPng() {
    return testsupport::ReadBytes(QStringLiteral(ORVEX_TEST_DATA "/images/stripes.png"));
}

// Id 0 marks an image without a row: SaveImage inserts it and writes the new ID back. ByteSize is
// taken from the bytes here because FindImage compares it.
tImage MakeImage(const QString& name, int type, int subType, const QByteArray& bytes) {
    tImage image;
    image.Id = 0;
    image.Name = name;
    image.Type = type;
    image.SubType = subType;
    image.Note = QStringLiteral("note of ") + name;
    image.Bytes = bytes;
    image.ByteSize = int32_t(bytes.size());
    return image;
}

// The list reads hand out images that the caller must delete. Doing it in a destructor also covers
// an ASSERT that leaves the test early. A copy of this struct would delete the same pointers
// twice.
struct OwnedImages {
    std::vector<tImage*> list;
    ~OwnedImages() {
        for (tImage* i : list)
            delete i;
    }
};

class SqliteImages : public dbtest::SchemaFileTest {};

TEST_F(SqliteImages, PngComesBackByteForByteAndSavingAgainReplacesTheRow) {
    tImage image = MakeImage(QStringLiteral("pump"), 2, 3, PngBytes());
    ASSERT_TRUE(m_Db.SaveImage(&image));
    EXPECT_EQ(image.Id, 1);
    // The tool prints a row as its columns joined with '|', so one string checks the whole row
    // without the library's own read code.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT hex(substr(ImgData,1,8)), length(ImgData), Name, Type, SubType, Note "
                            "FROM Tbl_Images;")),
        QStringLiteral("89504E470D0A1A0A|%1|pump|2|3|note of pump").arg(PngBytes().size()));

    QByteArray bytes;
    ASSERT_TRUE(m_Db.ReadImageData(image.Id, bytes));
    EXPECT_EQ(bytes, PngBytes());
    tImage read;
    ASSERT_TRUE(m_Db.ReadImage(image.Id, &read));
    EXPECT_EQ(read.Id, 1);
    EXPECT_EQ(read.Name, QStringLiteral("pump"));
    EXPECT_EQ(read.Type, 2);
    EXPECT_EQ(read.SubType, 3);
    EXPECT_EQ(read.Note, QStringLiteral("note of pump"));
    EXPECT_EQ(read.ByteSize, PngBytes().size());
    EXPECT_EQ(read.Bytes, PngBytes());

    // The Id is 1 by now, so this save updates row 1. It answers true even though the new bytes
    // are refused: the name is stored and ImgData turns to NULL.
    image.Name = QStringLiteral("pump 2");
    image.Bytes = QByteArray("not a picture");
    ASSERT_TRUE(m_Db.SaveImage(&image));
    EXPECT_EQ(image.Id, 1);
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*), Name FROM Tbl_Images;")), QStringLiteral("1|pump 2"));
    // Bytes that are no picture are not stored, with one error line that names the image.
    EXPECT_FALSE(m_Db.ReadImageData(image.Id, bytes));
    EXPECT_EQ(Tool(QStringLiteral("SELECT typeof(ImgData) FROM Tbl_Images;")), QStringLiteral("null"));
    // One text in total after both the save and the failed read, so reading a NULL picture logs
    // nothing.
    ASSERT_EQ(m_Sink.Texts().size(), 1) << m_Sink.Texts().join(u'\n').toStdString();
    EXPECT_TRUE(m_Sink.Texts().first().contains(QStringLiteral("Error image: pump 2 ")));

    // Empty bytes store NULL; such an image has nothing to read.
    tImage empty = MakeImage(QStringLiteral("empty"), 2, 0, QByteArray());
    ASSERT_TRUE(m_Db.SaveImage(&empty));
    EXPECT_EQ(Tool(QStringLiteral("SELECT typeof(ImgData) FROM Tbl_Images WHERE Name = 'empty';")),
              QStringLiteral("null"));
    EXPECT_FALSE(m_Db.ReadImage(empty.Id, &read));
    EXPECT_FALSE(m_Db.SaveImage(nullptr));
}

TEST_F(SqliteImages, NamesAreFoundAsGivenAndNeverAsSql) {
    tImage fan = MakeImage(QStringLiteral("Fan's motor"), 4, 1, PngBytes());
    tImage other = MakeImage(QStringLiteral("other"), 4, 1, PngBytes());
    tImage fanAgain = MakeImage(QStringLiteral("Fan's motor"), 4, 2, PngBytes());
    // In this order other gets the lowest ID, fan the next and fanAgain the last. The two fans
    // share name and type, so the lookup by name has to pick the lower ID of the pair.
    ASSERT_TRUE(m_Db.SaveImage(&other));
    ASSERT_TRUE(m_Db.SaveImage(&fan));
    ASSERT_TRUE(m_Db.SaveImage(&fanAgain));

    int id = 0;
    ASSERT_TRUE(m_Db.FindFirstImageByName(QStringLiteral("Fan's motor"), id));
    EXPECT_EQ(id, fan.Id);
    ASSERT_TRUE(m_Db.FindImage(&fan, id));
    EXPECT_EQ(id, fan.Id);

    // Pasted between quotes in a WHERE clause, this text would give Name = 'x' OR '1'='1', which
    // every row meets. Matched as a plain name it fits none of the three.
    const QString injected = QStringLiteral("x' OR '1'='1");
    // The two lookups treat the output differently on a miss: FindFirstImageByName leaves id
    // alone, here 55, while FindImage sets it to -1.
    id = 55;
    EXPECT_FALSE(m_Db.FindFirstImageByName(injected, id));
    EXPECT_EQ(id, 55);
    tImage probe = MakeImage(injected, 4, 1, PngBytes());
    EXPECT_FALSE(m_Db.FindImage(&probe, id));
    EXPECT_EQ(id, -1);
    // Same name and type but another byte size: not the same image.
    tImage resized = fan;
    resized.ByteSize += 1;
    EXPECT_FALSE(m_Db.FindImage(&resized, id));
    EXPECT_FALSE(m_Db.FindImage(nullptr, id));
    EXPECT_EQ(id, -1);
}

TEST_F(SqliteImages, EveryReadFailsOnAnEmptyTable) {
    QByteArray bytes;
    tImage image;
    OwnedImages images;
    // The value 12 must survive both lookups, and the log stays blank: having no rows is an answer
    // here, not an error.
    int id = 12;
    EXPECT_FALSE(m_Db.ReadImageData(1, bytes));
    EXPECT_FALSE(m_Db.ReadImage(1, &image));
    EXPECT_FALSE(m_Db.ReadAllImages(&images.list));
    EXPECT_FALSE(m_Db.ReadImagesOfType(&images.list, 1));
    EXPECT_FALSE(m_Db.ReadFirstImageBitmapOfType(1, bytes));
    EXPECT_FALSE(m_Db.SetAllImagesType());
    EXPECT_FALSE(m_Db.FindFirstImageOfSubType(1, 0, id));
    EXPECT_FALSE(m_Db.FindFirstImageByName(QStringLiteral("x"), id));
    EXPECT_EQ(id, 12);
    EXPECT_TRUE(images.list.empty());
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteImages, ListsTypesSubtypesAndDeletes) {
    // IDs follow the order of saving (c, a, b, none) and names sort differently, so the checks
    // below can tell name order from ID order. The image without bytes has a name that would sort
    // first if it were listed.
    tImage c = MakeImage(QStringLiteral("c"), 1, 5, PngBytes());
    tImage a = MakeImage(QStringLiteral("a"), 2, 5, PngBytes());
    tImage b = MakeImage(QStringLiteral("b"), 1, 5, StripesPng());
    tImage none = MakeImage(QStringLiteral("0 no bytes"), 1, 5, QByteArray());
    for (tImage* i : {&c, &a, &b, &none})
        ASSERT_TRUE(m_Db.SaveImage(i));

    OwnedImages all;
    ASSERT_TRUE(m_Db.ReadAllImages(&all.list));
    ASSERT_EQ(all.list.size(), 3u); // the one without bytes is left out
    EXPECT_EQ(all.list[0]->Name, QStringLiteral("a"));
    EXPECT_EQ(all.list[1]->Name, QStringLiteral("b"));
    EXPECT_EQ(all.list[2]->Name, QStringLiteral("c"));
    EXPECT_EQ(all.list[1]->Bytes, StripesPng());
    OwnedImages ofType;
    ASSERT_TRUE(m_Db.ReadImagesOfType(&ofType.list, 1));
    ASSERT_EQ(ofType.list.size(), 2u);
    EXPECT_EQ(ofType.list[0]->Name, QStringLiteral("b"));

    QByteArray bytes;
    ASSERT_TRUE(m_Db.ReadFirstImageBitmapOfType(1, bytes)); // c has the lowest id of type 1
    EXPECT_EQ(bytes, PngBytes());
    // The same call for type 1 has just succeeded; it fails now because the buffer isn't empty,
    // and the buffer keeps its content. That is why bytes is cleared before type 9 is tried:
    // otherwise the filled buffer could cause the false.
    QByteArray given("kept");
    EXPECT_FALSE(m_Db.ReadFirstImageBitmapOfType(1, given));
    EXPECT_EQ(given, QByteArray("kept"));
    bytes.clear();
    EXPECT_FALSE(m_Db.ReadFirstImageBitmapOfType(9, bytes));

    int id = 77;
    EXPECT_FALSE(m_Db.FindFirstImageOfSubType(1, 6, id)); // no such image: false, not -1
    EXPECT_EQ(id, 77);
    ASSERT_TRUE(m_Db.FindFirstImageOfSubType(1, 5, id));
    EXPECT_EQ(id, c.Id);

    // Every row goes to type 1, subtype 0, including a with its type 2 and the image without
    // bytes. DeleteImagesOfType(1) below relies on this to empty the table.
    ASSERT_TRUE(m_Db.SetAllImagesType());
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Type || '/' || SubType) FROM Tbl_Images;")),
              QStringLiteral("1/0,1/0,1/0,1/0"));
    ASSERT_TRUE(m_Db.DeleteImage(a.Id));
    EXPECT_TRUE(m_Db.DeleteImage(999));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Images;")), QStringLiteral("3"));
    ASSERT_TRUE(m_Db.DeleteImagesOfType(1));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Images;")), QStringLiteral("0"));
}

TEST_F(SqliteImages, SavesAnswerWhatTheStatementsDid) {
    // The first trigger aborts the insert of one name. The second adds a row of its own after
    // other inserts, and its WHEN clause keeps it from firing on that extra row.
    ASSERT_EQ(Tool(QStringLiteral(
                  "CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Images WHEN NEW.Name = 'refused' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                  "CREATE TRIGGER collector AFTER INSERT ON Tbl_Images WHEN NEW.Name <> 'collector' "
                  "BEGIN INSERT INTO Tbl_Images(Name, Type) VALUES('collector', 9); END;"
                  "SELECT 'ok';")),
              QStringLiteral("ok"));
    tImage refused = MakeImage(QStringLiteral("refused"), 1, 0, PngBytes());
    EXPECT_FALSE(m_Db.SaveImage(&refused));
    EXPECT_EQ(refused.Id, 0);

    tImage mine = MakeImage(QStringLiteral("mine"), 1, 0, PngBytes());
    ASSERT_TRUE(m_Db.SaveImage(&mine));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Name FROM Tbl_Images WHERE ID = %1;").arg(mine.Id)),
              QStringLiteral("mine"));
    // If mine has ID 1, the collector row has ID 2: SaveImage must report the row it inserted, not
    // the highest ID in the table.
    EXPECT_EQ(Tool(QStringLiteral("SELECT max(ID) FROM Tbl_Images;")), QString::number(mine.Id + 1));

    tImage stray = MakeImage(QStringLiteral("stray"), 1, 0, PngBytes());
    // A non-zero Id means update. No row 500 exists, so the save fails and doesn't fall back to an
    // insert.
    stray.Id = 500;
    EXPECT_FALSE(m_Db.SaveImage(&stray));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Images WHERE Name = 'stray';")),
              QStringLiteral("0"));
}

} // namespace
