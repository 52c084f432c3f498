// The information table and the collection state table of a SQLite file: the rows are put in
// and looked at with the sqlite3 tool.
#include "InfoDbTestSupport.h"
#include "core/ProgramTime.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using dbtest::InfoDbFile;

class SqliteInfoTable : public InfoDbFile {};

TEST_F(SqliteInfoTable, ReadVersionWithoutTheTableCreatesNothing) {
    ASSERT_EQ(Tool(QStringLiteral("DROP TABLE Tbl_Info; SELECT 'x';")), QStringLiteral("x"));
    int version = -5, program = -5, route = -5;
    EXPECT_FALSE(m_Db->ReadVersion(version, program, route));
    // The .tables command pads the names into columns, so the output is split at runs of white
    // space. Tbl_Info must not be back.
    EXPECT_EQ(Tool(QStringLiteral(".tables")).split(QRegularExpression(QStringLiteral("\\s+"))),
              QStringList({QStringLiteral("Tbl_Vigilo"), QStringLiteral("t")}));
}

TEST_F(SqliteInfoTable, ReadVersionAddsMissingColumnsAndReadsTheLastRow) {
    // This table lacks the last three columns. Of the IDs 3 and 9 the greater is read, which gives
    // 25 and 3010000. route starts at -1, so the 0 below has to come from the call.
    Tool(QStringLiteral(
        "DROP TABLE Tbl_Info; CREATE TABLE Tbl_Info(ID INTEGER PRIMARY KEY, Version INTEGER, "
        "Orvex_Version INTEGER); INSERT INTO Tbl_Info VALUES(3, 20, 3000000), (9, 25, 3010000);"));
    int version = 0, program = 0, route = -1;
    ASSERT_TRUE(m_Db->ReadVersion(version, program, route));
    EXPECT_EQ(version, 25);
    EXPECT_EQ(program, 3010000);
    EXPECT_EQ(route, 0); // the new column holds NULL
    // The read itself altered the table: the three absent columns are appended behind the existing
    // ones.
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('Tbl_Info');")),
              QStringLiteral("ID,Version,Orvex_Version,Route_Format,OnlineLock,XmlInfo"));
}

TEST_F(SqliteInfoTable, WriteVersionKeepsTheLastOfSeveralRowsWithItsLockAndXml) {
    // The IDs go in as 2, 5, 4, so the last row is the one with the greatest ID, not the one
    // inserted last. Row 5 gets the new versions and keeps its route format, lock and XML; rows 2
    // and 4 are removed.
    Tool(QStringLiteral(
        "INSERT INTO Tbl_Info(ID, Version, Orvex_Version, Route_Format, OnlineLock, XmlInfo) VALUES"
        "(2, 1, 1, 0, 'lockA', '<a/>'), (5, 2, 2, 1, 'lockB', '<b/>'), (4, 3, 3, 0, 'lockC', '<c/>');"));
    EXPECT_EQ(m_Db->WriteVersion(26, 3010000), 1);
    EXPECT_EQ(Tool(QStringLiteral(
                  "SELECT ID, Version, Orvex_Version, Route_Format, OnlineLock, XmlInfo FROM Tbl_Info;")),
              QStringLiteral("5|26|3010000|1|lockB|<b/>"));
    int version = 0, program = 0, route = 0;
    ASSERT_TRUE(m_Db->ReadVersion(version, program, route));
    EXPECT_EQ(version, 26);
    EXPECT_EQ(route, 1);
}

TEST_F(SqliteInfoTable, WriteVersionOnAnEmptyTableInsertsWithTheRouteFormat) {
    // With no row to take the route format from, the insert uses the value set here. The lock
    // stays NULL, which IS NULL prints as 1.
    m_Db->SetRouteFormat(1);
    EXPECT_EQ(m_Db->WriteVersion(25, 3000000), 1);
    EXPECT_EQ(Tool(QStringLiteral(
                  "SELECT Version, Orvex_Version, Route_Format, OnlineLock IS NULL FROM Tbl_Info;")),
              QStringLiteral("25|3000000|1|1"));
    EXPECT_EQ(m_Db->WriteVersion(27, 3000001), 1); // now an update of the one row
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*), MAX(Version) FROM Tbl_Info;")), QStringLiteral("1|27"));
}

TEST_F(SqliteInfoTable, WriteVersionWithoutTheTableReportsTheRead) {
    Tool(QStringLiteral("DROP TABLE Tbl_Info;"));
    // WriteVersion reads before it writes, so the dropped table shows up as the message of the
    // failed read and as 0.
    EXPECT_EQ(m_Db->WriteVersion(25, 1), 0);
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Failed to read database version")));
}

TEST_F(SqliteInfoTable, OnlineLock) {
    // Unlike WriteVersion and WriteInfoXml, this call doesn't insert into an empty table: it
    // answers 0, logs one message and adds no row.
    EXPECT_EQ(m_Db->WriteOnlineLock(QStringLiteral("PC1")), 0);
    EXPECT_EQ(m_Sink.Messages(), QStringList{QStringLiteral("Row count in TBL_INFO is zero")});
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info;")), QStringLiteral("0"));

    m_Sink.Clear();
    // Reads take the greater ID, so only row 2 may change. The quotes in the new value must arrive
    // as plain text.
    Tool(QStringLiteral("INSERT INTO Tbl_Info(ID, OnlineLock) VALUES (1, 'old1'), (2, 'old2');"));
    // The row every read takes is written; the second row is for the log, not for a box.
    EXPECT_EQ(m_Db->WriteOnlineLock(QStringLiteral("PC 'two'")), 1);
    EXPECT_TRUE(m_Sink.Messages().isEmpty()) << m_Sink.Messages().join(u'|').toStdString();
    // The inner SELECT sorts by ID, since group_concat alone promises no order.
    EXPECT_EQ(
        Tool(QStringLiteral(
            "SELECT group_concat(OnlineLock, ',') FROM (SELECT OnlineLock FROM Tbl_Info ORDER BY ID);")),
        QStringLiteral("old1,PC 'two'"));
    QString lock;
    ASSERT_TRUE(m_Db->ReadOnlineLock(lock));
    EXPECT_EQ(lock, QStringLiteral("PC 'two'"));
}

TEST_F(SqliteInfoTable, InfoXml) {
    QString xml;
    EXPECT_FALSE(m_Db->ReadInfoXml(xml)); // no row
    // The first call inserts the row and the second updates it, so the count stays 1.
    EXPECT_EQ(m_Db->WriteInfoXml(QStringLiteral("<x>1</x>")), 1);
    EXPECT_EQ(m_Db->WriteInfoXml(QStringLiteral("<x>2</x>")), 1);
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*), XmlInfo FROM Tbl_Info;")), QStringLiteral("1|<x>2</x>"));
    ASSERT_TRUE(m_Db->ReadInfoXml(xml));
    EXPECT_EQ(xml, QStringLiteral("<x>2</x>"));

    // Of two rows, the one with the greater ID.
    Tool(QStringLiteral("INSERT INTO Tbl_Info(XmlInfo) VALUES ('<x>3</x>');"));
    m_Sink.Clear();
    ASSERT_TRUE(m_Db->ReadInfoXml(xml));
    EXPECT_EQ(xml, QStringLiteral("<x>3</x>"));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteInfoTable, InfoXmlOnARowWithoutAValidIdWritesNothing) {
    // The row is there, but ID 0 isn't accepted as a key. WriteInfoXml then neither updates it nor
    // adds another one.
    Tool(QStringLiteral("INSERT INTO Tbl_Info(ID, XmlInfo) VALUES (0, 'kept');"));
    EXPECT_EQ(m_Db->WriteInfoXml(QStringLiteral("<x/>")), 0);
    EXPECT_EQ(Tool(QStringLiteral("SELECT ID, XmlInfo FROM Tbl_Info;")), QStringLiteral("0|kept"));
}

TEST_F(SqliteInfoTable, CollectionState) {
    int viewOnly = -1, stat = -1, dyn = -1;
    ASSERT_TRUE(m_Db->ReadCollectionState(viewOnly, stat, dyn));
    EXPECT_EQ(viewOnly, 0);
    EXPECT_EQ(stat, 60);
    EXPECT_EQ(dyn, 3600);

    // The clock is read on both sides of the write, so ChangeTime has to lie between the two. The
    // '%.0f' format prints it in full digits, without a fraction or an exponent.
    const double before = GetLocalTimeMs();
    EXPECT_EQ(m_Db->WriteCollectionState(1, 30, 600), 1);
    const double after = GetLocalTimeMs();
    const QStringList row = Tool(QStringLiteral("SELECT COUNT(*), ViewOnly, StatInterval, DynInterval, "
                                                "printf('%.0f', ChangeTime) FROM Tbl_Vigilo;"))
                                .split(QLatin1Char('|'));
    ASSERT_EQ(row.size(), 5);
    EXPECT_EQ(row.mid(0, 4), QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("30"),
                                          QStringLiteral("600")}));
    EXPECT_GE(row[4].toDouble(), before);
    EXPECT_LE(row[4].toDouble(), after);
    ASSERT_TRUE(m_Db->ReadCollectionState(viewOnly, stat, dyn));
    EXPECT_EQ(viewOnly, 1);
    EXPECT_EQ(stat, 30);
    EXPECT_EQ(dyn, 600);

    // Every row is rewritten; none is added.
    Tool(QStringLiteral("INSERT INTO Tbl_Vigilo(ViewOnly, StatInterval, DynInterval) VALUES (0, 1, 2);"));
    // Two rows are rewritten but the answer is still 1, so it means success and is no row count.
    // One distinct StatInterval over two rows shows that both were written.
    EXPECT_EQ(m_Db->WriteCollectionState(0, 45, 900), 1);
    EXPECT_EQ(Tool(QStringLiteral(
                  "SELECT COUNT(*), COUNT(DISTINCT StatInterval), MAX(DynInterval) FROM Tbl_Vigilo;")),
              QStringLiteral("2|1|900"));
}

TEST_F(SqliteInfoTable, CollectionStateWithoutTheTable) {
    Tool(QStringLiteral("DROP TABLE Tbl_Vigilo;"));
    int viewOnly = -1, stat = -1, dyn = -1;
    // Without the table the read fails instead of handing out the 0, 60 and 3600 seen on a new
    // file, and the write answers 0.
    EXPECT_FALSE(m_Db->ReadCollectionState(viewOnly, stat, dyn));
    EXPECT_EQ(m_Db->WriteCollectionState(0, 60, 3600), 0);
}

} // namespace
