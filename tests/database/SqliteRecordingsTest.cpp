// Recordings and binary items of cells on real files, and the typed reads and cell data
// operations of the database object.
#include "DynRecordTestSupport.h"
#include "InfoDbTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using dbtest::DynRecordFileTest;
using dbtest::TestDataCell;

// An ASSERT in a helper ends the helper alone, so the calling test goes on after a failed open.
// The file is closed when f goes out of scope, so the bytes are there for the next step to read.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// cmp -s answers 0 for equal files alone. A difference, a missing file or a cmp that cannot be
// started gives another code, so each of these counts as not the same.
bool SameFiles(const QString& a, const QString& b) {
    return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}) == 0;
}

// truncate sets the length without writing content, so files of hundreds of megabytes take next to
// no disk space or time. It also shortens a file that is already longer.
void SparseFile(const QString& path, qint64 size) {
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(size), path}),
        0);
}

// Each test starts with cell 5 of type 16 and an empty folder "rec". The tests fill that folder
// with files named data, header, preview and tail, and pass its path to the save.
class SqliteRecordings : public DynRecordFileTest {
protected:
    // The base set-up has to come first, because the lines after it work on the m_Db and m_Dir
    // that the base class provides.
    void SetUp() override {
        DynRecordFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        m_Cell = AddCell(5, 16);
        m_Folder = m_Dir.file(QStringLiteral("rec"));
        QDir().mkpath(m_Folder);
    }
    // Id stays at its default, which makes the save insert a row and hand the new Id back in the
    // record. An Id that is already set is taken as the Id of an existing row.
    RecordingRec NewRec(double ms, const QString& note) {
        RecordingRec r;
        r.Time = MsToSqlTimestamp(ms);
        r.Note = note;
        r.Instrument = 3;
        return r;
    }
    TestDataCell* m_Cell = nullptr;
    QString m_Folder;
};

TEST_F(SqliteRecordings, FolderOfFourFilesSavesAndExportsEqualFiles) {
    QByteArray header(64, '\0');
    // The first four header bytes hold 5 in the machine's own byte order and the other 60 stay
    // zero. The save does not depend on this: other tests here store headers made of plain 'h'
    // bytes.
    const int32_t version = 5;
    std::memcpy(header.data(), &version, 4);
    WriteFile(m_Folder + QStringLiteral("/data"), QByteArray(3000, 'd'));
    WriteFile(m_Folder + QStringLiteral("/header"), header);
    WriteFile(m_Folder + QStringLiteral("/preview"), QByteArray(1000, 'p'));
    WriteFile(m_Folder + QStringLiteral("/tail"), QByteArray(936, 't'));
    RecordingRec rec = NewRec(1000.0, QStringLiteral("run up"));
    dbtest::RecordingInfoWnd wnd;
    ASSERT_TRUE(m_Db.SaveRecordAndMark(m_Cell, rec, m_Folder, &wnd, 0, 100));
    EXPECT_GT(rec.Id, 0);
    EXPECT_TRUE(m_Cell->HasData());
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT CellId, Note, Instrument, length(Data), length(Header), length(Preview), "
                            "length(Tail) FROM Tbl_Records;")),
        QStringLiteral("5|run up|3|3000|64|1000|936"));
    // Preview 1000, tail 936, header 64 and data 3000 of 5000 bytes share the range.
    ASSERT_EQ(wnd.values.size(), 4);
    // Each value is the share already done when a file begins: 0 before preview, 1000/5000 = 20
    // before tail, 1936/5000 = 38.72 before header and 2000/5000 = 40 before data. The end of the
    // range, 100, is not reported by the save itself.
    EXPECT_DOUBLE_EQ(wnd.values[0], 0.0);
    EXPECT_DOUBLE_EQ(wnd.values[1], 20.0);
    EXPECT_DOUBLE_EQ(wnd.values[2], 38.72);
    EXPECT_DOUBLE_EQ(wnd.values[3], 40.0);

    // The export goes through the object that Reopen returns and a new cell, so nothing kept in
    // m_Db or m_Cell can make the comparison succeed.
    auto db = Reopen();
    TestDataCell other(db.get(), 5, 16);
    const QString out = m_Dir.file(QStringLiteral("out"));
    QDir().mkpath(out);
    ASSERT_TRUE(db->ExportRecordFiles(&other, rec, out));
    for (const char* name : {"data", "header", "preview", "tail"})
        EXPECT_TRUE(SameFiles(m_Folder + QLatin1Char('/') + QLatin1String(name),
                              out + QLatin1Char('/') + QLatin1String(name)))
            << name;
    std::vector<RecordingRec> list;
    ASSERT_TRUE(db->GetRecordList(&other, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Note, QStringLiteral("run up"));
    RecordingRec found;
    EXPECT_TRUE(db->FindRecordInList(&other, rec.Id, found));
    // Ids start at 1 or above and the list holds one recording, so the next Id must not be found.
    EXPECT_FALSE(db->FindRecordInList(&other, rec.Id + 1, found));
}

// Covers which files a save may go without: an empty folder name asks for the row alone, preview
// and tail may be absent, and a folder that is named must exist.
TEST_F(SqliteRecordings, RowAloneAndOnlyDataAndHeader) {
    RecordingRec alone = NewRec(1.0, QStringLiteral("a"));
    ASSERT_TRUE(m_Db.SaveRecord(m_Cell, alone, QString(), nullptr, 0, 0));
    EXPECT_GT(alone.Id, 0);
    WriteFile(m_Folder + QStringLiteral("/data"), QByteArray(10, 'd'));
    WriteFile(m_Folder + QStringLiteral("/header"), QByteArray(8, 'h'));
    RecordingRec two = NewRec(2.0, QStringLiteral("b"));
    ASSERT_TRUE(m_Db.SaveRecord(m_Cell, two, m_Folder, nullptr, 0, 0));
    // typeof is asked because length alone would not show the rule so plainly: an absent file is
    // stored as NULL, not as a blob of zero bytes.
    EXPECT_EQ(Tool(QStringLiteral(
                       "SELECT typeof(Preview), typeof(Tail), length(Data) FROM Tbl_Records WHERE ID = %1;")
                       .arg(two.Id)),
              QStringLiteral("null|null|10"));
    RecordingRec missingFolder = NewRec(3.0, QStringLiteral("c"));
    EXPECT_FALSE(m_Db.SaveRecord(m_Cell, missingFolder, m_Dir.file(QStringLiteral("none")), nullptr, 0, 0));
}

// Header and data are both required once a folder is named. A failed save must leave no row, no Id
// in the record and no data mark on the cell, since a caller would otherwise show a recording that
// cannot be read.
TEST_F(SqliteRecordings, AFolderWithoutHeaderOrDataLeavesNoRow) {
    WriteFile(m_Folder + QStringLiteral("/preview"), QByteArray(100, 'p'));
    RecordingRec first = NewRec(1000.0, QStringLiteral("cut short"));
    EXPECT_FALSE(m_Db.SaveRecordAndMark(m_Cell, first, m_Folder, nullptr, 0, 100));
    EXPECT_LT(first.Id, 1);
    EXPECT_FALSE(m_Cell->HasData());
    // The header alone is no recording either.
    WriteFile(m_Folder + QStringLiteral("/header"), QByteArray(8, 'h'));
    RecordingRec second = NewRec(1000.0, QStringLiteral("cut short"));
    EXPECT_FALSE(m_Db.SaveRecordAndMark(m_Cell, second, m_Folder, nullptr, 0, 100));
    {
        // The absence of a row is checked through a reopened database, so it is the file that is
        // judged and not the state of the object whose save failed.
        auto db = Reopen();
        TestDataCell again(db.get(), 5, 16);
        std::vector<RecordingRec> list;
        ASSERT_TRUE(db->GetRecordList(&again, list));
        EXPECT_TRUE(list.empty());
    }
    // With its files whole the recording is stored.
    WriteFile(m_Folder + QStringLiteral("/data"), QByteArray(10, 'd'));
    // The folder still holds the 100 bytes of preview and 8 bytes of header from the failed
    // attempts. The same folder can therefore be saved again once data is there.
    RecordingRec whole = NewRec(1000.0, QStringLiteral("whole"));
    ASSERT_TRUE(m_Db.SaveRecordAndMark(m_Cell, whole, m_Folder, nullptr, 0, 100));
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT Note, length(Preview), length(Header), length(Data) FROM Tbl_Records;")),
        QStringLiteral("whole|100|8|10"));
}

TEST_F(SqliteRecordings, SizeLimitIsCheckedBeforeTheRow) {
    // Exactly 500,000,000 bytes is still within the limit, so this save must fail without the size
    // message.
    SparseFile(m_Folder + QStringLiteral("/data"), 500000000);
    RecordingRec exact = NewRec(1.0, QString());
    EXPECT_FALSE(m_Db.SaveRecord(m_Cell, exact, m_Folder, nullptr, 0, 0)); // no header file
    for (const QString& t : m_Sink.Messages())
        EXPECT_FALSE(t.contains(QStringLiteral("Maximum record size"))) << t.toStdString();
    const QString rowsBefore = Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Records;"));

    // The limit applies to the sum of the files: 300,000,000 + 200,000,001 is one byte over, while
    // each file alone would fit. The message rounds to whole megabytes, which is why it reads 500
    // MB on both sides.
    SparseFile(m_Folder + QStringLiteral("/data"), 300000000);
    SparseFile(m_Folder + QStringLiteral("/header"), 200000001);
    // Messages of the first save are dropped, so the text looked for below can come from the
    // second save alone.
    m_Sink.Clear();
    RecordingRec over = NewRec(2.0, QString());
    EXPECT_FALSE(m_Db.SaveRecord(m_Cell, over, m_Folder, nullptr, 0, 0));
    EXPECT_TRUE(
        m_Sink.Messages().contains(QStringLiteral("Maximum record size exceeded(500 MB), limit is 500 MB")))
        << m_Sink.Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Records;")), rowsBefore);
    EXPECT_LT(over.Id, 1);
}

TEST_F(SqliteRecordings, DeleteReportsProgressAndStopsAtARefusal) {
    std::vector<RecordingRec> recs;
    for (int i = 0; i < 3; ++i) {
        RecordingRec r = NewRec(10.0 * i, QString());
        ASSERT_TRUE(m_Db.SaveRecord(m_Cell, r, QString(), nullptr, 0, 0));
        recs.push_back(r);
    }
    dbtest::RecordingInfoWnd wnd;
    // The trigger refuses the middle record. RAISE(ABORT) undoes just the statement that fired it,
    // so a delete made before it can stand.
    Tool(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Tbl_Records WHEN OLD.ID = %1 BEGIN "
                        "SELECT RAISE(ABORT, 'kept'); END;")
             .arg(recs[1].Id));
    EXPECT_FALSE(m_Db.DeleteRecord(m_Cell, recs, &wnd, 0, 90));
    // Two rows tell the outcomes apart: the first record is deleted, the second refused and the
    // third not tried. Going on past the refusal would leave one row, and undoing the whole call
    // would leave three.
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Records;")), QStringLiteral("2"));
    Tool(QStringLiteral("DROP TRIGGER keep;"));
    wnd.values.clear();
    // recs[0] is already gone from the table and is listed again on purpose: deleting a recording
    // that has no row is not an error. Three entries over a range of 90 give steps of 30, reported
    // as each one begins: 0, 30, 60.
    const std::vector<RecordingRec> rest = {recs[1], recs[2], recs[0]};
    ASSERT_TRUE(m_Db.DeleteRecordAndRefresh(m_Cell, rest, &wnd, 0, 90));
    EXPECT_EQ(wnd.values, (QList<double>{0, 30, 60}));
    EXPECT_FALSE(m_Cell->HasData());
}

// The trigger adds a row for cell 77 after the recording's own, so the highest ID in the table
// belongs to the wrong row. The Id handed back must be that of the inserted recording. The WHEN
// clause keeps the trigger from answering its own insert.
TEST_F(SqliteRecordings, TriggerRowDoesNotBecomeTheRecordingsId) {
    Tool(QStringLiteral("CREATE TRIGGER extra AFTER INSERT ON Tbl_Records WHEN NEW.CellId = 5 BEGIN "
                        "INSERT INTO Tbl_Records(CellId, Time) VALUES(77, 0); END;"));
    RecordingRec r = NewRec(1.0, QStringLiteral("x"));
    ASSERT_TRUE(m_Db.SaveRecord(m_Cell, r, QString(), nullptr, 0, 0));
    EXPECT_EQ(Tool(QStringLiteral("SELECT ID FROM Tbl_Records WHERE CellId = 5;")), QString::number(r.Id));
    // With an Id set the save is an update. When no row has that Id it must fail, neither
    // inserting a row nor reporting success.
    RecordingRec gone = r;
    gone.Id = 999;
    EXPECT_FALSE(m_Db.SaveRecord(m_Cell, gone, QString(), nullptr, 0, 0));
}

// --- Binary items ---

std::unique_ptr<uint8_t[]> Bytes(const char* text, int32_t& size) {
    // The closing zero is not counted. An empty text therefore gives size 0 with a pointer that is
    // not null, which is a different case from an item without data.
    size = int32_t(std::strlen(text));
    std::unique_ptr<uint8_t[]> p(new uint8_t[size_t(size)]);
    std::memcpy(p.get(), text, size_t(size));
    return p;
}

TEST_F(SqliteRecordings, CellBinaries) {
    CellBinaryRec item;
    m_Db.StartTrace();
    EXPECT_FALSE(m_Db.SaveCellBinary(5, item)); // no data
    item.Data = Bytes("", item.Size);
    EXPECT_FALSE(m_Db.SaveCellBinary(5, item)); // size 0
    // Both refusals have to come before any SQL is sent, so the trace started above stays empty.
    EXPECT_TRUE(m_Db.statements.isEmpty());

    std::vector<int> ids;
    for (const char* text : {"first", "second", "third"}) {
        CellBinaryRec rec;
        // The three items share one time on purpose, which leaves the row order to decide how they
        // are listed.
        rec.DateTime = MsToSqlTimestamp(5000.0);
        rec.Data = Bytes(text, rec.Size);
        rec.XmlInfo = QString::fromLatin1(text);
        ASSERT_TRUE(m_Db.SaveCellBinaryItem(5, rec));
        ids.push_back(rec.Id);
    }
    // Starting at 9 shows that the count is set to 0 even when the call is refused for cell 0.
    uint64_t count = 9;
    EXPECT_FALSE(m_Db.CountCellBinaries(0, count));
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(m_Db.CountCellBinaries(5, count));
    EXPECT_EQ(count, 3u);

    auto db = Reopen();
    // The read allocates the array and the caller owns it. The pointer must be null on entry; one
    // that is set is refused, which keeps an earlier array from being lost.
    CellBinaryRec* list = nullptr;
    int n = 0;
    ASSERT_TRUE(db->ReadCellBinaryItems(5, list, n));
    std::unique_ptr<CellBinaryRec[]> owned(list);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(owned[0].XmlInfo, QStringLiteral("first")); // equal times in row order
    EXPECT_EQ(owned[2].XmlInfo, QStringLiteral("third"));
    EXPECT_FALSE(db->ReadCellBinaryItems(5, list, n)); // a pointer set on entry
    uint8_t* data = nullptr;
    int size = 0;
    ASSERT_TRUE(db->ReadCellBinaryItemData(ids[1], data, size));
    std::unique_ptr<uint8_t[]> ownedData(data);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data), size), QByteArray("second"));
    EXPECT_FALSE(db->ReadCellBinaryItemData(ids[1], data, size)); // set on entry
    CellBinaryRec* one = nullptr;
    // A missing row is a successful read that leaves the pointer null, so a caller must test both
    // the answer and the pointer.
    ASSERT_TRUE(db->ReadCellBinaryItem(999, one));
    EXPECT_EQ(one, nullptr);
    ASSERT_TRUE(db->ReadCellBinaryItem(ids[0], one));
    // A single item is released with delete, while the list above came as an array and needs
    // delete[].
    std::unique_ptr<CellBinaryRec> ownedOne(one);
    EXPECT_EQ(one->XmlInfo, QStringLiteral("first"));

    // x'' is a blob of no bytes, not NULL. Reading it fails and leaves the pointer null, so a
    // caller never gets a buffer of size 0.
    Tool(QStringLiteral("UPDATE Tbl_Cell_Bin SET Data = x'' WHERE ID = %1;").arg(ids[2]));
    uint8_t* empty = nullptr;
    EXPECT_FALSE(db->ReadCellBinaryData(ids[2], empty, size));
    EXPECT_EQ(empty, nullptr);

    // An update moves the item to another cell; a missing row is no success.
    CellBinaryRec move;
    move.Id = ids[0];
    move.Data = Bytes("moved", move.Size);
    ASSERT_TRUE(db->SaveCellBinary(3, move));
    EXPECT_EQ(Tool(QStringLiteral("SELECT CellId FROM Tbl_Cell_Bin WHERE ID = %1;").arg(ids[0])),
              QStringLiteral("3"));
    move.Id = 999;
    EXPECT_FALSE(db->SaveCellBinary(3, move));
    EXPECT_FALSE(db->UpdateCellBinaryItem(3, move));
    EXPECT_FALSE(db->UpdateCellBinaryItem(0, move));
    move.Id = ids[1];
    move.XmlInfo = QStringLiteral("renamed");
    ASSERT_TRUE(db->UpdateCellBinaryItem(5, move));
    EXPECT_EQ(Tool(QStringLiteral("SELECT XmlInfo FROM Tbl_Cell_Bin WHERE ID = %1;").arg(ids[1])),
              QStringLiteral("renamed"));

    // As with recordings, the trigger's extra row for cell 77 must not supply the Id of the new
    // item.
    Tool(QStringLiteral("CREATE TRIGGER extra AFTER INSERT ON Tbl_Cell_Bin WHEN NEW.CellId = 5 BEGIN "
                        "INSERT INTO Tbl_Cell_Bin(CellId, DateTime) VALUES(77, 0); END;"));
    CellBinaryRec added;
    added.Data = Bytes("new", added.Size);
    ASSERT_TRUE(db->SaveCellBinary(5, added));
    EXPECT_EQ(Tool(QStringLiteral("SELECT CellId FROM Tbl_Cell_Bin WHERE ID = %1;").arg(added.Id)),
              QStringLiteral("5"));
    // The two deletes differ in what their number means: the first takes the ID of an item, the
    // second the id of a cell and removes all its items.
    ASSERT_TRUE(db->DeleteCellBinaryItem(added.Id));
    ASSERT_TRUE(db->DeleteCellBinaryItems(5));
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Bin WHERE CellId = 5;")),
              QStringLiteral("0"));
}

// --- Typed reads and cell data operations ---

class TypedReads : public DynRecordFileTest {
protected:
    void SetUp() override {
        DynRecordFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        m_Cell = AddCell(5);
    }
    // Kind and item count go into the header as given and are not matched with the bytes here, so
    // tests can store records that claim more than they hold. Each record gets a later time than
    // the one before. A failed save is reported and returns -1.
    int Save(int32_t kind, int32_t items, const std::vector<uint8_t>& bytes, int flags = 0) {
        DynRecordHeader h = Header(1000.0 + m_Next++, items);
        h.DataKind = kind;
        int id = -1;
        EXPECT_TRUE(m_Db.SaveDynRecord(m_Cell, id, h, bytes.data(), bytes.size(), flags));
        return id;
    }
    // Copies the items as they lie in memory, so sizeof(T) has to equal the size of a stored item
    // of that kind.
    template <class T> static std::vector<uint8_t> Raw(const std::vector<T>& items) {
        std::vector<uint8_t> b(items.size() * sizeof(T));
        std::memcpy(b.data(), items.data(), b.size());
        return b;
    }
    TestDataCell* m_Cell = nullptr;
    int m_Next = 0;
};

TEST_F(TypedReads, FaultSourceAndSpectrumKinds) {
    DynRecordHeader h;
    DelvanResults res{};
    bool has = true;
    // A record without data is read with success and has set to false. The 100 bytes below are
    // data that does not fit, which is a failure and must not pass for "no data".
    ASSERT_TRUE(m_Db.ReadDelvanRecordData(m_Cell, Save(0, 0, {}), h, res, has));
    EXPECT_FALSE(has);
    EXPECT_FALSE(m_Db.ReadDelvanRecordData(m_Cell, Save(0, 0, std::vector<uint8_t>(100, 1)), h, res, has));

    const std::vector<DynSample> k0 = {{3.f, 1}, {4.f, 0}};
    const int id0 = Save(0, 2, Raw(k0));
    std::vector<PhaseSample> as1;
    // The header is changed along with the items: a kind 0 record read as kind 1 comes back with
    // DataKind 1. The value becomes the amplitude, the phase is filled with 0 and the flag is
    // kept.
    ASSERT_TRUE(m_Db.ReadSpectrumRecordAsKind1(m_Cell, id0, h, as1));
    EXPECT_EQ(h.DataKind, 1);
    ASSERT_EQ(as1.size(), 2u);
    EXPECT_EQ(testsupport::Unpacked(as1[1].amplitude), 4.f);
    EXPECT_EQ(testsupport::Unpacked(as1[1].phase), testsupport::Unpacked(0.f));
    EXPECT_EQ(as1[0].flag, 1);

    // These are the same bytes as in the kind 0 record. The kind in the header decides, and kind 3
    // has no conversion to 1 or 2.
    const int id3 = Save(3, 2, Raw(k0));
    std::vector<SpecTripleSample> as2;
    EXPECT_FALSE(m_Db.ReadSpectrumRecordAsKind1(m_Cell, id3, h, as1));
    EXPECT_FALSE(m_Db.ReadSpectrumRecordAsKind2(m_Cell, id3, h, as2));

    const std::vector<PhaseSample> k1 = {{5.f, 30.f, 1}};
    const std::vector<SpecTripleSample> k2 = {{6.f, 7.f, 8.f, 9.f, 1}};
    // The way back to plain items keeps the first number and the flag: {5, 30, 1} becomes value 5
    // with flag 1, and {6, 7, 8, 9, 1} becomes value 6. The header then says kind 0.
    std::vector<DynSample> plain;
    ASSERT_TRUE(m_Db.LoadSpecRecord(m_Cell, Save(1, 1, Raw(k1)), h, plain));
    EXPECT_EQ(h.DataKind, 0);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].value, 5.f);
    EXPECT_EQ(plain[0].flag, 1);
    ASSERT_TRUE(m_Db.LoadSpecRecord(m_Cell, Save(2, 1, Raw(k2)), h, plain));
    EXPECT_EQ(plain[0].value, 6.f);
    ASSERT_TRUE(m_Db.ReadSpectrumRecordAsKind2(m_Cell, Save(1, 1, Raw(k1)), h, as2));
    EXPECT_EQ(as2[0].amplitude, 5.f);
    EXPECT_EQ(h.DataKind, 2);

    // Items claimed beyond the data.
    EXPECT_FALSE(m_Db.ReadSpectrumRecordAsKind1(m_Cell, Save(0, 3, Raw(k0)), h, as1));
    std::vector<OrbitSample> points;
    EXPECT_FALSE(m_Db.ReadOrbitRecord(m_Cell, Save(0, 5, std::vector<uint8_t>(9)), h, points));
    // The record begins with two doubles, 16 bytes. The 4 bytes after them hold one item but not
    // two, so a claim of 2 fails and a claim of 1 succeeds.
    double prefix[2];
    EXPECT_FALSE(m_Db.ReadUltrasoundRecord(m_Cell, Save(0, 2, std::vector<uint8_t>(16 + 4)), h, prefix));
    EXPECT_TRUE(m_Db.ReadUltrasoundRecord(m_Cell, Save(0, 1, std::vector<uint8_t>(16 + 4)), h, prefix));
    // False from the raw read does not mean that raw is empty: for a packed record the two stored
    // bytes are delivered as they are.
    std::vector<uint8_t> raw;
    EXPECT_FALSE(m_Db.ReadDynRecordRaw(m_Cell, Save(0, 0, {1, 2}, 1), h, raw)); // packed
    EXPECT_EQ(raw.size(), 2u);                                                  // handed out all the same
}

// Cell 5 gets two dynamic records, one recording and one binary item. The cells asked about all
// have id 5 and differ in type alone, so the type code decides which table is counted or whether
// the call is refused.
TEST_F(TypedReads, CountCellDataByTypeCode) {
    const struct {
        int32_t type;
        bool ok;
        uint64_t count;
    } cases[] = {{0, false, 0}, {1, false, 0}, {7, true, 2}, {16, true, 1}, {19, true, 1}, {51, false, 0}};
    Save(0, 0, {});
    Save(0, 0, {});
    RecordingRec rec;
    ASSERT_TRUE(m_Db.SaveRecord(m_Cell, rec, QString(), nullptr, 0, 0));
    CellBinaryRec bin;
    bin.Data.reset(new uint8_t[1]{7});
    bin.Size = 1;
    ASSERT_TRUE(m_Db.SaveCellBinary(5, bin));
    for (const auto& c : cases) {
        TestDataCell cell(&m_Db, 5, c.type);
        uint64_t count = 99;
        const bool ok = m_Db.CountCellData(&cell, count);
        // Type 1 counts static values: none stored, whether or not their blocks are read here.
        if (c.type != 1) {
            EXPECT_EQ(ok, c.ok) << c.type;
        }
        // For the other refused types the count is left open, so a caller may use it only after a
        // successful answer.
        if (c.ok || c.type == 1) {
            EXPECT_EQ(count, c.count) << c.type;
        }
    }
}

TEST_F(TypedReads, DeleteAndRefreshSetsHasDataAndEmptiesTheIndex) {
    // The index is loaded before the saves, because each save then adds its record to it; the size
    // of 2 below relies on that.
    ASSERT_TRUE(m_Cell->LoadDataIndex(nullptr, 0, 0));
    const int a = Save(0, 0, {});
    Save(0, 0, {});
    EXPECT_EQ(m_Cell->GetRecordIndex().size(), 2u);
    // The saves are left out of the call count, so it covers the two deletes alone. With
    // insertAnswer false the first delete reports failure, yet the cell has been refreshed: the
    // index is emptied and marked as not loaded, and HasData stays true for the record that was
    // not listed.
    m_Cell->insertCalls = 0;
    m_Cell->insertAnswer = false;
    EXPECT_FALSE(m_Db.DeleteDynRecordsAndRefresh(m_Cell, &a, 1, nullptr, 0, 0));
    EXPECT_TRUE(m_Cell->HasData());
    EXPECT_FALSE(m_Cell->IsDataIndexLoaded());
    EXPECT_TRUE(m_Cell->GetRecordIndex().empty());
    m_Cell->insertAnswer = true;
    // An id of -1 stands for all records of the cell, so a list of one entry clears it and HasData
    // turns false.
    const int all = -1;
    EXPECT_TRUE(m_Db.DeleteCellDynRecords(m_Cell, &all, 1, nullptr, 0, 0));
    EXPECT_FALSE(m_Cell->HasData());
    EXPECT_GE(m_Cell->insertCalls, 2);
}

TEST_F(TypedReads, SeverityValuesAreReadOnce) {
    Tool(QStringLiteral(
        "INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES(11, 'a', 0, 3), (12, 'b', 0, 7);"));
    m_Db.StartTrace();
    int value = 0;
    ASSERT_TRUE(m_Db.FindSeverityValue(12, value));
    EXPECT_EQ(value, 7);
    const int reads = int(m_Db.statements.size());
    // Without this check the comparison at the end would also hold if the trace had recorded
    // nothing.
    EXPECT_GT(reads, 0);
    // An ID that is not in the list must not cause another read either; the statement count below
    // covers this miss as well as the hit on 11.
    EXPECT_FALSE(m_Db.FindSeverityValue(13, value));
    ASSERT_TRUE(m_Db.FindSeverityValue(11, value));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(int(m_Db.statements.size()), reads); // the list is kept
}

} // namespace

namespace {

// The cells are loaded in the order 9, 2, 5 and appended as 2, 5, 9. What the vector already holds
// is kept and not compared, so c9 appears twice. No database file is opened for this.
TEST(CollectLoadedCells, AppendsInIdOrder) {
    dbtest::RecordingSink sink;
    dbtest::InfoSqliteDb db(QStringLiteral("Plant"), &sink);
    TestDataCell c9(&db, 9), c2(&db, 2), c5(&db, 5);
    db.LoadCell(&c9);
    db.LoadCell(&c2);
    db.LoadCell(&c5);
    std::vector<CDataCell*> cells{&c9};
    db.CollectLoadedCells(cells);
    EXPECT_EQ(cells, (std::vector<CDataCell*>{&c9, &c2, &c5, &c9}));
}

} // namespace
