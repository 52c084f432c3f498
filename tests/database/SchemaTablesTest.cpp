// Every table of both storage layouts, made by the creation functions in a new SQLite file and
// checked again after reopening, against the column tables of the schema description: names,
// declared types, order and indexes.

#include "DbTestSupport.h"

#include "core/FormatString.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/SqliteDb.h"
#include "database/sqlite/SqliteTables.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using dbtest::RawDb;

// A table as its column table gives it: "name code[ i]" per column, "i" marking indexed ones.
struct ExpectedTable {
    // The strings are checked against the file, not against the schema description, so a change
    // there has to be made here too. In "TreeId 3 i" the column TreeId has the type code 3 and
    // belongs to the table's index.
    const char* name;
    const char* columns;
};

// Transcribed from the column tables of the information, tree, cell, limit, measurement and
// catalogue tables, in creation order. JParams columns carry code 9 there.
const ExpectedTable kFixedTables[] = {
    {"Tbl_Info", "ID 1 i|Version 3|Orvex_Version 3|Route_Format 3|OnlineLock 2|XmlInfo 2"},
    {"Tbl_Tree", "ID 1 i|Name 2|Parent 3|SortId 3|Type 3|Speed_Hz 4|Speed_Factor 4|Tacho_Factor 4|Stopped 3|"
                 "IcoId 3|Labels 2|Bands 2|IgnrInhBands 2|Groups 2|XmlParams 2|Modified 6"},
    {"Tbl_TreeNotes", "ID 1 i|TreeId 3 i|Time 6|ConfirmTime 6|Text 2|Type 3|Confirm 3|XmlData 2"},
    {"Tbl_TreeMarks", "ID 1 i|TreeId 3 i|Name 2|Value 4|Unit 7|IdGroup 3|Source 3|SourceInfo 3"},
    {"Tbl_Tree_Sensors", "ID 1 i|TreePos 3|TreeId 3 i|Channel 3|SensorId 3|Type 3|K 4|Q 4|Unit 7|Powering 3|"
                         "Input 3|Pos 2|Angle 4|Settling 3|JParams 9"},
    {"Tbl_Tree_Bearings",
     "ID 1 i|TreeId 3 i|Name 2|NB 4|BD 4|PD 4|CA 4|FTF 4|BSF 4|BPFO 4|BPFI 4|Ver 3|Fixed 3"},
    {"Tbl_Cell",
     "ID 1 i|Name 2|Parent 3|SortId 3|DataType 3|SubType 3|MeasConditions 7|Modified 6|DbFlags 3|"
     "LastMeasured 6|IntervalType 3|Interval 3|ToRoute 3|RouteEntry 3|MaxSeverityId 3|GraphView 2|"
     "Labels 2|Bands 2|Limits 2|IgnrInhBands 2|XmlParams 2|Ref 7|LastValSeverityId 3"},
    {"Tbl_CellStates", "ID 1 i|CellId 3 i|Name 2|ValMin 4|ValMax 4"},
    {"Tbl_CellBands", "ID 1 i|CellId 3 i|Name 2|EvalType 3|FMin 4|FMax 4|UnitType 3|IsBranch 3"},
    {"Tbl_CellNotes", "ID 1 i|CellId 3 i|Time 6|Text 2"},
    {"Tbl_SubTypes", "ID 1 i|Name 2|Data 7|XmlParams 2"},
    {"Tbl_GraphMarks",
     "ID 1 i|IDGraph 3 i|IDData 3 i|IDDataCell 3 i|IDUnitType 3|TextPosX 4|TextPosY 4|Text 2|"
     "ValueX 4|ValueY 4|OldType 3|ShowLine 3"},
    {"Tbl_Severity", "ID 1 i|Name 2|Color 3|Severity 3"},
    {"Tbl_Routes", "ID 1 i|Name 2|Guid 2|CellCount 3|CellList 7|Params 2"},
    {"Tbl_Cell_Stats",
     "ID 1 i|CellId 3 i|TimeFrom 6 i|TimeTo 6 i|Data 7|Size 3 i|Count 3 i|CRC 3 i|Flags 3 i"},
    {"Tbl_Cell_Dyns", "ID 1 i|CellId 3 i|Time 6|Data 7|Size 3 i|DataLength 3|DataStep 4|Min1 5|Min2 5|Max1 5|"
                      "Max2 5|DC_A 5|DC_B 5|Avg 3|FFTWindow 3|Speed_Hz 4|Type 3|Flags 3|Instrument 3|"
                      "MaxSeverityId 3|Labels 2|Families 2|XmlParams 2"},
    {"Tbl_Sensors", "ID 1 i|Name 2|Type 3|Dimension 3|K 4|K2 4|K3 4|Q 4|Q2 4|Q3 4|Unit 7|Powering 3|Input 3|"
                    "Settling 3|JParams 9"},
    {"Tbl_Bearings", "ID 1 i|Name 2|NB 4|BD 4|PD 4|CA 4|FTF 4|BSF 4|BPFO 4|BPFI 4|Ver 3|Fixed 3"},
    {"Tbl_LimitGroups",
     "ID 1 i|Name 2|DataCellId 3 i|BandId 3 i|StateId 3|ConversType 3|UnitId 7|OneLastValId 4|"
     "LastValCnt 3|DetectType 3|L3Val 4|L2Val 4|L1Val 4|H1Val 4|H2Val 4|H3Val 4|LimitsValid 7|"
     "ChangeType 3|LimitGType 3|LimitDetectTp 3"},
    {"Tbl_LimitLevels", "ID 1 i|LimitGroupId 3 i|AlertType 3|L3DownEnable 3|L3ToL2 3|L2ToL1 3|L1ToH1 "
                        "3|H1ToH2 3|H2ToH3 3|H3Up 3"},
    {"Tbl_TabTempl", "ID 1 i|Name 2|Params 2"},
    {"Tbl_AlertNames", "ID 1 i|Name 2|Color 3"},
    {"Tbl_Images", "ID 1 i|Name 2|Type 3|SubType 3|Note 2|ImgHeader 7|ImgData 7"},
    {"Tbl_Records", "ID 1 i|CellId 3 i|Time 6|Note 2|Data 7|Header 7|Preview 7|Tail 7|Instrument 3"},
    {"Tbl_Cell_Bin", "ID 1 i|CellId 3 i|DateTime 6 i|Data 7|XmlInfo 2"},
    {"Tbl_OnlineUnits", "ID 1 i|Params 2"},
    {"Tbl_Vigilo", "ID 1 i|ChangeTime 6 i|ViewOnly 3 i|StatInterval 3|DynInterval 3"},
    {"Tbl_TreeSel", "ID 1 i|Name 2|XmlData 2"},
    {"Tbl_TreeFilter", "ID 1 i|Name 2|Params 2"},
    {"Tbl_StaticData_Readable",
     "ID 1 i|CellId 3 i|Time 6|Time_UTC 6|Unit 2|Value1 4|Value2 4|Speed 4|Severity 3"},
    {"Tbl_User_Failure", "ID 1 i|Name 2|XmlInfo 2"},
};

// The per-cell templates: the shared tables' columns without CellId, none indexed.
const ExpectedTable kCellTemplates[] = {
    {"Tbl_Cell_Stat_%d", "ID 1|TimeFrom 6|TimeTo 6|Data 7|Size 3|Count 3|CRC 3|Flags 3"},
    {"Tbl_Cell_Dyn_%d",
     "ID 1|Time 6|Data 7|Size 3|DataLength 3|DataStep 4|Min1 5|Min2 5|Max1 5|Max2 5|DC_A 5|"
     "DC_B 5|Avg 3|FFTWindow 3|Speed_Hz 4|Type 3|Flags 3|Instrument 3|MaxSeverityId 3|Labels 2|"
     "Families 2|XmlParams 2"},
};

// The SQLite column types of the type codes.
QString SqliteTypeOfCode(int code) {
    // Codes 2 and 9 both give TEXT, and 4 and 5 both give REAL, so the file cannot show a mix-up
    // within these pairs.
    static const std::map<int, QString> types{{1, "INTEGER PRIMARY KEY ASC"},
                                              {2, "TEXT"},
                                              {3, "INTEGER"},
                                              {4, "REAL"},
                                              {5, "REAL"},
                                              {6, "DATETIME"},
                                              {7, "BLOB"},
                                              {9, "TEXT"}};
    // Throws for a code that is not in the map, such as 8, so a slip in the strings above fails
    // the test instead of giving an empty type.
    return types.at(code);
}

// The type is the full text that stands in the CREATE statement, for the key column including its
// PRIMARY KEY clause.
struct Column {
    QString name;
    QString sqlType;
    bool indexed = false;
};

// Turns "ID 1 i|Name 2" into {ID, INTEGER PRIMARY KEY ASC, indexed} and {Name, TEXT, not indexed}.
// Each entry needs at least a name and a code; a third part, whatever it says, marks the column as
// indexed.
std::vector<Column> ParseColumns(const char* text) {
    std::vector<Column> out;
    for (const QString& c : QString::fromLatin1(text).split(QLatin1Char('|'))) {
        const QStringList parts = c.split(QLatin1Char(' '));
        out.push_back({parts[0], SqliteTypeOfCode(parts[1].toInt()), parts.size() > 2});
    }
    return out;
}

// Keeps the table's column order, which is also the order expected inside the index.
QStringList IndexedNames(const std::vector<Column>& cols) {
    QStringList out;
    for (const Column& c : cols) {
        if (c.indexed)
            out << c.name;
    }
    return out;
}

// Checks the stored columns and indexes of one table against its expected column table.
void ExpectTable(const RawDb& db, const QString& name, const char* columns, QStringList extraIndexes = {}) {
    // The function runs in loops over many tables, so the trace puts the table's name on each
    // failure.
    SCOPED_TRACE(name.toStdString());
    const std::vector<Column> expected = ParseColumns(columns);
    // The declared type of the key is "INTEGER"; "PRIMARY KEY ASC" makes it the table's key.
    QStringList wantColumns;
    // Two views of the same columns are built side by side: the rows SQLite reports about them and
    // the text of the CREATE statement.
    QStringList definitions;
    for (const Column& c : expected) {
        const bool key = c.sqlType.startsWith(QLatin1String("INTEGER PRIMARY KEY"));
        // The key column gives "ID|INTEGER|1", any other a line such as "Name|TEXT|0"; the last
        // number is the pk value of the table info.
        wantColumns << c.name + QLatin1Char('|') + (key ? QStringLiteral("INTEGER|1") : c.sqlType + "|0");
        definitions << c.name + QLatin1Char(' ') + c.sqlType;
    }
    EXPECT_EQ(db.Rows(FormatString("SELECT name, type, pk FROM pragma_table_info('%s') ORDER BY cid", name)),
              wantColumns);
    // The table info does not show the ASC of the key, nor how the statement was written. SQLite
    // keeps the text of the statement, so it is compared literally, down to the quotes and the ",
    // " between columns.
    EXPECT_EQ(
        db.Column(FormatString("SELECT sql FROM sqlite_master WHERE type='table' AND name='%s'", name)),
        QStringList{FormatString("CREATE TABLE '%s'(%s)", name, definitions.join(QStringLiteral(", ")))});

    const QStringList indexed = IndexedNames(expected);
    // All columns marked "i" share one index named after the table; the caller adds the names of
    // any further ones. A table without marked columns and without extras must have no index at
    // all.
    QStringList wantIndexes = extraIndexes;
    if (!indexed.isEmpty())
        wantIndexes << QStringLiteral("idx_") + name;
    // index_list rows are seq|name|unique|origin|partial
    QStringList haveIndexes;
    // An INTEGER PRIMARY KEY is the rowid itself and brings no automatic index, so only indexes
    // created by name turn up here.
    for (const QString& row : db.Rows(FormatString("PRAGMA index_list(%s)", name)))
        haveIndexes << row.section(QLatin1Char('|'), 1, 1);
    // Both lists are sorted because the order in which SQLite lists the indexes does not matter
    // here.
    wantIndexes.sort();
    haveIndexes.sort();
    EXPECT_EQ(haveIndexes, wantIndexes);
    if (!indexed.isEmpty()) {
        // index_info rows are seqno|cid|name in index order
        QStringList names;
        for (const QString& row : db.Rows(FormatString("PRAGMA index_info(idx_%s)", name)))
            names << row.section(QLatin1Char('|'), 2, 2);
        // Compared without sorting: the order of the columns decides which queries an index can
        // serve, as SQLite searches it from its leftmost column.
        EXPECT_EQ(names, indexed);
    }
}

} // namespace

// Creates every table of both layouts, as the schema creation does, plus two per-cell tables.
class SchemaFile : public ::testing::Test {
protected:
    // Builds the file once per test in a single transaction, then closes it, so that each test
    // opens it anew and sees what was really stored. If an ASSERT fails here, the test body does
    // not run.
    void SetUp() override {
        m_Path = m_Dir.file(QStringLiteral("schema.vxb"));
        CSqliteDb db(&m_Sink);
        ASSERT_TRUE(db.Create(m_Path));
        ASSERT_TRUE(db.BeginTransaction());
        // The order of this list becomes the order of the tables in the file, which the first test
        // checks.
        for (const t_TblDef* table : GetFixedSchemaTables()) {
            ASSERT_EQ(CreateOrAlterTable(db, *table, 1), 1) << table->name.toStdString();
            ASSERT_EQ(CreateTableIndexes(db, *table), 1) << table->name.toStdString();
        }
        // Comes after the loop because an index can only be created on a table that exists.
        ASSERT_EQ(CreateCellIdIndexes(db), 1);
        for (const t_TblDef* templ : {&Tbl_Cell_Stat_Template, &Tbl_Cell_Dyn_Template}) {
            // A copy, since the template is shared and its name has to keep the %d for other
            // cells. With the id 7 the copy is named Tbl_Cell_Stat_7 or Tbl_Cell_Dyn_7.
            t_TblDef own = *templ;
            own.name = FormatString(templ->name, kCellId);
            ASSERT_EQ(CreateOrAlterTable(db, own, 0), 1);
            // No column of the templates is indexed, so this has nothing to create and still has
            // to answer 1.
            ASSERT_EQ(CreateTableIndexes(db, own), 1);
        }
        ASSERT_TRUE(db.Commit());
        ASSERT_TRUE(db.Close());
        EXPECT_TRUE(m_Sink.Texts().isEmpty()) << m_Sink.Texts().join('\n').toStdString();
    }

    // The first test writes the names of the two tables with a literal 7, so the number changes in
    // both places.
    static constexpr int kCellId = 7;
    testsupport::TempFolder m_Dir;
    dbtest::RecordingSink m_Sink;
    QString m_Path;
};

TEST_F(SchemaFile, FixedTablesStandInCreationOrderWithTheirColumnsAndIndexes) {
    const RawDb db(m_Path);
    QStringList expectedOrder;
    for (const ExpectedTable& t : kFixedTables)
        expectedOrder << QString::fromLatin1(t.name);
    expectedOrder << QStringLiteral("Tbl_Cell_Stat_7") << QStringLiteral("Tbl_Cell_Dyn_7");
    // In a new file the rowids of sqlite_master follow the order of creation. The whole list is
    // compared, so a missing table fails and so does an additional one.
    EXPECT_EQ(db.Column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid")),
              expectedOrder);

    // The lookups by an owner's id, each with an index of its own.
    static const struct {
        // The columns are separated by commas, in index order. Tbl_GraphMarks is the only one with
        // two: the data cell first, then the data row within it.
        const char* table;
        const char* index;
        const char* columns;
    } kOwnerIndexes[] = {
        {"Tbl_Cell_Dyns", "idx_Tbl_Cell_Dyns_cellid", "CellId"},
        {"Tbl_Tree", "idx_Tbl_Tree_parent", "Parent"},
        {"Tbl_Cell", "idx_Tbl_Cell_parent", "Parent"},
        {"Tbl_TreeNotes", "idx_Tbl_TreeNotes_treeid", "TreeId"},
        {"Tbl_TreeMarks", "idx_Tbl_TreeMarks_treeid", "TreeId"},
        {"Tbl_Tree_Sensors", "idx_Tbl_Tree_Sensors_treeid", "TreeId"},
        {"Tbl_Tree_Bearings", "idx_Tbl_Tree_Bearings_treeid", "TreeId"},
        {"Tbl_CellStates", "idx_Tbl_CellStates_cellid", "CellId"},
        {"Tbl_CellBands", "idx_Tbl_CellBands_cellid", "CellId"},
        {"Tbl_CellNotes", "idx_Tbl_CellNotes_cellid", "CellId"},
        {"Tbl_GraphMarks", "idx_Tbl_GraphMarks_iddatacell", "IDDataCell,IDData"},
        {"Tbl_LimitGroups", "idx_Tbl_LimitGroups_datacellid", "DataCellId"},
        {"Tbl_LimitLevels", "idx_Tbl_LimitLevels_limitgroupid", "LimitGroupId"},
        {"Tbl_Cell_Stats", "idx_Tbl_Cell_Stats_cellid", "CellId"},
        {"Tbl_Records", "idx_Tbl_Records_cellid", "CellId"},
        {"Tbl_Cell_Bin", "idx_Tbl_Cell_Bin_cellid", "CellId"},
        {"Tbl_StaticData_Readable", "idx_Tbl_StaticData_Readable_cellid", "CellId"},
    };
    for (const ExpectedTable& t : kFixedTables) {
        const QString name = QString::fromLatin1(t.name);
        QStringList owners;
        // Collects the extra indexes of this table. Tbl_Cell gets idx_Tbl_Cell_parent next to its
        // own idx_Tbl_Cell; Tbl_Info gets none, and then an unexpected index on it fails the
        // check.
        for (const auto& owner : kOwnerIndexes)
            if (name == QLatin1String(owner.table))
                owners << QString::fromLatin1(owner.index);
        ExpectTable(db, name, t.columns, owners);
    }
    // The check above compares the columns of the index named after the table only; of the owner
    // indexes it knows just the names. Their columns are read here.
    for (const auto& owner : kOwnerIndexes) {
        QStringList columns;
        // %hs takes the plain char name of the index; the other queries pass a QString to %s.
        for (const QString& row : db.Rows(FormatString("PRAGMA index_info(%hs)", owner.index)))
            columns << row.section(QLatin1Char('|'), 2, 2);
        EXPECT_EQ(columns.join(QLatin1Char(',')), QString::fromLatin1(owner.columns)) << owner.index;
    }
    // SQLite answers with the single row "ok" when it finds no damage, otherwise with one row per
    // problem.
    EXPECT_EQ(db.Column(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

TEST_F(SchemaFile, PerCellTablesHaveTheTemplateColumnsAndNoIndex) {
    const RawDb db(m_Path);
    // The names here still hold the %d and are filled in with the same id as in SetUp. No extra
    // indexes are passed and no column is marked, so the index list has to be empty.
    for (const ExpectedTable& t : kCellTemplates)
        ExpectTable(db, FormatString(t.name, kCellId), t.columns);
}

TEST_F(SchemaFile, CreatingAgainChangesNothing) {
    // The reading connection is a temporary that ends with this statement, before the file is
    // opened again below.
    const QStringList before =
        RawDb(m_Path).Rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    CSqliteDb db(&m_Sink);
    ASSERT_TRUE(db.Open(m_Path, -1));
    for (const t_TblDef* table : GetFixedSchemaTables()) {
        // The answer is 1 for a table that already exists too, so it cannot tell whether anything
        // was done. The comparison at the end can: it includes the SQL text, where an altered
        // table or a second index would show.
        EXPECT_EQ(CreateOrAlterTable(db, *table, 1), 1);
        EXPECT_EQ(CreateTableIndexes(db, *table), 1);
    }
    EXPECT_EQ(CreateCellIdIndexes(db), 1);
    // Closed before the file is read again through a separate connection.
    db.Close();
    EXPECT_EQ(RawDb(m_Path).Rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master")), before);
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST(SchemaObjects, KeepTheInvariantsOfTheSchema) {
    // As many as there are expected tables above. The per-cell templates are not among them and
    // are added to the local copy only.
    ASSERT_EQ(GetFixedSchemaTables().size(), 31u);
    std::vector<const t_TblDef*> all = GetFixedSchemaTables();
    all.push_back(&Tbl_Cell_Stat_Template);
    all.push_back(&Tbl_Cell_Dyn_Template);
    for (const t_TblDef* t : all) {
        SCOPED_TRACE(t->name.toStdString());
        // Has to be an ASSERT, since the first column is read right after it.
        ASSERT_FALSE(t->cols.empty());
        EXPECT_LE(t->cols.size(), size_t(MAX_TABLE_COLUMNS));
        EXPECT_EQ(t->cols[0].name, QStringLiteral("ID"));
        EXPECT_EQ(t->cols[0].type, COLTYPE_IDENTITY);
        QStringList names;
        for (size_t i = 0; i < t->cols.size(); ++i) {
            const t_ColDef& c = t->cols[i];
            EXPECT_GE(c.type, COLTYPE_IDENTITY);
            EXPECT_LE(c.type, COLTYPE_BLOB);
            // Only the first column is the key. A second identity column would give two PRIMARY
            // KEY clauses, and SQLite refuses such a table.
            if (i > 0) {
                EXPECT_NE(c.type, COLTYPE_IDENTITY);
            }
            // The same column type also carries the values of a row when rows are copied. In the
            // shared descriptions the value stays null and the size 0, so that no row data hangs
            // on them.
            EXPECT_EQ(c.value, nullptr);
            EXPECT_EQ(c.size, 0);
            // SQLite does not accept two columns of the same name in one table.
            EXPECT_FALSE(names.contains(c.name));
            names << c.name;
        }
    }
    // Both constants are spelled out here, so changing either one fails until this test changes
    // with it.
    EXPECT_EQ(PARTITION_NAME_INFIX, QStringLiteral("_part_"));
    EXPECT_EQ(CURRENT_SCHEMA_VERSION, 25);
}
