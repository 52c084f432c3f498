#pragma once

// The multi-cell trend window on a test page over static cells of a real file: velocity cells
// in mm/s and temperature cells, the window made as the factory makes it and run until idle, and
// the levels it asked its worker for. The menu readers are those of the static window's tests.
#include "app_controls/DialogDriving.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/windows/GraphWnd_Static2.h"
#include "model/cells/GraphParams.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/CmdRouter.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/GraphWndStaticSupport.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/PainterTestSupport.h"
#include "tests/graphs/TrendCellsSupport.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <functional>
#include <mutex>
#include <vector>

namespace statwnd2_test {

using controlstest::ModalSequence;
using statwnd_test::Find;
using statwnd_test::LabelDialog;
using statwnd_test::MenuEntry;
using statwnd_test::ReadMenu;
using statwnd_test::Texts;

// The window with the levels it requested recorded.
class RecordingStatic2Wnd : public GraphWnd_Static2 {
public:
    using GraphWnd_Static2::GraphWnd_Static2;
    int TryRequestUpdate(int level) override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_levels.push_back(level);
        }
        return GraphWnd_Static2::TryRequestUpdate(level);
    }
    // The private limit messages arrive here; the editing itself is not run.
    intptr_t AddLimitValueAtClick() override {
        ++addLimitCalls;
        return 0;
    }
    intptr_t EditLimitAtMenuItem() override {
        ++editLimitCalls;
        return 0;
    }
    std::vector<int> TakeLevels() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return std::exchange(m_levels, {});
    }

    int addLimitCalls = 0;
    int editLimitCalls = 0;

private:
    std::mutex m_mutex;
    std::vector<int> m_levels;
};

// The cursor's pen in these tests.
constexpr COLORREF kCursorColour = 0x0000C800; // green

class Static2WndTest : public trendtest::TrendCellsTest {
protected:
    void SetUp() override {
        TrendCellsTest::SetUp();
        m_Settings = g_UserGlobalSettings;
        g_UserGlobalSettings.Temperature = k220::UnitCelsius;
        g_UserGlobalSettings.LockCursor = 0;
        g_UserGlobalSettings.AlignTime = 0;
        g_UserGlobalSettings.DisplayDataList = 0;
        g_UserGlobalSettings.FixScaleYEnable = 0;
        g_UserGlobalSettings.StackedGraphColumnCnt = 1;
        g_UserGlobalSettings.StackedGraphCnt = 8;
        g_UserGlobalSettings.StackedGraphCntOverride = -1;
        g_UserGlobalSettings.TrendViewType = 1;
        g_UserGlobalSettings.DefScaleTyp = 0;
        g_UserGlobalSettings.DefScaleSize = 0;
        g_UserGlobalSettings.LimitView = 2;
        g_UserGlobalSettings.HideMeasSign = 0;
        g_UserGlobalSettings.Grid = 4;
        g_UserGlobalSettings.ValPrec = 3;
        // The program's defaults: a linear value axis, at most three value axes, legends up to
        // nine tenths of the plot.
        g_UserGlobalSettings.SpecTpAxeTypeY = 1;
        g_UserGlobalSettings.MultiAxeYMaxCount = 3;
        g_UserGlobalSettings.LegendHideCoefH = 0.9f;
        g_UserGlobalSettings.LegendHideCoefV = 0.9f;
        g_GraphStyleSet.SetSignal(1, painter_test::kSignal);
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        g_GraphStyleSet.SetLabelFont(0, font);
        g_GraphStyleSet.SetCursor(kCursorColour);
        m_Page.resize(900, 700);
        m_Page.show();
    }
    void TearDown() override {
        CloseWindow();
        g_UserGlobalSettings = m_Settings;
        TrendCellsTest::TearDown();
    }
    void CloseWindow() {
        if (m_Window)
            m_Window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Window = nullptr;
    }
    void Reopen() {
        const int32_t point = m_Point->GetId();
        m_Buffer.reset();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        m_Point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(point));
        ASSERT_NE(m_Point, nullptr);
    }
    // Values at seconds 0, 60, 120 ... from the list.
    static std::vector<trendtest::Value> Series(const std::vector<double>& values, double step = 60) {
        std::vector<trendtest::Value> out;
        for (size_t i = 0; i < values.size(); ++i)
            out.push_back({double(i) * step, values[i]});
        return out;
    }
    int32_t Velocity(const QString& name, const std::vector<double>& values) {
        return AddVelocity(name, Series(values))->GetId();
    }
    int32_t Temperature(const QString& name, const std::vector<double>& values) {
        return AddStatic(CDataCellManual::kDataType, name, k220::UnitCelsius, Series(values))->GetId();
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
    // The window over the cells of the reopened file, made, started and idle.
    void MakeWindow(const std::vector<int32_t>& cells, const std::function<void(GraphView*)>& prepare = {},
                    const QRect& rect = QRect(10, 10, 700, 450)) {
        Reopen();
        auto* params = new GraphParams;
        for (int32_t id : cells)
            if (CDataCell* cell = m_Db->FindCell(id))
                params->AddCell(id, cell->GetName(), cell->GetDataType());
        params->ActiveCell = cells.empty() ? 0 : cells.front();
        params->ViewParams->ViewType = 1;
        params->ViewParams->LimitViewType = 2;
        params->ViewParams->DisplayUserLabel = 1;
        params->ViewParams->ViewUnit = k220::UnitMmPerS;
        if (prepare)
            prepare(params->ViewParams);
        m_Window = new RecordingStatic2Wnd(params, m_Db.get());
        m_Window->Create(&m_Page, platform::ui::RECT::FromQRect(rect),
                         platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000);
        m_Page.windows.push_back(m_Window);
        m_Window->StartGraph();
        Idle();
        m_Window->TakeLevels();
    }
    // Events handled here may ask for another update, so the worker is waited for after
    // each round.
    void Idle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            m_Window->WaitUntilIdle();
        }
    }
    void Command(uint32_t id) {
        m_Window->SendMessage(platform::ui::WM_COMMAND, id, 0);
        Idle();
    }
    GraphView* View() { return m_Window->params->ViewParams; }
    CCursorbar* Bar() { return dynamic_cast<CCursorbar*>(m_Window->cursorBar.get()); }
    CGraphNStatic* Painter(size_t i = 0) {
        return i < m_Window->painters.size() ? m_Window->painters[i] : nullptr;
    }
    // The context menu the painter's right click raises over the item (null: the plot).
    std::vector<MenuEntry> ContextMenu(IMovable* item = nullptr, QPoint at = QPoint(100, 100)) {
        std::vector<MenuEntry> entries;
        bool seen = false;
        QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* menu) {
            seen = true;
            entries = ReadMenu(menu);
            menu->close();
        });
        m_Window->OnPainterContextMenu(0, {at.x(), at.y()}, Painter(), item);
        delete poll.data();
        EXPECT_TRUE(seen);
        return entries;
    }
    // The picture of the window's client area as the screen shows it.
    QImage Grab() {
        Idle();
        return m_Window->grab().toImage();
    }
    // Runs the action while the modal windows that come up get the steps in turn.
    void Driven(std::vector<std::function<void(QWidget*)>> steps, const std::function<void()>& action) {
        ModalSequence sequence(std::move(steps));
        action();
        Idle();
    }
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

    cUserGlobalSettings m_Settings;
    std::shared_ptr<graphwnd_test::EventLog> m_Log = std::make_shared<graphwnd_test::EventLog>();
    graphwnd_test::RecordingHost m_Host{m_Log};
    graphwnd_test::TestTabPage m_Page{&m_Host, m_Log};
    RecordingStatic2Wnd* m_Window = nullptr;
};

} // namespace statwnd2_test
