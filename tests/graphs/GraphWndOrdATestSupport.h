#pragma once

// The order-analysis window on a test page over order cells of a real file: records of known
// orders, amplitudes, phases and speeds stored through the data layer, the window made as the
// factory makes it and run until idle, the levels it asked its worker for, and its context
// menu read back.
#include "controls/ControlsTestSupport.h"
#include "controls/DialogDriving.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/OrdALine.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/windows/GraphWnd_OrdA.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/GraphWndStaticSupport.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/OrdARecordSupport.h"
#include "tests/graphs/PainterTestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QMenu>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ordawnd_test {

using graphwnd_test::SaveArtefact;
using painter_test::PixelOf;

// One entry of a built menu, with its enabled state.
struct MenuEntry {
    QString text;
    uint32_t id = 0;
    bool checked = false;
    bool enabled = true;
    std::vector<MenuEntry> sub;
};

inline std::vector<MenuEntry> ReadMenu(QMenu* menu) {
    std::vector<MenuEntry> entries;
    for (QAction* a : menu->actions()) {
        MenuEntry e;
        e.text = a->isSeparator() ? QStringLiteral("-") : a->text();
        e.id = platform::ui::CmdRouter::GetActionCommand(a);
        e.checked = a->isChecked();
        e.enabled = a->isEnabled();
        if (a->menu())
            e.sub = ReadMenu(a->menu());
        entries.push_back(e);
    }
    return entries;
}

inline QStringList Texts(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries)
        out << e.text;
    return out;
}

inline const MenuEntry* Find(const std::vector<MenuEntry>& entries, const QString& text) {
    for (const MenuEntry& e : entries)
        if (e.text == text)
            return &e;
    return nullptr;
}

// The window with the levels it requested recorded.
class RecordingOrdAWnd : public GraphWnd_OrdA {
public:
    using GraphWnd_OrdA::GraphWnd_OrdA;
    int TryRequestUpdate(int level) override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_levels.push_back(level);
        }
        return GraphWnd_OrdA::TryRequestUpdate(level);
    }
    std::vector<int> TakeLevels() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return std::exchange(m_levels, {});
    }
    bool Asked(int level) {
        std::lock_guard<std::mutex> guard(m_mutex);
        return std::find(m_levels.begin(), m_levels.end(), level) != m_levels.end();
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_levels;
};

// The page hands a shared cursor to its other windows, as the real tab does, and records it.
class OrdATabPage : public graphwnd_test::TestTabPage {
public:
    using TestTabPage::TestTabPage;
    void SyncCursorToOthers(IGraphWnd* source, ICCursor* cursor) override {
        TestTabPage::SyncCursorToOthers(source, cursor);
        for (IGraphWnd* w : windows)
            if (w != source)
                w->AdoptCursor(cursor, source);
    }
};

class OrdAWndTest : public ordatest::OrdATest {
protected:
    void SetUp() override {
        OrdATest::SetUp();
        m_Settings = g_UserGlobalSettings;
        g_UserGlobalSettings.StackedGraphCnt = 8;
        g_UserGlobalSettings.StackedGraphCntOverride = -1;
        g_UserGlobalSettings.StackedGraphColumnCnt = 1;
        g_UserGlobalSettings.LockCursor = 0;
        g_UserGlobalSettings.AlignTime = 0;
        g_UserGlobalSettings.DisplayDataList = 0;
        g_UserGlobalSettings.FixScaleYEnable = 0;
        g_UserGlobalSettings.FixScaleYVel = 10.0f;
        g_UserGlobalSettings.StaticV2 = 1;
        g_UserGlobalSettings.SwitchStaticV2 = 0;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.Grid = 4;
        g_UserGlobalSettings.ValPrec = 3;
        g_UserGlobalSettings.FreqPrec = 3;
        g_UserGlobalSettings.DispInDynConfirmTxt = 0;
        g_GraphStyleSet.SetSignal(1, painter_test::kSignal);
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        m_Page.resize(900, 700);
        m_Page.show();
    }
    void TearDown() override {
        CloseWindows();
        g_UserGlobalSettings = m_Settings;
        OrdATest::TearDown();
    }
    void CloseWindows() {
        for (RecordingOrdAWnd* w : m_Windows)
            w->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Windows.clear();
        m_Page.windows.clear();
        m_Window = nullptr;
    }

    // An order cell of count records a minute apart: orders 0.5, 1, 2, 3 with the amplitude
    // order x (1 + record) and the phase 10 x order + record, speed 20 Hz + record.
    int32_t AddRunCell(const QString& name, int count, int32_t type = CDataCellOrder::kDataType) {
        CDataCellOrderType* cell = AddOrderCell(name, type);
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        for (int r = 0; r < count; ++r)
            StoreOrder(cell, At(60.0 * r), Points(r), 20.0 + r);
        return cell->GetId();
    }
    static std::vector<ordatest::OrderPoint> Points(int record) {
        std::vector<ordatest::OrderPoint> p;
        for (float order : {0.5f, 1.f, 2.f, 3.f})
            p.push_back({order, Amplitude(order, record), Phase(order, record)});
        return p;
    }
    static float Amplitude(double order, int record) { return float(order * (1 + record)); }
    static float Phase(double order, int record) { return float(10 * order + record); }

    // The window over the cells of the reopened file, made, started and idle.
    RecordingOrdAWnd* MakeWindow(const std::vector<int32_t>& cells, int viewType = 1,
                                 const std::function<void(GraphView*)>& prepare = {},
                                 const QRect& rect = QRect(10, 10, 700, 450)) {
        if (m_Windows.empty())
            Reopen();
        auto* params = new GraphParams;
        for (int32_t id : cells)
            if (CDataCell* cell = m_Db->FindCell(id))
                params->AddCell(id, cell->GetName(), cell->GetDataType());
        params->ActiveCell = cells.empty() ? 0 : cells.front();
        params->ViewParams->ViewType = viewType;
        params->ViewParams->DisplayUserLabel = 0;
        params->ViewParams->ViewDetectTp = 1;
        params->ViewParams->OrderType = 1;
        params->ViewParams->WaterfallAxeZ = 1;
        params->ViewParams->PhaseType = 1;
        params->ViewParams->ViewUnit = k220::UnitMmPerS;
        if (prepare)
            prepare(params->ViewParams);
        auto* window = new RecordingOrdAWnd(params, m_Db.get());
        window->Create(&m_Page, platform::ui::RECT::FromQRect(rect),
                       platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000 + int(m_Windows.size()));
        m_Page.windows.push_back(window);
        m_Windows.push_back(window);
        m_Window = window;
        window->StartGraph();
        Idle(window);
        window->TakeLevels();
        return window;
    }
    static void Idle(IGraphWnd* window) {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            window->WaitUntilIdle();
        }
    }
    void Idle() { Idle(m_Window); }
    void Command(uint32_t id) {
        m_Window->SendMessage(platform::ui::WM_COMMAND, id, 0);
        Idle();
    }
    void Key(uint32_t key, IGraph* painter = nullptr) {
        m_Window->OnPainterKeyDown(key, 1, 0, painter);
        Idle();
    }
    GraphView* View() { return m_Window->params->ViewParams; }
    CCursorbar* Bar() { return m_Window->GetCursorbar(); }
    QImage Grab() {
        Idle();
        return m_Window->grab().toImage();
    }
    QRect InWindow(QWidget* painter) const {
        return QRect(painter->mapTo(m_Window, QPoint(0, 0)), painter->size());
    }
    // The context menu a right click in the painter raises over the item (null: the plot).
    std::vector<MenuEntry> ContextMenu(IGraph* painter, IMovable* item = nullptr,
                                       QPoint at = QPoint(100, 100)) {
        std::vector<MenuEntry> entries;
        bool seen = false;
        QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* menu) {
            seen = true;
            entries = ReadMenu(menu);
            menu->close();
        });
        m_Window->OnPainterContextMenu(0, {at.x(), at.y()}, painter, item);
        delete poll.data();
        EXPECT_TRUE(seen);
        return entries;
    }
    // The texts of the bar's value items, in order.
    std::vector<std::pair<QString, QString>> BarItems() {
        std::vector<std::pair<QString, QString>> out;
        if (!Bar())
            return out;
        for (ICurbarItem* item : Bar()->GetItems()) {
            if (auto* value = dynamic_cast<CCurbarEditItemOD*>(item))
                out.push_back({value->label, value->unitText});
            else if (auto* box = dynamic_cast<CCurbarCheckBox*>(item))
                out.push_back({box->label, QStringLiteral("[box]")});
        }
        return out;
    }

    cUserGlobalSettings m_Settings;
    std::shared_ptr<graphwnd_test::EventLog> m_Log = std::make_shared<graphwnd_test::EventLog>();
    graphwnd_test::RecordingHost m_Host{m_Log};
    OrdATabPage m_Page{&m_Host, m_Log};
    std::vector<RecordingOrdAWnd*> m_Windows;
    RecordingOrdAWnd* m_Window = nullptr;
};

} // namespace ordawnd_test
