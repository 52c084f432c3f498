// Generic table operations and the row-by-row copy between two real files.
#include "DbTestSupport.h"
#include "TracedSqliteDb.h"
#include "database/schema/FieldList.h"
#include "database/schema/SchemaTables.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using dbtest::SqliteTool;
using dbtest::TracedSqliteDb;

// Every column of the table's rows, reals to 17 digits and the rest as SQL literals.
QString ExactRows(const QString& path, const t_TblDef& table) {
    // The column list comes from the table description, so a new column is compared without a
    // change here. 17 digits tell any two doubles apart, and the "!" lets SQLite's printf go
    // beyond 16. quote() keeps NULL, an empty text and an empty blob distinct.
    QStringList columns;
    for (const t_ColDef& c : table.cols)
        columns << QStringLiteral("CASE typeof(%1) WHEN 'real' THEN printf('%!.17g', %1) ELSE quote(%1) END")
                       .arg(c.name);
    return SqliteTool(
        path,
        QStringLiteral("SELECT %1 FROM %2 ORDER BY ID;").arg(columns.join(QStringLiteral(", ")), table.name));
}

class RowCopy : public dbtest::SchemaFileTest {
protected:
    // The target gets the same schema as the source, so that rows fit column by column. Its sink
    // is cleared at the end; a message found there later comes from the test itself.
    void SetUp() override {
        SchemaFileTest::SetUp();
        m_TargetPath = m_Dir.file(QStringLiteral("copy.vxb"));
        ASSERT_TRUE(m_Target.Create(m_TargetPath));
        ASSERT_TRUE(m_Target.CreateOrUpgradeSchema(nullptr, 0, 100));
        m_TargetSink.Clear();
    }
    // Copies every row of the table by id.
    void CopyTable(const t_TblDef& table) {
        // A failing ASSERT in here leaves only this helper. The test goes on and then fails in its
        // comparison of the two files.
        std::vector<int32_t> ids;
        ASSERT_TRUE(m_Db.ReadIdentityValues(table, ids));
        for (int32_t id : ids) {
            std::vector<t_ColDef> row;
            ASSERT_TRUE(m_Db.ReadColumnValue(table, &id, row));
            // The list has 23 entries whatever the table, as many as Tbl_Cell has columns. Smaller
            // tables leave the rest unused.
            ASSERT_EQ(row.size(), 23u);
            EXPECT_TRUE(m_Target.InsertRow(table.name, row));
            // The entries hold pointers to the values, so the list is cleared only after InsertRow
            // has read them.
            ClearFieldValueList(row);
        }
    }

    // Declared before the target, which is given its address and is destroyed first.
    dbtest::RecordingSink m_TargetSink;
    TracedSqliteDb m_Target{&m_TargetSink};
    QString m_TargetPath;
};

TEST_F(RowCopy, CellAndSensorRowsArriveEqualWithTheirKeys) {
    // The values are ones a copy could spoil: a quote inside a text, letters outside Latin-1, a
    // blob with zero bytes, 0.1, a very small number and the largest double. The closing SELECT
    // gives the tool an answer that shows the script ran to its end.
    ASSERT_EQ(
        Tool(QStringLiteral(
            "INSERT INTO Tbl_Cell VALUES(42, 'Pump ''A''; Насос', 3, 2, 7, -1, x'0102FF00', 812345678901.0, "
            "5, "
            "812345679999.0, 1, 3600, 1, 4, 2, '<GraphView a=\"1\"/>', 'lab', 'bands', 'limits', 'ign', "
            "'<XmlParams x=\"0.1\"/>', x'', 9);"
            "INSERT INTO Tbl_Cell(ID, Name, MeasConditions, Ref) VALUES(43, NULL, NULL, x'CAFE');"
            "INSERT INTO Tbl_Sensors VALUES(11, 'Accel', 1, 2, 0.1, 1e-300, 100.0, 1.7976931348623157e308, "
            "-2.5, 3.0, zeroblob(36), 1, 4, 0, '{\"direction\":\"x\",\"k\":[1,2]}');"
            "SELECT 'ok';")),
        QStringLiteral("ok"));
    CopyTable(Tbl_Cell);
    CopyTable(Tbl_Sensors);
    const QString cells = ExactRows(m_Path, Tbl_Cell);
    EXPECT_EQ(ExactRows(m_TargetPath, Tbl_Cell).split(QLatin1Char('\n')).first(),
              cells.split(QLatin1Char('\n')).first());
    // Looks at the source's own text, since two empty answers would also compare equal.
    EXPECT_TRUE(cells.startsWith(QStringLiteral("42|'Pump ''A''; Насос'|3|")));
    EXPECT_TRUE(cells.contains(QStringLiteral("X'0102FF00'")));
    EXPECT_EQ(ExactRows(m_TargetPath, Tbl_Sensors), ExactRows(m_Path, Tbl_Sensors));
    // NULL texts, blobs and numbers of the second cell stay NULL, the empty blob of the first stays empty.
    EXPECT_EQ(
        SqliteTool(m_TargetPath,
                   QStringLiteral("SELECT quote(Name), quote(MeasConditions), quote(Ref), quote(DataType), "
                                  "quote(LastMeasured) FROM Tbl_Cell WHERE ID = 43;")),
        QStringLiteral("NULL|NULL|X'CAFE'|NULL|NULL"));
    EXPECT_EQ(ExactRows(m_TargetPath, Tbl_Cell), cells);
    EXPECT_TRUE(m_TargetSink.Texts().isEmpty()) << m_TargetSink.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RowCopy, ReadColumnValueGivesTypedRecordsAndAnEmptyBlobWithoutStorage) {
    ASSERT_EQ(Tool(QStringLiteral("INSERT INTO Tbl_SubTypes(ID, Name, Data, XmlParams) VALUES(4, 'sub', x'', "
                                  "'<p/>'); SELECT 'ok';")),
              QStringLiteral("ok"));
    int id = 4;
    // The list comes in with 30 entries and leaves with 23, so the call sets the length itself and
    // does not append.
    std::vector<t_ColDef> row(30);
    ASSERT_TRUE(m_Db.ReadColumnValue(Tbl_SubTypes, &id, row));
    ASSERT_EQ(row.size(), 23u);
    EXPECT_EQ(row[0].type, COLTYPE_IDENTITY);
    EXPECT_EQ(*static_cast<int32_t*>(row[0].value), 4);
    EXPECT_EQ(row[1].type, COLTYPE_TEXT);
    EXPECT_EQ(*static_cast<QString*>(row[1].value), QStringLiteral("sub"));
    // An empty blob keeps its type, with size 0 and no pointer. InsertRow below turns such an
    // entry back into X'' and not into NULL.
    EXPECT_EQ(row[2].type, COLTYPE_BLOB);
    EXPECT_EQ(row[2].size, 0);
    EXPECT_EQ(row[2].value, nullptr);
    EXPECT_EQ(*static_cast<QString*>(row[3].value), QStringLiteral("<p/>"));
    // Tbl_SubTypes has four columns, so entries 4 to 22 are unused.
    for (size_t i = 4; i < row.size(); ++i) {
        EXPECT_EQ(row[i].type, COLTYPE_NONE);
        EXPECT_EQ(row[i].value, nullptr);
    }
    ASSERT_TRUE(m_Target.InsertRow(Tbl_SubTypes.name, row));
    EXPECT_EQ(
        SqliteTool(m_TargetPath, QStringLiteral("SELECT ID, quote(Data), XmlParams FROM Tbl_SubTypes;")),
        QStringLiteral("4|X''|<p/>"));
    // Empties the list itself, not just the values in it.
    ClearFieldValueList(row);
    EXPECT_TRUE(row.empty());
}

TEST_F(RowCopy, FailuresLeaveTheListClearedAndWriteNothing) {
    // The table has no rows at this point, so no id can be found.
    int missing = 99;
    std::vector<t_ColDef> row;
    EXPECT_FALSE(m_Db.ReadColumnValue(Tbl_Cell, &missing, row));
    EXPECT_TRUE(row.empty());
    // Without an identity column there is no key to select the row by.
    const t_TblDef keyless{QStringLiteral("Tbl_Cell"), {{QStringLiteral("Name"), COLTYPE_TEXT}}};
    EXPECT_FALSE(m_Db.ReadColumnValue(keyless, &missing, row));
    const t_TblDef odd{QStringLiteral("Tbl_Cell"),
                       {{QStringLiteral("ID"), COLTYPE_IDENTITY}, {QStringLiteral("Name"), 42}}};
    // The row is there, so the failure that follows comes from the unknown column type 42 and not
    // from a missing row.
    ASSERT_EQ(Tool(QStringLiteral("INSERT INTO Tbl_Cell(ID) VALUES(1); SELECT 'ok';")), QStringLiteral("ok"));
    int one = 1;
    EXPECT_FALSE(m_Db.ReadColumnValue(odd, &one, row));
    EXPECT_TRUE(row.empty());

    // One entry short of the 23. The row is refused as a whole, and the count below shows that
    // nothing was written.
    std::vector<t_ColDef> shortRow(22);
    EXPECT_FALSE(m_Target.InsertRow(Tbl_Cell.name, shortRow));
    EXPECT_EQ(SqliteTool(m_TargetPath, QStringLiteral("SELECT count(*) FROM Tbl_Cell;")),
              QStringLiteral("0"));
}

TEST_F(RowCopy, IdentityValuesCountsAndTables) {
    // The 7 has to be gone afterwards: the ids replace what the list held, and an empty table
    // counts as success.
    std::vector<int32_t> ids{7};
    EXPECT_TRUE(m_Db.ReadIdentityValues(Tbl_Severity, ids));
    EXPECT_TRUE(ids.empty());
    ASSERT_EQ(Tool(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name) VALUES(3, 'a'), (8, 'b'), (5, 'c');"
                                  "SELECT 'ok';")),
              QStringLiteral("ok"));
    ASSERT_TRUE(m_Db.ReadIdentityValues(Tbl_Severity, ids));
    // Inserted as 3, 8, 5 and read in ascending order.
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 5, 8}));
    int count = -1;
    EXPECT_TRUE(m_Db.CountRows(Tbl_Severity, count));
    EXPECT_EQ(count, 3);

    const t_TblDef keyless{QStringLiteral("Tbl_Severity"), {{QStringLiteral("Name"), COLTYPE_TEXT}}};
    EXPECT_FALSE(m_Db.ReadIdentityValues(keyless, ids));
    EXPECT_TRUE(
        m_Sink.Messages().contains(QStringLiteral("Table Tbl_Severity does not have Identity column")));

    // For a table that does not exist the count is set to 0; the 3 from the call before does not
    // stay.
    const t_TblDef none{QStringLiteral("Tbl_None"), {{QStringLiteral("ID"), COLTYPE_IDENTITY}}};
    EXPECT_FALSE(m_Db.CountRows(none, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(m_Db.ReadIdentityValues(none, ids));

    EXPECT_TRUE(m_Db.TableExists(QStringLiteral("Tbl_Severity")));
    EXPECT_TRUE(m_Db.DropTable(QStringLiteral("Tbl_Severity")));
    EXPECT_FALSE(m_Db.TableExists(QStringLiteral("Tbl_Severity")));
    // Dropping a table that is already gone succeeds too.
    EXPECT_TRUE(m_Db.DropTable(QStringLiteral("Tbl_Severity")));
    EXPECT_TRUE(m_Db.SetIdentityInsert(Tbl_Cell, true));
    // The qualified name calls the Close of this very class, without virtual dispatch. The tool
    // then looks at the file from outside, with this connection closed.
    m_Db.CSqliteDb::Close();
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Tbl_Severity';")),
              QStringLiteral("0"));
}

TEST(RowSizes, ColumnTypeSizesAndTheCellRowEstimate) {
    DB_SQLite db(QStringLiteral("x"), nullptr);
    // Pairs of type code and size in bytes. 0 is the answer for types without a fixed size, -1 the
    // answer for the codes outside 0 to 9.
    const std::vector<std::pair<int, int>> sizes = {{0, 0}, {1, 4}, {2, 0}, {3, 4}, {4, 8},   {5, 8},
                                                    {6, 4}, {7, 0}, {8, 0}, {9, 0}, {10, -1}, {-1, -1}};
    for (const auto& [type, size] : sizes)
        EXPECT_EQ(db.GetColumnTypeSize(type), size) << type;
    // Fourteen 4-byte columns (key, integers, two timestamps); texts and blobs count 0.
    EXPECT_EQ(db.EstimateRowSize(Tbl_Cell), 56);
    // Doubles 8, floats 8.
    EXPECT_EQ(db.EstimateRowSize(Tbl_Cell_Dyns), 4 + 4 + 4 + 4 + 4 + 8 + 6 * 8 + 4 + 4 + 8 + 4 + 4 + 4 + 4);
    // A column of an unknown type adds nothing: were a -1 summed up, the result would be 3 and not
    // 4.
    EXPECT_EQ(db.EstimateRowSize(
                  t_TblDef{QStringLiteral("t"), {{QStringLiteral("a"), 77}, {QStringLiteral("b"), 3}}}),
              4);
}

} // namespace
