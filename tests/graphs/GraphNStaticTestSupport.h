#pragma once

// What the N-trend painter tests share: static cells with stored values in a real file, the
// N-trend buffer over them, and a painter of the test owner with the series of those cells, a
// time range over their values and one value range per unit.
#include "NTrendTestSupport.h"
#include "PainterHarness.h"
#include "PainterTestSupport.h"

#include "graphs/common/UnitScales.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nstatic_test {

// The owner of an N-trend painter: a static-value window whose series movables are the test's.
class NTrendOwner : public painter_test::PainterTestOwner {
public:
    NTrendOwner() { kind = kGraphWndStatic2; }
    int GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) override {
        askedFor = series;
        list.insert(list.end(), movables.begin(), movables.end());
        return 1;
    }
    std::vector<IMovable*> GetLineMovables() override { return lineMovables; }
    bool IsMultiRecordView() override { return multiRecord; }
    void SelectPainter(IGraph* painter) override { selected = painter; }
    bool IsPainterSelected(IGraph* painter) override { return painter && painter == selected; }
    int UpdateCursorBar() override {
        ++cursorBarUpdates;
        return 1;
    }

    std::vector<IMovable*> movables;
    std::vector<IMovable*> lineMovables;
    INTrendProvider* askedFor = nullptr;
    bool multiRecord = false;
    IGraph* selected = nullptr;
    int cursorBarUpdates = 0;
};

// One stored value: seconds after the fixture's day and the value.
struct Value {
    double seconds;
    double value;
};

class NStaticTest : public graphtest::NTrendDbTest {
protected:
    void SetUp() override {
        NTrendDbTest::SetUp();
        if (HasFatalFailure())
            return;
        g_UserGlobalSettings.Temperature = k220::UnitCelsius;
        g_UserGlobalSettings.HideMeasSign = 0;
        g_UserGlobalSettings.DispRefer = 0;
        g_UserGlobalSettings.DispConfirm = 0;
        g_UserGlobalSettings.LimitView = 2;
        g_UserGlobalSettings.DisplayUnitX = 1;
        m_View.Grid = 1;
        m_View.LimitViewType = 2;
        m_Harness.Start();
    }
    void TearDown() override {
        m_Harness.Stop();
        NTrendDbTest::TearDown();
    }

    // A static cell of the unit holding the values: a temperature cell for degrees, else a
    // vibration cell.
    CDataCellStatic* AddValues(const QString& name, const k220::PhysicalUnit& unit,
                               const std::vector<Value>& values) {
        const bool degrees = k220::UnitsEqual(unit, k220::UnitCelsius);
        CDataCellStatic* cell =
            AddStatic(degrees ? CDataCellIRTemp::kDataType : CDataCellWideband::kDataType, name, unit);
        StoreValues(cell, values);
        return cell;
    }
    static void StoreValues(CDataCellStatic* cell, const std::vector<Value>& values) {
        std::vector<MeasValue> records;
        for (const Value& v : values) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 1);
            SetRecordTimeMs(m, At(v.seconds));
            SetMeasValueMain(m, v.value);
            records.push_back(m);
        }
        ASSERT_TRUE(cell->StoreStaticValues(records, nullptr, 0, 100));
    }
    // The buffer over the cells, the active one given, and its amplitude series in cell order.
    void MakeSeries(const std::vector<CDataCell*>& cells, int active = 0) {
        m_Buffer = MakeNTrendBuffer(cells, active);
        ASSERT_NE(m_Buffer, nullptr);
        m_Series.clear();
        for (int i = 0; i < m_Buffer->GetCount(); ++i) {
            INTrendProvider* series = nullptr;
            ASSERT_TRUE(m_Buffer->GetGeneratorAt(i)->GetAmplitudeProvider(0, series));
            m_Series.push_back(series);
        }
        if (active >= 0 && active < int(m_Series.size()))
            m_Series[size_t(active)]->MakeActiveSeries();
    }
    static k220::PhysicalUnit UnitOf(INTrendProvider* series) {
        k220::PhysicalUnit unit;
        series->GetUnit(unit);
        return unit;
    }
    // A painter with the series, the time range and the value ranges given.
    CGraphNStatic* MakePainter(double fromSeconds, double toSeconds) {
        m_Painter = m_Harness.Make<CGraphNStatic>();
        for (INTrendProvider* series : m_Series)
            m_Painter->AddProvider(series);
        m_X = CScale(At(fromSeconds), At(toSeconds));
        m_Painter->SetScales(&m_X, &m_Units, nullptr);
        m_Painter->SetGraphView(&m_View);
        return m_Painter;
    }
    void SetRange(INTrendProvider* series, double from, double to) {
        m_Units.SetScaleForUnit(UnitOf(series), CScale(from, to), false);
    }
    // The whole painter into its display image, overlays included; the picture.
    QImage DrawAll() {
        EXPECT_EQ(m_Painter->DrawContent(), 1);
        m_Painter->RedrawOverlays();
        return painter_test::DisplayImage(*m_Painter);
    }
    QPoint PixelAt(INTrendProvider* series, double seconds, double value) {
        const ITransform* y = m_Painter->GetYTransforms().FindTransform(UnitOf(series));
        const ITransform* x = m_Painter->GetXTransform();
        if (!x || !y)
            return {-1, -1};
        return {painter_test::PixelOf(x, At(seconds)), painter_test::PixelOf(y, value)};
    }
    NTrendOwner* Owner() { return m_Harness.GetOwnerWindow(); }

    painter_test::PainterHarness<NTrendOwner> m_Harness;
    std::unique_ptr<CBufferNTrendCells> m_Buffer;
    std::vector<INTrendProvider*> m_Series;
    CGraphNStatic* m_Painter = nullptr;
    CScale m_X{0, 1};
    CNUnitScales m_Units;
    GraphView m_View;
};

} // namespace nstatic_test
