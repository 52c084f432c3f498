// The server back-end's tables on a real MariaDB server: made from the schema objects column by
// column, upgraded, indexed, and the one-row tables written and read back.
#include "ServerDbSupport.h"

#include "database/SchemaUpgrade.h"
#include "database/schema/SchemaTables.h"

using namespace servertest;

namespace {

// The column as information_schema shows it: "type|nullable|extra".
QString ExpectedColumn(int colType) {
    // Each string must match what the CONCAT in the column query builds, so an empty EXTRA still
    // leaves the trailing bar, as in "longtext|YES|".
    switch (colType) {
    case COLTYPE_IDENTITY:
        return QStringLiteral("int(11)|NO|auto_increment");
    case COLTYPE_TEXT:
        return QStringLiteral("longtext|YES|");
    case COLTYPE_INT:
        return QStringLiteral("int(11)|YES|");
    // Both floating types map to one server type, so a float column in the schema is expected as
    // double.
    case COLTYPE_DOUBLE:
    case COLTYPE_FLOAT:
        return QStringLiteral("double|YES|");
    // The empty last part matters: MariaDB can give a timestamp column an automatic "on update"
    // clause of its own, which would show up in EXTRA and fail the comparison.
    case COLTYPE_DATETIME:
        return QStringLiteral("timestamp(3)|YES|");
    case COLTYPE_BLOB:
        return QStringLiteral("longblob|YES|");
    }
    // A type outside the switch gives an empty string, so the expected entry ends at the equals
    // sign and the comparison fails instead of passing unnoticed.
    return QString();
}

} // namespace

TEST_F(ServerDbTest, NewSchemaHasEveryTableColumnByColumnWithItsIndexes) {
    auto db = NewDatabase();
    ASSERT_TRUE(db->IsConnected());
    for (const t_TblDef* table : GetFixedSchemaTables()) {
        SCOPED_TRACE(table->name.toStdString());
        // One string per column in table order, for example "IgnrInhBands=longtext|YES|".
        // Comparing whole lists also catches a column that is extra, absent or out of place.
        const QStringList columns = Column(
            QStringLiteral("SELECT CONCAT(COLUMN_NAME, '=', COLUMN_TYPE, '|', IS_NULLABLE, '|', EXTRA) FROM "
                           "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' "
                           "ORDER BY ORDINAL_POSITION")
                .arg(dbName, table->name));
        QStringList expected;
        for (const t_ColDef& c : table->cols)
            expected << c.name + u'=' + ExpectedColumn(c.type);
        EXPECT_EQ(columns, expected);
        const QStringList charsets =
            Column(QStringLiteral("SELECT DISTINCT CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE "
                                  "TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' AND DATA_TYPE = 'longtext'")
                       .arg(dbName, table->name));
        // The list is empty for a table without longtext columns. Otherwise DISTINCT must leave a
        // single entry, so one column in another character set is enough to fail.
        EXPECT_TRUE(charsets.isEmpty() || charsets == QStringList{QStringLiteral("utf8mb4")})
            << charsets.join(u',').toStdString();
        // One index over the flagged columns, in schema order.
        QStringList flagged;
        for (const t_ColDef& c : table->cols)
            if (c.indexed)
                flagged << c.name;
        // The second placeholder occurs twice and arg() fills both, so Tbl_Cell is searched for
        // the index IX_Tbl_Cell.
        const QStringList indexed =
            Column(QStringLiteral(
                       "SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND "
                       "TABLE_NAME = '%2' AND INDEX_NAME = 'IX_%2' ORDER BY SEQ_IN_INDEX")
                       .arg(dbName, table->name));
        // For a table with no flagged column both lists are empty, which means that no index of
        // that name may exist.
        EXPECT_EQ(indexed, flagged);
    }
    // This index name doesn't follow the IX_ plus table name form, so the query in the loop can't
    // see it.
    EXPECT_EQ(
        Column(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                              "'%1' AND INDEX_NAME = 'IX_Tbl_Cell_Dyns_CellIndex'")
                   .arg(dbName)),
        QStringList{QStringLiteral("CellId")});
    // The table names keep the schema's case: the server compares them exactly.
    EXPECT_TRUE(db->TableExists(QStringLiteral("Tbl_Cell")));
    EXPECT_EQ(Column(QStringLiteral(
                         "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND "
                         "TABLE_NAME = 'Tbl_Cell'")
                         .arg(dbName))
                  .size(),
              1);
}

TEST_F(ServerDbTest, UpgradeAddsMissingColumnsAndLeavesAWholeSchemaAlone) {
    auto db = NewDatabase();
    // The row goes in after the columns are dropped, so the upgrade has to alter a table that
    // already holds data. The macro is needed because a fatal failure inside a helper ends only
    // the helper, not the test.
    ASSERT_NO_FATAL_FAILURE(Admin({QStringLiteral("ALTER TABLE Tbl_Tree DROP COLUMN IgnrInhBands"),
                                   QStringLiteral("ALTER TABLE Tbl_Info DROP COLUMN XmlInfo"),
                                   QStringLiteral("INSERT INTO Tbl_Tree (Name) VALUES ('kept')")}));
    // The reports aren't cleared again between the two upgrade runs, so the emptiness check at the
    // end covers the first run as well.
    sink.reports.clear();
    ASSERT_TRUE(db->CreateOrUpgradeSchema(nullptr, 0, 100)) << Reports();
    EXPECT_EQ(
        Column(QStringLiteral("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                              "AND TABLE_NAME = 'Tbl_Tree' AND COLUMN_NAME = 'IgnrInhBands'")
                   .arg(dbName)),
        QStringList{QStringLiteral("longtext")});
    EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM Tbl_Tree")), QStringList{QStringLiteral("kept")});
    // A second run finds nothing to do and reports nothing.
    ASSERT_TRUE(db->CreateOrUpgradeSchema(nullptr, 0, 100)) << Reports();
    EXPECT_TRUE(sink.reports.empty()) << Reports();
}

TEST_F(ServerDbTest, InformationRowsWriteAndReadBackOnAFreshConnection) {
    {
        // The inner scope destroys this object before the read, so the values read below must come
        // from the server and not from its memory.
        auto db = NewDatabase();
        // WriteVersion takes no route format, so it is set on the object beforehand; the value 1
        // is expected back from ReadVersion.
        db->SetRouteFormat(1);
        ASSERT_EQ(db->WriteVersion(25, 31234), 1) << Reports();
        // The second write uses other values, so reading 26 and 31235 shows that it replaced the
        // first. The row counts at the end show that no second row was added.
        ASSERT_EQ(db->WriteVersion(26, 31235), 1) << Reports();
        // The characters take two, three and four bytes in UTF-8. The last one needs utf8mb4 on
        // both the column and the connection.
        ASSERT_EQ(db->WriteInfoXml(QStringLiteral("<Info a=\"ä€😀\"/>")), 1) << Reports();
        ASSERT_EQ(db->WriteCollectionState(1, 30, 600), 1) << Reports();
        ASSERT_EQ(db->WriteCollectionState(0, 45, 900), 1) << Reports();
    }
    auto db = NewObject();
    ASSERT_TRUE(db->Connect(nullptr, nullptr)) << Reports();
    int version = 0, programVersion = 0, routeFormat = 0;
    ASSERT_TRUE(db->ReadVersion(version, programVersion, routeFormat)) << Reports();
    EXPECT_EQ(version, 26);
    EXPECT_EQ(programVersion, 31235);
    EXPECT_EQ(routeFormat, 1);
    QString xml;
    ASSERT_TRUE(db->ReadInfoXml(xml)) << Reports();
    EXPECT_EQ(xml, QStringLiteral("<Info a=\"ä€😀\"/>"));
    // The start values differ from the expected 0, 45 and 900, so a read that leaves a variable
    // untouched fails.
    int viewOnly = -1, stat = -1, dyn = -1;
    ASSERT_TRUE(db->ReadCollectionState(viewOnly, stat, dyn)) << Reports();
    EXPECT_EQ(viewOnly, 0);
    EXPECT_EQ(stat, 45);
    EXPECT_EQ(dyn, 900);
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Vigilo")), QStringList{QStringLiteral("1")});
}

// By default a MySQL-style server reports zero affected rows when an update changes nothing, which
// would look the same as a missing row. These calls depend on the two cases being told apart.
TEST_F(ServerDbTest, AnUpdateThatWritesTheStoredValuesStillCountsItsRow) {
    auto db = NewDatabase();
    ASSERT_EQ(db->WriteInfoXml(QStringLiteral("<same/>")), 1) << Reports();
    // The driver counts found rows: writing the stored text again is a success.
    EXPECT_EQ(db->WriteInfoXml(QStringLiteral("<same/>")), 1) << Reports();
    int id = 0;
    ASSERT_TRUE(db->SaveOnlineUnit(id, QStringLiteral("<unit/>")));
    EXPECT_TRUE(db->SaveOnlineUnit(id, QStringLiteral("<unit/>"))) << Reports();
    // A row that is gone is no update.
    int gone = id + 100;
    // The id lies 100 past the one just used in a new database, so no row has it and the save must
    // report failure.
    EXPECT_FALSE(db->SaveOnlineUnit(gone, QStringLiteral("<unit/>")));
}

TEST_F(ServerDbTest, ServerDatabasesAreListedAndDropped) {
    auto db = NewDatabase();
    QStringList names;
    ASSERT_TRUE(db->ListServerDatabases(names)) << Reports();
    EXPECT_TRUE(names.contains(dbName)) << names.join(u',').toStdString();
    // The server's own system database must not be offered in the list.
    EXPECT_FALSE(names.contains(QStringLiteral("mysql")));
    EXPECT_EQ(db->GetServerDatabaseName(), dbName);
    EXPECT_EQ(db->GetStorageIdentity(),
              QStringLiteral("server:127.0.0.1:%1/%2").arg(server->Port()).arg(dbName));
    // Starting at -1 makes an untouched result fail, while a size of 0 is accepted.
    int mb = -1;
    EXPECT_TRUE(db->GetServerDatabaseSizeMB(mb)) << Reports();
    EXPECT_GE(mb, 0);
    uint64_t bytes = 1;
    EXPECT_FALSE(db->GetDatabaseSize(bytes));
    EXPECT_FALSE(db->SupportsShrink());
    EXPECT_FALSE(db->Shrink(nullptr));
    // The drop comes last because the checks above need the database to exist. A separate object
    // then asks the server for the list.
    ASSERT_TRUE(db->DropDatabase()) << Reports();
    QStringList after;
    auto other = NewObject();
    ASSERT_TRUE(other->ListServerDatabases(after)) << Reports();
    EXPECT_FALSE(after.contains(dbName));
}

TEST_F(ServerDbTest, ANameThatIsNoPlainIdentifierNeverReachesTheServer) {
    auto db = NewObject(QStringLiteral("x; DROP DATABASE mysql"));
    EXPECT_FALSE(db->CreateOnServer());
    // This has to be fatal, since calling back() on an empty list is undefined.
    ASSERT_FALSE(sink.reports.empty());
    EXPECT_TRUE(sink.reports.back().contains(QStringLiteral("cannot be a database name"))) << Reports();
    I_Db* clone = nullptr;
    // A backtick would end a quoted identifier in MariaDB. The refusal must also leave the output
    // pointer null.
    EXPECT_FALSE(db->CloneForDatabase(QStringLiteral("a`b"), clone));
    EXPECT_EQ(clone, nullptr);
    // Reading this table works only while the mysql database exists, so it shows that the DROP
    // inside the name didn't run.
    EXPECT_TRUE(server->Admin({QStringLiteral("SELECT COUNT(*) FROM mysql.user")}));
}

// Each lookup by an owner's id has an index that leads with that id (the table's own index
// leads with ID), made with the schema and again at the open of a database that lacks it.
TEST_F(ServerDbTest, EveryLookupByAnOwnersIdHasAnIndexOfItsOwn) {
    // The index names are spelled out because they can't be derived: most are the table plus the
    // column in lower case, but the first ends in CellIndex for the column CellId.
    static const struct {
        const char* table;
        const char* column;
        const char* index;
    } kOwners[] = {
        {"Tbl_Cell_Dyns", "CellId", "IX_Tbl_Cell_Dyns_CellIndex"},
        {"Tbl_Tree", "Parent", "IX_Tbl_Tree_parent"},
        {"Tbl_Cell", "Parent", "IX_Tbl_Cell_parent"},
        {"Tbl_TreeNotes", "TreeId", "IX_Tbl_TreeNotes_treeid"},
        {"Tbl_TreeMarks", "TreeId", "IX_Tbl_TreeMarks_treeid"},
        {"Tbl_Tree_Sensors", "TreeId", "IX_Tbl_Tree_Sensors_treeid"},
        {"Tbl_Tree_Bearings", "TreeId", "IX_Tbl_Tree_Bearings_treeid"},
        {"Tbl_CellStates", "CellId", "IX_Tbl_CellStates_cellid"},
        {"Tbl_CellBands", "CellId", "IX_Tbl_CellBands_cellid"},
        {"Tbl_CellNotes", "CellId", "IX_Tbl_CellNotes_cellid"},
        {"Tbl_GraphMarks", "IDDataCell", "IX_Tbl_GraphMarks_iddatacell"},
        {"Tbl_LimitGroups", "DataCellId", "IX_Tbl_LimitGroups_datacellid"},
        {"Tbl_LimitLevels", "LimitGroupId", "IX_Tbl_LimitLevels_limitgroupid"},
        {"Tbl_Cell_Stats", "CellId", "IX_Tbl_Cell_Stats_cellid"},
        {"Tbl_Records", "CellId", "IX_Tbl_Records_cellid"},
        {"Tbl_Cell_Bin", "CellId", "IX_Tbl_Cell_Bin_cellid"},
        {"Tbl_StaticData_Readable", "CellId", "IX_Tbl_StaticData_Readable_cellid"},
    };
    auto db = NewDatabase();
    const auto expectIndexes = [&] {
        for (const auto& owner : kOwners) {
            SCOPED_TRACE(owner.index);
            // Position 1 is what counts, because an index serves a lookup by one column only if
            // that column leads it.
            EXPECT_EQ(Column(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE "
                                            "TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' AND INDEX_NAME = '%3' "
                                            "AND SEQ_IN_INDEX = 1")
                                 .arg(dbName, owner.table, owner.index)),
                      QStringList{QString::fromLatin1(owner.column)});
            // The plan shows whether the optimizer really picks the index, not just that it
            // exists. The value 5 needs no matching row.
            const QStringList plan =
                Column(QStringLiteral("EXPLAIN FORMAT=JSON SELECT * FROM %1 WHERE %2 = 5")
                           .arg(owner.table, owner.column));
            // Guards plan[0] below. Inside the lambda a failure returns from the lambda only, so
            // the test itself goes on.
            ASSERT_EQ(plan.size(), 1);
            EXPECT_TRUE(plan[0].contains(QStringLiteral("\"key\": \"%1\"").arg(owner.index)))
                << plan[0].toStdString();
        }
    };
    expectIndexes();
    // A database made before them: its next open makes them.
    ASSERT_NO_FATAL_FAILURE(
        Admin({QStringLiteral("DROP INDEX IX_Tbl_Tree_Sensors_treeid ON Tbl_Tree_Sensors"),
               QStringLiteral("DROP INDEX IX_Tbl_Cell_Stats_cellid ON Tbl_Cell_Stats")}));
    // The first object is released before the reopening, so the indexes are restored by a new one.
    db.reset();
    auto reopened = NewObject();
    int code = 1;
    ASSERT_TRUE(reopened->Connect(&code, nullptr)) << Reports();
    // The indexes are checked after both Connect and CheckAndLoad have run, and that check is what
    // judges this call.
    reopened->CheckAndLoad(&code, nullptr);
    expectIndexes();
}
