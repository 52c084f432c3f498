// Sensors, user failures, subtypes, routes, bands, tab templates, online units, selections and
// filters of the SQLite back-end on a real file, checked with the sqlite3 tool.
#include "DbTestSupport.h"
#include "TracedSqliteDb.h"

#include "database/DbXmlBlobs.h"
#include "database/Route.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Saves records through m_Db and checks the stored rows with SQL run by Tool, then plants rows,
// triggers or dropped tables through Sql and checks what m_Db reads or refuses. Saves hand the new
// row's id back through the record or an int reference, and later steps use that id to find the
// row. Where the number of statements matters, a test calls StartTrace first and then inspects the
// recorded SQL. The name below mixes both quote characters, a semicolon and Cyrillic, so a save
// that pasted it into SQL unescaped, or narrowed it to Latin-1, would show up.
const QString kOddName = QStringLiteral("Mo'tor \"A\"; DROP TABLE x; Двигатель");

// Adds two shorthands to the schema fixture: one changes the file from outside m_Db, the other
// counts what m_Db has run.
class SqliteCatalogs : public dbtest::SchemaFileTest {
protected:
    // The appended SELECT makes the tool print "ok", which is compared with the whole output, so
    // the given SQL must end in a semicolon and print nothing itself. A failed ASSERT leaves just
    // this helper; the calling test goes on.
    void Sql(const QString& sql) {
        ASSERT_EQ(Tool(sql + QStringLiteral(" SELECT 'ok';")), QStringLiteral("ok"));
    }
    // Counts the traced statements that begin with the given text; the cast to int lets the result
    // be compared with plain literals.
    int Statements(const QString& start) const { return int(m_Db.StatementsStartingWith(start).size()); }
};

// The sensor named "second" is saved before "first", so name order and id order differ and the
// read shows which one is used.
TEST_F(SqliteCatalogs, SensorsKeepTheirJsonAndUnitAndComeInIdOrder) {
    SensorRec a;
    a.Name = QStringLiteral("second");
    a.JParams = Json::Value(Json::objectValue);
    a.JParams["direction"] = "radial";
    a.JParams["wlid"] = 7;
    SensorRec b;
    b.Name = QStringLiteral("first");
    ASSERT_TRUE(m_Db.SaveSensor(a));
    ASSERT_TRUE(m_Db.SaveSensor(b));
    EXPECT_GT(b.Id, a.Id);
    // The tool separates columns with '|': direction, then wlid, then the byte length of the Unit
    // blob, hence "radial|7|36".
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT json_extract(JParams, '$.direction'), json_extract(JParams, '$.wlid'), "
                            "length(Unit) FROM Tbl_Sensors WHERE Id = %1;")
                 .arg(a.Id)),
        QStringLiteral("radial|7|36"));
    // Unit is stored as the raw memory of the struct, so a change of its layout changes the stored
    // format. toHex gives lower case while SQLite's hex() gives upper case, hence toUpper.
    const QByteArray unitHex =
        QByteArray(reinterpret_cast<const char*>(&a.Unit), sizeof(a.Unit)).toHex().toUpper();
    EXPECT_EQ(Tool(QStringLiteral("SELECT hex(Unit) FROM Tbl_Sensors WHERE Id = %1;").arg(a.Id)),
              QString::fromLatin1(unitHex));

    ASSERT_TRUE(m_Db.ReadSensors());
    ASSERT_EQ(m_Db.Sensors().size(), 2u);
    EXPECT_EQ(m_Db.Sensors()[0].Id, a.Id);
    EXPECT_EQ(m_Db.Sensors()[0].JParams["direction"].asString(), "radial");
    EXPECT_EQ(m_Db.Sensors()[0].JParams["wlid"].asInt(), 7);
    EXPECT_EQ(m_Db.Sensors()[1].Name, QStringLiteral("first"));
    // b was saved without touching its JParams, yet its direction reads back as "undef" and not as
    // an empty string.
    EXPECT_EQ(m_Db.Sensors()[1].JParams["direction"].asString(), "undef");
}

// Deleting a sensor takes two changes: its row goes, and the channel sensors that name it get
// SensorId 0. The test makes each of them fail in turn and expects neither to remain.
TEST_F(SqliteCatalogs, DeletingASensorReleasesItsChannelSensorsOnlyWhenBothSucceed) {
    SensorRec s;
    s.Name = QStringLiteral("acc");
    ASSERT_TRUE(m_Db.SaveSensor(s));
    // Two channel sensors use the saved sensor and one uses id 99; arg() fills both places of %1.
    // The third row must come through every step unchanged.
    Sql(QStringLiteral(
            "INSERT INTO Tbl_Tree_Sensors(TreeId, TreePos, SensorId, K, Pos) VALUES(4, 1, %1, 1.5, 'DE'), "
            "(4, 2, %1, 2.5, 'NDE'), (5, 1, 99, 3, 'x');")
            .arg(s.Id));
    const QString users = QStringLiteral("SELECT group_concat(SensorId || ':' || K || ':' || Pos, ',') FROM "
                                         "Tbl_Tree_Sensors ORDER BY ID;");

    // A delete refused by a trigger leaves everything.
    Sql(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE DELETE ON Tbl_Sensors BEGIN SELECT RAISE(ABORT, 'no'); END;"));
    // The trigger aborts the delete from Tbl_Sensors, so the channel sensors must still carry the
    // sensor's id afterwards.
    EXPECT_FALSE(m_Db.DeleteSensor(s.Id));
    EXPECT_EQ(Tool(users), QStringLiteral("%1:1.5:DE,%1:2.5:NDE,99:3.0:x").arg(s.Id));
    Sql(QStringLiteral("DROP TRIGGER refuse;"));

    ASSERT_TRUE(m_Db.DeleteSensor(s.Id));
    // The release clears just the reference: K and Pos keep their values, as in "0:1.5:DE", so the
    // channel sensor's own data outlives the sensor.
    EXPECT_EQ(Tool(users), QStringLiteral("0:1.5:DE,0:2.5:NDE,99:3.0:x"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Sensors;")), QStringLiteral("0"));

    // Without the channel sensors' table the release cannot run: the sensor stays.
    SensorRec t;
    ASSERT_TRUE(m_Db.SaveSensor(t));
    Sql(QStringLiteral("DROP TABLE Tbl_Tree_Sensors;"));
    // This time the other half fails, since the table to be released is gone.
    EXPECT_FALSE(m_Db.DeleteSensor(t.Id));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Sensors WHERE Id = %1;").arg(t.Id)),
              QStringLiteral("1"));
    // A transaction left open by the failed delete would take in the saves that follow.
    EXPECT_FALSE(m_Db.IsInTransaction());
}

// Reading appends to the caller's vector, a delete of an unknown id succeeds, and a save under an
// unknown id fails.
TEST_F(SqliteCatalogs, UserFailuresReadByNameAppendAndDeleteOnlyWhatExists) {
    for (const char* name : {"Zeta", "alpha", "Beta"}) {
        UserFailureRec f;
        f.Name = QString::fromLatin1(name);
        f.XmlInfo = QStringLiteral("<x>%1</x>").arg(f.Name);
        ASSERT_TRUE(m_Db.SaveUserFailure(f));
        EXPECT_GT(f.Id, 0);
    }
    std::vector<UserFailureRec> list;
    ASSERT_TRUE(m_Db.ReadUserFailures(list));
    ASSERT_EQ(list.size(), 3u);
    // The order is by character code, where capitals come before small letters: Beta, Zeta, alpha.
    // An order that ignored case would put alpha first.
    EXPECT_EQ(list[0].Name, QStringLiteral("Beta"));
    EXPECT_EQ(list[1].Name, QStringLiteral("Zeta"));
    EXPECT_EQ(list[2].Name, QStringLiteral("alpha"));
    EXPECT_EQ(list[2].XmlInfo, QStringLiteral("<x>alpha</x>"));
    // The vector still holds three records, so a second read brings it to 3 + 3 = 6. A caller that
    // wants a clean list has to clear it.
    ASSERT_TRUE(m_Db.ReadUserFailures(list));
    EXPECT_EQ(list.size(), 6u);

    m_Db.StartTrace();
    // A missing row counts as deleted, and no DELETE is sent for it. The existing id below sends
    // exactly one.
    EXPECT_TRUE(m_Db.DeleteUserFailure(999));
    EXPECT_EQ(Statements(QStringLiteral("DELETE")), 0);
    EXPECT_TRUE(m_Db.DeleteUserFailure(list[0].Id));
    EXPECT_EQ(Statements(QStringLiteral("DELETE")), 1);
    UserFailureRec missing;
    missing.Id = 999;
    // A record that already carries an id is not inserted as new, so with no row 999 there is
    // nowhere to store it.
    EXPECT_FALSE(m_Db.SaveUserFailure(missing));
}

// Bytes are set at the start, the middle and the very end of the block, so a shortened or shifted
// blob is noticed.
TEST_F(SqliteCatalogs, SubtypesStoreTheirBlockAndXmlApart) {
    SubTypeRec rec;
    rec.Data[0] = 0x11;
    rec.Data[1000] = 0x22;
    rec.Data[2051] = 0x33;
    int id = -1;
    ASSERT_TRUE(m_Db.SaveSubType(id, QStringLiteral("FFT 400"), rec.Data));
    ASSERT_GT(id, 0);
    // substr counts from 1, so index 1000 is read at 1001 and the last index, 2051, at 2052, which
    // is also the blob's length. XmlParams is still null because SaveSubType does not write it.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT length(Data), hex(substr(Data, 1, 1)), hex(substr(Data, 1001, 1)), "
                            "hex(substr(Data, 2052, 1)), typeof(XmlParams) FROM Tbl_SubTypes WHERE Id = %1;")
                 .arg(id)),
        QStringLiteral("2052|11|22|33|null"));

    QString text = QStringLiteral("unchanged");
    // For an id without a row, both XML calls report success; the read leaves the caller's text as
    // it was. The return value therefore does not tell whether the subtype exists.
    EXPECT_TRUE(m_Db.ReadSubTypeXmlParams(id + 50, &text));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_TRUE(m_Db.WriteSubTypeXmlParams(id + 50, &text));
    const QString xml = QStringLiteral("<XmlSubtypePar><a>1</a></XmlSubtypePar>\n");
    ASSERT_TRUE(m_Db.WriteSubTypeXmlParams(id, &xml));
    ASSERT_TRUE(m_Db.ReadSubTypeXmlParams(id, &text));
    EXPECT_EQ(text, xml);
    // A null target is refused even though the row exists.
    EXPECT_FALSE(m_Db.ReadSubTypeXmlParams(id, nullptr));

    ASSERT_TRUE(m_Db.ReadSubTypes());
    ASSERT_EQ(m_Db.SubTypes().size(), 1u);
    // The block must also survive the way back into memory, not just the write checked with the
    // tool.
    EXPECT_EQ(m_Db.SubTypes()[0].Data[1000], 0x22);
    EXPECT_EQ(m_Db.SubTypes()[0].Data[2051], 0x33);

    // Any id other than -1 updates; a missing row stores nothing and says so.
    int missing = 0;
    EXPECT_FALSE(m_Db.SaveSubType(missing, QStringLiteral("x"), rec.Data));

    Sql(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON Tbl_SubTypes BEGIN SELECT RAISE(ABORT, 'no'); END;"));
    // The sink is emptied first so that the message found below can come from this refused insert
    // alone.
    m_Sink.Clear();
    int another = -1;
    EXPECT_FALSE(m_Db.SaveSubType(another, QStringLiteral("y"), rec.Data));
    // The caller's id stays at -1, so the same variable still means a new subtype on a later try.
    EXPECT_EQ(another, -1);
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Err saving subtype")));
}

// Route cells are kept as a blob of 4-byte words next to a separate count, and the two can
// disagree in a stored row.
TEST_F(SqliteCatalogs, RoutesStoreTheirCellsAsLittleEndianWordsAndReadOnlyWhatTheBlobHolds) {
    RouteRec fresh;
    EXPECT_EQ(fresh.Id, -1);
    fresh.Name = QStringLiteral("Walk");
    fresh.Guid = QStringLiteral("{G}");
    fresh.CellList = {1, 258, 0x01020304};
    fresh.CellCount = 3;
    fresh.Params = QStringLiteral("<p a=\"1\">\r\n x</p>");
    ASSERT_TRUE(m_Db.SaveRoute(fresh));
    ASSERT_GT(fresh.Id, 0);
    // Each word has its lowest byte first: 1 is 01000000, 258 (0x0102) is 02010000 and 0x01020304
    // is 04030201. Joined, they make 12 bytes for 3 cells.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT hex(CellList), CellCount FROM Tbl_Routes WHERE ID = %1;").arg(fresh.Id)),
        QStringLiteral("010000000201000004030201|3"));
    RouteRec empty;
    empty.Name = QStringLiteral("Empty");
    ASSERT_TRUE(m_Db.SaveRoute(empty));
    RouteRec missing;
    // -1 is the id of a new route, so 0 is not taken as new and the save fails.
    missing.Id = 0;
    EXPECT_FALSE(m_Db.SaveRoute(missing));

    RouteRec* routes = nullptr;
    uint64_t count = 0;
    ASSERT_TRUE(m_Db.ReadRoutes(routes, count));
    // ReadRoutes hands over an array that the caller must free with delete[]. The unique_ptr does
    // that, also when an ASSERT leaves the test early; the raw pointer stays usable meanwhile.
    std::unique_ptr<RouteRec[]> owned(routes);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(routes[0].CellList, (std::vector<int32_t>{1, 258, 0x01020304}));
    // The parameter text comes back character for character, including its CR LF and the space
    // after it.
    EXPECT_EQ(routes[0].Params, fresh.Params);
    EXPECT_EQ(routes[1].CellCount, 0);
    EXPECT_TRUE(routes[1].CellList.empty());

    // A stored count the blob cannot back is not trusted.
    for (const char* stored : {"-5", "1000000"}) {
        // Just the count is changed and the blob keeps its 12 bytes, so both the negative and the
        // huge count must give 12 / 4 = 3 cells.
        Sql(QStringLiteral("UPDATE Tbl_Routes SET CellCount = %1 WHERE ID = %2;")
                .arg(QLatin1String(stored))
                .arg(fresh.Id));
        RouteRec* again = nullptr;
        ASSERT_TRUE(m_Db.ReadRoutes(again, count));
        std::unique_ptr<RouteRec[]> owner(again);
        EXPECT_EQ(again[0].CellCount, 3) << stored;
        EXPECT_EQ(again[0].CellList, (std::vector<int32_t>{1, 258, 0x01020304})) << stored;
    }
}

// The names are saved in an order that differs from the alphabet, so row order and name order can
// be told apart.
TEST_F(SqliteCatalogs, LoadedRoutesAreSortedByTheSettingAndStoreFreshParameters) {
    const char* names[] = {"beta", "Alpha", "gamma"};
    for (const char* name : names) {
        RouteRec r;
        r.Name = QString::fromLatin1(name);
        r.Params = QStringLiteral("  <MachOrder>%1</MachOrder>\t").arg(r.Name);
        ASSERT_TRUE(m_Db.SaveRoute(r));
    }
    struct Case {
        int mode;
        QStringList order;
    } cases[] = {
        {1, {"Alpha", "beta", "gamma"}}, {0, {"beta", "Alpha", "gamma"}}, {5, {"beta", "Alpha", "gamma"}}};
    // The sort mode is a global shared with other tests in the process, so its value is kept here
    // and put back after the loop.
    const int saved = g_UserGlobalSettings.RouteSort;
    for (const Case& c : cases) {
        g_UserGlobalSettings.RouteSort = c.mode;
        // Each load replaces the routes of the one before. If they piled up, the second case would
        // collect six names instead of three.
        ASSERT_TRUE(m_Db.LoadRoutes());
        QStringList order;
        for (size_t i = 0; i < m_Db.GetRoutes().size(); ++i) {
            order << m_Db.GetRoutes()[i]->GetName();
            // The list index follows the sorted place, not the row id: in mode 1 Alpha gets 0
            // although it was saved second.
            EXPECT_EQ(m_Db.GetRoutes()[i]->GetListIndex(), int(i));
        }
        // Mode 1 sorts by name, while 0 and the unlisted value 5 keep the order of saving.
        EXPECT_EQ(order, c.order) << c.mode;
    }
    g_UserGlobalSettings.RouteSort = saved;

    // Stored again, the text it was read from gives way to the route's own parameter XML.
    RouteRec rec;
    // The last case left the routes in row order, so this is "beta", whose stored text held a
    // MachOrder element.
    m_Db.GetRoutes()[0]->FillRecord(rec);
    ASSERT_TRUE(m_Db.SaveRoute(rec));
    // Line feeds are turned into '|' so that the result fits on one line of tool output. The
    // MachOrder text must be gone.
    EXPECT_EQ(Tool(QStringLiteral("SELECT replace(Params, char(10), '|') FROM Tbl_Routes WHERE ID = %1;")
                       .arg(rec.Id)),
              QStringLiteral("<RouteParamsXml><RouteSrt>0</RouteSrt>|<sort></sort>|</RouteParamsXml>|"));
    ASSERT_TRUE(m_Db.DeleteRoute(m_Db.GetRoutes()[0].get()));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Routes;")), QStringLiteral("2"));
}

// Cells and branches share this table and may have equal ids, so IsBranch is part of what
// identifies the owner.
TEST_F(SqliteCatalogs, BandsOfACellAndOfABranchWithTheSameIdStayApart) {
    Sql(QStringLiteral(
        "INSERT INTO Tbl_CellBands(CellId, Name, FMin, FMax, IsBranch) VALUES(7, 'cell a', 1, 2, 0), "
        "(7, 'branch', 3, 4, 1), (7, 'cell b', 5, 6, 0), (8, 'other', 0, 1, 0);"));
    CDataCell cell(&m_Db, nullptr);
    cell.SetId(7);
    std::vector<CellBandRec> bands;
    // The second argument selects the kind of owner: 0 leaves out the row 'branch', which has the
    // same CellId 7.
    ASSERT_TRUE(m_Db.ReadCellBands(7, 0, &bands));
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].Name, QStringLiteral("cell a"));
    EXPECT_EQ(bands[1].FMax, 6.0);
    ASSERT_TRUE(m_Db.DeleteCellBands(&cell));
    // Removing the bands of cell 7 must spare both the branch with id 7 and the cell with id 8.
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Name, ',') FROM Tbl_CellBands ORDER BY ID;")),
              QStringLiteral("branch,other"));
    EXPECT_FALSE(m_Db.ReadCellBands(7, 0, nullptr));

    Sql(QStringLiteral("DROP TABLE Tbl_CellBands;"));
    EXPECT_FALSE(m_Db.ReadCellBands(7, 1, &bands));
    // The vector still held two bands from the earlier read; a failed read must not leave them
    // there as if they were current.
    EXPECT_TRUE(bands.empty());
    EXPECT_FALSE(m_Db.DeleteCellBands(&cell));
}

// Reading templates replaces the list kept in m_Db, so two reads in a row still give two entries.
TEST_F(SqliteCatalogs, TabTemplatesAreReadOnceEachWithTheirXml) {
    Protocol p;
    p.m_Name = kOddName;
    p.bOpenOnStart = 1;
    auto* tab = new ProtocolTab;
    // The angle brackets have to be escaped in the XML, or the text could not be parsed back into
    // the same tab.
    tab->Name = QStringLiteral("Tab <1>");
    p.Tabs.Add(tab);
    ASSERT_TRUE(m_Db.SaveTabTemplate(&p));
    Protocol q;
    q.m_Name = QStringLiteral("plain");
    ASSERT_TRUE(m_Db.SaveTabTemplate(&q));
    ASSERT_TRUE(m_Db.ReadTabTemplates());
    ASSERT_TRUE(m_Db.ReadTabTemplates());
    ASSERT_EQ(m_Db.TabTemplates().size(), 2u);
    const Protocol& read = *m_Db.TabTemplates()[0];
    EXPECT_EQ(read.m_Id, p.m_Id);
    EXPECT_EQ(read.m_Name, kOddName);
    // Comparing the two texts covers the tabs and the bOpenOnStart flag without naming each field.
    EXPECT_EQ(read.ToText(), p.ToText());

    ASSERT_TRUE(m_Db.DeleteTabTemplate(&q));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_TabTempl;")), QStringLiteral("1"));
    Protocol never;
    // An id that was never given by a save is not created on demand.
    never.m_Id = 77;
    EXPECT_FALSE(m_Db.SaveTabTemplate(&never));
}

// "zz unit" is saved before "aa unit", so sorting by text would reverse the expected order.
TEST_F(SqliteCatalogs, OnlineUnitsComeInRowOrder) {
    int a = 0;
    int b = 0;
    ASSERT_TRUE(m_Db.SaveOnlineUnit(a, QStringLiteral("zz unit")));
    ASSERT_TRUE(m_Db.SaveOnlineUnit(b, QStringLiteral("aa unit")));
    // a was 0 for the insert and now holds its row's id, so this call updates that row and the
    // count stays at two.
    ASSERT_TRUE(m_Db.SaveOnlineUnit(a, QStringLiteral("zz unit 2")));
    // The vector starts with one stray element to show that the read clears it, unlike
    // ReadUserFailures, which appends.
    std::vector<OnlineUnitRec> units{OnlineUnitRec{}};
    ASSERT_TRUE(m_Db.ReadOnlineUnits(&units));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].Id, a);
    EXPECT_EQ(units[0].Params, QStringLiteral("zz unit 2"));
    EXPECT_EQ(units[1].Params, QStringLiteral("aa unit"));
    EXPECT_FALSE(m_Db.ReadOnlineUnits(nullptr));

    m_Db.StartTrace();
    // Id 0 is refused before any SQL is run.
    EXPECT_FALSE(m_Db.DeleteOnlineUnit(0));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    EXPECT_TRUE(m_Db.DeleteOnlineUnit(b));
    int missing = 999;
    EXPECT_FALSE(m_Db.SaveOnlineUnit(missing, QStringLiteral("x")));
}

// The rows are planted in the order b, a, c and carry no position. The first read has to number
// them by name and also write the numbers back.
TEST_F(SqliteCatalogs, SelectionsWithoutPositionsGetThemInNameOrderAndKeepThem) {
    for (const char* name : {"b", "a", "c"}) {
        // Stored without "_sort", as older programs did.
        Sql(QStringLiteral(
                "INSERT INTO Tbl_TreeSel(Name, XmlData) VALUES('%1', '<XmlItIdVec><ItIdVec><XmlTItemId>"
                "<IsBranch>1</IsBranch><Id>5</Id></XmlTItemId><XmlTItemId><IsBranch>0</IsBranch><Id>5</Id>"
                "</XmlTItemId></ItIdVec></XmlItIdVec>');")
                .arg(QLatin1String(name)));
    }
    std::vector<TreeSelection*> list;
    ASSERT_TRUE(m_Db.ReadTreeSelections(&list));
    ASSERT_EQ(list.size(), 3u);
    const char* expected[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[size_t(i)]->Name, QString::fromLatin1(expected[i]));
        // Positions start at 1, so a, b and c get 1, 2 and 3.
        EXPECT_EQ(list[size_t(i)]->Order, i + 1);
        ASSERT_EQ(list[size_t(i)]->Items.size(), 2u);
        EXPECT_TRUE(list[size_t(i)]->Items[0].IsBranch);
        // Both items have Id 5 and differ just in IsBranch, so the flag has to be kept to tell the
        // two targets apart.
        EXPECT_FALSE(list[size_t(i)]->Items[1].IsBranch);
        EXPECT_EQ(list[size_t(i)]->Items[1].Id, 5);
    }
    // instr(...) > 0 yields 1 when the XML holds the expected position, and that digit is glued to
    // the name: "a1" means that <_sort>1</_sort> was found in row a.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT group_concat(Name || (instr(XmlData, '<_sort>' || "
                            "CASE Name WHEN 'a' THEN 1 WHEN 'b' THEN 2 ELSE 3 END || '</_sort>') > 0), ',') "
                            "FROM (SELECT * FROM Tbl_TreeSel ORDER BY Name);")),
        QStringLiteral("a1,b1,c1"));
    // Read again into the same list: everything twice, no more saves.
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.ReadTreeSelections(&list));
    EXPECT_EQ(list.size(), 6u);
    // The positions are now in the stored XML, so numbering them again would be needless writing.
    EXPECT_EQ(Statements(QStringLiteral("UPDATE")), 0);
    // The read allocates every selection and leaves the caller to delete it. The second read made
    // new objects, so no pointer is in the list twice.
    for (TreeSelection* s : list)
        delete s;

    TreeSelection unnamed;
    unnamed.Items.push_back({1, true});
    TreeSelection noItems;
    noItems.Name = QStringLiteral("n");
    m_Db.StartTrace();
    // A selection needs a name and at least one item; these two and the null pointer are turned
    // down before any SQL.
    EXPECT_FALSE(m_Db.SaveTreeSelection(&unnamed));
    EXPECT_FALSE(m_Db.SaveTreeSelection(&noItems));
    EXPECT_FALSE(m_Db.SaveTreeSelection(nullptr));
    EXPECT_TRUE(m_Db.statements.isEmpty());
}

// The text contains markup characters and Cyrillic, both of which must survive the way through the
// stored parameters.
TEST_F(SqliteCatalogs, TreeFiltersRoundTripTheirParameters) {
    TreeFilterRec f;
    f.Name = kOddName;
    f.Params->csTreeItemText = QStringLiteral("pump <&> Насос");
    f.Params->nTreeRadio = 2;
    ASSERT_TRUE(m_Db.SaveTreeFilter(f));
    TreeFilterRec g;
    g.Name = QStringLiteral("second");
    ASSERT_TRUE(m_Db.SaveTreeFilter(g));
    // Three blank records are put in first; the read must drop them and return the two saved
    // filters.
    std::vector<TreeFilterRec> list(3);
    ASSERT_TRUE(m_Db.ReadTreeFilters(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Id, f.Id);
    EXPECT_EQ(list[0].Name, kOddName);
    EXPECT_EQ(list[0].Params->ToText(), f.Params->ToText());

    TreeFilterRec never;
    m_Db.StartTrace();
    // Deleting a filter that was never saved succeeds without SQL, whereas DeleteOnlineUnit(0)
    // returns false.
    EXPECT_TRUE(m_Db.DeleteTreeFilter(never));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    EXPECT_TRUE(m_Db.DeleteTreeFilter(g));
    never.Id = 999;
    EXPECT_FALSE(m_Db.SaveTreeFilter(never));
}

// Every catalogue save, with the collector inserting a row of its own after each of ours: the
// record gets its own row's id, and an awkward name comes back unchanged.
TEST_F(SqliteCatalogs, EverySaveTakesItsOwnRowsIdAndKeepsItsName) {
    // The tree bearing, mark, note and channel sensor saves need an owner in the tree; this one
    // stands in with id 3 and no row of its own.
    CBranch item(&m_Db, nullptr, BRANCH_MACHINE);
    item.SetId(3);
    // One save to be tried: where its row lands and how to run it.
    struct Case {
        const char* table;
        const char* column;                      // the text column the collector marks and the name goes to
        std::function<int(const QString&)> save; // the id given, 0 on failure
    };
    // The lambdas hold references to item and use the fixture, so they must not outlive this test.
    // Each makes a new record, and every failure is mapped to 0, which is never a valid id here.
    const Case cases[] = {
        {"Tbl_Sensors", "Name",
         [&](const QString& n) {
             SensorRec r;
             r.Name = n;
             return m_Db.SaveSensor(r) ? r.Id : 0;
         }},
        {"Tbl_User_Failure", "Name",
         [&](const QString& n) {
             UserFailureRec r;
             r.Name = n;
             return m_Db.SaveUserFailure(r) ? r.Id : 0;
         }},
        {"Tbl_SubTypes", "Name",
         [&](const QString& n) {
             SubTypeRec r;
             // -1 asks for a new subtype, while the online units below use 0 for the same purpose.
             int id = -1;
             return m_Db.SaveSubType(id, n, r.Data) ? id : 0;
         }},
        {"Tbl_Routes", "Name",
         [&](const QString& n) {
             RouteRec r;
             r.Name = n;
             return m_Db.SaveRoute(r) ? r.Id : 0;
         }},
        {"Tbl_TabTempl", "Name",
         [&](const QString& n) {
             Protocol p;
             p.m_Name = n;
             return m_Db.SaveTabTemplate(&p) ? p.m_Id : 0;
         }},
        {"Tbl_OnlineUnits", "Params",
         [&](const QString& n) {
             int id = 0;
             return m_Db.SaveOnlineUnit(id, n) ? id : 0;
         }},
        {"Tbl_TreeSel", "Name",
         [&](const QString& n) {
             TreeSelection s;
             s.Name = n;
             // Without an item the selection would be refused before it reached the table.
             s.Items.push_back({1, true});
             return m_Db.SaveTreeSelection(&s) ? s.Id : 0;
         }},
        {"Tbl_TreeFilter", "Name",
         [&](const QString& n) {
             TreeFilterRec f;
             f.Name = n;
             return m_Db.SaveTreeFilter(f) ? f.Id : 0;
         }},
        {"Tbl_Bearings", "Name",
         [&](const QString& n) {
             BearingRec b;
             b.Name = n;
             return m_Db.SaveBearing(b) ? b.Id : 0;
         }},
        {"Tbl_Tree_Bearings", "Name",
         [&](const QString& n) {
             std::vector<BearingRec> list(1);
             list[0].Name = n;
             return m_Db.SaveTreeBearing(&item, list) ? list[0].Id : 0;
         }},
        {"Tbl_TreeMarks", "Name",
         [&](const QString& n) {
             TreeMarkRec m;
             m.Name = n;
             return m_Db.SaveTreeMark(&item, m) ? m.Id : 0;
         }},
        {"Tbl_TreeNotes", "Text",
         [&](const QString& n) {
             TreeNoteRec note;
             note.text = n;
             return m_Db.SaveTreeNote(&item, note) ? note.id : 0;
         }},
        {"Tbl_Tree_Sensors", "Pos",
         [&](const QString& n) {
             // The save takes a block of six. Slot 0 gets sensor 1 and the name under test, and
             // its ID is the one handed back.
             ChannelSensorRec block[6];
             ResetChannelSensors6(block);
             for (ChannelSensorRec& r : block)
                 r.SensorId = INT_MAX;
             block[0].SensorId = 1;
             block[0].Pos = n;
             return m_Db.SaveTreeSensor(&item, block) ? block[0].ID : 0;
         }},
    };
    for (const Case& c : cases) {
        const QString table = QLatin1String(c.table);
        const QString column = QLatin1String(c.column);
        // The WHEN clause keeps the collector's own row from firing the trigger again. IS NOT also
        // holds for a null column, where <> would give null and skip the insert.
        Sql(QStringLiteral(
                "CREATE TRIGGER collector_%1 AFTER INSERT ON %1 WHEN NEW.%2 IS NOT 'collector' BEGIN "
                "INSERT INTO %1(%2) VALUES('collector'); END;")
                .arg(table, column));
        // On an empty table our row gets id 1 and the collector's gets 2, so a save that looked up
        // max(ID) would return 2. last_insert_rowid() is restored when a trigger ends and still
        // gives 1.
        const int id = c.save(kOddName);
        ASSERT_GT(id, 0) << c.table;
        // The comparison is made inside SQLite, so single quotes are doubled for the literal.
        // QString(kOddName) makes a copy because replace() changes the string in place.
        EXPECT_EQ(
            Tool(QStringLiteral("SELECT %2 = '%3' FROM %1 WHERE ID = %4;")
                     .arg(table, column, QString(kOddName).replace(QLatin1Char('\''), QStringLiteral("''")))
                     .arg(id)),
            QStringLiteral("1"))
            << c.table;
        // A higher id proves that the collector really inserted its row; otherwise the check above
        // would hold without testing anything.
        EXPECT_EQ(Tool(QStringLiteral("SELECT max(ID) > %2 FROM %1;").arg(table).arg(id)),
                  QStringLiteral("1"))
            << c.table;
    }
}

} // namespace

namespace {

// A save by an id that no row has stores nothing and must say so.
TEST_F(SqliteCatalogs, SavesOfMissingRowsAreFalse) {
    // The owner is there for the mark and the tree bearing, so that the unknown record id is what
    // makes them fail.
    CBranch item(&m_Db, nullptr, BRANCH_MACHINE);
    item.SetId(3);
    const int missing = 4242;
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"sensor",
         [&] {
             SensorRec r;
             r.Id = missing;
             return m_Db.SaveSensor(r);
         }},
        {"mark",
         [&] {
             TreeMarkRec m;
             m.Id = missing;
             return m_Db.SaveTreeMark(&item, m);
         }},
        {"bearing",
         [&] {
             BearingRec b;
             b.Id = missing;
             return m_Db.SaveBearing(b);
         }},
        {"tree bearing",
         [&] {
             std::vector<BearingRec> list(1);
             list[0].Id = missing;
             return m_Db.SaveTreeBearing(&item, list);
         }},
        {"selection",
         [&] {
             TreeSelection s;
             s.Id = missing;
             // Name and item are filled in so that the refusal comes from the missing row and not
             // from the check for incomplete selections.
             s.Name = QStringLiteral("s");
             s.Items.push_back({1, false});
             return m_Db.SaveTreeSelection(&s);
         }},
    };
    // EXPECT lets the remaining cases run after a failure, and the name tells which save was at
    // fault.
    for (const auto& [name, save] : cases)
        EXPECT_FALSE(save()) << name;
}

} // namespace
