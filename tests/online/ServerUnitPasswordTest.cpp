// The login passwords of an OPC UA unit and a CTC unit in a server database shared by two
// workstations, each with a data folder of its own: this test process is workstation A, a child
// process of the test program is workstation B. A saves the units; B without the database's key
// file reads no password and its unchanged save keeps A's; B with a copy of the key reads them
// and its units log in to the OPC UA test server and the CTC system with them. Workstations
// that hold a copy of A's key under another name write new and converted passwords under it,
// also where no stored password uses that key yet: the database names its key.
#include "database_server/ServerDbSupport.h"
#include "online/opcua/UaTestServer.h"
#include "online/wireless/CtcPeer.h"

#include "core/DbSecrets.h"
#include "core/ProgramFolders.h"
#include "core/ProgramKind.h"
#include "core/ProgramSecrets.h"
#include "core/texts/StrOnline.h"
#include "database/DbInfoXml.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "database/sqlite/DB_SQLite.h"
#include "online/opcua/OpcUaTypeParams.h"
#include "online/opcua/OpcUaUnit.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/wireless/CtcParams.h"
#include "online/wireless/CtcUnit.h"
#include "platform/SecretStore.h"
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
const QString kUaGuid2 = QStringLiteral("5d1c0a77-0000-4000-8000-0000000000a2");
// "port database role keyfile copy-name [guid password]" of A's database, for a workstation
// holding a copy of A's key: role "convert" saves the unit list as it reads it, role "add" adds
// a unit with a password and saves the cloud password for the first time. Where none of the
// stored passwords uses A's key: role "unchanged" saves the unit list as it reads it, role
// "add-unit" adds an OPC UA unit of the guid with the password.
constexpr const char* kKeyCopyWorkstation = "ORVEX_UNIT_KEY_COPY_WORKSTATION";
const QString kUaGuid3 = QStringLiteral("5d1c0a77-0000-4000-8000-0000000000a3");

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

// In a workstation's own process: a copy of the key file beside its db.ini when one is given,
// then the unit list of A's database ("port database ..." of the arguments) loaded; null when
// it cannot be read.
COnlineUnitList* LoadUnitList(const QStringList& args, const QString& keyFile, const QString& copyName,
                              servertest::RecordingSink& sink, std::unique_ptr<DB_MySql>& db) {
    const QString iniFolder = QFileInfo(GetDbIniPath()).absolutePath();
    QDir().mkpath(iniFolder);
    if (!keyFile.isEmpty() && !QFile::copy(keyFile, iniFolder + u'/' + copyName))
        return nullptr;
    RegisterOnlineUnitTypes();
    db = ServerDbObject(args.value(0).toInt(), args.value(1), &sink);
    COnlineUnitList* list = db->Connect(nullptr, nullptr) ? db->GetOnlineUnitManager() : nullptr;
    return list && list->LoadUnits() ? list : nullptr;
}

// The type parameters of an OPC UA unit that logs in with the user name and password.
QString UaLogin(const QString& user, const QString& password) {
    OPCUATypeParams login;
    login.Anonymous = 0;
    login.User = user;
    login.Password = password;
    return login.ToText();
}

Passwords UnitsOf(COnlineUnitList& list) {
    return {dynamic_cast<COPCUA_Unit*>(list.FindUnit(kUaGuid)),
            dynamic_cast<CCTC_Unit*>(list.FindUnit(kCtcGuid))};
}

// The key id the information text names.
} // namespace

class ServerUnitPassword : public ServerDbTest {
protected:
    // One test of this program as a workstation in a child process with a data folder of its
    // own; the variable gives it "port database " and the rest.
    void RunWorkstation(const QString& filter, const char* variable, const QString& rest) {
        const testsupport::ChildRun child =
            testsupport::RunTestProgram(filter,
                                        {{QString::fromLatin1(variable),
                                          QStringLiteral("%1 %2 ").arg(server->Port()).arg(dbName) + rest}},
                                        90000);
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    }

    void RunWorkstationB(const QString& uaUrl, const QString& ctcAddress, const QString& keyFile) {
        RunWorkstation(
            QStringLiteral("ServerUnitPasswordB.*"), kWorkstationB,
            QStringList{uaUrl.isEmpty() ? QStringLiteral("-") : uaUrl, ctcAddress, keyFile}.join(u' '));
    }

    // A workstation holding a copy of A's key: role, key file, copy name and the rest.
    void RunKeyCopyWorkstation(const QStringList& roleAndRest) {
        RunWorkstation(QStringLiteral("ServerUnitPasswordKeyCopy.*"), kKeyCopyWorkstation,
                       roleAndRest.join(u' '));
    }

    QString InfoText() { return Column(QStringLiteral("SELECT XmlInfo FROM Tbl_Info")).value(0); }

    QStringList StoredUnits() {
        return Column(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits ORDER BY ID"));
    }

    // A reads the passwords SaveUnitsOfA gave its units; deleteUnits: the units are then removed.
    void ExpectAReadsItsPasswords(bool deleteUnits) {
        auto a = NewObject();
        ASSERT_TRUE(a->Connect(nullptr, nullptr)) << Reports();
        COnlineUnitList* list = a->GetOnlineUnitManager();
        ASSERT_TRUE(list && list->LoadUnits());
        const Passwords units = UnitsOf(*list);
        ASSERT_TRUE(units.ua && units.ctc);
        EXPECT_EQ(units.ua->Password, QStringLiteral("ua-s3cret"));
        EXPECT_EQ(units.ctc->GetTypeParams()->Password, QStringLiteral("ctc-s3cret"));
        if (deleteUnits)
            list->DeleteAllUnits();
        a->CloseDatabase();
    }

    // A makes the database with an OPC UA unit and a CTC unit, each with its login password.
    void SaveUnitsOfA(const QString& uaUrl, const QString& ctcAddress) {
        auto a = NewDatabase();
        ASSERT_TRUE(a->InitNewDatabase()) << Reports();
        COnlineUnitList* list = a->GetOnlineUnitManager();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->AddOrUpdateUnit(kUaGuid, QStringLiteral("UA line"), OnlineUnitType::GenericOpcUa,
                                          uaUrl, 1, 1, QString(), 0,
                                          UaLogin(QStringLiteral("anna"), QStringLiteral("ua-s3cret"))));
        CTCTypeParams gateway;
        gateway.Login = QStringLiteral("anna@example.com");
        gateway.Password = QStringLiteral("ctc-s3cret");
        ASSERT_TRUE(list->AddOrUpdateUnit(kCtcGuid, QStringLiteral("CTC hall"), OnlineUnitType::Ctc,
                                          ctcAddress, 1, 0, QString(), 0, gateway.ToText()));
        ASSERT_TRUE(list->SaveAll()) << Reports();
        a->CloseDatabase();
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
    SaveUnitsOfA(uaUrl, ctc.AddressText());
    const QStringList stored = StoredUnits();
    ASSERT_EQ(stored.size(), 2);
    for (const QString& params : stored) {
        EXPECT_TRUE(StoredPassword(params).startsWith(DbSecretKeys::Mark())) << params.toStdString();
        EXPECT_FALSE(params.contains(QStringLiteral("s3cret")));
    }

    // B without the key reads no passwords and saves the unit list unchanged: the rows keep A's.
    RunWorkstationB(QString(), ctc.AddressText(), QString());
    // B did not log in to the CTC system with the password it could not read.
    EXPECT_TRUE(ctc.ReceivedOfType("POST_LOGIN").empty());
    const QStringList afterB = StoredUnits();
    ASSERT_EQ(afterB.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(StoredPassword(afterB[i]), StoredPassword(stored[i])) << afterB[i].toStdString();
    ASSERT_NO_FATAL_FAILURE(ExpectAReadsItsPasswords(false));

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
    servertest::RecordingSink sink;
    std::unique_ptr<DB_MySql> b;
    COnlineUnitList* list = LoadUnitList(args, keyFile, QStringLiteral("plant-of-a.dbkey"), sink, b);
    ASSERT_NE(list, nullptr);
    const Passwords units = UnitsOf(*list);
    ASSERT_TRUE(units.ua && units.ctc);
    EXPECT_EQ(units.ua->User, QStringLiteral("anna"));
    EXPECT_EQ(units.ctc->GetTypeParams()->Login, QStringLiteral("anna@example.com"));
    if (keyFile.isEmpty()) {
        EXPECT_TRUE(units.ua->Password.isEmpty());
        EXPECT_FALSE(units.ua->PasswordUnread.isEmpty());
        EXPECT_TRUE(units.ctc->GetTypeParams()->Password.isEmpty());
        EXPECT_TRUE(units.ctc->GetTypeParams()->IsPasswordOfAnotherKey());
        // No login is tried with a password that could not be read: the log says why, once a unit.
        SetRunningInCollector(true);
        EXPECT_FALSE(units.ctc->Connect());
        EXPECT_FALSE(units.ctc->Connect());
        EXPECT_FALSE(units.ua->OpenSession());
        EXPECT_EQ(units.ua->GetConnectStatus(), ua::status::BadUserAccessDenied);
        QString message;
        EXPECT_FALSE(units.ctc->AllDataOneValue(message, {}));
        EXPECT_EQ(message, g_strOnline.Unit_PasswordOfOtherKey);
        SetRunningInCollector(false);
        const QString all = QStringList(sink.reports.begin(), sink.reports.end()).join(u'\n');
        EXPECT_EQ(all.count(g_strOnline.Unit_PasswordOfOtherKey), 2) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("Error while connecting"))) << all.toStdString();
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

// Workstations F and D hold a copy of A's key file under names of their own. F saves the unit
// list, which holds a password in the older clear form; D adds a unit with a password and saves
// the cloud password for the first time. All of them go under A's key, and A reads them.
TEST_F(ServerUnitPassword, ACopyOfTheKeyUnderAnyNameTakesNewAndConvertedPasswords) {
    if (qEnvironmentVariableIsSet(kKeyCopyWorkstation))
        GTEST_SKIP() << "this is a workstation with a copy of the key";
    RegisterOnlineUnitTypes();
    const QString uaUrl = QStringLiteral("opc.tcp://127.0.0.1:4840/");
    SaveUnitsOfA(uaUrl, QStringLiteral("127.0.0.1:1"));
    const QStringList stored = StoredUnits();
    ASSERT_EQ(stored.size(), 2);
    const QString keyOfA = DbSecretKeys::KeyIdOf(StoredPassword(stored[0]));
    const QString keyFile = KeyFileOf(StoredPassword(stored[0]));
    ASSERT_FALSE(keyFile.isEmpty());
    // The CTC unit's password as an older version stored it: in clear.
    Admin({QStringLiteral("UPDATE Tbl_OnlineUnits SET Params = REPLACE(Params, '%1', 'ctc-older')")
               .arg(StoredPassword(stored[1]))});
    ASSERT_EQ(StoredPassword(StoredUnits().value(1)), QStringLiteral("ctc-older"));

    // As a database made before it named its key: F holds a key its texts use and names it.
    const QString info = InfoText();
    ASSERT_EQ(XmlDbInfoParams::KeyIdIn(info), keyOfA);
    Admin({QStringLiteral("UPDATE Tbl_Info SET XmlInfo = REPLACE(XmlInfo, '<DbKeyId>%1</DbKeyId>', '')")
               .arg(keyOfA)});
    ASSERT_TRUE(XmlDbInfoParams::KeyIdIn(InfoText()).isEmpty()) << InfoText().toStdString();

    const auto runCopy = [&](const char* role, const char* copyName) {
        RunKeyCopyWorkstation({QString::fromLatin1(role), keyFile, QString::fromLatin1(copyName)});
    };
    runCopy("convert", "from-workstation-a.dbkey");
    EXPECT_EQ(XmlDbInfoParams::KeyIdIn(InfoText()), keyOfA) << InfoText().toStdString();
    runCopy("add", "copied-from-A.dbkey");
    EXPECT_EQ(XmlDbInfoParams::KeyIdIn(InfoText()), keyOfA) << InfoText().toStdString();

    const QStringList after = StoredUnits();
    ASSERT_EQ(after.size(), 3);
    for (const QString& params : after)
        EXPECT_EQ(DbSecretKeys::KeyIdOf(StoredPassword(params)), keyOfA) << params.toStdString();
    auto a = NewObject();
    ASSERT_TRUE(a->Connect(nullptr, nullptr)) << Reports();
    COnlineUnitList* list = a->GetOnlineUnitManager();
    ASSERT_TRUE(list && list->LoadUnits());
    auto* ua = dynamic_cast<COPCUA_Unit*>(list->FindUnit(kUaGuid));
    auto* ua2 = dynamic_cast<COPCUA_Unit*>(list->FindUnit(kUaGuid2));
    auto* ctc = dynamic_cast<CCTC_Unit*>(list->FindUnit(kCtcGuid));
    ASSERT_TRUE(ua && ua2 && ctc);
    EXPECT_EQ(ua->Password, QStringLiteral("ua-s3cret"));
    EXPECT_EQ(ctc->GetTypeParams()->Password, QStringLiteral("ctc-older"));
    EXPECT_EQ(ua2->Password, QStringLiteral("d-s3cret"));
    XmlCloud* cloud = a->GetDbInfoParams()->Cloud;
    EXPECT_EQ(DbSecretKeys::KeyIdOf(Column(QStringLiteral("SELECT XmlInfo FROM Tbl_Info"))
                                        .value(0)
                                        .section(QStringLiteral("<Pwd>"), 1, 1)),
              keyOfA);
    EXPECT_EQ(cloud->Pwd, QStringLiteral("cloud-s3cret"));
    list->DeleteAllUnits();
    a->CloseDatabase();
}

// The database names a key that workstation H holds beside A's, under which the unit passwords
// are: H's unchanged save keeps them under A's key, and B and A, which hold only A's key, read them.
TEST_F(ServerUnitPassword, AnUnchangedSaveWithTwoKeysKeepsEachPasswordUnderItsKey) {
    if (qEnvironmentVariableIsSet(kKeyCopyWorkstation))
        GTEST_SKIP() << "this is a workstation with a copy of the key";
    RegisterOnlineUnitTypes();
    SaveUnitsOfA(QStringLiteral("opc.tcp://127.0.0.1:4840/"), QStringLiteral("127.0.0.1:1"));
    const QStringList stored = StoredUnits();
    ASSERT_EQ(stored.size(), 2);
    const QString keyOfA = DbSecretKeys::KeyIdOf(StoredPassword(stored[0]));
    const QString keyFile = KeyFileOf(StoredPassword(stored[0]));
    ASSERT_FALSE(keyFile.isEmpty());
    QTemporaryDir elsewhere;
    DbSecretKeys named(elsewhere.path());
    const QString namedId = named.KeyFor(QStringLiteral("named"));
    ASSERT_FALSE(namedId.isEmpty());
    Admin({QStringLiteral("UPDATE Tbl_Info SET XmlInfo = REPLACE(XmlInfo, '<DbKeyId>%1</DbKeyId>', "
                          "'<DbKeyId>%2</DbKeyId>')")
               .arg(keyOfA, namedId)});
    ASSERT_EQ(XmlDbInfoParams::KeyIdIn(InfoText()), namedId);

    RunKeyCopyWorkstation({QStringLiteral("two-keys"), keyFile, QStringLiteral("from-A.dbkey"),
                           named.FindKeyFile(namedId), QStringLiteral("named.dbkey")});
    const QStringList after = StoredUnits();
    ASSERT_EQ(after.size(), 2);
    for (const QString& params : after)
        EXPECT_EQ(DbSecretKeys::KeyIdOf(StoredPassword(params)), keyOfA) << params.toStdString();
    RunKeyCopyWorkstation({QStringLiteral("reads"), keyFile, QStringLiteral("plant-of-a.dbkey")});
    ExpectAReadsItsPasswords(true);
}

// A workstation with a copy of A's key under a name of its own, in a child process.
TEST(ServerUnitPasswordKeyCopy, WritesUnderTheCopiedKey) {
    if (!qEnvironmentVariableIsSet(kKeyCopyWorkstation))
        GTEST_SKIP() << "runs in the process of a workstation with a copy of the key";
    const QStringList args = QString::fromLocal8Bit(qgetenv(kKeyCopyWorkstation)).split(u' ');
    const QString role = args.value(2);
    const QString iniFolder = QFileInfo(GetDbIniPath()).absolutePath();
    servertest::RecordingSink sink;
    std::unique_ptr<DB_MySql> db;
    QStringList keyFiles{args.value(4)};
    if (role == u"two-keys") {
        // A second key file beside the first: "... keyfile copy-name second-keyfile its-copy-name".
        QDir().mkpath(iniFolder);
        ASSERT_TRUE(QFile::copy(args.value(5), iniFolder + u'/' + args.value(6)));
        keyFiles = QStringList{args.value(4), args.value(6)};
        keyFiles.sort();
    }
    COnlineUnitList* list = LoadUnitList(args, args.value(3), args.value(4), sink, db);
    ASSERT_NE(list, nullptr);
    const Passwords units = UnitsOf(*list);
    ASSERT_TRUE(units.ua && units.ctc);
    if (role == u"two-keys" || role == u"reads") {
        EXPECT_EQ(units.ua->Password, QStringLiteral("ua-s3cret"));
        EXPECT_EQ(units.ctc->GetTypeParams()->Password, QStringLiteral("ctc-s3cret"));
    } else if (role == u"unchanged-clear") {
        EXPECT_EQ(units.ua->Password, QStringLiteral("ua-older"));
        EXPECT_EQ(units.ctc->GetTypeParams()->Password, QStringLiteral("ctc-older"));
    } else if (role == u"unchanged") {
        // A's data-folder form cannot be read here; the clear one can.
        EXPECT_TRUE(units.ua->IsPasswordOfAnotherKey());
        EXPECT_EQ(units.ctc->GetTypeParams()->Password, QStringLiteral("ctc-older"));
    } else if (role == u"add-unit") {
        EXPECT_TRUE(units.ua->Password.isEmpty());
        EXPECT_TRUE(units.ctc->GetTypeParams()->Password.isEmpty());
        ASSERT_TRUE(list->AddOrUpdateUnit(args.value(5), QStringLiteral("UA ") + args.value(5).right(2),
                                          OnlineUnitType::GenericOpcUa,
                                          QStringLiteral("opc.tcp://127.0.0.1:4841/"), 1, 1, QString(), 0,
                                          UaLogin(QStringLiteral("dora"), args.value(6))));
    } else if (role == u"convert") {
        EXPECT_EQ(units.ua->Password, QStringLiteral("ua-s3cret"));
        EXPECT_EQ(units.ctc->GetTypeParams()->Password, QStringLiteral("ctc-older"));
    } else {
        EXPECT_EQ(units.ua->Password, QStringLiteral("ua-s3cret"));
        ASSERT_TRUE(list->AddOrUpdateUnit(kUaGuid2, QStringLiteral("UA press"), OnlineUnitType::GenericOpcUa,
                                          QStringLiteral("opc.tcp://127.0.0.1:4841/"), 1, 1, QString(), 0,
                                          UaLogin(QStringLiteral("dora"), QStringLiteral("d-s3cret"))));
        XmlDbInfoParams* info = db->GetDbInfoParams();
        ASSERT_TRUE(db->IsInfoParamsRead());
        ASSERT_TRUE(info->Cloud->Pwd.isEmpty());
        info->Cloud->Pwd = QStringLiteral("cloud-s3cret");
        EXPECT_EQ(db->SaveDbInfoParams(info), 1);
    }
    // What the units dialog's OK saves.
    EXPECT_TRUE(list->SaveUnits());
    // No key of its own was made: the copies are the only key files here.
    EXPECT_EQ(QDir(iniFolder).entryList({QStringLiteral("*.dbkey")}, QDir::Files, QDir::Name), keyFiles);
    list->DeleteAllUnits();
    db->CloseDatabase();
}

// A made the database's key; none of its stored passwords uses it (older forms, cleared ones).
// F and E hold copies of A's key, F under a name of its own, E under the database's: what
// they write goes under the key the database names, and A reads every password.
class ServerUnitPasswordNamed : public ServerUnitPassword {
protected:
    void SetUp() override {
        ServerUnitPassword::SetUp();
        if (IsSkipped() || qEnvironmentVariableIsSet(kKeyCopyWorkstation))
            GTEST_SKIP() << "this is a workstation with a copy of the key";
        RegisterOnlineUnitTypes();
        SaveUnitsOfA(QStringLiteral("opc.tcp://127.0.0.1:4840/"), QStringLiteral("127.0.0.1:1"));
        stored = StoredUnits();
        ASSERT_EQ(stored.size(), 2);
        keyOfA = DbSecretKeys::KeyIdOf(StoredPassword(stored[0]));
        keyFile = KeyFileOf(StoredPassword(stored[0]));
        ASSERT_FALSE(keyFile.isEmpty());
        // Named when A made it.
        EXPECT_EQ(XmlDbInfoParams::KeyIdIn(InfoText()), keyOfA) << InfoText().toStdString();
    }

    // Replaces A's stored passwords of the UA and CTC units.
    void StorePasswords(const QString& ua, const QString& ctc) {
        Admin({QStringLiteral("UPDATE Tbl_OnlineUnits SET Params = REPLACE(Params, '%1', '%2')")
                   .arg(StoredPassword(stored[0]), ua),
               QStringLiteral("UPDATE Tbl_OnlineUnits SET Params = REPLACE(Params, '%1', '%2')")
                   .arg(StoredPassword(stored[1]), ctc)});
        const QStringList now = StoredUnits();
        ASSERT_EQ(StoredPassword(now.value(0)), ua);
        ASSERT_EQ(StoredPassword(now.value(1)), ctc);
        ASSERT_TRUE(DbSecretKeys::KeyIdsIn(now).isEmpty());
    }

    // The passwords A reads, by unit guid.
    std::map<QString, QString> PasswordsReadByA() {
        std::map<QString, QString> read;
        auto a = NewObject();
        EXPECT_TRUE(a->Connect(nullptr, nullptr)) << Reports();
        COnlineUnitList* list = a->GetOnlineUnitManager();
        EXPECT_TRUE(list && list->LoadUnits());
        if (!list)
            return read;
        for (const QString& guid : {kUaGuid, kUaGuid2, kUaGuid3})
            if (auto* ua = dynamic_cast<COPCUA_Unit*>(list->FindUnit(guid)))
                read[guid] = ua->Password;
        if (auto* ctc = dynamic_cast<CCTC_Unit*>(list->FindUnit(kCtcGuid)))
            read[kCtcGuid] = ctc->GetTypeParams()->Password;
        list->DeleteAllUnits();
        a->CloseDatabase();
        return read;
    }

    QStringList stored;
    QString keyOfA;
    QString keyFile;
};

// The UA password in A's data-folder form, the CTC one in clear: F's unchanged save moves the
// clear one under A's key and keeps the other byte for byte.
TEST_F(ServerUnitPasswordNamed, AnUnchangedSaveMovesAClearPasswordUnderTheNamedKey) {
    QString folderForm;
    ASSERT_TRUE(ProgramSecretStore().Protect(QStringLiteral("ua-folder"), folderForm));
    StorePasswords(folderForm, QStringLiteral("ctc-older"));

    RunKeyCopyWorkstation({QStringLiteral("unchanged"), keyFile, QStringLiteral("copied-from-A.dbkey")});

    const QStringList after = StoredUnits();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(StoredPassword(after[0]), folderForm);
    EXPECT_EQ(DbSecretKeys::KeyIdOf(StoredPassword(after[1])), keyOfA) << after[1].toStdString();
    EXPECT_FALSE(after[1].contains(QStringLiteral("ctc-older")));
    const std::map<QString, QString> expected{{kUaGuid, QStringLiteral("ua-folder")},
                                              {kCtcGuid, QStringLiteral("ctc-older")}};
    EXPECT_EQ(PasswordsReadByA(), expected);
    EXPECT_EQ(XmlDbInfoParams::KeyIdIn(InfoText()), keyOfA);
}

// A's passwords cleared: F and E each add a unit with a password.
TEST_F(ServerUnitPasswordNamed, PasswordsAddedWhereNoneIsStoredGoUnderTheNamedKey) {
    StorePasswords(QString(), QString());

    RunKeyCopyWorkstation({QStringLiteral("add-unit"), keyFile, QStringLiteral("copied-from-A.dbkey"),
                           kUaGuid2, QStringLiteral("f-s3cret")});
    RunKeyCopyWorkstation({QStringLiteral("add-unit"), keyFile, QFileInfo(keyFile).fileName(), kUaGuid3,
                           QStringLiteral("e-s3cret")});

    const QStringList after = StoredUnits();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(DbSecretKeys::KeyIdOf(StoredPassword(after[2])), keyOfA) << after[2].toStdString();
    EXPECT_EQ(DbSecretKeys::KeyIdOf(StoredPassword(after[3])), keyOfA) << after[3].toStdString();
    const std::map<QString, QString> expected{{kUaGuid, QString()},
                                              {kUaGuid2, QStringLiteral("f-s3cret")},
                                              {kUaGuid3, QStringLiteral("e-s3cret")},
                                              {kCtcGuid, QString()}};
    EXPECT_EQ(PasswordsReadByA(), expected);
    EXPECT_EQ(XmlDbInfoParams::KeyIdIn(InfoText()), keyOfA);
}

// The passwords in clear, which every workstation reads; the database names a key F does not
// hold, and no stored text uses the copy of A's key F holds: F's unchanged save, and E's with
// the copy under A's name, leave them as they are and make no key file, and A reads them.
TEST_F(ServerUnitPasswordNamed, AnUnchangedSaveLeavesAClearPasswordWhereNoHeldKeyIsTheDatabases) {
    StorePasswords(QStringLiteral("ua-older"), QStringLiteral("ctc-older"));
    QTemporaryDir elsewhere;
    const QString otherId = DbSecretKeys(elsewhere.path()).KeyFor(QStringLiteral("elsewhere"));
    ASSERT_FALSE(otherId.isEmpty());
    Admin({QStringLiteral("UPDATE Tbl_Info SET XmlInfo = REPLACE(XmlInfo, '<DbKeyId>%1</DbKeyId>', "
                          "'<DbKeyId>%2</DbKeyId>')")
               .arg(keyOfA, otherId)});
    ASSERT_EQ(XmlDbInfoParams::KeyIdIn(InfoText()), otherId);

    RunKeyCopyWorkstation(
        {QStringLiteral("unchanged-clear"), keyFile, QStringLiteral("copied-from-A.dbkey")});
    RunKeyCopyWorkstation({QStringLiteral("unchanged-clear"), keyFile, QFileInfo(keyFile).fileName()});

    const QStringList after = StoredUnits();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(StoredPassword(after[0]), QStringLiteral("ua-older"));
    EXPECT_EQ(StoredPassword(after[1]), QStringLiteral("ctc-older"));
    const std::map<QString, QString> expected{{kUaGuid, QStringLiteral("ua-older")},
                                              {kCtcGuid, QStringLiteral("ctc-older")}};
    EXPECT_EQ(PasswordsReadByA(), expected);
    EXPECT_EQ(XmlDbInfoParams::KeyIdIn(InfoText()), otherId);
}

// --- the key of a clear password whatever the order of the units ---
// Workstation X (this process) makes the database with two units under its key, which the
// database names; workstation Y, a child process with a data folder of its own holding none of
// X's keys, adds an OPC UA unit and a CTC unit, their passwords then stored in Y's data-folder
// form and in clear, and saves its unit list unchanged. Y's own key may take the first; the clear
// one stays clear, so that X reads it still, in either order of the units, on SQLite and on the
// private server.
namespace {

// "sqlite <file> <order>" or "server <port> <database> <order>", order "ua-first" or "ctc-first".
constexpr const char* kOrderWorkstationY = "ORVEX_UNIT_ORDER_WORKSTATION_Y";
const QString kUaGuidY = QStringLiteral("5d1c0a77-0000-4000-8000-0000000000b1");
const QString kCtcGuidY = QStringLiteral("5d1c0a77-0000-4000-8000-0000000000b2");

// A connected back-end object on the database the arguments name, from the first.
std::unique_ptr<I_Db> OpenNamedDatabase(const QStringList& args, IDbError* sink) {
    std::unique_ptr<I_Db> db;
    if (args.value(0) == u"sqlite") {
        auto file = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), sink);
        if (file->SetDatabaseFile(args.value(1)))
            db = std::move(file);
    } else {
        db = ServerDbObject(args.value(1).toInt(), args.value(2), sink);
    }
    return db && db->Connect(nullptr, nullptr) ? std::move(db) : nullptr;
}

// The password the unit of the guid reads, or "<none>" without such a unit.
QString PasswordRead(COnlineUnitList& list, const QString& guid) {
    if (auto* ua = dynamic_cast<COPCUA_Unit*>(list.FindUnit(guid)))
        return ua->Password;
    if (auto* ctc = dynamic_cast<CCTC_Unit*>(list.FindUnit(guid)))
        return ctc->GetTypeParams()->Password;
    return QStringLiteral("<none>");
}

void AddUnit(COnlineUnitList& list, bool ua, const QString& guid, const QString& password) {
    if (ua) {
        ASSERT_TRUE(list.AddOrUpdateUnit(guid, QStringLiteral("UA ") + guid.right(2),
                                         OnlineUnitType::GenericOpcUa,
                                         QStringLiteral("opc.tcp://127.0.0.1:4840/"), 1, 1, QString(), 0,
                                         UaLogin(QStringLiteral("anna"), password)));
        return;
    }
    CTCTypeParams gateway;
    gateway.Login = QStringLiteral("anna@example.com");
    gateway.Password = password;
    ASSERT_TRUE(list.AddOrUpdateUnit(guid, QStringLiteral("CTC ") + guid.right(2), OnlineUnitType::Ctc,
                                     QStringLiteral("127.0.0.1:1"), 1, 0, QString(), 0, gateway.ToText()));
}

} // namespace

TEST(UnitPasswordOrder, AClearPasswordKeepsItsFormWhateverTheOrderOfTheUnits) {
    if (qEnvironmentVariableIsSet(kOrderWorkstationY))
        GTEST_SKIP() << "this is workstation Y";
    RegisterOnlineUnitTypes();
    QString serverError;
    odbctest::MariaDbServer* server = odbctest::SharedServer(serverError);
    testsupport::TempFolder folder;
    const struct {
        bool sqlite;
        bool uaFirst;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sqlite ? "sqlite" : "server") +
                     (c.uaFirst ? ", UA first" : ", CTC first"));
        if (!c.sqlite && !server) {
            ADD_FAILURE() << "MariaDB server could not be started: " << serverError.toStdString();
            continue;
        }
        ++made;
        QStringList where;
        servertest::RecordingSink sink;
        std::unique_ptr<I_Db> x;
        if (c.sqlite) {
            where =
                QStringList{QStringLiteral("sqlite"), folder.file(QStringLiteral("plant%1.vxb").arg(made))};
            auto file = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
            ASSERT_TRUE(file->Create(where[1]) && file->CreateNewSchema(nullptr));
            x = std::move(file);
        } else {
            const QString name = QStringLiteral("order_%1_%2").arg(::getpid()).arg(made);
            where = QStringList{QStringLiteral("server"), QString::number(server->Port()), name};
            auto db = ServerDbObject(server->Port(), name, &sink);
            ASSERT_TRUE(db->CreateOnServer() && db->CreateNewSchema(nullptr));
            x = std::move(db);
        }
        ASSERT_TRUE(x->InitNewDatabase());
        COnlineUnitList* list = x->GetOnlineUnitManager();
        ASSERT_NE(list, nullptr);
        ASSERT_NO_FATAL_FAILURE(AddUnit(*list, true, kUaGuid, QStringLiteral("ua-x")));
        ASSERT_NO_FATAL_FAILURE(AddUnit(*list, false, kCtcGuid, QStringLiteral("ctc-x")));
        ASSERT_TRUE(list->SaveAll());
        x->CloseDatabase();
        x.reset();

        const testsupport::ChildRun y = testsupport::RunTestProgram(
            QStringLiteral("UnitPasswordOrderY.*"),
            {{QString::fromLatin1(kOrderWorkstationY),
              (where + QStringList{c.uaFirst ? QStringLiteral("ua-first") : QStringLiteral("ctc-first")})
                  .join(u' ')}},
            60000);
        EXPECT_TRUE(y.finished && y.exitCode == 0 && y.output.contains("[  PASSED  ] 1 test"))
            << y.output.toStdString();

        x = OpenNamedDatabase(where, &sink);
        ASSERT_NE(x, nullptr);
        list = x->GetOnlineUnitManager();
        ASSERT_TRUE(list && list->LoadUnits());
        EXPECT_EQ(PasswordRead(*list, kUaGuid), QStringLiteral("ua-x"));
        EXPECT_EQ(PasswordRead(*list, kCtcGuid), QStringLiteral("ctc-x"));
        EXPECT_EQ(PasswordRead(*list, kCtcGuidY), QStringLiteral("ctc-y"));
        list->DeleteAllUnits();
        x->CloseDatabase();
        if (!c.sqlite)
            server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(where[2])});
    }
}

// Workstation Y, in a child process with a data folder of its own.
TEST(UnitPasswordOrderY, SavesItsUnitsAndThenTheListUnchanged) {
    if (!qEnvironmentVariableIsSet(kOrderWorkstationY))
        GTEST_SKIP() << "runs in workstation Y's process";
    RegisterOnlineUnitTypes();
    const QStringList args = QString::fromLocal8Bit(qgetenv(kOrderWorkstationY)).split(u' ');
    const bool uaFirst = args.last() == u"ua-first";
    servertest::RecordingSink sink;
    std::unique_ptr<I_Db> y = OpenNamedDatabase(args, &sink);
    ASSERT_NE(y, nullptr);
    COnlineUnitList* list = y->GetOnlineUnitManager();
    ASSERT_TRUE(list && list->LoadUnits());
    ASSERT_NO_FATAL_FAILURE(AddUnit(*list, uaFirst, uaFirst ? kUaGuidY : kCtcGuidY,
                                    uaFirst ? QStringLiteral("ua-y") : QStringLiteral("ctc-y")));
    ASSERT_NO_FATAL_FAILURE(AddUnit(*list, !uaFirst, uaFirst ? kCtcGuidY : kUaGuidY,
                                    uaFirst ? QStringLiteral("ctc-y") : QStringLiteral("ua-y")));
    ASSERT_TRUE(list->SaveAll());

    // Their passwords as they may be stored: the UA one in this data folder's form, the CTC one
    // in clear.
    QString folderForm;
    ASSERT_TRUE(ProgramSecretStore().Protect(QStringLiteral("ua-y"), folderForm));
    std::vector<OnlineUnitRec> rows;
    ASSERT_TRUE(y->ReadOnlineUnits(&rows));
    for (OnlineUnitRec& row : rows) {
        const bool ua = row.Params.contains(kUaGuidY);
        if (!ua && !row.Params.contains(kCtcGuidY))
            continue;
        row.Params.replace(StoredPassword(row.Params), ua ? folderForm : QStringLiteral("ctc-y"));
        ASSERT_TRUE(y->SaveOnlineUnit(row.Id, row.Params));
    }

    // The units dialog's OK with nothing changed, twice: the second finds the UA password
    // under this workstation's own key, which X does not hold.
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(list->LoadUnits());
        EXPECT_EQ(PasswordRead(*list, kUaGuidY), QStringLiteral("ua-y"));
        EXPECT_EQ(PasswordRead(*list, kCtcGuidY), QStringLiteral("ctc-y"));
        EXPECT_TRUE(list->SaveUnits());
    }
    ASSERT_TRUE(list->LoadUnits());
    EXPECT_EQ(PasswordRead(*list, kUaGuidY), QStringLiteral("ua-y"));
    EXPECT_EQ(PasswordRead(*list, kCtcGuidY), QStringLiteral("ctc-y"));
    list->DeleteAllUnits();
    y->CloseDatabase();
}
