// The real collector on a server database whose cloud login a workstation of this machine saved:
// the collector turns the password back through the database's key file beside the shared
// db.ini, and logs in to the workspace service with it to send the gateway's reading. The
// gateway's first round comes within a minute.
#include "cloud/FakeWorkspace.h"
#include "collector/GatewayPeer.h"
#include "collector/ServerGatewayDatabase.h"

#include "core/DbSecrets.h"
#include "database/DbInfoXml.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "database/server/DB_MySql.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/wireless/NimbetUnit.h"

#include <gtest/gtest.h>

#include <unistd.h>

using collectortest::CollectorRoot;
using collectortest::FakeService;
using collectortest::HttpPeer;

using servertest::ServerDbObject;

TEST(ServerCollectorCloud, TheCollectorLogsInWithThePasswordAWorkstationSavedInTheDatabase) {
    QString error;
    odbctest::MariaDbServer* server = odbctest::SharedServer(error);
    if (!server)
        GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
    cloudtest::FakeWorkspace* fake = cloudtest::SharedFake(error);
    ASSERT_NE(fake, nullptr) << error.toStdString();
    fake->Reset();
    // The collector is told by the environment which certificate to trust.
    qputenv("SSL_CERT_FILE", QByteArray::fromStdString(fake->CaFile()));
    RegisterOnlineUnitTypes();
    const QString database = QStringLiteral("collector_cloud_%1").arg(::getpid());
    odbctest::RecordingSink sink;
    HttpPeer peer(testsupport::ReserveLoopbackPort());
    CollectorRoot root;
    root.WriteServiceIni();
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")});

    // The database on the server, the battery cell sent to the cloud, and the cloud login a
    // workstation saved: under the database's key, never in clear.
    int32_t cellId = 0;
    QString typeKey;
    const auto saveLogin = [&](DB_MySql& db, CDataCell* cell) {
        cell->SetCloudExport(2);
        ASSERT_TRUE(db.InsertCell(cell));
        XmlDbInfoParams* params = db.GetInfoParams();
        ASSERT_TRUE(db.IsInfoParamsRead());
        params->Cloud->Enabled = 1;
        params->Cloud->Srvr = QString::fromStdString(fake->Api());
        params->Cloud->Usr = QStringLiteral("inspector");
        params->Cloud->Pwd = QStringLiteral("s3cret-Pw");
        params->Cloud->LogLvl = 0;
        ASSERT_EQ(db.SaveInfoParams(params), 1);
    };
    ASSERT_NO_FATAL_FAILURE(collectortest::MakeGatewayServerDatabase(server->Port(), database, peer.Url(),
                                                                     &sink, saveLogin, cellId, typeKey));
    ASSERT_NO_FATAL_FAILURE(collectortest::WriteServerDbIni(server->Port(), database, typeKey));

    // The workstation's view of what is stored: the values of the cell, on a connection of its own.
    auto reader = ServerDbObject(server->Port(), database, &sink);
    int readerCode = 1;
    ASSERT_TRUE(reader->Connect(&readerCode, nullptr) && reader->CheckAndLoad(&readerCode, nullptr));
    CDataCell* readerCell = reader->FindCell(cellId);
    ASSERT_NE(readerCell, nullptr);
    const auto stored = [&] {
        int total = -1;
        return reader->GetStatBlockTotal(readerCell, total) ? total : -1;
    };
    ASSERT_EQ(stored(), 0);

    ASSERT_TRUE(peer.Start());
    FakeService service(root.port());
    ASSERT_TRUE(service.Listen());
    auto process = root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")});
    ServiceMessage init;
    ASSERT_TRUE(service.Accept(init, 10000)) << root.MainLogText().toStdString();
    // The login the collector sends with the password it read.
    const auto loggedIn = [&] {
        const Json::Value log = fake->Log();
        for (const Json::Value& request : log)
            if (request["path"].asString() == "/api/auth/token" &&
                cloudtest::ParseJson(request["body"].asString())["password"].asString() == "s3cret-Pw")
                return true;
        return false;
    };
    EXPECT_TRUE(collectortest::WaitUntil(loggedIn, 90000))
        << fake->Log().toStyledString() << root.MainLogText().toStdString()
        << collectortest::LogText(GetLogFolder() + QStringLiteral("/Plant.log")).toStdString();
    EXPECT_TRUE(collectortest::WaitUntil([&] { return stored() == 1; }, 30000))
        << root.MainLogText().toStdString()
        << collectortest::LogText(GetLogFolder() + QStringLiteral("/Plant.log")).toStdString();
    EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitCode(), 0);
    peer.Stop();

    // The row holds the password only in the database key's form.
    std::vector<QString> info(1);
    ASSERT_EQ(reader->QueryArrays(QStringLiteral("SELECT XmlInfo FROM Tbl_Info"), 1, nullptr, QString(), 0, 0,
                                  {{info.data(), sizeof(QString), COLTYPE_TEXT}}),
              1);
    EXPECT_TRUE(info[0].contains(QStringLiteral("<Pwd>") + DbSecretKeys::Mark()));
    EXPECT_FALSE(info[0].contains(QStringLiteral("s3cret")));
    reader->CloseDatabase();
    qunsetenv("SSL_CERT_FILE");
    server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database)});
}
