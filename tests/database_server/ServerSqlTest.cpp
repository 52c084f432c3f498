// The SQL texts, column types, index statements, connection texts and settings of the three
// server families, checked as generated text (no SQL Server or DM8 server runs here).
#include "database/server/ServerSql.h"
#include "database/server/DB_DM8.h"
#include "database/server/DB_MySql.h"

#include "core/ProgramFolders.h"
#include "database/DbList.h"
#include "database/schema/SchemaTables.h"
#include "platform/PrivateProfile.h"
#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// One column for each kind of type the tests need. The last number in a row flags a column for
// indexing: ID and TreeId carry 1, and the index checks below expect exactly these two. Time,
// Text, Value and Data are names that have to come out quoted, while ID and TreeId stay bare.
const t_TblDef kNotes{"Tbl_TreeNotes",
                      {{"ID", COLTYPE_IDENTITY, 1},
                       {"TreeId", COLTYPE_INT, 1},
                       {"Time", COLTYPE_DATETIME, 0},
                       {"Text", COLTYPE_TEXT, 0},
                       {"Value", COLTYPE_FLOAT, 0},
                       {"Data", COLTYPE_BLOB, 0}}};

} // namespace

// The types are given as plain numbers rather than COLTYPE_ constants, so renumbering a constant
// cannot silently change what the test covers. Numbers with no column type, such as 0, 10 and 11,
// must give an empty text and not some default type.
TEST(ServerSql, ColumnTypesOfEachServer) {
    struct Case {
        ServerDialect dialect;
        int type;
        const char* sql;
    } cases[] = {
        {ServerDialect::MsSql, 0, ""},
        {ServerDialect::MsSql, 1, "INT IDENTITY(1,1)"},
        {ServerDialect::MsSql, 2, "NVARCHAR(MAX)"},
        {ServerDialect::MsSql, 3, "INT"},
        {ServerDialect::MsSql, 4, "FLOAT(53)"},
        {ServerDialect::MsSql, 5, "FLOAT(53)"},
        {ServerDialect::MsSql, 6, "DATETIME"},
        {ServerDialect::MsSql, 7, "VARBINARY(MAX)"},
        {ServerDialect::MsSql, 8, "NVARCHAR(MAX)"},
        {ServerDialect::MsSql, 9, "NVARCHAR(MAX)"},
        {ServerDialect::MsSql, 10, ""},
        {ServerDialect::MySql, 1, "INT NOT NULL AUTO_INCREMENT PRIMARY KEY"},
        {ServerDialect::MySql, 2, "LONGTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"},
        {ServerDialect::MySql, 5, "DOUBLE"},
        {ServerDialect::MySql, 6, "TIMESTAMP(3) NULL DEFAULT CURRENT_TIMESTAMP(3)"},
        {ServerDialect::MySql, 7, "LONGBLOB"},
        {ServerDialect::MySql, 9, "LONGTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"},
        {ServerDialect::MySql, 10, ""},
        {ServerDialect::Dm8, 0, ""},
        {ServerDialect::Dm8, 1, "INTEGER NOT NULL IDENTITY(1,1)"},
        {ServerDialect::Dm8, 2, "TEXT"},
        {ServerDialect::Dm8, 3, "INTEGER"},
        {ServerDialect::Dm8, 4, "DOUBLE"},
        {ServerDialect::Dm8, 6, "TIMESTAMP"},
        {ServerDialect::Dm8, 7, "BLOB"},
        {ServerDialect::Dm8, 8, "TEXT"},
        {ServerDialect::Dm8, 11, ""},
    };
    // A mismatch does not stop the loop, so one run reports every wrong row, each marked as
    // dialect/type.
    for (const Case& c : cases)
        EXPECT_EQ(ServerColumnType(c.dialect, c.type), QString::fromLatin1(c.sql))
            << int(c.dialect) << "/" << c.type;
}

TEST(ServerSql, TablesIndexesAndStatementsOfEachServer) {
    // SQL Server puts brackets around the reserved names only. The ID column is a bare identity
    // here: its index comes from a separate statement, checked further down.
    EXPECT_EQ(ServerCreateTableSql(ServerDialect::MsSql, kNotes),
              QStringLiteral(
                  "CREATE TABLE Tbl_TreeNotes (ID INT IDENTITY(1,1), TreeId INT, [Time] DATETIME, [Text] "
                  "NVARCHAR(MAX), [Value] FLOAT(53), [Data] VARBINARY(MAX));"));
    EXPECT_EQ(ServerCreateTableSql(ServerDialect::Dm8, kNotes),
              QStringLiteral(
                  "CREATE TABLE Tbl_TreeNotes (ID INTEGER NOT NULL IDENTITY(1,1), TreeId INTEGER, \"Time\" "
                  "TIMESTAMP, \"Text\" TEXT, \"Value\" DOUBLE, \"Data\" BLOB);"));
    // Quoting has to hold outside CREATE TABLE too: Interval is a reserved name that kNotes does
    // not cover.
    EXPECT_EQ(ServerAddColumnSql(ServerDialect::MsSql, QStringLiteral("Tbl_Cell"), {"Interval", COLTYPE_INT}),
              QStringLiteral("ALTER TABLE Tbl_Cell ADD [Interval] INT;"));
    EXPECT_EQ(ServerWidenTextColumnSql(QStringLiteral("Tbl_Cell"), QStringLiteral("Name")),
              QStringLiteral("ALTER TABLE Tbl_Cell ALTER COLUMN Name NVARCHAR(MAX);"));

    // SQL Server gets a single index over all flagged columns in table order, here (ID, TreeId).
    // The four columns flagged 0 stay out of it.
    const auto ms = ServerIndexes(ServerDialect::MsSql, kNotes);
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_EQ(ms[0].name, QStringLiteral("IX_Tbl_TreeNotes"));
    EXPECT_EQ(ms[0].sql, QStringLiteral("CREATE INDEX IX_Tbl_TreeNotes ON Tbl_TreeNotes (ID, TreeId);"));
    // DM8 gets one statement for each flagged column, with the column name added to the index
    // name. ID becomes the primary key through ALTER TABLE, because its column type declares none.
    // The size is asserted first since the lines after it read both elements.
    const auto dm = ServerIndexes(ServerDialect::Dm8, kNotes);
    ASSERT_EQ(dm.size(), 2u);
    EXPECT_EQ(
        dm[0].sql,
        QStringLiteral("ALTER TABLE Tbl_TreeNotes ADD CONSTRAINT IX_Tbl_TreeNotes_ID PRIMARY KEY (ID);"));
    EXPECT_EQ(dm[1].sql, QStringLiteral("CREATE INDEX IX_Tbl_TreeNotes_TreeId ON Tbl_TreeNotes (TreeId);"));
    // The first entry is for Tbl_Cell_Dyns in both lists, but SQL Server and MySQL name that index
    // differently: cellid against CellIndex. Reading element 0 relies on the order in which the
    // function lists its indexes.
    EXPECT_EQ(ServerCellIdIndexes(ServerDialect::MsSql)[0].sql,
              QStringLiteral("CREATE INDEX IX_Tbl_Cell_Dyns_cellid ON Tbl_Cell_Dyns (CellId);"));
    EXPECT_EQ(ServerCellIdIndexes(ServerDialect::MySql)[0].name,
              QStringLiteral("IX_Tbl_Cell_Dyns_CellIndex"));
    // DM8 indexes each flagged owner column on its own already: only the parents' are added.
    QStringList dm8Owners;
    for (const ServerIndex& index : ServerCellIdIndexes(ServerDialect::Dm8))
        dm8Owners << index.sql;
    // The whole list is compared, so an extra index or another order fails as well as a missing
    // one.
    EXPECT_EQ(dm8Owners, QStringList({"CREATE INDEX IX_Tbl_Tree_Parent ON Tbl_Tree (Parent);",
                                      "CREATE INDEX IX_Tbl_Cell_Parent ON Tbl_Cell (Parent);"}));
    // A table without a clustered index has a row in sys.indexes whose name is NULL. The last
    // condition keeps that row out of the list of names.
    EXPECT_EQ(
        ServerIndexListSql(ServerDialect::MsSql, QStringLiteral("Tbl_Tree")),
        QStringLiteral(
            "SELECT name FROM sys.indexes WHERE object_id = OBJECT_ID('Tbl_Tree') AND name IS NOT NULL;"));

    // SQL Server and DM8 need this switch around inserts that bring their own ID values. MySQL
    // accepts explicit values in an AUTO_INCREMENT column, so its text is empty and there is
    // nothing to run.
    EXPECT_EQ(ServerIdentityInsertSql(ServerDialect::MsSql, QStringLiteral("Tbl_Tree"), true),
              QStringLiteral("SET IDENTITY_INSERT Tbl_Tree ON;"));
    EXPECT_EQ(ServerIdentityInsertSql(ServerDialect::Dm8, QStringLiteral("Tbl_Tree"), false),
              QStringLiteral("SET IDENTITY_INSERT Tbl_Tree OFF;"));
    EXPECT_TRUE(ServerIdentityInsertSql(ServerDialect::MySql, QStringLiteral("Tbl_Tree"), true).isEmpty());

    const QStringList columns{QStringLiteral("Name"), QStringLiteral("Type")};
    // OUTPUT INSERTED.ID makes the insert itself return the new ID, which is why SQL Server has no
    // last-ID query. DM8 and MySQL must ask in a second statement on the same connection.
    EXPECT_EQ(ServerInsertSql(ServerDialect::MsSql, QStringLiteral("Tbl_Tree"), columns),
              QStringLiteral("INSERT INTO Tbl_Tree (Name, [Type]) OUTPUT INSERTED.ID VALUES (?, ?);"));
    EXPECT_TRUE(ServerLastIdSql(ServerDialect::MsSql).isEmpty());
    EXPECT_EQ(ServerInsertSql(ServerDialect::Dm8, QStringLiteral("Tbl_Tree"), columns),
              QStringLiteral("INSERT INTO Tbl_Tree (Name, \"Type\") VALUES (?, ?);"));
    EXPECT_EQ(ServerLastIdSql(ServerDialect::Dm8), QStringLiteral("SELECT @@IDENTITY;"));
    EXPECT_EQ(ServerLastIdSql(ServerDialect::MySql), QStringLiteral("SELECT LAST_INSERT_ID();"));

    // The arguments are offset 200, then count 100, which means rows 201 to 300. SQL Server writes
    // the offset first and DM8 the count first, so swapped arguments would show in either text.
    // SQL Server also accepts OFFSET only after an ORDER BY.
    EXPECT_EQ(
        ServerPagedSelectSql(ServerDialect::MsSql, QStringLiteral("SELECT ID FROM Tbl_Cell"),
                             QStringLiteral("ID"), 200, 100),
        QStringLiteral("SELECT ID FROM Tbl_Cell ORDER BY ID OFFSET 200 ROWS FETCH NEXT 100 ROWS ONLY;"));
    EXPECT_EQ(ServerPagedSelectSql(ServerDialect::Dm8, QStringLiteral("SELECT ID FROM Tbl_Cell"),
                                   QStringLiteral("ID"), 200, 100),
              QStringLiteral("SELECT ID FROM Tbl_Cell ORDER BY ID LIMIT 100 OFFSET 200;"));
    // Test and update are one statement, so two workstations cannot both find the lock free and
    // take it. The first parameter is the value to store, the second the holder that may take the
    // lock again. If someone else holds it, no row matches and nothing changes.
    EXPECT_EQ(ServerTakeOnlineLockSql(ServerDialect::MsSql, QStringLiteral("Tbl_Info"), 4),
              QStringLiteral(
                  "UPDATE Tbl_Info SET OnlineLock=? WHERE ID=4 AND (OnlineLock IS NULL OR OnlineLock='' OR "
                  "OnlineLock=?);"));
}

// Each login object is changed step by step and reused, so a check depends on the settings made
// before it. Moving a block changes the text that is expected.
TEST(ServerSql, ConnectionTexts) {
    ServerLogin login;
    login.driver = QStringLiteral("Sql Server Native Client 10.0");
    login.server = QStringLiteral("db01\\PLANT");
    login.database = QStringLiteral("plant_a");
    login.user = QStringLiteral("orvex");
    // The password holds both characters that could break the text. Braces keep the semicolon from
    // ending the value, and a closing brace inside them is doubled: a;b}c becomes {a;b}}c}.
    login.password = QStringLiteral("a;b}c");
    EXPECT_EQ(
        MsSqlConnectionText(login),
        QStringLiteral("DRIVER={Sql Server Native Client 10.0};SERVER=db01\\PLANT;DATABASE=plant_a;UID=orvex;"
                       "PWD={a;b}}c};"));
    // User and password are still set on the login, yet a trusted connection must leave both UID
    // and PWD out. Encryption on its own states TrustServerCertificate=no outright instead of
    // leaving it to the driver's default.
    login.trusted = true;
    login.encrypt = true;
    EXPECT_EQ(MsSqlConnectionText(login),
              QStringLiteral("DRIVER={Sql Server Native Client 10.0};SERVER=db01\\PLANT;DATABASE=plant_a;"
                             "Trusted_Connection=yes;Encrypt=yes;TrustServerCertificate=no;"));
    login.trustCert = true;
    EXPECT_TRUE(
        MsSqlConnectionText(login).endsWith(QStringLiteral("Encrypt=yes;TrustServerCertificate=yes;")));

    ServerLogin my;
    my.driver = QStringLiteral("MariaDB Unicode");
    my.server = QStringLiteral("10.1.2.3:3307");
    my.database = QStringLiteral("plant");
    my.user = QStringLiteral("u");
    my.password = QStringLiteral(" p ");
    EXPECT_EQ(MySqlConnectionText(my), QStringLiteral("DRIVER={MariaDB Unicode};SERVER=10.1.2.3;PORT=3307;"
                                                      "DATABASE=plant;UID=u;PWD={ p };OPTION=2;"));
    // Without a port in the server name there is no PORT item at all, so the driver's default
    // applies.
    my.server = QStringLiteral("dbhost");
    my.encrypt = true;
    EXPECT_EQ(MySqlConnectionText(my),
              QStringLiteral("DRIVER={MariaDB Unicode};SERVER=dbhost;DATABASE=plant;UID=u;"
                             "PWD={ p };OPTION=2;SSLVERIFY=1;"));
    // Accepting any certificate replaces SSLVERIFY=1 with FORCETLS=1. Matching the end of the text
    // from OPTION=2 on proves that the verify item is gone.
    my.trustCert = true;
    EXPECT_TRUE(MySqlConnectionText(my).endsWith(QStringLiteral("OPTION=2;FORCETLS=1;")));
    // The connector's waits in each driver's own form: MySQL's library tries a read three times
    // and a write twice, so it gets a third and a half of the bound.
    const struct {
        const char* driver;
        int connectS, readS, writeS;
        const char* tail;
    } waits[] = {
        {"MariaDB Unicode", 10, 300, 60, "FORCETLS=1;CONN_TIMEOUT=10;READ_TIMEOUT=300;WRITE_TIMEOUT=60;"},
        {"MySQL ODBC 8.0 Unicode Driver", 10, 300, 60, "FORCETLS=1;READTIMEOUT=100;WRITETIMEOUT=30;"},
        {"MySQL ODBC 5.3 Unicode Driver", 0, 2, 1, "FORCETLS=1;READTIMEOUT=1;WRITETIMEOUT=1;"},
        {"MariaDB Unicode", 0, 0, 0, "OPTION=2;FORCETLS=1;"},
    };
    // The login still has encryption and certificate trust switched on from above, hence
    // FORCETLS=1 in each tail. For MySQL's driver 300 becomes 100 and 60 becomes 30. Bounds of 2
    // and 1 would be cut to 0 by integer division but must come out as 1. Waits of 0 add no item.
    for (const auto& w : waits) {
        my.driver = QString::fromLatin1(w.driver);
        my.connectWaitS = w.connectS;
        my.readWaitS = w.readS;
        my.writeWaitS = w.writeS;
        EXPECT_TRUE(MySqlConnectionText(my).endsWith(QString::fromLatin1(w.tail)))
            << w.driver << " " << MySqlConnectionText(my).toStdString();
    }

    ServerLogin dm;
    dm.driver = QStringLiteral("DM8 ODBC DRIVER");
    // Unlike MySQL, DM8 keeps host and port together in SERVER.
    dm.server = QStringLiteral("dm:5236");
    dm.user = QStringLiteral("SYSDBA");
    dm.password = QStringLiteral("x;y");
    EXPECT_EQ(Dm8ConnectionText(dm),
              QStringLiteral("DRIVER={DM8 ODBC DRIVER};SERVER=dm:5236;Uid=SYSDBA;Pwd={x;y};"));

    // A port counts only from 1 to 65535. Otherwise the whole text stays the host and the port is
    // 0, as for h:0 and h:x. The address ::1 also ends in a colon and a valid number, but must not
    // be cut into a host and port 1.
    struct Split {
        const char* text;
        const char* host;
        int port;
    } splits[] = {{"h:1", "h", 1},   {"h:65535", "h", 65535}, {"h:0", "h:0", 0},
                  {"h:x", "h:x", 0}, {"::1", "::1", 0},       {" h ", "h", 0}};
    for (const Split& s : splits) {
        QString host;
        // Starts at a value no case expects, so a port the function leaves unset is noticed.
        int port = -1;
        SplitHostPort(QString::fromLatin1(s.text), host, port);
        EXPECT_EQ(host, QString::fromLatin1(s.host)) << s.text;
        EXPECT_EQ(port, s.port) << s.text;
    }
    EXPECT_TRUE(IsPlainServerName(QStringLiteral("plant_2024")));
    // The list contains a non-ASCII letter, so it is read as UTF-8: letters outside ASCII are
    // refused just like blanks and punctuation.
    for (const char* bad : {"", "a-b", "a b", "a;b", "ä", "a`b"})
        EXPECT_FALSE(IsPlainServerName(QString::fromUtf8(bad))) << bad;
}

TEST(ServerSql, IdentityOfEveryBackEnd) {
    struct Case {
        std::unique_ptr<I_Db> db;
        int typeId;
        const char* key;
        const char* name;
    };
    Case cases[] = {
        {std::make_unique<DB_MsSql_2000>(QString(), nullptr), 34255, "Sql Server", "MS SQL Server"},
        {std::make_unique<DB_MsSql_2008>(QString(), nullptr), 32794, "Sql Server Native Client 10.0",
         "MS SQL Server 2008"},
        {std::make_unique<DB_MsSql_2012>(QString(), nullptr), 33511, "Sql Server Native Client 11.0",
         "MS SQL Server 2012"},
        {std::make_unique<DB_MsSql_Odbc17>(QString(), nullptr), 34535, "ODBC Driver 17 for SQL Server",
         "MS SQL Server ODBC 17"},
        {std::make_unique<DB_MySql>(QString(), nullptr), 33858, "MySQL ODBC 5.3 Unicode Driver",
         "MySQL Server"},
        {std::make_unique<DB_MySql_8>(QString(), nullptr), 34415, "MySQL ODBC 8.0 Unicode Driver",
         "MySQL Server 8"},
        {std::make_unique<DB_DM8>(QString(), nullptr), 34572, "DM8 ODBC DRIVER", "Dameng DM8"},
    };
    // The rows own their objects through unique_ptr and cannot be copied, so the loop takes them
    // by reference.
    for (Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.db->GetTypeId(), c.typeId);
        EXPECT_EQ(c.db->GetTypeKey(), QString::fromLatin1(c.key));
        EXPECT_EQ(c.db->GetServerTypeName(), QString::fromLatin1(c.name));
        // The caller owns the new object. Comparing type ids catches a class that creates an
        // instance of another back-end.
        std::unique_ptr<I_Db> fresh(c.db->NewInstance(QStringLiteral("x"), nullptr));
        EXPECT_EQ(fresh->GetTypeId(), c.typeId);
        EXPECT_EQ(c.db->GetColumnTypeSize(3), -1);
        EXPECT_EQ(c.db->EstimateRowSize(Tbl_Tree), -1);
        EXPECT_EQ(c.db->CreateFromFile(nullptr, QStringLiteral("x"), QStringLiteral("/tmp/x.vxb")), nullptr);
        // SQL Server is whatever is not one of the two MySQL ids or the DM8 id. A row for another
        // server family would have to be excluded here too.
        const bool sqlServer = c.typeId != 33858 && c.typeId != 34415 && c.typeId != 34572;
        EXPECT_EQ(c.db->SupportsShrink(), sqlServer);
        EXPECT_EQ(c.db->SupportsDatabaseList(), c.typeId != 34572);
        EXPECT_EQ(c.db->CanConvertToSharedTables(), c.typeId != 33858 && c.typeId != 34415);
        // Where cloning is refused, as for DM8, the pointer may stay null, and deleting null does
        // nothing. Otherwise the clone belongs to the caller.
        I_Db* clone = nullptr;
        EXPECT_EQ(c.db->CloneForDatabase(QStringLiteral("other"), clone), c.typeId != 34572);
        delete clone;
    }
}

// Every server back-end is registered, in the offer order, and offered only where a driver
// of its name is installed (MySQL also through MariaDB's driver).
namespace {

// The offer order of the prototypes where the ini folder names some drivers: "ok" or what was
// wrong. The driver manager keeps the first ini folder it reads, so this runs in a process that
// has not asked it yet.
std::string CheckOfferOrder() {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const QString folder = QDir::tempPath() + QStringLiteral("/srvsql-%1").arg(::getpid());
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/odbcinst.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return "no ini";
    // The library paths do not exist: a back-end is offered because its driver is named here, not
    // because the driver loads.
    ini.write(
        "[MariaDB Unicode]\nDriver=/nonexistent/libmaodbc.so\n[DM8 ODBC DRIVER]\nDriver=/nonexistent/dm.so\n"
        "[ODBC Driver 17 for SQL Server]\nDriver=/nonexistent/ms.so\n");
    ini.close();
    // Both variables must be set before the list first asks the driver manager. ODBCSYSINI names
    // the folder and ODBCINSTINI the file inside it.
    qputenv("ODBCSYSINI", QFile::encodeName(folder));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    CDbList list(nullptr);
    // Builds the same list again on each call, so the second result also shows that rebuilding
    // replaces the entries instead of adding to them.
    const auto offered = [&](bool allowSqlServer) {
        list.BuildPrototypeList(allowSqlServer);
        QStringList ids;
        for (I_Db* db : list.GetOffered())
            ids << QString::number(db->GetTypeId());
        return ids.join(u',').toStdString();
    };
    std::string wrong;
    // MariaDB's driver alone brings in both MySQL ids, 33858 and 34415, and the DM8 driver brings
    // 34572. The ODBC 17 back-end, 34535, has its driver listed as well but appears only when SQL
    // Server is allowed, and then last.
    if (const std::string ids = offered(false); ids != "32792,33858,34415,34572")
        wrong += "without SQL Server: " + ids + "; ";
    if (const std::string ids = offered(true); ids != "32792,33858,34415,34572,34535")
        wrong += "with SQL Server: " + ids + "; ";
    // The search by id covers available back-ends: 34535 has a driver in the ini file, 32794 has
    // none.
    if (!list.FindPrototypeById(34535) || list.FindPrototypeById(32794))
        wrong += "by id; ";
    QDir(folder).removeRecursively();
    return wrong.empty() ? "ok" : wrong;
}

} // namespace

// Every server back-end is registered, in the offer order, and offered only where a driver
// of its name is installed (MySQL also through MariaDB's driver).
TEST(ServerSql, RegistryOffersTheAvailableBackEndsInOrder) {
    // The threadsafe style starts the test program afresh for the child. A plain fork would
    // inherit a driver manager that may already have read another ini folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit check matches its pattern against the child's stderr, so the result is printed
    // there and a failure shows what was wrong. _Exit ends the child without running destructors
    // of static objects.
    EXPECT_EXIT(
        {
            const std::string result = CheckOfferOrder();
            std::fprintf(stderr, "%s\n", result.c_str());
            std::fflush(stderr);
            std::_Exit(result == "ok" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^ok");
}

TEST(ServerSql, SettingsRoundTripWithThePasswordProtected) {
    // The folder must exist before anything can be saved, and a db.ini left by an earlier test
    // would mix its entries with these.
    QDir().mkpath(GetDataFolder());
    QFile::remove(GetDbIniPath());
    {
        DB_MySql db(QStringLiteral("Plant"), nullptr);
        db.SetServer(QStringLiteral("db:3306"));
        db.SetServerDatabase(QStringLiteral("plant_db"));
        db.SetUser(QStringLiteral("orvex"));
        db.SetPassword(QStringLiteral("s3cret;x"));
        db.SetEncrypt(true);
        db.SetOpenLast(true);
        ASSERT_TRUE(db.SaveConfig());
    }
    const QString ini = GetDbIniPath();
    // This pins the key names and their order in the file, including Passsword with three s.
    // Entries already saved are found by these exact names, so correcting the spelling would lose
    // their passwords.
    EXPECT_EQ(platform::GetPrivateProfileKeyNames(QStringLiteral("Plant"), ini),
              (QStringList{QStringLiteral("Type"), QStringLiteral("Dbase"), QStringLiteral("SQLDbName"),
                           QStringLiteral("User"), QStringLiteral("Server"), QStringLiteral("Passsword"),
                           QStringLiteral("Trusted"), QStringLiteral("Encrypt"), QStringLiteral("TrustCert"),
                           QStringLiteral("OpenLast")}));
    const QString stored = platform::GetPrivateProfileString(QStringLiteral("Plant"),
                                                             QStringLiteral("Passsword"), QString(), ini);
    EXPECT_TRUE(SecretStore::IsProtected(stored)) << stored.toStdString();
    QFile raw(ini);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The file is searched for the password in both encodings it could have been written in. In
    // UTF-16 the six characters of s3cret take 12 bytes.
    EXPECT_FALSE(bytes.contains(QStringLiteral("s3cret").toUtf8()));
    EXPECT_FALSE(
        bytes.contains(QByteArray(reinterpret_cast<const char*>(QStringLiteral("s3cret").utf16()), 12)));
    // A second object that has only the section name, so each value below must come from the file.
    DB_MySql back(QStringLiteral("Plant"), nullptr);
    ASSERT_TRUE(back.LoadConfig());
    EXPECT_EQ(back.GetServer(), QStringLiteral("db:3306"));
    EXPECT_EQ(back.GetServerDatabaseName(), QStringLiteral("plant_db"));
    EXPECT_EQ(back.GetUserName(), QStringLiteral("orvex"));
    EXPECT_EQ(back.GetPassword(), QStringLiteral("s3cret;x"));
    EXPECT_TRUE(back.IsEncrypted());
    EXPECT_FALSE(back.IsCertTrusted());
    EXPECT_FALSE(back.IsTrustedConnection());
    EXPECT_TRUE(back.GetOpenLastFlag());

    // A clear value is taken as the password and saved protected at once.
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Plant"), QStringLiteral("Passsword"),
                                                    QStringLiteral("older"), ini,
                                                    platform::ProfileEncoding::Utf16LE));
    DB_MySql old(QStringLiteral("Plant"), nullptr);
    ASSERT_TRUE(old.LoadConfig());
    EXPECT_EQ(old.GetPassword(), QStringLiteral("older"));
    // Read from the file again, not from the object: loading alone must have rewritten the entry,
    // with no call to SaveConfig.
    EXPECT_TRUE(SecretStore::IsProtected(platform::GetPrivateProfileString(
        QStringLiteral("Plant"), QStringLiteral("Passsword"), QString(), ini)));

    // DM8 keeps no booleans; an empty SQLDbName is the list name.
    DB_DM8 dm(QStringLiteral("Plant"), nullptr);
    dm.SetServer(QStringLiteral("dm:5236"));
    ASSERT_TRUE(dm.SaveConfig());
    // DM8 saves into the section the MySQL entry used. Only six keys remain, so saving also
    // removes the four booleans, Trusted to OpenLast, that the earlier entry left there.
    EXPECT_EQ(platform::GetPrivateProfileKeyNames(QStringLiteral("Plant"), ini),
              (QStringList{QStringLiteral("Type"), QStringLiteral("Dbase"), QStringLiteral("SQLDbName"),
                           QStringLiteral("User"), QStringLiteral("Server"), QStringLiteral("Passsword")}));
    EXPECT_EQ(dm.GetServerDatabaseName(), QStringLiteral("Plant"));
    EXPECT_EQ(dm.GetLocationText(), QStringLiteral("DM8 ODBC DRIVER, dm:5236, Plant"));
    QFile::remove(ini);
}

// The number passed in becomes part of the savepoint's name, so nested savepoints stay distinct.
// SQL Server has no statement to release one, and the text for DM8 is empty as well; an empty text
// means there is nothing to run.
TEST(ServerSql, SavepointsOfEachServer) {
    struct Case {
        ServerDialect dialect;
        const char* take;
        const char* rollBack;
        const char* release;
    };
    const Case cases[] = {
        {ServerDialect::MsSql, "SAVE TRANSACTION orvex_sp_2;", "ROLLBACK TRANSACTION orvex_sp_2;", ""},
        {ServerDialect::MySql, "SAVEPOINT orvex_sp_2;", "ROLLBACK TO SAVEPOINT orvex_sp_2;",
         "RELEASE SAVEPOINT orvex_sp_2;"},
        {ServerDialect::Dm8, "SAVEPOINT orvex_sp_2;", "ROLLBACK TO SAVEPOINT orvex_sp_2;", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerSavepointSql(c.dialect, SavepointStep::Take, 2), QLatin1String(c.take));
        EXPECT_EQ(ServerSavepointSql(c.dialect, SavepointStep::RollBack, 2), QLatin1String(c.rollBack));
        EXPECT_EQ(ServerSavepointSql(c.dialect, SavepointStep::Release, 2), QLatin1String(c.release));
    }
}
