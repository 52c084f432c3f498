// The factory entries of both OPC UA variants: definitions stored in a file load as their
// classes; a loaded unit whose threads both run is destroyed with the file's unit list.
#include "online/opcua/OpcUaUnitRunSupport.h"

#include "database/OnlineUnitList.h"
#include "online/units/OnlineUnitTypes.h"

using namespace uarun;

namespace {

class OpcUaUnitFactory : public UaRunTest {
protected:
    void SetUp() override {
        UaRunTest::SetUp();
        RegisterOnlineUnitTypes();
    }
    // Stores the definitions in the file with the sqlite3 tool and opens it again.
    void Register(const std::vector<QString>& definitions) {
        // Closing frees the tree: the branches are found again by id.
        const int32_t machine = m_File.machine->GetId(), point = m_File.point->GetId();
        ASSERT_TRUE(m_File.db->CloseDatabase());
        m_File.db.reset();
        for (QString text : definitions) {
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            m_File.Tool(QStringLiteral("INSERT INTO Tbl_OnlineUnits(Params) VALUES('%1');").arg(text));
        }
        Open(m_File);
        m_File.machine = m_File.db->FindTreeItem(machine);
        m_File.point = m_File.db->FindTreeItem(point);
    }
    static QString Definition(int type, const QString& guid, const QString& name, const QString& netId) {
        OnlineStruct d;
        d.Type = type;
        d.GUID = guid;
        d.Name = name;
        d.NetId = netId;
        d.Enable = 1;
        d.CurrentValuesAvailable = 1;
        return d.ToText();
    }
};

TEST_F(OpcUaUnitFactory, StoredDefinitionsOfTypes2And7LoadAsTheirVariants) {
    Register({Definition(2, "0A000000-0000-4000-8000-000000000002", "rack", "opc.tcp://127.0.0.1:4840/"),
              Definition(7, "0A000000-0000-4000-8000-000000000007", "generic", "opc.tcp://127.0.0.1:4841/")});
    struct Case {
        const char* guid;
        bool ostrel;
        int type;
        const char* tag;
        int code;
    };
    const Case cases[] = {
        {"0A000000-0000-4000-8000-000000000002", true, 2, "##OPCUA_OSTREL", 9},
        {"0A000000-0000-4000-8000-000000000007", false, 7, "##OPCUA_GENERIC", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        IOnlineUnit* unit = m_File.db->FindOnlineUnit(c.guid);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(dynamic_cast<COPCUA_Unit_Ostrel*>(unit) != nullptr, c.ostrel);
        EXPECT_EQ(dynamic_cast<COPCUA_Unit_GENERIC*>(unit) != nullptr, !c.ostrel);
        EXPECT_EQ(unit->GetUnitType(), c.type);
        EXPECT_EQ(unit->GetTypeTag(), c.tag);
        EXPECT_EQ(unit->InstrumentCode(), c.code);
    }
}

TEST_F(OpcUaUnitFactory, ALoadedUnitIsDestroyedWhileBothItsThreadsRun) {
    ORVEX_SKIP_WITHOUT_UA_SERVER();
    UseShortRefreshPeriod();
    auto server = StartServer(QJsonObject{{"nodes", QJsonArray{Var("ns=2;s=V", "V", "Double", 1.0)}}});
    const QString name = "loaded";
    WriteConfig(name);
    Cell(3, "v", {{1, "root\\V"}});
    Register({Definition(7, kGuid, name, QString::fromUtf8(server->Url()))});
    IOnlineUnit* unit = m_File.db->FindOnlineUnit(kGuid);
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->Connect());
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(unit->RestartCurrentValuesThread());
    ASSERT_TRUE(WaitUntil(10000, [&] { return server->Count("read") >= 4; }));
    // The unit list goes with the database object, and the unit with it.
    EXPECT_TRUE(m_File.db->CloseDatabase());
    m_File.db.reset();
    EXPECT_TRUE(server->WaitFor("sessionClosed", 5000));
    const QStringList m = Messages(name);
    const qsizetype stopped = m.indexOf("DC - stopped");
    const qsizetype ending = m.indexOf("OPC UA ENDING...");
    ASSERT_GE(stopped, 0);
    ASSERT_GE(ending, 0);
    // The variant's own disconnect comes after both threads have ended.
    EXPECT_GT(m.lastIndexOf("disconnected..."), std::max(stopped, ending));
}

} // namespace
