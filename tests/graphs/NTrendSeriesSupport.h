#pragma once

// What the N-trend series tests share: a real database with static cells and their stored
// values, a generator of one cell that loads them into its series, and a series with fixed
// points.
#include "GraphDataFixture.h"

#include "core/PhysicalUnitUtils.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/data/TrendGenerators.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"

#include <atomic>
#include <mutex>

namespace ntrendtest {

// One stored value: seconds after the fixture's day start, the value, optionally a phase
// (making it an amplitude-phase value) and a speed in Hz.
struct Stored {
    double ms;
    double value;
    double phase = DBL_MAX;
    double speedHz = DBL_MAX;
};

// The generator of one static cell: it reads the cell's stored values from the database and
// hands them, in the shown amplitude unit, to its series.
class CellGen : public INTrendGen {
public:
    explicit CellGen(CDataCellStatic* cell) : m_pCell(cell) {}

    k220::PhysicalUnit GetAmplitudeUnit(k220::PhysicalUnit& unit, bool, INTrendProvider*) override {
        std::lock_guard lock(m_UnitLock);
        unit = m_Shown;
        return unit;
    }
    k220::PhysicalUnit GetSpeedUnit(k220::PhysicalUnit& unit, bool) override {
        unit = k220::UnitHz;
        return unit;
    }
    int GetPhaseType(bool) override { return phaseType; }
    int GetDetectionType() override { return 1; }
    int GetXAxisKind() override { return xKind; }
    bool LoadLine(int line, const std::atomic<int>*) override {
        std::lock_guard lock(m_LoadLock);
        ++loads;
        std::vector<MeasValue> values;
        if (line != 0 || !m_pCell->GetReportValues(values))
            return false;
        k220::PhysicalUnit shown;
        GetAmplitudeUnit(shown, false, nullptr);
        double f = 1, o = 0;
        k220::GetUnitConversion(m_pCell->GetUnit(), shown, f, o);
        for (MeasValue& v : values) {
            SetMeasValueMain(v, f * v.value1 + o);
            if (HasMeasValueRange(v))
                SetMeasValueRangeMin(v, f * GetMeasValueRangeMin(v) + o);
        }
        for (CNTrendProvider* s : series)
            s->Build(values);
        return true;
    }
    void SetShownUnit(const k220::PhysicalUnit& unit) {
        std::lock_guard lock(m_UnitLock);
        m_Shown = unit;
    }

    std::vector<CNTrendProvider*> series;
    std::atomic<int> loads{0};
    std::atomic<int> phaseType{1};
    std::atomic<int> xKind{1};

private:
    CDataCellStatic* m_pCell;
    std::mutex m_UnitLock;
    std::mutex m_LoadLock;
    k220::PhysicalUnit m_Shown = k220::UnitMPerS;
};

// A series that only hands out copies of fixed points.
class FixedSeries : public INTrendProvider {
public:
    explicit FixedSeries(std::vector<NTrendPoint> points, INTrendGen* generator = nullptr)
        : INTrendProvider(generator, 0), m_Points(std::move(points)) {}
    bool GetPointData(std::vector<NTrendPoint>& points, bool, const CScale*) override {
        points = m_Points;
        return !m_Points.empty();
    }
    bool Validate() override { return true; }
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override {
        unit = k220::UnitMmPerS;
        return unit;
    }

private:
    std::vector<NTrendPoint> m_Points;
};

// A point at time (and z) t with value y.
inline NTrendPoint Pt(double t, double y, uint16_t flags = 0) {
    NTrendPoint p = MakeEmptyNTrendPoint();
    p.x = t;
    p.z = t;
    p.SetY(y);
    p.flags = flags;
    return p;
}

class NTrendDbTest : public graphtest::GraphDbTest {
protected:
    // A static cell of the type holding the values, stored through the cell.
    template <class Cell> Cell* AddStatic(const QString& name, const std::vector<Stored>& values) {
        auto* cell = AddCell<Cell>(Cell::kDataType, name);
        EXPECT_NE(cell, nullptr);
        std::vector<MeasValue> records;
        for (const Stored& s : values) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, s.phase == DBL_MAX ? 1 : 2);
            SetRecordTimeMs(m, T(s.ms));
            SetMeasValueMain(m, s.value);
            if (s.phase != DBL_MAX)
                SetMeasValueSecond(m, s.phase);
            if (s.speedHz != DBL_MAX)
                SetMeasValueSpeed(m, s.speedHz);
            records.push_back(m);
        }
        EXPECT_TRUE(cell->StoreStaticValues(records, nullptr, 0, DBL_MAX));
        return cell;
    }
    // The program time ms after the fixture's day start.
    static double T(double ms) { return At(0) + ms; }
};

} // namespace ntrendtest
