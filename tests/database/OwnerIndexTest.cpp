// The lookups by an owner's id (a tree item's, a cell's, a limit group's) search an index
// instead of reading the whole table, in a new file and in one made before those indexes.
#include "DbTestSupport.h"
#include "TracedSqliteDb.h"
#include "database/schema/SchemaTables.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <array>
#include <memory>
#include <set>

namespace {

using dbtest::SqliteTool;

// Sets up one row for each kind of owner and bare objects that carry only the matching ids. No
// tree is loaded: the back-end's lookups are called directly with these objects.
class OwnerLookups : public dbtest::SchemaFileTest {
protected:
    void SetUp() override {
        dbtest::SchemaFileTest::SetUp();
        // The layout of every new database: the cells' data in the shared tables.
        m_Db.SetRouteFormat(1);
        // The ids 5, 9 and 10 must agree with the rows inserted below. A lookup for another id
        // would find nothing and might stop before its later statements.
        m_Item.SetId(5);
        m_Cell.reset(CreateNewDataCell(1, &m_Db, nullptr));
        m_Cell->SetId(9);
        // A second cell of another type: the Dyn lookups of the walk are made with it, the Stat
        // lookups with m_Cell.
        m_Spectrum.reset(CreateNewDataCell(7, &m_Db, nullptr));
        m_Spectrum->SetId(10);
        // A row of every owner's table, so that each read goes past its count.
        ASSERT_EQ(Tool(QStringLiteral(
                      "INSERT INTO Tbl_Tree(ID, Name, Parent) VALUES(5, 'pump', 0);"
                      "INSERT INTO Tbl_Cell(ID, Name, Parent) VALUES(9, 'rms', 5), (10, 'spectrum', 5);"
                      "INSERT INTO Tbl_TreeNotes(TreeId, Text) VALUES(5, 'n');"
                      "INSERT INTO Tbl_TreeMarks(TreeId, Name) VALUES(5, 'm');"
                      "INSERT INTO Tbl_Tree_Sensors(TreeId, TreePos, SensorId) VALUES(5, 0, 0);"
                      "INSERT INTO Tbl_Tree_Bearings(TreeId, Name) VALUES(5, 'b');"
                      "INSERT INTO Tbl_CellBands(CellId, IsBranch, Name) VALUES(5, 1, 'a'), (9, 0, 'c');"
                      "INSERT INTO Tbl_CellNotes(CellId, Text) VALUES(9, 't');"
                      "INSERT INTO Tbl_GraphMarks(IDGraph, IDData, IDDataCell) VALUES(1, 1, 9);"
                      "INSERT INTO Tbl_LimitGroups(ID, DataCellId, Name) VALUES(1, 9, 'g');"
                      "INSERT INTO Tbl_LimitLevels(LimitGroupId) VALUES(1);"
                      "INSERT INTO Tbl_Cell_Stats(CellId, Count) VALUES(9, 0);"
                      "INSERT INTO Tbl_Cell_Dyns(CellId) VALUES(10);"
                      "INSERT INTO Tbl_Records(CellId) VALUES(9);"
                      "INSERT INTO Tbl_Cell_Bin(CellId) VALUES(9);"
                      "SELECT 'ok';")),
                  QStringLiteral("ok"));
    }

    // These objects keep hold of m_Db. It belongs to the base fixture, which is built before them
    // and destroyed after them.
    CBranch m_Item{&m_Db, nullptr, BRANCH_POINT_1D};
    std::unique_ptr<CDataCell> m_Cell, m_Spectrum;
};

// Reads and deletes of the back-end by a tree item's or a cell's id, as the program runs them.
void WalkOwnerLookups(I_Db& db, CBranch& item, CDataCell& cell, CDataCell& spectrum) {
    std::vector<TreeNoteRec> notes;
    db.ReadTreeNotes(&item, notes);
    db.ReadCellNotes(&cell, notes);
    std::vector<TreeMarkRec> marks;
    db.ReadTreeMarks(&item, marks);
    std::vector<GraphMarkRec> graphMarks;
    db.ReadGraphMarks(&cell, 1, graphMarks);
    std::vector<BearingRec> bearings;
    db.ReadTreeBearings(&item, bearings);
    // Writes back the list just read, so the save has a real entry to work on and its own
    // statements get into the trace.
    db.SaveTreeBearing(&item, bearings);
    std::array<ChannelSensorRec, kChannelSensorCount> sensors;
    ResetChannelSensors6(sensors.data());
    db.ReadTreeSensors(&item, sensors.data());
    db.SaveTreeSensor(&item, sensors.data());
    std::vector<CellBandRec> bands;
    // Bands of tree items and of cells share one table and its CellId column, and the second
    // argument tells them apart: 5 with 1 is the tree item, 9 with 0 the cell.
    db.ReadCellBands(5, 1, &bands);
    db.ReadCellBands(9, 0, &bands);
    std::vector<LimitGroupRec> groups;
    db.ReadCellLimitGroups(9, 0, groups);
    db.ReadCellLimitGroups(9, -1, groups);
    std::vector<LimitLevelRec> levels;
    db.ReadLimitLevels(1, levels);
    // The read hands back an array through this pointer and the caller has to free it with
    // delete[]. The unique_ptr after the call takes it over; starting from nullptr makes that
    // harmless when nothing is returned. The other array reads below follow the same pattern.
    StatBlockHeader* headers = nullptr;
    int blocks = 0;
    db.ReadStatBlockHeaders(&cell, headers, blocks);
    std::unique_ptr<StatBlockHeader[]> ownHeaders(headers);
    db.GetStatBlockTotal(&cell, blocks);
    double first = 0, last = 0;
    db.GetStatTimeRange(&cell, first, last);
    db.GetDynTimeRange(&spectrum, first, last);
    DynRecordIndexEntry* entries = nullptr;
    uint64_t count = 0;
    db.ReadDynRecordHeaders(&spectrum, entries, count, nullptr, 0, 0);
    std::unique_ptr<DynRecordIndexEntry[]> ownEntries(entries);
    db.CountDynRecords(&spectrum, count);
    int id = 0;
    db.GetLastDynRecordId(&spectrum, id);
    RecordingRec* records = nullptr;
    int n = 0;
    db.ReadRecordList(&cell, records, n);
    std::unique_ptr<RecordingRec[]> ownRecords(records);
    db.CountCellBinaries(9, count);
    CellBinaryRec* binaries = nullptr;
    db.ReadCellBinaryItems(9, binaries, n);
    std::unique_ptr<CellBinaryRec[]> ownBinaries(binaries);
    // The deletes come after all reads, since they remove the rows the reads need to get past
    // their counts. The tree item goes last, after the rows that hang on it.
    db.DeleteCellNote(&cell, nullptr);
    db.DeleteTreeNote(&item, nullptr);
    db.DeleteTreeMarksOfItem(&item);
    db.DeleteCellBands(&item);
    db.DeleteCellRows(&cell);
    db.DeleteCellRows(&spectrum);
    db.DeleteTreeItem(&item, nullptr, 0, 100);
}

TEST_F(OwnerLookups, EveryLookupByAnOwnersIdSearchesAnIndex) {
    m_Db.StartTrace();
    WalkOwnerLookups(m_Db, m_Item, *m_Cell, *m_Spectrum);
    m_Db.StopTrace();
    // The expanded text has the bound values filled in, so each statement can be planned again on
    // another connection without binding anything.
    const QStringList statements = m_Db.expandedStatements;
    m_Db.Close();

    // Picks statements that compare an owner column, such as "CellId = 9" or "Parent IN (...)". A
    // column that is merely listed, as in an INSERT, is followed by a comma or bracket and does
    // not match.
    const QRegularExpression byOwner(
        QStringLiteral("\\b(TreeId|CellId|Parent|DataCellId|LimitGroupId|IDDataCell)\\s*(=|IN\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // Captures the first table after FROM or UPDATE; a DELETE is covered by its FROM.
    const QRegularExpression table(QStringLiteral("\\b(?:FROM|UPDATE)\\s+(Tbl_\\w+)"),
                                   QRegularExpression::CaseInsensitiveOption);
    const dbtest::RawDb raw(m_Path);
    std::set<QString> searched;
    for (const QString& sql : statements) {
        if (!byOwner.match(sql).hasMatch())
            continue;
        // Each plan row: id|parent|0|detail; a lookup is "SEARCH <table> USING ... INDEX".
        const QStringList plan = raw.Rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        // EXPLAIN QUERY PLAN plans a statement without running it, so the traced deletes change
        // nothing here. An empty plan must fail, because the loop below would otherwise pass
        // without checking a row.
        ASSERT_FALSE(plan.isEmpty()) << sql.toStdString();
        for (const QString& row : plan)
            EXPECT_FALSE(row.section(QLatin1Char('|'), 3).startsWith(QLatin1String("SCAN ")))
                << sql.toStdString() << " -> " << row.toStdString();
        // Remembers which tables were really looked up, for the check in the other direction
        // below.
        searched.insert(table.match(sql).captured(1));
    }
    // The walk must reach the table of each owner index apart from the four named here. An index
    // added for another table therefore needs a lookup in WalkOwnerLookups() too, or this fails.
    for (const t_OwnerIndex& index : GetOwnerIndexes()) {
        // No statement looks the tree, its cells, the cell states or the readable values up by
        // their owner: those indexes serve the other programs' queries.
        const QString name = index.table->name;
        if (name == Tbl_Tree.name || name == Tbl_Cell.name || name == Tbl_CellStates.name ||
            name == Tbl_StaticData_Readable.name)
            continue;
        EXPECT_TRUE(searched.count(name)) << name.toStdString() << " not looked up by the walk";
    }
}

// The owner indexes the file holds, by the sqlite3 tool, in name order.
QString OwnerIndexNames(const QString& path) {
    QStringList names;
    for (const t_OwnerIndex& index : GetOwnerIndexes())
        names << QStringLiteral("'idx_%1_%2'").arg(index.table->name, index.Suffix());
    // The inner ORDER BY fixes the order, so two results can be compared as plain strings. With
    // none of the indexes present group_concat gives NULL, which comes out as an empty text.
    return SqliteTool(path,
                      QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                                     "WHERE type = 'index' AND name IN (%1) ORDER BY name);")
                          .arg(names.join(QLatin1Char(','))));
}

TEST(OwnerIndexes, AFileMadeBeforeThemGetsThemAtItsOpenAndStaysReadable) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("plant.vxb"));
    // The new database object is released at once, which leaves the file for the tool and the
    // objects below.
    std::unique_ptr<DB_SQLite>(DB_SQLite::CreateDatabaseAt(QStringLiteral("old"), path)).reset();
    const QString created = OwnerIndexNames(path);
    // The names are parted by single blanks, so there is one more name than blanks: two blanks
    // mean three indexes. All of them must be there from the start, or dropping them would prove
    // little.
    ASSERT_EQ(created.count(QLatin1Char(' ')) + 1, int(GetOwnerIndexes().size())) << created.toStdString();
    {
        DB_SQLite db(QStringLiteral("old"), nullptr);
        int code = 1;
        ASSERT_TRUE(db.SetDatabaseFile(path) && db.OpenAndCheck(&code, nullptr, nullptr));
        auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
        auto* point = new CBranch(&db, root, BRANCH_POINT_1D);
        point->SetName(QStringLiteral("P1"));
        ASSERT_TRUE(db.StoreBranch(point));
        root->InsertChildSorted(point);
        BearingRec bearing;
        bearing.Name = QStringLiteral("6205");
        ASSERT_TRUE(point->SetBearings({bearing}));
        CDataCell* cell = CreateNewDataCell(1, &db, point);
        cell->SetName(QStringLiteral("rms"));
        point->InsertChildSorted(cell);
        // The cell is stored before its values, which are kept under the cell's id.
        ASSERT_TRUE(db.AddCell(cell));
        std::vector<MeasValue> values(3);
        for (int i = 0; i < 3; ++i) {
            InitMeasValue(values[size_t(i)]);
            SetMeasValueType(values[size_t(i)], 1);
            // Three values one second apart, with the main values 1.0, 2.0 and 3.0.
            SetRecordTimeMs(values[size_t(i)], 1.7e12 + i * 1000.0);
            SetMeasValueMain(values[size_t(i)], 1.0 + i);
        }
        ASSERT_TRUE(db.AppendStatValues(cell, values));
        db.CloseDatabase();
    }
    // The file as an earlier program of the same version left it: without the owner indexes.
    QString drop;
    for (const QString& name : created.split(QLatin1Char(' ')))
        drop += QStringLiteral("DROP INDEX %1;").arg(name);
    ASSERT_EQ(SqliteTool(path, drop + QStringLiteral("SELECT 'ok';")), QStringLiteral("ok"));
    // Confirms that the drop took effect; otherwise the comparison at the end would hold without
    // the open having made anything.
    ASSERT_EQ(OwnerIndexNames(path), QString());

    DB_SQLite db(QStringLiteral("old"), nullptr);
    int code = 1;
    // The version is unchanged, so this open asks no conversion question and needs no window.
    // Missing indexes have to be made on this ordinary path.
    ASSERT_TRUE(db.SetDatabaseFile(path) && db.OpenAndCheck(&code, nullptr, nullptr));
    auto* point = dynamic_cast<CBranch*>(db.GetTreeRoot()->GetChild(0));
    ASSERT_NE(point, nullptr);
    std::vector<BearingRec> bearings;
    // Bearings, cells and values are looked up by their owner, so reading them back shows that
    // rows written before the drop are still found.
    ASSERT_TRUE(point->GetBearings(bearings));
    ASSERT_EQ(bearings.size(), 1u);
    EXPECT_EQ(bearings[0].Name, QStringLiteral("6205"));
    std::vector<CDataCell*> cells;
    point->CollectCells(cells);
    ASSERT_EQ(cells.size(), 1u);
    std::vector<MeasValue> read;
    ASSERT_TRUE(db.ReadAllStatValues(cells[0], read));
    EXPECT_EQ(read.size(), 3u);
    db.CloseDatabase();

    EXPECT_EQ(OwnerIndexNames(path), created);
    // The integrity check also compares indexes with their tables, so an index made anew that
    // lacked entries for the existing rows would be reported here.
    EXPECT_EQ(SqliteTool(path, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

} // namespace
