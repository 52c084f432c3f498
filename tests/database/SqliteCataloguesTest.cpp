// Severity levels, limit groups and limit levels of the SQLite back-end on a real file.
#include "DbTestSupport.h"
#include "TracedSqliteDb.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds severity, limit group and limit level records, saves them through m_Db and compares the
// rows seen by Tool with what m_Db reads back. The tables depend on each other: a limit level
// names a severity by id in AlertType, and its place in a read follows that severity's rank.
// Several tests add a trigger that inserts a foreign row after each insert, to prove that a save
// returns the id of its own row. Those rows have to be deleted before the reads, or they could
// appear among the expected records.
SeverityRec Severity(const QString& name, int color, int rank) {
    SeverityRec s;
    s.Name = name;
    s.Color = color;
    s.Severity = rank;
    return s;
}

// Sets what the reads select by, plus a name; the remaining fields, the Id among them, keep the
// record's defaults, so a save inserts a new group.
LimitGroupRec Group(int cellId, int groupType, const QString& name) {
    LimitGroupRec g;
    g.DataCellId = cellId;
    g.LimitGType = groupType;
    g.Name = name;
    return g;
}

// alertType is the Id of a saved severity, not its rank. The limit group is left out because
// SaveLimitLevel receives it as an argument.
LimitLevelRec Level(int alertType, int firstSwitch) {
    LimitLevelRec l;
    l.AlertType = alertType;
    l.L3DownEnable = firstSwitch;
    l.H3Up = 1;
    return l;
}

// Adds the foreign rows and their removal to the schema fixture; both helpers must be given the
// same table and column.
class SqliteCatalogues : public dbtest::SchemaFileTest {
protected:
    // Plays the collector: after every insert of ours it inserts a row of its own, marked by
    // the value -7 in the column given, which then holds the table's highest id.
    void AddCollectorTrigger(const char* table, const char* column) {
        // The WHEN clause stops the trigger from answering its own row, and IS NOT also fires when
        // the column is null. The column must be one in which no test stores -7.
        ASSERT_EQ(
            Tool(QStringLiteral("CREATE TRIGGER collector_%1 AFTER INSERT ON %1 WHEN NEW.%2 IS NOT -7 BEGIN "
                                "INSERT INTO %1(%2) VALUES(-7); END; SELECT 'ok';")
                     .arg(QLatin1String(table), QLatin1String(column))),
            QStringLiteral("ok"));
    }
    void DeleteCollectorRows(const char* table, const char* column) {
        // Runs on the m_Db connection and removes just the marked rows, so the counts that follow
        // are those of the test's own records.
        ASSERT_TRUE(m_Db.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = -7;")
                                     .arg(QLatin1String(table), QLatin1String(column))));
    }
};

// The ranks are given as 30, 10, 20, so neither the order of saving nor the names match the
// expected order 10, 20, 30.
TEST_F(SqliteCatalogues, SeverityNamesComeBackUnchangedByRankWithTheirOwnIds) {
    AddCollectorTrigger("Tbl_Severity", "Color");
    std::vector<SeverityRec> levels{Severity(QStringLiteral("Alarm \"high\"; drop"), 0xFF0000, 30),
                                    Severity(QStringLiteral("Норма 'ok'"), 0x00FF00, 10),
                                    Severity(QStringLiteral("Warn"), 0xFFFF00, 20)};
    // The ids are written back into the vector's elements, in their places.
    ASSERT_TRUE(m_Db.SaveSeverities(levels));
    for (const SeverityRec& s : levels) {
        // The three ranks differ, so finding the right one under s.Id shows that the id belongs to
        // this record and not to a neighbour or a collector row.
        EXPECT_EQ(Tool(QStringLiteral("SELECT Severity FROM Tbl_Severity WHERE ID = %1;").arg(s.Id)),
                  QString::number(s.Severity));
    }
    DeleteCollectorRows("Tbl_Severity", "Color");
    ASSERT_TRUE(m_Db.ReadSeverities());
    const std::vector<SeverityRec>& read = m_Db.Severities();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].Name, QStringLiteral("Норма 'ok'"));
    // Rank 10 is levels[1], so the first record read must carry that element's id.
    EXPECT_EQ(read[0].Id, levels[1].Id);
    EXPECT_EQ(read[0].Color, 0x00FF00);
    EXPECT_EQ(read[1].Name, QStringLiteral("Warn"));
    EXPECT_EQ(read[2].Name, QStringLiteral("Alarm \"high\"; drop"));

    // Saved again: updated in place.
    levels[2].Name = QStringLiteral("Warning");
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.SaveSeverities(levels));
    // All three records have ids by now, so a second save must not insert. The collector trigger
    // still exists and would add rows if it did.
    EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("INSERT")).isEmpty());
    // max() over the comparison is 1 as soon as one row has the new name; the count of 3 rules out
    // an extra row.
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*), max(Name = 'Warning') FROM Tbl_Severity;")),
              QStringLiteral("3|1"));

    ASSERT_TRUE(m_Db.DeleteSeverity(levels[2].Id));
    // Deleting an unknown severity is reported as success and removes nothing.
    EXPECT_TRUE(m_Db.DeleteSeverity(4711));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Severity;")), QStringLiteral("2"));
}

// The refused record stands between two good ones, so the test shows that the save goes on after a
// failure and does not undo what came before.
TEST_F(SqliteCatalogues, OneRefusedSeverityMakesTheSaveFalseAndTheOthersAreStored) {
    ASSERT_EQ(
        Tool(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Severity WHEN NEW.Name = 'no' BEGIN "
                            "SELECT RAISE(ABORT, 'refused'); END; SELECT 'ok';")),
        QStringLiteral("ok"));
    std::vector<SeverityRec> levels{Severity(QStringLiteral("a"), 1, 1), Severity(QStringLiteral("no"), 2, 2),
                                    Severity(QStringLiteral("c"), 3, 3)};
    EXPECT_FALSE(m_Db.SaveSeverities(levels));
    EXPECT_GT(levels[0].Id, 0);
    // The refused record keeps Id 0, so a caller can tell which of the three was not stored.
    EXPECT_EQ(levels[1].Id, 0);
    EXPECT_GT(levels[2].Id, 0);
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Name) FROM Tbl_Severity;")), QStringLiteral("a,c"));

    // An update of an id that no row has stores nothing: false.
    std::vector<SeverityRec> stray{Severity(QStringLiteral("stray"), 0, 0)};
    stray[0].Id = 300;
    // With Id 300 the save does not fall back to an insert, so the count stays at two.
    EXPECT_FALSE(m_Db.SaveSeverities(stray));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Severity;")), QStringLiteral("2"));
}

// Each read first asks for the number of rows and skips the second query when it is 0.
TEST_F(SqliteCatalogues, EmptyTablesAndEmptyListsRunOnlyWhatTheyMust) {
    m_Db.StartTrace();
    std::vector<SeverityRec> none;
    EXPECT_TRUE(m_Db.SaveSeverities(none));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    EXPECT_TRUE(m_Db.ReadSeverities());
    EXPECT_TRUE(m_Db.Severities().empty());
    // Two blank groups are placed in the vector to show that a read of an empty table still clears
    // it.
    std::vector<LimitGroupRec> groups(2);
    EXPECT_TRUE(m_Db.ReadAllLimitGroups(groups));
    EXPECT_TRUE(groups.empty());
    EXPECT_TRUE(m_Db.ReadCellLimitGroups(1, 4, groups));
    std::vector<LimitLevelRec> levels(1);
    EXPECT_TRUE(m_Db.ReadLimitLevels(3, levels));
    EXPECT_TRUE(levels.empty());
    // One count query for each of the four reads: severities, all groups, the groups of a cell and
    // limit levels.
    EXPECT_EQ(m_Db.statements.size(), 4);
    for (const QString& s : m_Db.statements)
        EXPECT_TRUE(s.startsWith(QStringLiteral("SELECT COUNT(*)"))) << s.toStdString();

    // Tracing starts over with an empty list; with the four earlier statements still in it, the
    // last check would fail.
    m_Db.StartTrace();
    levels.resize(1);
    // Group id 0 is answered without asking the database: the read succeeds with an empty list,
    // while the save is refused.
    EXPECT_TRUE(m_Db.ReadLimitLevels(0, levels));
    EXPECT_TRUE(levels.empty());
    LimitLevelRec level;
    EXPECT_FALSE(m_Db.SaveLimitLevel(level, 0));
    EXPECT_TRUE(m_Db.statements.isEmpty());
}

// Fills nearly every field with a different value, so that two swapped columns would be noticed in
// the read.
TEST_F(SqliteCatalogues, LimitGroupsStoreTheirUnitAndFlagAsBlobsAndReadBackByCellAndType) {
    AddCollectorTrigger("Tbl_LimitGroups", "BandId");
    LimitGroupRec g = Group(7, 0, QStringLiteral("RMS 'g'"));
    g.BandId = 2;
    g.StateId = 3;
    g.UnitId.unit = 8;
    // Four characters are copied without a terminator; the later comparison covers the whole
    // struct, so the bytes after them must come back as well.
    std::memcpy(g.UnitId.text, "mm/s", 4);
    g.OneLastValId = 0.25;
    g.LastValCnt = 5;
    g.DetectType = 1;
    g.L3Val = -3.5;
    g.L2Val = -2;
    g.L1Val = -1;
    g.H1Val = 1;
    g.H2Val = 2.125;
    // 1e300 does not fit into a float, so any narrowing on the way would show. The fractions used
    // here are exact in binary, which allows EXPECT_EQ on doubles.
    g.H3Val = 1e300;
    g.LimitsValid = true;
    g.ChangeType = 6;
    g.LimitDetectTp = 2;
    LimitGroupRec second = Group(7, 2, QStringLiteral("peak"));
    LimitGroupRec otherCell = Group(8, 0, QStringLiteral("other"));
    for (LimitGroupRec* r : {&g, &second, &otherCell})
        ASSERT_TRUE(m_Db.SaveLimitGroup(*r));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Name FROM Tbl_LimitGroups WHERE ID = %1;").arg(g.Id)),
              QStringLiteral("RMS 'g'"));
    // The flag is a one-byte blob, 01 for true, and not an SQL integer, so a query that compares
    // it with 1 would not match. The unit takes 36 bytes.
    EXPECT_EQ(Tool(QStringLiteral("SELECT typeof(LimitsValid), length(LimitsValid), hex(LimitsValid), "
                                  "typeof(UnitId), length(UnitId) FROM Tbl_LimitGroups WHERE ID = %1;")
                       .arg(g.Id)),
              QStringLiteral("blob|1|01|blob|36"));
    DeleteCollectorRows("Tbl_LimitGroups", "BandId");

    std::vector<LimitGroupRec> read;
    // Type 4 means every type here: cell 7 returns its groups of type 0 and type 2, but not the
    // one of cell 8.
    ASSERT_TRUE(m_Db.ReadCellLimitGroups(7, 4, read));
    ASSERT_EQ(read.size(), 2u);
    const LimitGroupRec& r = read[0];
    EXPECT_EQ(r.Id, g.Id);
    EXPECT_EQ(r.Name, g.Name);
    EXPECT_EQ(r.DataCellId, 7);
    EXPECT_EQ(r.BandId, 2);
    EXPECT_EQ(r.StateId, 3);
    EXPECT_EQ(std::memcmp(&r.UnitId, &g.UnitId, sizeof(g.UnitId)), 0);
    EXPECT_EQ(r.OneLastValId, 0.25);
    EXPECT_EQ(r.LastValCnt, 5);
    EXPECT_EQ(r.DetectType, 1);
    EXPECT_EQ(r.L3Val, -3.5);
    EXPECT_EQ(r.H2Val, 2.125);
    EXPECT_EQ(r.H3Val, 1e300);
    EXPECT_TRUE(r.LimitsValid);
    EXPECT_EQ(r.ChangeType, 6);
    EXPECT_EQ(r.LimitDetectTp, 2);
    EXPECT_EQ(read[1].Id, second.Id);
    EXPECT_FALSE(read[1].LimitsValid);
    // A concrete type filters, so 0 leaves just the first group. -1 is no wildcard and matches
    // nothing, though the read still succeeds.
    ASSERT_TRUE(m_Db.ReadCellLimitGroups(7, 0, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Id, g.Id);
    ASSERT_TRUE(m_Db.ReadCellLimitGroups(7, -1, read));
    EXPECT_TRUE(read.empty());
    ASSERT_TRUE(m_Db.ReadAllLimitGroups(read));
    EXPECT_EQ(read.size(), 3u);

    g.Name = QStringLiteral("renamed");
    g.LimitsValid = false;
    ASSERT_TRUE(m_Db.SaveLimitGroup(g));
    // A cleared flag is stored as the byte 00, not as null or an empty blob.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT Name, hex(LimitsValid) FROM Tbl_LimitGroups WHERE ID = %1;").arg(g.Id)),
        QStringLiteral("renamed|00"));
    LimitGroupRec stray = Group(7, 0, QStringLiteral("stray"));
    stray.Id = 900;
    // Id 900 has no row, so the update stores nothing and the count below is 3 - 1 = 2 after one
    // delete.
    EXPECT_FALSE(m_Db.SaveLimitGroup(stray));

    ASSERT_TRUE(m_Db.DeleteLimitGroup(second.Id));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_LimitGroups;")), QStringLiteral("2"));
    ASSERT_TRUE(m_Db.DeleteAllLimitGroups());
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_LimitGroups;")), QStringLiteral("0"));
}

// The levels are saved in the order high, low, gone with ranks 30, 10 and 20, so the read has to
// sort by the rank found through AlertType.
TEST_F(SqliteCatalogues, LimitLevelsAreInsertedNewAndReadByTheirSeverityRank) {
    std::vector<SeverityRec> severities{Severity(QStringLiteral("high"), 0, 30),
                                        Severity(QStringLiteral("low"), 0, 10),
                                        Severity(QStringLiteral("gone"), 0, 20)};
    ASSERT_TRUE(m_Db.SaveSeverities(severities));
    // Set after the severities are saved, and on the level table alone, so those three ids are not
    // affected.
    AddCollectorTrigger("Tbl_LimitLevels", "AlertType");

    LimitLevelRec high = Level(severities[0].Id, 1);
    // -1 marks a level that is not stored yet; the save below replaces it.
    EXPECT_EQ(high.Id, -1);
    LimitLevelRec low = Level(severities[1].Id, 0);
    LimitLevelRec gone = Level(severities[2].Id, 1);
    for (LimitLevelRec* l : {&high, &low, &gone})
        ASSERT_TRUE(m_Db.SaveLimitLevel(*l, 4));
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT LimitGroupId, AlertType, L3DownEnable, H3Up FROM Tbl_LimitLevels WHERE "
                            "ID = %1;")
                 .arg(high.Id)),
        QStringLiteral("4|%1|1|1").arg(severities[0].Id));
    DeleteCollectorRows("Tbl_LimitLevels", "AlertType");
    // The severity goes but its limit level stays in the table, which sets up a level without a
    // rank.
    ASSERT_TRUE(m_Db.DeleteSeverity(severities[2].Id));

    std::vector<LimitLevelRec> read;
    ASSERT_TRUE(m_Db.ReadLimitLevels(4, read));
    ASSERT_EQ(read.size(), 2u); // the level of the deleted severity is left out
    // Rank 10 comes before rank 30, although high was saved first and has the lower id.
    EXPECT_EQ(read[0].Id, low.Id);
    EXPECT_EQ(read[0].LimitGroupId, 4);
    EXPECT_EQ(read[0].AlertType, severities[1].Id);
    EXPECT_EQ(read[1].Id, high.Id);
    EXPECT_EQ(read[1].L3DownEnable, 1);
    EXPECT_EQ(read[1].H3Up, 1);

    // An update keeps the record's own group id and changes its switches.
    read[1].L2ToL1 = 1;
    ASSERT_TRUE(m_Db.SaveLimitLevel(read[1], 4));
    EXPECT_EQ(Tool(QStringLiteral("SELECT L2ToL1 FROM Tbl_LimitLevels WHERE ID = %1;").arg(high.Id)),
              QStringLiteral("1"));
    LimitLevelRec stray = Level(severities[0].Id, 0);
    // 0 is not the mark for a new level, so the save looks for an existing row and fails.
    stray.Id = 0;
    EXPECT_FALSE(m_Db.SaveLimitLevel(stray, 4));
    // Three rows remain although the read returned two: the level of the deleted severity is still
    // stored and is merely left out of reads.
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_LimitLevels;")), QStringLiteral("3"));

    ASSERT_TRUE(m_Db.DeleteLimitLevel(low.Id));
    // An unknown id counts as deleted, so the row count drops by one for low and not by two.
    EXPECT_TRUE(m_Db.DeleteLimitLevel(12345));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_LimitLevels;")), QStringLiteral("2"));
    ASSERT_TRUE(m_Db.DeleteAllLimitLevels());
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_LimitLevels;")), QStringLiteral("0"));
}

} // namespace
