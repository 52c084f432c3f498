#pragma once

// The multi-cell trend window on a test page over static cells of a real file: velocity cells
// in mm/s, temperature cells and cells measured with the speed, the window made as the factory
// makes it and run until idle, the levels it asked its worker for and the limit messages it
// received. The page, the menus and the dialogs are driven as in the static window's tests.
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/windows/GraphWnd_Static2.h"
#include "model/tree/MeasValue.h"
#include "tests/graphs/GraphWndStaticSupport.h"

#include <cfloat>
#include <utility>
#include <vector>

namespace statwnd2_test {

using statwnd_test::Find;
using statwnd_test::LabelDialog;
using statwnd_test::MenuEntry;
using statwnd_test::ReadMenu;
using statwnd_test::Texts;

// The window with its levels recorded; the private limit messages arrive here and the editing
// itself is not run.
class RecordingStatic2Wnd : public statwnd_test::RecordingWnd<GraphWnd_Static2> {
public:
    using RecordingWnd::RecordingWnd;
    intptr_t AddLimitValueAtClick() override {
        ++addLimitCalls;
        return 0;
    }
    intptr_t EditLimitAtMenuItem() override {
        ++editLimitCalls;
        return 0;
    }
    int addLimitCalls = 0;
    int editLimitCalls = 0;
};

// The cursor's pen in these tests.
constexpr COLORREF kCursorColour = 0x0000C800; // green

class Static2WndTest : public statwnd_test::TrendWndFixture<RecordingStatic2Wnd> {
protected:
    void SetUp() override {
        TrendWndFixture::SetUp();
        g_UserGlobalSettings.StackedGraphCnt = 8;
        g_UserGlobalSettings.StackedGraphCntOverride = -1;
        g_UserGlobalSettings.TrendViewType = 1;
        g_UserGlobalSettings.DefScaleTyp = 0;
        g_UserGlobalSettings.DefScaleSize = 0;
        g_UserGlobalSettings.LimitView = 2;
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetLabelFont(0, font);
        g_GraphStyleSet.SetCursor(kCursorColour);
    }
    // A velocity cell of a kind measured with the speed: values and speeds in Hz, a minute apart.
    int32_t VelocityWithSpeed(const QString& name, const std::vector<std::pair<double, double>>& values) {
        CDataCell* cell = AddStatic(kSpeedCellType, name, k220::UnitMmPerS);
        std::vector<MeasValue> records;
        for (size_t i = 0; i < values.size(); ++i) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 1);
            SetRecordTimeMs(m, At(60.0 * double(i)));
            SetMeasValueMain(m, values[i].first);
            SetMeasValueSpeed(m, values[i].second);
            records.push_back(m);
        }
        auto* stat = dynamic_cast<CDataCellStatic*>(cell);
        EXPECT_TRUE(stat && stat->StoreStaticValues(records, nullptr, 0, DBL_MAX));
        return cell->GetId();
    }
    static constexpr int32_t kSpeedCellType = 5;
    // The pixel of the painter's plot at a time of the horizontal axis, half way up.
    QPoint PlotPoint(double time, size_t painter = 0) {
        CGraphNStatic* p = Painter(painter);
        const ITransform* x = p ? p->GetXTransform() : nullptr;
        return x ? QPoint(int(x->Transform(time)), p->height() / 2) : QPoint();
    }
    std::vector<CMovableLabel*>* LabelsOf(size_t i, int view = 1) {
        INTrendProvider* one = SeriesAt(i);
        return one ? one->GetLabelList(view - 1, 0) : nullptr;
    }
    INTrendProvider* SeriesAt(size_t i) {
        return i < m_Window->series.size() ? m_Window->series[i] : nullptr;
    }
};

} // namespace statwnd2_test
