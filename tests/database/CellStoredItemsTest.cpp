// Static values, reference data, binary items and legacy data of real cells on a real SQLite
// file, checked with the sqlite3 tool and the statement trace.
#include "StatCellSupport.h"
#include "TracedSqliteDb.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "model/cells/RefSpec.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

using namespace dbtest;

namespace {

class CellStoredItems : public SchemaFileTest {
protected:
    // The base set-up has to run first, because the route format is set on m_Db and the branch and
    // its cells work with that database.
    void SetUp() override {
        SchemaFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        m_Point = new CBranch(&m_Db, m_Root.get(), BRANCH_POINT_1D);
        m_Point->SetId(3);
        m_Root->InsertChildSorted(m_Point);
    }
    // A stored cell of the class with its Tbl_Cell row.
    template <class Cell> Cell* Add(int32_t id) {
        // The cell is handed to the point and the tests never delete it; the returned pointer is
        // for use only while the tree lives.
        auto* cell = new Cell(&m_Db, m_Point);
        cell->SetId(id);
        cell->SetName(QStringLiteral("Cell%1").arg(id));
        m_Point->InsertChildSorted(cell);
        // Parent 3 is the id SetUp gave to the point. The first arg call fills both places of %1,
        // so the name in the row agrees with the one set on the object.
        Sql(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, Parent, DataType) VALUES(%1, 'Cell%1', 3, %2);")
                .arg(id)
                .arg(Cell::kDataType));
        return cell;
    }
    // The statement has to bring its own closing semicolon, since the SELECT follows it directly.
    // Any output besides the single ok fails the check.
    void Sql(const QString& sql) {
        ASSERT_EQ(Tool(sql + QStringLiteral(" SELECT 'ok';")), QStringLiteral("ok"));
    }
    // The space at the end of the prefix keeps updates of Tbl_Cell_Bin and Tbl_Cell_Stats out of
    // the count.
    int CellRowUpdates() const {
        return int(m_Db.StatementsStartingWith(QStringLiteral("UPDATE Tbl_Cell ")).size());
    }

    // As a member of the derived fixture the tree is destroyed before the base part with m_Db, to
    // which its branches and cells hold pointers.
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(&m_Db, nullptr, BRANCH_GENERAL);
    CBranch* m_Point = nullptr;
};

// Gives a value with two components: the center line test expects main to arrive in GapA and
// second in GapB.
MeasValue ValueAt(double ms, double main, double second = 0) {
    MeasValue v = MakeValue(ms, main);
    SetMeasValueType(v, 3);
    SetMeasValueComponent(v, 0, main);
    SetMeasValueComponent(v, 1, second);
    return v;
}

// A "RefSpec" element with one item and a damaged byte block.
class PartialRef : public XML_Node {
public:
    // Only two items are registered, so every other item of a real reference is absent from the
    // text. The value 1 given for Defined is what the loading test expects back, and Time is
    // overwritten with a text far shorter than the one a whole reference writes.
    PartialRef() : XML_Node(QStringLiteral("RefSpec")) {
        XmlAddInt(*this, "Defined", Defined, 1);
        XmlAddText(*this, "Time", Time);
        Time = QStringLiteral("12");
    }
    int32_t Defined;
    QString Time;
};

} // namespace

// --- Static values ---

TEST_F(CellStoredItems, StoreCleansTheCallersArrayAndSelectionsFollowTheKinds) {
    // Of the three values one survives in the caller's own vector: the one from 1985 is dropped,
    // and of the two with the same time the first is kept, so 2.0 remains and 3 is gone.
    auto* cell = Add<CDataCellWideband>(5);
    SYSTEMTIME old{};
    old.wYear = 1985;
    old.wMonth = 5;
    old.wDay = 1;
    const double base = TestBaseMs();
    std::vector<MeasValue> values{MakeValue(SystemTimeToMs(old), 1), MakeValue(base, 2), MakeValue(base, 3)};
    ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].value1, 2.0);
    // The rows of Tbl_Cell_Stats carry a count of values, so the sum is compared and not the
    // number of rows.
    EXPECT_EQ(Tool(QStringLiteral("SELECT sum(Count) FROM Tbl_Cell_Stats WHERE CellId = 5;")),
              QStringLiteral("1"));

    // Values one day apart: the newest 10 days back from the newest value.
    constexpr double kDay = 86400000.0;
    // The main values run from 0 to 29, one per day. The value 2 stored above at base no longer
    // shows afterwards: asking for 100 values gives 30, and the first of them is 0.
    std::vector<MeasValue> many = MakeValues(30, base, kDay);
    ASSERT_TRUE(cell->StoreStaticValues(many, nullptr, 0, 100));
    // The list starts with a stale value, so a selection that appended instead of replacing would
    // miss both the count and the first value.
    std::vector<MeasValue> out{MakeValue(base, 99)};
    struct Case {
        uint32_t kind;
        int32_t n;
        size_t count;
        double first;
    };
    // Both ends of a span count. Ten days back from value 29 reach value 19, which makes 11
    // values; one week gives 22 to 29, which is 8; 24 hours and 1440 minutes are the same day and
    // give 28 and 29.
    const Case cases[] = {
        {1, 10, 11, 19}, // days, reference 0: from the newest value
        {2, 1, 8, 22},   // weeks
        {3, 1, 30, 0},   // months: the span starts before the first value
        {4, 1, 30, 0},   // years
        {5, 3, 3, 27},   // values
        {5, 100, 30, 0}, // more than stored: all
        {6, 24, 2, 28},  // hours
        {7, 1440, 2, 28} // minutes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " n " << c.n);
        ASSERT_TRUE(cell->SelectStaticValues(out, c.kind, c.n, 0));
        ASSERT_EQ(out.size(), c.count);
        EXPECT_EQ(out.front().value1, c.first);
        EXPECT_EQ(out.back().value1, 29.0);
    }
    // Reference 1 counts from now: values of 2024 are older than 10 days.
    ASSERT_TRUE(cell->SelectStaticValues(out, 1, 10, 1));
    // Finding nothing in the span is a success with an empty list, unlike the refusals below.
    EXPECT_TRUE(out.empty());

    // Kinds outside 1 to 7 are refused, and so is a count of 0 with a valid kind.
    for (uint32_t kind : {0u, 8u, 9u})
        EXPECT_FALSE(cell->SelectStaticValues(out, kind, 5, 0)) << kind;
    EXPECT_FALSE(cell->SelectStaticValues(out, 5, 0, 0));
    // A stored cell without values succeeds with an empty list, while a cell that was never given
    // an id is refused.
    auto* empty = Add<CDataCellWideband>(6);
    ASSERT_TRUE(empty->SelectStaticValues(out, 5, 5, 0));
    EXPECT_TRUE(out.empty());
    CDataCellWideband unstored(&m_Db, m_Point);
    EXPECT_FALSE(unstored.SelectStaticValues(out, 5, 5, 0));
}

TEST_F(CellStoredItems, CenterLineReferenceTakesTheNearestValueWithinTheTolerance) {
    auto* cell = Add<CDataCellCL>(7);
    // The values lie at 100000 and 300000 and the test asks for 190000, so they are 90000 and
    // 110000 away.
    std::vector<MeasValue> values{ValueAt(100000, 1.5, 2.5), ValueAt(300000, 3.5, 4.5)};
    ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));

    // The candidate is the first value at or after the asked time, here the one at 300000, even
    // though the earlier one is closer. Its distance of 110000 exceeds the tolerance of 100000, so
    // the call fails. A time of 0 and a tolerance of 0 are refused as well.
    EXPECT_FALSE(cell->SetCenterLineReferenceAt(190000, 100000));
    EXPECT_FALSE(cell->SetCenterLineReferenceAt(0, 100000));
    EXPECT_FALSE(cell->SetCenterLineReferenceAt(190000, 0));
    std::vector<MeasValue> stored;
    ASSERT_TRUE(cell->GetReportValues(stored));
    ASSERT_EQ(stored.size(), 2u);
    // A refused call must not mark a value as the reference.
    EXPECT_FALSE(GetMeasValueFlag5(stored[1]));

    // With a tolerance of 120000 the same candidate at a distance of 110000 is accepted.
    ASSERT_TRUE(cell->SetCenterLineReferenceAt(190000, 120000));
    stored.clear();
    ASSERT_TRUE(cell->GetReportValues(stored));
    EXPECT_FALSE(GetMeasValueFlag5(stored[0]));
    EXPECT_TRUE(GetMeasValueFlag5(stored[1]));
    EXPECT_EQ(cell->GetParams()->GapA, 3.5);
    EXPECT_EQ(cell->GetParams()->GapB, 4.5);
    // The stored time is that of the value taken, not the 190000 that was asked for.
    EXPECT_EQ(cell->GetParams()->GapDt, 300000.0);
    // The reference has to reach the database as well as the object, so the column is read with
    // the tool.
    const QString xml = Tool(QStringLiteral("SELECT XmlParams FROM Tbl_Cell WHERE ID = 7;"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<GapA>"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("<GapA>DX0000000000000000</GapA>")));

    // A value exactly at t is taken; after the last value the last one is the candidate.
    EXPECT_TRUE(cell->SetCenterLineReferenceAt(100000, 1));
    EXPECT_EQ(cell->GetParams()->GapA, 1.5);
    // Here the distance is exactly 100000, so the tolerance includes its own bound.
    EXPECT_TRUE(cell->SetCenterLineReferenceAt(400000, 100000));
    EXPECT_EQ(cell->GetParams()->GapA, 3.5);
}

// --- References ---

TEST_F(CellStoredItems, ReferenceValuesAreWholeRecords) {
    auto* cell = Add<CDataCellWideband>(5);
    std::vector<MeasValue> values{MakeValue(1000, 1), MakeValue(2000, 2), MakeValue(3000, 3)};
    ASSERT_TRUE(cell->SaveRefValues(values));
    // Three records of 64 bytes make 192, with no header or count in the blob.
    EXPECT_EQ(Tool(QStringLiteral("SELECT length(Ref) FROM Tbl_Cell WHERE ID = 5;")), QStringLiteral("192"));
    std::vector<MeasValue> out;
    ASSERT_TRUE(cell->LoadRefValues(out));
    ASSERT_EQ(out.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&out[i], &values[i], sizeof(MeasValue)), 0);

    // Saving an empty list removes the reference: the next load reports failure and also empties
    // the list that still held three values.
    ASSERT_TRUE(cell->SaveRefValues({}));
    EXPECT_FALSE(cell->LoadRefValues(out));
    EXPECT_TRUE(out.empty());

    // A blob of 100 bytes is one record of 64 and a rest of 36. It is refused as a whole and the
    // first record is not returned.
    Sql(QStringLiteral("UPDATE Tbl_Cell SET Ref = randomblob(100) WHERE ID = 5;"));
    // Filled beforehand, so that the check for an empty list proves that the failed load cleared
    // it.
    out = values;
    EXPECT_FALSE(cell->LoadRefValues(out));
    EXPECT_TRUE(out.empty());
}

TEST_F(CellStoredItems, RefSpecRoundTripsAndJunkGivesNoNode) {
    // The whole text is compared, so a change to the order, a name, a default or a line break of
    // the items fails here.
    RefSpec fresh;
    EXPECT_EQ(fresh.ToText(), QStringLiteral("<RefSpec><Ver>1</Ver>\n<Defined>0</Defined>\n"
                                             "<Tol_Hor_Hz>DX0000000000000000</Tol_Hor_Hz>\n"
                                             "<TolVer_Minus>DX0000000000000000</TolVer_Minus>\n"
                                             "<TolVer_Plus>DX0000000000C06240</TolVer_Plus>\n"
                                             "<SpeedHz>MAX</SpeedHz>\n"
                                             "<Time>0000000080000000000000000</Time>\n"
                                             "<StepHz>DX0000000000000000</StepHz>\n"
                                             "<FirstLineHz>DX0000000000000000</FirstLineHz>\n"
                                             "<lines></lines>\n</RefSpec>\n"));

    CDataCellSpec unstored(&m_Db, m_Point);
    std::unique_ptr<RefSpec> loaded;
    EXPECT_FALSE(unstored.LoadRefSpec(loaded));
    EXPECT_EQ(loaded, nullptr);

    auto* cell = Add<CDataCellSpec>(8);
    EXPECT_FALSE(cell->LoadRefSpec(loaded)); // empty blob

    // Values other than the defaults are used, so an item lost on the way would make the two texts
    // differ.
    RefSpec spec;
    spec.Defined = 1;
    spec.StepHz = 1.25;
    spec.Time = 0x0102030405060708ull;
    // The list receives heap objects that the test does not delete.
    spec.lines.Add(new SDS_FLOAT(1.0f));
    spec.lines.Add(new SDS_FLOAT(FLT_MAX));
    spec.lines.Add(new SDS_FLOAT(4.5f));
    ASSERT_TRUE(cell->SaveRefXml(spec));
    ASSERT_TRUE(cell->LoadRefSpec(loaded));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ToText(), spec.ToText());
    EXPECT_EQ(loaded->lines.GetCount(), 3);

    // A reference lacking items keeps their defaults, and a damaged item ends the reading.
    PartialRef partial;
    ASSERT_TRUE(cell->SaveRefXml(partial));
    ASSERT_TRUE(cell->LoadRefSpec(loaded));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Defined, 1);
    // TolVer_Plus is absent from the stored text and keeps its default of 150, whereas Time is
    // present but unreadable and ends up as 0.
    EXPECT_EQ(loaded->TolVer_Plus, 150.0);
    EXPECT_EQ(loaded->Time, 0u);

    // Another element inflates but is no reference; junk does not inflate.
    Labels other;
    // Saving accepts any node, so it is the load that has to tell a reference from another
    // element. The node loaded before must be gone after the failure, not left in place.
    ASSERT_TRUE(cell->SaveRefXml(other));
    EXPECT_FALSE(cell->LoadRefSpec(loaded));
    EXPECT_EQ(loaded, nullptr);
    Sql(QStringLiteral("UPDATE Tbl_Cell SET Ref = randomblob(80) WHERE ID = 8;"));
    EXPECT_FALSE(cell->LoadRefSpec(loaded));
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(CellStoredItems, RowOperationsReachTheDatabase) {
    auto* cell = Add<CDataCellWideband>(5);
    // The result is read back with the tool, which sees only what was really written to the file.
    ASSERT_TRUE(cell->WriteLastValueSeverity(12));
    EXPECT_EQ(Tool(QStringLiteral("SELECT LastValSeverityId FROM Tbl_Cell WHERE ID = 5;")),
              QStringLiteral("12"));
    ASSERT_TRUE(cell->SaveGraphView());
    EXPECT_FALSE(Tool(QStringLiteral("SELECT GraphView FROM Tbl_Cell WHERE ID = 5;")).isEmpty());

    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 2;
    t.wDay = 3;
    ASSERT_TRUE(cell->SaveNote(0, t, QStringLiteral("bearing noise")));
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(cell->ReadNotes(notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, QStringLiteral("bearing noise"));

    std::vector<RecordingRec> list;
    // A stored cell without recordings succeeds with an empty list; a cell without a database
    // fails instead.
    EXPECT_TRUE(cell->GetSignalRecordList(list));
    EXPECT_TRUE(list.empty());
    CDataCellWideband detached(nullptr, nullptr);
    EXPECT_FALSE(detached.GetSignalRecordList(list));
    EXPECT_FALSE(detached.WriteLastValueSeverity(1));
}

// --- Binary items ---

TEST_F(CellStoredItems, FileItemsAreStoredAndTheFirstSetsTheFlagOnce) {
    auto* cell = Add<CDataCellFile>(9);
    const QString path = m_Dir.file(QStringLiteral("report.pdf"));
    {
        // The block closes the file, so its bytes are written out before AddFileItem reads them.
        // The length of 12 is given because the data holds a zero byte, at which a plain string
        // would end.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PDF bytes\0\x01\x02", 12);
    }
    FileItemInfo info;
    info.time = TestBaseMs();
    info.name = QStringLiteral("report.pdf");
    info.note = QStringLiteral("pump survey");
    m_Db.StartTrace();
    ASSERT_TRUE(cell->AddFileItem(info, path));
    m_Db.StopTrace();
    EXPECT_GT(info.itemId, 0);
    // The one update of the cell's row sets bit 1 of DbFlags, which the query below reads back.
    EXPECT_EQ(CellRowUpdates(), 1);
    EXPECT_EQ(Tool(QStringLiteral("SELECT DbFlags & 1, (SELECT hex(Data) FROM Tbl_Cell_Bin WHERE CellId = 9) "
                                  "FROM Tbl_Cell WHERE ID = 9;")),
              QStringLiteral("1|504446206279746573000102"));
    // The trace starts anew here, otherwise the update from the first item would still be counted.
    // The flag is already set, so the second item must leave the cell's row alone.
    m_Db.StartTrace();
    ASSERT_TRUE(cell->AddFileItem(info, path));
    m_Db.StopTrace();
    EXPECT_EQ(CellRowUpdates(), 0);

    std::vector<FileItemInfo> list;
    ASSERT_TRUE(cell->LoadFileInfoList(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, QStringLiteral("report.pdf"));
    EXPECT_EQ(list[0].note, QStringLiteral("pump survey"));
    EXPECT_EQ(list[0].time, info.time);

    std::vector<BinaryItemTime> times;
    ASSERT_TRUE(cell->LoadBinaryItemTimes(times));
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].cellId, 9);
    // The second AddFileItem wrote its new id into the same info object, so info now stands for
    // the second item.
    EXPECT_EQ(times[1].itemId, info.itemId);
    EXPECT_EQ(times[1].time, info.time);

    const QString copy = m_Dir.file(QStringLiteral("copy.bin"));
    ASSERT_TRUE(cell->SaveItemDataToFile(list[0].itemId, copy));
    QFile c(copy);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    // The copy is compared with its length given, so the bytes after the zero are checked too.
    EXPECT_EQ(c.readAll(), QByteArray("PDF bytes\0\x01\x02", 12));

    list[0].note = QStringLiteral("changed");
    ASSERT_TRUE(cell->UpdateFileInfo(list[0]));
    ASSERT_TRUE(cell->LoadFileInfoList(list));
    EXPECT_EQ(list[0].note, QStringLiteral("changed"));

    // An unparsable description keeps the defaults.
    Sql(QStringLiteral("UPDATE Tbl_Cell_Bin SET XmlInfo = 'garbage<<' WHERE ID = %1;").arg(list[1].itemId));
    ASSERT_TRUE(cell->LoadFileInfoList(list));
    // The item stays in the list and the load still succeeds; only the name falls back to its
    // empty default.
    EXPECT_TRUE(list[1].name.isEmpty());
}

TEST_F(CellStoredItems, AFileAboveTheLimitIsRefusedThroughTheSink) {
    auto* cell = Add<CDataCellFile>(9);
    const QString path = m_Dir.file(QStringLiteral("huge.bin"));
    // The tool sets the file size without 100 MB of data being written by the test. The size is
    // one byte above 100000000.
    ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"),
                                {QStringLiteral("-s"), QStringLiteral("100000001"), path}),
              0);
    FileItemInfo info;
    info.time = TestBaseMs();
    EXPECT_FALSE(cell->AddFileItem(info, path));
    ASSERT_EQ(m_Sink.Texts().size(), 1);
    EXPECT_TRUE(m_Sink.Texts()[0].contains(QStringLiteral("too big"))) << m_Sink.Texts()[0].toStdString();
    // The refusal comes before anything is stored: no item row exists and the cell does not claim
    // to have data.
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Bin;")), QStringLiteral("0"));
    EXPECT_FALSE(cell->HasData());
    EXPECT_FALSE(cell->AddFileItem(info, m_Dir.file(QStringLiteral("missing.bin"))));
}

TEST_F(CellStoredItems, TextItemsAreUtf16AndAnOddByteIsDropped) {
    auto* cell = Add<CDataCellTxt>(10);
    // With no item stored the load succeeds and leaves the caller's text as it was.
    QString text = QStringLiteral("kept");
    ASSERT_TRUE(cell->LoadTextItem(text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    ASSERT_TRUE(cell->SaveTextItem(QStringLiteral("Öl wechseln"), TestBaseMs()));
    EXPECT_TRUE(cell->HasData());
    EXPECT_EQ(Tool(QStringLiteral("SELECT DbFlags & 1 FROM Tbl_Cell WHERE ID = 10;")), QStringLiteral("1"));
    ASSERT_TRUE(cell->LoadTextItem(text));
    EXPECT_EQ(text, QStringLiteral("Öl wechseln"));

    // The seven bytes hold three complete UTF-16LE units, 4100, 4200 and 4300, and a single 44
    // that has no second half.
    Sql(QStringLiteral("UPDATE Tbl_Cell_Bin SET Data = X'41004200430044' WHERE CellId = 10;"));
    ASSERT_TRUE(cell->LoadTextItem(text));
    EXPECT_EQ(text, QStringLiteral("ABC"));
}

namespace {

// Writes the lowest byte first whatever the host's byte order: 50 becomes 32 00 00 00.
QByteArray U32(uint32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}
// A piece is its length, its type and its bytes. The length counts only the bytes, not the 8 bytes
// of header, so a name of 4 bytes takes 12.
QByteArray Piece(uint32_t type, const QByteArray& bytes) {
    return U32(uint32_t(bytes.size())) + U32(type) + bytes;
}
// A layer starts with the number of its pieces and does not hold its own length; that is added by
// Outer.
QByteArray Layer(const QList<QByteArray>& pieces) {
    QByteArray out = U32(uint32_t(pieces.size()));
    for (const QByteArray& p : pieces)
        out += p;
    return out;
}
// The item starts with the number of layers, and each layer is preceded by its length in bytes.
// That length lets a reader step to the next layer without reading the pieces.
QByteArray Outer(const QList<QByteArray>& layers) {
    QByteArray out = U32(uint32_t(layers.size()));
    for (const QByteArray& l : layers)
        out += U32(uint32_t(l.size())) + l;
    return out;
}
// Copies the floats as they lie in memory, starting at 20 and rising by 1, so six of them match
// the temperatures given to the second written layer.
QByteArray Floats(int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        const float f = 20.0f + float(i);
        out.append(reinterpret_cast<const char*>(&f), 4);
    }
    return out;
}
const QByteArray kNameA("A\0\0\0", 4); // "A" as UTF-16LE with its zero

} // namespace

TEST_F(CellStoredItems, ThermalItemsFollowTheLayerLayout) {
    auto* cell = Add<CDataCellIRImg>(11);
    ThermalItemInfo info;
    info.time = TestBaseMs();
    // The picture size is 2 by 3, so a layer needs exactly 6 temperatures.
    info.resx = 2;
    info.resy = 3;
    info.placement = {4, 5, 14, 25};
    info.note = QStringLiteral("motor");
    std::vector<ThermalLayer> layers(3);
    layers[0].name = QStringLiteral("A"); // name only: not written
    layers[1].name = QStringLiteral("A");
    layers[1].picture = QByteArray("\x89PNG-ish", 8);
    layers[2].name = QStringLiteral("A");
    layers[2].temperatures = {20, 21, 22, 23, 24, 25};
    ASSERT_TRUE(cell->SaveThermalImage(info, layers));
    // Saving uses up the caller's list; the expected bytes are therefore built separately below.
    EXPECT_TRUE(layers.empty());
    EXPECT_GT(info.itemId, 0);
    EXPECT_TRUE(cell->HasData());
    // Type 0 is the name, 1 the temperatures and 2 the picture. The layers take 4 + 12 + 16 = 32
    // and 4 + 12 + 32 = 48 bytes, so the item has 4 + 4 + 32 + 4 + 48 = 92 bytes.
    const QByteArray expected = Outer({Layer({Piece(0, kNameA), Piece(2, QByteArray("\x89PNG-ish", 8))}),
                                       Layer({Piece(0, kNameA), Piece(1, Floats(6))})});
    EXPECT_EQ(Tool(QStringLiteral("SELECT hex(Data) FROM Tbl_Cell_Bin WHERE ID = %1;").arg(info.itemId)),
              QString::fromLatin1(expected.toHex().toUpper()));

    std::vector<ThermalItemInfo> items;
    ASSERT_TRUE(cell->LoadBinaryItemList(items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].resx, 2);
    EXPECT_EQ(items[0].placement.right, 14);
    EXPECT_EQ(items[0].placement.bottom, 25);
    EXPECT_EQ(items[0].note, QStringLiteral("motor"));
    std::vector<ThermalLayer> read;
    ASSERT_TRUE(cell->LoadThermalLayers(items[0], read));
    // Three layers were given and two come back, because the one with only a name was left out
    // when saving.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, QStringLiteral("A"));
    EXPECT_EQ(read[0].picture, QByteArray("\x89PNG-ish", 8));
    EXPECT_EQ(read[1].temperatures.size(), 6u);

    // 100 floats against 8 x 12: the layer keeps name and picture, no temperatures.
    std::vector<ThermalLayer> out;
    const QByteArray mismatch = Outer({Layer({Piece(0, kNameA), Piece(1, Floats(100)), Piece(2, "PNG")})});
    // The expected number of temperatures is passed in as 8 x 12 = 96, so the 100 floats do not
    // fit and are left out, while the result is still true.
    ASSERT_TRUE(ParseThermalItemData(reinterpret_cast<const uint8_t*>(mismatch.constData()), mismatch.size(),
                                     96, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].temperatures.empty());
    EXPECT_EQ(out[0].picture, QByteArray("PNG"));

    // Crafted blobs.
    const QByteArray good = Layer({Piece(0, kNameA), Piece(2, "PNG")});
    // The second piece claims 50 bytes but only 3 follow, so it reaches past the end of its layer.
    QByteArray badPiece = Layer({Piece(0, kNameA), U32(50) + U32(2) + QByteArray("PNG")});
    struct Case {
        const char* what;
        QByteArray blob;
        bool result;
        size_t layers;
    };
    // Damage to the outer frame, such as a wrong count or layer length, gives false and no layers.
    // Damage inside one layer costs only one of the two and the result stays true. The length
    // 0xFFFFFFF0 reads as -16 when signed, so a check against the upper end alone would let it
    // pass.
    const Case cases[] = {
        {"layer length past the end", U32(1) + U32(1000) + good, false, 0},
        {"negative layer length", U32(1) + U32(0xFFFFFFF0u) + good, false, 0},
        {"huge layer count", U32(0x7FFFFFFF) + U32(uint32_t(good.size())) + good, false, 0},
        {"negative layer count", U32(0xFFFFFFFFu), false, 0},
        {"sub-piece past its layer", Outer({badPiece, good}), true, 1},
        {"negative sub-piece length", Outer({Layer({U32(0xFFFFFFFFu) + U32(0)}), good}), true, 1},
        {"short", QByteArray("\x01\0", 2), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        out.clear();
        EXPECT_EQ(
            ParseThermalItemData(reinterpret_cast<const uint8_t*>(c.blob.constData()), c.blob.size(), 6, out),
            c.result);
        EXPECT_EQ(out.size(), c.layers);
    }
    // A stored item shorter than 4 bytes is refused.
    Sql(QStringLiteral("UPDATE Tbl_Cell_Bin SET Data = X'0100' WHERE ID = %1;").arg(info.itemId));
    // The list read still held the two layers from before, and the failed load has to empty it.
    EXPECT_FALSE(cell->LoadThermalLayers(items[0], read));
    EXPECT_TRUE(read.empty());

    // An empty list of layers is not an error when saving.
    std::vector<ThermalLayer> none;
    EXPECT_TRUE(cell->SaveThermalImage(info, none));
}

TEST_F(CellStoredItems, ImageInfoUpdatesOnlyWhatDiffers) {
    auto* cell = Add<CDataCellImg>(12);
    // The line breaks in the text are real ones by the time SQLite sees it, and the fixed id 40 is
    // what the loads below ask for.
    Sql(QStringLiteral(
        "INSERT INTO Tbl_Cell_Bin(ID, CellId, DateTime, Data, XmlInfo) VALUES(40, 12, "
        "'2024-03-01 10:00:00.000', X'00', "
        "'<ImgInfoXml>\n<name>front</name>\n<width>640</width>\n<height>480</height>\n</ImgInfoXml>\n');"));
    ImageItemInfo info;
    ASSERT_TRUE(cell->LoadFirstImageInfo(info));
    EXPECT_EQ(info.cellId, 12);
    EXPECT_EQ(info.itemId, 40);
    EXPECT_EQ(info.name, QStringLiteral("front"));
    EXPECT_EQ(info.width, 640);
    // The info is passed back as it was loaded, so the call succeeds without sending an UPDATE.
    m_Db.StartTrace();
    EXPECT_TRUE(cell->UpdateImageInfo(info));
    m_Db.StopTrace();
    EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("UPDATE")).isEmpty());

    info.name = QStringLiteral("rear");
    // The width is changed together with the name to show that only the name is taken over: the
    // stored width stays 640.
    info.width = 10;
    ASSERT_TRUE(cell->UpdateImageInfo(info));
    ImageItemInfo back;
    ASSERT_TRUE(cell->LoadImageInfo(40, back));
    EXPECT_EQ(back.name, QStringLiteral("rear"));
    EXPECT_EQ(back.width, 640);

    // The item id still exists, but the cell id 13 is not that of this cell, and that alone is
    // enough for a refusal.
    ImageItemInfo foreign = info;
    foreign.cellId = 13;
    EXPECT_FALSE(cell->UpdateImageInfo(foreign));

    // Without a registered codec pictures are refused.
    SetPictureCodec(nullptr);
    // Both directions report the refusal by returning false, the export of a stored picture as
    // well as the adding of a file.
    EXPECT_FALSE(cell->ExportImageItem(40, m_Dir.file(QStringLiteral("x.png"))));
    ImageItemInfo add;
    EXPECT_FALSE(cell->AddImageFile(add, m_Dir.file(QStringLiteral("x.png")), false));
}
