// The T516 and T600 unit objects against the simulated unit: model, connection, lock files,
// configuration check, collection slots, item table, files and the extended log.
#include "online/UnitSupport.h"

#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOnline.h"
#include "online/units/OnlineUnitTypes.h"
#include "platform/PrivateProfile.h"
#include "platform/Utf16Le.h"
#include "support/FreshProgramLog.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>

#include <chrono>
#include <thread>

using namespace unittest;

namespace {

const QString kT516UnitCompLock = QStringLiteral("C:\\T516\\data\\lock_comp.btx");
const QString kT516UnitDbLock = QStringLiteral("C:\\T516\\data\\lock_db.btx");

using T516 = UnitTest;

TEST_F(T516, TypeCodesAndTypeParameterDefaults) {
    auto t600 = std::make_unique<CT516_Unit>(Definition({.type = 4}), Db());
    EXPECT_EQ(t600->GetDefinition()->Type, 4);
    auto other = std::make_unique<CT516_Unit>(Definition({.type = 7}), Db());
    EXPECT_EQ(other->GetDefinition()->Type, 1);

    const T516TypeParam* p = other->GetTypeParams();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((std::array{p->MPXEnabled, p->LoopNo, p->RelayNo, p->DataLoggerMode, p->MPXTime, p->MPXTrigTout,
                          p->ExtLog}),
              (std::array{0, 16, 16, 0, 0, 10, 0}));

    // Some keys given: those read, the others at their defaults; the text goes back out.
    auto withParams = std::make_unique<CT516_Unit>(
        Definition({.typeParams = QStringLiteral(
                        "<T516TypeParam><LoopNo>8</LoopNo><ExtLog>1</ExtLog></T516TypeParam>")}),
        Db());
    EXPECT_EQ(withParams->GetLoopCount(), 8);
    EXPECT_EQ(withParams->GetExtLog(), 1);
    EXPECT_EQ(withParams->GetRelayCount(), 16);
    EXPECT_TRUE(withParams->GetDefinitionXml().contains(QStringLiteral("&$&lt##LoopNo&$&gt##8")));
}

TEST_F(T516, TheUnitTableMakesBothClasses) {
    std::unique_ptr<IOnlineUnit> t516(CreateRegisteredOnlineUnit(Definition({.type = 1}), Db()));
    std::unique_ptr<IOnlineUnit> t600(CreateRegisteredOnlineUnit(Definition({.type = 4}), Db()));
    ASSERT_NE(dynamic_cast<CT516_Unit*>(t516.get()), nullptr);
    ASSERT_NE(dynamic_cast<CT600_Unit*>(t600.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CT600_Unit*>(t516.get()), nullptr);
    EXPECT_EQ(t516->GetUnitType(), 1);
    EXPECT_EQ(t600->GetUnitType(), 4);
    EXPECT_EQ(t516->InstrumentCode(), 7);
    EXPECT_EQ(t600->InstrumentCode(), 10);
    EXPECT_TRUE(t516->SupportsUnitCommands());
    auto* a = static_cast<CT516_Unit*>(t516.get());
    auto* b = static_cast<CT516_Unit*>(t600.get());
    EXPECT_TRUE(a->HasOptionalMpx());
    EXPECT_FALSE(a->IsMpxEnabled());
    EXPECT_FALSE(a->Has64Channels());
    EXPECT_FALSE(b->HasOptionalMpx());
    EXPECT_TRUE(b->IsMpxEnabled());
    a->SetMpxEnabled(1);
    EXPECT_TRUE(a->Has64Channels());
}

TEST_F(T516, TypeParameterAccessorsAndSetters) {
    auto unit = MakeUnit();
    unit->SetDataLoggerMode(2);
    unit->SetMpxTime(30);
    unit->SetMpxTrigTimeout(4);
    unit->SetExtLog(1);
    unit->SetMpxEnabled(1);
    EXPECT_EQ((std::array{unit->GetDataLoggerMode(), unit->GetMpxTime(), unit->GetMpxTrigTimeout(),
                          unit->GetExtLog()}),
              (std::array{2, 30, 4, 1}));
    EXPECT_TRUE(unit->IsMpxEnabled());
    // Written into the definition and read back by a new object.
    CT516_Unit again(unit->GetDefinitionXml(), Db());
    EXPECT_EQ(again.GetMpxTime(), 30);
    EXPECT_TRUE(again.IsMpxEnabled());

    // Without type parameters: the defaults, and the setters change nothing.
    class Bare : public CT516_Unit {
    public:
        using CT516_Unit::CT516_Unit;
        void DropParams() { m_pTypeParams.reset(); }
    };
    Bare bare(Definition({}), Db());
    bare.DropParams();
    bare.SetDataLoggerMode(2);
    bare.SetMpxTime(30);
    bare.SetMpxTrigTimeout(4);
    bare.SetExtLog(1);
    bare.SetMpxEnabled(1);
    EXPECT_EQ(
        (std::array{bare.GetLoopCount(), bare.GetRelayCount(), bare.GetDataLoggerMode(), bare.GetMpxTime(),
                    bare.GetMpxTrigTimeout(), bare.GetExtLog(), int(bare.IsMpxEnabled())}),
        (std::array{16, 16, 0, 0, 10, 0, 0}));
    EXPECT_TRUE(bare.BuildTypeParams().isEmpty());
}

TEST_F(T516, IsSameUnitComparesTheDefinitionFields) {
    const DefinitionFields base{.netId = QStringLiteral("10.0.0.1"), .comment = QStringLiteral("c")};
    CT516_Unit a(Definition(base), Db());
    DefinitionFields otherGuid = base;
    otherGuid.guid = QStringLiteral("0A1B2C3D-0000-0000-0000-000000000002");
    CT516_Unit b(Definition(otherGuid), Db());
    EXPECT_TRUE(a.IsSameUnit(&b, false));
    EXPECT_FALSE(a.IsSameUnit(&b, true));
    CT600_Unit t600(Definition(base), Db());
    // Same fields, but a T600 always has its multiplexer on.
    EXPECT_FALSE(a.IsSameUnit(&t600, false));
    a.SetMpxEnabled(1);
    EXPECT_TRUE(a.IsSameUnit(&t600, true));

    struct Row {
        const char* what;
        void (*change)(DefinitionFields&);
    };
    const Row rows[] = {
        {"name", [](DefinitionFields& f) { f.name = QStringLiteral("unit a"); }},
        {"net id", [](DefinitionFields& f) { f.netId = QStringLiteral("10.0.0.2"); }},
        {"comment", [](DefinitionFields& f) { f.comment = QStringLiteral("C"); }},
        {"enabled", [](DefinitionFields& f) { f.enable = 0; }},
    };
    CT516_Unit plain(Definition(base), Db());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DefinitionFields f = base;
        row.change(f);
        CT516_Unit changed(Definition(f), Db());
        EXPECT_FALSE(plain.IsSameUnit(&changed, false));
    }
    IOnlineUnit notAUnit(Definition(base), Db());
    EXPECT_FALSE(plain.IsSameUnit(&notAUnit, false));
}

TEST_F(T516, IsConnectedAnswersNoWhileAConnectWaits) {
    auto unit = MakeUnit();
    sim.SetFault({.frame = sim::FrameFault::Delay, .command = 0, .param = 800});
    std::thread connector([&] { EXPECT_TRUE(unit->Connect()); });
    // Wait until the ping is at the unit, then ask from this thread.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (CountRequests(0) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(CountRequests(0), 1);
    EXPECT_FALSE(unit->IsConnected());
    EXPECT_FALSE(unit->Connect()); // a second connect does not start while one runs
    connector.join();
    EXPECT_TRUE(unit->IsConnected());
}

TEST_F(T516, DeletingAUnitClosesItsConnection) {
    auto unit = MakeUnit();
    ASSERT_TRUE(unit->Connect());
    EXPECT_TRUE(unit->IsConnected());
    unit.reset();
    EXPECT_TRUE(sim.WaitClosedByPeer(1));
}

TEST_F(T516, ConnectInTheCollectorLogsAndReadsTheNames) {
    sim.With([](sim::State& s) {
        for (const char* name : {"Fan DE", "Fan NDE", "Motor"})
            s.measList.push_back(SetupRecord(name));
        return 0;
    });
    SetRunningInCollector(true);
    auto unit = MakeUnit();
    ASSERT_TRUE(unit->Connect());
    EXPECT_EQ(m_Sink.Messages(), (QStringList{QStringLiteral("Unit A - Connecting..."),
                                              QStringLiteral("Unit A - Updating meas list..."),
                                              QStringLiteral("Unit A - Measurement list read(3)...")}));
    bool found = false;
    ASSERT_TRUE(unit->HasMeasurement(QStringLiteral("Fan NDE"), found));
    EXPECT_TRUE(found);
    ASSERT_TRUE(unit->HasMeasurement(QStringLiteral("fan nde"), found));
    EXPECT_FALSE(found);

    // Disconnect forgets the names; the next file operation connects again.
    const int accepted = sim.With([](sim::State& s) { return s.accepted; });
    EXPECT_TRUE(unit->Disconnect());
    EXPECT_FALSE(unit->AreNamesRead());
    found = true;
    EXPECT_FALSE(unit->HasMeasurement(QStringLiteral("Motor"), found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(sim.WaitClosedByPeer(1));
    sim.PutFile(QStringLiteral("C:\\a.txt"), "x");
    EXPECT_TRUE(unit->UnitFileExists(QStringLiteral("C:\\a.txt")));
    EXPECT_GT(sim.With([](sim::State& s) { return s.accepted; }), accepted);
}

TEST_F(T516, AListThatCannotBeReadStillConnects) {
    sim.With([](sim::State& s) { return s.status[17] = 6; });
    auto unit = MakeUnit();
    EXPECT_TRUE(unit->Connect());
    EXPECT_FALSE(unit->AreNamesRead());
    bool found = false;
    EXPECT_FALSE(unit->HasMeasurement(QStringLiteral("x"), found));

    // An unreachable unit: no connection, the state disconnected.
    sim::SimUnit closed(false);
    auto lost = MakeUnit({.netId = closed.Address()});
    EXPECT_FALSE(lost->Connect());
    EXPECT_FALSE(lost->IsConnected());
    lost->UpdateConnectionState();
    EXPECT_EQ(lost->GetConnectionState(), OnlineConnectionState::Disconnected);
    unit->UpdateConnectionState();
    EXPECT_EQ(unit->GetConnectionState(), OnlineConnectionState::Connected);
}

TEST_F(T516, ReadLocksByWhatTheUnitHolds) {
    struct Row {
        const char* what;
        std::optional<QByteArray> comp, db;
        bool result;
        const char16_t *compText, *dbText;
    };
    const Row rows[] = {
        {"both", platform::ToUtf16Le(u"PC-7"), platform::ToUtf16Le(u"Plant"), true, u"PC-7", u"Plant"},
        {"database lock missing", platform::ToUtf16Le(u"PC-7"), std::nullopt, true, u"PC-7", u""},
        {"computer lock empty", QByteArray(), platform::ToUtf16Le(u"Plant"), false, u"", u"Plant"},
        {"odd byte count", QByteArray("A\0B\0C", 5), std::nullopt, true, u"AB", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sim.With([](sim::State& s) { return s.files.clear(), 0; });
        if (row.comp)
            sim.PutFile(kT516UnitCompLock, *row.comp);
        if (row.db)
            sim.PutFile(kT516UnitDbLock, *row.db);
        auto unit = MakeUnit();
        EXPECT_EQ(unit->ReadLocks(), row.result);
        EXPECT_EQ(unit->GetComputerLock(), QString::fromUtf16(row.compText));
        EXPECT_EQ(unit->GetLockDatabase(), QString::fromUtf16(row.dbText));
    }
}

TEST_F(T516, CheckUnitLockNamesTheHolder) {
    const QString host = GetCachedComputerName();
    const QString dbName = Db()->GetDisplayName();
    struct Row {
        const char* what;
        QString comp, db;
        bool result;
        QString message;
    };
    const Row rows[] = {
        {"this computer and database", host, dbName, true, QString()},
        {"no locks", QString(), QString(), true, QString()},
        {"another computer", QStringLiteral("OTHER-PC"), QStringLiteral("Other DB"), false,
         QStringLiteral("Unit is locked by other PC - 'OTHER-PC'")},
        {"another database", host, QStringLiteral("Other DB"), false,
         QString(g_strOnline.Unit_LockedByOtherDB) + QStringLiteral(" - 'Other DB'")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sim.With([](sim::State& s) { return s.files.clear(), 0; });
        if (!row.comp.isEmpty())
            sim.PutFile(kT516UnitCompLock, platform::ToUtf16Le(row.comp));
        if (!row.db.isEmpty())
            sim.PutFile(kT516UnitDbLock, platform::ToUtf16Le(row.db));
        auto unit = MakeUnit();
        QString message;
        EXPECT_EQ(unit->CheckUnitLock(message), row.result);
        EXPECT_EQ(message, row.message);
    }
    sim::SimUnit closed(false);
    auto lost = MakeUnit({.netId = closed.Address()});
    QString message;
    EXPECT_FALSE(lost->CheckUnitLock(message));
    EXPECT_EQ(message, QStringLiteral("Not connected"));
}

TEST_F(T516, LockAndUnlockWriteAndDeleteTheFiles) {
    auto unit = MakeUnit();
    const QString host = GetCachedComputerName();
    ASSERT_TRUE(unit->LockByComputer(host));
    ASSERT_TRUE(unit->LockByDatabase(QStringLiteral("Plant \u00c4")));
    EXPECT_EQ(sim.GetFile(kT516UnitCompLock), platform::ToUtf16Le(host));
    EXPECT_EQ(sim.GetFile(kT516UnitDbLock), QByteArray("P\0l\0a\0n\0t\0 \0\xc4\0", 14));
    ASSERT_TRUE(unit->ReadLocks());
    EXPECT_EQ(unit->GetDatabaseLock(), QStringLiteral("Plant \u00c4"));
    EXPECT_TRUE(unit->UnlockComputer());
    EXPECT_TRUE(unit->RemoveDatabaseLock());
    EXPECT_FALSE(sim.GetFile(kT516UnitCompLock).has_value());
    EXPECT_FALSE(sim.GetFile(kT516UnitDbLock).has_value());
    // Nothing left to delete.
    EXPECT_FALSE(unit->UnlockComputer());
}

TEST_F(T516, CheckConfigVersionByTheUnitsVersion) {
    auto unit = MakeUnit();
    for (auto [version, verdict] : {std::pair{1, -1}, {2, 1}, {3, 0}}) {
        SCOPED_TRACE(version);
        sim.With([v = version](sim::State& s) { return s.configVersion = v; });
        int got = 99;
        EXPECT_TRUE(unit->CheckConfigVersion(got));
        EXPECT_EQ(got, verdict);
    }
    sim.With([](sim::State& s) { return s.status[16] = 1; });
    int got = 99;
    EXPECT_FALSE(unit->CheckConfigVersion(got));
    EXPECT_EQ(got, 2);
}

TEST_F(T516, CollectionSlotsReportByTheClientsResult) {
    using Slot = std::function<bool(CT516_Unit&, QString&)>;
    const std::vector<int32_t> ids{5, 6};
    struct Row {
        const char* what;
        Slot slot;
        int32_t command;
    };
    const Row rows[] = {
        {"start manual", [&](CT516_Unit& u, QString& m) { return u.StartManualCollection(10, m, ids); }, 31},
        {"manual one value", [&](CT516_Unit& u, QString& m) { return u.ManualOneValue(m, ids); }, 43},
        {"all-data interval", [&](CT516_Unit& u, QString& m) { return u.SetAllDataInterval(60, m, ids); },
         39},
        {"stop all data", [&](CT516_Unit& u, QString& m) { return u.StopAllData(m, ids); }, 42},
        {"all-data one value", [&](CT516_Unit& u, QString& m) { return u.AllDataOneValue(m, ids); }, 41},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto unit = MakeUnit();
        for (auto [status, ok, text] : {std::tuple{0, true, QStringLiteral("kept")},
                                        {2, false, QStringLiteral("Old fw version(update is required)")},
                                        {1, false, QString(g_strCommon.Error)}}) {
            sim.With([&, st = status](sim::State& s) { return s.status[row.command] = st; });
            QString message = QStringLiteral("kept");
            EXPECT_EQ(row.slot(*unit, message), ok);
            EXPECT_EQ(message, text);
        }
        sim.With([](sim::State& s) { return s.status.clear(), 0; });
        sim::SimUnit closed(false);
        auto lost = MakeUnit({.netId = closed.Address()});
        QString message;
        EXPECT_FALSE(row.slot(*lost, message));
        EXPECT_EQ(message, QStringLiteral("Not connected"));
    }

    // Stop manual: result 2 (its packet fall-back refused too) leaves the message.
    auto unit = MakeUnit();
    sim.With([](sim::State& s) {
        s.status[31] = 2;
        return s.packetError[3] = true;
    });
    QString message = QStringLiteral("kept");
    EXPECT_FALSE(unit->StopManualCollection(message, ids));
    EXPECT_EQ(message, QStringLiteral("kept"));
    sim::SimUnit closed(false);
    auto lost = MakeUnit({.netId = closed.Address()});
    EXPECT_FALSE(lost->StopManualCollection(message, ids));
    EXPECT_EQ(message, QStringLiteral("Not connected"));
}

TEST_F(T516, UnitCommandsEngineStateAndVersions) {
    auto unit = MakeUnit();
    EXPECT_TRUE(unit->RestartUnit());
    EXPECT_TRUE(unit->ShutdownUnit());
    EXPECT_TRUE(unit->ResetRegulators());
    EXPECT_TRUE(unit->StopMeasEngine());
    EXPECT_EQ(unit->QueryMeasEngineState(), 2);
    EXPECT_TRUE(unit->StartMeasEngine());
    EXPECT_EQ(unit->QueryMeasEngineState(), 1);
    sim.With([](sim::State& s) { return s.status[27] = 1; });
    EXPECT_EQ(unit->QueryMeasEngineState(), 0);
    EXPECT_EQ(sim.With([](sim::State& s) {
        return std::array{s.restarts, s.shutdowns, s.regulatorResets, s.engineStarts, s.engineStops};
    }),
              (std::array{1, 1, 1, 1, 1}));

    sim.With([](sim::State& s) {
        s.versions[QStringLiteral("c:\\t516\\bin\\t516_measengine.exe")] = {3, 1, 20, 7};
        s.versions[QStringLiteral("c:\\t516\\t516_server.exe")] = {2, 0, 5, 1};
        return 0;
    });
    EXPECT_EQ(unit->GetMeasEngineVersionText(), QStringLiteral("v3.1.20.7"));
    std::array<int16_t, 4> server{};
    EXPECT_TRUE(unit->GetServerVersion(server));
    EXPECT_EQ(server, (std::array<int16_t, 4>{2, 0, 5, 1}));

    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 27;
    t.wHour = 16;
    EXPECT_TRUE(unit->SetUnitTime(t));
    EXPECT_EQ(sim.With([](sim::State& s) { return s.clock; }),
              (std::array<uint16_t, 8>{2026, 12, 0, 27, 16, 0, 0, 0}));

    EXPECT_TRUE(unit->RunProgram(QStringLiteral("C:\\T516\\bin\\tool.exe"), QStringLiteral("-x")));
    const auto runs = sim.With([](sim::State& s) { return s.programRuns; });
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].second, QByteArray("-x"));

    sim.With([](sim::State& s) { return s.queue.assign({QByteArray(10, 'a'), QByteArray(5, 'b')}), 0; });
    uint64_t size = 0;
    EXPECT_TRUE(unit->GetQueueSize(size));
    EXPECT_EQ(size, 15u);
}

// An item: its size L, then L - 4 bytes of the given value.
QByteArray UnitItem(uint32_t length, char fill) {
    QByteArray item(4, '\0');
    qToLittleEndian<uint32_t>(length, item.data());
    return item + QByteArray(qsizetype(length) - 4, fill);
}

QByteArray ItemTable(uint32_t count, const QByteArray& items) {
    QByteArray table(12, '\0');
    qToLittleEndian<uint32_t>(8, table.data() + 4);
    qToLittleEndian<uint32_t>(count, table.data() + 8);
    return table + items;
}

TEST_F(T516, ItemTableReadsAreThrottledAndCompleteOnlyWhole) {
    SetTickSource(&TestTick);
    g_Tick = 1000000;
    auto unit = MakeUnit();
    // Three items announced, the second one's size running past the end.
    QByteArray items = UnitItem(33, 'a');
    QByteArray second(4, '\0');
    qToLittleEndian<uint32_t>(40, second.data());
    items += second + QByteArray(6, 'b');
    sim.With([&](sim::State& s) { return s.itemTable = ItemTable(3, items), 0; });
    EXPECT_FALSE(unit->ReadItemTable());
    ASSERT_EQ(unit->GetItems().size(), 3u);
    EXPECT_EQ(unit->GetItems()[0][32], uint8_t('a'));
    EXPECT_EQ(unit->GetItemCount(), 3u);
    EXPECT_EQ(CountRequests(7), 1);
    // Within the refresh time nothing is sent and the outcome repeats.
    g_Tick += 5000;
    EXPECT_FALSE(unit->ReadItemTable());
    EXPECT_EQ(CountRequests(7), 1);
    // After it, the unit is asked again; a whole table completes, longer items cut to 33 bytes.
    sim.With([&](sim::State& s) { return s.itemTable = ItemTable(2, UnitItem(40, 'c') + UnitItem(10, 'd')), 0; });
    g_Tick += 1;
    EXPECT_TRUE(unit->ReadItemTable());
    EXPECT_EQ(CountRequests(7), 2);
    const auto table = unit->GetItems();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0][0], 40);
    EXPECT_EQ(table[0][32], uint8_t('c'));
    EXPECT_EQ(table[1][9], uint8_t('d'));
    EXPECT_EQ(table[1][10], 0);
    g_Tick += 100;
    EXPECT_TRUE(unit->ReadItemTable());
    EXPECT_EQ(CountRequests(7), 2);

    // Short and damaged replies end incomplete.
    struct Row {
        const char* what;
        QByteArray reply;
    };
    const Row rows[] = {
        {"3 bytes", QByteArray(3, '\0')},
        {"header past the end", ItemTable(0, {}).left(10)},
        {"item below 4 bytes", ItemTable(2, UnitItem(4, 'e') + QByteArray("\2\0\0\0\0\0", 6))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sim.With([&](sim::State& s) { return s.itemTable = row.reply, 0; });
        g_Tick += 6000;
        EXPECT_FALSE(unit->ReadItemTable());
    }
}

long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(T516, AnItemCountTheReplyCannotHoldIsRefusedBeforeTheTableGrows) {
    SetTickSource(&TestTick);
    g_Tick = 2000000;
    auto unit = MakeUnit();
    sim.With([&](sim::State& s) { return s.itemTable = ItemTable(0x80000000u, UnitItem(33, 'a')), 0; });
    const long before = MaxRssKb();
    EXPECT_FALSE(unit->ReadItemTable());
    EXPECT_TRUE(unit->GetItems().empty());
    EXPECT_LT(MaxRssKb() - before, 64 * 1024);
}

TEST_F(T516, UnitFilesDownloadReadWriteAndVersions) {
    testsupport::TempFolder local;
    auto unit = MakeUnit();
    sim.PutFile(QStringLiteral("C:\\empty.txt"), QByteArray());
    sim.PutFile(QStringLiteral("C:\\data.bin"), QByteArray("\0\1\2data", 7));
    const QString empty = local.file(QStringLiteral("empty.txt"));
    EXPECT_TRUE(unit->DownloadUnitFile(QStringLiteral("C:\\empty.txt"), empty));
    EXPECT_FALSE(QFile::exists(empty));
    QByteArray data;
    EXPECT_FALSE(unit->ReadUnitFile(QStringLiteral("C:\\empty.txt"), data));

    const QString copy = local.file(QStringLiteral("data.bin"));
    EXPECT_TRUE(unit->DownloadUnitFile(QStringLiteral("C:\\data.bin"), copy));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\0\1\2data", 7));
    EXPECT_FALSE(
        unit->DownloadUnitFile(QStringLiteral("C:\\data.bin"), local.file(QStringLiteral("no/such/x"))));
    EXPECT_FALSE(unit->DownloadUnitFile(QStringLiteral("C:\\missing.bin"), copy));

    EXPECT_TRUE(unit->UploadUnitFile(copy, QStringLiteral("C:\\up.bin")));
    EXPECT_EQ(sim.GetFile(QStringLiteral("C:\\up.bin")), QByteArray("\0\1\2data", 7));
    EXPECT_TRUE(unit->WriteUnitFile(QStringLiteral("C:\\mem.bin"), "abc"));
    EXPECT_TRUE(unit->ReadUnitFile(QStringLiteral("C:\\mem.bin"), data));
    EXPECT_EQ(data, QByteArray("abc"));
    EXPECT_TRUE(unit->UnitFileExists(QStringLiteral("C:\\MEM.bin")));
    EXPECT_FALSE(unit->UnitFileExists(QStringLiteral("C:\\none.bin")));
    EXPECT_FALSE(unit->UploadUnitFile(local.file(QStringLiteral("missing")), QStringLiteral("C:\\up2.bin")));
    EXPECT_FALSE(sim.GetFile(QStringLiteral("C:\\up2.bin")).has_value());

    for (int length : {7, 9}) {
        SCOPED_TRACE(length);
        sim.With([&](sim::State& s) { return s.data[28] = QByteArray(length, '\1'), 0; });
        std::array<int16_t, 4> version{-1, -2, -3, -4};
        EXPECT_FALSE(unit->GetUnitFileVersion(QStringLiteral("C:\\x.exe"), version));
        EXPECT_EQ(version, (std::array<int16_t, 4>{-1, -2, -3, -4}));
    }
    sim.With([&](sim::State& s) { return s.data[28] = QByteArray("\1\0\2\0\3\0\4\0", 8), 0; });
    std::array<int16_t, 4> version{};
    EXPECT_TRUE(unit->GetUnitFileVersion(QStringLiteral("C:\\x.exe"), version));
    EXPECT_EQ(version, (std::array<int16_t, 4>{1, 2, 3, 4}));
}

// "Trexo_ShowExtLog" is read once a run, so each state is looked at in a process of its own.
TEST_F(T516, ExtendedLogNeedsTheSettingAndTheParameter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* on : {"0", "1"}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Online"),
                                                        QStringLiteral("Trexo_ShowExtLog"),
                                                        QString::fromLatin1(on), GetCfgIniPath()));
        const bool setting = on[0] == '1';
        EXPECT_EXIT(
            {
                testsupport::FreshProgramLog();
                bool ok = true;
                for (int extLog : {0, 1}) {
                    CT516_Unit unit(Definition({}), nullptr);
                    unit.SetExtLog(extLog);
                    const QString line = QStringLiteral("ext line %1").arg(extLog);
                    unit.WriteExtLog(line);
                    QFile log(GetLogFilePath());
                    const QString text =
                        log.open(QIODevice::ReadOnly)
                            ? QString::fromUtf16(reinterpret_cast<const char16_t*>(log.readAll().constData()))
                            : QString();
                    ok = ok && text.contains(line) == (setting && extLog == 1);
                }
                std::_Exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST_F(T516, TwoThreadsNeverOverlapRequestsOfOneClient) {
    sim.With([](sim::State& s) { return s.measList.push_back(SetupRecord("M1")), 0; });
    sim.PutFile(kT516UnitCompLock, platform::ToUtf16Le(u"PC"));
    auto unit = MakeUnit();
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::thread worker([&] {
        while (!stop) {
            uint64_t size = 0;
            if (!unit->GetQueueSize(size))
                ++failures;
            int verdict = 0;
            if (!unit->CheckConfigVersion(verdict))
                ++failures;
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (!unit->ReadLocks())
            ++failures;
        unit->IsConnected();
        unit->QueryMeasEngineState();
        bool found = false;
        unit->HasMeasurement(QStringLiteral("M1"), found); // while the worker reads the names again
    }
    stop = true;
    worker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(sim.With([](sim::State& s) { return s.overlap; }));
    EXPECT_GT(sim.Requests().size(), 100u);
}

} // namespace
