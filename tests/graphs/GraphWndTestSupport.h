#pragma once

// What the graph window tests share: a database window that records what the windows ask of
// it, a tab page that holds windows in a list and walks the focus through it, and a test
// window whose update levels record their runs and can be made to fail, block or take long,
// and which lays out painters made by a factory (plain painters unless a test gives one).
#include "controls/GraphHost.h"
#include "graphs/base/Graph.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/TabWnd.h"
#include "model/cells/GraphParams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace graphwnd_test {

// A log that any thread appends to and that outlives the windows writing into it.
class EventLog {
public:
    void Add(std::string event) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.push_back(std::move(event));
    }
    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_events;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.clear();
    }
    size_t Count(const std::string& event) const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return size_t(std::count(m_events.begin(), m_events.end(), event));
    }
    // The place of the first such event; -1 when absent.
    int IndexOf(const std::string& event) const {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = std::find(m_events.begin(), m_events.end(), event);
        return it == m_events.end() ? -1 : int(it - m_events.begin());
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// Runs the GUI thread's events until the condition holds or the time is up.
inline bool SpinUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void SaveArtefact(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name);
}

// The database window: records each service asked for, by name.
class RecordingHost : public IGraphHost {
public:
    explicit RecordingHost(std::shared_ptr<EventLog> log = std::make_shared<EventLog>())
        : log(std::move(log)) {}

    void AttachRecordList(IDbGraphWnd* graph) override {
        attached = graph;
        log->Add("AttachRecordList");
    }
    void DetachRecordList(IDbGraphWnd* graph) override {
        if (attached == graph)
            attached = nullptr;
        log->Add("DetachRecordList");
    }
    void RefreshDataList() override { log->Add("RefreshDataList"); }
    void SelectRecordAtTime(double time) override {
        selectedTime = time;
        log->Add("SelectRecordAtTime");
    }
    CLBDataList* GetDataList() const override { return dataList; }
    std::vector<int> GetSelectedRecordIds() const override { return selectedRecords; }
    CDBTree* GetTree() const override { return nullptr; }
    CMyTree* GetTreeWindow() const override { return nullptr; }
    void UpdateAllGraphs(int, int) override { log->Add("UpdateAllGraphs"); }
    bool ReloadGraphs() override {
        log->Add("ReloadGraphs");
        return false;
    }
    void InvalidateTree(bool) override { log->Add("InvalidateTree"); }
    void RefreshTreeStates() override { log->Add("RefreshTreeStates"); }
    void RefillGraphRibbonLists() override { log->Add("RefillGraphRibbonLists"); }
    void RemoveShownCellOf(IDbGraphWnd*) override { log->Add("RemoveShownCellOf"); }
    void FocusDatabaseTree() override {
        log->Add("FocusDatabaseTree");
        if (tree)
            tree->setFocus();
    }
    void UpdateTabSeverityIcons() override { log->Add("UpdateTabSeverityIcons"); }
    void AddCellsToMatchingRoutes(const std::vector<CDataCell*>&) override {
        log->Add("AddCellsToMatchingRoutes");
    }
    void PlayActiveGraphSound() override { log->Add("PlayActiveGraphSound"); }
    void RestartAutoRefreshCountdown() override { log->Add("RestartAutoRefreshCountdown"); }
    void ShowGraphRibbonCategory() override { log->Add("ShowGraphRibbonCategory"); }
    void RefreshGraphRibbonLists() override { log->Add("RefreshGraphRibbonLists"); }
    void OpenCellPropertiesPage(CDataCell* cell, const QString& page) override {
        propertiesCell = cell;
        log->Add("OpenCellPropertiesPage " + page.toStdString());
    }

    std::shared_ptr<EventLog> log;
    IDbGraphWnd* attached = nullptr;
    // The record ids the record list answers as selected.
    std::vector<int> selectedRecords;
    CDataCell* propertiesCell = nullptr;
    double selectedTime = -1;
    // A stand-in for the tree window that takes the focus, when a test gives one.
    QWidget* tree = nullptr;
    // Non-null makes RefreshRecordList find a list (never dereferenced).
    CLBDataList* dataList = nullptr;
};

// The tab page: its windows in a list, the focus walked through it, its content area the
// whole widget; records the other requests by name.
class TestTabPage : public QWidget, public IGraphTabPage, public ITabPageGeometry {
public:
    explicit TestTabPage(IGraphHost* host, std::shared_ptr<EventLog> log = std::make_shared<EventLog>())
        : host(host), log(std::move(log)) {
        resize(800, 600);
        setFocusPolicy(Qt::StrongFocus);
    }
    // As the program's pages: the windows left on the page end their workers before QWidget
    // deletes them.
    ~TestTabPage() override {
        for (QWidget* child : findChildren<QWidget*>())
            if (auto* graph = dynamic_cast<IGraphWnd*>(child))
                graph->EndWorker();
    }

    IGraphHost* GetOwnerWindow() override { return host; }
    void GetGraphWindows(std::vector<IGraphWnd*>& out) override { out = windows; }
    void RemoveWindow(ITabWnd* window) override {
        std::erase_if(windows, [window](IGraphWnd* w) { return static_cast<ITabWnd*>(w) == window; });
        log->Add("RemoveWindow");
    }
    void FocusNextWindow(IGraphWnd* from) override {
        if (windows.empty())
            return;
        auto it = std::find(windows.begin(), windows.end(), from);
        IGraphWnd* next = (it == windows.end() || it + 1 == windows.end()) ? windows.front() : *(it + 1);
        next->setFocus(Qt::TabFocusReason);
    }
    void FocusPreviousWindow(IGraphWnd* from) override {
        if (windows.empty())
            return;
        auto it = std::find(windows.begin(), windows.end(), from);
        IGraphWnd* previous = (it == windows.end() || it == windows.begin()) ? windows.back() : *(it - 1);
        previous->setFocus(Qt::BacktabFocusReason);
    }
    void BringAllWindowsToTop() override {
        for (IGraphWnd* w : windows)
            w->raise();
        log->Add("BringAllWindowsToTop");
    }
    int SetCursorValueInOthers(IGraphWnd*, double) override {
        log->Add("SetCursorValueInOthers");
        return 0;
    }
    void SyncCursorToOthers(IGraphWnd*, ICCursor*) override { log->Add("SyncCursorToOthers"); }
    void UpdateTabColor() override { log->Add("UpdateTabColor"); }
    void MoveInZOrder(IGraphWnd*, int mode) override { log->Add("MoveInZOrder " + std::to_string(mode)); }

    // ITabPageGeometry: the widget is the content area, never scrolled.
    void GetScrolledClientRect(platform::ui::RECT& rect) const override {
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        rect = {origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
    }
    int GetHorzScrollPos() const override { return 0; }
    int GetVertScrollPos() const override { return 0; }
    void MoveWindowInZOrder(QWidget*, int mode) override {
        log->Add("MoveWindowInZOrder " + std::to_string(mode));
    }

    IGraphHost* host;
    std::shared_ptr<EventLog> log;
    std::vector<IGraphWnd*> windows;
};

// Parameters that note their deletion.
class RecordingParams : public GraphParams {
public:
    explicit RecordingParams(std::shared_ptr<EventLog> log) : log(std::move(log)) {}
    ~RecordingParams() override { log->Add("delete params"); }
    std::shared_ptr<EventLog> log;
};

// The test window. Each level operation logs "L<n> <name>" when it starts (2 for LoadGraphData,
// "2b" for PrepareGraphData) and answers its set result; a level can be held until Release()
// (or, when abortable, until the worker is asked to abort) or made to sleep.
class TestGraphWnd : public IGraphWnd {
public:
    using PainterFactory = std::function<IGraph*(TestGraphWnd*, int index)>;

    TestGraphWnd(GraphParams* params, I_Db* db, std::shared_ptr<EventLog> log = std::make_shared<EventLog>())
        : IGraphWnd(params, db), log(std::move(log)) {}

    // --- What a test sets; before StartGraph or while the worker is idle ---
    // The answer of a level's operation (2: load, 3: assign, 4: draw).
    void SetLevelResult(int level, int result) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_results[level] = result;
    }
    // The level waits in its operation until Release(); with abortable also ends when an
    // abort is asked for.
    void BlockLevel(int level, bool abortable) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_blockLevel = level;
        m_abortable = abortable;
        m_blocked = false;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_blockLevel = 0;
        }
        m_cv.notify_all();
    }
    // True once the blocked level has been entered.
    bool WaitUntilBlocked(int timeoutMs = 5000) {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_cv.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_blocked; });
    }
    // A pause in each level's operation, microseconds, by level.
    void SetLevelSleep(int level, int micros) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_sleeps[level] = micros;
    }

    // --- The operations the base calls ---
    void* CreateDataBuffer() override {
        log->Add("CreateDataBuffer");
        m_buffer = std::make_unique<int>(1);
        return m_buffer.get();
    }
    void DeleteDataBuffer() override {
        log->Add(workerThread.joinable() ? "DeleteDataBuffer (worker running)" : "DeleteDataBuffer");
        m_buffer.reset();
    }
    int ValidateViewMode() override {
        log->Add("ValidateViewMode");
        return 1;
    }
    void CreatePainters() override {
        log->Add("CreatePainters");
        for (int i = 0; i < painterCount; ++i) {
            IGraph* painter = painterFactory ? painterFactory(this, i) : new IGraph(this, i);
            painter->SetAbortFlag(&abortRequested);
            painter->Create(this, platform::ui::RECT{}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE,
                            100 + i);
            painters.push_back(painter);
        }
        LayOutPainters();
    }
    void DestroyPainters() override {
        log->Add(workerThread.joinable() ? "DestroyPainters (worker running)" : "DestroyPainters");
        for (IGraph* painter : painters) {
            painter->DestroyWindow();
            delete painter;
        }
        painters.clear();
        activePainter = nullptr;
    }
    void OnSize(int, int, int) override { LayOutPainters(); }
    int LoadGraphData() override { return Level(2, "LoadGraphData"); }
    int PrepareGraphData() override { return Level(22, "PrepareGraphData"); }
    int AssignPainterData() override { return Level(3, "AssignPainterData"); }
    int DrawPainters() override {
        const int result = Level(4, "DrawPainters");
        if (result)
            for (IGraph* painter : painters)
                painter->DrawContent();
        return result;
    }
    void DrawPainterOverlays() override { Level(5, "DrawPainterOverlays"); }
    void DrawExtras() override { Level(6, "DrawExtras"); }
    void RefreshPainters(bool) override {
        for (IGraph* painter : painters)
            painter->InvalidateLocked();
    }
    void OnFirstUpdateDone() override { log->Add("OnFirstUpdateDone"); }
    intptr_t OnFillCursorBarMsg(uintptr_t w, intptr_t l) override {
        log->Add(std::this_thread::get_id() == m_guiThread ? "1224 on GUI" : "1224 elsewhere");
        return IGraphWnd::OnFillCursorBarMsg(w, l);
    }
    intptr_t OnRefreshCaptionMsg(uintptr_t w, intptr_t l) override {
        log->Add(std::this_thread::get_id() == m_guiThread ? "1226 on GUI" : "1226 elsewhere");
        return IGraphWnd::OnRefreshCaptionMsg(w, l);
    }
    void GetCaptionTexts(QString* title, QString* subtitle) override {
        *title = captionTitle;
        *subtitle = captionSubtitle;
    }
    int WriteGraphParams() override {
        log->Add("WriteGraphParams");
        return 1;
    }
    int GetLegendPosition() override { return legendPosition; }
    void SetGridLines(int mode) override { log->Add("SetGridLines " + std::to_string(mode)); }
    int OnCopyToClipboard() override {
        log->Add("OnCopyToClipboard");
        return 1;
    }
    bool SaveImageAs() override {
        log->Add("SaveImageAs");
        return true;
    }
    int PrintGraph() override {
        log->Add("PrintGraph");
        return 1;
    }
    void OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) override {
        log->Add("OnPainterKeyDown " + std::to_string(key) + (painter ? " painter" : " window"));
    }
    CDataCell* GetActiveDataCell() const override { return activeCell; }
    // A command the base does not take is logged as "command <id>".
    bool OnCommand(int id, int code) override {
        if (IGraphWnd::OnCommand(id, code))
            return true;
        log->Add("command " + std::to_string(id));
        return true;
    }
    bool GetCursorValue(double* out) const override {
        if (!hasCursor)
            return false;
        *out = cursorValue;
        return true;
    }

    // Painters side by side over the client area.
    void LayOutPainters() {
        const RECT client = GetClientRect();
        const int n = int(painters.size());
        for (int i = 0; i < n; ++i) {
            const int left = client.Width() * i / n;
            const int right = client.Width() * (i + 1) / n;
            painters[i]->setGeometry(ClientToWidget(QRect(left, 0, right - left, client.Height())));
        }
    }

    std::shared_ptr<EventLog> log;
    int painterCount = 1;
    PainterFactory painterFactory;
    std::vector<IGraph*> painters;
    QString captionTitle = QStringLiteral("Title");
    QString captionSubtitle = QStringLiteral("Subtitle");
    int legendPosition = 0;
    CDataCell* activeCell = nullptr;
    bool hasCursor = false;
    double cursorValue = 0;

private:
    int Level(int level, const char* name) {
        log->Add(std::string{'L'} + std::to_string(level == 22 ? 2 : level) + " " + name);
        int sleep = 0;
        int result = 1;
        std::unique_lock<std::mutex> guard(m_mutex);
        if (auto it = m_sleeps.find(level == 22 ? 2 : level); it != m_sleeps.end())
            sleep = it->second;
        if (auto it = m_results.find(level); it != m_results.end())
            result = it->second;
        if (m_blockLevel == level) {
            m_blocked = true;
            m_cv.notify_all();
            while (m_blockLevel == level && !(m_abortable && abortRequested))
                m_cv.wait_for(guard, std::chrono::milliseconds(1));
            if (m_abortable && abortRequested)
                log->Add(std::string("aborted in ") + name);
        }
        guard.unlock();
        if (sleep)
            std::this_thread::sleep_for(std::chrono::microseconds(sleep));
        return result;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<int, int> m_results;
    std::map<int, int> m_sleeps;
    int m_blockLevel = 0;
    bool m_abortable = false;
    bool m_blocked = false;
    std::unique_ptr<int> m_buffer;
    std::thread::id m_guiThread = std::this_thread::get_id();
};

// A page with a recording host, and windows made on it through the creation sequence.
struct PageFixture {
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    RecordingHost host{log};
    std::unique_ptr<TestTabPage> page = std::make_unique<TestTabPage>(&host, log);

    // Constructor, Create, the page's list, the cursor value when given, StartGraph.
    TestGraphWnd* AddWindow(const QRect& rect, GraphParams* params = nullptr, I_Db* db = nullptr,
                            bool start = true, const std::function<void(TestGraphWnd*)>& prepare = {}) {
        auto* w = new TestGraphWnd(params, db, log);
        if (prepare)
            prepare(w);
        w->Create(page.get(),
                  platform::ui::RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1},
                  platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000 + int(page->windows.size()));
        w->SaveRelativeRect();
        page->windows.push_back(w);
        if (start)
            w->StartGraph();
        return w;
    }
    ~PageFixture() {
        for (IGraphWnd* w : std::vector<IGraphWnd*>(page->windows))
            w->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page.reset();
    }
};

} // namespace graphwnd_test
