// A connection asked to be encrypted, with the server's certificate trusted: a driver that falls
// back to clear text on a server without TLS gives a session without a cipher, and every
// connection of the database refuses such a session, also one made again for long work.
#include "ServerDbSupport.h"

#include "database/DbTransaction.h"

using namespace servertest;

namespace {

// The MySQL back-end on a driver that gives a clear-text session where TLS was asked for (this
// test's server has no TLS, and MariaDB's driver would refuse to connect instead).
class ClearTextFallbackDb : public DB_MySql {
public:
    using DB_MySql::DB_MySql;
    QString GetConnectionString(HostWindow* parent) override {
        ++connections;
        return DB_MySql::GetConnectionString(parent).remove(QStringLiteral("FORCETLS=1;"));
    }
    int connections = 0;
};

} // namespace

class ServerEncryptedReconnect : public ServerDbTest {};

TEST_F(ServerEncryptedReconnect, EveryConnectionWithoutACipherIsRefused) {
    {
        auto made = NewDatabase();
        ASSERT_TRUE(made->InitNewDatabase()) << Reports();
        made->CloseDatabase();
    }
    auto db = std::make_unique<ClearTextFallbackDb>(QStringLiteral("Plant"), &sink);
    db->SetServer(QStringLiteral("127.0.0.1:%1").arg(server->Port()));
    db->SetServerDatabase(dbName);
    db->SetUser(QStringLiteral("root"));
    db->SetPassword(QString::fromLatin1(odbctest::MariaDbServer::kPassword));
    db->SetEncrypt(true);
    db->SetTrustCert(true);

    // The first connection: refused, told with the server, no second word.
    int code = 1;
    EXPECT_FALSE(db->Connect(&code, nullptr));
    EXPECT_EQ(code, 8);
    EXPECT_FALSE(db->IsConnected());
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_EQ(sink.reports[0],
              QStringLiteral("The server 127.0.0.1:%1 gave no encrypted connection").arg(server->Port()));

    // One made in clear text while encryption was not asked for, then asked for: the connection
    // long work makes again is checked as a first one is, and refused; the loss is told once.
    db->SetEncrypt(false);
    ASSERT_TRUE(db->Connect(&code, nullptr)) << Reports();
    db->SetEncrypt(true);
    sink.reports.clear();
    const int before = db->connections;
    {
        const LongWorkBound longWork(db.get());
        EXPECT_EQ(db->connections, before + 1);
        EXPECT_FALSE(db->IsConnected());
    }
    EXPECT_TRUE(db->ConnectionWasLost());
    EXPECT_FALSE(db->IsConnected());
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_TRUE(sink.reports[0].contains(QStringLiteral("gave no encrypted connection"))) << Reports();
    db->CloseDatabase();
}
