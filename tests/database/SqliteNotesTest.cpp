// Notes, marks, graph marks, bearings and channel sensors of the SQLite back-end on a real file.
#include "DbTestSupport.h"
#include "TracedSqliteDb.h"

#include "core/ProgramTime.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>

namespace {

// Tree item 5 and cell 9 own the records in these tests. Item 5 needs its row in Tbl_Tree because
// SaveTreeNote stamps that row; the cell's notes are keyed by its ID alone.
class SqliteNotes : public dbtest::SchemaFileTest {
protected:
    void SetUp() override {
        dbtest::SchemaFileTest::SetUp();
        m_Item.SetId(5);
        m_Cell.SetId(9);
        Sql(QStringLiteral("INSERT INTO Tbl_Tree(ID, Name) VALUES(5, 'pump');"));
    }
    // The text must end its last statement with a semicolon, since another SELECT is put behind it
    // to give the tool an output to compare. A failed ASSERT leaves only this helper: the test
    // that called it goes on.
    void Sql(const QString& sql) {
        ASSERT_EQ(Tool(sql + QStringLiteral(" SELECT 'ok';")), QStringLiteral("ok"));
    }

    CBranch m_Item{&m_Db, nullptr, BRANCH_POINT_3D};
    CDataCell m_Cell{&m_Db, nullptr};
};

TEST_F(SqliteNotes, ATreeNoteMarksItsItemChangedAndANullIdDeletesAllOfThem) {
    TreeNoteRec note;
    note.text = QStringLiteral("bearing noise");
    note.time = 133000000000000000ull;
    // The stamp must lie between two clock readings. Modified drops the milliseconds, so with
    // before at 5400 ms the row may say 5000; hence the slack of 1000 on the lower bound.
    const double before = SqlTimestampToMs(GetLocalSqlTimestamp());
    ASSERT_TRUE(m_Db.SaveTreeNote(&m_Item, note));
    const double after = SqlTimestampToMs(GetLocalSqlTimestamp());
    ASSERT_GT(note.id, 0);
    const double modified = Tool(QStringLiteral("SELECT Modified FROM Tbl_Tree WHERE ID = 5;")).toDouble();
    EXPECT_GE(modified, before - 1000); // stored to the second
    EXPECT_LE(modified, after);

    TreeNoteRec second;
    second.text = QStringLiteral("second");
    // The trigger makes just the stamp on the tree item fail. The note is stored all the same and
    // the call answers true; the failure shows only in the log.
    Sql(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE OF Modified ON Tbl_Tree BEGIN SELECT RAISE(ABORT, 'no'); "
        "END;"));
    m_Sink.Clear();
    EXPECT_TRUE(m_Db.SaveTreeNote(&m_Item, second));
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Error while updating tree item!")));

    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(m_Db.ReadTreeNotes(&m_Item, notes));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].id, note.id);
    EXPECT_EQ(notes[0].text, note.text);
    EXPECT_EQ(notes[0].time, note.time);

    TreeNoteRec missing;
    missing.id = 999;
    EXPECT_FALSE(m_Db.SaveTreeNote(&m_Item, missing));
    EXPECT_TRUE(m_Db.DeleteTreeNote(&m_Item, nullptr));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_TreeNotes;")), QStringLiteral("0"));
}

TEST_F(SqliteNotes, CellNotesKeepOnlyTheirRowsFieldsAndANullIdDeletesAll) {
    SQL_TIMESTAMP_STRUCT t{2024, 3, 4, 5, 6, 7, 0};
    ASSERT_TRUE(m_Db.SaveCellNote(&m_Cell, 0, t, QStringLiteral("first")));
    ASSERT_TRUE(m_Db.SaveCellNote(&m_Cell, 0, t, QStringLiteral("second")));
    Sql(QStringLiteral("INSERT INTO Tbl_CellNotes(CellId, Text) VALUES(10, 'other');"));
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(m_Db.ReadCellNotes(&m_Cell, notes));
    ASSERT_EQ(notes.size(), 2u);
    TreeNoteRec reset;
    // Reading a cell note fills the text, the time and the owner; type, confirm and confirmTime
    // must have the values of a reset record. treeId carries the cell's ID here, 9.
    InitTreeNoteRecord(reset);
    EXPECT_EQ(notes[0].text, QStringLiteral("first"));
    EXPECT_EQ(notes[0].treeId, 9);
    EXPECT_EQ(notes[0].time, SqlTimestampToFileTime(t));
    EXPECT_EQ(notes[0].type, reset.type);
    EXPECT_EQ(notes[0].confirm, reset.confirm);
    EXPECT_EQ(notes[0].confirmTime, reset.confirmTime);
    EXPECT_FALSE(m_Db.SaveCellNote(&m_Cell, 999, t, QStringLiteral("gone")));
    ASSERT_TRUE(m_Db.DeleteCellNote(&m_Cell, nullptr));
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Text) FROM Tbl_CellNotes;")), QStringLiteral("other"));
}

// Repeated reads on an unchanged file come from one pass over the notes, in the same order, and
// every change of the file in between is seen by the next read.
TEST_F(SqliteNotes, CellNotesReadAgainSeeEveryChangeMadeMeanwhile) {
    CDataCell other(&m_Db, nullptr);
    other.SetId(10);
    const SQL_TIMESTAMP_STRUCT t{2024, 3, 4, 5, 6, 7, 0};
    ASSERT_TRUE(m_Db.SaveCellNote(&m_Cell, 0, t, QStringLiteral("first")));
    ASSERT_TRUE(m_Db.SaveCellNote(&other, 0, t, QStringLiteral("other")));
    ASSERT_TRUE(m_Db.SaveCellNote(&m_Cell, 0, t, QStringLiteral("second")));
    // Flattens the notes of a cell to a form like 9:first,9:second, the same that the group_concat
    // queries below give, so the two can be compared as strings.
    const auto texts = [](I_Db& db, CDataCell& cell) {
        std::vector<TreeNoteRec> notes;
        EXPECT_TRUE(db.ReadCellNotes(&cell, notes));
        QStringList out;
        for (const TreeNoteRec& n : notes)
            out << QStringLiteral("%1:%2").arg(n.treeId).arg(n.text);
        return out.join(QLatin1Char(','));
    };
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // The changes run in this order on one file and build on each other: third and more are added,
    // undone comes and goes, first is removed. Two come from the sqlite3 tool, which is another
    // process, and two from m_Db itself.
    const Change changes[] = {
        {"another process adds",
         [&] { Sql(QStringLiteral("INSERT INTO Tbl_CellNotes(CellId, Text) VALUES(9, 'third');")); }},
        {"this connection adds",
         [&] { ASSERT_TRUE(m_Db.SaveCellNote(&other, 0, t, QStringLiteral("more"))); }},
        {"this connection rolls an addition back",
         [&] {
             // Inside the transaction the reads must show the uncommitted note. After the rollback
             // nothing kept from those reads may remain, which the comparison after make() checks.
             ASSERT_TRUE(m_Db.BeginTransaction());
             ASSERT_TRUE(m_Db.SaveCellNote(&m_Cell, 0, t, QStringLiteral("undone")));
             for (int k = 0; k < 3; ++k)
                 EXPECT_TRUE(texts(m_Db, m_Cell).endsWith(QStringLiteral("9:undone")));
             ASSERT_TRUE(m_Db.RollbackTransaction());
         }},
        {"another process deletes",
         [&] { Sql(QStringLiteral("DELETE FROM Tbl_CellNotes WHERE Text = 'first';")); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Several rounds over both cells bring the repeated reads to the state where they need no
        // query; the traced read after them must not select the notes again.
        for (int k = 0; k < 3; ++k) {
            texts(m_Db, m_Cell);
            texts(m_Db, other);
        }
        m_Db.StartTrace();
        texts(m_Db, m_Cell);
        m_Db.StopTrace();
        // The prefix has to match the start of the SELECT on the notes. If that statement is
        // reworded, change it here too, or the check passes without testing anything.
        EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("SELECT Id, CellId")).isEmpty());
        change.make();
        // The expected text is asked from the file by the sqlite3 tool, so no change needs a
        // hand-written result. Both cells are compared, since a change to one cell's notes must
        // not spoil what is read for the other.
        EXPECT_EQ(
            texts(m_Db, m_Cell),
            dbtest::SqliteTool(
                m_Path,
                QStringLiteral(
                    "SELECT group_concat(CellId || ':' || Text) FROM (SELECT CellId, Text FROM Tbl_CellNotes "
                    "WHERE CellId = 9 ORDER BY ID);")));
        EXPECT_EQ(
            texts(m_Db, other),
            dbtest::SqliteTool(
                m_Path,
                QStringLiteral(
                    "SELECT group_concat(CellId || ':' || Text) FROM (SELECT CellId, Text FROM Tbl_CellNotes "
                    "WHERE CellId = 10 ORDER BY ID);")));
    }
    EXPECT_EQ(texts(m_Db, m_Cell), QStringLiteral("9:second,9:third"));
    EXPECT_EQ(texts(m_Db, other), QStringLiteral("10:other,10:more"));
}

TEST_F(SqliteNotes, MarksGetTheirRowsIdAndAreReadOnlyForStoredItems) {
    TreeMarkRec mark;
    mark.Name = QStringLiteral("1x");
    mark.Value = 2.5;
    ASSERT_TRUE(m_Db.SaveTreeMark(&m_Item, mark));
    ASSERT_GT(mark.Id, 0);
    // Id is set now, so this save updates the row: still one row, with 3.5. The test leaves Unit
    // at its defaults, which are stored with a length of 36 and come back with prefix 4.
    mark.Value = 3.5;
    ASSERT_TRUE(m_Db.SaveTreeMark(&m_Item, mark));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*), max(Value), length(Unit) FROM Tbl_TreeMarks;")),
              QStringLiteral("1|3.5|36"));
    std::vector<TreeMarkRec> marks;
    ASSERT_TRUE(m_Db.ReadTreeMarks(&m_Item, marks));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Unit.prefix, 4);

    CBranch unstored(&m_Db, nullptr, BRANCH_MACHINE);
    m_Db.StartTrace();
    // Items with ID 0 or -1 count as not stored. The read answers true, clears the two stale
    // entries and sends no statement at all.
    for (int id : {0, -1}) {
        unstored.SetId(id);
        marks.resize(2);
        EXPECT_TRUE(m_Db.ReadTreeMarks(&unstored, marks));
        EXPECT_TRUE(marks.empty());
    }
    EXPECT_TRUE(m_Db.statements.isEmpty());

    CBranch noMarks(&m_Db, nullptr, BRANCH_MACHINE);
    noMarks.SetId(77);
    EXPECT_TRUE(m_Db.DeleteTreeMarksOfItem(&noMarks));
    EXPECT_TRUE(m_Db.DeleteTreeMarksOfItem(&m_Item));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_TreeMarks;")), QStringLiteral("0"));
}

TEST_F(SqliteNotes, GraphMarksCarryTheirLineFlagAndRecordId) {
    // The three marks belong to cell 9; asking for IDData 40 must leave out the third. ShowLine
    // turns from 0 and 1 into false and true.
    Sql(QStringLiteral(
        "INSERT INTO Tbl_GraphMarks(IDGraph, IDData, IDDataCell, Text, ValueX, ShowLine) VALUES"
        "(1, 40, 9, 'off', 1.5, 0), (2, 40, 9, 'on', 2.5, 1), (3, 41, 9, 'other', 0, 1);"));
    std::vector<GraphMarkRec> marks;
    ASSERT_TRUE(m_Db.ReadGraphMarks(&m_Cell, 40, marks));
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_FALSE(marks[0].ShowLine);
    EXPECT_TRUE(marks[1].ShowLine);
    EXPECT_EQ(marks[0].Text, QStringLiteral("off"));
    EXPECT_EQ(marks[1].ValueX, 2.5);
    EXPECT_EQ(marks[0].IDData, 40);
    EXPECT_EQ(marks[1].IDGraph, 2);
}

TEST_F(SqliteNotes, BearingsComeInTheirOrderAndDeleteByCountedId) {
    // Saved as 6205, then 6203, and read back with 6205 first: the library isn't sorted by name.
    for (const char* name : {"6205", "6203"}) {
        BearingRec b;
        b.Name = QString::fromLatin1(name);
        b.NB = 9;
        ASSERT_TRUE(m_Db.SaveBearing(b));
    }
    ASSERT_TRUE(m_Db.ReadBearings());
    ASSERT_EQ(m_Db.GetBearingLibrary().size(), 2u);
    EXPECT_EQ(m_Db.GetBearingLibrary()[0].Name, QStringLiteral("6205"));

    std::vector<BearingRec> list(2);
    list[0].Name = QStringLiteral("NU 210");
    list[1].Name = QStringLiteral("6310");
    // With nothing stored the read fails and leaves the list as it was; the save right after it
    // relies on the two names.
    EXPECT_FALSE(m_Db.ReadTreeBearings(&m_Item, list));
    ASSERT_TRUE(m_Db.SaveTreeBearing(&m_Item, list));
    EXPECT_GT(list[0].Id, 0);
    EXPECT_EQ(list[1].TreeId, 5);
    std::vector<BearingRec> read;
    ASSERT_TRUE(m_Db.ReadTreeBearings(&m_Item, read));
    ASSERT_EQ(read.size(), 2u);
    // Saved second but read first, so tree bearings don't come in the order of saving. Fixed isn't
    // set in this test and reads back as 1.
    EXPECT_EQ(read[0].Name, QStringLiteral("6310"));
    EXPECT_EQ(read[1].Fixed, 1);

    m_Db.StartTrace();
    // An ID without a row is answered true and a null ID false, both without a DELETE being sent.
    // Null doesn't mean all rows here, as it does for the notes.
    const int missing = 999;
    EXPECT_TRUE(m_Db.DeleteTreeBearing(&m_Item, &missing));
    EXPECT_FALSE(m_Db.DeleteTreeBearing(&m_Item, nullptr));
    EXPECT_FALSE(m_Db.DeleteBearing(nullptr));
    EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("DELETE")).isEmpty());
    EXPECT_TRUE(m_Db.DeleteTreeBearing(&m_Item, &read[0].Id));
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Name) FROM Tbl_Tree_Bearings;")),
              QStringLiteral("NU 210"));
}

TEST_F(SqliteNotes, ChannelSensorsAreStoredByPositionAndHandedBackWithTheirIds) {
    ChannelSensorRec block[6];
    ResetChannelSensors6(block);
    for (int i = 0; i < 6; ++i) {
        block[i].SensorId = 10 + i;
        block[i].Pos = QStringLiteral("p%1").arg(i + 1);
    }
    block[2].SensorId = INT_MAX;
    EXPECT_FALSE(m_Db.ReadTreeSensors(&m_Item, block));
    ResetChannelSensors6(block);
    for (int i = 0; i < 6; ++i)
        block[i].SensorId = 10 + i;
    // INT_MAX marks a position without a sensor. Index 2 is position 3, so the save writes rows
    // for 1, 2, 4, 5 and 6.
    block[2].SensorId = INT_MAX;
    ASSERT_TRUE(m_Db.SaveTreeSensor(&m_Item, block));
    EXPECT_EQ(Tool(QStringLiteral(
                  "SELECT group_concat(TreePos) FROM (SELECT TreePos FROM Tbl_Tree_Sensors ORDER BY "
                  "TreePos);")),
              QStringLiteral("1,2,4,5,6"));
    // After the save the item holds the block with its new row IDs; position 3 got no row, so its
    // ID stays 0.
    ChannelSensorRec held[6];
    ASSERT_TRUE(m_Item.GetChannelSensors(held, false));
    for (int i : {0, 1, 3, 4, 5})
        EXPECT_GT(held[i].ID, 0) << i;
    EXPECT_EQ(held[2].ID, 0);

    // Saving all six: the stored five are updated, the sixth inserted.
    for (ChannelSensorRec& r : held)
        r.SensorId = 20;
    ASSERT_TRUE(m_Db.SaveTreeSensor(&m_Item, held));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*), min(SensorId), max(SensorId) FROM Tbl_Tree_Sensors;")),
              QStringLiteral("6|20|20"));

    // A row of a position that does not exist is not taken.
    Sql(QStringLiteral("INSERT INTO Tbl_Tree_Sensors(TreeId, TreePos, SensorId) VALUES(5, 7, 77);"));
    // Positions run from 1 to 6, the size of the array. Position 7 would land behind its end, so
    // its sensor 77 must be skipped while the read still succeeds.
    ChannelSensorRec read[6];
    ASSERT_TRUE(m_Db.ReadTreeSensors(&m_Item, read));
    for (const ChannelSensorRec& r : read)
        EXPECT_EQ(r.SensorId, 20);
}

// A block saved again as it stands writes no row; any value that differs from its row, down to
// a number's form in the parameters' text, is written.
TEST_F(SqliteNotes, ASensorBlockSavedAgainWritesOnlyTheRowsWhoseValuesDiffer) {
    // Gives one word per position, starting like 2:100.0:p2 and ending with the parameters. The
    // test splits the result at the spaces, so no value stored here may contain one.
    const auto stored = [this] {
        return Tool(QStringLiteral("SELECT group_concat(TreePos || ':' || K || ':' || Pos || ':' || JParams, ' ') "
                                   "FROM (SELECT * FROM Tbl_Tree_Sensors ORDER BY TreePos);"));
    };
    const auto fresh = [] {
        std::array<ChannelSensorRec, 6> block;
        ResetChannelSensors6(block.data());
        for (int i = 0; i < 6; ++i) {
            block[size_t(i)].SensorId = 10 + i;
            block[size_t(i)].Sensor.K = 100.0;
            block[size_t(i)].Pos = QStringLiteral("p%1").arg(i + 1);
            block[size_t(i)].Sensor.JParams = Json::Value(Json::objectValue);
            block[size_t(i)].Sensor.JParams["direction"] = "undef";
            // Set unsigned; read back from the text it is a signed number.
            block[size_t(i)].Sensor.JParams["wlaxis"] = Json::UInt(2);
        }
        return block;
    };
    struct Case {
        const char* name;
        std::function<void(ChannelSensorRec&)> change;
        const char* second; // the second position's row afterwards
    };
    // The expected rows list the parameters with their keys sorted, so wlax2 comes before wlaxis.
    // With 2.5 against 2, a comparison as whole numbers would miss the change.
    const Case cases[] = {
        {"unchanged", [](ChannelSensorRec&) {}, "2:100.0:p2:{\"direction\":\"undef\",\"wlaxis\":2}"},
        {"factor", [](ChannelSensorRec& r) { r.Sensor.K = 100.5; },
         "2:100.5:p2:{\"direction\":\"undef\",\"wlaxis\":2}"},
        {"position text", [](ChannelSensorRec& r) { r.Pos = QStringLiteral("top"); },
         "2:100.0:top:{\"direction\":\"undef\",\"wlaxis\":2}"},
        {"parameter number", [](ChannelSensorRec& r) { r.Sensor.JParams["wlaxis"] = 3; },
         "2:100.0:p2:{\"direction\":\"undef\",\"wlaxis\":3}"},
        {"number as real", [](ChannelSensorRec& r) { r.Sensor.JParams["wlaxis"] = 2.5; },
         "2:100.0:p2:{\"direction\":\"undef\",\"wlaxis\":2.5}"},
        {"parameter added", [](ChannelSensorRec& r) { r.Sensor.JParams["wlax2"] = 1; },
         "2:100.0:p2:{\"direction\":\"undef\",\"wlax2\":1,\"wlaxis\":2}"},
        {"parameter renamed",
         [](ChannelSensorRec& r) {
             // There are still two parameters with the same values; one key differs in its last
             // letter, so the comparison has to look at the names as well.
             r.Sensor.JParams.removeMember("direction");
             r.Sensor.JParams["directiom"] = "undef";
         },
         "2:100.0:p2:{\"directiom\":\"undef\",\"wlaxis\":2}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without rows, so the first save inserts all six. Only the second save
        // is traced, and one changed position must cost one UPDATE, not six.
        Sql(QStringLiteral("DELETE FROM Tbl_Tree_Sensors;"));
        std::array<ChannelSensorRec, 6> block = fresh();
        ASSERT_TRUE(m_Db.SaveTreeSensor(&m_Item, block.data()));
        const QString first = stored();
        // Index 1 is position 2, the row that the field second describes.
        c.change(block[1]);
        m_Db.StartTrace();
        ASSERT_TRUE(m_Db.SaveTreeSensor(&m_Item, block.data()));
        m_Db.StopTrace();
        const bool changed = std::string(c.name) != "unchanged";
        EXPECT_EQ(m_Db.StatementsStartingWith(QStringLiteral("UPDATE")).size(), changed ? 1 : 0);
        const QStringList rows = stored().split(u' ');
        ASSERT_EQ(rows.size(), 6);
        EXPECT_EQ(rows[1], QString::fromUtf8(c.second));
        // The other rows stay as they were, and every position keeps its row's id.
        const QStringList before = first.split(u' ');
        for (int i : {0, 2, 3, 4, 5})
            EXPECT_EQ(rows[i], before[i]) << i;
        for (const ChannelSensorRec& r : block)
            EXPECT_GT(r.ID, 0);
    }
}

TEST_F(SqliteNotes, DetachingTouchesOnlyThePlaceholderSensor) {
    // Items 5 and 6 both hold 2147483646, and both are set to -1: the call isn't tied to one item.
    // The next number up, 2147483647, and sensor 3 stay.
    Sql(QStringLiteral("INSERT INTO Tbl_Tree_Sensors(TreeId, TreePos, SensorId) VALUES(5, 1, 2147483646), "
                       "(5, 2, 2147483647), (6, 1, 2147483646), (6, 2, 3);"));
    ASSERT_TRUE(m_Db.DetachSensorFromTree());
    EXPECT_EQ(Tool(QStringLiteral(
                  "SELECT group_concat(SensorId) FROM (SELECT SensorId FROM Tbl_Tree_Sensors ORDER BY "
                  "ID);")),
              QStringLiteral("-1,2147483647,-1,3"));
}

} // namespace
