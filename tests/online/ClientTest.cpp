/*
 * Runs a T500 client against a simulated unit and checks both sides of an exchange: what the call
 * returns and what bytes the unit received. A test typically sets the unit's state or plans a
 * fault, calls the client, and then reads the unit's log of framed requests and packets. Commands
 * go over the frame connection, and some fall back to one of two packet connections, opened with a
 * hello packet, when the unit refuses the frame or cannot be reached by it. The last test does
 * without the fixture and talks to a unit in a process of its own.
 */
#include "online/ClientSupport.h"

#include "analyser/MeasSetup.h"
#include "core/k220/Stream.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// One call and what it must produce. An empty request means that the command is sent without data.
// Calls that read a number hand it out as the outcome, with -1 for a failed call so that it cannot
// pass for a valid value.
struct CatalogueRow {
    const char* what;
    std::function<int(CT500_Client&)> call;
    int32_t command;
    QByteArray request;
    int outcome; // 1 true / 0 false for the yes-no operations, else the result
};

// 27 December 2026 is a Sunday, hence day of week 0. The other fields all differ from each other,
// so two swapped fields would show in the request bytes.
SYSTEMTIME SampleTime() {
    SYSTEMTIME t;
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDayOfWeek = 0;
    t.wDay = 27;
    t.wHour = 15;
    t.wMinute = 4;
    t.wSecond = 5;
    t.wMilliseconds = 6;
    return t;
}

QByteArray SetupRecord(const char* name) {
    k220::MeasSetup setup;
    k220::InitMeasurementNode(setup);
    std::strncpy(setup.name, name, sizeof setup.name - 1);
    QByteArray bytes(qsizetype(k220::MeasSetupSize(setup)), '\0');
    k220::StreamMem stream;
    stream.Attach(bytes.data(), uint32_t(bytes.size()));
    EXPECT_TRUE(k220::WriteMeasSetup(setup, stream));
    bytes.truncate(qsizetype(stream.Tell()));
    return bytes;
}

QByteArray ValueBlock(int32_t status, const QByteArray& data) {
    QByteArray header(131, '\0');
    // The status sits at byte 61 of the 131-byte header, little-endian. In the block, the header
    // and the data each follow their own 4-byte length.
    qToLittleEndian<uint32_t>(uint32_t(status), header.data() + 61);
    QByteArray block;
    char n[4];
    qToLittleEndian<int32_t>(131, n);
    block.append(n, 4);
    block += header;
    qToLittleEndian<int32_t>(int32_t(data.size()), n);
    block.append(n, 4);
    return block + data;
}

} // namespace

// The rows share one unit and build on each other, so their order matters: the input file is read
// and found before it is deleted, the engine state is 0 because StopMeasEngine came before, and
// the queue is measured and read before the acknowledgement and the clearing change it.
TEST_F(Client, EveryCommandSendsItsBytesAndReadsItsReply) {
    unit.With([](sim::State& s) {
        // The unit keeps its paths in lower case; the calls below use capitals and must still find
        // them.
        s.files[QStringLiteral("c:\\t516\\in.txt")] = "content";
        s.versions[QStringLiteral("c:\\t516\\server.exe")] = {3, 1, 20, 7};
        s.logText = "line";
        s.queue = {QByteArray(10, 'q'), QByteArray(6, 'r')};
        s.itemTable = FromHex("0102");
        return 0;
    });
    // Paths appear in two forms in the requests: a zero-filled 1024-byte field for writing,
    // reading and running, and UTF-16 without a terminator for the existence, delete and version
    // commands.
    const std::vector<CatalogueRow> rows = {
        {"Ping", [](CT500_Client& c) { return int(c.Ping()); }, 0, {}, 1},
        {"RestartUnit", [](CT500_Client& c) { return int(c.RestartUnit()); }, 1, {}, 1},
        {"ShutdownUnit", [](CT500_Client& c) { return int(c.ShutdownUnit()); }, 2, {}, 1},
        {"WriteUnitFileData",
         [](CT500_Client& c) { return int(c.WriteUnitFileData(QStringLiteral("C:\\T516\\out.bin"), "xy")); },
         3, Field("C:\\T516\\out.bin", 1024) + FromHex("78 79"), 1},
        {"ReadUnitFile",
         [](CT500_Client& c) {
             QByteArray d;
             return int(c.ReadUnitFile(QStringLiteral("C:\\T516\\in.txt"), d) && d == "content");
         },
         4, Field("C:\\T516\\in.txt", 1024), 1},
        {"RunProgram",
         [](CT500_Client& c) { return int(c.RunProgram(QStringLiteral("C:\\setup.exe"), "-q")); }, 5,
         Field("C:\\setup.exe", 1024) + Field("-q", 100) + FromHex("ff ff ff ff"), 1},
        {"SendSetup",
         [](CT500_Client& c) {
             int32_t status = -1;
             return int(c.SendSetup("abc", status) && status == 0);
         },
         6, FromHex("61 62 63"), 1},
        {"ReadItemTable",
         [](CT500_Client& c) {
             QByteArray table;
             return int(c.ReadItemTable(table) && table == FromHex("01 02"));
         },
         7,
         {},
         1},
        {"StartMeasEngine", [](CT500_Client& c) { return int(c.StartMeasEngine()); }, 9, {}, 1},
        {"StopMeasEngine", [](CT500_Client& c) { return int(c.StopMeasEngine()); }, 10, {}, 1},
        {"SetUnitTime", [](CT500_Client& c) { return int(c.SetUnitTime(SampleTime())); }, 11,
         FromHex("ea 07 0c 00 00 00 1b 00 0f 00 04 00 05 00 06 00"), 1},
        {"GetConfigVersion",
         [](CT500_Client& c) {
             int32_t v = 0;
             return c.GetConfigVersion(v) ? v : -1;
         },
         16,
         {},
         2},
        {"GetMeasList",
         [](CT500_Client& c) {
             T500MeasList list;
             return int(c.GetMeasList(list) && list.empty());
         },
         17,
         {},
         1},
        {"ResetRegulators", [](CT500_Client& c) { return int(c.ResetRegulators()); }, 24, {}, 1},
        {"UnitFileExists",
         [](CT500_Client& c) { return int(c.UnitFileExists(QStringLiteral("C:\\T516\\in.txt"))); }, 26,
         Utf16(u"C:\\T516\\in.txt"), 1},
        {"UnitFileExists missing",
         [](CT500_Client& c) { return int(c.UnitFileExists(QStringLiteral("C:\\x"))); }, 26,
         FromHex("43 00 3a 00 5c 00 78 00"), 0},
        {"DeleteUnitFile",
         [](CT500_Client& c) { return int(c.DeleteUnitFile(QStringLiteral("C:\\T516\\in.txt"))); }, 25,
         Utf16(u"C:\\T516\\in.txt"), 1},
        {"GetMeasEngineState",
         [](CT500_Client& c) {
             int32_t v = -1;
             return c.GetMeasEngineState(v) ? v : -1;
         },
         27,
         {},
         0}, // stopped above
        {"GetUnitFileVersion",
         [](CT500_Client& c) {
             std::array<int16_t, 4> v{};
             return int(c.GetUnitFileVersion(QStringLiteral("C:\\T516\\server.exe"), v) &&
                        v == std::array<int16_t, 4>{3, 1, 20, 7});
         },
         28, Utf16(u"C:\\T516\\server.exe"), 1},
        {"GetQueueSize",
         [](CT500_Client& c) {
             uint64_t size = 0;
             return c.GetQueueSize(size) ? int(size) : -1;
         },
         34,
         {},
         16},
        {"GetQueueData",
         [](CT500_Client& c) {
             // Both items, 10 and 6 bytes, come back together. Reading leaves them in the queue;
             // only the acknowledgement in the next row removes one.
             QByteArray d;
             int32_t status = -1;
             int result = -1;
             return int(c.GetQueueData(d, 120, status, result) && status == 0 && result == 0 &&
                        d.size() == 16);
         },
         29,
         {},
         1},
        {"AckQueueData",
         [](CT500_Client& c) {
             // One of two items is acknowledged, so one is left and more is true.
             bool more = false;
             return int(c.AckQueueData(1, more) && more);
         },
         30, FromHex("01 00 00 00"), 1},
        {"ReadLogs",
         [](CT500_Client& c) {
             QList<QByteArray> lines;
             return int(c.ReadLogs(lines) && lines == QList<QByteArray>{"line"});
         },
         32,
         {},
         1},
        {"ClearQueue", [](CT500_Client& c) { return int(c.ClearQueue()); }, 33, {}, 1},
        {"StartManualCollection",
         [](CT500_Client& c) {
             // After the leading 01 come 60 (3c), the count 2 and the two listed numbers, each in
             // 32 bits, little-endian. With an empty list the count is left out as well, so the
             // request ends after 5 bytes.
             return c.StartManualCollection(60, {1, 2});
         },
         31, FromHex("01 3c 00 00 00 02 00 00 00 01 00 00 00 02 00 00 00"), 0},
        {"StartManualCollection empty", [](CT500_Client& c) { return c.StartManualCollection(60, {}); }, 31,
         FromHex("01 3c 00 00 00"), 0},
        {"StopManualCollection", [](CT500_Client& c) { return c.StopManualCollection({7}); }, 31,
         FromHex("00 01 00 00 00 07 00 00 00"), 0},
        {"StopManualCollection empty", [](CT500_Client& c) { return c.StopManualCollection({}); }, 31,
         FromHex("00"), 0},
        {"SetAllDataInterval", [](CT500_Client& c) { return c.SetAllDataInterval(30, {5}); }, 39,
         FromHex("01 1e 00 00 00 01 00 00 00 05 00 00 00"), 0},
        {"SetAllDataInterval empty", [](CT500_Client& c) { return c.SetAllDataInterval(30, {}); }, 39,
         FromHex("01 1e 00 00 00"), 0},
        {"AllDataOneValue",
         [](CT500_Client& c) {
             // This command has no leading byte and no interval, only the count and the numbers,
             // so an empty list sends no data at all.
             return c.AllDataOneValue({1, 2});
         },
         41, FromHex("02 00 00 00 01 00 00 00 02 00 00 00"), 0},
        {"AllDataOneValue empty", [](CT500_Client& c) { return c.AllDataOneValue({}); }, 41, {}, 0},
        {"StopAllData", [](CT500_Client& c) { return c.StopAllData({9}); }, 42,
         FromHex("01 00 00 00 09 00 00 00"), 0},
        {"ManualOneValue", [](CT500_Client& c) { return c.ManualOneValue({0xA1B2C3D4u}); }, 43,
         FromHex("01 00 00 00 d4 c3 b2 a1"), 0},
        {"ManualOneValue empty", [](CT500_Client& c) { return c.ManualOneValue({}); }, 43, {}, 0},
    };
    for (const CatalogueRow& row : rows) {
        SCOPED_TRACE(row.what);
        // OnlyRequest expects exactly one logged request, so those of earlier rows must be gone.
        unit.ClearLog();
        EXPECT_EQ(row.call(*client), row.outcome);
        const sim::FrameRequest request = OnlyRequest();
        EXPECT_EQ(request.command, row.command);
        EXPECT_EQ(ToHex(request.data), ToHex(row.request));
    }
    EXPECT_TRUE(unit.Packets().empty()); // no fall-back was needed
    unit.With([](sim::State& s) {
        EXPECT_EQ(s.files.count(QStringLiteral("c:\\t516\\out.bin")), 1u);
        EXPECT_EQ(s.files.count(QStringLiteral("c:\\t516\\in.txt")), 0u); // deleted
        EXPECT_EQ(s.restarts, 1);
        EXPECT_EQ(s.shutdowns, 1);
        EXPECT_EQ(s.regulatorResets, 1);
        EXPECT_EQ(s.setup, "abc");
        EXPECT_TRUE(s.queue.empty()); // acknowledged one, then cleared
        EXPECT_EQ(s.programRuns.size(), 1u);
        EXPECT_EQ(s.clock.value()[0], 2026);
        return 0;
    });
}

TEST_F(Client, TooLongFieldsAreRefusedBeforeSending) {
    // 3 + 1021 = 1024 characters fill the field and leave no room for the terminating zero. The
    // same holds below for 100 characters of arguments in a 100-byte field.
    const QString longPath = QStringLiteral("C:\\") + QString(1021, QLatin1Char('p'));
    EXPECT_FALSE(client->WriteUnitFileData(longPath, "x"));
    EXPECT_FALSE(client->RunProgram(QStringLiteral("C:\\a.exe"), QString(100, QLatin1Char('a'))));
    EXPECT_TRUE(unit.Requests().empty());
    // 1023 bytes still fit the field.
    EXPECT_TRUE(client->WriteUnitFileData(longPath.left(1023), "x"));
}

TEST_F(Client, RequestHandsOutStatusAndData) {
    int32_t status = -1;
    QByteArray reply("stale");
    EXPECT_EQ(client->Request(0, {}, status, reply), T500_CLIENT_OK);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(reply.isEmpty());
    // A status other than 0 still counts as a request that worked: the return value tells of the
    // transport, status of the unit's own answer.
    unit.With([](sim::State& s) { return s.status[0] = 9; });
    EXPECT_EQ(client->Request(0, {}, status, reply), T500_CLIENT_OK);
    EXPECT_EQ(status, 9);
    // A reply of fewer than 4 bytes.
    unit.SetFault({sim::FrameFault::ShortReply});
    EXPECT_EQ(client->Request(0, {}, status, reply), T500_CLIENT_SHORT_REPLY);
    // No whole status arrived, so 2 is what the caller gets, the same as without any connection.
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(client->IsConnected());
}

TEST_F(Client, MeasListStatusSixFailsOtherStatusesRead) {
    QByteArray list;
    auto appendI32 = [&](int32_t v) {
        char n[4];
        qToLittleEndian<int32_t>(v, n);
        list.append(n, 4);
    };
    const QByteArray a = SetupRecord("Bearing A"), b = SetupRecord("Gear");
    // The list holds the number of entries, then for each entry its length and its record.
    appendI32(2);
    appendI32(int32_t(a.size()));
    list += a;
    appendI32(int32_t(b.size()));
    list += b;
    unit.With([&](sim::State& s) {
        s.data[17] = list;
        // The data is valid in both tries, so the status alone decides: 6 fails, while 2 is read
        // just as 0 is.
        s.status[17] = 6;
        return 0;
    });
    T500MeasList meas;
    EXPECT_FALSE(client->GetMeasList(meas));
    unit.With([](sim::State& s) { return s.status[17] = 2; });
    ASSERT_TRUE(client->GetMeasList(meas));
    ASSERT_EQ(meas.size(), 2u);
    EXPECT_EQ(meas.begin()->first, QStringLiteral("Bearing A"));
    EXPECT_EQ(meas.begin()->second->GetName(), "Bearing A");
    // An entry that runs past the end of the data.
    list.chop(1);
    // The last length now promises one byte more than follows, and the whole list fails, not just
    // that entry.
    unit.With([&](sim::State& s) { return (s.data[17] = list).size(); });
    EXPECT_FALSE(client->GetMeasList(meas));
}

TEST_F(Client, RequestTimeoutAppliesToThatRequestOnly) {
    int32_t status = 0;
    QByteArray reply;
    // Time-out 1 s: a reply 1.5 s late is too late.
    unit.SetFault({sim::FrameFault::Delay, sim::PacketFault::None, 0, 1500});
    EXPECT_EQ(client->Request(0, {}, status, reply, 1), T500_CLIENT_TIMEOUT);
    // A request with 1 s that succeeds leaves the default behind: 1.5 s are then fine.
    EXPECT_EQ(client->Request(0, {}, status, reply, 1), T500_CLIENT_OK);
    // A fault is used up by one request, so the delay has to be set again.
    unit.SetFault({sim::FrameFault::Delay, sim::PacketFault::None, 0, 1500});
    EXPECT_EQ(client->Request(0, {}, status, reply), T500_CLIENT_OK);
    // The time-out cost the first connection; the two later requests share the second.
    EXPECT_EQ(unit.With([](sim::State& s) { return s.accepted; }), 2);
}

TEST_F(Client, ConfigVersionTakesOnlyTheBytesThatCame) {
    unit.With([](sim::State& s) { return (s.data[16] = FromHex("05 00")).size(); });
    // The filler shows which bytes were written: on a little-endian machine the two received bytes
    // replace the low half, giving 0x0005, and the high half 0x7F7F stays.
    int32_t version = 0x7F7F7F7F;
    ASSERT_TRUE(client->GetConfigVersion(version));
    EXPECT_EQ(version, 0x7F7F0005);
}

TEST_F(Client, StartManualCollectionOnOldFirmwareSendsOneMoreStart) {
    unit.With([](sim::State& s) { return s.status[31] = 2; });
    EXPECT_EQ(client->StartManualCollection(10, {4}), T500_COLLECT_TOO_OLD);
    const auto requests = unit.Requests();
    // The start with its numbers goes first. After status 2 a bare 01 follows, and the caller is
    // still told that the unit is too old.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(ToHex(requests[0].data), ToHex(FromHex("01 0a 00 00 00 01 00 00 00 04 00 00 00")));
    EXPECT_EQ(requests[1].command, 31);
    EXPECT_EQ(ToHex(requests[1].data), "01");
    // The other collection commands report status 2 as it is, other statuses as failures.
    unit.With([](sim::State& s) { return s.status[39] = 2; });
    EXPECT_EQ(client->SetAllDataInterval(10, {4}), T500_COLLECT_TOO_OLD);
    unit.With([](sim::State& s) { return s.status[41] = 3; });
    EXPECT_EQ(client->AllDataOneValue({4}), T500_COLLECT_FAILED);
    unit.With([](sim::State& s) { return s.status[31] = 3; });
    EXPECT_EQ(client->StartManualCollection(10, {4}), T500_COLLECT_FAILED);
}

TEST_F(Client, ActualValuesAskEachNameOnceAndUpdateEveryObjectOfIt) {
    k220::MeasSetup setup;
    k220::InitMeasurementNode(setup);
    std::strcpy(setup.name, "Shared");
    // Each object keeps its own copy of the setup, so the name can be changed for the next one.
    CT500ClientMeas a(setup), b(setup);
    std::strcpy(setup.name, "Other");
    CT500ClientMeas c(setup);
    unit.With([](sim::State& s) {
        // The four data bytes are 1.5 as a little-endian float (0x3FC00000), and the status 0x80
        // makes IsLowSpeed true.
        s.values["Shared"] = ValueBlock(0x80, FromHex("00 00 c0 3f"));
        s.values["Unasked"] = ValueBlock(0, {});
        return 0;
    });
    EXPECT_FALSE(client->ReadActualValues({}));
    EXPECT_TRUE(unit.Requests().empty());
    // Names are sent in the order of their first appearance. b has the same name as a, so it adds
    // nothing to the request but gets the value too.
    ASSERT_TRUE(client->ReadActualValues({&a, &c, &b}));
    const sim::FrameRequest request = OnlyRequest();
    EXPECT_EQ(request.command, 19);
    EXPECT_EQ(request.data, Field("Shared", 128) + Field("Other", 128));
    for (CT500ClientMeas* m : {&a, &b}) {
        double v = 0;
        EXPECT_TRUE(m->HasValue());
        EXPECT_TRUE(m->GetScalar(v));
        EXPECT_EQ(v, 1.5);
        EXPECT_TRUE(m->IsLowSpeed());
    }
    // The unit has no value for "Other": the call as a whole succeeds, but c stays without one.
    EXPECT_FALSE(c.HasValue());
}

TEST_F(Client, LogsSplitAfterEachLineFeed) {
    unit.With([](sim::State& s) { return (s.logText = QByteArray("a\nb")).size(); });
    QList<QByteArray> lines;
    ASSERT_TRUE(client->ReadLogs(lines));
    // The line feed stays with its line, and a last line without one counts too.
    EXPECT_EQ(lines, (QList<QByteArray>{"a\n", "b"}));
}

TEST_F(Client, RefusedAcknowledgementIsRepeatedByPacket) {
    unit.With([](sim::State& s) {
        s.queue = {"1", "2", "3"};
        // With status 1 the unit refuses and drops nothing, so repeating the acknowledgement by
        // packet does not remove items twice.
        s.status[30] = 1;
        return 0;
    });
    bool more = false;
    ASSERT_TRUE(client->AckQueueData(2, more));
    EXPECT_TRUE(more);
    const auto packets = unit.Packets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].command, 0); // hello first
    EXPECT_EQ(packets[1].port, kT500PacketPortA);
    EXPECT_EQ(packets[1].command, 2);
    EXPECT_EQ(packets[1].argument, 2);
    unit.With([](sim::State& s) {
        EXPECT_EQ(s.acks, std::vector<int32_t>{2});
        EXPECT_EQ(s.queue.size(), 1u);
        return 0;
    });
}

TEST_F(Client, AcknowledgementWhoseReplyIsLostIsNotRepeated) {
    unit.With([](sim::State& s) {
        s.queue = {"1", "2", "3", "4"};
        return 0;
    });
    // The unit takes the request, drops the items and the connection breaks before its reply.
    unit.SetFault({sim::FrameFault::CloseAfter, sim::PacketFault::None, 30, 0});
    bool more = false;
    // The client cannot know whether the unit has acted. A repeat would drop two more items that
    // were not read, so the call fails without the packet fall-back.
    EXPECT_FALSE(client->AckQueueData(2, more));
    EXPECT_TRUE(unit.Packets().empty());
    // A reply that is not exactly one byte after status 0 neither.
    unit.With([](sim::State& s) { return (s.data[30] = FromHex("01 01")).size(); });
    // The prepared reply data takes the place of the unit's own handling here: nothing more is
    // dropped, and acks keeps its single entry.
    EXPECT_FALSE(client->AckQueueData(1, more));
    EXPECT_TRUE(unit.Packets().empty());
    unit.With([](sim::State& s) {
        EXPECT_EQ(s.acks, std::vector<int32_t>{2});
        EXPECT_EQ(s.queue.size(), 2u); // dropped once only
        return 0;
    });
}

TEST_F(Client, AcknowledgementWithoutFrameConnectionGoesByPacket) {
    // The request cannot have reached a unit whose frame port is closed.
    sim::SimUnit packetsOnly(false);
    ASSERT_TRUE(packetsOnly.IsListening());
    // These names hide the fixture's unit and client, so everything below concerns the unit
    // without a frame port.
    sim::SimUnit& unit = packetsOnly;
    unit.With([](sim::State& s) {
        s.queue = {"1", "2"};
        return 0;
    });
    CT500_Client client(unit.Address());
    bool more = true;
    ASSERT_TRUE(client.AckQueueData(2, more));
    EXPECT_FALSE(more);
    EXPECT_TRUE(unit.Requests().empty());
    ASSERT_EQ(unit.Packets().size(), 2u);
    EXPECT_EQ(unit.Packets()[1].command, 2);
    EXPECT_EQ(unit.With([](sim::State& s) { return s.queue.size(); }), 0u);
}

TEST_F(Client, FallBacksOfTheCollectionCommands) {
    unit.With([](sim::State& s) {
        s.status[39] = 1;
        s.status[31] = 1;
        return 0;
    });
    // The two calls name their results differently after a fall-back: SetAllDataInterval stays
    // with the COLLECT codes, StopManualCollection hands out the PACKET code.
    EXPECT_EQ(client->SetAllDataInterval(0, {}), T500_COLLECT_OK);
    EXPECT_EQ(client->StopManualCollection({3}), T500_PACKET_OK);
    auto packets = unit.Packets();
    // Three, not four: both commands use the connection to port B, and its hello is sent once.
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].port, kT500PacketPortB);
    EXPECT_EQ(packets[0].command, 0);
    EXPECT_EQ(packets[1].command, 8);
    EXPECT_EQ(packets[1].argument, 1);
    EXPECT_EQ(packets[2].port, kT500PacketPortB);
    EXPECT_EQ(packets[2].command, 3);
    EXPECT_EQ(packets[2].argument, 0);
    // Both ways refused.
    unit.With([](sim::State& s) {
        s.packetError[8] = true;
        s.packetError[3] = true;
        return 0;
    });
    EXPECT_EQ(client->SetAllDataInterval(0, {}), T500_COLLECT_FAILED);
    EXPECT_EQ(client->StopManualCollection({}), T500_PACKET_REFUSED);
}

TEST_F(Client, QueueByPacketCarriesTenMegabytesCheckedByCrc) {
    QByteArray block(10 * 1000 * 1000, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes. Adding i / 4093 moves the pattern on by one every 4093
    // bytes, so a lost piece of 256 bytes would still show.
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 7 + i / 4093) & 0xFF);
    unit.With([&](sim::State& s) {
        s.queue = {block};
        return 0;
    });
    QByteArray data;
    ASSERT_EQ(client->GetQueueDataByPacket(data), T500_PACKET_OK);
    EXPECT_EQ(data, block);
    const auto packets = unit.Packets();
    // A hello and a single request bring the whole block; there is no further request for each
    // piece.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].command, 1);
    EXPECT_EQ(packets[1].argument, 50000000);
}

TEST_F(Client, SendSetupClosesBothPacketConnections) {
    // Status 1 makes StopManualCollection go by packet to port B, so that together with the queue
    // read both packet connections are open.
    unit.With([](sim::State& s) { return s.status[31] = 1; });
    ASSERT_EQ(client->GetQueueDataByPacket(*std::make_unique<QByteArray>()), T500_PACKET_OK);
    ASSERT_EQ(client->StopManualCollection({}), T500_PACKET_OK);
    unit.With([](sim::State& s) { return s.status[6] = 4; });
    int32_t status = 0;
    // The packet connections are closed even though the unit answers the setup with status 4.
    EXPECT_FALSE(client->SendSetup("setup", status));
    EXPECT_EQ(status, 4);
    EXPECT_TRUE(unit.WaitClosedByPeer(2));
    EXPECT_TRUE(client->IsConnected()); // the frame connection stays
    // The next packet opens again with a hello.
    unit.ClearLog();
    ASSERT_EQ(client->GetQueueDataByPacket(*std::make_unique<QByteArray>()), T500_PACKET_OK);
    EXPECT_EQ(unit.Packets().front().command, 0);
}

TEST_F(Client, DropInTheMiddleOfAReplyDisconnectsAndTheNextRequestConnects) {
    unit.SetFault({sim::FrameFault::CloseAfter, sim::PacketFault::None, 0, 22});
    int32_t status = 0;
    QByteArray reply;
    // The request is not quietly sent again: it fails, and only the next call connects, as the two
    // accepted connections show.
    EXPECT_EQ(client->Request(0, {}, status, reply), T500_CLIENT_SOCKET);
    EXPECT_FALSE(client->IsConnected());
    EXPECT_TRUE(unit.WaitClosedByPeer(1));
    EXPECT_TRUE(client->Ping());
    EXPECT_EQ(unit.With([](sim::State& s) { return s.accepted; }), 2);
}

TEST_F(Client, FrameFaultsOfTheReplyPassThrough) {
    struct Case {
        sim::FrameFault fault;
        int param;
        int result;
    } cases[] = {
        {sim::FrameFault::WrongTag, 3, T500_CLIENT_TAG},
        {sim::FrameFault::FlipBit, 0, T500_CLIENT_CHECKSUM},
        {sim::FrameFault::CloseAfter, 10, T500_CLIENT_SOCKET},
    };
    // Each fault ends the connection, also the wrong tag and the flipped bit, where the socket
    // itself still works. The Ping shows that the fault is over and that a new connection is made.
    for (const Case& c : cases) {
        unit.SetFault({c.fault, sim::PacketFault::None, 0, c.param});
        int32_t status = 0;
        QByteArray reply;
        EXPECT_EQ(client->Request(0, {}, status, reply), c.result);
        EXPECT_FALSE(client->IsConnected());
        EXPECT_TRUE(client->Ping());
    }
}

TEST_F(Client, WriteFromALocalFileThatCannotBeReadSendsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(client->WriteUnitFile(QStringLiteral("C:\\a"), dir.filePath(QStringLiteral("missing"))));
    // A folder exists but cannot be opened as a file, so it must fail like the missing one.
    EXPECT_FALSE(client->WriteUnitFile(QStringLiteral("C:\\a"), dir.path())); // a folder
    EXPECT_TRUE(unit.Requests().empty());
    QFile file(dir.filePath(QStringLiteral("real.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the text holds a zero byte: a, CR, LF, b, zero and c make 6. The
    // file is opened without text translation, so CR LF reaches the unit unchanged.
    file.write(QByteArray("a\r\nb\0c", 6));
    file.close();
    ASSERT_TRUE(client->WriteUnitFile(QStringLiteral("C:\\a"), file.fileName()));
    EXPECT_EQ(unit.GetFile(QStringLiteral("C:\\A")).value(), QByteArray("a\r\nb\0c", 6));
}

TEST_F(Client, NoConnectionGivesSixAndOnlyPacketFallBacksTry) {
    CT500_Client nowhere(QStringLiteral("127.0.0.1"), 1);
    int32_t status = 0;
    QByteArray reply;
    EXPECT_EQ(nowhere.Request(0, {}, status, reply), T500_CLIENT_NO_CONNECTION);
    EXPECT_EQ(status, 2);
    bool more = false;
    EXPECT_FALSE(nowhere.AckQueueData(1, more));
    EXPECT_FALSE(nowhere.IsConnected());
}

TEST_F(Client, TwoThreadsNeverOverlapTheirRequests) {
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    auto work = [&] {
        while (!stop) {
            int32_t v = 0;
            if (!client->Ping() || !client->GetConfigVersion(v))
                ++failures;
        }
    };
    // Both threads use the one client, and the unit notes in overlap when one request comes into
    // another.
    std::thread a(work), b(work);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(unit.With([](sim::State& s) { return s.overlap; }));
    // Without a fair number of requests the missing overlap would prove nothing.
    EXPECT_GT(unit.Requests().size(), 10u);
}

TEST(ClientProcess, UnitInAProcessOfItsOwn) {
    QProcess unit;
    // The two arguments become the unit's queue items, and the first line the process prints is
    // its address.
    unit.start(QStringLiteral(ORVEX_T500_UNIT_PROBE), {QStringLiteral("first"), QStringLiteral("second")});
    ASSERT_TRUE(unit.waitForStarted());
    ASSERT_TRUE(unit.waitForReadyRead(5000));
    const QString address = QString::fromLatin1(unit.readLine().trimmed());
    ASSERT_FALSE(address.isEmpty());
    {
        // The inner block ends the client before the process is told to stop.
        CT500_Client client(address);
        QByteArray data;
        int32_t status = -1;
        int result = -1;
        ASSERT_TRUE(client.GetQueueData(data, 10, status, result));
        EXPECT_EQ(data, "firstsecond");
        bool more = false;
        ASSERT_TRUE(client.AckQueueData(1, more));
        EXPECT_TRUE(more);
        uint64_t size = 0;
        ASSERT_TRUE(client.GetQueueSize(size));
        // "first" has been acknowledged and is gone; "second" has 6 bytes.
        EXPECT_EQ(size, 6u);
        QList<QByteArray> lines;
        ASSERT_TRUE(client.ReadLogs(lines));
        EXPECT_EQ(lines, QList<QByteArray>{"probe\n"});
    }
    // Closing its standard input is the sign for the process to end; exit code 0 then shows that
    // it ended in good order.
    unit.closeWriteChannel();
    EXPECT_TRUE(unit.waitForFinished(5000));
    EXPECT_EQ(unit.exitCode(), 0);
}
