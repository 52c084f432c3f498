// The type parameters of the OPC UA units: their text, and the password that never stands in
// clear in a definition, in the database file or in the unit's messages.
#include "online/opcua/OpcUaUnitSupport.h"
#include "tests/database/CellDataFileSupport.h"

#include "core/DbSecrets.h"
#include "core/ProgramSecrets.h"
#include "database/DbRecords.h"
#include "platform/SecretStore.h"

using namespace uaunit;

TEST(OpcUaTypeParams, DefaultTextAndATextWithOnlyAnonymous) {
    OPCUATypeParams params;
    EXPECT_EQ(params.ToText(),
              "<OPCUATypeParams><Anonymous>1</Anonymous>\n<User></User>\n<Password></Password>\n"
              "<Secondary>0</Secondary>\n<SecondaryNetId></SecondaryNetId>\n"
              "</OPCUATypeParams>\n");

    OPCUATypeParams read;
    read.User = "x";
    read.Secondary = 3;
    read.FromText("<OPCUATypeParams><Anonymous>0</Anonymous>\n</OPCUATypeParams>\n");
    EXPECT_EQ(read.Anonymous, 0);
    EXPECT_EQ(read.Secondary, 3) << "an element that is missing leaves the item as it was";
    OPCUATypeParams fresh;
    fresh.FromText("<OPCUATypeParams><Anonymous>0</Anonymous>\n</OPCUATypeParams>\n");
    EXPECT_EQ(fresh.Anonymous, 0);
    EXPECT_EQ(fresh.User, "");
    EXPECT_EQ(fresh.Password, "");
    EXPECT_EQ(fresh.Secondary, 0);
    EXPECT_EQ(fresh.SecondaryNetId, "");
}

TEST(OpcUaTypeParams, PasswordIsWrittenProtectedAndReadBack) {
    OPCUATypeParams params;
    params.Anonymous = 0;
    params.User = "operator";
    params.Password = "s3cret <&> žluť";
    const QString text = params.ToText();
    EXPECT_FALSE(text.contains("s3cret"));
    EXPECT_TRUE(text.contains("<Password>" + SecretStore::Mark()));
    OPCUATypeParams read;
    read.FromText(text);
    EXPECT_EQ(read.Password, "s3cret <&> žluť");

    // An older clear definition reads as the password; one protected with another key file
    // reads as empty.
    read.FromText("<OPCUATypeParams><Password>old-clear</Password>\n</OPCUATypeParams>\n");
    EXPECT_EQ(read.Password, "old-clear");
    QTemporaryDir dir;
    SecretStore other(dir.path() + "/other.key");
    QString foreign;
    ASSERT_TRUE(other.Protect("elsewhere", foreign));
    read.FromText("<OPCUATypeParams><Password>" + foreign + "</Password>\n</OPCUATypeParams>\n");
    EXPECT_EQ(read.Password, "");
}

class OpcUaUnitTypeParams : public dbtest::CellDataFileTest {};

TEST_F(OpcUaUnitTypeParams, UnitTakesTheLoginAndTheSavedFileHoldsNoPassword) {
    dbtest::PlantFile file;
    MakeFile(file, "plant");
    OPCUATypeParams params;
    params.Anonymous = 0;
    params.User = "Jiří";
    params.Password = "heslo-žluťoučký";
    params.Secondary = 1;
    params.SecondaryNetId = "opc.tcp://127.0.0.1:4841/backup";
    int id = 0;
    {
        COPCUA_Unit_GENERIC unit(UnitDefinition("Typed", "opc.tcp://127.0.0.1:4840/", params), file.db.get());
        EXPECT_EQ(unit.Anonymous, 0);
        EXPECT_EQ(unit.User, "Jiří");
        EXPECT_EQ(unit.Password, "heslo-žluťoučký");
        EXPECT_EQ(unit.Secondary, 1);
        EXPECT_EQ(unit.SecondaryNetId, "opc.tcp://127.0.0.1:4841/backup");
        OPCUATypeParams built;
        built.FromText(unit.BuildTypeParams());
        EXPECT_EQ(built.Anonymous, 0);
        EXPECT_EQ(built.User, "Jiří");
        EXPECT_EQ(built.Password, "heslo-žluťoučký");
        EXPECT_EQ(built.Secondary, 1);
        EXPECT_EQ(built.SecondaryNetId, "opc.tcp://127.0.0.1:4841/backup");
        const QString definition = unit.GetDefinitionXml();
        EXPECT_FALSE(definition.contains("heslo"));
        ASSERT_TRUE(file.db->SaveOnlineUnit(id, definition));
    }
    EXPECT_EQ(file.Count("Tbl_OnlineUnits", "Params LIKE '%heslo%'"), 0);
    // Under the database's key, which the other workstations of the database can hold.
    EXPECT_EQ(file.Count("Tbl_OnlineUnits", "Params LIKE '%" + DbSecretKeys::Mark() + "%'"), 1);

    Reopen(file);
    // Nor do the file's bytes, freed pages and journal included.
    for (const QString& path : {file.path, file.path + "-wal", file.path + "-journal"}) {
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains("heslo"));
        }
    }
    std::vector<OnlineUnitRec> rows;
    ASSERT_TRUE(file.db->ReadOnlineUnits(&rows));
    ASSERT_EQ(rows.size(), 1u);
    COPCUA_Unit_GENERIC again(rows[0].Params, file.db.get());
    EXPECT_EQ(again.Password, "heslo-žluťoučký");
    EXPECT_EQ(again.User, "Jiří");
}

// An older definition's clear password: a save leaves it so while the database names no key held
// here, and takes it under the key once the database names one held here.
TEST_F(OpcUaUnitTypeParams, OldClearDefinitionIsProtectedOnceTheDatabasesKeyIsHeld) {
    dbtest::PlantFile file;
    MakeFile(file, "plant");
    OnlineStruct d;
    d.GUID = "0A1B2C3D-0000-0000-0000-0000000000B1";
    d.Name = "Old";
    d.Type = 2;
    d.TypeParams = "<OPCUATypeParams><Anonymous>0</Anonymous>\n<User>operator</User>\n"
                   "<Password>clear-old-pw</Password>\n</OPCUATypeParams>\n";
    int id = 0;
    ASSERT_TRUE(file.db->SaveOnlineUnit(id, d.ToText()));
    EXPECT_EQ(file.Count("Tbl_OnlineUnits", "Params LIKE '%clear-old-pw%'"), 1);
    const auto saveUnchanged = [&] {
        std::vector<OnlineUnitRec> rows;
        ASSERT_TRUE(file.db->ReadOnlineUnits(&rows));
        ASSERT_EQ(rows.size(), 1u);
        COPCUA_Unit_Ostrel unit(rows[0].Params, file.db.get());
        EXPECT_EQ(unit.Password, "clear-old-pw");
        ASSERT_TRUE(file.db->SaveOnlineUnit(id, unit.GetDefinitionXml()));
    };
    saveUnchanged();
    Reopen(file);
    EXPECT_EQ(file.Count("Tbl_OnlineUnits", "Params LIKE '%clear-old-pw%'"), 1);
    // A first password typed here makes the database's key and names it.
    ASSERT_FALSE(file.db->SecretKeyToWrite("typed-here", QString()).isEmpty());
    saveUnchanged();
    Reopen(file);
    EXPECT_EQ(file.Count("Tbl_OnlineUnits", "Params LIKE '%clear-old-pw%'"), 0);
    std::vector<OnlineUnitRec> rows;
    ASSERT_TRUE(file.db->ReadOnlineUnits(&rows));
    ASSERT_EQ(rows.size(), 1u);
    COPCUA_Unit_Ostrel again(rows[0].Params, file.db.get());
    EXPECT_EQ(again.Password, "clear-old-pw");
}

class OpcUaUnitNewTypeParams : public UaUnitTest {
protected:
    void SetUp() override {
        UaUnitTest::SetUp();
        ORVEX_SKIP_WITHOUT_UA_SERVER();
    }
};

// A unit that runs already, given a login and a backup endpoint as new type parameters (what
// the unit list does for a second AddOrUpdateUnit of its guid), opens its next session with
// them: at the backup after a failure of its own endpoint, logged in as the new user.
TEST_F(OpcUaUnitNewTypeParams, TheNextSessionUsesTheNewLoginAndBackupEndpoint) {
    QJsonObject config{
        {"nodes", QJsonArray{Var("ns=2;s=Good", "Good", "Double", 1.5)}},
        {"users", QJsonArray{QJsonObject{{"user", "operator"}, {"password", "s3cret"}}}},
        {"securityPolicies", QJsonArray{"None", "Basic256Sha256"}},
        {"securityModes", QJsonArray{"None", "Sign", "SignAndEncrypt"}},
    };
    auto server = StartServer(config);
    ASSERT_TRUE(server->Started());
    const QString closed = QString("opc.tcp://127.0.0.1:%1/closed").arg(FreeLoopbackPort());
    const QString url = QString::fromUtf8(server->Url());
    const QString name = "typeparams-new";
    WriteFastConfig(name);
    COPCUA_Unit* unit = MakeUnit(name, closed);
    EXPECT_FALSE(unit->OpenSession());
    EXPECT_EQ(unit->GetNetIdText(), closed) << "no backup yet";

    OPCUATypeParams params;
    params.Anonymous = 0;
    params.User = "operator";
    params.Password = "s3cret";
    params.Secondary = 1;
    params.SecondaryNetId = url;
    unit->SetTypeParams(params.ToText());
    EXPECT_EQ(unit->GetNetIdText(), url);
    ASSERT_TRUE(unit->OpenSession());
    ASSERT_TRUE(server->WaitFor("sessionActivated", 3000));
    EXPECT_EQ(server->Events("sessionActivated").front()["token"].toString(), "UserNameIdentityToken");
    EXPECT_EQ(server->Events("sessionActivated").front()["user"].toString(), "operator");
    EXPECT_TRUE(Logged(name, "connected to " + url));
    for (const QString& m : Messages(name))
        EXPECT_FALSE(m.contains("s3cret")) << m.toStdString();
}
