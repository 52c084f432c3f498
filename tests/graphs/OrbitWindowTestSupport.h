#pragma once

// The orbit and filtered-orbit windows on a test page over a real SQLite file: orbit records of
// two circling probe channels with known DC offsets, and filtered-orbit records of known orders,
// stored through the data layer; the window made as the factory makes it over the reopened file,
// started and run until idle, with the levels it asked for recorded.
#include "app/ModalDriver.h"
#include "controls/ControlsTestSupport.h"
#include "controls/DialogDriving.h"
#include "controls/GraphStyleSet.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/painters/GraphTime.h"
#include "graphs/windows/GraphWnd_FOrbit.h"
#include "graphs/windows/GraphWnd_Orbit.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/GraphWndOrdATestSupport.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/OrbitRecordSupport.h"
#include "tests/graphs/PainterTestSupport.h"

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace orbitwnd_test {

using graphwnd_test::SaveArtefact;
using ordawnd_test::Find;
using ordawnd_test::MenuEntry;
using ordawnd_test::ReadMenu;
using ordawnd_test::Texts;
using painter_test::PixelOf;
using statwnd_test::LabelDialog;

constexpr double kPi = 3.141592653589793;
constexpr COLORREF kSignal = painter_test::kSignal;

// A window with the levels it requested recorded.
template <class W> class Recording : public W {
public:
    using W::W;
    int TryRequestUpdate(int level) override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_levels.push_back(level);
        }
        return W::TryRequestUpdate(level);
    }
    std::vector<int> TakeLevels() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return std::exchange(m_levels, {});
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_levels;
};
using OrbitWnd = Recording<GraphWnd_Orbit>;
using FOrbitWnd = Recording<GraphWnd_FOrbit>;

// One stored order: amplitudes and phases (degrees) of both channels.
struct OrderComp {
    float ampA, ampB, phaseA, phaseB, order;
};

class OrbitWndTest : public orbittest::OrbitRecordTest {
protected:
    void SetUp() override {
        OrbitRecordTest::SetUp();
        m_Settings = g_UserGlobalSettings;
        g_UserGlobalSettings.LockCursor = 0;
        g_UserGlobalSettings.AlignTime = 0;
        g_UserGlobalSettings.DisplayDataList = 0;
        g_UserGlobalSettings.FixScaleYEnable = 0;
        g_UserGlobalSettings.DisplayUserLabel = 0;
        g_UserGlobalSettings.OrbitViewType = 4;
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        g_UserGlobalSettings.Grid = 4;
        g_UserGlobalSettings.ValPrec = 3;
        g_UserGlobalSettings.FreqPrec = 3;
        g_UserGlobalSettings.DispInDynConfirmTxt = 0;
        g_GraphStyleSet.SetSignal(1, kSignal);
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        m_Page.resize(900, 700);
        m_Page.show();
    }
    void TearDown() override {
        CloseWindow();
        g_UserGlobalSettings = m_Settings;
        OrbitRecordTest::TearDown();
    }
    void CloseWindow() {
        if (!m_Window)
            return;
        m_Page.windows.clear();
        m_Window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Window = nullptr;
    }

    // n samples of two revolutions: a = r cos, b = r sin (counter-clockwise in a/b), with the
    // DC offsets of the shape; the stored record's id.
    int32_t StoreCircle(CDataCellOrbit* cell, double seconds, float radius,
                        const orbittest::OrbitShape& shape, int n = 200, int direction = 1) {
        std::vector<OrbitSample> s;
        for (int i = 0; i < n; ++i) {
            const double t = 2 * kPi * 2.0 * i / n;
            s.push_back({float(radius * std::cos(t)), float(direction * radius * std::sin(t)), uint8_t(0)});
        }
        return StoreOrbit(cell, At(seconds), s, shape);
    }

    // A filtered-orbit cell in µm.
    CDataCellFO* AddFO(const QString& name = QStringLiteral("FO")) {
        auto* cell = AddCell<CDataCellFO>(27, name);
        if (!cell)
            return nullptr;
        cell->SetUnit(k220::UnitMicrometre);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    int32_t StoreFO(CDataCellFO* cell, double seconds, double speedHz, const std::vector<OrderComp>& comps) {
        std::vector<uint8_t> items(comps.size() * 37, 0);
        for (size_t i = 0; i < comps.size(); ++i) {
            const float f[4] = {comps[i].ampA, comps[i].ampB, comps[i].phaseA, comps[i].phaseB};
            std::memcpy(items.data() + i * 37, f, sizeof f);
            std::memcpy(items.data() + i * 37 + 32, &comps[i].order, 4);
        }
        DynRecordHeader hdr;
        hdr.Time = MsToFileTime(At(seconds));
        hdr.ItemCount = int32_t(comps.size());
        hdr.Speed = speedHz;
        int id = 0;
        EXPECT_TRUE(m_Db->SaveFilteredOrbitRecord(cell, id, hdr, items.data()));
        return id;
    }

    // The window over the reopened file showing the cells, the first active; prepare may set
    // its view. Made at 10, 10 with the size, started, idle.
    template <class W>
    W* MakeWindow(const std::vector<int32_t>& cells, int viewType,
                  const std::function<void(GraphView*)>& prepare = {}, QSize size = QSize(640, 440)) {
        CloseWindow();
        Reopen();
        auto* params = new GraphParams;
        for (int32_t id : cells)
            if (CDataCell* cell = m_Db->FindCell(id))
                params->AddCell(id, cell->GetName(), cell->GetDataType());
        params->ActiveCell = cells.empty() ? 0 : cells.front();
        GraphView* view = params->ViewParams;
        view->ViewType = viewType;
        view->DisplayUserLabel = 0;
        view->OrderType = 1;
        view->WaterfallAxeZ = 1;
        view->ScaleType = 1;
        view->ViewOffset = 2;
        view->ViewBS = 1;
        view->PhaseType = 1;
        view->ViewDetectTp = 1;
        view->Grid = 4;
        view->ViewUnit = k220::UnitMicrometre;
        if (prepare)
            prepare(view);
        auto* window = new W(params, m_Db.get());
        window->Create(&m_Page, platform::ui::RECT{10, 10, 10 + size.width(), 10 + size.height()},
                       platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000);
        m_Page.windows.push_back(window);
        m_Window = window;
        window->StartGraph();
        Idle();
        window->TakeLevels();
        return window;
    }
    void Idle() {
        if (!m_Window)
            return;
        for (int round = 0; round < 4; ++round) {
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
    void Key(uint32_t key, IGraph* painter = nullptr) {
        m_Window->OnPainterKeyDown(key, 1, 0, painter);
        Idle();
    }
    // The context menu a right click in the painter raises over the item.
    std::vector<MenuEntry> ContextMenu(IGraph* painter, IMovable* item = nullptr) {
        std::vector<MenuEntry> entries;
        QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* menu) {
            entries = ReadMenu(menu);
            menu->close();
        });
        m_Window->OnPainterContextMenu(0, {100, 100}, painter, item);
        delete poll.data();
        return entries;
    }
    // The painter as drawn now, saved under the name.
    QImage PainterPicture(IGraph* painter, const QString& name = QString()) {
        Idle();
        QImage image = painter ? painter->grab().toImage() : QImage();
        if (!name.isEmpty())
            SaveArtefact(image, name);
        return image;
    }
    QImage WindowPicture(const QString& name) {
        Idle();
        QImage image = m_Window->grab().toImage();
        SaveArtefact(image, name);
        return image;
    }
    // The bar's items: label and unit, "[box]" for a check box.
    std::vector<std::pair<QString, QString>> BarItems() {
        std::vector<std::pair<QString, QString>> out;
        auto* bar = dynamic_cast<CCursorbar*>(m_Window->cursorBar.get());
        if (!bar || !bar->Exists())
            return out;
        for (ICurbarItem* item : bar->GetItems()) {
            if (auto* value = dynamic_cast<CCurbarEditItemOD*>(item))
                out.push_back({value->label, value->unitText});
            else if (auto* box = dynamic_cast<CCurbarCheckBox*>(item))
                out.push_back({box->label, QStringLiteral("[box]")});
        }
        return out;
    }
    GraphView* View() { return m_Window->params->ViewParams; }

    cUserGlobalSettings m_Settings;
    std::shared_ptr<graphwnd_test::EventLog> m_Log = std::make_shared<graphwnd_test::EventLog>();
    graphwnd_test::RecordingHost m_Host{m_Log};
    graphwnd_test::TestTabPage m_Page{&m_Host, m_Log};
    IGraphWnd* m_Window = nullptr;
};

// Whether a pixel near the point (within d) has the colour.
inline bool ColourNear(const QImage& image, QPoint at, COLORREF colour, int d = 2) {
    const QColor want = platform::ui::ColorFromRef(colour);
    for (int y = at.y() - d; y <= at.y() + d; ++y)
        for (int x = at.x() - d; x <= at.x() + d; ++x)
            if (image.rect().contains(x, y) && QColor(image.pixel(x, y)).rgb() == want.rgb())
                return true;
    return false;
}

} // namespace orbitwnd_test
