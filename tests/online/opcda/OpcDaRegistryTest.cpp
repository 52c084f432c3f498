// The registry of OPC DA servers and the COM stand-ins: initialisation per thread, ProgIDs
// and computers, the interfaces a server grants, and the programs' own simulated server.
#include "OpcDaServerSupport.h"

#include <QSysInfo>

#include <future>

using namespace opcdatest;

namespace {

// Runs the body on a thread of its own, which starts without COM.
template <class Body> void OnNewThread(Body body) {
    // The launch::async policy rules out a deferred run on the caller's own thread. get() waits
    // for the body and rethrows what it threw, so its checks are over before the caller goes on.
    std::async(std::launch::async, body).get();
}

TEST(OpcDaRegistry, ComIsInitialisedPerThreadAndCounted) {
    // Registered before the new thread starts, so the calls that fail there fail for want of COM
    // and not for want of a server.
    RegisteredServer server(QStringLiteral("Test.Reg.1"));
    OnNewThread([] {
        CLSID clsid;
        EXPECT_FALSE(IsComInitializedOnThisThread());
        EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Test.Reg.1"), clsid), CO_E_NOTINITIALIZED);
        MULTI_QI qi[1];
        qi[0].iid = OpcIid::OPCServer;
        // The CLSID is built by hand from the lower-case ProgID, because the look-up that would
        // give one has just been refused on this thread.
        EXPECT_EQ(
            CoCreateInstanceEx(CLSID{QStringLiteral("test.reg.1")}, nullptr, CLSCTX_SERVER, nullptr, 1, qi),
            CO_E_NOTINITIALIZED);
        // A failed creation has to leave a null here: the clean-up loops of the tests below
        // release every entry that is not null.
        EXPECT_EQ(qi[0].pItf, nullptr);

        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        // S_FALSE is a success code: the call still counts, so this thread now owes two
        // CoUninitialize calls.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        // The inner thread starts at zero although the outer one stands at two, and its own
        // CoUninitialize takes nothing from the outer count, as the look-up after it shows.
        OnNewThread([] {
            EXPECT_FALSE(IsComInitializedOnThisThread());
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
            CoUninitialize();
        });
        EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Test.Reg.1"), clsid), S_OK);
        CoUninitialize();
        // The count went from two to one, so COM is still up; only the next call takes it to zero.
        EXPECT_TRUE(IsComInitializedOnThisThread());
        CoUninitialize();
        EXPECT_FALSE(IsComInitializedOnThisThread());
        CoUninitialize(); // one too many changes nothing
        // S_OK and not S_FALSE: the count stands at exactly zero, so the surplus call left neither
        // a debt nor a leftover initialisation.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    });
}

struct LookupCase {
    const char* name;
    // Empty means this computer, both here and in the computer asked on.
    QString registeredFor; // computer
    QString progId;        // asked for
    QString computer;      // asked on
    HRESULT lookup;
    // Compared only when the look-up succeeds. The rows with a failing look-up carry S_OK here
    // without it being checked.
    HRESULT create;
};

// ProgIDs compare without case; the local computer has four names; a server registered for
// another computer is known but cannot be reached from here.
TEST(OpcDaRegistry, ProgIdsAndComputers) {
    // Read at run time, since it differs from machine to machine. Its row asks with the name in
    // upper case, so it also shows that computer names compare without case.
    const QString host = QSysInfo::machineHostName();
    const LookupCase cases[] = {
        {"as registered", {}, QStringLiteral("Test.Reg.1"), {}, S_OK, S_OK},
        {"other case", {}, QStringLiteral("TEST.reg.1"), {}, S_OK, S_OK},
        {"localhost", {}, QStringLiteral("Test.Reg.1"), QStringLiteral("LocalHost"), S_OK, S_OK},
        {"loopback", {}, QStringLiteral("Test.Reg.1"), QStringLiteral("127.0.0.1"), S_OK, S_OK},
        {"host name", {}, QStringLiteral("Test.Reg.1"), host.toUpper(), S_OK, S_OK},
        {"registered as localhost",
         QStringLiteral("localhost"),
         QStringLiteral("Test.Reg.1"),
         {},
         S_OK,
         S_OK},
        {"another computer",
         {},
         QStringLiteral("Test.Reg.1"),
         QStringLiteral("plc-7"),
         S_OK,
         int32_t(0x800706BAu)},
        {"on that computer", QStringLiteral("plc-7"), QStringLiteral("Test.Reg.1"), QStringLiteral("PLC-7"),
         S_OK, S_OK},
        {"only on that computer",
         QStringLiteral("plc-7"),
         QStringLiteral("Test.Reg.1"),
         {},
         S_OK,
         int32_t(0x800706BAu)},
        {"unknown", {}, QStringLiteral("Test.Other.1"), {}, CO_E_CLASSSTRING, S_OK},
        {"empty", {}, QString(), {}, CO_E_CLASSSTRING, S_OK},
    };
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row and gone at the row's end, so a registration for "plc-7" cannot
        // help or disturb the next row.
        RegisteredServer server(QStringLiteral("Test.Reg.1"), c.registeredFor);
        CLSID clsid;
        // The look-up takes no computer. That is why the rows for an unreachable computer expect
        // S_OK here and the error only from the creation below.
        EXPECT_EQ(CLSIDFromProgID(c.progId, clsid), c.lookup);
        if (c.lookup != S_OK)
            continue;
        COSERVERINFO info{c.computer};
        MULTI_QI qi[2];
        qi[0].iid = OpcIid::OPCServer;
        qi[1].iid = OpcIid::BrowseServerAddressSpace;
        EXPECT_EQ(CoCreateInstanceEx(clsid, nullptr, CLSCTX_SERVER, &info, 2, qi), c.create);
        // Two interfaces are asked for in one call, yet only one server object may be made for
        // them; a refused creation makes none.
        EXPECT_EQ(server.ServerObjectsCreated(), c.create == S_OK ? 1 : 0);
        // Each granted entry holds a reference of its own, so both must be released before the
        // count can be zero.
        for (MULTI_QI& entry : qi)
            if (entry.pItf)
                entry.pItf->Release();
        EXPECT_EQ(server.LiveReferences(), 0);
    }
    // Gone with its server.
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Test.Reg.1"), clsid), CO_E_CLASSSTRING);
    CoUninitialize();
}

// Each asked interface as the server grants it.
TEST(OpcDaRegistry, TheInterfacesAServerGrants) {
    struct {
        bool server;
        bool browser;
        // CO_S_NOTALLINTERFACES is a success code: a caller that tests only for failure must still
        // look at each entry for a null pointer.
        HRESULT result;
    } cases[] = {{true, true, S_OK},
                 {true, false, CO_S_NOTALLINTERFACES},
                 {false, true, CO_S_NOTALLINTERFACES},
                 {false, false, int32_t(0x80004002u)}};
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.server << c.browser);
        RegisteredServer server(QStringLiteral("Test.Grant.1"));
        server.GrantInterfaces(c.server, c.browser);
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(QStringLiteral("Test.Grant.1"), clsid), S_OK);
        MULTI_QI qi[2];
        qi[0].iid = OpcIid::OPCServer;
        qi[1].iid = OpcIid::BrowseServerAddressSpace;
        EXPECT_EQ(CoCreateInstanceEx(clsid, nullptr, CLSCTX_SERVER, nullptr, 2, qi), c.result);
        EXPECT_EQ(qi[0].pItf != nullptr, c.server);
        EXPECT_EQ(qi[1].pItf != nullptr, c.browser);
        EXPECT_EQ(qi[0].hr == S_OK, c.server);
        // Only the granted interfaces may keep the object alive. With the browser refused the
        // count is 1 + 0 = 1; with both refused it is 0, so the failed call leaves nothing behind.
        EXPECT_EQ(server.LiveReferences(), int(c.server) + int(c.browser));
        for (MULTI_QI& entry : qi)
            if (entry.pItf)
                entry.pItf->Release();
        EXPECT_EQ(server.LiveReferences(), 0);
    }
    CoUninitialize();
}

// Every test process has the programs' simulated server, whose generators run once a client
// comes: the watchdog item of a DAZ 6000 system keeps changing.
TEST(OpcDaRegistry, TheProgramsSimulatedServerServesTheWatchdog) {
    TestComm comm;
    QString text;
    // No server is registered in this test: the ProgID, here in lower case, has to lead to the
    // process's own default server.
    ASSERT_TRUE(comm.Connect(QStringLiteral("Watch"), QString(), QStringLiteral("orvex.simulatedda.1"), text))
        << text.toStdString();
    const std::set<QString> available = comm.Available();
    for (const QString& id :
         {kDazWatchdogItem, QStringLiteral("Simulated.Counter"), QStringLiteral("Simulated.Sine"),
          QStringLiteral("Simulated.Waveform"), QStringLiteral("Simulated.Steady")})
        EXPECT_EQ(available.count(id), 1u) << id.toStdString();
    EXPECT_TRUE(SimulatedOpcDaServer::Default().GeneratorsRunning());
    DALeaf* watchdog = comm.AddLeafForName(kDazWatchdogItem);
    ASSERT_NE(watchdog, nullptr);
    ASSERT_TRUE(comm.ReadLeafs(text));
    double first = 0;
    ASSERT_TRUE(GetLeafDouble(watchdog, first, text));
    // GetLeafDouble hands the value over as a double, so the type the server sent is checked on
    // the leaf itself.
    EXPECT_EQ(watchdog->value.vt, VT_I4);
    // Without this wait both reads could fall between two renewals and see the same counter value.
    ASSERT_TRUE(SimulatedOpcDaServer::Default().WaitForGeneratorRounds(2));
    // Clears the flag left by the first read, so the 1 expected at the end can only come from the
    // second.
    comm.ResetNewFlags();
    ASSERT_TRUE(comm.ReadLeafs(text));
    double second = 0;
    ASSERT_TRUE(GetLeafDouble(watchdog, second, text));
    EXPECT_GT(second, first);
    EXPECT_EQ(watchdog->newValue, 1);
}

} // namespace
