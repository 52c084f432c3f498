#pragma once

// The spectrum window on a test page over a real SQLite file: spectrum cells whose records are
// of kinds 0 (amplitude), 1 (with phase) and 2 (with the two companion curves), and a cepstrum
// cell, all written through the data layer; the window made as the factory makes it over the
// reopened file, started and run through its worker until idle.
#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "database/Progress.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/painters/GraphDynamic.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/PainterTestSupport.h"
#include "tests/graphs/SpecRecordTestSupport.h"

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace specwnd_test {

using graphwnd_test::EventLog;
using graphwnd_test::RecordingHost;
using graphwnd_test::TestTabPage;

// The line colour of the first series and the grid colour the tests probe for.
constexpr COLORREF kSignal = painter_test::kSignal;
constexpr COLORREF kGrid = painter_test::kGrid;

class SpecWndTest : public spectest::SpecRecordTest {
protected:
    void SetUp() override {
        SpecRecordTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Settings = g_UserGlobalSettings;
        g_GraphStyleSet.SetSignal(1, kSignal);
        g_GraphStyleSet.SetGrid(kGrid);
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        // The label font the program's style gives at start: without it every label measures
        // empty and no label box is drawn.
        g_GraphStyleSet.SetLabelFont(0, font);
        g_UserGlobalSettings.LockCursor = 0;
        g_UserGlobalSettings.KeepViewType = 0;
        g_UserGlobalSettings.KeepLabelType = 0;
        g_UserGlobalSettings.Grid = 4;
        // The program's defaults of the axis kinds and the decibel range.
        g_UserGlobalSettings.SpecTpAxeTypeX = 1;
        g_UserGlobalSettings.SpecTpAxeTypeY = 1;
        g_UserGlobalSettings.DecibelRange = 100;
        g_UserGlobalSettings.WaterfallMaxGraphCnt = 512;
        // The spectrogram's colours, from the highest level down.
        g_UserGlobalSettings.GradZClrs = {MakeColorRef(255, 0, 0), MakeColorRef(255, 255, 0),
                                          MakeColorRef(0, 200, 0), MakeColorRef(0, 0, 255)};
        graph_rights::SetQueries(nullptr, nullptr);
        m_Page.resize(900, 700);
        m_Page.show();
    }
    void TearDown() override {
        CloseWindow();
        SetProgressRunner(nullptr);
        graph_rights::SetQueries(nullptr, nullptr);
        g_UserGlobalSettings = m_Settings;
        SpecRecordTest::TearDown();
    }

    // A spectrum cell (or, with a cell class, another spectrum kind) with count records of
    // the kind (0, 1 or 2), one a minute, each of n lines of RampLines at 1.25 Hz; its id.
    template <class Cell = CDataCellSpec>
    int32_t AddSpecCell(const QString& name, int kind, int count, int lines = 64,
                        const spectest::SpecShape& shape = {}) {
        Cell* cell = AddSpec<Cell>(name);
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        StoreSeries(cell, kind, count, lines, shape);
        return cell->GetId();
    }
    // One record of the kind with the given lines at the minute.
    int32_t StoreInto(int32_t cellId, int kind, int minute, const spectest::SpecLines& lines,
                      const spectest::SpecShape& shape = {}) {
        CDataCellDynamic* cell = FindDynCell(cellId);
        EXPECT_NE(cell, nullptr);
        return cell ? StoreSpectrum(cell, kind, At(60.0 * minute), lines, shape) : 0;
    }

    // The window over the reopened file showing the cells, the first active; prepare may set
    // its view before it is made. Made at 10, 10 with the size, started, idle.
    template <class Window = GraphWnd_Spec>
    Window* MakeWindow(const std::vector<int32_t>& cellIds,
                       const std::function<void(GraphView*)>& prepare = {}, QSize size = QSize(600, 400)) {
        CloseWindow();
        Reopen();
        auto* params = new GraphParams;
        params->ViewParams->ViewUnit = k220::UnitMmPerS;
        params->ViewParams->ViewDetectTp = 1;
        params->ViewParams->SpecAxeTypeX = 1;
        params->ViewParams->SpecAxeTypeY = 1;
        params->ViewParams->AxeXUnit = 1;
        params->ViewParams->ViewType = 1;
        params->ViewParams->ScaleType = 1;
        for (int32_t id : cellIds)
            if (CDataCell* cell = m_Db->FindCell(id))
                params->AddCell(id, cell->GetName(), cell->GetDataType());
        params->ActiveCell = cellIds.empty() ? 0 : cellIds.front();
        if (prepare)
            prepare(params->ViewParams);
        auto* window = new Window(params, m_Db.get());
        window->Create(&m_Page, platform::ui::RECT{10, 10, 10 + size.width(), 10 + size.height()},
                       platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000);
        m_Page.windows.push_back(window);
        m_Window = window;
        window->StartGraph();
        Idle();
        return window;
    }
    void CloseWindow() {
        if (m_Window) {
            m_Page.windows.clear();
            m_Window->DestroyWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            m_Window = nullptr;
        }
    }
    // Events handled here may ask for another update, so the worker is waited for after each
    // round: nothing is drawing when this returns.
    void Idle() {
        if (!m_Window)
            return;
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            m_Window->WaitUntilIdle();
        }
    }
    GraphView* View() { return m_Window->params->ViewParams; }
    CBuffer_Spec* Buffer() { return m_Window ? m_Window->dataBuffer : nullptr; }
    CCursorbar* Bar() { return m_Window ? dynamic_cast<CCursorbar*>(m_Window->cursorBar.get()) : nullptr; }
    // The window's client area as drawn now, in client coordinates.
    QImage Picture() {
        Idle();
        const QPoint origin = m_Window->GetClientOrigin();
        const platform::ui::RECT client = m_Window->GetClientRect();
        return m_Window->grab(QRect(origin, QSize(client.Width(), client.Height()))).toImage();
    }
    // A painter's picture as drawn now.
    static QImage PainterPicture(QWidget* painter) { return painter ? painter->grab().toImage() : QImage(); }
    void Save(const QImage& image, const QString& name) { graphwnd_test::SaveArtefact(image, name); }
    // The x pixel of a value on the painter's x axis, and the y pixel of a value.
    static int XOf(IGraphDynamic* painter, double x) {
        const ITransform* t = painter->GetXTransform();
        return t ? int(std::lround(t->Transform(x))) : -1;
    }
    static int YOf(IGraphDynamic* painter, double y) {
        const ITransform* t = painter->GetYTransform();
        return t ? int(std::lround(t->Transform(y))) : -1;
    }

    // Each progress job's worker runs on a thread of its own, counted in jobs; TearDown takes
    // the runner away.
    static void RunProgressJobsCounted(int& jobs) {
        SetProgressRunner([&jobs](CProgress&, ProgressJob& job) {
            ++jobs;
            std::thread worker(job.worker, &job);
            worker.join();
        });
    }
    // The band overlay of the window's amplitude provider by the band's guid; null without one.
    CMovableBand* AmplitudeBand(const QString& guid) {
        auto* amplitude = m_Window ? dynamic_cast<CProviderSpecAmplitude*>(m_Window->ampProvider) : nullptr;
        return amplitude ? amplitude->FindBandOverlay(guid) : nullptr;
    }

    cUserGlobalSettings m_Settings;
    std::shared_ptr<EventLog> m_Log = std::make_shared<EventLog>();
    RecordingHost m_Host{m_Log};
    TestTabPage m_Page{&m_Host, m_Log};
    GraphWnd_Spec* m_Window = nullptr;
};

} // namespace specwnd_test
