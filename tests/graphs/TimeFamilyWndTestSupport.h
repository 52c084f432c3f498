#pragma once

// What the order-analysis and time window tests share: the window with the update levels it
// asked for recorded, the page that hands a shared cursor to its other windows, and a fixture
// over a data fixture with the settings, the page and the windows made on it.
#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/PainterTestSupport.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace timefamily_test {

// The window with the levels it requested recorded.
template <class Wnd> class RecordingWnd : public Wnd {
public:
    using Wnd::Wnd;
    int TryRequestUpdate(int level) override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_levels.push_back(level);
        }
        return Wnd::TryRequestUpdate(level);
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
class SharingTabPage : public graphwnd_test::TestTabPage {
public:
    using TestTabPage::TestTabPage;
    void SyncCursorToOthers(IGraphWnd* source, ICCursor* cursor) override {
        TestTabPage::SyncCursorToOthers(source, cursor);
        for (IGraphWnd* w : windows)
            if (w != source)
                w->AdoptCursor(cursor, source);
    }
};

// The data fixture with the settings the windows read pinned (and restored afterwards), the
// page shown, and the windows made on it closed at the end.
template <class Fixture, class Window> class WindowFixture : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        m_Settings = g_UserGlobalSettings;
        g_UserGlobalSettings.StackedGraphCntOverride = -1;
        g_UserGlobalSettings.StackedGraphColumnCnt = 1;
        g_UserGlobalSettings.LockCursor = 0;
        g_UserGlobalSettings.AlignTime = 0;
        g_UserGlobalSettings.DisplayDataList = 0;
        g_UserGlobalSettings.FixScaleYEnable = 0;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Grid = 4;
        g_UserGlobalSettings.ValPrec = 3;
        g_UserGlobalSettings.FreqPrec = 3;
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
        Fixture::TearDown();
    }
    void CloseWindows() {
        for (Window* w : m_Windows)
            w->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Windows.clear();
        m_Page.windows.clear();
        m_Window = nullptr;
    }

    // The window over the parameters made on the page at the rectangle, started and idle.
    Window* ShowWindow(GraphParams* params, I_Db* db, const QRect& rect) {
        auto* window = new Window(params, db);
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
    // Events handled here may ask for another update, so the worker is waited for after
    // each round.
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
    // The picture of the window as the screen shows it.
    QImage Grab() {
        Idle();
        return m_Window->grab().toImage();
    }
    // The painter's rectangle in the window's grab.
    QRect InWindow(QWidget* painter) const {
        return QRect(painter->mapTo(m_Window, QPoint(0, 0)), painter->size());
    }

    cUserGlobalSettings m_Settings;
    std::shared_ptr<graphwnd_test::EventLog> m_Log = std::make_shared<graphwnd_test::EventLog>();
    graphwnd_test::RecordingHost m_Host{m_Log};
    SharingTabPage m_Page{&m_Host, m_Log};
    std::vector<Window*> m_Windows;
    Window* m_Window = nullptr;
};

} // namespace timefamily_test
