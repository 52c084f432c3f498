#pragma once

// The static trend window on a test page over static cells of a real file: velocity cells in
// mm/s and a temperature cell, the window made as the factory makes it and run until idle, and
// the levels it asked its worker for.
#include "controls/DialogDriving.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/painters/GraphStatic.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/CmdRouter.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/PainterTestSupport.h"
#include "tests/graphs/TrendCellsSupport.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <functional>
#include <mutex>
#include <vector>

namespace statwnd_test {

// The window with the levels it requested recorded.
template <class Window> class RecordingWnd : public Window {
public:
    using Window::Window;
    int TryRequestUpdate(int level) override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_levels.push_back(level);
        }
        return Window::TryRequestUpdate(level);
    }
    std::vector<int> TakeLevels() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return std::exchange(m_levels, {});
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_levels;
};
using RecordingStaticWnd = RecordingWnd<GraphWnd_Static>;

// One entry of a built menu.
struct MenuEntry {
    QString text;
    uint32_t id = 0;
    bool checked = false;
    std::vector<MenuEntry> sub;
};

inline std::vector<MenuEntry> ReadMenu(QMenu* menu) {
    std::vector<MenuEntry> entries;
    for (QAction* a : menu->actions()) {
        MenuEntry e;
        e.text = a->isSeparator() ? QStringLiteral("-") : a->text();
        e.id = platform::ui::CmdRouter::GetActionCommand(a);
        e.checked = a->isChecked();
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

// The label dialog answered with the text (and OK), or cancelled.
inline std::function<void(QWidget*)> LabelDialog(QString* proposed, const QString& text, bool ok = true) {
    return [proposed, text, ok](QWidget* modal) {
        auto* dialog = dynamic_cast<CLabelAddOrEditDlg*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "dialog missing";
            modal->close();
            return;
        }
        auto* edit = modal->findChild<CEnterSendEdit*>();
        if (!edit) {
            ADD_FAILURE() << "edit missing";
            modal->close();
            return;
        }
        if (proposed)
            *proposed = edit->GetCrLfText();
        if (!ok) {
            modal->close();
            return;
        }
        edit->SetCrLfText(text);
        dialog->Confirm();
    };
}

// A trend window of the kind on the test page over the cells of a real file, made as the
// factory makes it and run until idle.
template <class RecordingWindow> class TrendWndFixture : public trendtest::TrendCellsTest {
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
        m_Window = new RecordingWindow(params, m_Db.get());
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
    // Runs the action while the modal windows that come up get the steps in turn.
    void Driven(std::vector<std::function<void(QWidget*)>> steps, const std::function<void()>& action) {
        controlstest::ModalSequence sequence(std::move(steps));
        action();
        Idle();
    }
    void Command(uint32_t id) {
        m_Window->SendMessage(platform::ui::WM_COMMAND, id, 0);
        Idle();
    }
    GraphView* View() { return m_Window->params->ViewParams; }
    CCursorbar* Bar() { return dynamic_cast<CCursorbar*>(m_Window->cursorBar.get()); }
    auto Painter(size_t i = 0) -> typename decltype(RecordingWindow::painters)::value_type {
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

    cUserGlobalSettings m_Settings;
    std::shared_ptr<graphwnd_test::EventLog> m_Log = std::make_shared<graphwnd_test::EventLog>();
    graphwnd_test::RecordingHost m_Host{m_Log};
    graphwnd_test::TestTabPage m_Page{&m_Host, m_Log};
    RecordingWindow* m_Window = nullptr;
};

class StaticWndTest : public TrendWndFixture<RecordingStaticWnd> {
protected:
    void TearDown() override {
        TrendWndFixture::TearDown();
        SetExportDataDialogRunner({});
    }
    IProviderTrend* Provider(size_t i) {
        return i < m_Window->providers.size() ? m_Window->providers[i] : nullptr;
    }
};

} // namespace statwnd_test
