/*
 * Lets a test build N-trend series from records that went through a real database and read them
 * back as plain vectors. A cell is inserted first, then filled with amplitude-phase records, and
 * the buffer is rebuilt over the cells last. Buffers are made on the fixture's shared parameters,
 * and the global display settings are fixed before each test, so expected numbers don't depend on
 * an earlier one.
 */
#pragma once

// Static cells with stored values on a real file, an N-trend buffer over them and the points
// their series show.
#include "GraphDataFixture.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendProviders.h"
#include "model/cells/Labels.h"
#include "model/tree/MeasValue.h"

#include <cmath>

namespace graphtest {

struct StoredValue {
    double seconds; // after the fixture's day
    double value;
    double phase = 0;
    double speed = DBL_MAX;
};

class NTrendDbTest : public GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitMPerS2;
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        g_UserGlobalSettings.PhaseType = 1;
        g_UserGlobalSettings.ShowLegendUnits = 0;
    }
    void TearDown() override {
        // Clears the global hook so that one installed by a test can't act on the next.
        SetStoredValueSelectionHook(nullptr);
        GraphDbTest::TearDown();
    }

    CDataCellStatic* AddStatic(int32_t type, const QString& name, const k220::PhysicalUnit& unit) {
        auto* cell = AddCell<CDataCellStatic>(type, name);
        EXPECT_NE(cell, nullptr);
        // The unit is set before the insert so that the inserted cell already carries it.
        cell->SetUnit(unit);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    static void Store(CDataCellStatic* cell, const std::vector<StoredValue>& values) {
        std::vector<MeasValue> records;
        for (const StoredValue& v : values) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 2);
            SetRecordTimeMs(m, At(v.seconds));
            SetMeasValueMain(m, v.value);
            SetMeasValueSecond(m, v.phase);
            SetMeasValueSpeed(m, v.speed);
            records.push_back(m);
        }
        // A failed assertion here leaves only this function; the calling test runs on.
        ASSERT_TRUE(cell->StoreStaticValues(records, nullptr, 0, 100));
    }
    // The buffer over the listed cells, rebuilt.
    std::unique_ptr<CBufferNTrendCells> MakeNTrendBuffer(const std::vector<CDataCell*>& cells,
                                                         int32_t active = 0) {
        // The list is shared by all calls, so without this a second buffer would also cover the
        // first one's cells.
        m_Params.Cells.RemoveAll();
        for (CDataCell* c : cells)
            m_Params.AddCell(c->GetId(), c->GetName(), c->GetDataType());
        m_Params.ActiveCell = active;
        auto buffer = std::make_unique<CBufferNTrendCells>(m_Db.get(), &m_Params, &m_Stop, 1);
        buffer->Rebuild();
        return buffer;
    }
    // A null series and a failed read both come back as an empty vector.
    static std::vector<NTrendPoint> Points(INTrendProvider* series) {
        std::vector<NTrendPoint> points;
        if (series)
            series->GetPointData(points, false, nullptr);
        return points;
    }
    static std::vector<double> Ys(INTrendProvider* series) {
        std::vector<double> ys;
        for (const NTrendPoint& p : Points(series))
            ys.push_back(p.y);
        return ys;
    }
    static std::vector<double> Mains(const std::vector<MeasValue>& values) {
        std::vector<double> out;
        for (const MeasValue& m : values)
            out.push_back(m.value1);
        return out;
    }
};

} // namespace graphtest
