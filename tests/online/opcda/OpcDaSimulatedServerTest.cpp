// The simulated server through the server layer, as a client other than the worker sees it:
// groups, items, reads, browsing, and what its generators produce.
#include "OpcDaServerSupport.h"

#include <cmath>
#include <numbers>

using namespace opcdatest;

namespace {

// A client of the server on the test's thread.
class ServerClient {
public:
    explicit ServerClient(SimulatedOpcDaServer& server) {
        // S_FALSE is accepted because a test may hold two clients on one thread. Both results
        // count, so each client's destructor gives back exactly one initialisation.
        const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_TRUE(init == S_OK || init == S_FALSE);
        IOpcUnknown* object = server.CreateServerObject();
        void* itf = nullptr;
        EXPECT_EQ(object->QueryInterface(OpcIid::OPCServer, &itf), S_OK);
        // The void pointer carries no type, so the cast must name the very interface whose IID was
        // asked for in the line before.
        opc = static_cast<IOPCServer*>(itf);
        EXPECT_EQ(object->QueryInterface(OpcIid::BrowseServerAddressSpace, &itf), S_OK);
        browser = static_cast<IOPCBrowseServerAddressSpace*>(itf);
        // Gives up the reference that came with the object. From here on only opc and browser keep
        // it alive.
        object->Release();
    }
    // The groups go first, then the server's interfaces, and COM last, since every Release must
    // still run with COM initialised.
    ~ServerClient() {
        for (IOpcUnknown* g : groups)
            g->Release();
        browser->Release();
        opc->Release();
        CoUninitialize();
    }
    // The group's item and read interfaces, or nulls with the AddGroup result.
    HRESULT AddGroup(const QString& name, uint32_t& handle, IOPCItemMgt*& items, IOPCSyncIO*& reads) {
        uint32_t revised = 0;
        IOpcUnknown* group = nullptr;
        items = nullptr;
        reads = nullptr;
        const HRESULT hr =
            opc->AddGroup(name, true, 500, 0, 0, 0.0f, 1033, handle, revised, OpcIid::GroupStateMgt, group);
        // Both out pointers were cleared above, so a refused call leaves the caller with nulls and
        // adds nothing to the list of groups.
        if (hr != S_OK)
            return hr;
        EXPECT_EQ(revised, 500u);
        void* itf = nullptr;
        EXPECT_EQ(group->QueryInterface(OpcIid::ItemMgt, &itf), S_OK);
        items = static_cast<IOPCItemMgt*>(itf);
        EXPECT_EQ(group->QueryInterface(OpcIid::SyncIO, &itf), S_OK);
        reads = static_cast<IOPCSyncIO*>(itf);
        // Asks for something a group does not offer. The result is not kept, so there is nothing
        // to release for it.
        EXPECT_EQ(group->QueryInterface(OpcIid::EnumString, &itf), E_NOINTERFACE);
        // One group means three references, all owned by this client. A test must not release the
        // items or reads pointer that it gets back.
        groups.push_back(group);
        groups.push_back(items);
        groups.push_back(reads);
        return hr;
    }
    std::vector<QString> Browse(int type, const QString& filter = QStringLiteral("*"),
                                VARTYPE vt = VT_EMPTY) {
        IEnumString* names = nullptr;
        std::vector<QString> out;
        // Tests for failure and not for S_OK: an empty browse returns S_FALSE together with an
        // enumerator, which still has to be released.
        if (Failed(browser->BrowseOPCItemIDs(type, filter, vt, 0, names)) || !names)
            return out;
        uint32_t fetched = 0;
        // Next appends to the list, so the body stays empty. Five names arrive as 2, 2 and 1; the
        // last call fetches fewer than asked and ends the loop, but its name is already in the
        // list.
        while (names->Next(2, out, &fetched) == S_OK) {
        }
        names->Release();
        return out;
    }

    IOPCServer* opc = nullptr;
    IOPCBrowseServerAddressSpace* browser = nullptr;
    std::vector<IOpcUnknown*> groups;
};

OPCITEMDEF Def(const QString& id, uint32_t hClient) {
    OPCITEMDEF d;
    d.szItemID = id;
    // The client's own number for the item. It comes back with each read value, which is how a
    // client matches values to items; the server's handle is a different number.
    d.hClient = hClient;
    return d;
}

// Group names are unique per client; removing a group frees its name; a client's groups go
// with its server object.
TEST(OpcDaSimulatedServer, GroupsAndTheirNames) {
    RegisteredServer server;
    {
        // The inner scope ends both clients while the server is still there, so that the checks
        // after it can see what they left behind.
        ServerClient a(server);
        ServerClient b(server);
        uint32_t h1 = 0, h2 = 0, h3 = 0;
        IOPCItemMgt* items = nullptr;
        IOPCSyncIO* reads = nullptr;
        EXPECT_EQ(a.AddGroup(QStringLiteral("G"), h1, items, reads), S_OK);
        // The name is refused only because this client already uses it; the next line makes the
        // same name for the other client.
        EXPECT_EQ(a.AddGroup(QStringLiteral("G"), h2, items, reads), OPC_E_DUPLICATENAME);
        EXPECT_EQ(b.AddGroup(QStringLiteral("G"), h2, items, reads), S_OK);
        EXPECT_NE(h1, h2);
        // Handles differ between clients, yet a client may remove only its own groups, so a valid
        // handle of the other one counts as a bad argument.
        EXPECT_EQ(a.opc->RemoveGroup(h2, true), E_INVALIDARG); // b's group
        // The client still holds its three references to this group, but the name is free at once,
        // as the next call shows.
        EXPECT_EQ(a.opc->RemoveGroup(h1, true), S_OK);
        EXPECT_EQ(a.AddGroup(QStringLiteral("G"), h3, items, reads), S_OK);
        // The new group of a and the one of b. Neither the duplicate nor the removed group is
        // counted.
        EXPECT_EQ(server.GetGroupNames().size(), 2u);
        server.RefuseAddGroup(E_ACCESSDENIED);
        EXPECT_EQ(a.AddGroup(QStringLiteral("H"), h3, items, reads), E_ACCESSDENIED);
        // h3 was last used for the group made just before; a refused call must reset it and not
        // leave the old handle standing.
        EXPECT_EQ(h3, 0u);
    }
    EXPECT_TRUE(server.GetGroupNames().empty());
    EXPECT_EQ(server.LiveReferences(), 0);
}

// Items get server handles of their own; unknown ones an error of their own; reads give the
// values, qualities and times of the asked handles, and an error for each gone or unknown one.
TEST(OpcDaSimulatedServer, ItemsAndReads) {
    RegisteredServer server;
    server.StopGenerators();
    // Each item gets a time one tick apart and the qualities differ too, so values handed out for
    // the wrong item would be noticed.
    const uint64_t t = GetUtcFileTimeTicks();
    server.SetItem(QStringLiteral("a.x"), OpcVariant::Real(VT_R4, 2.5), OPC_QUALITY_GOOD, t);
    server.SetItem(QStringLiteral("a.y"), OpcVariant::Array(VT_I2, {1, -2}), 0x1C, t + 1);
    server.SetItem(QStringLiteral("b"), OpcVariant::Text(QStringLiteral("on")), OPC_QUALITY_GOOD, t + 2);
    ServerClient client(server);
    uint32_t group = 0;
    IOPCItemMgt* items = nullptr;
    IOPCSyncIO* reads = nullptr;
    ASSERT_EQ(client.AddGroup(QStringLiteral("G"), group, items, reads), S_OK);
    const OPCITEMDEF defs[] = {Def(QStringLiteral("a.x"), 11), Def(QStringLiteral("nope"), 12),
                               Def(QStringLiteral("a.y"), 13), Def(QStringLiteral("b"), 14)};
    std::vector<OPCITEMRESULT> results;
    std::vector<HRESULT> errors;
    // S_FALSE means that some items failed. The lists stay parallel to the request, so the unknown
    // item keeps its place at index 1 and the later results do not move up.
    ASSERT_EQ(items->AddItems(4, defs, results, errors), S_FALSE);
    ASSERT_EQ(errors, (std::vector<HRESULT>{S_OK, OPC_E_UNKNOWNITEMID, S_OK, S_OK}));
    EXPECT_EQ(results[0].vtCanonicalDataType, VT_R4);
    EXPECT_EQ(results[2].vtCanonicalDataType, VARTYPE(VT_ARRAY | VT_I2));
    EXPECT_NE(results[0].hServer, results[2].hServer);
    EXPECT_NE(results[0].hServer, 11u);

    // Asked in another order than added: b, a.x, a.y. The states must follow this order, hence the
    // client handles 14, 11 and then a.y.
    const uint32_t handles[] = {results[3].hServer, results[0].hServer, results[2].hServer};
    std::vector<OPCITEMSTATE> states;
    ASSERT_EQ(reads->Read(OPC_DS_DEVICE, 3, handles, states, errors), S_OK);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].hClient, 14u);
    EXPECT_EQ(states[0].vDataValue, OpcVariant::Text(QStringLiteral("on")));
    EXPECT_EQ(states[1].hClient, 11u);
    EXPECT_EQ(states[1].vDataValue.realVal, 2.5);
    EXPECT_EQ(platform::FileTimeToTicks(states[1].ftTimeStamp), t);
    EXPECT_EQ(states[2].wQuality, 0x1C);
    EXPECT_EQ(states[2].vDataValue.array, (std::vector<double>{1, -2}));

    // The item leaves the server while the group still holds a handle to it. That handle now gives
    // an error for its entry alone.
    ASSERT_TRUE(server.RemoveItem(QStringLiteral("a.x")));
    const uint32_t withBad[] = {results[0].hServer, 999, results[3].hServer};
    ASSERT_EQ(reads->Read(OPC_DS_DEVICE, 3, withBad, states, errors), S_FALSE);
    EXPECT_EQ(errors, (std::vector<HRESULT>{OPC_E_INVALIDHANDLE, OPC_E_INVALIDHANDLE, S_OK}));
    // Even the failed entry names its client handle, so the client can tell which item is gone;
    // its value is empty.
    EXPECT_EQ(states[0].hClient, 11u);
    EXPECT_EQ(states[0].vDataValue.vt, VT_EMPTY);
    EXPECT_EQ(states[2].hClient, 14u);

    server.FailNextRead(E_OUTOFMEMORY);
    EXPECT_EQ(reads->Read(OPC_DS_DEVICE, 3, withBad, states, errors), E_OUTOFMEMORY);
    // A call that fails as a whole leaves no states, unlike S_FALSE, where each entry has its own
    // error.
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(reads->Read(OPC_DS_DEVICE, 3, withBad, states, errors), S_FALSE); // once only
    server.FailReads(E_FAIL);
    // Two rounds, because this failure stays in force, whereas FailNextRead was used up by a
    // single read.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(reads->Read(OPC_DS_DEVICE, 3, withBad, states, errors), E_FAIL);
    // Failed calls count as well: one good read, two with bad handles, one failed once and two
    // failed for good make 6.
    EXPECT_EQ(server.ReadCount(), 6);
}

// Browsing walks the branches from a current position of each client; item IDs join the
// names with ".".
TEST(OpcDaSimulatedServer, BrowsingByPosition) {
    RegisteredServer server;
    // The branches come from the dots in the ID, so no AddBranch is needed for a path that leads
    // to an item.
    server.SetItem(QStringLiteral("Plant.Pump.Speed"), OpcVariant::Real(VT_R8, 1));
    server.SetItem(QStringLiteral("Plant.Pump.Temp"), OpcVariant::Real(VT_R4, 1));
    server.SetItem(QStringLiteral("Plant.Level"), OpcVariant::Int(VT_I4, 1));
    server.SetItem(QStringLiteral("Top"), OpcVariant::Int(VT_I4, 1));
    // A branch without items has to be made explicitly. It shows up among the branches but adds
    // nothing to the flat list.
    server.AddBranch(QStringLiteral("Spare.Empty"));
    server.SetItem(kDazWatchdogItem, OpcVariant::Int(VT_I4, 1));
    ServerClient client(server);
    using V = std::vector<QString>;
    EXPECT_EQ(client.Browse(OPC_FLAT),
              (V{QStringLiteral("Plant.Level"), QStringLiteral("Plant.Pump.Speed"),
                 QStringLiteral("Plant.Pump.Temp"), kDazWatchdogItem, QStringLiteral("Top")}));
    // In a flat browse the filter is matched against the whole ID: "Plant.P*" keeps both pump
    // items and drops Plant.Level.
    EXPECT_EQ(client.Browse(OPC_FLAT, QStringLiteral("Plant.P*")),
              (V{QStringLiteral("Plant.Pump.Speed"), QStringLiteral("Plant.Pump.Temp")}));
    EXPECT_EQ(client.Browse(OPC_FLAT, QStringLiteral("*"), VT_R4), (V{QStringLiteral("Plant.Pump.Temp")}));
    // A leaf browse gives only the items directly at the position, by their short names; whatever
    // lies below a branch is left out.
    EXPECT_EQ(client.Browse(OPC_LEAF), (V{QStringLiteral("Top")}));
    EXPECT_EQ(client.Browse(OPC_BRANCH),
              (V{QStringLiteral("Plant"), QStringLiteral("Spare"), QStringLiteral("System DAZ")}));

    // Only a shorter name for the client's pointer, without a reference of its own, so it is not
    // released here.
    IOPCBrowseServerAddressSpace* b = client.browser;
    EXPECT_EQ(b->ChangeBrowsePosition(OPC_BROWSE_UP, QString()), E_FAIL); // at the top
    EXPECT_EQ(b->ChangeBrowsePosition(OPC_BROWSE_DOWN, QStringLiteral("Nowhere")), E_INVALIDARG);
    ASSERT_EQ(b->ChangeBrowsePosition(OPC_BROWSE_DOWN, QStringLiteral("Plant")), S_OK);
    EXPECT_EQ(client.Browse(OPC_LEAF), (V{QStringLiteral("Level")}));
    EXPECT_EQ(client.Browse(OPC_BRANCH), (V{QStringLiteral("Pump")}));
    QString id;
    EXPECT_EQ(b->GetItemID(QStringLiteral("Level"), id), S_OK);
    EXPECT_EQ(id, QStringLiteral("Plant.Level"));
    // A branch has an ID too, although it is no item that could be read.
    EXPECT_EQ(b->GetItemID(QStringLiteral("Pump"), id), S_OK);
    EXPECT_EQ(id, QStringLiteral("Plant.Pump"));
    // Names are looked up at the current position only: "Top" exists, but not below "Plant".
    EXPECT_EQ(b->GetItemID(QStringLiteral("Top"), id), E_INVALIDARG);
    // OPC_BROWSE_TO takes the full path from the top, whereas OPC_BROWSE_DOWN takes one name below
    // the current position.
    ASSERT_EQ(b->ChangeBrowsePosition(OPC_BROWSE_TO, QStringLiteral("Plant.Pump")), S_OK);
    EXPECT_EQ(client.Browse(OPC_LEAF), (V{QStringLiteral("Speed"), QStringLiteral("Temp")}));
    EXPECT_TRUE(client.Browse(OPC_BRANCH).empty());
    ASSERT_EQ(b->ChangeBrowsePosition(OPC_BROWSE_UP, QString()), S_OK);
    EXPECT_EQ(client.Browse(OPC_LEAF), (V{QStringLiteral("Level")}));
    ASSERT_EQ(b->ChangeBrowsePosition(OPC_BROWSE_TO, QStringLiteral("Spare.Empty")), S_OK);
    EXPECT_TRUE(client.Browse(OPC_LEAF).empty());
    EXPECT_EQ(b->ChangeBrowsePosition(OPC_BROWSE_TO, QStringLiteral("Plant.Level")), E_INVALIDARG); // an item
    // An empty path leads back to the top from any depth.
    ASSERT_EQ(b->ChangeBrowsePosition(OPC_BROWSE_TO, QString()), S_OK);
    EXPECT_EQ(client.Browse(OPC_LEAF), (V{QStringLiteral("Top")}));
    server.RefuseBrowseDown(true);
    EXPECT_EQ(b->ChangeBrowsePosition(OPC_BROWSE_DOWN, QStringLiteral("Plant")), E_FAIL);

    // An empty browse still gives an enumerator, with S_FALSE.
    IEnumString* names = nullptr;
    EXPECT_EQ(b->BrowseOPCItemIDs(OPC_FLAT, QStringLiteral("Q*"), VT_EMPTY, 0, names), S_FALSE);
    ASSERT_NE(names, nullptr);
    names->Release();
}

// What the generators produce: a counter counting each renewal, a sine of the value's time,
// a new waveform array each time, and a steady value whose time moves on; a frozen item
// keeps its time. Each value is found again by its time.
TEST(OpcDaSimulatedServer, TheGeneratorsValues) {
    // Not a RegisteredServer, whose constructor would start the generators at once: the first
    // snapshot needs the values from before any round.
    SimulatedOpcDaServer server;
    server.AddCounter(QStringLiteral("count"), 10, 2);
    server.AddCounter(QStringLiteral("ticks"), 0, 1, VT_I2);
    server.AddSine(QStringLiteral("sine"), 3, 0.5, 1);
    server.AddWaveform(QStringLiteral("wave"), 256, 2, 4, VT_R8);
    server.AddSteady(QStringLiteral("steady"), OpcVariant::Int(VT_UI4, 77));
    server.AddSteady(QStringLiteral("frozen"), OpcVariant::Int(VT_I4, 5));
    server.FreezeTimestamp(QStringLiteral("frozen"));
    OpcVariant v;
    uint16_t q = 0;
    uint64_t frozenTime = 0;
    ASSERT_TRUE(server.GetItem(QStringLiteral("frozen"), v, q, frozenTime));
    EXPECT_EQ(server.GeneratorRounds(), 0u);

    struct Snapshot {
        std::map<QString, std::pair<OpcVariant, uint64_t>> items;
    };
    auto take = [&] {
        Snapshot s;
        for (const QString& id : server.GetItemIds()) {
            OpcVariant value;
            uint16_t quality = 0;
            uint64_t time = 0;
            EXPECT_TRUE(server.GetItem(id, value, quality, time));
            EXPECT_EQ(quality, OPC_QUALITY_GOOD);
            s.items[id] = {value, time};
        }
        return s;
    };
    const Snapshot first = take();
    EXPECT_EQ(first.items.at(QStringLiteral("count")).first, OpcVariant::Real(VT_R8, 10));
    server.StartGenerators(5);
    ASSERT_TRUE(server.WaitForGeneratorRounds(3));
    // Stopping comes before the round count and the snapshot. With the thread still running, a
    // round between the two would make the exact comparisons below fail.
    server.StopGenerators();
    EXPECT_FALSE(server.GeneratorsRunning());
    const uint64_t rounds = server.GeneratorRounds();
    ASSERT_GE(rounds, 3u);
    const Snapshot last = take();

    // Start value plus one step per round: after 3 rounds 10 + 2 * 3 = 16.
    EXPECT_EQ(last.items.at(QStringLiteral("count")).first,
              OpcVariant::Real(VT_R8, 10 + 2.0 * double(rounds)));
    EXPECT_EQ(last.items.at(QStringLiteral("ticks")).first, OpcVariant::Int(VT_I2, int64_t(rounds)));
    const auto& [sine, sineTime] = last.items.at(QStringLiteral("sine"));
    // The sine runs on the time of day: 864000000000 ticks of 100 ns are one day, and dividing by
    // 1e7 gives seconds. The value can thus be computed again from its time stamp alone.
    const double t = double(sineTime % 864000000000ull) / 1e7;
    EXPECT_DOUBLE_EQ(sine.realVal, 1 + 3 * std::sin(2 * std::numbers::pi * 0.5 * t));
    const OpcVariant& wave = last.items.at(QStringLiteral("wave")).first;
    ASSERT_EQ(wave.vt, VARTYPE(VT_ARRAY | VT_R8));
    ASSERT_EQ(wave.array.size(), 256u);
    // The first renewal has phase 0, so the last of n rounds has n - 1. Each round shifts the wave
    // by a tenth of a period: after 3 rounds k is 2 and the shift is 0.2.
    const double k = double(rounds - 1);
    // A step of 37 checks seven points, from 0 to 222, spread over the four periods of the 256
    // values.
    for (size_t i = 0; i < wave.array.size(); i += 37)
        EXPECT_DOUBLE_EQ(wave.array[i],
                         2 * std::sin(2 * std::numbers::pi * (4.0 * double(i) / 256 + k / 10)));
    EXPECT_EQ(last.items.at(QStringLiteral("steady")).first, OpcVariant::Int(VT_UI4, 77));
    EXPECT_GT(last.items.at(QStringLiteral("steady")).second,
              first.items.at(QStringLiteral("steady")).second);
    // Compared with the time taken before the first round, so no renewal may have touched it.
    EXPECT_EQ(last.items.at(QStringLiteral("frozen")).second, frozenTime);

    // The values of earlier times are kept: the first and the last counter value by their times.
    ASSERT_TRUE(
        server.GetValueAt(QStringLiteral("count"), first.items.at(QStringLiteral("count")).second, v));
    EXPECT_EQ(v, OpcVariant::Real(VT_R8, 10));
    ASSERT_TRUE(server.GetValueAt(QStringLiteral("wave"), last.items.at(QStringLiteral("wave")).second, v));
    EXPECT_EQ(v, wave);
    // No value was produced at tick 1, and the look-up reports that instead of giving the nearest
    // one.
    EXPECT_FALSE(server.GetValueAt(QStringLiteral("count"), 1, v));
}

} // namespace
