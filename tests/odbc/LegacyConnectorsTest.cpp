// The connection texts of the old-database connectors, their quoting, and signing in with them.
#include "odbc/OdbcTestSupport.h"

#include "database/odbc/LegacyConnectors.h"
#include "database/odbc/OdbcEnvironment.h"

#include <QFile>

using namespace odbctest;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kOlder = u"Microsoft Access Driver (*.mdb)"_s;
const QString kNewer = u"Microsoft Access Driver (*.mdb, *.accdb)"_s;

// Driver sections added to the private odbcinst.ini for one scope, all on the MariaDB library.
class ScopedDrivers {
public:
    ScopedDrivers(MariaDbServer& server, const QStringList& names)
        : m_Ini(server.OdbcIniFolder() + u"/odbcinst.ini"_s) {
        if (!m_Ini.open(QIODevice::ReadOnly))
            return;
        // The whole file is kept as bytes, so the destructor can put it back exactly, whatever was
        // added.
        m_Before = m_Ini.readAll();
        m_Ini.close();
        QByteArray added;
        // Each name becomes a section of its own, such as [SQL Server], followed by a Driver line
        // with the path of the library. Both values are filled in at one go, so a percent sign in
        // a name is not taken for a place marker.
        for (const QString& name : names)
            added += QStringLiteral("\n[%1]\nDriver=%2\n").arg(name, FindMariaDbDriver()).toUtf8();
        if (m_Ini.open(QIODevice::Append))
            m_Ini.write(added);
        m_Ini.close();
    }
    // Truncating first removes the added sections, which would otherwise remain behind the shorter
    // old text.
    ~ScopedDrivers() {
        if (m_Ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            m_Ini.write(m_Before);
    }

private:
    QFile m_Ini;
    QByteArray m_Before;
};

class LegacyConnectorTest : public OdbcServerTest {};

} // namespace

TEST_F(LegacyConnectorTest, AccessFilesTakeTheOlderDriverFirstAndNothingWithoutEither) {
    const QString file = u"/data/old plant.mdb"_s;
    COrvex_MDB_DB connector(u"/data/service.mdb"_s, file, &sink);
    // The drivers are looked up at each call and not in the constructor: this one connector gives
    // an empty text here, a full one in each scope below, and an empty one again at the end.
    EXPECT_EQ(connector.GetConnectionString(), QString());
    {
        // The newer driver comes first in the file and the older is still taken, so the order of
        // the sections does not decide.
        ScopedDrivers both(*server, {kNewer, kOlder});
        EXPECT_EQ(connector.GetConnectionString(),
                  u"Driver={Microsoft Access Driver (*.mdb)};Dbq="_s + file + u";"_s);
    }
    {
        // The section is written in capitals, yet it is found, and the text carries the usual
        // spelling of the name.
        ScopedDrivers newer(*server, {kNewer.toUpper()});
        EXPECT_EQ(connector.GetConnectionString(),
                  u"Driver={Microsoft Access Driver (*.mdb, *.accdb)};Dbq="_s + file + u";Uid=Admin;Pwd=;"_s);
        // A semicolon would end the value early, so this path is put in braces; the space inside
        // the path above needs none.
        COrvex_MDB_DB odd(QString(), u"/data/a;b.mdb"_s, &sink);
        EXPECT_EQ(odd.GetConnectionString(),
                  u"Driver={Microsoft Access Driver (*.mdb, *.accdb)};Dbq={/data/a;b.mdb};Uid=Admin;Pwd=;");
    }
    EXPECT_EQ(connector.GetServiceFile(), u"/data/service.mdb"_s);
    EXPECT_EQ(connector.GetConnectionString(), QString());
}

TEST(LegacyConnectorText, ServerTextsAreTheTypedValuesUnlessTheyNeedQuoting) {
    struct Case {
        QString driver, server, database, user, password;
        int32_t trusted;
        QString expected;
    };
    // The driver is always in braces. Other values get them for a semicolon, a space at either end
    // or an opening brace at the start, and a closing brace inside is doubled: a;b}c becomes
    // {a;b}}c} and {sa} becomes {{sa}}}. A backslash needs no quoting, and an empty user or
    // password is still written, as Uid=; and Pwd=;.
    const Case cases[] = {
        {u"SQL Server"_s, u"srv\\inst"_s, u"plant"_s, u"sa"_s, u"pw"_s, 0,
         u"Driver={SQL Server};Server=srv\\inst;Database=plant;Uid=sa;Pwd=pw;"_s},
        // A trusted connection leaves out who signs in, and asks for several open results.
        {u"SQL Server"_s, u"srv"_s, u"plant"_s, u"sa"_s, u"a;b"_s, 1,
         u"Driver={SQL Server};Server=srv;Database=plant;Trusted_Connection=Yes;MARS_Connection=Yes;"_s},
        {u"SQL Server"_s, u"srv"_s, u"plant"_s, u"sa"_s, u"a;b}c"_s, 0,
         u"Driver={SQL Server};Server=srv;Database=plant;Uid=sa;Pwd={a;b}}c};"_s},
        {u"Odd}Driver"_s, u"srv;x"_s, u" plant"_s, u"{sa}"_s, u"pw "_s, 0,
         u"Driver={Odd}}Driver};Server={srv;x};Database={ plant};Uid={{sa}}};Pwd={pw };"_s},
        {u"SQL Server"_s, u"srv"_s, u"plant"_s, QString(), QString(), 0,
         u"Driver={SQL Server};Server=srv;Database=plant;Uid=;Pwd=;"_s},
    };
    for (const Case& c : cases) {
        // Building the text opens no connection, so this test does without the server and passes
        // no sink.
        COrvex_SQL_DB connector(c.driver, c.server, c.database, c.user, c.password, c.trusted, u"svc.mdb"_s,
                                nullptr);
        EXPECT_EQ(connector.GetConnectionString(), c.expected) << c.expected.toStdString();
    }
}

TEST_F(LegacyConnectorTest, QuotedPasswordsSignInAndCannotAddAttributes) {
    // The second password would switch to another database if it were written as it stands.
    const QString passwords[] = {u"a;b}c"_s, u"x;Database=mysql"_s};
    // The table exists only in the test database, which makes it the proof of where a connection
    // ended up.
    Admin({u"CREATE TABLE marker_t (n INT)"_s, u"INSERT INTO marker_t VALUES (5)"_s});
    for (int i = 0; i < 2; ++i) {
        const QString user = QStringLiteral("legacy%1").arg(i);
        const QString password = passwords[i];
        // Dropping the user first lets the test run again on a server that still has it. The
        // passwords contain no single quote and can stand in the statement as they are.
        Admin({QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(user),
               QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(user, password),
               QStringLiteral("GRANT ALL ON %1.* TO '%2'@'127.0.0.1'")
                   .arg(QString::fromLatin1(kDatabase), user)});
        COrvex_SQL_DB connector(u"MariaDB Unicode"_s, u"127.0.0.1"_s, QString::fromLatin1(kDatabase), user,
                                password, 0, QString(), &sink);
        // The connector's text ends with a semicolon, so the port of the test server can be added
        // as one more attribute.
        const QString text = connector.GetConnectionString() + QStringLiteral("Port=%1;").arg(server->Port());
        // Unquoted, the first password would be cut at its semicolon to a single letter and the
        // sign-in would fail.
        ASSERT_EQ(connector.Connect(text, nullptr, SQL_TXN_READ_UNCOMMITTED), 1)
            << text.toStdString() << Reports();
        int32_t value = 0;
        // Unqualified: found only in the database the text names.
        EXPECT_EQ(connector.QueryRow(u"SELECT n FROM marker_t"_s, {{&value, 4, COLTYPE_INT}}), 1)
            << Reports();
        EXPECT_EQ(value, 5);
        connector.Disconnect();
    }
}

TEST_F(LegacyConnectorTest, ServerListOfADriverThatDoesNotBrowseIsEmpty) {
    std::vector<QString> servers;
    // A driver that cannot list servers counts as success with nothing found, not as an error.
    EXPECT_EQ(ListOdbcServers(servers, u"MariaDB Unicode"_s), 1);
    EXPECT_TRUE(servers.empty());
}
