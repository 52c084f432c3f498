// The node tree of the OPC UA units against the server script: node-id texts, lazy browsing
// with its continuation points and failures, lookups, single reads and the conversions of the
// values read, and the tree lock under two binding threads.
#include "online/opcua/OpcUaUnitSupport.h"

#include <atomic>
#include <barrier>
#include <cmath>
#include <thread>

using namespace uaunit;

// The parser reports no failure: a text it can't use gives the numeric node 0 in namespace 0, as
// the rows for garbage, the g= form and a text without a namespace show. Each row states all the
// fields, so the ones a form leaves unused are checked to be 0 or empty too.
TEST(OpcUaNodeIdText, FormsAndWhatTheyGive) {
    struct Case {
        QString text;
        uint16_t ns;
        bool numeric;
        uint32_t id;
        QByteArray string;
    };
    // A string identifier keeps at most 511 bytes, so of these 600 the first 511 come back.
    const QByteArray longId(600, 'x');
    // 510 ASCII bytes and a two-byte letter: the letter would end at byte 512 and goes whole.
    const QString longUtf8 = QString(510, 'a') + QString::fromUtf8("Čb");
    // A string ends at the space, so Motor 1 gives Motor, and a number ends at its first letter,
    // so 12abc gives 12. The namespace is cut to 16 bits without an error: 70000 - 65536 = 4464.
    // The length limit counts UTF-8 bytes, not letters.
    const Case cases[] = {
        {"ns=2;i=1001", 2, true, 1001, {}},
        {"ns=2;s=Rack1.Temp", 2, false, 0, "Rack1.Temp"},
        {"3:Speed", 3, false, 0, "Speed"},
        {"ns=1;g=09087e75-8e5e-499b-954f-f2a9603db28a", 0, true, 0, {}},
        {"i=85", 0, true, 0, {}},
        {"ns=2;s=Motor 1", 2, false, 0, "Motor"},
        {"ns=70000;i=5", 4464, true, 5, {}},
        {"ns=2;i=12abc", 2, true, 12, {}},
        {QString::fromUtf8("ns=2;s=Čerpadlo"), 2, false, 0,
         "\xC4\x8C"
         "erpadlo"},
        {"ns=2;s=" + QString::fromLatin1(longId), 2, false, 0, longId.left(511)},
        {"ns=2;s=" + longUtf8, 2, false, 0, QByteArray(510, 'a')},
        {"garbage", 0, true, 0, {}},
    };
    for (const Case& c : cases) {
        // The text is shortened to keep the 600-letter rows out of a failure message.
        SCOPED_TRACE(c.text.left(40).toStdString());
        const ua::NodeId id = ParseNodeIdText(c.text);
        EXPECT_EQ(id.ns, c.ns);
        EXPECT_EQ(id.kind, c.numeric ? ua::NodeId::Kind::Numeric : ua::NodeId::Kind::String);
        EXPECT_EQ(id.numeric, c.id);
        EXPECT_EQ(id.text, c.string);
    }
    // The source time as a FILETIME, through its calendar fields (milliseconds kept).
    COPCUA_Node_Variable timed(nullptr, QString("ns=2;i=1"), nullptr);
    // Left uninitialised, so GetSourceTime has to fill it even while no time is stored.
    FILETIME ft;
    ASSERT_TRUE(timed.GetSourceTime(ft));
    EXPECT_EQ(platform::FileTimeToTicks(ft), 0u) << "no time stored yet: 1601-01-01";
    timed.SourceTime = 133515072001234567; // 2024-02-04 08:00:00.123 4567
    ASSERT_TRUE(timed.GetSourceTime(ft));
    // A tick is 100 ns and a millisecond has 10000 of them, so the last four digits, 4567, are
    // lost on the way through the calendar fields.
    EXPECT_EQ(platform::FileTimeToTicks(ft), 133515072001230000u);

    // The node made from a text keeps the text as its name.
    COPCUA_Node node(nullptr, QString("ns=2;s=Motor 1"), nullptr);
    // The name keeps what the parser cuts off: the identifier of this text is only Motor, but the
    // name still ends in Motor 1. With no parent the path is the name alone.
    EXPECT_EQ(node.Name, "ns=2;s=Motor 1");
    EXPECT_EQ(node.GetPath(), "ns=2;s=Motor 1");
}

namespace {

// The last argument of a node is the node id of its parent; nodes without one are found directly
// under the root. Each Conv variable holds one data type for the conversion test, and Mixed holds
// one child of each kind that a folder lookup has to tell apart.
QJsonObject TreeConfig() {
    QJsonArray nodes{
        Node("folder", "ns=2;s=Rack1", "Rack1"),
        Node("folder", "ns=2;s=Rack1.Slot2", "Slot2", "ns=2;s=Rack1"),
        Var("ns=2;s=Rack1.Slot2.Speed", "Speed", "Double", 1500.0, "ns=2;s=Rack1.Slot2"),
        Node("folder", "ns=2;s=Mixed", "Mixed"),
        Node("folder", "ns=2;s=Mixed.TwinF", "Twin", "ns=2;s=Mixed"),
        Var("ns=2;s=Mixed.TwinV", "Twin", "Int32", 5, "ns=2;s=Mixed"),
        Node("method", "ns=2;s=Mixed.Run", "Run", "ns=2;s=Mixed"),
        Node("objectType", "ns=2;s=Mixed.Type", "MixedType", "ns=2;s=Mixed"),
        Node("folder", "ns=2;s=Many", "Many"),
        Var("ns=2;s=Conv.Bool", "Bool", "Boolean", true),
        Var("ns=2;s=Conv.SByte", "SByte", "SByte", -5),
        Var("ns=2;s=Conv.Byte", "Byte", "Byte", 200),
        Var("ns=2;s=Conv.Int16", "Int16", "Int16", -5),
        Var("ns=2;s=Conv.UInt16", "UInt16", "UInt16", 65535),
        Var("ns=2;s=Conv.Int32", "Int32", "Int32", -70000),
        Var("ns=2;s=Conv.UInt32", "UInt32", "UInt32", 4000000000.0),
        Var("ns=2;s=Conv.Int64", "Int64", "Int64", 1000000000000.0),
        Var("ns=2;s=Conv.UInt64", "UInt64", "UInt64", 1000000000000.0),
        Var("ns=2;s=Conv.Float", "Float", "Float", 2.5),
        Var("ns=2;s=Conv.Double", "Double", "Double", 3.9),
        Var("ns=2;s=Conv.String", "String", "String", "abc"),
        Var("ns=2;s=Conv.Array", "Array", "Double", QJsonArray{1.0, 2.0}),
        Var("ns=2;s=Conv.Bad", "Bad", "Double", 4.5, {}, "0x80340000"),
        Var(QString::fromUtf8("ns=2;s=Čerpadlo"), QString::fromUtf8("Čerpadlo"), "Double", 7.25),
    };
    // The value of a child equals its index, and C24 is the last one added, so finding it takes
    // the end of the list and not just the first response.
    for (int i = 0; i < 25; ++i)
        nodes.append(
            Var("ns=2;s=Many.C" + QString::number(i), "C" + QString::number(i), "Double", i, "ns=2;s=Many"));
    // With four references a response, the root with its 18 entries needs continuation points as
    // well as Many, while Rack1 and Slot2 with one child each fit in a single response.
    return QJsonObject{{"nodes", nodes}, {"maxReferencesPerNode", 4}};
}

class OpcUaNodeTree : public UaUnitTest {
protected:
    void SetUp() override {
        UaUnitTest::SetUp();
        // A skip raised in SetUp also keeps the test body from running, so the tests need no check
        // of their own.
        ORVEX_SKIP_WITHOUT_UA_SERVER();
    }
};

} // namespace

// The test follows the number of Browse requests along with the results. A folder asks the server
// for its children at the first lookup in it and answers later lookups from the list it then
// holds, so each count below equals the number of folders entered so far.
TEST_F(OpcUaNodeTree, LookupsBrowseOnceFollowContinuationsAndSkipOtherClasses) {
    auto server = StartServer(TreeConfig());
    ASSERT_TRUE(server->Started());
    const QString name = "tree-lookups";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());
    COPCUA_Node_Folder* root = unit->GetRootFolder();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetPath(), "root");

    COPCUA_Node_Folder* rack = nullptr;
    // This miss already loads the children of the root, so the next lookup of Rack1 sends no
    // Browse for the root again.
    EXPECT_FALSE(root->FindFolder("rack1", rack)) << "names match case-sensitively";
    EXPECT_EQ(rack, nullptr);
    ASSERT_TRUE(root->FindFolder("Rack1", rack));
    COPCUA_Node_Folder* slot = nullptr;
    ASSERT_TRUE(rack->FindFolder("Slot2", slot));
    COPCUA_Node_Variable* speed = nullptr;
    ASSERT_TRUE(slot->FindVariable("Speed", speed));
    EXPECT_EQ(speed->GetPath(), "root\\Rack1\\Slot2\\Speed");
    EXPECT_EQ(speed->NodeId, ua::NodeId::String(2, "Rack1.Slot2.Speed"));
    COPCUA_Node_Folder* notAFolder = nullptr;
    // The name exists here, but as a variable: a lookup compares the node class as well as the
    // name.
    EXPECT_FALSE(slot->FindFolder("Speed", notAFolder));

    // A second lookup in loaded folders sends no Browse.
    ASSERT_TRUE(server->WaitForCount("browse", 3, 3000));
    // Three folders were entered: the root, Rack1 and Slot2. The count is taken only after all
    // three reports have come in, as a late one would look like an extra Browse further down.
    const int browses = server->Count("browse");
    COPCUA_Node_Variable* again = nullptr;
    ASSERT_TRUE(rack->FindFolder("Slot2", slot));
    ASSERT_TRUE(slot->FindVariable("Speed", again));
    // The same pointer, not just an equal node: the folder hands out the child it already holds.
    EXPECT_EQ(again, speed);
    double v = 0;
    EXPECT_TRUE(slot->ReadDouble("Speed", v));
    EXPECT_EQ(v, 1500.0);
    // An unwanted Browse would be reported with a delay, so the test waits before it compares the
    // counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(server->Count("browse"), browses);

    // A folder and a variable of one name; the method and the object type give no node.
    COPCUA_Node_Folder* mixed = nullptr;
    ASSERT_TRUE(root->FindFolder("Mixed", mixed));
    COPCUA_Node_Folder* twinFolder = nullptr;
    COPCUA_Node_Variable* twinVariable = nullptr;
    ASSERT_TRUE(mixed->FindFolder("Twin", twinFolder));
    ASSERT_TRUE(mixed->FindVariable("Twin", twinVariable));
    EXPECT_EQ(twinFolder->NodeId, ua::NodeId::String(2, "Mixed.TwinF"));
    EXPECT_EQ(twinVariable->NodeId, ua::NodeId::String(2, "Mixed.TwinV"));
    // Four children are configured, and only the folder and the variable become nodes.
    EXPECT_EQ(mixed->Children.size(), 2u);

    // 25 children with at most 4 references a response: all of them, through BrowseNext.
    // The server reports the Mixed folder's browse on its own time: let it arrive first.
    ASSERT_TRUE(server->WaitForCount("browse", browses + 1, 3000));
    // From here on the counts belong to Many alone, since the root is already loaded.
    server->ClearEvents();
    COPCUA_Node_Folder* many = nullptr;
    ASSERT_TRUE(root->FindFolder("Many", many));
    COPCUA_Node_Variable* last = nullptr;
    ASSERT_TRUE(many->FindVariable("C24", last));
    EXPECT_EQ(many->Children.size(), 25u);
    // The first response brings 4 of the 25 children and the other 21 take six more: five with 4
    // and one with 1.
    EXPECT_TRUE(server->WaitForCount("browseNext", 6, 3000));
    EXPECT_EQ(server->Count("browse"), 1);
}

TEST_F(OpcUaNodeTree, BadBrowseResultLeavesTheFolderUnloadedForTheNextLookup) {
    auto server = StartServer(TreeConfig());
    ASSERT_TRUE(server->Started());
    const QString name = "tree-bad-browse";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());
    // The node is made straight from an id the server doesn't have, so its creation succeeds and
    // the failure shows at the first lookup.
    COPCUA_Node_Folder missing(unit, QString("ns=2;s=NoSuchFolder"), unit->GetRootFolder());
    server->ClearEvents();
    COPCUA_Node_Variable* v = nullptr;
    EXPECT_FALSE(missing.FindVariable("X", v));
    // The flag must stay 0 after a failure. If it were set, the folder would pass for an empty one
    // and the second lookup below would not ask the server again.
    EXPECT_EQ(missing.ChildrenLoaded, 0);
    EXPECT_FALSE(missing.FindVariable("X", v));
    EXPECT_TRUE(server->WaitForCount("browse", 2, 3000)) << "browsed again";

    // Without a session nothing is browsed and the folder stays unloaded.
    unit->CloseSession();
    COPCUA_Node_Folder* rack = nullptr;
    // The reset gives a root without children, so the lookup can't be answered from a list loaded
    // while the session was open.
    EXPECT_FALSE(unit->ResetRootFolder()->FindFolder("Rack1", rack));
    EXPECT_EQ(unit->GetRootFolder()->ChildrenLoaded, 0);
}

// Many takes several responses, and the server fails each BrowseNext. The browse is all or
// nothing: the children of the first response are thrown away, and the continuation point still
// open on the server is given back with a second BrowseNext that has the release flag set.
TEST_F(OpcUaNodeTree, FailedBrowseNextReleasesItsPointAndFailsTheBrowse) {
    QJsonObject config = TreeConfig();
    config["failBrowseNext"] = true;
    auto server = StartServer(config);
    ASSERT_TRUE(server->Started());
    const QString name = "tree-failed-browse-next";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());
    // The folder made from its node id: the root's own browse would need BrowseNext too.
    COPCUA_Node_Folder many(unit, QString("ns=2;s=Many"), unit->GetRootFolder());
    server->ClearEvents();
    COPCUA_Node_Variable* first = nullptr;
    EXPECT_FALSE(many.FindVariable("C0", first)) << "the first part alone is no browse";
    EXPECT_EQ(many.ChildrenLoaded, 0);
    EXPECT_TRUE(many.Children.empty());
    ASSERT_TRUE(server->WaitForCount("browseNext", 2, 3000));
    // The events stand in the order of arrival: first the request that failed, then the release.
    const std::vector<QJsonObject> next = server->Events("browseNext");
    EXPECT_FALSE(next[0]["release"].toBool());
    EXPECT_TRUE(next[1]["release"].toBool()) << "the remaining point is released";
    EXPECT_EQ(next[1]["count"].toInt(), 1);
    // The session lives on and the folder is browsed again at the next lookup.
    EXPECT_TRUE(unit->IsConnected());
    // It fails again because the server still refuses BrowseNext; what matters is the second
    // Browse that the lookup sends.
    EXPECT_FALSE(many.FindVariable("C0", first));
    EXPECT_TRUE(server->WaitForCount("browse", 2, 3000));
}

TEST_F(OpcUaNodeTree, ReadsAndConversions) {
    auto server = StartServer(TreeConfig());
    ASSERT_TRUE(server->Started());
    const QString name = "tree-conversions";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());

    // The columns give the result and the value of GetDouble, GetUInt64 and GetBool. GetFloat
    // shares the first pair, as it accepts the same types.
    struct Case {
        const char* node;
        bool dOk;
        double d;
        bool uOk;
        uint64_t u;
        bool bOk;
        bool b;
    };
    // Negative integers are sign-extended for GetUInt64: -5 gives 2^64 - 5. Fractions are cut, not
    // rounded, so 3.9 gives 3. Only a Boolean passes as a bool, while it also converts to the
    // number 1. Strings and arrays convert to nothing, even though the array holds doubles.
    const Case cases[] = {
        {"ns=2;s=Conv.Bool", true, 1.0, true, 1, true, true},
        {"ns=2;s=Conv.SByte", true, -5, true, uint64_t(-5), false, false},
        {"ns=2;s=Conv.Byte", true, 200, true, 200, false, false},
        {"ns=2;s=Conv.Int16", true, -5, true, 0xFFFFFFFFFFFFFFFBull, false, false},
        {"ns=2;s=Conv.UInt16", true, 65535, true, 65535, false, false},
        {"ns=2;s=Conv.Int32", true, -70000, true, uint64_t(-70000), false, false},
        {"ns=2;s=Conv.UInt32", true, 4000000000.0, true, 4000000000ull, false, false},
        {"ns=2;s=Conv.Int64", true, 1e12, true, 1000000000000ull, false, false},
        {"ns=2;s=Conv.UInt64", true, 1e12, true, 1000000000000ull, false, false},
        {"ns=2;s=Conv.Float", true, 2.5, true, 2, false, false},
        {"ns=2;s=Conv.Double", true, 3.9, true, 3, false, false},
        {"ns=2;s=Conv.String", false, 0, false, 0, false, false},
        {"ns=2;s=Conv.Array", false, 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        COPCUA_Node_Variable* raw = nullptr;
        ASSERT_TRUE(unit->CreateVariableNode(c.node, raw));
        // The node belongs to the caller and is no child of the root, although its path begins
        // with root.
        std::unique_ptr<COPCUA_Node_Variable> v(raw);
        EXPECT_EQ(v->GetPath(), QString("root\\") + c.node);
        ASSERT_TRUE(v->Read());
        EXPECT_EQ(v->Status, ua::status::Good);
        EXPECT_FALSE(v->HasValue()) << "a single read leaves the has-value flag";
        double d = 0;
        QString error;
        EXPECT_EQ(v->GetDouble(d, error), c.dOk);
        if (c.dOk) {
            EXPECT_EQ(d, c.d);
        } else {
            // The text is checked only for a refusal, the one case in which GetDouble has to fill
            // it.
            EXPECT_EQ(error, "Does not contain double value?");
        }
        float f = 0;
        EXPECT_EQ(v->GetFloat(f), c.dOk);
        if (c.dOk) {
            EXPECT_EQ(f, float(c.d));
        }
        uint64_t u = 0;
        EXPECT_EQ(v->GetUInt64(u), c.uOk);
        if (c.uOk) {
            EXPECT_EQ(u, c.u);
        }
        bool b = false;
        EXPECT_EQ(v->GetBool(b), c.bOk);
        if (c.bOk) {
            EXPECT_EQ(b, c.b);
        }
    }

    // A UTF-8 string identifier.
    COPCUA_Node_Variable* raw = nullptr;
    // The raw pointer can be used again, because the node of each earlier call already has its own
    // unique_ptr.
    unit->CreateVariableNode(QString::fromUtf8("ns=2;s=Čerpadlo"), raw);
    std::unique_ptr<COPCUA_Node_Variable> pump(raw);
    ASSERT_TRUE(pump->Read());
    double d = 0;
    QString error;
    ASSERT_TRUE(pump->GetDouble(d, error));
    EXPECT_EQ(d, 7.25);

    // A bad read status: the conversions refuse unless IgnoreQuality is on.
    unit->CreateVariableNode("ns=2;s=Conv.Bad", raw);
    std::unique_ptr<COPCUA_Node_Variable> bad(raw);
    EXPECT_FALSE(bad->Read());
    EXPECT_EQ(bad->Status, 0x80340000u);
    EXPECT_FALSE(bad->GetDouble(d, error));
    EXPECT_EQ(error, "Err OpCode :0x80340000");
    // The quality is checked at the conversion and not at the read: the same node, not read again,
    // now passes that check and fails one step later with another text.
    unit->Settings.IgnoreQuality = 1;
    EXPECT_FALSE(bad->GetDouble(d, error));
    EXPECT_EQ(error, "Does not contain double value?") << "past the gate, the read kept no value";
    unit->Settings.IgnoreQuality = 0;

    // Reading by name needs a Good read whatever IgnoreQuality says.
    COPCUA_Node_Folder* rack = nullptr;
    COPCUA_Node_Folder* slot = nullptr;
    ASSERT_TRUE(unit->GetRootFolder()->FindFolder("Rack1", rack));
    ASSERT_TRUE(rack->FindFolder("Slot2", slot));
    uint64_t u = 0;
    EXPECT_TRUE(slot->ReadUInt64("Speed", u));
    EXPECT_EQ(u, 1500u);
    QString text = "x";
    EXPECT_FALSE(slot->ReadString("Speed", text));
    // A failed read by name clears the output; the x put in before doesn't survive.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(slot->ReadDouble("NoSuchName", d));

    // A unit that is not connected does not call the server.
    unit->CloseSession();
    server->ClearEvents();
    // Making a node takes no session, only reading it does.
    unit->CreateVariableNode("ns=2;s=Conv.Double", raw);
    std::unique_ptr<COPCUA_Node_Variable> off(raw);
    EXPECT_FALSE(off->Read());
    // The unit sets this status itself, and its code 0x80AD0000 turns up in the error text of the
    // conversion below.
    EXPECT_EQ(off->Status, ua::status::BadDisconnect);
    EXPECT_FALSE(off->GetDouble(d, error));
    EXPECT_EQ(error, "Err OpCode :0x80AD0000");
    EXPECT_EQ(server->Count("read"), 0);
}

// Both threads walk the same path through folders that nobody has loaded. The first to enter a
// folder has to finish filling it before the other looks into it; otherwise the folder would be
// browsed twice or its children added twice.
TEST_F(OpcUaNodeTree, TwoThreadsBindingIntoUnloadedFoldersBrowseEachFolderOnce) {
    auto server = StartServer(TreeConfig());
    ASSERT_TRUE(server->Started());
    const QString name = "tree-lock";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // A new, unloaded root for each round; without it only the first round would have anything
        // to browse.
        COPCUA_Node_Folder* root = unit->ResetRootFolder();
        server->ClearEvents();
        // The barrier lets both threads go together, so that neither has loaded the folders before
        // the other starts.
        std::barrier start(2);
        COPCUA_Node_Variable* found[2] = {nullptr, nullptr};
        std::atomic<int> failures{0};
        // Each thread writes only its own element of found; the failure counter is shared and
        // therefore atomic.
        auto bind = [&](int i) {
            start.arrive_and_wait();
            COPCUA_Node_Folder* rack = nullptr;
            COPCUA_Node_Folder* slot = nullptr;
            if (!root->FindFolder("Rack1", rack) || !rack->FindFolder("Slot2", slot) ||
                !slot->FindVariable("Speed", found[i]))
                failures.fetch_add(1);
        };
        std::thread a(bind, 0), b(bind, 1);
        a.join();
        b.join();
        EXPECT_EQ(failures.load(), 0);
        EXPECT_NE(found[0], nullptr);
        // Equal pointers show that both threads got the one node, not a copy each.
        EXPECT_EQ(found[0], found[1]);
        EXPECT_TRUE(server->WaitForCount("browse", 3, 3000));
        // Time for a fourth Browse to be reported, which the wait for three would not notice.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(server->Count("browse"), 3) << "one browse per folder";
        int racks = 0;
        // Both threads have been joined, so nothing changes the list during this walk.
        for (COPCUA_Node* child : root->Children)
            racks += child->Name == "Rack1";
        EXPECT_EQ(racks, 1) << "the child list was filled once";
    }
}
