// Which tables and columns the connection's own database has.
#include "odbc/OdbcTestSupport.h"

#include <algorithm>

using namespace odbctest;

// Checks the table and column lists that the connection reads from the server's catalogue. Tables
// are made through Admin, so the object under test learns of them only by reading the catalogue
// itself. The list of tables is held in the object, with m_TablesRead telling whether it has been
// read, and TableExists answers from it.
TEST_F(OdbcServerTest, TheTableListHoldsThisDatabasesTablesOnly) {
    ASSERT_TRUE(server->CreateDatabase(QStringLiteral("orvex_other")));
    // The view and the table in the other database must both stay out of the list.
    Admin({QStringLiteral("CREATE TABLE TBL_INFO (zeta INT, alpha LONGTEXT, mid DOUBLE)"),
           QStringLiteral("CREATE TABLE Tbl_Cells (id INT)"),
           QStringLiteral("CREATE VIEW V_INFO AS SELECT zeta FROM TBL_INFO"),
           QStringLiteral("CREATE TABLE orvex_other.Tbl_Foreign (id INT)")});
    EXPECT_EQ(db->SqlGetTables(), 1);
    std::vector<QString> tables = db->GetTableList();
    // Sorted because the order of the list is not part of the check; capitals sort first, so
    // TBL_INFO precedes Tbl_Cells.
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, (std::vector<QString>{QStringLiteral("TBL_INFO"), QStringLiteral("Tbl_Cells")}));
    EXPECT_EQ(db->m_TablesRead, 1);
    EXPECT_TRUE(sink.reports.empty()) << Reports();

    EXPECT_TRUE(db->TableExists(QStringLiteral("[dbo].TBL_INFO"), false));
    EXPECT_TRUE(db->TableExists(QStringLiteral("[dbo].tbl_info"), false));
    EXPECT_TRUE(db->TableExists(QStringLiteral("tbl_cells"), false));
    // Only the bracketed [dbo]. prefix is dropped before comparing; without brackets it counts as
    // part of the name.
    EXPECT_FALSE(db->TableExists(QStringLiteral("dbo.Tbl_Info"), false));
    EXPECT_FALSE(db->TableExists(QStringLiteral("TBL_INF"), false));
    EXPECT_FALSE(db->TableExists(QStringLiteral("db"), false));
    EXPECT_FALSE(db->TableExists(QStringLiteral("Tbl_Foreign"), false));

    // The list is kept until a back-end asks for it anew.
    Admin({QStringLiteral("CREATE TABLE Tbl_Late (id INT)")});
    EXPECT_FALSE(db->TableExists(QStringLiteral("Tbl_Late"), false));
    EXPECT_TRUE(db->TableExists(QStringLiteral("Tbl_Late"), true));
    Admin({QStringLiteral("CREATE TABLE Tbl_Later (id INT)")});
    // Clearing the mark makes the next lookup read the list again, even with false as its second
    // argument.
    db->m_TablesRead = 0;
    EXPECT_TRUE(db->TableExists(QStringLiteral("Tbl_Later"), false));
}

TEST_F(OdbcServerTest, ColumnNamesComeInTableOrder) {
    Admin({QStringLiteral("CREATE TABLE TBL_INFO (zeta INT, alpha LONGTEXT, mid DOUBLE)")});
    std::vector<QString> names{QStringLiteral("stale")};
    EXPECT_EQ(db->ReadColumnNames(QStringLiteral("TBL_INFO"), names), 1);
    EXPECT_EQ(names,
              (std::vector<QString>{QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("mid")}));
    // An unknown table is no failure: the call still gives 1, and the three names from the call
    // before are cleared.
    EXPECT_EQ(db->ReadColumnNames(QStringLiteral("NO_SUCH_TABLE"), names), 1);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(sink.reports.empty()) << Reports();
}
