// The frame of the copies of analyser measurements into data cells and the static copies: data
// files written by the analyser library and read back into a buffer, values checked in the
// database file after reopening it.
#include "instruments/analysers/copies/CopyFrame.h"
#include "instruments/analysers/copies/PairCopies.h"
#include "instruments/analysers/copies/RatedCopies.h"
#include "instruments/analysers/copies/RecordCopies.h"
#include "instruments/analysers/copies/StaticCopies.h"

#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "analyser/buffers/DataBufferOrder.h"
#include "analyser/buffers/DataBufferScalar.h"
#include "analyser/buffers/DataBufferWave.h"
#include "core/DateTimeText.h"
#include "core/RegionalSettings.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"
#include "tests/instruments/support/CopyFixture.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

using namespace copytest;

namespace {


TEST_F(CopyFrame, StatusGroupsDecideMessageAndWhatIsStored) {
    const QString t0 = FormatFileTimeMs(TicksAt(0));
    // ICP bits come first: 0x14 also holds an overload bit but is reported as ICP. With saving on,
    // an ICP value is stored and its line drops to level 0, yet a missing value (DBL_MAX) is not
    // stored even though the line says SAVED. Of the two speed bits in 0x180 the high one is
    // named. A status outside the groups prints its number, 0x40 as 64.
    const struct {
        const char* name;
        int32_t saveIcp;
        int32_t status;
        double value;
        int level;
        QString text;
        bool stored;
    } cases[] = {
        {"ICP dropped", 0, 0x04, 2.0, 1, QStringLiteral("Copy Static : Err ICP - value %1").arg(t0), false},
        {"ICP saved", 1, 0x04, 2.0, 0, QStringLiteral("Copy Static : ICP - value %1 - SAVED").arg(t0), true},
        {"ICP saved without value", 1, 0x08, DBL_MAX, 0, QStringLiteral("Copy Static : ICP - value %1 - SAVED").arg(t0),
         false},
        {"both speed bits", 0, 0x180, 2.0, 1, QStringLiteral("Copy Static : Err HiSpeed - value %1").arg(t0), false},
        {"low speed", 1, 0x80, 2.0, 1, QStringLiteral("Copy Static : Err LoSpeed - value %1").arg(t0), false},
        {"other", 1, 0x40, 2.0, 1, QStringLiteral("Copy Static : Err BadVal(64) - value %1 - ").arg(t0), false},
        {"overload and ICP", 0, 0x14, 2.0, 1, QStringLiteral("Copy Static : Err ICP - value %1").arg(t0), false},
        {"overload", 1, 0x02, 2.0, 1, QStringLiteral("Copy Static : Err Overload - value %1").arg(t0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedSaveIcp save(c.saveIcp);
        CDataCell* cell = Cell(1, k220::UnitMmPerS);
        const k220::MeasSetup setup = Setup(1, k220::UnitMmPerS);
        // A good entry follows the doubtful one, to show that a rejected entry does not end the
        // copy.
        auto buffer = Buffer(setup, {{0, c.value, 25.0, c.status}, {10, 3.0, 25.0, 0}});
        ASSERT_NE(buffer, nullptr);
        messages.clear();
        EXPECT_EQ(CopyStatic(setup, buffer.get(), cell, 2, messages), 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, c.level);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].cell, cell);
        const std::vector<MeasValue> values = Stored(cell);
        // The good entry is there in every case; the doubtful one adds a second value only where
        // it may be stored.
        ASSERT_EQ(values.size(), c.stored ? 2u : 1u);
        if (c.stored) {
            EXPECT_EQ(values[0].time, TicksAt(0));
            EXPECT_DOUBLE_EQ(values[0].value1, c.value);
            EXPECT_TRUE(HasMeasValueIcpError(values[0]));
        }
        // back() is the good entry whether or not the first was stored, and it must not inherit
        // the ICP mark.
        EXPECT_FALSE(HasMeasValueIcpError(values.back()));
        EXPECT_DOUBLE_EQ(values.back().value1, 3.0);
    }
}

TEST_F(CopyFrame, TimeTextFollowsTheRegionalPattern) {
    CDataCell* cell = Cell(1, k220::UnitMmPerS);
    const k220::MeasSetup setup = Setup(1, k220::UnitMmPerS);
    auto buffer = Buffer(setup, {{0, 1.0, 25.0, 0x01}});
    ASSERT_NE(buffer, nullptr);
    // The provider is global, so it is swapped for this one copy.
    SetRegionalSettingsProvider([] { return LocaleRegionalSettings(QLocale(QLocale::German, QLocale::Germany)); });
    CopyStatic(setup, buffer.get(), cell, 2, messages);
    // Reset before the first assertion, as a failed ASSERT would leave the test with the German
    // pattern still set for the tests after it.
    SetRegionalSettingsProvider({});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Copy Static : Err Overload - value 05.03.2024 14:07:09.250")))
        << messages[0].text.toStdString();
}

TEST_F(CopyFrame, StaticValuesInTheCellsUnitWithSpeedFlagsAndSource) {
    // Stands in for entries that bring no speed of their own.
    point->SetSpeedHz(12.5); // the tree's speed at the cell
    CDataCell* cell = Cell(1, k220::UnitMmPerS);
    const k220::MeasSetup setup = Setup(1, k220::UnitMPerS);
    // Four entries for four rules: a full one with the marker, one with speed 0, one without a
    // value, which is dropped, and one whose values are removed below.
    auto buffer = Buffer(setup, {{0, 0.002, 30.0, 0, true}, {20, 0.004, 0.0}, {40, DBL_MAX, 30.0}, {60, 0.001, 30.0}});
    ASSERT_NE(buffer, nullptr);
    // An entry without values counts as one value of 0.
    buffer->records.entries[3].values.clear();
    EXPECT_EQ(CopyStatic(setup, buffer.get(), cell, 6, messages), 1);
    EXPECT_TRUE(messages.empty());
    const std::vector<MeasValue> values = Stored(cell);
    ASSERT_EQ(values.size(), 3u);
    // The setup measures in m/s and the cell holds mm/s, so 0.002 becomes 2.
    EXPECT_DOUBLE_EQ(values[0].value1, 2.0);
    EXPECT_EQ(values[0].valueType, 1);
    EXPECT_EQ(GetMeasValueInstrType(values[0]), 6);
    EXPECT_DOUBLE_EQ(values[0].speed, 30.0);
    EXPECT_TRUE(GetMeasValueInstrMarker(values[0]));
    EXPECT_EQ(values[0].severity, -1);
    EXPECT_EQ(values[0].secondTime, 0u);
    EXPECT_EQ(values[1].time, TicksAt(20));
    EXPECT_DOUBLE_EQ(values[1].value1, 4.0);
    // The entry's speed was 0, so the 12.5 Hz of the tree is used.
    EXPECT_DOUBLE_EQ(values[1].speed, 12.5);
    EXPECT_FALSE(GetMeasValueInstrMarker(values[1]));
    EXPECT_EQ(values[2].time, TicksAt(60));
    // The 0.001 written to the file must not show up, since the loaded entry's values were cleared
    // before the copy.
    EXPECT_DOUBLE_EQ(values[2].value1, 0.0);

    // Without a tree speed, speed 0 is no speed.
    point->SetSpeedHz(DBL_MAX);
    CDataCell* bare = Cell(1, k220::UnitMmPerS);
    auto second = Buffer(setup, {{0, 0.002, 0.0}});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CopyStatic(setup, second.get(), bare, 2, messages), 1);
    const std::vector<MeasValue> bareValues = Stored(bare);
    ASSERT_EQ(bareValues.size(), 1u);
    // DBL_MAX stands for no speed; a stored 0 would look like a measured standstill.
    EXPECT_EQ(bareValues[0].speed, DBL_MAX);
}

TEST_F(CopyFrame, FailedChecksStoreNothing) {
    CDataCell* wideband = Cell(1, k220::UnitMmPerS);
    CDataCell* spectrum = Cell(7, k220::UnitMmPerS);
    CDataCell* detect = Cell(1, k220::UnitMmPerS);
    // Sets up the detect case below: the cell corresponds to code 2 and its definition asks for 3,
    // which gives "3 - 2" in the text.
    detect->SetDetectType(3); // the analyser's code 2
    const k220::MeasSetup velocity = Setup(1, k220::UnitMmPerS);
    auto buffer = Buffer(velocity, {{0, 1.0}});
    ASSERT_NE(buffer, nullptr);
    using Copy = int (*)(const k220::MeasSetup&, k220::DataBuffer*, CDataCell*, int32_t, TransferMessageList&);
    // Each row breaks one precondition. The expected texts are exact, including the missing space
    // after the colon in the speed line.
    const struct {
        const char* name;
        Copy copy;
        k220::MeasSetup setup;
        bool withBuffer;
        CDataCell* cell;
        QString text;
    } cases[] = {
        {"no cell", CopyStatic, velocity, true, nullptr, QStringLiteral("Copy Static : pcell = NULL")},
        {"no speed cell", CopySpeed, velocity, true, nullptr, QStringLiteral("Copy Speed : pcell = NULL")},
        {"no buffer", CopyStatic, velocity, false, wideband, QStringLiteral("Copy Static : cannot create buffer")},
        {"no temp buffer", CopyTemp, velocity, false, wideband, QStringLiteral("Copy Temp : cannot create buffer")},
        {"kind", CopyStatic, velocity, true, spectrum, QStringLiteral("Copy Static : data type mismatch (1 - 7)")},
        {"speed kind", CopySpeed, velocity, true, spectrum, QStringLiteral("Copy Speed :data type mismatch (1 - 7)")},
        {"unit", CopyStatic, Setup(1, k220::UnitHz), true, wideband,
         QStringLiteral("Copy Static : unit mismatch 'Hz' - 'mm/s'")},
        {"temp unit", CopyTemp, velocity, true, wideband, QStringLiteral("Copy Temp : unit mismatch '°C' - 'mm/s'")},
        {"detect", CopyStatic, Setup(12, k220::UnitMmPerS, 3), true, detect,
         QStringLiteral("Copy Static : different detect types 3 - 2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // A failed check returns 0 with a single line of level 2, unlike a rejected entry, after
        // which the copy still returns 1.
        EXPECT_EQ(c.copy(c.setup, c.withBuffer ? buffer.get() : nullptr, c.cell, 2, messages), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, 2);
        EXPECT_EQ(messages[0].text, c.text);
        // The line carries the cell it was called with, which is null in the first two cases.
        EXPECT_EQ(messages[0].cell, c.cell);
    }
    // A definition without a unit field.
    k220::MeasSetup noUnit = velocity;
    noUnit.body.measurement.params.SetDataType(99);
    messages.clear();
    EXPECT_EQ(CopyStatic(noUnit, buffer.get(), wideband, 2, messages), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy Static : failed to read unit"));
    // Looked at after all cases have run, so a store by any of them into these cells would show.
    for (CDataCell* cell : {wideband, detect})
        EXPECT_TRUE(Stored(cell).empty());

    // An empty buffer succeeds without storing.
    auto empty = Buffer(velocity, {});
    ASSERT_NE(empty, nullptr);
    messages.clear();
    EXPECT_EQ(CopyStatic(velocity, empty.get(), wideband, 2, messages), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CopyFrame, SpeedsAndTemperatures) {
    // machine (tacho) > gear stage x2 > point: the cell's shaft turns twice as fast.
    machine->GetParams()->TachoHere = 1;
    CBranch* stage = plant.AddBranch(machine, BRANCH_GENERAL, QStringLiteral("Gear"));
    stage->SetSpeedFactor(2);
    CBranch* fast = plant.AddPoint(stage, QStringLiteral("Fast"));
    CDataCell* speedCell = Cell(6, k220::UnitRpm, fast);
    const k220::MeasSetup speed = Setup(6, k220::UnitHz);
    // The first entry has a value but no speed and is dropped. The other two carry status bits
    // that the static copy would reject.
    auto buffer = Buffer(speed, {{0, 10.0, DBL_MAX}, {10, 20.0, 20.0, 0x01}, {20, 30.0, 30.0, 0x04}});
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(CopySpeed(speed, buffer.get(), speedCell, 2, messages), 1);
    EXPECT_TRUE(messages.empty()); // no status check
    std::vector<MeasValue> values = Stored(speedCell);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].time, TicksAt(10));
    // 20 Hz are 1200 rpm, and the gear stage doubles them to 2400.
    EXPECT_DOUBLE_EQ(values[0].value1, 20.0 * 60.0 * 2.0);
    // The speed stored with the value goes through the same gear: 20 becomes 40.
    EXPECT_DOUBLE_EQ(values[0].speed, 40.0);
    // Status 0x04 would mark a static value as ICP, but the speed copy takes no notice of it.
    EXPECT_FALSE(HasMeasValueIcpError(values[1]));

    ScopedSaveIcp save(0);
    CDataCell* tempCell = Cell(4, k220::UnitFahrenheit);
    ASSERT_TRUE(k220::UnitsEqual(tempCell->GetUnit(), k220::UnitFahrenheit));
    // The copy takes the measured unit as °C, whatever the setup says.
    const k220::MeasSetup temp = Setup(26, k220::UnitMmPerS); // its unit is not read
    auto temps = Buffer(temp, {{0, 20.0}, {10, 30.0, 25.0, 0x20}});
    ASSERT_NE(temps, nullptr);
    EXPECT_EQ(CopyTemp(temp, temps.get(), tempCell, 2, messages), 1);
    ASSERT_EQ(messages.size(), 1u);
    // Here 0x20 counts as an ICP error. The prefix is "Copy TEMP" for entries, while the failed
    // checks of the same copy write "Copy Temp".
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy TEMP : Err ICP - value %1").arg(FormatFileTimeMs(TicksAt(10))));
    values = Stored(tempCell);
    ASSERT_EQ(values.size(), 1u);
    // 20 °C are 20 x 9 / 5 + 32 = 68 °F.
    EXPECT_NEAR(values[0].value1, 68.0, 1e-9);
}

TEST_F(CopyFrame, SpeedRatiosOfOneReadAreTheCellsOwn) {
    // Two machines in one read, each machine > stage1 (x2) > stage2 (x3) > point, with a point
    // below stage1 and cells directly below the machine; the tacho moves from case to case.
    struct Case {
        const char* name;
        int32_t atMachine;
        int32_t atStage2;
        int32_t atOtherMachine;
    };
    const Case cases[] = {
        {"tacho at the machines", 1, 0, 1},
        {"tacho at the second stage", 0, 1, 0},
        {"tacho at the second stage's input", 0, 2, 1},
        {"tacho at the machine's input", 2, 0, 0},
        {"no tacho", 0, 0, 2},
    };
    // Counts on across the cases, since all machines land in the same plant and need different
    // names.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CDataCell*> cells;
        for (const int32_t tachoAtMachine : {c.atMachine, c.atOtherMachine}) {
            CBranch* m = plant.AddMachine(QStringLiteral("M%1").arg(++made));
            m->SetSpeedFactor(5);
            m->GetParams()->TachoHere = tachoAtMachine;
            CBranch* stage1 = plant.AddBranch(m, BRANCH_GENERAL, QStringLiteral("S1"));
            stage1->SetSpeedFactor(2);
            CBranch* stage2 = plant.AddBranch(stage1, BRANCH_GENERAL, QStringLiteral("S2"));
            stage2->SetSpeedFactor(3);
            // Compares the tacho values, not the machines. Where both machines have the same value
            // the second stage is set in both, as in the second case, where both get a tacho
            // there.
            if (tachoAtMachine == c.atMachine)
                stage2->GetParams()->TachoHere = c.atStage2;
            // Three depths with two cells each, on two machines, make 12 cells: below both stages,
            // below the first stage and at the machine itself.
            for (CBranch* parent : {plant.AddPoint(stage2, QStringLiteral("P2")),
                                    plant.AddPoint(stage1, QStringLiteral("P1")), m})
                for (int k = 0; k < 2; ++k)
                    cells.push_back(Cell(7, k220::UnitMmPerS, parent));
        }
        // Taken before the scope exists, so the reference values are worked out without it.
        std::vector<double> own;
        for (const CDataCell* cell : cells)
            own.push_back(cell->GetSpeedRatioToMachine());
        // The scope lives for the look-ups of one case. The next case changes the tree and opens a
        // new one.
        const CSpeedRatioScope scope;
        // Every cell twice, the machines alternating: each look-up equals the cell's own ratio.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < cells.size(); ++i) {
                // Takes the cells in turn from each half of the list, and each half is one
                // machine. With 12 cells the order is 0, 6, 1, 7 and so on, so successive look-ups
                // always change machine. A ratio kept from the other machine would show up at
                // once.
                const size_t k = (i % 2 == 0 ? i / 2 : cells.size() / 2 + i / 2);
                EXPECT_EQ(CSpeedRatioScope::RatioOf(*cells[k]), own[k]) << k;
            }
    }
}

// A record copy over the frame: one time record per kept entry.
class RecordFrame : public CopyFrame {
protected:
    // Needed because the constructor below suppresses the implicit default one, which the plain
    // tests of this fixture use.
    RecordFrame() = default;
    // Passes a disk size to the base, for tests that must run out of room.
    explicit RecordFrame(const char* diskSize) : CopyFrame(diskSize) {}
    // Copies a buffer into a time cell with the smallest possible store step, so that the tests
    // see the frame alone. before runs ahead of each store with the entry's index, which lets a
    // test look into the file, fill the disk or throw at a chosen entry. Returns -1 when the cell
    // cannot be used, to keep that apart from the frame's own 0 and 1.
    int Run(k220::DataBuffer& buffer, CDataCell* cell, const std::function<void(uint32_t)>& before = {}) {
        auto* timeCell = dynamic_cast<CDataCellTimeType*>(cell);
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        // Lists the records already stored before the copy starts; the frame compares the entries
        // with this list to find duplicates.
        if (!timeCell || !timeCell->GetRecordIndex(index, count, nullptr, 0, DBL_MAX))
            return -1;
        // index stays the owner and passes a plain pointer, valid for the length of the call.
        return RunRecordCopy(buffer, *cell, QStringLiteral("Copy TIME"), index.get(), count, nullptr, 0, 100,
                             messages, [&](uint32_t i, const k220::RecordEntry& entry) {
                                 if (before)
                                     before(i);
                                 const DynSample samples[2] = {};
                                 int32_t id = -1;
                                 // The entry's time comes as two 32-bit halves and is joined into
                                 // one 64-bit number, the high half shifted up first.
                                 timeCell->StoreTimeRecordValues(
                                     id,
                                     (uint64_t(entry.header.recordTime.dwHighDateTime) << 32) |
                                         entry.header.recordTime.dwLowDateTime,
                                     2, 0.1, 25.0, 0, samples, 0.0f, 2, 0.0, 0, 0);
                             });
    }
    // Velocity entries 100 ms apart.
    std::unique_ptr<k220::DataBuffer> EvenBuffer(int count) {
        std::vector<Entry> entries;
        // The spacing of 100 ms is well above the 50 ms within which an entry counts as a
        // duplicate of a stored record.
        for (int i = 0; i < count; ++i)
            entries.push_back({double(i) * 100.0});
        return Buffer(Setup(1, k220::UnitMmPerS), entries);
    }
    // Records a fresh reader of the file finds.
    int StoredRecords(const CDataCell* cell) {
        // Opens the file anew, so what counts is what was really committed and can be read back,
        // not what the cell in memory believes.
        auto db = plant.OpenAgain();
        CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr;
        DynRecordIndexEntry* raw = nullptr;
        uint64_t count = 0;
        // raw is filled by the call and freed here by the caller. -1 marks a failed read, so that
        // it cannot pass for a cell without records.
        if (!again || !db->ReadDynRecordHeaders(again, raw, count, nullptr, 0, 0))
            return -1;
        delete[] raw;
        return int(count);
    }
    int VisibleRecords() {
        // Counts the rows of the whole table, not of one cell, so tests with more than one cell
        // subtract an earlier count. Rows of a transaction still open are not seen.
        return plant.Sql(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(RecordTable())).trimmed().toInt();
    }
    QString RecordTable() {
        // The table's name is looked up in the schema, taking the first one that contains Dyn.
        return plant.Sql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%Dyn%' "
                                        "ORDER BY name LIMIT 1;"))
            .trimmed();
    }
};

TEST_F(RecordFrame, CommitsEveryHundredAttemptsAndWhatItBegan) {
    CDataCell* cell = Cell(9, k220::UnitMmPerS);
    auto buffer = EvenBuffer(250);
    ASSERT_NE(buffer, nullptr);
    ASSERT_FALSE(plant.Db().IsInTransaction());
    std::vector<int> seen;
    ASSERT_EQ(Run(*buffer, cell,
                  [&](uint32_t i) {
                      // The callback comes before the store, so at index 100 exactly 100 entries
                      // have been attempted. Seeing 100 rows there proves that the commit has
                      // already happened.
                      if (i == 100 || i == 200)
                          seen.push_back(VisibleRecords());
                  }),
              1);
    // The last 50 do not fill a group of a hundred; they are covered by the commit at the end,
    // checked by the count of 250 below.
    EXPECT_EQ(seen, std::vector<int>({100, 200}));
    EXPECT_FALSE(plant.Db().IsInTransaction());
    EXPECT_EQ(StoredRecords(cell), 250);

    // Inside a transaction of the caller: committed and reopened, left open.
    CDataCell* outer = Cell(9, k220::UnitMmPerS);
    // Now the caller owns the transaction. The copy still commits at each hundred, but has to open
    // it again and must not end it.
    ASSERT_TRUE(plant.Db().BeginTransaction());
    seen.clear();
    // The 250 rows of the first cell are in the same table and are taken off the later counts.
    const int before = VisibleRecords();
    ASSERT_EQ(Run(*buffer, outer,
                  [&](uint32_t i) {
                      if (i == 100 || i == 200)
                          seen.push_back(VisibleRecords() - before);
                  }),
              1);
    EXPECT_EQ(seen, std::vector<int>({100, 200}));
    EXPECT_TRUE(plant.Db().IsInTransaction());
    // Of 250 records the last 50 still wait in the caller's open transaction, so 200 are visible
    // until the commit below.
    EXPECT_EQ(VisibleRecords() - before, 200);
    ASSERT_TRUE(plant.Db().CommitTransaction());
    EXPECT_EQ(StoredRecords(outer), 250);
}

class RecordFrameDiskFull : public RecordFrame {
protected:
    // The small size lets the filler use up the room quickly.
    RecordFrameDiskFull() : RecordFrame("8m") {}
    void SetUp() override {
        // Checked before the base sets anything up, since without the mounted disk the room could
        // not be limited.
        if (!disk->mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        RecordFrame::SetUp();
    }
    // Removes the filler after the test as well, for a run that stopped before its own removal.
    void TearDown() override { QFile::remove(folder.file(QStringLiteral("filler"))); }
};

// The disk fills before the last store of a copy that holds its own transaction: its commit
// finds no room, so the copy fails with the reason and the file holds none of its records;
// with room again the same copy stores them all.
TEST_F(RecordFrameDiskFull, ACommitWithoutRoomFailsTheCopy) {
    CDataCell* cell = Cell(9, k220::UnitMmPerS);
    // 50 entries stay below the commit at a hundred, so the whole copy is one transaction that
    // stands or falls together.
    auto buffer = EvenBuffer(50);
    ASSERT_NE(buffer, nullptr);
    const QString filler = folder.file(QStringLiteral("filler"));
    EXPECT_EQ(Run(*buffer, cell,
                  [&](uint32_t i) {
                      // Index 49 is the last entry: 49 stores have gone through, and the room is
                      // gone before the last store and the commit.
                      if (i == 49) {
                          // ASSERT returns from the lambda alone, so the copy goes on even if the
                          // filling fails; the checks below then report it.
                          ASSERT_TRUE(testsupport::FillUp(filler));
                      }
                  }),
              0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy TIME : cannot save: disk full"));
    EXPECT_EQ(messages[0].level, 2);
    // Even after the failed commit no transaction may stay open, or the second run would start
    // inside the remains of the first.
    EXPECT_FALSE(plant.Db().IsInTransaction());
    ASSERT_TRUE(QFile::remove(filler));
    // All or nothing: the 49 stores that had succeeded are gone as well.
    EXPECT_EQ(VisibleRecords(), 0);

    messages.clear();
    // The same buffer and cell work again, so the failure left nothing behind that makes the
    // entries look like duplicates.
    EXPECT_EQ(Run(*buffer, cell), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(StoredRecords(cell), 50);
}

TEST_F(RecordFrame, AnExceptionLeavingTheCopyStillCommitsWhatTheGuardBegan) {
    CDataCell* cell = Cell(9, k220::UnitMmPerS);
    const k220::MeasSetup setup = Setup(1, k220::UnitMmPerS);
    auto buffer = Buffer(setup, {{0}, {100}, {200}});
    ASSERT_NE(buffer, nullptr);
    EXPECT_THROW(Run(*buffer, cell,
                     [](uint32_t i) {
                         // Thrown before the third store, when entries 0 and 1 are stored but not
                         // yet committed.
                         if (i == 2)
                             throw std::runtime_error("cut");
                     }),
                 std::runtime_error);
    // The transaction must be closed while the exception passes through. It ends in a commit and
    // not in a rollback, so the two finished records stay.
    EXPECT_FALSE(plant.Db().IsInTransaction());
    EXPECT_EQ(StoredRecords(cell), 2);
}

TEST_F(RecordFrame, DuplicatesStatusesAndEmptyBuffers) {
    ScopedSaveIcp save(0);
    CDataCell* cell = Cell(9, k220::UnitMmPerS);
    const k220::MeasSetup setup = Setup(1, k220::UnitMmPerS);
    auto first = Buffer(setup, {{0}, {40}});
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(Run(*first, cell), 1);
    // Entries are compared with the records that were stored before the run, not with each other,
    // so 0 and 40 both stay.
    EXPECT_EQ(StoredRecords(cell), 2); // 40 ms apart in one buffer
    // 40 ms from a stored record, 50 ms exactly, 60 ms; and one with a status.
    auto second = Buffer(setup, {{80}, {90}, {100}, {500, 1.0, 25.0, 0x100}});
    ASSERT_NE(second, nullptr);
    messages.clear();
    ASSERT_EQ(Run(*second, cell), 1);
    EXPECT_EQ(StoredRecords(cell), 3);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy TIME : Err HiSpeed - value %1").arg(FormatFileTimeMs(TicksAt(500))));

    // No entries: 1, and the transaction the guard began is closed.
    auto empty = Buffer(setup, {});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Run(*empty, cell), 1);
    EXPECT_FALSE(plant.Db().IsInTransaction());
    // Once more inside a transaction of the caller, which an empty copy has to leave open.
    ASSERT_TRUE(plant.Db().BeginTransaction());
    EXPECT_EQ(Run(*empty, cell), 1);
    EXPECT_TRUE(plant.Db().IsInTransaction());
    ASSERT_TRUE(plant.Db().CommitTransaction());
}

// Each line as the store takes it, one at a time: the amplitude and the phase through
// ClampToFloat, a phase outside [0, 360) folded first.
std::vector<PhaseSample> LinesOneByOne(const std::vector<double>& amplitudes, const double* phases) {
    std::vector<PhaseSample> lines;
    for (size_t l = 0; l < amplitudes.size(); ++l) {
        // Without a phase array each line gets phase 0.
        const double p = phases ? phases[l] : 0.0;
        // NaN fails both comparisons and so takes the folding path too.
        const double folded = p >= 0.0 && p < 360.0 ? p : NormalizeAngle360(p);
        lines.push_back(PhaseSample{ClampToFloat(amplitudes[l]), ClampToFloat(folded), 0});
    }
    return lines;
}

TEST(CopyFrameCodes, SpectrumLinesTwoAtATimeGiveTheVeryBytesOfOneAtATime) {
    // The values sit on both sides of each decision: zeros of either sign, numbers too small for a
    // normal float, the float limits and their next neighbours, infinities, NaN of either sign,
    // and angles just inside, on and outside the turn.
    const double values[] = {0.5,
                             -0.0,
                             0.0,
                             1e-40,
                             -1e-40,
                             double(FLT_MIN),
                             std::nextafter(double(FLT_MIN), 0.0),
                             -double(FLT_MIN),
                             double(FLT_MAX),
                             std::nextafter(double(FLT_MAX), DBL_MAX),
                             1e39,
                             -1e39,
                             DBL_MAX,
                             -DBL_MAX,
                             INFINITY,
                             -INFINITY,
                             NAN,
                             -NAN,
                             359.99999999999994,
                             360.0,
                             -30.0,
                             720.5,
                             1.0000000000000002,
                             123.456789012345};
    const size_t kinds = std::size(values);
    // Every length up to a few pairs and a long one with an odd tail; each value in both lanes,
    // as amplitude and as phase, beside every other.
    for (const size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(7), 3 * kinds + 1}) {
        for (size_t shift = 0; shift < kinds; ++shift) {
            // Three columns of n lines: amplitudes, phases of every kind, and phases that already
            // lie within one turn.
            std::vector<double> amplitudes(n), phases(n), inTurn(n);
            for (size_t l = 0; l < n; ++l) {
                amplitudes[l] = values[(l + shift) % kinds];
                // There are 24 values, and neither 7 nor 5 shares a factor with 24, so any 24
                // successive lines still go through all of them. The different steps pair a line's
                // amplitude with changing phases, and shift moves each value through the even and
                // odd places.
                phases[l] = values[(l * 7 + shift) % kinds];
                inTurn[l] = std::fabs(values[(l * 5 + shift) % kinds]);
                // Written as a negated comparison so that NaN is replaced too, along with infinity
                // and the large values. This column is the case in which no phase needs folding.
                if (!(inTurn[l] < 360.0))
                    inTurn[l] = 42.25;
            }
            // The null column stands for a call without phases.
            for (const std::vector<double>* column :
                 {&phases, &inTurn, static_cast<std::vector<double>*>(nullptr)}) {
                SCOPED_TRACE(testing::Message() << n << " " << shift << " " << (column ? column->size() : 0));
                const double* p = column ? column->data() : nullptr;
                const std::vector<PhaseSample> expected = LinesOneByOne(amplitudes, p);
                // One record more than needed, so that there is memory of the test's own behind
                // the last line to look at.
                std::vector<PhaseSample> got(n + 1);
                // The pattern also shows a byte within a line that was not written: the comparison
                // below covers whole records, flag included.
                std::memset(got.data(), 0xA5, got.size() * sizeof(PhaseSample));
                PhaseSamplesAsMeasured(got.data(), amplitudes.data(), p, uint32_t(n));
                // Bytes and not values, since equality would let -0.0 pass for 0.0.
                EXPECT_EQ(std::memcmp(got.data(), expected.data(), n * sizeof(PhaseSample)), 0);
                // Nothing past the last line is written.
                const auto* after = reinterpret_cast<const unsigned char*>(got.data() + n);
                for (size_t b = 0; b < sizeof(PhaseSample); ++b)
                    EXPECT_EQ(after[b], 0xA5);
            }
        }
    }
}

TEST(CopyFrameCodes, OctaveRangesNamesAndFloats) {
    // The codes do not follow the order of the indexes: 1 and 2 are swapped, and 3 to 5 run
    // backwards from 4 to 2. An unknown code answers false but still sets the index to 1.
    const struct {
        int32_t code;
        int32_t index;
        bool known;
    } ranges[] = {{1, 1, true}, {2, 0, true}, {3, 4, true}, {4, 3, true}, {5, 2, true}, {6, 5, true},
                  {7, 6, true}, {8, 7, true}, {9, 8, true}, {0, 1, false}, {10, 1, false}, {-3, 1, false}};
    for (const auto& r : ranges) {
        // -7 occurs in no row, so an index that was not written would be noticed.
        int32_t index = -7;
        EXPECT_EQ(MapOctaveRangeCode(r.code, index), r.known) << r.code;
        EXPECT_EQ(index, r.index) << r.code;
    }

    const QStringList names{QStringLiteral("Pump"), QStringLiteral("Fan")};
    EXPECT_TRUE(NameListContains(QStringLiteral("Fan"), names));
    // Names match as a whole and by case: neither fan nor the beginning Fa is found.
    EXPECT_FALSE(NameListContains(QStringLiteral("fan"), names));
    EXPECT_FALSE(NameListContains(QStringLiteral("Fa"), names));
    EXPECT_FALSE(NameListContains(QStringLiteral("Fan"), {}));

    // Beyond the float range the value stops at FLT_MAX with its sign kept. Below FLT_MIN it
    // becomes 0, even for its next smaller double, and NaN becomes 0 as well.
    const struct {
        double in;
        float out;
    } floats[] = {{1e-40, 0.0f},       {-1e-40, 0.0f},     {0.0, 0.0f},        {-1e39, -FLT_MAX},
                  {1e39, FLT_MAX},     {NAN, 0.0f},        {1.5, 1.5f},        {double(FLT_MIN), FLT_MIN},
                  {double(FLT_MAX), FLT_MAX}, {-2.25, -2.25f}, {-0.0, 0.0f},      {INFINITY, FLT_MAX},
                  {-INFINITY, -FLT_MAX}, {-NAN, 0.0f},  {std::nextafter(double(FLT_MIN), 0.0), 0.0f},
                  {-double(FLT_MIN), -FLT_MIN}, {std::nextafter(double(FLT_MAX), DBL_MAX), FLT_MAX}};
    for (const auto& f : floats) {
        // The very bits: a zero keeps no sign.
        const float got = ClampToFloat(f.in);
        EXPECT_EQ(std::memcmp(&got, &f.out, sizeof got), 0) << f.in << " " << got;
    }

    // The inline fold of a stored phase gives the full fold's very bits, inside [0, 360) and out.
    const double angles[] = {0.0,   -0.0,   1e-300, 30.0,   std::nextafter(360.0, 0.0), 360.0, 400.0, 720.0,
                             -30.0, -1e-20, -360.0, -720.5, 1e300,  -1e300, DBL_MAX,    -DBL_MAX, NAN,
                             INFINITY, -INFINITY};
    for (const double a : angles) {
        const double folded = NormalizeAngle360(a), reference = FoldAngleInto360(a);
        // Compared by bits, because two NaN results would never be equal by value and two zeros of
        // different sign would.
        EXPECT_EQ(std::memcmp(&folded, &reference, sizeof folded), 0) << a << " " << folded << " " << reference;
    }

    k220::MeasDefinition spectrum = k220::DefaultSpectrumDefinition();
    k220::WindowDefinition window;
    // Reads the whole window entry so that the loop changes only its code and writes the rest back
    // unchanged.
    ASSERT_TRUE(k220::GetSetupWindow(spectrum, window));
    // The layout of type 4 tells where the window lies in the definition.
    const k220::MeasDefinitionLayout* layout = k220::GetMeasDefinitionLayout(4);
    ASSERT_NE(layout, nullptr);
    const int32_t windows[][2] = {{0, 2}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {-1, 0}};
    for (const auto& w : windows) {
        window.code = w[0];
        spectrum.Set(layout->window.offset, window);
        EXPECT_EQ(MapWindowCode(spectrum), w[1]) << w[0];
    }
    // A definition without a window gives 1, while an unknown code in an existing window gives 0.
    EXPECT_EQ(MapWindowCode(k220::DefaultMeasDefinition()), 1); // no window
}

} // namespace

namespace {


} // namespace

namespace {

TEST_F(RecordCopies, SpectraWithOneOrThreeValuesALine) {
    ScopedSaveIcp save(1);
    CDataCell* cell = Cell(7, k220::UnitMmPerS);
    const k220::MeasSetup setup = Spectrum(k220::UnitMmPerS, 4, 400.0f); // 100 Hz a line
    // Has three full value arrays beside the phases, so each line is stored with three amplitudes.
    Signal three{0, 25.0, {1, 2, 3, 4}, {10, 20, 30, -30}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    three.status = 0x04;
    // The last array has two values for four lines, so the record has to fall back to one
    // amplitude a line.
    Signal shortA{100, 25.0, {1, 2, 3, 4}, {10, 20, 30, 40}, {5, 6, 7, 8}, {9, 10}};
    Signal noPhases{200, 0.0, {1, 2, 3, 4}, {10, 20, 30, 40}};
    auto buffer = Signals(setup, {three, shortA, noPhases});
    ASSERT_NE(buffer, nullptr);
    // The third entry's block holds the amplitudes alone.
    buffer->records.entries[2].header.dataLength = 8 * 4;
    EXPECT_EQ(CopySpec(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 0); // the ICP note

    // The three records are read once in each layout, as they do not all have the same one. Each
    // is then checked in the layout it was stored in: the first as triples, the other two as
    // single lines.
    const auto triples = Records<SpecTripleSample>(cell);
    const auto lines = Records<PhaseSample>(cell);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(triples.size(), 3u);
    // Value A, value B and the amplitude in their byte places.
    const std::vector<SpecTripleSample>& t = triples[0].second;
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1].amplitude, 10.0f);
    EXPECT_EQ(t[1].amplitude2, 6.0f);
    EXPECT_EQ(t[1].amplitude3, 2.0f);
    EXPECT_EQ(t[1].phase, 20.0f);
    // The measured -30 degrees are stored as 330.
    EXPECT_EQ(t[3].phase, 330.0f);
    const DynRecordHeader& h = triples[0].first;
    EXPECT_EQ(h.Time, TicksAt(0));
    EXPECT_DOUBLE_EQ(h.DataStep, 100.0);
    EXPECT_DOUBLE_EQ(h.Speed, 25.0);
    // The status 0x04 was let through by the saving option and leaves its mark in the record. The
    // second record, without a status, has 0 here.
    EXPECT_EQ(h.Flags[0], 1); // ICP
    EXPECT_EQ(h.FFTWindow, MapWindowCode(setup.body.measurement.params));
    EXPECT_EQ(h.Instrument, 2);

    ASSERT_EQ(lines[1].second.size(), 4u); // array A too short: one value a line
    EXPECT_EQ(lines[1].second[2].amplitude, 3.0f);
    EXPECT_EQ(lines[1].second[2].phase, 30.0f);
    EXPECT_EQ(lines[1].first.Flags[0], 0);
    ASSERT_EQ(lines[2].second.size(), 4u);
    // No phases were in the block, so every line has phase 0 and not the 10 to 40 written to the
    // file.
    for (const PhaseSample& line : lines[2].second)
        EXPECT_EQ(line.phase, 0.0f);
    EXPECT_EQ(lines[2].second[3].amplitude, 4.0f);
    EXPECT_EQ(lines[2].first.Speed, DBL_MAX); // no speed, none in the tree
}

TEST_F(RecordCopies, SpectraConvertedLineByLineAndWarnedOnceForOlderData) {
    CDataCell* velocity = Cell(7, k220::UnitMmPerS);
    // Four lines over 100 Hz lie 25 Hz apart.
    const k220::MeasSetup acceleration = Spectrum(k220::UnitMPerS2, 4, 100.0f); // 0, 25, 50, 75 Hz
    Signal newest{10000, 25.0, {1, 1, 1, 1}, {0, 0, 0, 0}};
    newest.phaseFlag = true;
    auto first = Signals(acceleration, {newest});
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(CopySpec(&acceleration, first.get(), velocity, 2, messages, nullptr, 0, 100), 1);
    auto lines = Records<PhaseSample>(velocity);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second[0].amplitude, 0.0f); // 0 Hz cannot be integrated
    EXPECT_EQ(lines[0].second[0].phase, 0.0f);
    // From acceleration to velocity a line is divided by 2 pi f, and m to mm gives the factor
    // 1000: at 25 Hz about 6.37, at 50 Hz half of that. Each line therefore needs its own
    // frequency.
    EXPECT_FLOAT_EQ(lines[0].second[1].amplitude, float(1000.0 / (2 * M_PI * 25.0)));
    // The integration also turns the phase, here from 0 to 90 degrees.
    EXPECT_FLOAT_EQ(lines[0].second[1].phase, 90.0f);
    EXPECT_FLOAT_EQ(lines[0].second[2].amplitude, float(1000.0 / (2 * M_PI * 50.0)));
    // The entry's phase flag ends up in this byte of the header.
    EXPECT_EQ(lines[0].first.Flags[5], 1);

    // Older than the stored record twice, then between two records, then duplicates.
    messages.clear();
    // The stored record is at 10000 ms. The entries at 0 and 30 are older than it, the one at
    // 20000 is newer, and the one at 10030 is within 50 ms and skipped.
    auto second = Signals(acceleration, {{0, 25.0, {1, 1, 1, 1}},
                                         {30, 25.0, {1, 1, 1, 1}},
                                         {20000, 25.0, {1, 1, 1, 1}},
                                         {10030, 25.0, {1, 1, 1, 1}}});
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(CopySpec(&acceleration, second.get(), velocity, 2, messages, nullptr, 0, 100), 1);
    // Two entries are older, but the warning comes once for the copy.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy Spec : intrument data are older than data in tree"));
    lines = Records<PhaseSample>(velocity);
    ASSERT_EQ(lines.size(), 4u); // 30 ms apart both stored; 30 ms from the stored one skipped
    // Records come back in order of time, not of storing: 0, 30, 10000, 20000.
    EXPECT_EQ(lines[1].first.Time, TicksAt(30));
    EXPECT_EQ(lines[3].first.Time, TicksAt(20000));

    // A cell whose unit is undefined keeps the measured amplitudes.
    CDataCell* unitless = Cell(7, k220::UnitNone);
    const k220::MeasSetup velocitySpectrum = Spectrum(k220::UnitMmPerS, 4, 100.0f);
    auto measured = Signals(velocitySpectrum, {{0, 25.0, {1.5, 2.5, 3.5, 4.5}, {0, 10, 20, 30}}});
    ASSERT_NE(measured, nullptr);
    messages.clear();
    ASSERT_EQ(CopySpec(&velocitySpectrum, measured.get(), unitless, 2, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());
    lines = Records<PhaseSample>(unitless);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second[0].amplitude, 1.5f);
    EXPECT_EQ(lines[0].second[3].amplitude, 4.5f);
    EXPECT_EQ(lines[0].second[3].phase, 30.0f);

    // Other units are refused.
    CDataCell* hz = Cell(7, k220::UnitHz);
    messages.clear();
    EXPECT_EQ(CopySpec(&velocitySpectrum, measured.get(), hz, 2, messages, nullptr, 0, 100), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy Spec : unit mismatch 'mm/s' - 'Hz'"));
}

// Lines stored as measured: each amplitude clamped into a float, each phase folded into one turn,
// in records whose phases all lie in the turn and in one whose phases do not.
TEST_F(RecordCopies, SpectraAsMeasuredClampAmplitudesAndFoldPhases) {
    CDataCell* cell = Cell(7, k220::UnitMmPerS);
    const k220::MeasSetup setup = Spectrum(k220::UnitMmPerS, 4, 400.0f);
    // First record: 1e39 stops at FLT_MAX, NaN and 1e-40 become 0, and the phases -30, 360 and 725
    // fold to 330, 0 and 5. In the second all phases lie in the turn already and must come out
    // unchanged, while its amplitudes still need the clamp.
    const struct {
        Signal signal;
        std::vector<PhaseSample> stored;
    } cases[] = {
        {{0, 25.0, {1e39, NAN, 1e-40, 2.5}, {-30, 360, 725, 10}},
         {{FLT_MAX, 330.0f, 0}, {0.0f, 0.0f, 0}, {0.0f, 5.0f, 0}, {2.5f, 10.0f, 0}}},
        {{100, 25.0, {-1e39, -2.5, 0.0, 4.0}, {0, 359.5, 90, 180}},
         {{-FLT_MAX, 0.0f, 0}, {-2.5f, 359.5f, 0}, {0.0f, 90.0f, 0}, {4.0f, 180.0f, 0}}},
    };
    std::vector<Signal> measured;
    for (const auto& c : cases)
        measured.push_back(c.signal);
    // Both records go through one copy, so the folding is decided anew for the second.
    auto buffer = Signals(setup, measured);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(CopySpec(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    const auto lines = Records<PhaseSample>(cell);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t r = 0; r < std::size(cases); ++r) {
        ASSERT_EQ(lines[r].second.size(), cases[r].stored.size()) << r;
        for (size_t l = 0; l < cases[r].stored.size(); ++l) {
            const PhaseSample& got = lines[r].second[l];
            const PhaseSample& want = cases[r].stored[l];
            EXPECT_EQ(got.amplitude, want.amplitude) << r << " " << l;
            EXPECT_EQ(got.phase, want.phase) << r << " " << l;
            EXPECT_EQ(got.flag, want.flag) << r << " " << l;
        }
    }
}

TEST_F(RecordCopies, OrderSpectraScaleStepAndStartBySpeed) {
    CDataCell* orders = Cell(29, k220::UnitMmPerS);
    const k220::MeasSetup setup = Spectrum(k220::UnitMmPerS, 4, 400.0f, 5.0f);
    auto buffer = Signals(setup, {{0, 20.0, {1, 2, 3, 4}, {0, 0, 0, 0}}});
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(CopySpec(&setup, buffer.get(), orders, 2, messages, nullptr, 0, 100), 1);
    const auto lines = Records<PhaseSample>(orders);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].first.Speed, 20.0);
    // The line step of 100 is multiplied by the entry's speed of 20, which gives 2000. The start
    // of 5 below becomes 100 in the same way.
    EXPECT_DOUBLE_EQ(lines[0].first.DataStep, 100.0 * 20.0);
    EXPECT_FLOAT_EQ(lines[0].first.Zoom, 5.0f * 20.0f);
}

TEST_F(RecordCopies, VornicStepFromTheRateAndBadRatesRefused) {
    CDataCell* cell = Cell(15, k220::UnitMmPerS);
    const k220::MeasSetup setup = Vornic(k220::UnitMPerS, 3000.0f);
    auto buffer = Signals(setup, {{0, 25.0, {0.001, 0.002, 0.003}}});
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(CopyVornic(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());
    auto records = Records<DynSample>(cell);
    ASSERT_EQ(records.size(), 1u);
    // The step in ms is 1000 / rate divided in float and then widened, so it is 0.33333334 and not
    // the nearest double to a third. The exact comparison holds only if the order of division and
    // widening is kept.
    EXPECT_EQ(records[0].first.DataStep, double(1000.0f / 3000.0f));
    EXPECT_NEAR(records[0].first.DataStep, 0.33333334, 1e-8);
    ASSERT_EQ(records[0].second.size(), 3u);
    // Converted from m/s to mm/s: 0.003 becomes 3.
    EXPECT_FLOAT_EQ(records[0].second[2].value, 3.0f);
    EXPECT_EQ(records[0].second[2].flag, 0);

    for (float rate : {0.0f, -5.0f, NAN, INFINITY}) {
        SCOPED_TRACE(rate);
        // A new cell for every rate, so that the check for no records is not disturbed by an
        // earlier copy.
        CDataCell* refused = Cell(15, k220::UnitMmPerS);
        const k220::MeasSetup bad = Vornic(k220::UnitMPerS, rate);
        messages.clear();
        EXPECT_EQ(CopyVornic(&bad, buffer.get(), refused, 2, messages, nullptr, 0, 100), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, 2);
        // The rate is checked before anything is stored, because the step between samples is
        // worked out from it.
        EXPECT_EQ(messages[0].text, QStringLiteral("Copy VORNIC : bad sampling rate"));
        EXPECT_TRUE(Records<DynSample>(refused).empty());
    }
    // Without a setup or buffer: 0 and no message.
    messages.clear();
    // The other arguments are good in both calls, so the silent 0 comes from the missing pointer
    // alone. A missing cell is treated differently in the static copies, which write a line.
    EXPECT_EQ(CopyVornic(nullptr, buffer.get(), cell, 2, messages, nullptr, 0, 100), 0);
    EXPECT_EQ(CopyVornic(&setup, nullptr, cell, 2, messages, nullptr, 0, 100), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(RecordCopies, CepstraStoreTheirSamplesAsMeasuredWithoutTheIcpFlag) {
    ScopedSaveIcp save(1);
    // The cell is in m/s² and the setup in mm/s. Units that can be related are accepted, but the
    // samples are then stored without conversion.
    CDataCell* cell = Cell(47, k220::UnitMPerS2);
    k220::MeasSetup setup = Setup(22, k220::UnitMmPerS);
    k220::MeasDefinition& def = setup.body.measurement.params;
    // The place of the line count comes from the layout of type 22.
    def.Set(k220::GetMeasDefinitionLayout(22)->lines.offset, 4);
    def.Set<float>(24, 400.0f);
    Signal entry{0, 25.0, {0.5, 1e-40, -2.0, 1e39}};
    entry.status = 0x04;
    auto buffer = Signals(setup, {entry});
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(CopyCepstrum(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy CEPS : ICP - value %1 - SAVED").arg(FormatFileTimeMs(TicksAt(0))));
    const auto records = Records<DynSample>(cell);
    ASSERT_EQ(records.size(), 1u);
    // The message says SAVED, but unlike a spectrum the cepstrum record carries no ICP flag.
    EXPECT_EQ(records[0].first.Flags[0], 0);
    ASSERT_EQ(records[0].second.size(), 4u);
    // The samples pass the same clamp as spectrum lines: 1e-40 becomes 0 and 1e39 stops at
    // FLT_MAX. The negative value stays.
    const float expected[] = {0.5f, 0.0f, -2.0f, FLT_MAX};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(records[0].second[i].value, expected[i]) << i;
    EXPECT_DOUBLE_EQ(records[0].first.Speed, 25.0);

    // Units that cannot be related are refused.
    CDataCell* hz = Cell(47, k220::UnitHz);
    messages.clear();
    EXPECT_EQ(CopyCepstrum(&setup, buffer.get(), hz, 2, messages, nullptr, 0, 100), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy Ceps : unit mismatch 'mm/s' - 'Hz'"));
    // A wideband cell in the right unit, so the data type alone makes the copy fail.
    CDataCell* spectrum = Cell(1, k220::UnitMmPerS);
    messages.clear();
    EXPECT_EQ(CopyCepstrum(&setup, buffer.get(), spectrum, 2, messages, nullptr, 0, 100), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy Ceps : data type mismatch (22 - 1)"));
}

// An ultrasound cell whose limits are given by the test.
class GivenLimitsUltrasound : public CDataCellUltrasound {
public:
    GivenLimitsUltrasound(I_Db* db, I_TreeItem* parent, LimitThresholdSet limits)
        : CDataCellUltrasound(db, parent), m_limits(std::move(limits)) {}
    // Replaces the usual source of the limits with the set from the constructor and always reports
    // success, so a test can also give a set that does not fit together.
    bool GetLimitThresholds(LimitThresholdSet& out) const override {
        out = m_limits;
        return true;
    }

private:
    LimitThresholdSet m_limits;
};

TEST_F(RecordCopies, UltrasoundLevelsRatedAgainstTheCellsLimits) {
    const auto addCell = [&](const QString& name, LimitThresholdSet limits) {
        // Made by hand, because the cell must be of the test's own class. It then has to be put
        // both into the tree and into the database's cells.
        auto* cell = new GivenLimitsUltrasound(&plant.Db(), point, std::move(limits));
        cell->SetName(name);
        point->InsertChildSorted(cell);
        plant.Db().AddCell(cell);
        return cell;
    };
    // Two limits divide the scale into three ranges, so three severities belong to them.
    CDataCell* rated = addCell(QStringLiteral("US"), {{20.0, 40.0}, {1, 2, 3}});
    // Two severities for two limits do not fit, and the cell is expected to stay unrated.
    CDataCell* mismatched = addCell(QStringLiteral("US-odd"), {{20.0, 40.0}, {1, 2}});
    const k220::MeasSetup setup = Setup(27, k220::UnitNone);
    // The first number is the one rated: 35 lies between the limits and gives 2, 40 reaches the
    // upper limit and already gives 3, and 10 gives 1. The second number tells the records apart
    // when they are read back.
    const double values[][2] = {{35.0, 1.0}, {40.0, 2.0}, {10.0, 3.0}};
    auto buffer = WriteAndOpen(setup, 3, [&](k220::DataBuffer& writer, size_t i, Written& w) {
        auto* levels = dynamic_cast<k220::DataBufferUltrasound*>(&writer);
        // A writer of another kind ends the writing instead of dereferencing null.
        if (!levels)
            return false;
        levels->levels[0] = values[i][0];
        levels->levels[1] = values[i][1];
        w = Written{double(i) * 1000.0, 25.0, 0, false, 1};
        return true;
    });
    ASSERT_NE(buffer, nullptr);
    const auto stored = [&](const CDataCell* cell) {
        std::vector<std::pair<int32_t, double>> out;
        auto db = plant.OpenAgain();
        // The reopened cell does not have the test's limits, so the severity seen here is the one
        // stored by the copy.
        auto* again = db ? dynamic_cast<CDataCellUltrasound*>(db->FindCell(cell->GetId())) : nullptr;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!again || !again->GetRecordIndexByTime(index, count))
            return out;
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t time = 0;
            int32_t severity = 0, samples = 0, instrument = 0;
            double v1 = 0, v2 = 0, speed = 0;
            if (again->ReadUltrasoundRecord(index[i].Id, time, severity, v1, v2, samples, speed, instrument))
                out.emplace_back(severity, v2);
        }
        return out;
    };
    ASSERT_EQ(CopyUltrasound(&setup, buffer.get(), rated, 2, messages, nullptr, 0, 100), 1);
    EXPECT_EQ(stored(rated), (std::vector<std::pair<int32_t, double>>{{2, 1.0}, {3, 2.0}, {1, 3.0}}));
    ASSERT_EQ(CopyUltrasound(&setup, buffer.get(), mismatched, 2, messages, nullptr, 0, 100), 1);
    // -1 stands for no rating. The levels are stored all the same, and no message is written.
    EXPECT_EQ(stored(mismatched), (std::vector<std::pair<int32_t, double>>{{-1, 1.0}, {-1, 2.0}, {-1, 3.0}}));
    EXPECT_TRUE(messages.empty());

    CDataCell* spectrum = Cell(7, k220::UnitMmPerS);
    EXPECT_EQ(CopyUltrasound(&setup, buffer.get(), spectrum, 2, messages, nullptr, 0, 100), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy US : data type mismatch (27 - 7)"));
    EXPECT_EQ(CopyUltrasound(nullptr, buffer.get(), rated, 2, messages, nullptr, 0, 100), 0);
    // Still the one line from before: a null setup returns 0 without a word.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(CopyFrame, AmplitudePhasePairsPhaseShiftsAndCentreLines) {
    struct Pair {
        double ms, amplitude, phase, speed;
        bool phaseFlag;
    };
    // Writes amplitude and phase entries to a data file and reads them back. DBL_MAX stands for a
    // missing phase or speed.
    const auto pairs = [&](const k220::MeasSetup& setup, const std::vector<Pair>& entries) {
        return WriteAndOpen(setup, entries.size(), [&](k220::DataBuffer& writer, size_t i, Written& w) {
            auto* aps = dynamic_cast<k220::DataBufferAps*>(&writer);
            if (!aps)
                return false;
            aps->amplitude = entries[i].amplitude;
            aps->phase = entries[i].phase;
            w = Written{entries[i].ms, entries[i].speed, 0, entries[i].phaseFlag, 1};
            return true;
        });
    };
    CDataCell* same = Cell(14, k220::UnitMmPerS);
    const k220::MeasSetup velocity = Setup(10, k220::UnitMmPerS);
    // The second entry lacks its phase and is kept, the third lacks its speed and is dropped.
    auto plain = pairs(velocity, {{0, 2.0, 30.0, 25.0, false}, {10, 3.0, DBL_MAX, 25.0, false}, {20, 4.0, 5.0, DBL_MAX, false}});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CopyAps(&velocity, plain.get(), same, 2, messages), 1);
    std::vector<MeasValue> values = Stored(same);
    ASSERT_EQ(values.size(), 2u); // no speed: dropped
    EXPECT_EQ(values[0].valueType, 2);
    EXPECT_DOUBLE_EQ(values[0].value1, 2.0);
    EXPECT_DOUBLE_EQ(values[0].value2, 30.0);
    EXPECT_TRUE(IsMeasValueValid(values[0]));
    EXPECT_DOUBLE_EQ(values[0].speed, 25.0);
    EXPECT_DOUBLE_EQ(values[1].value2, 0.0); // without a phase: 0, marked invalid
    EXPECT_FALSE(IsMeasValueValid(values[1]));

    CDataCell* integrated = Cell(14, k220::UnitMmPerS);
    const k220::MeasSetup acceleration = Setup(10, k220::UnitMPerS2);
    // The speed serves as the frequency for the integration, so the second entry has speed 0 to
    // take that away.
    auto measured = pairs(acceleration, {{0, 1.0, 0.0, 25.0, true}, {10, 1.0, 10.0, 0.0, false}});
    ASSERT_NE(measured, nullptr);
    EXPECT_EQ(CopyAps(&acceleration, measured.get(), integrated, 2, messages), 1);
    values = Stored(integrated);
    ASSERT_EQ(values.size(), 2u);
    // At 25 Hz, 1 m/s² becomes 1000 / (2 pi 25), about 6.37 mm/s.
    EXPECT_NEAR(values[0].value1, 1000.0 / (2 * M_PI * 25.0), 1e-9);
    EXPECT_DOUBLE_EQ(values[0].value2, 90.0);
    EXPECT_TRUE(GetMeasValueInstrMarker(values[0]));
    // At speed 0 nothing can be integrated: the unit's factor alone, the phase as measured.
    EXPECT_DOUBLE_EQ(values[1].value1, 1000.0);
    EXPECT_DOUBLE_EQ(values[1].value2, 10.0);
    // Speed 0 is stored as no speed. The entry itself is kept, unlike the one without any speed in
    // the first part.
    EXPECT_EQ(values[1].speed, DBL_MAX);
    EXPECT_TRUE(messages.empty());

    // Phase shifts: an entry lacking a value is dropped.
    CDataCell* shift = Cell(18, k220::UnitNone);
    const k220::MeasSetup shiftSetup = Setup(24, k220::UnitNone);
    auto shifts = WriteAndOpen(shiftSetup, 2, [&](k220::DataBuffer& writer, size_t i, Written& w) {
        auto* ps = dynamic_cast<k220::DataBufferPhaseShift*>(&writer);
        if (!ps)
            return false;
        ps->values[0] = 1.5;
        // The first entry lacks its middle value, the other two being present, so one gap is
        // enough to lose the entry.
        ps->values[1] = i == 0 ? DBL_MAX : 2.5;
        ps->values[2] = 3.5;
        w = Written{double(i) * 10.0, 25.0, 0, false, 1};
        return true;
    });
    ASSERT_NE(shifts, nullptr);
    EXPECT_EQ(CopyPhaseShift(&shiftSetup, shifts.get(), shift, 2, messages), 1);
    values = Stored(shift);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].time, TicksAt(10));
    EXPECT_EQ(values[0].valueType, 4);

    // The centre line wants its own buffer.
    CDataCell* centre = Cell(17, k220::UnitMicrometre);
    const k220::MeasSetup gap = Setup(16, k220::UnitMicrometre);
    // The buffer holds amplitude and phase pairs. It is not null, but the wrong kind is reported
    // with the same text as a missing buffer.
    EXPECT_EQ(CopyCenterLine(&gap, plain.get(), centre, 2, messages), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy CL : cannot create buffer"));
    messages.clear();
    EXPECT_EQ(CopyAps(&velocity, plain.get(), nullptr, 2, messages), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy APC : pcell = NULL"));
}

TEST_F(RecordCopies, FilteredOrbitsOrderByOrder) {
#pragma pack(push, 1)
    // The test's own picture of one stored order. Without the packing the compiler would pad it to
    // 40 bytes, and every item after the first would be read from the wrong place.
    struct Item {
        float amplitudeX, amplitudeY, phaseX, phaseY;
        uint32_t reserved[4];
        float order;
        uint8_t flags;
    };
#pragma pack(pop)
    // 36 bytes for nine 4-byte fields and one for the flags.
    static_assert(sizeof(Item) == 37);
    struct Orders {
        double ms, speed;
        std::vector<double> ax, px, ay, py;
    };
    // Writes one entry for each Orders row. The four arrays of a row must have the same length, as
    // ax alone sets the loop below.
    const auto write = [&](const k220::MeasSetup& setup, const std::vector<Orders>& entries) {
        return WriteAndOpen(setup, entries.size(), [&](k220::DataBuffer& writer, size_t i, Written& w) {
            auto* fo = dynamic_cast<k220::DataBufferFOrbit*>(&writer);
            if (!fo)
                return false;
            const Orders& e = entries[i];
            // The data file holds all eleven order positions; those not measured have no value.
            for (uint32_t k = 0; k < k220::OrderCount; ++k)
                fo->firstAmplitudes[k] = fo->firstPhases[k] = fo->secondAmplitudes[k] = fo->secondPhases[k] = DBL_MAX;
            // Overwrites just the positions the row gives; the rest keep the DBL_MAX set above and
            // count as not measured.
            for (size_t k = 0; k < e.ax.size(); ++k) {
                fo->firstAmplitudes[k] = e.ax[k];
                fo->firstPhases[k] = e.px[k];
                fo->secondAmplitudes[k] = e.ay[k];
                fo->secondPhases[k] = e.py[k];
            }
            w = Written{e.ms, e.speed, 0, false, k220::OrderCount};
            return true;
        });
    };
    const auto records = [&](const CDataCell* cell) {
        std::vector<std::pair<DynRecordHeader, std::vector<Item>>> out;
        auto db = plant.OpenAgain();
        CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr;
        auto* dynamic = again ? again->AsDynamic() : nullptr;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!dynamic || !dynamic->GetRecordIndexByTime(index, count))
            return out;
        for (uint64_t i = 0; i < count; ++i) {
            DynRecordHeader header;
            std::vector<uint8_t> bytes;
            if (!db->ReadDynRecordRaw(again, index[i].Id, header, bytes))
                continue;
            // The number of orders is not fixed: it follows from the size of the record, as
            // positions without values are left out.
            std::vector<Item> items(bytes.size() / sizeof(Item));
            std::memcpy(items.data(), bytes.data(), items.size() * sizeof(Item));
            out.emplace_back(header, items);
        }
        return out;
    };
    CDataCell* cell = Cell(27, k220::UnitMmPerS);
    const k220::MeasSetup acceleration = Setup(28, k220::UnitMPerS2);
    // In the first entry the second order lacks an amplitude and falls out, while the third lacks
    // only a phase and stays. The next entry has speed 0 and the last has no speed at all, which
    // are treated differently.
    auto buffer = write(acceleration, {{0, 25.0, {1, 1, 1}, {0, 0, 0}, {1, DBL_MAX, 1}, {0, 0, DBL_MAX}},
                                       {100, 0.0, {1}, {0}, {1}, {0}},
                                       {200, DBL_MAX, {2}, {10}, {3}, {20}}});
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(CopyFilteredOrbit(&acceleration, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());
    auto stored = records(cell);
    ASSERT_EQ(stored.size(), 2u); // speed 0: skipped
    ASSERT_EQ(stored[0].second.size(), 2u);
    EXPECT_EQ(stored[0].second[0].order, 0.5f);
    // The positions stand for orders 0.5, 1 and 2. With the middle one dropped, the second item is
    // order 2.
    EXPECT_EQ(stored[0].second[1].order, 2.0f);
    // Order 2 at 25 Hz is 50 Hz, so the conversion uses the order's own frequency and gives about
    // 3.18.
    EXPECT_FLOAT_EQ(stored[0].second[1].amplitudeX, float(1000.0 / (2 * M_PI * 50.0)));
    EXPECT_EQ(stored[0].second[1].flags, 2); // phase Y missing
    EXPECT_EQ(stored[0].second[1].phaseY, 0.0f);
    EXPECT_DOUBLE_EQ(stored[0].first.Speed, 25.0);
    // No usable speed: the amplitudes stay as measured.
    ASSERT_EQ(stored[1].second.size(), 1u);
    // Without a speed there is no frequency to integrate with, yet the record is stored; speed 0
    // above lost it.
    EXPECT_EQ(stored[1].second[0].amplitudeX, 2.0f);
    EXPECT_EQ(stored[1].second[0].amplitudeY, 3.0f);
    EXPECT_EQ(stored[1].second[0].phaseY, 20.0f);

    CDataCell* same = Cell(27, k220::UnitMmPerS);
    const k220::MeasSetup velocity = Setup(28, k220::UnitMmPerS);
    auto negative = write(velocity, {{0, 25.0, {1, 1}, {-30, 10}, {1, 1}, {5, -90}}});
    ASSERT_NE(negative, nullptr);
    ASSERT_EQ(CopyFilteredOrbit(&velocity, negative.get(), same, 2, messages, nullptr, 0, 100), 1);
    stored = records(same);
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].second.size(), 2u);
    // Both phases fold on their own: -30 in the first direction becomes 330, and -90 in the second
    // becomes 270.
    EXPECT_EQ(stored[0].second[0].phaseX, 330.0f);
    EXPECT_EQ(stored[0].second[1].phaseY, 270.0f);
}

} // namespace
