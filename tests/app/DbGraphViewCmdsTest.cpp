// The graph-view, sound and page commands of the database window on a copy of the sample
// plant: each command goes through the frame's router as a click does, reaches the real graph
// window of a cell or the graph pane's page, and what it did is read back from their state
// (and, for saved pages, from the database opened again).
#include "TreeTestSupport.h"

#include "BoxAnswerer.h"
#include "ModalDriver.h"
#include "SamplePlantWindow.h"
#include "controls/AxisTransform.h"
#include "controls/DialogDriving.h"
#include "controls/GraphStyleSet.h"
#include "core/FormatString.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/gui/PcmPlayback.h"
#include "core/gui/SoundMgr.h"
#include "core/texts/StrCommon.h"
#include "database/DbXmlBlobs.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/cursorbar/CursorbarItems.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/data/TrendBuffers.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd_Record.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "graphs/windows/GraphWnd_Static2.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonElement.h"
#include "support/SoundServer.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tools/gui/WavPlayerDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include <cmath>
#include <functional>
#include <typeinfo>

using treetest::TreePlant;

namespace {

constexpr char kSoundChildVariable[] = "ORVEX_GRAPH_SOUND_CHILD";

I_DB_TreeItem* FindPath(I_TreeItem* item, const QStringList& path) {
    for (const QString& name : path) {
        I_TreeItem* next = nullptr;
        for (uint64_t i = 0; item && i < item->GetChildCount() && !next; ++i)
            if (item->GetChild(i)->GetName() == name)
                next = item->GetChild(i);
        // The sites and groups above the machines are passed through.
        if (!next)
            for (uint64_t i = 0; item && i < item->GetChildCount() && !next; ++i)
                if (I_DB_TreeItem* deeper = FindPath(item->GetChild(i), {name}))
                    next = deeper;
        item = next;
    }
    return item ? item->AsDbItem() : nullptr;
}

// The window with its refreshes counted and the wav player's arguments seen.
class ViewChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    using CDBChild::OnGraphKey;
    void UpdateAllGraphs(int reload, int keepCursor) override {
        ++allGraphUpdates;
        lastUpdate = {reload, keepCursor};
        CDBChild::UpdateAllGraphs(reload, keepCursor);
    }
    void RunWavPlayer(CDataCell* cell, int recordId) override {
        playerCell = cell;
        playerRecord = recordId;
        ++players;
        if (openPlayer)
            CDBChild::RunWavPlayer(cell, recordId);
    }
    int allGraphUpdates = 0;
    std::pair<int, int> lastUpdate{-1, -1};
    CDataCell* playerCell = nullptr;
    int playerRecord = -2;
    int players = 0;
    bool openPlayer = false;
};

class SamplePlantCommands : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool colours = [] {
            g_FixedGdiSet.Init();
            // The graphs' pens and fonts as the program loads them at start.
            g_GraphStyleSet.Load();
            return true;
        }();
        (void)colours;
        RegisterGraphWindowClasses();
        m_settings = g_UserGlobalSettings;
        // The program's settings as a first start reads them.
        g_UserGlobalSettings.Load();
        g_UserGlobalSettings.PreviewType = 3;
        g_UserGlobalSettings.StaticV2 = 0;
        // The units the quantities are shown in, as a user's settings give them.
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitMPerS2;
        // The program's defaults of the spectrum's axis kinds and decibel range.
        g_UserGlobalSettings.SpecTpAxeTypeX = 1;
        g_UserGlobalSettings.SpecTpAxeTypeY = 1;
        g_UserGlobalSettings.DecibelRange = 100;
        g_UserGlobalSettings.TreeWndRelSize = 0.3f;
        SetGraphRefreshSleep([](int) {});
        const QString path = m_folder.file(QStringLiteral("Plant.vxb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        m_path = path;
        db = TreePlant::Open(path);
        ASSERT_TRUE(db && db->GetTreeRoot());
        I_TreeItem* root = db->GetTreeRoot();
        envSpec = Cell({"Pump P2", "Pump DE H", "Envelope spectrum"});
        velSpec = Cell({"Pump P2", "Pump DE H", "Velocity spectrum"});
        wave = Cell({"Pump P2", "Pump DE H", "Acceleration waveform"});
        temperature = Cell({"Pump P2", "Pump DE H", "Bearing temperature"});
        overall = Cell({"Pump P2", "Pump DE H", "Overall velocity"});
        ASSERT_TRUE(envSpec && velSpec && wave && temperature && overall);
        // The plant has no recorder cell: one, empty, beside the others.
        auto* point = dynamic_cast<CBranch*>(FindPath(root, {"Pump P2", "Pump DE H"}));
        ASSERT_NE(point, nullptr);
        record = CreateNewDataCell(16, db.get(), point);
        record->SetName(QStringLiteral("Record"));
        point->InsertChildSorted(record);
        ASSERT_TRUE(db->AddCell(record));

        g_UserAccounts = CUserAccounts();
        ASSERT_TRUE(g_UserAccounts.Load(m_folder.path()));
        g_UserAccounts.SetAccountsOn(false);
        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1280, 800);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        child = new ViewChild(db.get());
        ASSERT_TRUE(frame.AddDatabaseWindow(child));
        tree = child->GetTree();
        ASSERT_NE(tree, nullptr);
        for (CDataCell* cell : {envSpec, velSpec, wave, temperature, overall, record})
            tree->ExpandAncestors(cell);
        QCoreApplication::processEvents();
        frame.SetViewModes(true, false);
        tree->UpdateGraphsForSelection(true);
        ASSERT_NE(Tabs(), nullptr);
        ASSERT_NE(Tabs()->GetPreviewTab(), nullptr);
    }
    void TearDown() override {
        GetSoundMgr().Stop();
        frame.SetViewModes(false, false);
        if (child)
            treetest::CloseDiscardingPages(child);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_UserAccounts = CUserAccounts();
        SetGraphRefreshSleep(nullptr);
        g_UserGlobalSettings = m_settings;
    }
    CDataCell* Cell(const QStringList& path) {
        return dynamic_cast<CDataCell*>(FindPath(db->GetTreeRoot(), path));
    }
    void Idle(IGraphWnd* window) {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            window->WaitUntilIdle();
        }
    }
    // The cell shown in the preview page; its window, once it has drawn.
    IGraphWnd* Show(CDataCell* cell) {
        tree->SelectItems({cell});
        QCoreApplication::processEvents();
        auto* window = dynamic_cast<IGraphWnd*>(child->GetActiveGraphWindow());
        if (!window) {
            ADD_FAILURE() << "no window for " << cell->GetName().toStdString();
            return nullptr;
        }
        Idle(window);
        return window;
    }
    template <class T> T* ShowAs(CDataCell* cell) {
        auto* window = dynamic_cast<T*>(Show(cell));
        EXPECT_NE(window, nullptr) << cell->GetName().toStdString();
        return window;
    }
    platform::ui::CmdRouter& Router() { return frame.GetRouter(); }
    std::optional<int> Check(uint32_t id) { return Router().QueryState(id).GetCheck(); }
    CGraphTabCtrl* Tabs() { return child->GetGraphTabCtrl(); }
    // A user page with the cell's window on it, active.
    CTab* UserPage(CDataCell* cell) {
        CTab* page = Tabs()->CreateNewPage(false, CTab::kFormatGraph);
        if (!page)
            return nullptr;
        std::vector<IGraphWnd*> created;
        page->ShowCells({cell}, &created);
        // Started as every caller of the page's filling starts the new windows.
        StartGraphWindows(created);
        for (IGraphWnd* w : created)
            Idle(w);
        QCoreApplication::processEvents();
        return page;
    }

    // Put back after the frame's end, which saves the settings as they are then.
    testsupport::ScopedFileRestore m_keptIni{GetCfgIniPath()};
    testsupport::TempFolder m_folder;
    QString m_path;
    std::unique_ptr<DB_SQLite> db;
    CMainFrame frame;
    ViewChild* child = nullptr;
    CDBTree* tree = nullptr;
    CDataCell* envSpec = nullptr;
    CDataCell* velSpec = nullptr;
    CDataCell* wave = nullptr;
    CDataCell* temperature = nullptr;
    CDataCell* overall = nullptr;
    CDataCell* record = nullptr;
    cUserGlobalSettings m_settings;
};

// Every command of the graph windows' family.
const std::vector<uint32_t> kGraphRows = {
    33555, 33556, 33579, 33572, 33574, 33576, 33697, 33578, 33700, 33701, 33544, 33549, 33550, 33551,
    33621, 33691, 34424, 32939, 33188, 33591, 33592, 33593, 33594, 33595, 34046, 33242, 33143, 33180,
    33680, 34228, 33876, 33626, 33627, 33628, 33222, 33223, 33224, 33225, 33181, 34317, 34407, 34036,
    34512, 34520, 34522, 33236, 33179, 34029, 34030, 34031, 33352, 34611, 34011, 34588};

TEST_F(SamplePlantCommands, WithoutAWindowOfTheKindNothingHappens) {
    frame.SetViewModes(false, false);
    QCoreApplication::processEvents();
    ASSERT_EQ(child->GetActiveGraphWindow(), nullptr);
    const bool lock = g_UserGlobalSettings.LockCursor;
    for (uint32_t id : kGraphRows) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Router().Dispatch(id));
        // Reached past the rule, the handlers find no window either.
        child->OnGraphViewCmd(id);
        child->OnGraphKey(id);
    }
    child->OnSoundCmd(34011);
    child->PlayActiveGraphSound();
    EXPECT_EQ(child->players, 0);
    EXPECT_EQ(bool(g_UserGlobalSettings.LockCursor), lock);

    // A static window: the spectrum rows are off and leave it as it was.
    frame.SetViewModes(true, false);
    auto* stat = ShowAs<GraphWnd_Static>(temperature);
    ASSERT_NE(stat, nullptr);
    const int limits = stat->GetLimitViewMode();
    for (uint32_t id :
         {33626u, 33627u, 33628u, 33222u, 33223u, 33224u, 33225u, 34317u, 34407u, 34036u, 34512u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Router().Dispatch(id));
    }
    EXPECT_EQ(stat->GetLimitViewMode(), limits);
}

TEST_F(SamplePlantCommands, EachRowReachesTheWindowWithItsArgument) {
    enum Kind { kEnv, kVel, kTime, kStatic, kTrend };
    struct Row {
        uint32_t id;
        Kind kind;
        std::function<void(IGraphWnd*)> prepare;
        std::function<int(IGraphWnd*)> read;
        int expected;
        bool focus;
    };
    auto spec = [](IGraphWnd* w) { return static_cast<GraphWnd_Spec*>(w); };
    auto specCursor = [spec](IGraphWnd* w) { return spec(w)->cursor.GetMode(); };
    auto timeCursor = [](IGraphWnd* w) { return static_cast<GraphWnd_Time*>(w)->timeCursor.GetMode(); };
    auto cursorOff = [](IGraphWnd* w) {
        if (auto* s = dynamic_cast<GraphWnd_Spec*>(w); s && s->cursor.GetMode() != 0)
            s->SetCursorMode(s->cursor.GetMode());
        if (auto* t = dynamic_cast<GraphWnd_Time*>(w); t && t->timeCursor.GetMode() != 0)
            t->SetCursorMode(t->timeCursor.GetMode());
    };
    auto cursorOn = [](IGraphWnd* w) { w->SetCursorMode(1); };
    auto grid = [](IGraphWnd* w) { return int(w->GetViewParams()->Grid); };
    auto gridOff = [](IGraphWnd* w) { w->SetGridLines(1); };
    auto band = [](IGraphWnd* w) { return int(w->GetViewParams()->BandViewType); };
    auto quantity = [](IGraphWnd* w) {
        for (int q : {2, 3, 4}) {
            k220::PhysicalUnit unit;
            if (k220::UnitsEqual(w->GetViewParams()->ViewUnit, GetUnitSettingForQuantity(unit, q)))
                return q;
        }
        return 0;
    };
    auto trendLimits = [](IGraphWnd* w) {
        return static_cast<GraphWnd_Static2*>(w)->buffer->GetLimitViewType();
    };
    auto level = [](IGraphWnd* w) { return static_cast<GraphWnd_Static*>(w)->GetLimitViewMode(); };
    // With "Display Limits" at Bars: limits shown go off, hidden ones come back as bars.
    auto levelFrom = [](int mode) {
        return [mode](IGraphWnd* w) {
            g_UserGlobalSettings.LimitView = 1;
            static_cast<GraphWnd_Static*>(w)->SetLimitViewMode(mode);
        };
    };
    auto marks = [](IGraphWnd* w) { return int(w->GetShowMarks()); };
    auto autoScaled = [](IGraphWnd* w) { return int(w->GetViewParams()->ScaleType); };
    auto fixedScale = [](IGraphWnd* w) { w->GetViewParams()->ScaleType = 2; };
    const Row rows[] = {
        {33556, kEnv, cursorOff, specCursor, 1, true},
        {33555, kEnv, cursorOn, specCursor, 0, true},
        {33579, kEnv, cursorOff, specCursor, 2, true},
        {33572, kEnv, cursorOff, specCursor, 3, true},
        {33574, kEnv, cursorOff, specCursor, 4, true},
        {33576, kEnv, cursorOff, specCursor, 5, true},
        {33578, kEnv, cursorOff, specCursor, 6, true},
        {33697, kTime, cursorOff, timeCursor, 7, true},
        {33700, kTime, cursorOff, timeCursor, 8, true},
        {33701, kTime, cursorOff, timeCursor, 9, true},
        {33621, kEnv, fixedScale, autoScaled, 1, true},
        {33544, kEnv, [](IGraphWnd* w) { w->SetGridLines(4); }, grid, 1, false},
        {33549, kEnv, gridOff, grid, 2, false},
        {33550, kTime, gridOff, grid, 3, false},
        {33551, kEnv, gridOff, grid, 4, false},
        {33626, kEnv, nullptr, band, 1, false},
        {33627, kEnv, nullptr, band, 2, false},
        {33628, kEnv, nullptr, band, 3, false},
        {33223, kVel, nullptr, quantity, 4, false},
        {33224, kVel, nullptr, quantity, 2, false},
        {33225, kVel, nullptr, quantity, 3, false},
        {34029, kTrend, nullptr, trendLimits, 2, false},
        {34030, kTrend, nullptr, trendLimits, 3, false},
        {34031, kTrend, nullptr, trendLimits, 1, false},
        {33352, kStatic, levelFrom(0), level, 2, false},
        {33352, kStatic, levelFrom(2), level, 1, false},
        {33352, kStatic, levelFrom(1), level, 2, false},
        {33352, kStatic, levelFrom(3), level, 2, false},
        {33180, kEnv, [](IGraphWnd* w) { w->SetShowMarks(true); }, marks, 0, false},
        {33180, kEnv, [](IGraphWnd* w) { w->SetShowMarks(false); }, marks, 1, false},
    };
    frame.activateWindow();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << " to " << row.expected);
        g_UserGlobalSettings.StaticV2 = row.kind == kTrend ? 1 : 0;
        CDataCell* cell = row.kind == kEnv    ? envSpec
                          : row.kind == kVel  ? velSpec
                          : row.kind == kTime ? wave
                                              : (row.kind == kTrend ? overall : temperature);
        IGraphWnd* window = Show(cell);
        ASSERT_NE(window, nullptr);
        if (row.prepare)
            row.prepare(window);
        Idle(window);
        tree->setFocus();
        ASSERT_TRUE(Router().Dispatch(row.id));
        Idle(window);
        EXPECT_EQ(row.read(window), row.expected);
        if (row.focus) {
            EXPECT_TRUE(window->HasFocus());
        }
    }
}

TEST_F(SamplePlantCommands, TheRulesSeeTheRealWindows) {
    auto* time = ShowAs<GraphWnd_Time>(wave);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetGraphKind(), IDbGraphWnd::kTimeGraph);
    EXPECT_TRUE(Router().IsCommandEnabled(34588));
    EXPECT_TRUE(Router().IsCommandEnabled(34011));
    EXPECT_FALSE(Router().IsCommandEnabled(34012)); // nothing plays
    EXPECT_EQ(Check(34611), std::optional<int>(0));
    ASSERT_TRUE(Router().Dispatch(34611));
    Idle(time);
    EXPECT_TRUE(time->IsPearsonAutocorrelation());
    EXPECT_EQ(Check(34611), std::optional<int>(1));
    ASSERT_TRUE(Router().Dispatch(34611));
    Idle(time);
    EXPECT_EQ(Check(34611), std::optional<int>(0));

    auto* stat = ShowAs<GraphWnd_Static>(temperature);
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(stat->GetGraphKind(), IDbGraphWnd::kStaticGraph);
    EXPECT_TRUE(Router().IsCommandEnabled(33352));
    for (int mode : {1, 2}) {
        stat->SetLimitViewMode(mode);
        EXPECT_EQ(Check(33352), std::optional<int>(mode == 2 ? 1 : 0)) << mode;
    }
    for (uint32_t id : {34588u, 34611u})
        EXPECT_FALSE(Router().IsCommandEnabled(id)) << id;
    // Trend Limits acts on every trend that draws limits: Off, Lines and Bars.
    for (const auto& [id, form] : {std::pair{34029u, 2}, {34030u, 3}, {34031u, 1}}) {
        ASSERT_TRUE(Router().IsCommandEnabled(id)) << id;
        ASSERT_TRUE(Router().Dispatch(id));
        EXPECT_EQ(stat->GetLimitViewMode(), form) << id;
    }

    g_UserGlobalSettings.StaticV2 = 1;
    auto* trend = ShowAs<GraphWnd_Static2>(overall);
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->GetGraphKind(), IDbGraphWnd::kStaticTrendGraph);
    for (uint32_t id : {34029u, 34030u, 34031u})
        EXPECT_TRUE(Router().IsCommandEnabled(id)) << id;

    auto* spec = ShowAs<GraphWnd_Spec>(envSpec);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->GetGraphKind(), IDbGraphWnd::kSpectrumGraph);
    EXPECT_FALSE(Router().IsCommandEnabled(34588));

    auto* rec = ShowAs<GraphWnd_Record>(record);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->GetGraphKind(), IDbGraphWnd::kRecordGraph);
    EXPECT_TRUE(Router().IsCommandEnabled(34588));
}

TEST_F(SamplePlantCommands, FlagsAlignOnlyWhenTurnedOnAndTheWindowMaximises) {
    auto* spec = ShowAs<GraphWnd_Spec>(envSpec);
    ASSERT_NE(spec, nullptr);
    struct Flag {
        uint32_t id;
        int32_t* setting;
    };
    for (const Flag& f :
         {Flag{33014, &g_UserGlobalSettings.LockCursor}, Flag{33016, &g_UserGlobalSettings.AlignTime}}) {
        SCOPED_TRACE(f.id);
        *f.setting = 0;
        ASSERT_TRUE(Router().Dispatch(f.id));
        EXPECT_EQ(*f.setting, 1);
        EXPECT_EQ(Check(f.id), std::optional<int>(1));
        ASSERT_TRUE(Router().Dispatch(f.id));
        EXPECT_EQ(*f.setting, 0);
        EXPECT_EQ(Check(f.id), std::optional<int>(0));
    }
    // Cursor Align shares the cursor with the page's other windows only when it turns on.
    CTab* page = UserPage(envSpec);
    ASSERT_NE(page, nullptr);
    std::vector<IGraphWnd*> created;
    page->ShowCells({velSpec}, &created);
    StartGraphWindows(created);
    std::vector<IGraphWnd*> graphs;
    page->CollectGraphs(graphs);
    ASSERT_EQ(graphs.size(), 2u);
    auto* first = dynamic_cast<GraphWnd_Spec*>(graphs[0]);
    auto* second = dynamic_cast<GraphWnd_Spec*>(graphs[1]);
    ASSERT_TRUE(first && second);
    for (IGraphWnd* w : graphs)
        Idle(w);
    first->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(child->GetActiveGraphWindow(), first);
    first->SetCursorMode(1);
    second->SetCursorMode(1);
    Idle(first);
    Idle(second);
    first->cursor.SetPosition(40.0, true);
    second->cursor.SetPosition(120.0, true);
    g_UserGlobalSettings.LockCursor = 1;
    ASSERT_TRUE(Router().Dispatch(33014)); // turned off: no alignment
    EXPECT_NEAR(second->cursor.GetPosition(), 120.0, 1.0);
    ASSERT_TRUE(Router().Dispatch(33014)); // turned on: the other follows
    Idle(second);
    EXPECT_NEAR(second->cursor.GetPosition(), first->cursor.GetPosition(), 1.0);

    ASSERT_FALSE(first->IsMaximizedInPage());
    ASSERT_TRUE(Router().Dispatch(33876));
    EXPECT_TRUE(first->IsMaximizedInPage());
    ASSERT_TRUE(Router().Dispatch(33876));
    EXPECT_FALSE(first->IsMaximizedInPage());
}

TEST_F(SamplePlantCommands, BoxesArePlacedOnThePageAndPagesStep) {
    CTab* page = UserPage(temperature);
    ASSERT_NE(page, nullptr);
    page->resize(1000, 700);
    const size_t before = page->GetWindows().size();
    IGraphWnd* graph = page->GetFirstGraph();
    ASSERT_NE(graph, nullptr);
    frame.activateWindow();
    // With boxes beside it the graph window is the active one while it has the focus.
    for (uint32_t id : {33212u, 33864u, 33213u}) {
        graph->setFocus();
        ASSERT_TRUE(Router().Dispatch(id)) << id;
    }
    {
        // The image box asks for its picture at once; no picture is chosen.
        modaltest::BoxAnswerer boxes;
        boxes.onOther = [](QWidget* modal) { modal->close(); };
        graph->setFocus();
        ASSERT_TRUE(Router().Dispatch(33350));
    }
    const std::vector<ITabWnd*>& windows = page->GetWindows();
    ASSERT_EQ(windows.size(), before + 4);
    const QRect expected[] = {QRect(QPoint(50, 35), QPoint(333, 175) - QPoint(1, 1)),
                              QRect(QPoint(50, 35), QPoint(333, 175) - QPoint(1, 1)), QRect(0, 0, 140, 40),
                              QRect(0, 0, 200, 200)};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(windows[before + i]->GetTabWidget()->geometry(), expected[i]) << i;

    const int index = Tabs()->GetActivePageIndex();
    ASSERT_TRUE(Router().Dispatch(33886));
    EXPECT_EQ(Tabs()->GetActivePageIndex(), index - 1);
    ASSERT_TRUE(Router().Dispatch(33887));
    EXPECT_EQ(Tabs()->GetActivePageIndex(), index);
}

// The name prompts of the saving commands, answered in turn; the questions answered by role.
struct SaveDriver {
    QStringList names;
    std::vector<QMessageBox::StandardButton> answers;
    QStringList prompts;
    // What each prompt's field held once the name was typed.
    QStringList held;
    // The last prompt is cancelled once typed into.
    bool cancelLast = false;
    QStringList questions;
    QPointer<QTimer> poll;
    QPointer<QWidget> handled;
    void Start() {
        poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == handled || !modal->isVisible())
                return;
            handled = modal;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                questions << box->text();
                const QMessageBox::StandardButton role =
                    answers.empty() ? QMessageBox::Cancel : answers.front();
                if (!answers.empty())
                    answers.erase(answers.begin());
                box->button(role)->click();
                return;
            }
            auto* edit = modal->findChild<QLineEdit*>();
            prompts << modal->windowTitle();
            if (!edit || names.isEmpty()) {
                modal->close();
                return;
            }
            // Typed as a user types: the field keeps no character over its limit.
            edit->clear();
            QTest::keyClicks(edit, names.takeFirst());
            held << edit->text();
            if (cancelLast && names.isEmpty())
                QTest::mouseClick(modaltest::Item<QPushButton>(modal, platform::ui::IDCANCEL),
                                  Qt::LeftButton);
            else
                modaltest::PressOk(modal);
        });
        poll->start(10);
    }
    ~SaveDriver() { delete poll; }
};

TEST_F(SamplePlantCommands, SavingPagesAsksForNamesAndStoresTheirSets) {
    CTab* page = UserPage(temperature);
    ASSERT_NE(page, nullptr);
    Tabs()->SetPageTitle(page, QStringLiteral("Bearings"));
    const size_t stored = db->GetTabTemplates().size();

    // Save keeps the page's name; the single tab is stored under it.
    ASSERT_TRUE(Router().Dispatch(33392));
    int index = -1;
    Protocol* set = nullptr;
    ASSERT_TRUE(child->FindPageTemplateByName(QStringLiteral("Bearings"), index, set));
    ASSERT_EQ(set->Tabs.GetCount(), 1);
    EXPECT_EQ(set->Tabs[0]->Name, QStringLiteral("Bearings"));

    // Save as Report under a name that exists: No, another name that exists, No again, then a
    // new one.
    {
        SaveDriver driver;
        driver.names = {QStringLiteral("Bearings"), QStringLiteral("Bearings"), QStringLiteral("Weekly")};
        driver.answers = {QMessageBox::No, QMessageBox::No};
        driver.Start();
        ASSERT_TRUE(Router().Dispatch(33384));
        EXPECT_EQ(driver.questions, QStringList({QStringLiteral("Overwrite Page 'Bearings'?"),
                                                 QStringLiteral("Overwrite Page 'Bearings'?")}));
        EXPECT_EQ(driver.prompts, QStringList(3, QStringLiteral("Edit Page Name")));
    }
    ASSERT_TRUE(child->FindPageTemplateByName(QStringLiteral("Weekly"), index, set));
    EXPECT_EQ(set->Tabs[0]->Name, QStringLiteral("Weekly"));

    // Yes replaces the stored set; Cancel keeps everything.
    {
        SaveDriver driver;
        driver.names = {QStringLiteral("Weekly")};
        driver.answers = {QMessageBox::Yes};
        driver.Start();
        ASSERT_TRUE(Router().Dispatch(34148));
    }
    {
        SaveDriver driver;
        driver.names = {QStringLiteral("Weekly")};
        driver.answers = {QMessageBox::Cancel};
        driver.Start();
        ASSERT_TRUE(Router().Dispatch(33384));
        EXPECT_EQ(driver.questions.size(), 1);
    }
    // A page set's name takes 100 characters; a cancelled prompt stores nothing.
    {
        SaveDriver driver;
        driver.names = {QString(101, u'n')};
        driver.cancelLast = true;
        driver.Start();
        ASSERT_TRUE(Router().Dispatch(33384));
        EXPECT_EQ(driver.held, QStringList({QString(100, u'n')}));
        EXPECT_TRUE(driver.questions.isEmpty());
    }
    // A template name of 18 characters does not fit its prompt.
    {
        SaveDriver driver;
        driver.names = {QStringLiteral("Eighteen-char-name")};
        driver.Start();
        ASSERT_TRUE(Router().Dispatch(33525));
        EXPECT_EQ(driver.prompts, QStringList({QStringLiteral("Edit Template Name")}));
        EXPECT_EQ(driver.held, QStringList({QStringLiteral("Eighteen-char-nam")}));
    }
    EXPECT_FALSE(child->FindPageTemplateByName(QStringLiteral("Eighteen-char-name"), index, set));
    EXPECT_TRUE(child->FindPageTemplateByName(QStringLiteral("Eighteen-char-nam"), index, set));

    // What another opening reads.
    std::unique_ptr<DB_SQLite> again = TreePlant::Open(m_path);
    ASSERT_TRUE(again && again->ReadTabTemplates());
    QStringList names;
    for (const auto& t : again->GetTabTemplates())
        names << t->m_Name;
    EXPECT_EQ(size_t(names.size()), stored + 3) << names.join(u',').toStdString();
    EXPECT_EQ(names.count(QStringLiteral("Bearings")), 1);
    EXPECT_EQ(names.count(QStringLiteral("Weekly")), 1);
    EXPECT_EQ(names.count(QStringLiteral("Eighteen-char-nam")), 1);
    for (const auto& t : again->GetTabTemplates())
        if (t->m_Name == QStringLiteral("Eighteen-char-nam")) {
            EXPECT_EQ(t->Tabs[0]->ProtocolType, 2); // a template
        }
}

TEST_F(SamplePlantCommands, ViewReferenceTogglesItsFlagAndRefreshes) {
    struct Case {
        int view;
        int dispRefer;
        int viewAfter;
        int dispReferAfter;
    };
    const Case cases[] = {{0, 0, 1, 1}, {0, 2, 1, 2}, {1, 1, 0, 1}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " " << c.dispRefer);
        g_UserGlobalSettings.ViewReference = c.view;
        g_UserGlobalSettings.DispRefer = c.dispRefer;
        const int updates = child->allGraphUpdates;
        ASSERT_TRUE(Router().Dispatch(34306));
        EXPECT_EQ(g_UserGlobalSettings.ViewReference, c.viewAfter);
        EXPECT_EQ(g_UserGlobalSettings.DispRefer, c.dispReferAfter);
        EXPECT_EQ(Check(34306), std::optional<int>(c.viewAfter));
        EXPECT_EQ(child->allGraphUpdates, updates + 1);
        EXPECT_EQ(child->lastUpdate, std::make_pair(0, 0));
    }
}

// Pump P2's velocity spectrum holds a stored reference. "View Reference" as the ribbon sends it
// takes the drawn reference away and brings it back, the check box showing which; the program
// starts with it ticked and shown.
TEST_F(SamplePlantCommands, ViewReferenceDrawsTheStoredReferenceOfASpectrum) {
    EXPECT_EQ(cUserGlobalSettings().ViewReference, 1);
    g_UserGlobalSettings.ViewReference = 1;
    g_UserGlobalSettings.DispRefer = 1;
    auto* spec = ShowAs<GraphWnd_Spec>(velSpec);
    ASSERT_NE(spec, nullptr);
    std::vector<float> low, high;
    double step = 1.0;
    double first = 0.0;
    ASSERT_TRUE(spec->ampProvider && spec->ampProvider->GetReferenceLimits(low, high, step, first));
    ASSERT_GT(high.size(), 10u);
    CGraphSpec* painter = spec->ampPainter;
    ASSERT_NE(painter, nullptr);
    auto* painterWidget = dynamic_cast<QWidget*>(painter);
    ASSERT_NE(painterWidget, nullptr);
    const QColor pen = g_GraphStyleSet.penReference.Get().color();
    // The reference curve's points above a quarter of its highest, each looked for within two
    // pixels of where the painter's axes put it; the answer is how many were found.
    const float top = *std::max_element(high.begin(), high.end());
    ASSERT_GT(top, 0.f);
    auto referencePoints = [&](const char* name) {
        Idle(spec);
        QCoreApplication::processEvents();
        const QImage picture = spec->grab().toImage();
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        EXPECT_TRUE(picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(QLatin1String(name))));
        const ITransform* x = painter->GetXTransform();
        const ITransform* y = painter->GetYTransform();
        if (!x || !y) {
            ADD_FAILURE() << "no axes";
            return -1;
        }
        const QRect plot = painter->GetArea().GetGraphRect().adjusted(3, 3, -3, -3);
        int looked = 0;
        int found = 0;
        QPoint last(-1, -1);
        for (size_t i = 0; i < high.size(); ++i) {
            const QPoint at(int(std::lround(x->Transform(first + double(i) * step))),
                            int(std::lround(y->Transform(high[i]))));
            if (high[i] < top / 4 || !plot.contains(at) || at == last)
                continue;
            last = at;
            ++looked;
            bool seen = false;
            for (int dy = -2; dy <= 2 && !seen; ++dy)
                for (int dx = -2; dx <= 2 && !seen; ++dx) {
                    const QColor c = picture.pixelColor(painterWidget->mapTo(spec, at + QPoint(dx, dy)));
                    seen = std::abs(c.red() - pen.red()) + std::abs(c.green() - pen.green()) +
                               std::abs(c.blue() - pen.blue()) <
                           40;
                }
            found += seen;
        }
        EXPECT_GE(looked, 5) << name;
        return found;
    };
    EXPECT_EQ(Check(34306), std::optional<int>(1));
    const int atStart = referencePoints("view-reference-start");
    EXPECT_GE(atStart, 5);

    ASSERT_TRUE(Router().Dispatch(34306));
    EXPECT_EQ(Check(34306), std::optional<int>(0));
    EXPECT_EQ(referencePoints("view-reference-off"), 0);

    ASSERT_TRUE(Router().Dispatch(34306));
    EXPECT_EQ(Check(34306), std::optional<int>(1));
    EXPECT_EQ(referencePoints("view-reference-on"), atStart);
}

// Find Harm puts the harmonic cursor on the located peak of a family of P1's motor and F1's fan.
// A label added there, from the ribbon's "Add to Cursor" and then from the graph menu's Labels >
// Add Label, reads the value the cursor bar shows. In the picture each box stands below the row
// of the harmonics' own labels, the second below the first.
TEST_F(SamplePlantCommands, LabelsAtTheFoundHarmonicReadTheBarsValueAndStandClear) {
    struct Case {
        const char* picture;
        QStringList cell;
    };
    const Case cases[] = {
        {"dbwindow-harmonic-labels-p1-motor", {"Pump P1", "Motor NDE H", "Velocity spectrum"}},
        {"dbwindow-harmonic-labels-f1-fan", {"Fan F1", "Fan DE H", "Velocity spectrum"}},
    };
    g_UserGlobalSettings.ValPrec = 3;
    g_UserGlobalSettings.HarmAltStyle = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        CDataCell* cell = Cell(c.cell);
        ASSERT_NE(cell, nullptr);
        tree->ExpandAncestors(cell);
        auto* spec = ShowAs<GraphWnd_Spec>(cell);
        ASSERT_NE(spec, nullptr);
        ASSERT_TRUE(Router().Dispatch(34317));
        Idle(spec);
        ASSERT_EQ(spec->cursor.GetMode(), kCursorHarmonic);
        ASSERT_TRUE(spec->cursor.IsPeakJumpValid());
        auto barValue = [&] {
            auto* bar = dynamic_cast<CCursorbar*>(spec->cursorBar.get());
            if (bar && bar->Exists())
                for (ICurbarItem* item : bar->GetItems())
                    // The order item is a value item too.
                    if (auto* y = dynamic_cast<CCurbarEditItemValY*>(item);
                        y && typeid(*item) == typeid(CCurbarEditItemValY))
                        return y->valueText;
            return QString();
        };
        // The located peak's estimate is marked as approximate; the labels hold the number.
        const QString marked = barValue();
        EXPECT_TRUE(marked.startsWith(QChar(0x2248))) << marked.toStdString();
        const QString bar = QString(marked).remove(QChar(0x2248));
        ASSERT_FALSE(bar.isEmpty());
        IProviderSpecLine* line = spec->ampProvider;
        ASSERT_NE(line, nullptr);
        const double x = spec->cursor.GetPosition();

        ASSERT_TRUE(Router().Dispatch(33242));
        Idle(spec);
        // The graph menu's entry with the cursor on, sent by the menu of the clicked painter.
        spec->activePainter = spec->ampPainter;
        spec->SendMessage(platform::ui::WM_COMMAND, 33639, 0);
        Idle(spec);
        EXPECT_EQ(barValue(), marked);

        line = spec->ampProvider;
        CGraphSpec* painter = spec->ampPainter;
        ASSERT_TRUE(line && painter && line->GetLabelList());
        std::vector<CMovableLabel*> labels;
        for (CMovableLabel* label : *line->GetLabelList())
            if (label && label->m_LabelType == CMovableLabel::kUserLabel)
                labels.push_back(label);
        ASSERT_EQ(labels.size(), 2u);
        for (CMovableLabel* label : labels) {
            // "x unit; CR LF y unit"
            EXPECT_EQ(label->m_Text.section(QStringLiteral("; "), 1).trimmed().section(u' ', 0, 0), bar);
            EXPECT_DOUBLE_EQ(label->m_LinkX, x);
        }

        QCoreApplication::processEvents();
        const QImage picture = spec->grab().toImage();
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        ASSERT_TRUE(picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(QLatin1String(c.picture))));
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ASSERT_TRUE(painter->GetTransforms(&tx, &ty) && tx && ty);
        auto* painterWidget = dynamic_cast<QWidget*>(painter);
        ASSERT_NE(painterWidget, nullptr);
        const QRect plot = painter->GetArea().GetGraphRect();
        const int rowBottom = plot.top() + CCursorDynamic::TopLabelRowHeight();
        // A box edge: a row of dark pixels across the box's inner columns.
        auto edgeAt = [&](int row, int left, int right) {
            int dark = 0;
            for (int column = left + 3; column <= right - 3; ++column)
                dark += qGray(picture.pixel(painterWidget->mapTo(spec, QPoint(column, row)))) < 110;
            return dark * 10 >= (right - left - 5) * 8;
        };
        std::vector<QRect> boxes;
        for (CMovableLabel* label : labels) {
            const QRect box(int(std::lround(tx->Transform(label->m_TextX))),
                            int(std::lround(ty->Transform(label->m_TextY))), label->m_BoxWidth,
                            label->m_BoxHeight);
            EXPECT_GE(box.top(), rowBottom) << "the box runs into the harmonics' labels";
            EXPECT_TRUE(edgeAt(box.top(), box.left(), box.right())) << "top edge at row " << box.top();
            EXPECT_TRUE(edgeAt(box.top() + box.height(), box.left(), box.right()))
                << "bottom edge at row " << box.top() + box.height();
            // No edge of the box within the harmonics' row.
            for (int row = plot.top() + 1; row < rowBottom; ++row)
                EXPECT_FALSE(edgeAt(row, box.left(), box.right())) << "an edge at row " << row;
            boxes.push_back(box);
        }
        EXPECT_FALSE(boxes[0].adjusted(0, 0, 1, 1).intersects(boxes[1].adjusted(0, 0, 1, 1)))
            << boxes[0].top() << ".." << boxes[0].bottom() << " and " << boxes[1].top() << ".."
            << boxes[1].bottom();
        // The harmonics' row shows the label of the second harmonic beside its line, or of the
        // third where the second's would crowd the first's.
        bool ink = false;
        for (int k = 2; k <= 3 && !ink; ++k) {
            const int line = int(std::lround(tx->Transform(k * x)));
            for (int row = plot.top() + 1; row < rowBottom && !ink; ++row)
                for (int column = line + 2; column < line + 14 && !ink; ++column)
                    ink = qGray(picture.pixel(painterWidget->mapTo(spec, QPoint(column, row)))) < 110;
        }
        EXPECT_TRUE(ink) << "no 2x or 3x label";
    }
}

// Delete All User of the ribbon on Pump P2's envelope spectrum: grey without user labels,
// enabled once Add to Cursor made one; it asks as the graph menu does, and only OK deletes the
// labels from the graph and from the file.
TEST_F(SamplePlantCommands, RibbonDeleteAllUserAsksAndDeletesTheLabels) {
    auto* spec = ShowAs<GraphWnd_Spec>(envSpec);
    ASSERT_NE(spec, nullptr);
    EXPECT_FALSE(Router().IsCommandEnabled(33143));
    ASSERT_TRUE(Router().Dispatch(33556));
    Idle(spec);
    ASSERT_TRUE(Router().Dispatch(33242));
    Idle(spec);
    auto* line = dynamic_cast<CProvideSpecLine*>(spec->ampProvider);
    ASSERT_TRUE(line && line->GetRecord());
    const int32_t recordId = line->GetRecord()->GetId();
    auto shown = [&] {
        int count = 0;
        if (spec->ampProvider && spec->ampProvider->GetLabelList())
            for (CMovableLabel* label : *spec->ampProvider->GetLabelList())
                count += label && label->m_LabelType == CMovableLabel::kUserLabel;
        return count;
    };
    // What a second connection reads from the file.
    auto stored = [&] {
        std::unique_ptr<DB_SQLite> other = TreePlant::Open(m_path);
        CDataCell* cell = other ? other->FindCell(envSpec->GetId()) : nullptr;
        Labels labels;
        if (!cell || !other->ReadLabels(cell, recordId, &labels))
            return -1;
        return labels.vLabels.GetCount();
    };
    ASSERT_GE(shown(), 1);
    const int added = stored();
    ASSERT_GE(added, 1);
    EXPECT_TRUE(Router().IsCommandEnabled(33143));
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    EXPECT_TRUE(
        spec->grab().toImage().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/dbwindow-user-label-added.png")));

    const struct {
        QMessageBox::StandardButton answer;
        bool deleted;
    } cases[] = {{QMessageBox::Cancel, false}, {QMessageBox::Ok, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        modaltest::BoxAnswerer answerer(c.answer);
        ASSERT_TRUE(Router().Dispatch(33143));
        Idle(spec);
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].text, QStringLiteral("Do you really want to delete all user labels?"));
        EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Question);
        EXPECT_EQ(shown() == 0, c.deleted);
        EXPECT_EQ(stored(), c.deleted ? 0 : added);
    }
    EXPECT_FALSE(Router().IsCommandEnabled(33143));
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        spec->grab().toImage().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/dbwindow-user-labels-deleted.png")));
}

// Tools > Defragmentation on Pump P2's drawn envelope spectrum: with nothing to release it says
// so; with free pages it asks, and Yes defragments and tells the sizes before and after. Each
// outcome is logged, and the tree's selection and the drawn graph stay.
TEST_F(SamplePlantCommands, DefragmentationTellsWhatItDidAndKeepsTheSelectionAndTheGraph) {
    auto* spec = ShowAs<GraphWnd_Spec>(envSpec);
    ASSERT_NE(spec, nullptr);
    InitLog();
    auto selected = [&] {
        std::vector<I_DB_TreeItem*> items;
        tree->GetSelectedDbItems(items);
        return items.size() == 1 ? items[0] : nullptr;
    };
    auto logged = [] { return testsupport::ReadUtf16LeText(GetLogFilePath()); };
    const struct {
        const char* name;
        bool freePages;
    } cases[] = {{"nothing to release", false}, {"free pages", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.freePages) {
            ASSERT_EQ(db->Execute(QStringLiteral("CREATE TABLE Pad(x BLOB);")), 1);
            ASSERT_EQ(db->Execute(QStringLiteral("INSERT INTO Pad VALUES(zeroblob(3000000));")), 1);
            ASSERT_EQ(db->Execute(QStringLiteral("DROP TABLE Pad;")), 1);
        }
        double unused = 0;
        double before = 0;
        ASSERT_TRUE(db->GetUnusedSpace(unused) && db->GetDatabaseSizeMB(before));
        ASSERT_EQ(unused > 0.1, c.freePages);
        modaltest::BoxAnswerer answerer(QMessageBox::Yes);
        ASSERT_TRUE(Router().Dispatch(33506));
        Idle(spec);
        double after = 0;
        ASSERT_TRUE(db->GetDatabaseSizeMB(after));
        const QString result = c.freePages ? FormatString(g_strCommon.msgCompressInfo, before, after)
                                           : FormatString(g_strCommon.msgNoFreeSpace, before);
        QStringList expected{result};
        if (c.freePages) {
            expected.prepend(FormatString(g_strCommon.msgBeforeCompressInfo, unused, before));
            EXPECT_LT(after, before - 2);
        }
        EXPECT_EQ(answerer.Texts(), expected);
        ASSERT_FALSE(answerer.boxes.empty());
        EXPECT_EQ(answerer.boxes.back().icon, QMessageBox::Information);
        EXPECT_TRUE(logged().contains(QStringLiteral("Defragmentation: ") + result))
            << logged().toStdString();
        EXPECT_EQ(selected(), envSpec);
        EXPECT_EQ(child->GetActiveGraphWindow(), spec);
        EXPECT_TRUE(spec->HasData());
    }
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    EXPECT_TRUE(frame.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/dbwindow-after-defragmentation.png")));
    CloseLog();
}

// A fixture's set-up and end once, as the test runner runs them: the end also after a set-up
// that failed, and the fixture's members go last.
template <class Fixture> void RunFixtureOnce() {
    struct Run : Fixture {
        void TestBody() override {}
        using Fixture::SetUp;
        using Fixture::TearDown;
    } run;
    run.SetUp();
    run.TearDown();
}

// The main frame saves the settings at its end, after the fixture has put back those it found
// in memory: once the data folder exists (the program log makes it) that save reaches the file.
// The next test's first-start load must read the file as this one found it: a unit it held
// stays, not replaced by the unset one of the memory.
TEST(SamplePlantFixturesEnd, TheSettingsFileIsLeftAsItWasFound) {
    const QString ini = GetCfgIniPath();
    testsupport::ScopedFileRestore keptFile(ini);
    const cUserGlobalSettings kept = g_UserGlobalSettings;
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    const struct {
        const char* name;
        void (*run)();
    } cases[] = {{"graph view commands", RunFixtureOnce<SamplePlantCommands>},
                 {"sample plant window", RunFixtureOnce<sampleplant::SamplePlantWindowTest>}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        ASSERT_TRUE(g_UserGlobalSettings.Save());
        g_UserGlobalSettings = kept;
        const QString before = testsupport::ReadUtf16LeText(ini);
        ASSERT_FALSE(before.isEmpty());
        c.run();
        EXPECT_EQ(testsupport::ReadUtf16LeText(ini).toStdString(), before.toStdString());
        EXPECT_TRUE(g_UserGlobalSettings.Load());
        EXPECT_EQ(UnitToText(g_UserGlobalSettings.Speed).toStdString(),
                  UnitToText(k220::UnitRpm).toStdString());
        g_UserGlobalSettings = kept;
    }
}

// Pump P2's envelope spectrum with a complete grid, a zoom to 0 .. 200 Hz and a harmonic
// cursor, each from the ribbon.
TEST_F(SamplePlantCommands, GridZoomAndHarmonicCursorFromTheRibbon) {
    auto* spec = ShowAs<GraphWnd_Spec>(envSpec);
    ASSERT_NE(spec, nullptr);
    ASSERT_TRUE(Router().Dispatch(33551));
    bool zoomed = false;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* zoom = dynamic_cast<CZoomDlg*>(modal);
        if (!zoom) {
            modal->close();
            return;
        }
        // The frequency axis is the second page.
        QWidget* axis = modal->findChild<QWidget*>(QStringLiteral("zoomPage1"));
        ASSERT_NE(axis, nullptr);
        auto* automatic = modaltest::Item<QCheckBox>(axis, 1270);
        ASSERT_NE(automatic, nullptr);
        if (automatic->isChecked())
            modaltest::ClickIndicator(automatic);
        controlstest::TypeInto(axis, 1494, QStringLiteral("0"));
        controlstest::TypeInto(axis, 1495, QStringLiteral("200"));
        zoomed = true;
        QTest::mouseClick(modaltest::Item<QPushButton>(modal, 1459), Qt::LeftButton);
    });
    ASSERT_TRUE(Router().Dispatch(33691));
    EXPECT_TRUE(zoomed);
    Idle(spec);
    ASSERT_TRUE(Router().Dispatch(33579));
    Idle(spec);
    EXPECT_EQ(spec->GetViewParams()->Grid, 4);
    EXPECT_NEAR(spec->xScale.GetFrom(), 0.0, 1e-9);
    EXPECT_NEAR(spec->xScale.GetMax(), 200.0, 1e-9);
    EXPECT_EQ(spec->cursor.GetMode(), 2);

    Idle(spec);
    QCoreApplication::processEvents();
    const QImage picture = spec->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    ASSERT_TRUE(picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/dbwindow-grid-zoom.png")));
    // The harmonic marks at 2, 3 and 4 times the cursor's frequency, found in the picture at
    // the columns the painter's axis gives them, halfway up the plot.
    auto* painter = spec->ampPainter;
    ASSERT_NE(painter, nullptr);
    const ITransform* x = painter->GetXTransform();
    ASSERT_NE(x, nullptr);
    auto* painterWidget = dynamic_cast<QWidget*>(painter);
    ASSERT_NE(painterWidget, nullptr);
    const int y = painterWidget->height() / 2;
    auto markNear = [&](double hz) {
        const int column = int(std::lround(x->Transform(hz)));
        // The marks are dotted: a few rows around the middle.
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = picture.pixelColor(painterWidget->mapTo(spec, QPoint(column + dx, y + dy)));
                if (c.green() > 100 && c.red() < 100 && c.blue() < 100)
                    return true;
            }
        return false;
    };
    // The cursor's marks step by its distance from the line's first frequency.
    CScale lineRange;
    ASSERT_TRUE(spec->ampProvider && spec->ampProvider->GetXRange(lineRange));
    const double position = spec->cursor.GetPosition();
    const double step = position - lineRange.GetFrom();
    for (int k : {0, 1, 2, 3})
        EXPECT_TRUE(markNear(position + k * step)) << k + 1 << "x";
    // Halfway between two marks there is none.
    EXPECT_FALSE(markNear(position + 1.5 * step));
}

// The cursor-type list of the Graph tab, opened and clicked while the graph window has the
// keyboard focus: the menu closing gives the focus back to the window, which refills the
// ribbon's lists; the click must still reach the window.
TEST_F(SamplePlantCommands, RibbonCursorTypeMenuTurnsTheCursorOnWhileTheGraphHasFocus) {
    auto* stat = ShowAs<GraphWnd_Static>(temperature);
    ASSERT_NE(stat, nullptr);
    if (stat->cursor.GetMode() != 0)
        stat->SetCursorMode(stat->cursor.GetMode());
    Idle(stat);
    ASSERT_EQ(stat->cursor.GetMode(), 0);
    auto greenPixels = [&] {
        const QImage picture = stat->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                count += c.green() > 150 && c.red() < 80 && c.blue() < 80;
            }
        return count;
    };
    const int greenBefore = greenPixels();

    FrameRibbonPointers& ribbon = frame.GetRibbonPointers();
    ASSERT_TRUE(frame.GetRibbonBar()->SetActiveCategory(ribbon.graph));
    stat->setFocus(Qt::MouseFocusReason);
    Idle(stat);
    ASSERT_TRUE(stat->HasFocus());
    QMenu* menu = treetest::OpenRibbonMenu(ribbon.cursorType);
    ASSERT_NE(menu, nullptr);
    QAction* single = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Single"))
            single = action;
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(single->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(single).center());
    EXPECT_EQ_WITHIN_MS(2000, stat->cursor.GetMode(), 1);

    Idle(stat);
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    ASSERT_TRUE(
        stat->grab().toImage().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/dbwindow-ribbon-cursor.png")));
    // The cursor's green cross runs over the plot: a line's worth of new green pixels.
    EXPECT_GT(greenPixels(), greenBefore + 100);
}

// On a narrow window the Graph tab's "Setting" panel is a button whose pop-up holds the
// panel; a choice from the pop-up's grid list closes the pop-up, as a click on one of its
// buttons does, and reaches the window.
TEST_F(SamplePlantCommands, GridChosenFromACollapsedPanelClosesItsPopup) {
    frame.resize(1024, 768);
    auto* spec = ShowAs<GraphWnd_Spec>(envSpec);
    ASSERT_NE(spec, nullptr);
    spec->SetGridLines(4);
    Idle(spec);
    FrameRibbonPointers& ribbon = frame.GetRibbonPointers();
    platform::ui::RibbonBar* bar = frame.GetRibbonBar();
    ASSERT_TRUE(bar->SetActiveCategory(ribbon.graph));
    QCoreApplication::processEvents();
    QToolButton* setting = nullptr;
    if (QWidget* page = bar->GetPageWidget(ribbon.graph))
        for (QToolButton* b : page->findChildren<QToolButton*>(QStringLiteral("collapsedPanel")))
            if (!b->isHidden() && b->text() == QStringLiteral("Setting"))
                setting = b;
    ASSERT_NE(setting, nullptr) << "the Setting panel is not collapsed at 1024 pixels";
    QTest::mouseClick(setting, Qt::LeftButton);
    QWidget* popup = nullptr;
    ASSERT_WITHIN_MS(2000, (popup = QApplication::activePopupWidget()) && popup->isVisible());
    QPointer<QWidget> panel = popup;
    QToolButton* grid = panel->findChild<QToolButton*>(QStringLiteral("33551"));
    ASSERT_NE(grid, nullptr);
    QMenu* menu = grid->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(grid->mapToGlobal(QPoint(0, grid->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* none = menu->findChild<QAction*>(QStringLiteral("33544"));
    ASSERT_NE(none, nullptr);
    ASSERT_TRUE(none->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(none).center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(!panel || !panel->isVisible()) << "the panel's pop-up stayed open";
    EXPECT_EQ_WITHIN_MS(2000, int(spec->GetViewParams()->Grid), 1);
    Idle(spec);
    QCoreApplication::processEvents();
    treetest::SaveArtefact(&frame, QStringLiteral("dbwindow-collapsed-panel-grid"));
}

// A grid chosen on a page's window is in its cell's row of the file opened again, whether the
// window was closed first or the database window closed with the page still open.
TEST_F(SamplePlantCommands, ViewChosenOnAPageIsStoredWhenItsWindowOrTheDatabaseWindowCloses) {
    const uint32_t gridCommands[] = {33544, 33549, 33550, 33551};
    struct Case {
        CDataCell* cell;
        bool closeWindow;
        int grid = 0;
    };
    Case cases[] = {{velSpec, true}, {envSpec, false}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.cell->GetName().toStdString());
        ASSERT_NE(c.cell->GetGraphView(), nullptr);
        // A grid other than the stored one.
        c.grid = c.cell->GetGraphView()->Grid == 4 ? 3 : 4;
        CTab* page = UserPage(c.cell);
        ASSERT_NE(page, nullptr);
        std::vector<IGraphWnd*> graphs;
        page->CollectGraphs(graphs);
        ASSERT_EQ(graphs.size(), 1u);
        QPointer<IGraphWnd> window = graphs.front();
        window->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(child->GetActiveGraphWindow(), window.data());
        ASSERT_TRUE(window->UsesDataCell(c.cell));
        ASSERT_TRUE(Router().Dispatch(gridCommands[c.grid - 1]));
        Idle(window);
        ASSERT_EQ(int(window->GetViewParams()->Grid), c.grid);
        if (c.closeWindow) {
            window->close();
            ASSERT_WITHIN_MS(10000, window.isNull());
        }
    }
    const int32_t ids[] = {cases[0].cell->GetId(), cases[1].cell->GetId()};
    if (auto* open = dynamic_cast<IGraphWnd*>(child->GetActiveGraphWindow())) {
        Idle(open);
        treetest::SaveArtefact(open, QStringLiteral("dbwindow-page-grid-before-close"));
    }

    // The database window's Close, its question on the pages answered No.
    modaltest::BoxAnswerer answerer(QMessageBox::No);
    QPointer<CDBChild> window = child;
    ASSERT_TRUE(Router().Dispatch(33322));
    ASSERT_WITHIN_MS(20000, window.isNull());
    child = nullptr;
    tree = nullptr;

    const std::unique_ptr<DB_SQLite> again = TreePlant::Open(m_path);
    ASSERT_NE(again, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].closeWindow ? "window closed first" : "closed with the database window");
        CDataCell* stored = again->FindCell(ids[i]);
        ASSERT_TRUE(stored && stored->GetGraphView());
        EXPECT_EQ(int(stored->GetGraphView()->Grid), cases[i].grid);
    }
}

// --- Sound, in a child process on a private sound server ---

bool InSoundChild() {
    return qEnvironmentVariableIsSet(kSoundChildVariable);
}

void Spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// The sample rate in the header of the playing sound's wave image.
int PlayingRate() {
    const QByteArray& image = GetSoundMgr().GetWaveImage();
    if (image.size() < 28)
        return 0;
    const auto* b = reinterpret_cast<const uchar*>(image.constData());
    return int(b[24] | (b[25] << 8) | (b[26] << 16) | (b[27] << 24));
}

class GraphSoundChild : public SamplePlantCommands {
protected:
    void SetUp() override {
        if (!InSoundChild())
            GTEST_SKIP() << "runs in the child of GraphSound.PlaysThroughARealServer";
        ASSERT_TRUE(PcmPlayback::HasAudioOutput()) << "the test server's sink is not seen";
        SamplePlantCommands::SetUp();
    }
};

TEST_F(GraphSoundChild, PlaySpeedStopLoopAndThePlayer) {
    auto* time = ShowAs<GraphWnd_Time>(wave);
    ASSERT_NE(time, nullptr);
    CSoundMgr& sound = GetSoundMgr();
    platform::ui::RibbonElement* speed = frame.GetRibbonBar()->FindByID(34150);
    ASSERT_NE(speed, nullptr);

    // Played once at the frame's speed 1: 4096 samples at 2560 Hz.
    g_UserGlobalSettings.SoundLoop = 0;
    ASSERT_DOUBLE_EQ(frame.GetPlaybackSpeedFactor(), 1.0);
    ASSERT_TRUE(Router().Dispatch(34011));
    ASSERT_TRUE(sound.IsPlaying());
    const int rate = PlayingRate();
    EXPECT_GT(rate, 0);
    EXPECT_TRUE(Router().IsCommandEnabled(34012));
    ASSERT_TRUE(Router().Dispatch(34012));
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_FALSE(Router().IsCommandEnabled(34012));

    // Speed without a sound: nothing starts.
    ASSERT_TRUE(speed->SelectItem(4));
    const double factor = frame.GetPlaybackSpeedFactor();
    ASSERT_GT(factor, 1.0);
    Router().Dispatch(34150);
    EXPECT_FALSE(sound.IsPlaying());

    // Loop on: played at the chosen speed, still playing past the sound's length.
    ASSERT_TRUE(Router().Dispatch(34013));
    EXPECT_EQ(g_UserGlobalSettings.SoundLoop, 1);
    ASSERT_TRUE(Router().Dispatch(34011));
    EXPECT_NEAR(PlayingRate(), rate * factor, factor + 1);
    Spin(int(4096 * 1000.0 / (rate * factor)) + 300);
    EXPECT_TRUE(sound.IsPlaying());
    // Speed while playing: played again at the new speed.
    ASSERT_TRUE(speed->SelectItem(3));
    ASSERT_TRUE(Router().Dispatch(34150));
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_NEAR(PlayingRate(), rate, 1);
    // Loop again: the sound stops and the flag goes off.
    ASSERT_TRUE(Router().Dispatch(34013));
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(g_UserGlobalSettings.SoundLoop, 0);

    // The player: the sound stops, the dialog opens on the window's cell and record.
    ASSERT_TRUE(Router().Dispatch(34011));
    ASSERT_TRUE(sound.IsPlaying());
    int recordId = -1;
    double speedHz = 0, when = 0;
    ASSERT_TRUE(time->GetCursorRecordInfo(&recordId, &speedHz, &when));
    child->openPlayer = true;
    bool shown = false;
    modaltest::WhenModal([&](QWidget* modal) {
        shown = dynamic_cast<WavPlayerDlg*>(modal) != nullptr;
        modal->close();
    });
    ASSERT_TRUE(Router().Dispatch(34588));
    EXPECT_TRUE(shown);
    EXPECT_EQ(child->players, 1);
    EXPECT_EQ(child->playerCell, wave);
    EXPECT_EQ(child->playerRecord, recordId);
    EXPECT_FALSE(sound.IsPlaying());

    // The time window's own "Play sound" reaches the same player.
    child->openPlayer = false;
    time->SendMessage(platform::ui::WM_COMMAND, uintptr_t(GraphWnd_Time::ID_PLAY_SOUND), 0);
    EXPECT_EQ(child->players, 2);
}

TEST(GraphSound, PlaysThroughARealServer) {
    if (InSoundChild())
        GTEST_SKIP() << "the child runs the playing cases only";
    const testsupport::SoundServerChild result =
        testsupport::RunAgainstSoundServer(kSoundChildVariable, QStringLiteral("GraphSoundChild.*"));
    if (result.serverMissing)
        GTEST_SKIP() << "pulseaudio is not installed";
    ASSERT_TRUE(result.finished) << result.output.toStdString();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains("[  PASSED  ] 1 test")) << result.output.toStdString();
}

// --- Sound where no audio output answers ---

class GraphSoundWithoutOutput : public SamplePlantCommands {
protected:
    void SetUp() override {
        if (InSoundChild())
            GTEST_SKIP() << "the child runs the playing cases only";
        if (PcmPlayback::HasAudioOutput())
            GTEST_SKIP() << "an audio output answers here";
        SamplePlantCommands::SetUp();
    }
};

// Play says once, in the database window that played, why nothing is heard; later plays of the
// window, once or in a loop, say nothing more.
TEST_F(GraphSoundWithoutOutput, PlayTellsTheUserOnceInTheWindowThatPlayed) {
    ASSERT_NE(ShowAs<GraphWnd_Time>(wave), nullptr);
    ASSERT_TRUE(Router().IsCommandEnabled(34011));
    QWidget* owner = nullptr;
    const auto play = [&] {
        return modaltest::AnswerBoxDuring([&] { EXPECT_TRUE(Router().Dispatch(34011)); }, QMessageBox::Ok,
                                          [&] {
                                              QWidget* box = QApplication::activeModalWidget();
                                              owner = box->parentWidget();
                                              treetest::SaveArtefact(box, QStringLiteral("sound-no-output"));
                                          });
    };
    g_UserGlobalSettings.SoundLoop = 0;
    // Under load the window's signal may still be on its way: Play until one reaches the output.
    modaltest::BoxSeen first;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            first = play();
            return first.shown;
        },
        10000));
    EXPECT_EQ(first.text, QStringLiteral("The sound cannot be played: no audio output device."));
    EXPECT_EQ(first.caption, QStringLiteral("Warning"));
    EXPECT_EQ(first.icon, QMessageBox::Warning);
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner == child || child->isAncestorOf(owner) || owner == child->window());
    EXPECT_FALSE(GetSoundMgr().IsPlaying());
    for (int loop : {0, 1}) {
        g_UserGlobalSettings.SoundLoop = loop;
        EXPECT_FALSE(play().shown) << "loop " << loop;
    }
}

} // namespace
