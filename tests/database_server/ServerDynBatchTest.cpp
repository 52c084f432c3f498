// Records read by ids in batches on a server: one query a chunk of ids, every record whole and
// as stored, whatever the size of its data.
#include "ServerDbSupport.h"

#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

using namespace servertest;

namespace {

// The SELECT statements the connection's session has run so far.
int SelectsRun(DB_MySql& db) {
    QString name, value;
    EXPECT_TRUE(db.Row(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_select';"),
                       {{&name, 0, COLTYPE_TEXT}, {&value, 0, COLTYPE_TEXT}}));
    return value.toInt();
}

} // namespace

TEST_F(ServerDbTest, RecordsReadByIdsComeInOneQueryAChunkWholeAndAsStored) {
    auto db = NewDatabase();
    ASSERT_TRUE(db->InitNewDatabase()) << Reports();
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
    CDataCell* cell = AddPointWithCell(*db, 7);
    ASSERT_NE(cell, nullptr);

    // 600 records: more than one chunk; one larger than a piece of the reading, one empty.
    constexpr int kRecords = 600;
    std::map<int, QByteArray> stored;
    ASSERT_TRUE(db->BeginTransaction());
    for (int r = 0; r < kRecords; ++r) {
        const int size = r == 7 ? 300000 : r == 8 ? 0 : 6400;
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 31 + r) & 0xff);
        DynRecordHeader hdr;
        hdr.Time = SqlTimestampToFileTime(
            SQL_TIMESTAMP_STRUCT{2025, 5, 1, SQLUSMALLINT(r / 60), SQLUSMALLINT(r % 60), 0, 0});
        hdr.ItemCount = size / 4;
        hdr.Speed = 10.0 + r;
        int id = 0;
        ASSERT_TRUE(db->InsertDynRecord(cell, id, hdr, reinterpret_cast<const uint8_t*>(bytes.constData()),
                                        uint64_t(size), 3))
            << Reports();
        stored[id] = bytes;
    }
    ASSERT_TRUE(db->CommitTransaction());

    std::map<int, DynRecordInfo> batch;
    for (const auto& [id, bytes] : stored)
        batch[id];
    const int before = SelectsRun(*db);
    ASSERT_TRUE(db->ReadDynDataByIds(cell, batch)) << Reports();
    EXPECT_EQ(SelectsRun(*db) - before, 2);
    int r = 0;
    for (const auto& [id, bytes] : stored) {
        const DynRecordInfo& info = batch[id];
        ASSERT_TRUE(info.Data) << id;
        EXPECT_EQ(info.DataLength, uint64_t(bytes.size())) << id;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(info.Data.get()), qsizetype(info.DataLength)),
                  bytes)
            << id;
        EXPECT_EQ(info.PackFlags, 3);
        EXPECT_EQ(info.Header.Speed, 10.0 + r);
        EXPECT_EQ(info.Header.Time, SqlTimestampToFileTime(SQL_TIMESTAMP_STRUCT{
                                        2025, 5, 1, SQLUSMALLINT(r / 60), SQLUSMALLINT(r % 60), 0, 0}));
        ++r;
    }
    db->CloseDatabase();
}
