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
#include "tests/graphs/TimeFamilyWndTestSupport.h"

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

using RecordingOrdAWnd = timefamily_test::RecordingWnd<GraphWnd_OrdA>;
using OrdATabPage = timefamily_test::SharingTabPage;

class OrdAWndTest : public timefamily_test::WindowFixture<ordatest::OrdATest, RecordingOrdAWnd> {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        g_UserGlobalSettings.StackedGraphCnt = 8;
        g_UserGlobalSettings.FixScaleYVel = 10.0f;
        g_UserGlobalSettings.StaticV2 = 1;
        g_UserGlobalSettings.SwitchStaticV2 = 0;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.DispInDynConfirmTxt = 0;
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
        return ShowWindow(params, m_Db.get(), rect);
    }
    void Key(uint32_t key, IGraph* painter = nullptr) {
        m_Window->OnPainterKeyDown(key, 1, 0, painter);
        Idle();
    }
    GraphView* View() { return m_Window->params->ViewParams; }
    CCursorbar* Bar() { return m_Window->GetCursorbar(); }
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
};

} // namespace ordawnd_test
