// The current values of a T516 unit against the simulated unit: the states and values written
// to the cells of a real file every refresh period, the requests made, the reconnection and the
// stop.
#include "online/UnitSupport.h"
#include "support/ScopedCfgIni.h"
#include "support/TestSupport.h"

#include "core/BlobList.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "database/DbRecords.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "online/units/OnlineUnitTypes.h"
#include "platform/PrivateProfile.h"
#include "support/FreshProgramLog.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace unittest;

namespace {

const QString kT516CurrentValuesGuid = QStringLiteral("0A1B2C3D-0000-0000-0000-000000000001");

QByteArray T516CurrentValuesF64(double v) {
    QByteArray bytes(8, '\0');
    qToLittleEndian<double>(v, bytes.data());
    return bytes;
}

QByteArray F32s(std::initializer_list<float> values) {
    QByteArray bytes;
    for (float v : values) {
        char b[4];
        qToLittleEndian<float>(v, b);
        bytes.append(b, 4);
    }
    return bytes;
}

// A value block with the element count and a speed in Hz.
QByteArray T516CurrentValuesResult(uint32_t status, const QByteArray& data, int32_t count = 1, double speedHz = 0) {
    QByteArray block = ValueBlock(int32_t(status), data);
    qToLittleEndian<int32_t>(count, block.data() + 4 + 53);
    qToLittleEndian<double>(speedHz, block.data() + 4 + 41);
    qToLittleEndian<int32_t>(13, block.data() + 4 + 49);
    return block;
}

struct Seen {
    int32_t state = -1;
    QString text;
    std::vector<uint8_t> header; // the record header
    std::vector<uint8_t> data;   // the items, or a static cell's value record
};

Seen StateOf(const CDataCell* cell) {
    Seen seen;
    CellCurrentValue copy;
    if (cell->GetMeasureNowState(copy)) {
        seen.state = copy.Status;
        seen.text = copy.Text;
        std::vector<std::vector<uint8_t>> pieces;
        if (!copy.Data.empty() && ParseBlobList(copy.Data.data(), copy.Data.size(), pieces) &&
            pieces.size() == 2) {
            seen.header = pieces[0];
            seen.data = pieces[1];
        }
        CDataCell::ReleaseCurrentValueCopy(copy);
    }
    return seen;
}

bool T516CurrentValuesWaitFor(const std::function<bool()>& done, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

template <typename T> T Peek(const std::vector<uint8_t>& bytes, size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// A unit registered in the file with cells of its point; the refresh period is 200 ms.
class T516Current : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Online"),
                                                        QStringLiteral("OnlineRefreshMsec"),
                                                        QStringLiteral("200"), GetCfgIniPath()));
        ASSERT_EQ(g_UserGlobalSettings.GetOnlineRefreshMsec(), 200);
        RegisterOnlineUnitTypes();
        m_File.point->SetOnlineInstrumentGuid(kT516CurrentValuesGuid);
        ASSERT_TRUE(m_File.point->InsertIntoDb());
    }
    void TearDown() override {
        if (m_Unit)
            m_Unit->StopCurrentValuesThread();
        UnitTest::TearDown();
    }
    CDataCell* Cell(int32_t type, const QString& name) {
        CDataCell* cell = AddCell(m_File, type, name);
        cell->SetEnableInOnline(1);
        EXPECT_TRUE(cell->InsertIntoDb());
        m_Ids[name] = cell->GetId();
        return cell;
    }
    // Stores the unit's definition in the file and reopens it.
    void Register(int enable = 1, int type = 1, const QString& typeParams = {}) {
        DefinitionFields f;
        f.netId = sim.Address();
        f.enable = enable;
        f.type = type;
        f.typeParams = typeParams;
        QString definition = Definition(f);
        definition.replace(QLatin1Char('\''), QStringLiteral("''"));
        ASSERT_TRUE(m_File.db->CloseDatabase());
        m_File.db.reset();
        m_File.Tool(QStringLiteral("INSERT INTO Tbl_OnlineUnits(Params) VALUES('%1');").arg(definition));
        Reopen(m_File);
        m_Unit = dynamic_cast<CT516_Unit*>(m_File.db->FindOnlineUnit(kT516CurrentValuesGuid));
        ASSERT_NE(m_Unit, nullptr);
    }
    CDataCell* Find(const QString& name) { return m_File.db->FindCell(m_Ids.at(name)); }
    // The newest results, and the unit lists every measurement that has one.
    void Values(std::map<QByteArray, QByteArray> values) {
        sim.With([&](sim::State& s) {
            s.values = values;
            s.measList.clear();
            for (const auto& [name, block] : values)
                s.measList.push_back(SetupRecord(name.constData()));
            return 0;
        });
    }
    // The names asked for in the requests for newest results.
    QStringList Requested() {
        QStringList names;
        for (const auto& r : sim.Requests())
            if (r.command == 19)
                for (qsizetype o = 0; o + 128 <= r.data.size(); o += 128)
                    names << QString::fromLatin1(r.data.constData() + o);
        names.removeDuplicates();
        return names;
    }

    testsupport::ScopedCfgIni m_KeptCfg;
    std::map<QString, int32_t> m_Ids;
    CT516_Unit* m_Unit = nullptr;
};

TEST_F(T516Current, ADisabledUnitReturnsAtOnceAndTouchesNoCell) {
    Cell(1, QStringLiteral("Overall"));
    Register(0);
    const auto start = std::chrono::steady_clock::now();
    m_Unit->CurrentValuesLoop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(StateOf(Find(QStringLiteral("Overall"))).state, -1);
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(T516Current, StatusWordsAndScalarValuesPublished) {
    for (const char* name : {"Overall", "Bit13", "Icp", "Scalar40", "Missing"})
        Cell(1, QString::fromLatin1(name));
    // Not a scalar cell: a status word without a known bit gives its text and no value.
    Cell(14, QStringLiteral("Other"));
    Cell(7, QStringLiteral("Spectrum"));
    Register();
    Values({{"Overall", T516CurrentValuesResult(0, T516CurrentValuesF64(4.25))},
            {"Bit13", T516CurrentValuesResult(0x2000, T516CurrentValuesF64(1.0))},
            {"Icp", T516CurrentValuesResult(0x20000, T516CurrentValuesF64(3.5))},
            {"Other", T516CurrentValuesResult(0x40, F32s({2.0f, 1.0f}))},
            {"Scalar40", T516CurrentValuesResult(0x40, T516CurrentValuesF64(2.0))},
            {"Spectrum", T516CurrentValuesResult(0, F32s({1, 2, 3}), 3)}});
    // "Missing" has no result and is not listed.
    ASSERT_TRUE(m_Unit->RestartCurrentValuesThread());
    CDataCell* overall = Find(QStringLiteral("Overall"));
    ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return StateOf(overall).state == 5; }));
    // One more cycle, so that every cell had its turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    struct Row {
        const char* name;
        int32_t state;
        const char* text;
        bool value;
        double main;
    };
    const Row rows[] = {
        {"Overall", 5, "", true, 4.25}, {"Bit13", 7, "", false, 0},
        {"Icp", 13, "", true, 3.5},     {"Other", 2, "Status:0x00000040", false, 0},
        {"Scalar40", 2, "", true, 2.0}, {"Missing", 7, "", false, 0},
        {"Spectrum", 6, "", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Seen seen = StateOf(Find(QString::fromLatin1(row.name)));
        EXPECT_EQ(seen.state, row.state);
        EXPECT_EQ(seen.text, QString::fromLatin1(row.text));
        EXPECT_EQ(!seen.data.empty(), row.value);
        if (row.value) {
            // The header, then the value record.
            ASSERT_EQ(seen.data.size(), sizeof(MeasValue));
            const MeasValue v = Peek<MeasValue>(seen.data, 0);
            EXPECT_EQ(v.valueType, 1);
            EXPECT_EQ(v.value1, row.main);
            EXPECT_EQ(v.instrType, 7);
        }
    }
    // The spectrum without a waiter and the name the unit does not list are never asked for.
    const QStringList requested = Requested();
    EXPECT_FALSE(requested.contains(QStringLiteral("Spectrum")));
    EXPECT_FALSE(requested.contains(QStringLiteral("Missing")));
    EXPECT_TRUE(requested.contains(QStringLiteral("Overall")));
}

TEST_F(T516Current, BeforeTheListIsKnownEveryNameIsRequested) {
    Cell(1, QStringLiteral("Overall"));
    Cell(1, QStringLiteral("Unlisted"));
    Register();
    Values({{"Overall", T516CurrentValuesResult(0, T516CurrentValuesF64(1.0))}});
    // The list cannot be read: the names stay unknown.
    sim.With([](sim::State& s) { return s.status[17] = 1; });
    ASSERT_TRUE(m_Unit->RestartCurrentValuesThread());
    ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return Requested().contains(QStringLiteral("Unlisted")); }));
    EXPECT_FALSE(m_Unit->AreNamesRead());
    // Asked for, but the unit had no result for it.
    ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return StateOf(Find(QStringLiteral("Unlisted"))).state == 2; }));
    EXPECT_EQ(StateOf(Find(QStringLiteral("Overall"))).state, 5);
}

TEST_F(T516Current, RecordsOfWaitedForCellsAndPairValues) {
    Cell(7, QStringLiteral("Spectrum"));
    Cell(13, QStringLiteral("Orders"));
    Cell(14, QStringLiteral("AmpPhase"));
    Cell(9, QStringLiteral("Wave"));
    Register();
    // Wave: samples 3, -1, 2 with flag bytes 1, 0, 2.
    QByteArray wave = F32s({3, -1, 2});
    wave.append("\x01\x00\x02", 3);
    // Orders: amplitudes 1, FLT_MAX, 2 and phases 370, 0, FLT_MAX.
    Values({{"Spectrum", T516CurrentValuesResult(0, F32s({1, 4, 2, 90, -90, 400}), 3, 25)},
            {"Orders", T516CurrentValuesResult(0, F32s({1, FLT_MAX, 2, 370, 0, FLT_MAX}), 3, 25)},
            {"AmpPhase", T516CurrentValuesResult(0, F32s({6.5}), 1, 25)},
            {"Wave", T516CurrentValuesResult(0, wave, 3, 25)}});
    ASSERT_TRUE(m_Unit->RestartCurrentValuesThread());
    ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return m_Unit->IsConnected(); }));

    // A waiter registered just as the loop marks the cell as not waited for is woken by that
    // state 6; it registers again.
    std::map<QString, Seen> delivered;
    std::mutex lock;
    std::atomic<int> calls{0};
    for (const char* name : {"Spectrum", "Orders", "Wave"}) {
        const QString key = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        CDataCell* cell = Find(key);
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::atomic<bool> called{false};
            uint64_t id = 0;
            ASSERT_TRUE(cell->AddMeasureNowWaiter(
                [&, cell](uint64_t) {
                    std::lock_guard guard(lock);
                    delivered[key] = StateOf(cell);
                    ++calls;
                    called = true;
                },
                id));
            ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return called.load(); }));
            std::lock_guard guard(lock);
            if (delivered[key].state == 5)
                break;
        }
    }
    // Each waiter is called once: nothing more comes.
    const int before = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(calls.load(), before);
    // A copy: the unit is asked below, and its loop takes this lock while it holds its own.
    std::map<QString, Seen> seen;
    {
        std::lock_guard guard(lock);
        seen = delivered;
    }

    // Spectrum: two values a line, 9-byte items, the angle in 0 … 360.
    const Seen& spec = seen[QStringLiteral("Spectrum")];
    EXPECT_EQ(spec.state, 5);
    ASSERT_EQ(spec.header.size(), sizeof(DynRecordHeader));
    ASSERT_EQ(spec.data.size(), 3u * 9);
    const DynRecordHeader h = Peek<DynRecordHeader>(spec.header, 0);
    EXPECT_EQ(h.ItemCount, 3);
    EXPECT_EQ(h.Max1, 4.f);
    EXPECT_EQ(testsupport::Unpacked(h.RedVal), -1.0);
    EXPECT_EQ(h.Instrument, 7);
    EXPECT_EQ(Peek<float>(spec.data, 4), 90.f);
    EXPECT_EQ(Peek<float>(spec.data, 9 + 4), 270.f);
    EXPECT_EQ(Peek<float>(spec.data, 18 + 4), 40.f);

    // Orders: no item for the missing amplitude; order index 0 as 0.5; a missing phase flagged.
    const Seen& orders = seen[QStringLiteral("Orders")];
    EXPECT_EQ(orders.state, 5);
    ASSERT_EQ(orders.header.size(), sizeof(DynRecordHeader));
    ASSERT_EQ(orders.data.size(), 2u * 21);
    EXPECT_EQ(testsupport::Unpacked(Peek<DynRecordHeader>(orders.header, 0).Speed), 25.0);
    struct Item {
        float amplitude, phase, order;
        uint8_t flags;
    };
    const Item items[] = {{1, 10, 0.5f, 0}, {2, 0, 2, 1}};
    for (size_t i = 0; i < 2; ++i) {
        const size_t o = i * 21;
        EXPECT_EQ(Peek<float>(orders.data, o), items[i].amplitude);
        EXPECT_EQ(Peek<float>(orders.data, o + 4), items[i].phase);
        EXPECT_EQ(Peek<float>(orders.data, o + 16), items[i].order);
        EXPECT_EQ(orders.data[o + 20], items[i].flags);
    }

    // Wave: 5-byte items, flag bit 0 only for a flag byte of 1, the value's minimum and maximum.
    const Seen& w = seen[QStringLiteral("Wave")];
    EXPECT_EQ(w.state, 5);
    ASSERT_EQ(w.header.size(), sizeof(DynRecordHeader));
    ASSERT_EQ(w.data.size(), 3u * 5);
    const DynRecordHeader wh = Peek<DynRecordHeader>(w.header, 0);
    EXPECT_EQ((std::array{wh.Min1, wh.Max1}), (std::array{-1.f, 3.f}));
    EXPECT_EQ((std::array{w.data[4], w.data[9], w.data[14]}), (std::array<uint8_t, 3>{1, 0, 0}));
    EXPECT_EQ(Peek<float>(w.data, 5), -1.f);

    // Amplitude and phase without a phase: the second value kept as DBL_MAX, marked invalid.
    MeasValue v{};
    int32_t state = 0;
    k220::PhysicalUnit unit{};
    ASSERT_TRUE(m_File.db->GetMeasureNowValue(Find(QStringLiteral("AmpPhase")), state, v, unit));
    EXPECT_EQ(state, 5);
    EXPECT_FLOAT_EQ(v.value1, 6.5);
    EXPECT_EQ(v.value2, DBL_MAX);
    EXPECT_NE(v.flags & MEAS_FLAG_INVALID, 0);
}

// The loop wakes a cell's waiters without holding the unit lock: a waiter that has another
// thread ask the unit something is answered at once, for a value as for a state.
TEST_F(T516Current, WaitersAreCalledWithoutTheUnitLock) {
    Cell(7, QStringLiteral("Spectrum"));
    Cell(7, QStringLiteral("Unlisted"));
    Register();
    Values({{"Spectrum", T516CurrentValuesResult(0, F32s({1, 4, 2, 90, -90, 400}), 3, 25)}});
    ASSERT_TRUE(m_Unit->RestartCurrentValuesThread());
    ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return m_Unit->IsConnected(); }));
    for (const char* name : {"Spectrum", "Unlisted"}) {
        SCOPED_TRACE(name);
        CDataCell* cell = Find(QString::fromLatin1(name));
        std::atomic<bool> called{false}, answered{false};
        std::atomic<int32_t> state{-1};
        uint64_t id = 0;
        ASSERT_TRUE(cell->AddMeasureNowWaiter(
            [&, cell](uint64_t) {
                state = StateOf(cell).state;
                std::promise<void> asked;
                std::thread other([&] {
                    m_Unit->IsConnected(); // takes the unit lock
                    asked.set_value();
                });
                answered = asked.get_future().wait_for(std::chrono::seconds(3)) == std::future_status::ready;
                other.join();
                called = true;
            },
            id));
        ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return called.load(); }, 10000));
        EXPECT_TRUE(answered.load()) << "state " << state.load();
    }
}

// A waiter on the cell until the loop publishes a value for it; the state it was woken with.
Seen WaitForRecord(CDataCell* cell) {
    Seen seen;
    for (int attempt = 0; attempt < 5 && seen.state != 5; ++attempt) {
        std::atomic<bool> called{false};
        std::mutex lock;
        uint64_t id = 0;
        EXPECT_TRUE(cell->AddMeasureNowWaiter(
            [&, cell](uint64_t) {
                std::lock_guard guard(lock);
                seen = StateOf(cell);
                called = true;
            },
            id));
        EXPECT_TRUE(T516CurrentValuesWaitFor([&] { return called.load(); }));
        std::lock_guard guard(lock);
    }
    return seen;
}

// A T600 unit runs the loop of its own: its source code in the values, and the orbit of a point
// with two channels.
TEST_F(T516Current, AT600UnitPublishesScalarsAndOrbits) {
    CBranch* xy = AddBranch(*m_File.db, m_File.machine, BRANCH_POINT_2D, QStringLiteral("XY"));
    xy->SetOnlineInstrumentGuid(kT516CurrentValuesGuid);
    std::array<ChannelSensorRec, kChannelSensorCount> block{};
    ASSERT_TRUE(xy->GetChannelSensors(block.data(), false));
    for (uint32_t i = 0; i < 2; ++i) {
        ChannelSensorRec* slot = GetChannelSensorSlot(block.data(), 2 + i);
        ASSERT_NE(slot, nullptr);
        slot->Channel = int32_t(i);
        slot->SensorId = 1;
    }
    ASSERT_TRUE(xy->SetChannelSensors(block.data(), false));
    ASSERT_TRUE(xy->InsertIntoDb());
    Cell(1, QStringLiteral("Overall"));
    CDataCell* orbit = AddCell(m_File, 12, QStringLiteral("Orbit"), xy);
    ASSERT_NE(orbit, nullptr);
    orbit->SetEnableInOnline(1);
    orbit->SetSensorPosition(2, 0);
    orbit->SetSensorPosition(3, 1);
    ASSERT_TRUE(orbit->InsertIntoDb());
    m_Ids[QStringLiteral("Orbit")] = orbit->GetId();
    Register(1, 4);
    ASSERT_NE(dynamic_cast<CT600_Unit*>(m_Unit), nullptr);
    // X 1, -2, 3; Y 0.5, 4, -1; flag bytes 1, 0, 2.
    QByteArray xyData = F32s({1, -2, 3, 0.5f, 4, -1});
    xyData.append("\x01\x00\x02", 3);
    Values({{"Overall", T516CurrentValuesResult(0, T516CurrentValuesF64(2.5))}, {"Orbit", T516CurrentValuesResult(0, xyData, 3, 25)}});
    ASSERT_TRUE(m_Unit->RestartCurrentValuesThread());
    CDataCell* overall = Find(QStringLiteral("Overall"));
    ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return StateOf(overall).state == 5; }));
    MeasValue v{};
    int32_t state = 0;
    k220::PhysicalUnit unit{};
    ASSERT_TRUE(m_File.db->GetMeasureNowValue(overall, state, v, unit));
    EXPECT_EQ(v.value1, 2.5);
    EXPECT_EQ(v.instrType, 10);

    CDataCell* orbitCell = Find(QStringLiteral("Orbit"));
    const Seen seen = WaitForRecord(orbitCell);
    EXPECT_EQ(seen.state, 5);
    ASSERT_EQ(seen.header.size(), sizeof(DynRecordHeader));
    const DynRecordHeader h = Peek<DynRecordHeader>(seen.header, 0);
    EXPECT_EQ(h.ItemCount, 3);
    EXPECT_EQ((std::array{h.Min1, h.Min2, h.Max1, h.Max2}), (std::array{-2.f, -1.f, 3.f, 4.f}));
    EXPECT_EQ(h.Instrument, 10);
    EXPECT_EQ(testsupport::Unpacked(h.RedVal), -1.0);
    EXPECT_EQ(testsupport::Unpacked(h.Speed), orbitCell->MachineSpeedToCellSpeed(25));
    ASSERT_EQ(seen.data.size(), 3u * 9);
    const std::array<float, 3> xs{1, -2, 3}, ys{0.5f, 4, -1};
    const std::array<uint8_t, 3> flags{1, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Peek<float>(seen.data, i * 9), xs[i]);
        EXPECT_EQ(Peek<float>(seen.data, i * 9 + 4), ys[i]);
        EXPECT_EQ(seen.data[i * 9 + 8], flags[i]);
    }
    m_Unit->StopCurrentValuesThread();
    EXPECT_EQ(StateOf(overall).state, 0);
    EXPECT_EQ(StateOf(orbitCell).state, 0);
}

// "Trexo_ShowExtLog" is read once a run: the lines of the loop are looked at in a process of
// their own, with the setting on and the unit's extended log on.
TEST_F(T516Current, TheLoopWritesItsExtendedLogLines) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(platform::WritePrivateProfileString(
        QStringLiteral("Online"), QStringLiteral("Trexo_ShowExtLog"), QStringLiteral("1"), GetCfgIniPath()));
    const QString params = QStringLiteral("<T516TypeParam><ExtLog>1</ExtLog></T516TypeParam>");
    Register(1, 1, params);
    auto disabled = MakeUnit({.typeParams = params, .enable = 0});
    EXPECT_EXIT(
        {
            testsupport::FreshProgramLog();
            const auto text = [] {
                QFile log(GetLogFilePath());
                return log.open(QIODevice::ReadOnly)
                           ? QString::fromUtf16(reinterpret_cast<const char16_t*>(log.readAll().constData()),
                                                log.size() / 2)
                           : QString();
            };
            bool ok = true;
            // Disabled: one line and back.
            disabled->CurrentValuesLoop();
            ok = ok && text().contains(QStringLiteral("Unit Unit A not Enabled"));
            // Enabled, nothing to ask for: connected, then a line for the empty request each cycle.
            ok = ok && m_Unit->RestartCurrentValuesThread();
            ok = ok && T516CurrentValuesWaitFor([&] {
                     return text().contains(QStringLiteral("Unit Unit A connected")) &&
                            text().contains(QStringLiteral(
                                "Unit Unit A err update data items:0; connected:1; socket state:0; time:"));
                 });
            // Unreachable: a connection error line.
            sim.SetFault({.frame = sim::FrameFault::CloseAfter, .command = -1, .param = 0, .times = 1000});
            m_Unit->Disconnect();
            ok = ok && T516CurrentValuesWaitFor([&] { return text().contains(QStringLiteral("Unit Unit A connect err")); });
            m_Unit->StopCurrentValuesThread();
            if (!ok)
                std::fprintf(stderr, "%s\n", qUtf8Printable(text()));
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(T516Current, AnUnreachableUnitAndTheStop) {
    Cell(1, QStringLiteral("Overall"));
    Cell(7, QStringLiteral("Spectrum"));
    Register();
    Values({{"Overall", T516CurrentValuesResult(0, T516CurrentValuesF64(1.0))}, {"Spectrum", T516CurrentValuesResult(0, F32s({1, 2}), 2)}});
    ASSERT_TRUE(m_Unit->RestartCurrentValuesThread());
    CDataCell* overall = Find(QStringLiteral("Overall"));
    CDataCell* spectrum = Find(QStringLiteral("Spectrum"));
    ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return StateOf(overall).state == 5; }));

    // The unit stops answering for a few connection attempts: state 1 on every cell, then a
    // new connection once it answers again.
    sim.SetFault({.frame = sim::FrameFault::CloseAfter, .command = -1, .param = 0, .times = 4});
    m_Unit->Disconnect();
    ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return StateOf(overall).state == 1 && StateOf(spectrum).state == 1; }));
    ASSERT_TRUE(T516CurrentValuesWaitFor([&] { return StateOf(overall).state == 5; }));
    EXPECT_EQ(StateOf(spectrum).state, 6);

    const auto start = std::chrono::steady_clock::now();
    m_Unit->StopCurrentValuesThread();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(StateOf(overall).state, 0);
    EXPECT_EQ(StateOf(spectrum).state, 0);
    EXPECT_FALSE(m_Unit->IsConnected());
}

} // namespace
