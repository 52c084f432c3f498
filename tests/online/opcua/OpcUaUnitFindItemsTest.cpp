// Listing server variables by a pattern: whole-path matches in breadth-first order, an address
// space whose references loop back, the errors, and a running test collection that is stopped.
#include "online/opcua/OpcUaUnitRunSupport.h"

#include <atomic>
#include <thread>

using namespace uarun;

namespace {

// Objects: A (folder) with X and B (folder) with Y; Top beside A; B organizes A again.
QJsonObject OpcUaUnitFindItemsSpace() {
    // The extra reference from B back to A makes a cycle: a walk that did not remember visited
    // nodes would go on through A\B\A\B without end. X under A and x under B differ only in case,
    // which lets the patterns test case sensitivity.
    return QJsonObject{{"nodes",
                        QJsonArray{
                            Folder("ns=2;s=A", "A"),
                            Var("ns=2;s=A.X", "X", "Double", 1.0, "ns=2;s=A"),
                            Folder("ns=2;s=B", "B", "ns=2;s=A"),
                            Var("ns=2;s=B.Y", "Y", "Double", 2.0, "ns=2;s=B"),
                            Var("ns=2;s=B.x", "x", "Double", 3.0, "ns=2;s=B"),
                            Var("ns=2;s=Top", "Top", "Double", 4.0),
                        }},
                       {"loops", QJsonArray{QJsonObject{{"from", "ns=2;s=B"}, {"to", "ns=2;s=A"}}}}};
}

class OpcUaUnitFindItems : public UaRunTest {
protected:
    void SetUp() override {
        ORVEX_SKIP_WITHOUT_UA_SERVER();
        UaRunTest::SetUp();
    }
};

TEST_F(OpcUaUnitFindItems, PatternsMatchWholePathsCaseSensitiveInBreadthFirstOrder) {
    auto server = StartServer(OpcUaUnitFindItemsSpace());
    const QString name = "find";
    WriteConfig(name);
    COPCUA_Unit* unit = MakeUnit(name, server->Url());
    struct Case {
        // The backslashes are escaped twice, once for C++ and once for the expression: four in the
        // source are two in the pattern and match one in the path.
        const char* pattern;
        std::vector<QString> found;
    };
    // Three patterns find nothing, each for its own reason: y differs from Y in case, A\X is only
    // part of root\A\X, and root\A is a folder, not a variable.
    const Case cases[] = {
        // Breadth first: Top under the root comes before A's X, which comes before B's.
        {"root\\\\(Top|A\\\\.*)", {"root\\Top", "root\\A\\X", "root\\A\\B\\Y", "root\\A\\B\\x"}},
        {"root\\\\A\\\\B\\\\[xY]", {"root\\A\\B\\Y", "root\\A\\B\\x"}},
        {"root\\\\A\\\\B\\\\y", {}},
        {"A\\\\X", {}},
        {"root\\\\A", {}},
        {".*\\\\X", {"root\\A\\X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Without this the wait for sessionClosed at the end of the round could be met by the
        // event of an earlier round.
        server->ClearEvents();
        // Both outputs start with old content, to show that a call replaces them even when nothing
        // matches.
        std::vector<QString> items{"old"};
        QString error = "old";
        ASSERT_TRUE(unit->FindItems(QString::fromUtf8(c.pattern), items, error)) << error.toStdString();
        EXPECT_EQ(items, c.found);
        EXPECT_TRUE(error.isEmpty());
        EXPECT_FALSE(unit->IsConnected()) << "the session is closed afterwards";
        EXPECT_TRUE(server->WaitFor("sessionClosed", 3000));
    }

    // The unclosed group makes the expression invalid. The list is emptied in this case too, so a
    // caller never sees the previous result beside an error.
    std::vector<QString> items{"old"};
    QString error;
    EXPECT_FALSE(unit->FindItems("root\\\\(", items, error));
    EXPECT_EQ(error, "Invalid pattern");
    EXPECT_TRUE(items.empty());
}

// A live view's reconnects replace the node tree: never under a walk.
TEST_F(OpcUaUnitFindItems, AnotherThreadReconnectingDuringTheWalkChangesNothing) {
    auto server = StartServer(OpcUaUnitFindItemsSpace());
    const QString name = "reconnecting";
    WriteConfig(name);
    Cell(3, "x", {{1, "root\\A\\X"}});
    COPCUA_Unit* unit = MakeUnit(name, server->Url());
    std::atomic<bool> running{true};
    std::atomic<int> connects{0};
    // Reconnects about every 5 ms through the same unit while the test thread walks the tree.
    std::thread reconnecting([&] {
        while (running.load()) {
            if (unit->Connect())
                connects.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const std::vector<QString> all{"root\\Top", "root\\A\\X", "root\\A\\B\\Y", "root\\A\\B\\x"};
    // The checks in this loop are EXPECT, not ASSERT, since leaving the test before the join would
    // destroy a running thread. Comparing the full list in each round would reveal a walk that was
    // cut short or that met a node twice.
    for (int round = 0; round < 10; ++round) {
        std::vector<QString> items;
        QString error;
        EXPECT_TRUE(unit->FindItems("root\\\\(Top|A\\\\.*)", items, error)) << error.toStdString();
        EXPECT_EQ(items, all) << round;
    }
    running.store(false);
    reconnecting.join();
    // Without a single successful reconnect the rounds above would have proved nothing.
    EXPECT_GT(connects.load(), 0);
}

TEST_F(OpcUaUnitFindItems, AClosedPortCannotBeConnected) {
    const int port = FreeLoopbackPort();
    const QString name = "closed";
    WriteConfig(name);
    COPCUA_Unit* unit = MakeUnit(name, QStringLiteral("opc.tcp://127.0.0.1:%1/UA/Test").arg(port).toUtf8());
    std::vector<QString> items;
    QString error;
    EXPECT_FALSE(unit->FindItems(".*", items, error));
    // The status is printed as eight upper-case hex digits with leading zeros, so 0x8A would read
    // 0x0000008A. It is taken from the unit after the failure.
    EXPECT_EQ(error, QString::asprintf("Can't connect - 0x%08X", unsigned(unit->GetConnectStatus())));
    // Needed beside the text check, which a status of 0 would also pass as 0x00000000.
    EXPECT_NE(unit->GetConnectStatus(), 0u);
}

TEST_F(OpcUaUnitFindItems, ARunningTestCollectionIsStoppedAndCanRunAgain) {
    auto server = StartServer(OpcUaUnitFindItemsSpace());
    const QString name = "collecting";
    WriteConfig(name);
    Cell(3, "x", {{1, "root\\A\\X"}});
    COPCUA_Unit* unit = MakeUnit(name, server->Url());
    ASSERT_TRUE(unit->StartCollectionThread());
    // Waits for a real read, so that FindItems() meets a collection at work and not one still
    // connecting.
    ASSERT_TRUE(WaitUntil(10000, [&] { return server->Count("read") > 0; }));
    std::vector<QString> items;
    QString error;
    ASSERT_TRUE(unit->FindItems("root\\\\A\\\\X", items, error));
    EXPECT_EQ(items, std::vector<QString>{"root\\A\\X"});
    EXPECT_FALSE(unit->IsCollectionThreadRunning());
    EXPECT_TRUE(Logged(name, "DC - stopped"));
    EXPECT_EQ(unit->StopFlag().load(), 0u) << "cleared for the next test collection";

    // Drops the reads of the first run, so the count below can only rise through the second one.
    server->ClearEvents();
    ASSERT_TRUE(unit->StartCollectionThread());
    EXPECT_TRUE(WaitUntil(10000, [&] { return server->Count("read") > 0; }));
    unit->StopCollectionThread();
}

} // namespace
