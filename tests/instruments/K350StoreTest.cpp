// Storing downloaded values into data cells of a real database file, read back after reopening.
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"
#include "instruments/k350/K350Route.h"

#include "database/DbList.h"
#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using routetest::RoutePlant;

namespace {

// Checks how downloaded K350 values become database records: which cell units are accepted, how
// amplitudes are scaled or integrated, and which speed, time and instrument code are written. The
// fixture pairs an open plant database with a route held in memory. Its tests put values into a
// measurement of the point, call StoreToCell on a cell made for the purpose, and read the records
// through a second opening of the file. Expected figures are computed from the same unit
// conversion the database offers, or from plain constants.
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// Splits the 64-bit time into the two 32-bit halves of a FILETIME; the cast for the low half drops
// the upper bits on purpose.
FILETIME At(double ms) {
    const uint64_t t = MsToFileTime(ms);
    FILETIME f;
    f.dwLowDateTime = uint32_t(t);
    f.dwHighDateTime = uint32_t(t >> 32);
    return f;
}

// Finds a measurement by the address of its type object, first in the pool and then among the
// active ones. The point keeps ownership, and the result is null if neither list has the type.
CK350Meas* Meas(CK350MeasPoint& point, const char* className) {
    for (const auto& m : point.pool)
        if (&m->Type() == FindK350MeasType(className))
            return m.get();
    for (const auto& m : point.active)
        if (&m->Type() == FindK350MeasType(className))
            return m.get();
    return nullptr;
}

CK350SpecValue* Spectrum(int lines, float df, double when) {
    auto* v = new CK350SpecValue;
    v->df = df;
    v->time = At(when);
    for (int i = 0; i < lines; ++i)
        v->lines.push_back(LineRecord{1.0f + float(i), 10.0f, 0});
    return v;
}

// Googletest builds a new fixture for each test, so cells, measurements and the folder are not
// shared between tests.
class K350Store : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plant.IsOpen());
        machine = plant.AddMachine(QStringLiteral("M"));
        pointBranch = plant.AddPoint(machine, QStringLiteral("P"));
    }
    // The counter gives the names C1, C2 and so on, which keeps several cells under the one point
    // apart.
    CDataCell* Cell(int type, const k220::PhysicalUnit& unit) {
        return plant.AddCell(pointBranch, type, QStringLiteral("C%1").arg(++m_n),
                             [&](CDataCell* c) { c->SetUnit(unit); });
    }
    // The stored records of a cell after reopening the file.
    std::vector<MeasValue> StaticValues(int32_t cellId) {
        // A failed open gives an empty list, so tests that expect a value check the size or use
        // at(0) instead of plain indexing.
        auto db = plant.OpenAgain();
        std::vector<MeasValue> values;
        if (db)
            db->ReadAllStatValues(db->FindCell(cellId), values);
        return values;
    }
    std::vector<std::pair<DynRecordHeader, std::vector<PhaseSample>>> Spectra(int32_t cellId) {
        auto db = plant.OpenAgain();
        std::vector<std::pair<DynRecordHeader, std::vector<PhaseSample>>> out;
        CDataCell* cell = db ? db->FindCell(cellId) : nullptr;
        DynRecordIndexEntry* raw = nullptr;
        uint64_t count = 0;
        // The order of the conditions matters: db is only used once a cell was found, and a cell
        // is only found if the file opened.
        if (!cell || !db->ReadDynRecordHeaders(cell, raw, count, nullptr, 0, 0))
            return out;
        // The header array is handed over as a raw pointer and has to be freed with delete[],
        // which this unique_ptr does on every way out.
        std::unique_ptr<DynRecordIndexEntry[]> entries(raw);
        for (uint64_t i = 0; i < count; ++i) {
            DynRecordHeader hdr;
            std::vector<PhaseSample> lines;
            // The index entry only leads to the record; header and lines are loaded by its Id,
            // into fresh variables on each pass.
            cell->AsDynamic()->LoadSpecPhaseRecord(entries[i].Id, hdr, lines);
            out.push_back({hdr, lines});
        }
        return out;
    }

    // The order of these members is the order of construction: plant needs the folder's path,
    // route the address of k350, and point adds itself to route. Destruction runs backwards, so
    // nothing outlives what it refers to.
    testsupport::TempFolder folder;
    RoutePlant plant{folder.path()};
    CBranch* machine = nullptr;
    CBranch* pointBranch = nullptr;
    CK350Instrument k350;
    CK350Machine route{&k350};
    // The route owns the point. The raw pointer survives growth of the points vector, because only
    // the unique_ptr moves.
    CK350MeasPoint* point = [this] {
        route.points.push_back(std::make_unique<CK350MeasPoint>(QStringLiteral("P"), &route, INSTRUMENT_K350));
        return route.points.back().get();
    }();

private:
    int m_n = 0;
};

} // namespace

TEST(K350SpecValue, IntegrationScalesLinesAndTurnsPhases) {
    CK350SpecValue v;
    v.df = 10.0f;
    v.lines = {LineRecord{5, 45, 0}, LineRecord{5, 45, 0}, LineRecord{5, 45, 0}};
    // ApplyIntegration changes the lines in place, so each case works on its own copy.
    CK350SpecValue once = v;
    once.ApplyIntegration(2.0, 0.0, 1);
    EXPECT_EQ(once.lines[0].amplitude, 0.0f);
    EXPECT_FLOAT_EQ(once.lines[2].amplitude, float(5.0 / (kTwoPi * 20.0) * 2.0));
    EXPECT_FLOAT_EQ(once.lines[2].phase, 315.0f);
    CK350SpecValue derived = v;
    // Order 4 differentiates twice: the amplitude is multiplied by the squared angular frequency
    // and the phase turns by 180 degrees, from 45 to 225.
    derived.ApplyIntegration(1.0, 0.0, 4);
    EXPECT_FLOAT_EQ(derived.lines[1].amplitude, float(5.0 * std::pow(kTwoPi * 10.0, 2)));
    EXPECT_FLOAT_EQ(derived.lines[1].phase, 225.0f);
    CK350SpecValue other = v;
    // With order 7 the lines stay as they are; even the factor 3 is not applied.
    other.ApplyIntegration(3.0, 0.0, 7);
    EXPECT_EQ(other.lines[1].amplitude, 5.0f);
}

TEST_F(K350Store, SpectraAreConvertedIntoTheCellsUnit) {
    // Despite its velocity type, this spectrum is handled as acceleration in g: the g cell
    // receives it unchanged, the mm/s cell needs one integration, and the volt cell is refused.
    CK350Meas* velFft = Meas(*point, "CK350SpecMeas_Vel_FFT");
    velFft->AddValue(Spectrum(16, 10.0f, 1000.0));
    CDataCell* mmps = Cell(7, k220::UnitMmPerS);
    CDataCell* inG = Cell(7, k220::UnitG);
    CDataCell* volts = Cell(7, k220::UnitVolt);
    ASSERT_TRUE(velFft->StoreToCell(nullptr, mmps, false));
    ASSERT_TRUE(velFft->StoreToCell(nullptr, inG, false));
    EXPECT_FALSE(velFft->StoreToCell(nullptr, volts, false));
    CK350Meas* accFft = Meas(*point, "CK350SpecMeas_Acc_FFT");
    accFft->AddValue(Spectrum(16, 10.0f, 2000.0));
    CDataCell* micro = Cell(7, k220::UnitMicrometre);
    ASSERT_TRUE(accFft->StoreToCell(nullptr, micro, false));

    double gToMmps = 1, offset = 0;
    int32_t order = 0;
    ASSERT_TRUE(k220::GetUnitConversionWithIntegration(k220::UnitG, k220::UnitMmPerS, gToMmps, offset, order));
    ASSERT_EQ(order, 1);
    const auto integrated = Spectra(mmps->GetId());
    ASSERT_EQ(integrated.size(), 1u);
    const auto& lines = integrated[0].second;
    ASSERT_EQ(lines.size(), 16u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].amplitude, 0.0f) << i;
    for (int i = 4; i < 16; ++i)
        EXPECT_FLOAT_EQ(lines[i].amplitude, float((1.0 + i) / (kTwoPi * 10.0 * i) * gToMmps)) << i;
    EXPECT_EQ(integrated[0].first.Instrument, 1);
    EXPECT_DOUBLE_EQ(integrated[0].first.DataStep, 10.0);
    // The measurement keeps its values as downloaded.
    EXPECT_EQ(static_cast<CK350SpecValue&>(*velFft->values[0]).lines[5].amplitude, 6.0f);

    const auto unchanged = Spectra(inG->GetId());
    ASSERT_EQ(unchanged.size(), 1u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(unchanged[0].second[i].amplitude, 1.0f + float(i));
    EXPECT_TRUE(Spectra(volts->GetId()).empty());

    double gToUm = 1;
    ASSERT_TRUE(k220::GetUnitConversionWithIntegration(k220::UnitG, k220::UnitMicrometre, gToUm, offset, order));
    ASSERT_EQ(order, 2);
    const auto twice = Spectra(micro->GetId());
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].second[0].amplitude, 0.0f);
    const double f = kTwoPi * 50.0;
    EXPECT_FLOAT_EQ(twice[0].second[5].amplitude, float(6.0 / (f * f) * gToUm));
}

TEST_F(K350Store, OverallValuesTakeTheCellsUnitAndSpeed) {
    CK350Meas* acc = Meas(*point, "CK350StatMeas_Acc_RMS");
    auto* one = new CK350StaticValue;
    one->value = 1.0;
    one->speed = 25.0;
    one->time = At(5000.0);
    acc->values.emplace_back(one);
    CDataCell* ms2 = Cell(1, k220::UnitMPerS2);
    CDataCell* celsius = Cell(1, k220::UnitCelsius);
    ASSERT_TRUE(acc->StoreToCell(nullptr, ms2, false));
    EXPECT_FALSE(acc->StoreToCell(nullptr, celsius, false));
    const std::vector<MeasValue> stored = StaticValues(ms2->GetId());
    ASSERT_EQ(stored.size(), 1u);
    // One g divided by 0.10197 g per m/s² gives about 9.80665 m/s².
    EXPECT_NEAR(stored[0].value1, 1.0 / 0.10197162129779283, 1e-9);
    EXPECT_EQ(stored[0].speed, 25.0);
    EXPECT_EQ(stored[0].instrType, 1);
    EXPECT_EQ(stored[0].time, MsToFileTime(5000.0));
    EXPECT_TRUE(StaticValues(celsius->GetId()).empty());

    // With the tree's speed: the overall value takes it (none here), the proximity one keeps its own.
    CK350Meas* vel = Meas(*point, "CK350StatMeas_Vel_RMS");
    CK350Meas* prox = Meas(*point, "CK350StatMeas_Prox_RMS");
    // Both measurements get the same value, speed and time, so a difference in the stored speed
    // can only come from their type.
    for (CK350Meas* m : {vel, prox}) {
        auto* v = new CK350StaticValue;
        v->value = 2.0;
        v->speed = 25.0;
        v->time = At(6000.0);
        m->values.emplace_back(v);
    }
    CDataCell* velCell = Cell(1, k220::UnitMmPerS);
    CDataCell* proxCell = Cell(1, k220::UnitMicrometre);
    ASSERT_TRUE(vel->StoreToCell(nullptr, velCell, true));
    ASSERT_TRUE(prox->StoreToCell(nullptr, proxCell, true));
    // Passing DBL_MAX asks the cell how it records a machine without a speed; the 25 of the
    // download must not appear here.
    EXPECT_EQ(StaticValues(velCell->GetId()).at(0).speed, velCell->MachineSpeedToCellSpeed(DBL_MAX));
    EXPECT_EQ(StaticValues(proxCell->GetId()).at(0).speed, 25.0);
}

TEST_F(K350Store, FaultSourceSpeedsAndCollectorTypeCodes) {
    CK350Meas* delvan = Meas(*point, "CK350DelvanMeas");
    for (double speed : {600.0, double(FLT_MAX), 30.0}) {
        auto* v = new CK350DelvanValue;
        // FLT_MAX in the list marks the value without a speed, which is entered as DBL_MAX.
        v->speed = speed == double(FLT_MAX) ? DBL_MAX : speed;
        // The times come out as 1000, 2000 and 3000, so the records can be matched to the speeds
        // by index.
        v->time = At(1000.0 * double(delvan->values.size() + 1));
        SetDelvanValues(v->result, 1, 2, 3, 4, 5, 6, 7, 8);
        delvan->AddValue(v);
    }
    CDataCell* cell = plant.AddCell(pointBranch, 23, QStringLiteral("Delvan"));
    ASSERT_TRUE(delvan->StoreToCell(nullptr, cell, false));
    auto db = plant.OpenAgain();
    CDataCell* back = db->FindCell(cell->GetId());
    DynRecordIndexEntry* raw = nullptr;
    uint64_t count = 0;
    ASSERT_TRUE(db->ReadDynRecordHeaders(back, raw, count, nullptr, 0, 0));
    std::unique_ptr<DynRecordIndexEntry[]> entries(raw);
    ASSERT_EQ(count, 3u);
    // Both the 600 and the missing speed are replaced by the tree's speed, although the last
    // argument of StoreToCell was false; only the 30 is kept.
    const double tree = cell->MachineSpeedToCellSpeed(DBL_MAX);
    EXPECT_EQ(entries[0].Header.Speed, tree);
    EXPECT_EQ(entries[1].Header.Speed, tree);
    EXPECT_EQ(entries[2].Header.Speed, 30.0);
    EXPECT_EQ(entries[2].Header.Instrument, 1);

    // The analyser's points have no machine: type code 0; a K360 route: 8.
    CK350MeasPoint lone(QStringLiteral("Lone"), nullptr, INSTRUMENT_K350);
    CK360Instrument k360;
    CK350Machine sloam(&k360);
    sloam.points.push_back(std::make_unique<CK350MeasPoint>(QStringLiteral("S"), &sloam, INSTRUMENT_K360));
    struct Case {
        CK350MeasPoint* point;
        const char* className;
        int expected;
    };
    // Value, time and cell unit are the same in both cases; the point and its measurement type
    // decide the code.
    for (const Case& c : {Case{&lone, "CK350StatMeas_Vel_RMS", 0}, Case{sloam.points[0].get(), "CK350StatMeas_Vel_RMS_Sloam", 8}}) {
        CK350Meas* m = Meas(*c.point, c.className);
        auto* v = new CK350StaticValue;
        v->value = 1.0;
        v->time = At(9000.0);
        m->values.emplace_back(v);
        CDataCell* target = Cell(1, k220::UnitMmPerS);
        ASSERT_TRUE(m->StoreToCell(nullptr, target, false));
        EXPECT_EQ(StaticValues(target->GetId()).at(0).instrType, c.expected);
    }
}
