// The real collector on a database of a private MariaDB server: db.ini names the server as an
// older entry holds it (the password in clear), the collector collects a gateway unit of the
// database and stores its reading there, and a workstation finds it after the collector ended.
// The gateway's first round comes within a minute.
#include "collector/GatewayPeer.h"
#include "collector/ServerGatewayDatabase.h"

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

TEST(ServerCollector, TheRealCollectorStoresAUnitsReadingInTheServerDatabase) {
    QString error;
    odbctest::MariaDbServer* server = odbctest::SharedServer(error);
    if (!server)
        GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
    RegisterOnlineUnitTypes();
    const QString database = QStringLiteral("collector_%1").arg(::getpid());
    odbctest::RecordingSink sink;
    HttpPeer peer(testsupport::ReserveLoopbackPort());
    CollectorRoot root;
    root.WriteServiceIni();
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")});

    // The database on the server: a machine with a gateway unit's point and its battery cell.
    int32_t cellId = 0;
    QString typeKey;
    ASSERT_NO_FATAL_FAILURE(collectortest::MakeGatewayServerDatabase(
        server->Port(), database, peer.Url(), &sink, [](DB_MySql&, CDataCell*) {}, cellId, typeKey));
    const QString password = QString::fromLatin1(odbctest::MariaDbServer::kPassword);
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
    EXPECT_TRUE(collectortest::WaitUntil([&] { return stored() == 1; }, 90000))
        << root.MainLogText().toStdString()
        << collectortest::LogText(GetLogFolder() + QStringLiteral("/Plant.log")).toStdString();
    EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitCode(), 0);
    peer.Stop();

    // The reading as a workstation opening the database reads it, after the collector ended.
    auto workstation = ServerDbObject(server->Port(), database, &sink);
    int code = 1;
    ASSERT_TRUE(workstation->Connect(&code, nullptr) && workstation->CheckAndLoad(&code, nullptr));
    std::vector<MeasValue> values;
    ASSERT_TRUE(workstation->ReadStatValueSelection(workstation->FindCell(cellId), values, 5, 10, 0));
    ASSERT_EQ(values.size(), 1u);
    double battery = 0;
    EXPECT_TRUE(GetMeasValueComponent(values[0], 0, battery));
    EXPECT_DOUBLE_EQ(battery, 3.5);
    // The collector took the database's lock; it stays until the main program's stop command
    // clears it.
    EXPECT_EQ(workstation->IsOnlineLocked(), 1);
    // The clear password of the entry was saved again in the protected form.
    EXPECT_FALSE(
        testsupport::ReadUtf16LeText(GetDbIniPath()).contains(QStringLiteral("Passsword=") + password));
    workstation->CloseDatabase();
    reader->CloseDatabase();
    server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database)});
}
