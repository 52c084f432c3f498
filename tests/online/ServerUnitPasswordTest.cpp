// The login passwords of an OPC UA unit and a CTC unit in a server database shared by two
// workstations, each with a data folder of its own: this test process is workstation A, a child
// process of the test program is workstation B. A saves the units; B without the database's key
// file reads no password and its unchanged save keeps A's; B with a copy of the key reads them
// and its units log in to the OPC UA test server and the CTC system with them.
#include "database_server/ServerDbSupport.h"
#include "online/opcua/UaTestServer.h"
#include "online/wireless/CtcPeer.h"

#include "core/DbSecrets.h"
#include "core/ProgramFolders.h"
#include "core/ProgramKind.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "online/opcua/OpcUaTypeParams.h"
#include "online/opcua/OpcUaUnit.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/wireless/CtcParams.h"
#include "online/wireless/CtcUnit.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace servertest;

namespace {

// "port database ua-url ctc-address keyfile-or-empty" of A's database, for workstation B.
constexpr const char* kWorkstationB = "ORVEX_UNIT_WORKSTATION_B";
const QString kUaGuid = QStringLiteral("5d1c0a77-0000-4000-8000-0000000000a1");
const QString kCtcGuid = QStringLiteral("5d1c0a77-0000-4000-8000-0000000000c1");

bool IsWorkstationB() {
    return qEnvironmentVariableIsSet(kWorkstationB);
}

// The key file beside A's db.ini that the stored text names.
QString KeyFileOf(const QString& stored) {
    return DbSecretKeys(QFileInfo(GetDbIniPath()).absolutePath()).FindKeyFile(DbSecretKeys::KeyIdOf(stored));
}

// The stored text of the password inside a unit's stored definition.
QString StoredPassword(const QString& params) {
    return params.section(QStringLiteral("Password&$&gt##"), 1, 1).section(QStringLiteral("&$&lt##"), 0, 0);
}

// Short time-outs of the OPC UA unit's own settings file beside the test program.
void WriteUaUnitConfig(const QString& unitName) {
    QFile f(GetProgramFolder() + QStringLiteral("ua_") + unitName + QStringLiteral(".cfg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[OPC_connection]\ntimeout=3000\n[OPC_param]\nTotalIterateTimeoutMs=3000\nIterToutMs=100\n");
}

struct Passwords {
    COPCUA_Unit* ua = nullptr;
    CCTC_Unit* ctc = nullptr;
};

Passwords UnitsOf(COnlineUnitList& list) {
    return {dynamic_cast<COPCUA_Unit*>(list.FindUnit(kUaGuid)),
            dynamic_cast<CCTC_Unit*>(list.FindUnit(kCtcGuid))};
}

} // namespace

class ServerUnitPassword : public ServerDbTest {
protected:
    void RunWorkstationB(const QString& uaUrl, const QString& ctcAddress, const QString& keyFile) {
        const testsupport::ChildRun child = testsupport::RunTestProgram(
            QStringLiteral("ServerUnitPasswordB.*"),
            {{QString::fromLatin1(kWorkstationB),
              QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(server->Port())
                  .arg(dbName, uaUrl.isEmpty() ? QStringLiteral("-") : uaUrl, ctcAddress, keyFile)}},
            90000);
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    }

    QStringList StoredUnits() {
        return Column(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits ORDER BY ID"));
    }
};

TEST_F(ServerUnitPassword, BReadsTheUnitPasswordsWithTheKeyAndWithoutItsSaveKeepsThem) {
    if (IsWorkstationB())
        GTEST_SKIP() << "this is workstation B";
    RegisterOnlineUnitTypes();
    wirelesstest::TestCtcSystem ctc;
    ctc.SetCredentials("anna@example.com", "ctc-s3cret");
    // The OPC UA login is tried where Node.js and the server script are at hand.
    QTemporaryDir uaFolder;
    std::unique_ptr<UaTestServer> ua;
    if (UaTestServer::Unavailable().isEmpty()) {
        ua = std::make_unique<UaTestServer>(
            uaFolder.path(),
            // B has no client certificate: the user-name token goes unencrypted.
            QJsonObject{{"users", QJsonArray{QJsonObject{{"user", "anna"}, {"password", "ua-s3cret"}}}},
                        {"unsecurePassword", "only"}});
        ASSERT_TRUE(ua->Started()) << ua->Error().toStdString();
    }
    const QString uaUrl = ua ? QString::fromUtf8(ua->Url()) : QStringLiteral("opc.tcp://127.0.0.1:4840/");
    {
        auto a = NewDatabase();
        ASSERT_TRUE(a->InitNewDatabase()) << Reports();
        COnlineUnitList* list = a->GetOnlineUnitManager();
        ASSERT_NE(list, nullptr);
        OPCUATypeParams login;
        login.Anonymous = 0;
        login.User = QStringLiteral("anna");
        login.Password = QStringLiteral("ua-s3cret");
        ASSERT_TRUE(list->AddOrUpdateUnit(kUaGuid, QStringLiteral("UA line"), OnlineUnitType::GenericOpcUa,
                                          uaUrl, 1, 1, QString(), 0, login.ToText()));
        CTCTypeParams gateway;
        gateway.Login = QStringLiteral("anna@example.com");
        gateway.Password = QStringLiteral("ctc-s3cret");
        ASSERT_TRUE(list->AddOrUpdateUnit(kCtcGuid, QStringLiteral("CTC hall"), OnlineUnitType::Ctc,
                                          ctc.AddressText(), 1, 0, QString(), 0, gateway.ToText()));
        ASSERT_TRUE(list->SaveAll()) << Reports();
        a->CloseDatabase();
    }
    const QStringList stored = StoredUnits();
    ASSERT_EQ(stored.size(), 2);
    for (const QString& params : stored) {
        EXPECT_TRUE(StoredPassword(params).startsWith(DbSecretKeys::Mark())) << params.toStdString();
        EXPECT_FALSE(params.contains(QStringLiteral("s3cret")));
    }

    // B without the key reads no passwords and saves the unit list unchanged: the rows keep A's.
    RunWorkstationB(QString(), ctc.AddressText(), QString());
    const QStringList afterB = StoredUnits();
    ASSERT_EQ(afterB.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(StoredPassword(afterB[i]), StoredPassword(stored[i])) << afterB[i].toStdString();
    {
        auto a = NewObject();
        ASSERT_TRUE(a->Connect(nullptr, nullptr)) << Reports();
        COnlineUnitList* list = a->GetOnlineUnitManager();
        ASSERT_TRUE(list && list->LoadUnits());
        const Passwords units = UnitsOf(*list);
        ASSERT_TRUE(units.ua && units.ctc);
        EXPECT_EQ(units.ua->Password, QStringLiteral("ua-s3cret"));
        EXPECT_EQ(units.ctc->GetTypeParams()->Password, QStringLiteral("ctc-s3cret"));
        a->CloseDatabase();
    }

    // B with a copy of A's key file beside its db.ini reads them and logs in with them.
    const QString keyFile = KeyFileOf(StoredPassword(stored.value(0)));
    ASSERT_FALSE(keyFile.isEmpty());
    EXPECT_EQ(KeyFileOf(StoredPassword(stored.value(1))), keyFile);
    RunWorkstationB(ua ? uaUrl : QString(), ctc.AddressText(), keyFile);
    const std::vector<wirelesstest::CtcReceived> logins = ctc.ReceivedOfType("POST_LOGIN");
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back().data["Password"].asString(), "ctc-s3cret") << logins.back().text;
    if (ua) {
        EXPECT_TRUE(ua->WaitFor("sessionActivated", 3000));
    }
}

// Workstation B, in a child process with a data folder of its own.
TEST(ServerUnitPasswordB, ReadsThePasswordsOnlyWithTheKey) {
    if (!IsWorkstationB())
        GTEST_SKIP() << "runs in workstation B's process";
    const QStringList args = QString::fromLocal8Bit(qgetenv(kWorkstationB)).split(u' ');
    const QString uaUrl = args.value(2) == u"-" ? QString() : args.value(2);
    const QString keyFile = args.value(4);
    const QString iniFolder = QFileInfo(GetDbIniPath()).absolutePath();
    ASSERT_NE(iniFolder + u'/', QFileInfo(keyFile).absolutePath() + u'/');
    if (!keyFile.isEmpty()) {
        QDir().mkpath(iniFolder);
        ASSERT_TRUE(QFile::copy(keyFile, iniFolder + QStringLiteral("/plant-of-a.dbkey")));
    }
    RegisterOnlineUnitTypes();
    servertest::RecordingSink sink;
    auto b = ServerDbObject(args.value(0).toInt(), args.value(1), &sink);
    ASSERT_TRUE(b->Connect(nullptr, nullptr));
    COnlineUnitList* list = b->GetOnlineUnitManager();
    ASSERT_TRUE(list && list->LoadUnits());
    const Passwords units = UnitsOf(*list);
    ASSERT_TRUE(units.ua && units.ctc);
    EXPECT_EQ(units.ua->User, QStringLiteral("anna"));
    EXPECT_EQ(units.ctc->GetTypeParams()->Login, QStringLiteral("anna@example.com"));
    if (keyFile.isEmpty()) {
        EXPECT_TRUE(units.ua->Password.isEmpty());
        EXPECT_FALSE(units.ua->PasswordUnread.isEmpty());
        EXPECT_TRUE(units.ctc->GetTypeParams()->Password.isEmpty());
        EXPECT_TRUE(units.ctc->GetTypeParams()->IsPasswordOfAnotherKey());
        // The units dialog's OK with nothing changed.
        EXPECT_TRUE(list->SaveAll());
    } else {
        EXPECT_EQ(units.ua->Password, QStringLiteral("ua-s3cret"));
        EXPECT_EQ(units.ctc->GetTypeParams()->Password, QStringLiteral("ctc-s3cret"));
        EXPECT_TRUE(units.ctc->Connect());
        units.ctc->Disconnect();
        if (!uaUrl.isEmpty()) {
            WriteUaUnitConfig(units.ua->GetName());
            SetRunningInCollector(true);
            EXPECT_TRUE(units.ua->OpenSession())
                << QStringList(sink.reports.begin(), sink.reports.end()).join(u'\n').toStdString();
            SetRunningInCollector(false);
            QFile::remove(GetProgramFolder() + QStringLiteral("ua_") + units.ua->GetName() +
                          QStringLiteral(".cfg"));
        }
    }
    // B made no key of its own.
    EXPECT_EQ(QDir(iniFolder).entryList({QStringLiteral("*.dbkey")}).size(), keyFile.isEmpty() ? 0 : 1);
    list->DeleteAllUnits();
    b->CloseDatabase();
}
