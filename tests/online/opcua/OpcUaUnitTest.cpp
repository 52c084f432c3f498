// The OPC UA unit classes: what construction sets, the two variants, and Disconnect,
// IsConnected, the report text and the log level, with a session on the server script.
#include "online/opcua/OpcUaUnitSupport.h"

#include <thread>

using namespace uaunit;

// Binds the shared fixture to this suite's name; each test gets its own database, sink and list of
// units, and TearDown destroys the units before the members they were built on.
class OpcUaUnit : public UaUnitTest {};

// The class decides the type, not the definition text: a text of type 7 given to
// COPCUA_Unit_Ostrel ends as type 2, and one of type 2 given to COPCUA_Unit_GENERIC ends as type
// 7. No session is opened here.
TEST_F(OpcUaUnit, ConstructionAndTheTwoVariants) {
    struct Case {
        bool ostrel;
        int definitionType;
        int type;
        const char* tag;
        int instrument;
    };
    const Case cases[] = {
        {true, 2, 2, "##OPCUA_OSTREL", 9},
        {true, 7, 2, "##OPCUA_OSTREL", 9},
        {false, 7, 7, "##OPCUA_GENERIC", 14},
        {false, 2, 7, "##OPCUA_GENERIC", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag + std::to_string(c.definitionType));
        const QString text =
            UnitDefinition("Made", "opc.tcp://127.0.0.1:4840/", OPCUATypeParams(), c.definitionType);
        // Held locally and not in m_Units, so each round destroys its unit before the next is
        // made.
        std::unique_ptr<COPCUA_Unit> unit;
        if (c.ostrel)
            unit = std::make_unique<COPCUA_Unit_Ostrel>(text, &m_Db);
        else
            unit = std::make_unique<COPCUA_Unit_GENERIC>(text, &m_Db);
        EXPECT_EQ(unit->GetUnitType(), c.type);
        EXPECT_EQ(unit->GetTypeTag(), c.tag);
        EXPECT_EQ(unit->InstrumentCode(), c.instrument);
        EXPECT_EQ(unit->GetDefinition()->Type, c.type) << "the definition takes the class's type";
        EXPECT_EQ(ReadOnlineUnitType(unit->GetDefinitionXml()), c.type);
        EXPECT_EQ(unit->Anonymous, 1);
        EXPECT_EQ(unit->Secondary, 0);
        EXPECT_FALSE(unit->IsConnected());
        EXPECT_FALSE(unit->IsConfigLoaded());
        EXPECT_EQ(unit->GetClient(), nullptr);
        EXPECT_EQ(unit->GetRootFolder(), nullptr);
        EXPECT_EQ(unit->GetSubscriptionId(), 0u);
        EXPECT_EQ(unit->GetConnectionErrorCount(), 0);
        EXPECT_EQ(unit->GetServerNetId(), "opc.tcp://127.0.0.1:4840/");
        EXPECT_EQ(unit->GetNetIdText(), "opc.tcp://127.0.0.1:4840/");
        EXPECT_EQ(unit->Settings.MaxBatchSize, 10000u);
        EXPECT_EQ(unit->QueueLimit.load(), 20 * 1048576) << "QueueLimitMB of the defaults";
        EXPECT_EQ(unit->GetLogLevel(), 0);
        unit->Settings.LogLevel = 3;
        EXPECT_EQ(unit->GetLogLevel(), 3);
        QString message;
        EXPECT_TRUE(unit->CheckUnitLock(message));
        IReadableOPCUnit* readable = unit.get();
        EXPECT_EQ(readable->GetSourceText(), "opc.tcp://127.0.0.1:4840/");
    }
}

// The steps build on each other: the session is checked with cells in place, closed, closed again
// with nothing open, and last a second unit is destroyed while it is still connected.
TEST_F(OpcUaUnit, DisconnectClosesTheSessionAndDeletesTheCellsButKeepsTheTree) {
    ORVEX_SKIP_WITHOUT_UA_SERVER();
    auto server = StartServer(QJsonObject{{"nodes", QJsonArray{Var("ns=2;s=A", "A", "Double", 1.0)}}});
    ASSERT_TRUE(server->Started());
    const QString name = "unit-disconnect";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());
    EXPECT_TRUE(unit->IsConnected());
    // Preparing hides the session from IsConnected without closing it, so the answer is true again
    // once the flag is cleared.
    unit->SetPreparing(true);
    EXPECT_FALSE(unit->IsConnected()) << "not while the cells are being built";
    unit->SetPreparing(false);
    EXPECT_TRUE(unit->IsConnected());

    COPCUA_Node_Variable* a = nullptr;
    ASSERT_TRUE(unit->GetRootFolder()->FindVariable("A", a));
    // The unit takes over the cells and drops them in Disconnect, so the test keeps no pointer to
    // them. The second cell lists a null variable and still gives its report line.
    unit->AppendCell(new ListCell(unit, {a}, "Plant\\A(1) -- OPC : {root\\A|||}"));
    unit->AppendCell(new ListCell(unit, {nullptr}, "Plant\\B(2) -- OPC : {NA|||}"));
    EXPECT_EQ(unit->GetReportText(), "Plant\\A(1) -- OPC : {root\\A|||}\r\nPlant\\B(2) -- OPC : {NA|||}\r\n");

    // Emptied so that the first and last messages checked below come from Disconnect and not from
    // connecting.
    m_Sink.Clear();
    EXPECT_TRUE(unit->Disconnect());
    EXPECT_FALSE(unit->IsConnected());
    EXPECT_EQ(unit->GetClient(), nullptr);
    EXPECT_EQ(unit->GetCellCount(), 0);
    EXPECT_EQ(unit->GetReportText(), "");
    EXPECT_NE(unit->GetRootFolder(), nullptr) << "the tree stays until the next connect";
    const QStringList m = Messages(name);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m.front(), "disconnecting...");
    EXPECT_EQ(m.back(), "disconnected...");
    EXPECT_TRUE(server->WaitFor("deleteSubscriptions", 3000));
    EXPECT_TRUE(server->WaitFor("sessionClosed", 3000));
    EXPECT_TRUE(unit->Disconnect()) << "also without a session";

    // Destroying a connected unit closes its session too.
    server->ClearEvents();
    COPCUA_Unit* other = Connected("unit-destroyed", server->Url());
    ASSERT_TRUE(other->IsConnected());
    // Destroys both units. The first has no session left and the events were cleared after it
    // closed, so the sessionClosed event awaited here belongs to the second. Neither pointer may
    // be used afterwards.
    m_Units.clear();
    EXPECT_TRUE(server->WaitFor("sessionClosed", 3000));
}
