// The collector's route tree and its measurement types.
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"
#include "instruments/k350/K350Tree.h"

#include "core/texts/StrK350Text.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using routetest::RoutePlant;

namespace {

// Tells times apart by their low half alone, which is the half the last-value test compares.
FILETIME TimeAt(uint32_t low) {
    FILETIME t;
    t.dwLowDateTime = low;
    return t;
}

// Looks in the pool first and then among the active measurements, because activation moves a
// measurement from one list to the other; a test can so ask by class name before and after it.
// Types are compared by address, not by name, so the point and FindK350MeasType must refer to the
// same type object. The pointer stays the point's and must not be deleted; null means that neither
// list holds the type.
CK350Meas* PoolMeas(CK350MeasPoint& point, const char* className) {
    for (const auto& m : point.pool)
        if (&m->Type() == FindK350MeasType(className))
            return m.get();
    for (const auto& m : point.active)
        if (&m->Type() == FindK350MeasType(className))
            return m.get();
    return nullptr;
}

// Turns "nothing found" into the string "none", so that the tables below can expect a miss like
// any other class name, and a failed check prints both names.
std::string ClassOf(const CK350Meas* meas) {
    return meas ? meas->Type().className : "none";
}

// A point of a K350's machine.
struct K350Point {
    // Declared first, since the machine takes its address; members are destroyed in reverse order,
    // so the instrument also outlives the machine and its points.
    CK350Instrument instrument;
    CK350Machine machine{&instrument};
    // Built with the address of the machine above, so the two declarations cannot change places.
    // This raw pointer is for the tests' convenience; the constructor hands the point to the
    // machine's list, and it is good for as long as the machine keeps it.
    CK350MeasPoint* point = new CK350MeasPoint(QStringLiteral("P"), &machine, INSTRUMENT_K350);
    K350Point() { machine.points.emplace_back(point); }
};

} // namespace

TEST(K350Tree, PoolsAndActivation) {
    // The pool is filled by instrument kind: 26 types for the K350 and 3 for the K360, together
    // the 29 of the whole type list checked below. A kind of 0 gets an empty pool, not a default
    // one. A type added for either instrument changes its count and the total.
    EXPECT_EQ(CK350MeasPoint(QStringLiteral("a"), nullptr, INSTRUMENT_K350).pool.size(), 26u);
    EXPECT_EQ(CK350MeasPoint(QStringLiteral("b"), nullptr, INSTRUMENT_K360).pool.size(), 3u);
    EXPECT_EQ(CK350MeasPoint(QStringLiteral("c"), nullptr, 0).pool.size(), 0u);
    EXPECT_EQ(AllK350MeasTypes().size(), 29u);

    K350Point k;
    CK350MeasPoint& point = *k.point;
    CK350Meas* vel = PoolMeas(point, "CK350StatMeas_Vel_RMS");
    ASSERT_NE(vel, nullptr);
    EXPECT_EQ(vel->GetName(), QStringLiteral("Vel_RMS"));
    point.ActivateMeas(vel);
    // Activating twice must change nothing: one measurement has moved, so one is active and 26 - 1
    // = 25 are left in the pool. A second move would show in either count.
    point.ActivateMeas(vel);
    EXPECT_EQ(point.active.size(), 1u);
    EXPECT_EQ(point.pool.size(), 25u);
    CK350Meas* acc = PoolMeas(point, "CK350StatMeas_Acc_RMS");
    // This one was never activated, so taking it out of use must leave both lists alone; putting
    // it into the pool again would give 26.
    point.DeactivateMeas(acc);
    EXPECT_EQ(point.active.size(), 1u);
    EXPECT_EQ(point.pool.size(), 25u);
    // Children are the active measurements, not the pool; an index past the last gives null, which
    // ends a walk through the tree.
    EXPECT_EQ(point.GetChild(0), vel);
    EXPECT_EQ(point.GetChild(1), nullptr);
    EXPECT_EQ(GetNodeKind(&k.machine), K350_NODE_MACHINE);
    EXPECT_EQ(GetNodeKind(&point), K350_NODE_POINT);
    EXPECT_EQ(GetNodeKind(vel), K350_NODE_MEAS);
    EXPECT_EQ(vel->GetAuxIntA(), 2);
    EXPECT_EQ(vel->GetParent(), &point);
    // Support: the K350 takes Acc_PEAK, nothing takes Speed, a point without a machine no K350-only type.
    EXPECT_TRUE(PoolMeas(point, "CK350StatMeas_Acc_PEAK")->IsSupportedByInstrument());
    EXPECT_FALSE(PoolMeas(point, "CK350StatMeas_Speed")->IsSupportedByInstrument());
    CK350MeasPoint lone(QStringLiteral("lone"), nullptr, INSTRUMENT_K350);
    EXPECT_FALSE(PoolMeas(lone, "CK350StatMeas_Acc_PEAK")->IsSupportedByInstrument());
    // Temperature passes even without a machine, so the refusal above comes from the type asked
    // for and not from the missing machine alone.
    EXPECT_TRUE(PoolMeas(lone, "CK350StatMeas_Temp")->IsSupportedByInstrument());
}

TEST(K350Tree, AnalyserPointsAreNamedByIndexAndListedNewestFirst) {
    CK350Instrument instrument;
    CK350Analyser analyser(&instrument);
    EXPECT_EQ(analyser.expanded, 1);
    // Each new point goes to the front of the list, so creating 0, 1, 2 leaves 2, 1, 0. The name
    // counts from one: index 2 becomes "Point_3" and stands first.
    for (int index : {0, 1, 2})
        analyser.FindOrCreatePoint(index, false);
    // Asking for an index that exists returns its point and creates none, which the size of 3
    // below confirms. Index 1 is the middle one of three, so its place in the list is also 1; for
    // the other two, index and place differ.
    EXPECT_EQ(analyser.FindOrCreatePoint(1, false), analyser.points[1].get());
    ASSERT_EQ(analyser.points.size(), 3u);
    EXPECT_EQ(analyser.points[0]->GetName(), QStringLiteral("Point_3"));
    EXPECT_EQ(analyser.points[1]->GetName(), QStringLiteral("Point_2"));
    EXPECT_EQ(analyser.points[2]->GetName(), QStringLiteral("Point_1"));
    // Analyser points belong to no machine, yet they get the full pool of 26 K350 types.
    EXPECT_EQ(analyser.points[0]->GetMachine(), nullptr);
    EXPECT_EQ(analyser.points[0]->pool.size(), 26u);
    EXPECT_EQ(analyser.GetName(), QStringLiteral("Analyzer"));
    EXPECT_EQ(analyser.GetProjectType(), PROJECT_ANALYSER);
    EXPECT_FALSE(analyser.HasMeasuredData());
}

TEST(K350Tree, TheLastValueTimeIgnoresInactiveMeasurements) {
    K350Point k;
    CK350Meas* vel = PoolMeas(*k.point, "CK350StatMeas_Vel_RMS");
    auto* value = new CK350StaticValue;
    value->time = TimeAt(500);
    // The value goes straight into the list of a measurement still in the pool. Its time of 500
    // must not count until the measurement is activated.
    vel->values.emplace_back(value);
    FILETIME t = TimeAt(1);
    EXPECT_FALSE(k.machine.GetLastValueTime(t));
    // With nothing found, the caller's time is left as it was, so the return value has to be
    // looked at before the time is used.
    EXPECT_EQ(t.dwLowDateTime, 1u);
    EXPECT_FALSE(k.machine.HasAnyValues());
    k.point->ActivateMeas(vel);
    CK350Meas* acc = PoolMeas(*k.point, "CK350StatMeas_Acc_RMS");
    k.point->ActivateMeas(acc);
    auto* later = new CK350StaticValue;
    later->time = TimeAt(900);
    acc->values.emplace_back(later);
    // Both measurements are active now, with times 500 and 900, and the later one is returned
    // whichever measurement holds it.
    EXPECT_TRUE(k.machine.GetLastValueTime(t));
    EXPECT_EQ(t.dwLowDateTime, 900u);
    EXPECT_TRUE(k.machine.HasAnyValues());
}

TEST(K350Tree, MachineSortPositionsComeFromTheReadyDatabase) {
    testsupport::TempFolder folder;
    RoutePlant plant(folder.path());
    CBranch* first = plant.AddMachine(QStringLiteral("First"));
    CBranch* second = plant.AddMachine(QStringLiteral("Second"));
    (void)first;
    CK350Machine machine;
    machine.dbItemId = second->GetId();
    // The machine finds its database by the hash of the database's name, kept as a signed 32-bit
    // key, and then its branch in it by the item's id. Both have to be set before a position can
    // be looked up.
    machine.dbKey = static_cast<int32_t>(plant.Db().GetNameHash());
    SetProgramDbList(nullptr);
    // Without a database list the answer is 0, but the cache stays at -1, so a later call looks
    // again once the database is ready. Keeping the 0 would fix the machine's place too early.
    EXPECT_EQ(machine.GetSortId(), 0);
    EXPECT_EQ(machine.sortIdCache, -1);

    CDbList list(nullptr);
    // A second opening of the plant's file goes into the list, while the plant keeps its own for
    // computing the expected position. The list takes the released pointer over.
    ASSERT_TRUE(list.AddOpened(plant.OpenAgain().release()));
    SetProgramDbList(&list);
    const int32_t expected = second->GetPositionKey(plant.Db().GetTreeRoot());
    // The position must be above 0, or the next check could not tell a position found from the 0
    // given without a database.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(machine.GetSortId(), expected);
    EXPECT_EQ(machine.sortIdCache, expected);
    // The list is taken away so that the next answer can come only from the cache.
    SetProgramDbList(nullptr);
    EXPECT_EQ(machine.GetSortId(), expected); // cached
    // A machine that is gone: -1, not kept.
    CK350Machine gone;
    gone.dbItemId = 99999;
    gone.dbKey = machine.dbKey;
    // This machine has an empty cache, so it needs the list back; without it the answer would be 0
    // and not -1.
    SetProgramDbList(&list);
    EXPECT_EQ(gone.GetSortId(), -1);
    EXPECT_EQ(gone.sortIdCache, -1);
    // The list is a local of this test, so the program's pointer to it has to be cleared before it
    // goes out of scope.
    SetProgramDbList(nullptr);
}

TEST(K350Types, RecordsFindTheirMeasurementByCodes) {
    struct Case {
        bool byCodes;
        uint8_t kind, signal, unitByte, code;
        const char* expected;
    };
    // The unit byte does not settle the type by itself. 0x87 with code 10 is Prox_PP, but with 5
    // or 255 Disp_PP; 0x23 is Acc_PEAK with signal and code 0, and Demod_PEAK with 3 and 3. The
    // rows with byCodes false leave the unit byte at 0 and are told apart by kind, signal and
    // code.
    const Case cases[] = {
        {true, 0, 0, 0x23, 0, "CK350StatMeas_Acc_PEAK"},
        {true, 0, 3, 0x23, 3, "CK350StatMeas_Demod_PEAK"},
        {true, 0, 0, 0x87, 10, "CK350StatMeas_Prox_PP"},
        {true, 0, 0, 0x87, 5, "CK350StatMeas_Disp_PP"},
        {true, 0, 0, 0x87, 255, "CK350StatMeas_Disp_PP"},
        {true, 0, 7, 0x04, 99, "CK350StatMeas_Temp"},
        {true, 0, 0, 0x01, 0, "CK350StatMeas_Vel_RMS"},
        {true, 0, 0, 0x41, 0, "none"}, // detection 4
        {true, 0, 0, 0x61, 0, "none"}, // detection 5
        {false, 8, 2, 0, 4, "CK350TimeMeas_Acc_Time"},
        {false, 9, 0, 0, 2, "CK350SpecMeas_Vel_FFT"},
        {false, 9, 4, 0, 11, "CK350SpecMeas_Prox_FFT_2k5"},
        {false, 11, 0, 0, 0, "CK350DelvanMeas"},
        {false, 5, 0, 0, 0, "none"},
    };
    for (const Case& c : cases) {
        // A new point for each row, since a match activates its measurement and would otherwise be
        // left over for the next row and its count of active ones.
        K350Point k;
        // Duplicates are not reported in this call, so the place for the flag may be null.
        CK350Meas* found = k.point->FindMeasByCodes(c.byCodes, c.kind, c.signal, c.unitByte, c.code, false, nullptr);
        EXPECT_EQ(ClassOf(found), c.expected) << int(c.unitByte) << "/" << int(c.code);
        if (found) {
            EXPECT_EQ(k.point->active.size(), 1u);
            // Asked again with duplicates reported: the same, flagged.
            int duplicate = 0;
            EXPECT_EQ(k.point->FindMeasByCodes(c.byCodes, c.kind, c.signal, c.unitByte, c.code, true, &duplicate),
                      found);
            EXPECT_EQ(duplicate, 1);
        }
    }
}

TEST(K350Types, CellsFindTheMeasurementThatTakesTheirData) {
    testsupport::TempFolder folder;
    RoutePlant plant(folder.path());
    CBranch* point = plant.AddPoint(plant.AddMachine(QStringLiteral("M")), QStringLiteral("P"));
    // One cell and the class expected to take it. An empty set makes a row whose result depends on
    // the cell type alone.
    struct Case {
        const char* what;
        int32_t type;
        std::function<void(CDataCell*)> set;
        const char* expected;
        int resolution; // -1: not checked
    };
    // Returns a setter that runs only when the cell is made, long after this call has ended, so it
    // captures its four values by copy.
    const auto wideband = [](k220::PhysicalUnit unit, float min, float max, int detect) {
        return [=](CDataCell* c) {
            c->SetUnit(unit);
            c->SetFreqMin(min);
            c->SetFreqMax(max);
            c->SetDetectType(detect);
        };
    };
    const auto spectrum = [](k220::PhysicalUnit unit, int lines) {
        return [=](CDataCell* c) {
            c->SetUnit(unit);
            c->SetLines(lines);
        };
    };
    // The velocity rows vary one matching cell: detection 3 for 1, an upper limit of 999 Hz for
    // 1000, or a route entry of 3 is each enough to lose the match. Limits need not equal the
    // type's own in every case, though: a cell to 20000 Hz is taken by Acc_PEAK, whose own cell
    // ends at 16000.
    const std::vector<Case> cases{
        {"velocity RMS", 1, wideband(k220::UnitMmPerS, 10, 1000, 1), "CK350StatMeas_Vel_RMS", -1},
        {"velocity peak-peak", 1, wideband(k220::UnitMmPerS, 10, 1000, 3), "none", -1},
        {"velocity to 999 Hz", 1, wideband(k220::UnitMmPerS, 10, 999, 1), "none", -1},
        {"acceleration peak", 1, wideband(k220::UnitG, 500, 20000, 2), "CK350StatMeas_Acc_PEAK", -1},
        {"displacement pp", 1, wideband(k220::UnitMicrometre, 5, 100, 3), "CK350StatMeas_Disp_PP", -1},
        {"manual entry", 1, [&](CDataCell* c) {
             wideband(k220::UnitMmPerS, 10, 1000, 1)(c);
             c->SetRouteEntry(3);
         }, "none", -1},
        {"acceleration spectrum in g, 400 lines", 7, spectrum(k220::UnitG, 400), "CK350SpecMeas_Acc_FFT", 18},
        {"acceleration spectrum in m/s2, 800 lines", 7, spectrum(k220::UnitMPerS2, 800), "CK350SpecMeas_Acc_FFT", 34},
        {"200 lines", 7, spectrum(k220::UnitG, 200), "CK350SpecMeas_Acc_FFT", 2},
        {"acceleration spectrum in mm/s2", 7, spectrum(k220::PhysicalUnit{36, 7, 5, {}, 0}, 800), "none", -1},
        {"velocity spectrum in in/s", 7, spectrum(k220::UnitIps, 800), "CK350SpecMeas_Vel_FFT", 34},
        {"acceleration time signal", 9, spectrum(k220::UnitG, 0), "CK350TimeMeas_Acc_Time", 33},
        {"temperature", 24, [](CDataCell* c) { c->SetUnit(k220::UnitCelsius); }, "CK350StatMeas_Temp", -1},
        {"speed", 6, [](CDataCell* c) { c->SetUnit(k220::UnitHz); }, "CK350StatMeas_Speed", -1},
        {"fault source", 23, {}, "CK350DelvanMeas", -1},
        {"text", 25, {}, "none", -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each cell a name of its own, so the name check below shows that the
        // measurement took it from this very cell.
        CDataCell* cell = plant.AddCell(point, c.type, QStringLiteral("Cell %1").arg(++n), c.set);
        ASSERT_NE(cell, nullptr);
        K350Point k;
        CK350Meas* found = k.point->MatchCell(cell, false, nullptr);
        EXPECT_EQ(ClassOf(found), c.expected);
        if (!found)
            continue;
        // A match does more than find: the measurement takes the cell's name in place of its
        // type's and keeps a link to the cell.
        EXPECT_EQ(found->GetName(), cell->GetName());
        EXPECT_EQ(found->GetLink(), cell);
        // The route bits carry the resolution: 200 lines give 2, 400 give 18 and 800 give 34, so
        // each doubling adds 16.
        if (c.resolution >= 0) {
            EXPECT_EQ(found->GetRouteBits(), c.resolution);
        }
        int duplicate = 0;
        EXPECT_EQ(k.point->MatchCell(cell, true, &duplicate), found);
        EXPECT_EQ(duplicate, 1);
    }
}

TEST(K350Types, ProxSpectraAreCorrectedAboveTheirSensorsRange) {
    auto spectrumOf = [](int lines, float df) {
        auto* v = new CK350SpecValue;
        v->df = df;
        // A flat spectrum of 1.0, so that what remains in a line is the very factor applied to it.
        v->lines.assign(lines, LineRecord{1.0f, 0.0f, 0});
        return v;
    };
    K350Point k;
    CK350Meas* prox = PoolMeas(*k.point, "CK350SpecMeas_Prox_FFT_2k5");
    // The correction happens in place while the value is added, so the stored lines are read only
    // afterwards. 1000 lines at 2.5 Hz reach 2500 Hz, well above the 800 Hz from which the
    // correction counts.
    prox->AddValue(spectrumOf(1000, 2.5f));
    const auto& corrected = static_cast<CK350SpecValue&>(*prox->values[0]).lines;
    EXPECT_EQ(corrected[0].amplitude, 0.0f);
    EXPECT_EQ(corrected[1].amplitude, 0.0f);
    EXPECT_EQ(corrected[319].amplitude, 1.0f); // 797.5 Hz
    const double x = 1000.0 / 800.0 * 64.0;    // line 400
    EXPECT_FLOAT_EQ(corrected[400].amplitude, float(1.0 / (0.028546429 * x - 0.000241071 * x * x + 0.1504)));
    EXPECT_NE(corrected[999].amplitude, 1.0f);
    // 800 lines at 1.25 Hz reach 1000 Hz, not above: no correction.
    prox->AddValue(spectrumOf(800, 1.25f));
    const auto& plain = static_cast<CK350SpecValue&>(*prox->values[1]).lines;
    // The lowest line is cleared even where no correction is made.
    EXPECT_EQ(plain[0].amplitude, 0.0f);
    EXPECT_EQ(plain[799].amplitude, 1.0f);
    CK350Meas* prox200 = PoolMeas(*k.point, "CK350SpecMeas_Prox_FFT_200");
    prox200->AddValue(spectrumOf(10, 1.0f));
    EXPECT_EQ(static_cast<CK350SpecValue&>(*prox200->values[0]).lines[1].amplitude, 0.0f);
    EXPECT_EQ(static_cast<CK350SpecValue&>(*prox200->values[0]).lines[2].amplitude, 1.0f);
}

TEST(K350Types, AConstantAccelerationIntegratesToARampThatTheDetrendingRemoves) {
    K350Point k;
    CK350Meas* velTime = PoolMeas(*k.point, "CK350TimeMeas_Vel_Time");
    auto* signal = new CK350TimeValue;
    signal->dt = 1.0f;
    signal->samples.assign(512, SampleRecord{0.5f, 0});
    // Adding the value turns its samples from g into velocity and removes the trend, both in
    // place. The measurement keeps the object, so signal can still be read below.
    velTime->AddValue(signal);
    // 0.5 g for 512 ms would reach some 2510 mm/s; what is left is float rounding.
    const double rampEnd = 0.5 * 0.512 * 9806.65;
    for (const SampleRecord& s : signal->samples)
        EXPECT_LT(std::fabs(s.value), 1e-4 * rampEnd);
    // The ramp itself, before the detrending.
    CK350TimeValue ramp;
    // A straight line from 3 to 201: both its slope and its offset have to go for the samples to
    // come out near zero.
    for (int i = 0; i < 100; ++i)
        ramp.samples.push_back(SampleRecord{2.0f * float(i) + 3.0f, 0});
    ramp.RemoveLinearTrend();
    for (const SampleRecord& s : ramp.samples)
        EXPECT_NEAR(s.value, 0.0, 1e-3);
}

TEST(K350Types, EveryTypeCreatesItsCell) {
    testsupport::TempFolder folder;
    RoutePlant plant(folder.path());
    CBranch* point = plant.AddPoint(plant.AddMachine(QStringLiteral("M")), QStringLiteral("P"));
    struct Case {
        const char* className;
        int32_t cellType;
        k220::PhysicalUnit unit;
        float freqMax; // -1 unchecked
        int32_t lines; // -1 unchecked
    };
    const Case cases[] = {
        {"CK350StatMeas_Vel_RMS", 1, k220::UnitMmPerS, 1000, -1},
        {"CK350StatMeas_Acc_PEAK", 1, k220::UnitG, 16000, -1},
        {"CK350StatMeas_Prox_PP", 1, k220::UnitMicrometre, 100, -1},
        {"CK350StatMeas_Demod_RMS", 2, k220::UnitG, -1, -1},
        {"CK350StatMeas_Temp", 24, k220::UnitCelsius, -1, -1},
        {"CK350StatMeas_Speed", 6, k220::UnitHz, -1, -1},
        {"CK350StatMeas_Prox_VDC", 4, k220::UnitVolt, -1, -1},
        {"CK350SpecMeas_Vel_FFT", 7, k220::UnitMmPerS, -1, 800},
        {"CK350SpecMeas_Prox_FFT_2k5", 7, k220::UnitMicrometre, -1, 800},
        {"CK350SpecMeas_Demod_FFT", 8, k220::UnitG, -1, 800},
        {"CK350TimeMeas_Vel_Time", 9, k220::UnitMmPerS, 1000, -1},
        {"CK350TimeMeas_Demod_Time", 10, k220::UnitG, -1, -1},
        {"CK350DelvanMeas", 23, k220::PhysicalUnit{}, -1, -1},
    };
    // One point serves all rows, as creating a cell does not need the measurement to be active and
    // leaves it where PoolMeas can find it.
    CK350MeasPoint k350(QStringLiteral("P"), nullptr, INSTRUMENT_K350);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        CK350Meas* meas = PoolMeas(k350, c.className);
        ASSERT_NE(meas, nullptr);
        std::unique_ptr<CDataCell> cell(meas->CreateCell(&plant.Db(), point));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->GetDataType(), c.cellType);
        EXPECT_GT(cell->GetId(), 0);
        EXPECT_EQ(cell->GetName(), meas->GetName());
        // The fault source row has no unit to compare; its empty one only fills the table.
        if (c.cellType != 23) {
            EXPECT_TRUE(k220::UnitsEqual(cell->GetUnit(), c.unit));
        }
        if (c.freqMax >= 0) {
            EXPECT_EQ(cell->GetFreqMax(), c.freqMax);
        }
        if (c.lines >= 0) {
            EXPECT_EQ(cell->GetLines(), c.lines);
        }
        // Stored: its row is in the file.
        EXPECT_EQ(plant.Sql(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1;").arg(cell->GetId())).trimmed(),
                  QStringLiteral("1"));
    }
}
