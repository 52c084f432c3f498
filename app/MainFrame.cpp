/*
 * Runs the program's main window: it creates and places the frame, connects the ribbon to the
 * command router and manages the child windows. The constructor reads the stored choices,
 * LoadFrame creates and places the window, and OnCreate sets the ribbon's handlers before the tabs
 * are built. BuildRibbon fills m_ribbon, through which later methods find their tabs and buttons;
 * a null entry there means there is nothing to act on. Entering the Route tab saves and rearranges
 * the child windows, and leaving it brings them back if the user's setting asks for it. OnDestroy
 * stores the placement and the destructor saves the settings.
 */
#include "app/MainFrame.h"

#include "app/DbChild.h"
#include "app/ProgramIcon.h"
#include "app/ribbon/RibbonTabs.h"
#include "app/tree/DBTree.h"
#include "core/MemoryLimiter.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrMenu.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "database/DbXmlBlobs.h"
#include "database/I_Db.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/Tab.h"
#include "platform/ui/App.h"
#include "platform/ui/MdiArrange.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/WindowListDlg.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>

using platform::ui::AppLook;
using platform::ui::CmdUI;
using platform::ui::MdiChild;
using platform::ui::RibbonBar;
using platform::ui::RibbonCategory;
using platform::ui::RibbonElement;
using platform::ui::RibbonElementKind;

namespace {

// Calls back once, at the first paint event of a widget of the frame's window. The frame
// itself is covered by its children and gets none.
class FirstPaintWatcher : public QObject {
public:
    // The filter sits on the application object, so it sees the events of every widget. With the
    // frame as parent, the watcher is deleted along with it if no paint ever comes.
    FirstPaintWatcher(QWidget* frame, std::function<void()> onPaint)
        : QObject(frame), m_frame(frame), m_onPaint(std::move(onPaint)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_frame) {
            // Removed before the callback, so that a paint raised from within it cannot call a
            // second time. The code is still inside the watcher's own method, hence deleteLater
            // instead of delete.
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
            m_onPaint();
        }
        // False lets the paint go on to its widget. The callback has therefore run just before the
        // drawing, not after it.
        return false;
    }

private:
    QWidget* m_frame;
    std::function<void()> m_onPaint;
};

// With ORVEX_REPORT_FIRST_PAINT set, the first paint writes "first paint <ns>" (the monotonic
// clock) to standard output, so that a parent can time the start-up.
void ReportFirstPaint() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first paint %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    // Standard output into a pipe is buffered in blocks; without the flush a waiting parent could
    // get the line only when the program ends.
    std::fflush(stdout);
}

// The Style button only holds a menu and stands for no command. The update handler in OnCreate
// skips this id, so the router is not asked for its state.
constexpr uint32_t kStyleButtonId = uint32_t(-1);

} // namespace

BEGIN_CMD_MAP(CMainFrame, CMainFrame::CommandsMap)
ON_CMD_RANGE(AppLook::kFirstLook, AppLook::kLastLook, OnApplicationLook)
ON_UPDATE_CMD_UI_RANGE(AppLook::kFirstLook, AppLook::kLastLook, OnUpdateApplicationLook)
ON_CMD(ID_WINDOW_TILE_HORZ, OnWindowTileHorz)
ON_CMD(ID_WINDOW_TILE_VERT, OnWindowTileVert)
ON_CMD(ID_WINDOW_CASCADE, OnWindowCascade)
ON_UPDATE_CMD_UI(ID_WINDOW_TILE_HORZ, OnUpdateWindowArrange)
ON_UPDATE_CMD_UI(ID_WINDOW_TILE_VERT, OnUpdateWindowArrange)
ON_UPDATE_CMD_UI(ID_WINDOW_CASCADE, OnUpdateWindowArrange)
ON_CMD(ID_WINDOW_MANAGER, OnWindowManager)
END_CMD_MAP()

CMainFrame::CMainFrame(const QString& fileArgument) : m_fileArgument(fileArgument) {
    if (platform::ui::App* app = platform::ui::App::Instance())
        m_appLook = app->GetProfileInt(kPlacementSection, kLookEntry, AppLook::kDefaultLook);
    // A nameless placeholder until SetUpFavourites makes the real one, so that m_favTab can be
    // used without a null test.
    m_favTab = std::make_unique<CRibbonFavTab>(QString(), QString());
    m_pRibbonBar = new CMyMFCRibbonBar(this);
    m_router = new platform::ui::CmdRouter(*this);
    g_UserGlobalSettings.GetStartupPreviewSummary(m_previewFlags[0], m_previewFlags[1]);
    // The setting is the user's lasting choice of the mode a start begins in.
    SetViewModes(m_previewFlags[0] != 0, m_previewFlags[1] != 0);
}

void CMainFrame::KeepViewModesForNextStart() {
    // 2 stands for the fast view, 3 for the summary and 1 for neither; the fast view wins if both
    // flags are set.
    g_UserGlobalSettings.PevTypeOnStartup = m_bFastview ? 2 : m_bSummary ? 3 : 1;
}

CMainFrame::~CMainFrame() {
    // Destroying a std::thread that is still joinable ends the program, so the thread is waited
    // for, and first of all, while everything else still exists.
    if (m_updateThread.joinable())
        m_updateThread.join();
    g_UserGlobalSettings.Save();
    // The bar's handlers capture this frame and use its members. Deleted here, the bar goes while
    // those members still exist, not later with the remaining child widgets.
    delete m_pRibbonBar.data();
    StopDelayedMemoryRelease();
    StopMemoryLimiter();
}

bool CMainFrame::PreCreateWindow(FrameCreateParams& cs) {
    // Takes out the client edge that LoadFrame puts into the parameters. The class name goes back
    // to LoadFrame through the same structure.
    cs.exStyle &= ~WS_EX_CLIENTEDGE;
    cs.className = kWindowClassName;
    return true;
}

bool CMainFrame::LoadFrame(uint32_t style) {
    FrameCreateParams cs{style, WS_EX_CLIENTEDGE, {}};
    if (!PreCreateWindow(cs))
        return false;
    m_className = cs.className;
    // Only the visible bit means something here; the frame is shown by the caller.
    if (!Create(nullptr, {}, cs.style & ~platform::ui::WS_VISIBLE, 0))
        return false;
    // The window icon is no part of the frame's picture, and drawing it from its SVG at each
    // size the window takes costs a few milliseconds: it comes right after the first paint.
    const bool report = !qEnvironmentVariableIsEmpty("ORVEX_REPORT_FIRST_PAINT");
    new FirstPaintWatcher(this, [this, report] {
        if (report)
            ReportFirstPaint();
        // The watcher calls before the paint is delivered, so a zero timer puts this work behind
        // it in the event loop.
        QTimer::singleShot(0, this, [this] {
            setWindowIcon(GetProgramIcon());
            // A window manager tells the frame's decoration only once the frame is shown: the
            // placement is kept on the screen again with it, unless it was resized since (the
            // manager itself may have moved it).
            if (size() == m_placedSize) {
                platform::ui::KeepFrameOnScreen(this);
                // Renewed because the second fitting may have changed the size, which
                // SavePlacement would otherwise take for the user's doing.
                m_placedNormalSize = normalGeometry().size();
            }
        });
    });
    QByteArray placement;
    if (platform::ui::App* app = platform::ui::App::Instance())
        placement = app->GetProfileBinary(kPlacementSection, kPlacementEntry);
    // Read separately from restoreGeometry, because the saved rectangle and the maximised state
    // are still needed when Qt refuses the data.
    const std::optional<platform::ui::SavedGeometry> saved = platform::ui::ReadSavedGeometry(placement);
    if (placement.isEmpty() || !restoreGeometry(placement)) {
        // Qt refuses a placement from a screen of quite another width: the normal rectangle
        // is still the user's, fitted below.
        if (saved && saved->normal.isValid())
            setGeometry(saved->normal);
        else
            resize(1024, 768);
    }
    // A placement from a larger screen, or the default size with its frame, may reach past
    // this screen's edges; the native window tells the frame's size.
    winId();
    platform::ui::KeepFrameOnScreen(this);
    // A frame closed maximised opens maximised, also where Qt refused the placement itself.
    if (saved && saved->maximized && !isMaximized())
        setWindowState(windowState() | Qt::WindowMaximized);
    m_placedSize = size();
    // Fitted to this screen, the placement stays as it was for the screen it was made on, unless
    // the user places the frame here (SavePlacement).
    m_placementFitted = saved && normalGeometry() != saved->normal;
    // These two are what SavePlacement compares with at the end. If a saved rectangle 2400 wide
    // had to be cut to 1920, the placement counts as fitted, and a frame still 1920 wide at
    // closing leaves the stored 2400 alone.
    m_placedNormalSize = normalGeometry().size();
    m_placedMaximized = isMaximized();
    return true;
}

int CMainFrame::OnCreate() {
    if (MdiFrame::OnCreate() == -1)
        return -1;
    // The graph data of every window counts against one limit from here on.
    StartMemoryLimiter();
    StartDelayedMemoryRelease();
    if (platform::ui::App* app = platform::ui::App::Instance())
        app->SetMainWnd(this);
    ApplyLook(m_appLook);

    m_pRibbonBar->setObjectName(QString::number(kRibbonBarId));
    setMenuWidget(m_pRibbonBar);
    m_pRibbonBar->SetDispatchHandler([this](uint32_t id) { m_router->Dispatch(id); });
    m_pRibbonBar->SetCommandSink([this](uint32_t id, intptr_t lParam) { m_router->Dispatch(id, lParam); });
    m_pRibbonBar->SetCategoryChangingHook(
        [this](RibbonCategory* category) { return OnRibbonCategoryChanging(category); });
    m_pRibbonBar->SetUpdateHandler([this](RibbonElement& element) {
        if (element.GetID() == kStyleButtonId)
            return;
        const CmdUI ui = m_router->QueryState(element.GetID());
        element.SetEnabled(ui.IsEnabled());
        // A check mark or a text is passed on only when the state carries one; otherwise the
        // element keeps what it shows. The enabled state is passed on every time.
        if (const std::optional<int> check = ui.GetCheck()) {
            if (ui.IsRadio())
                element.SetRadio(*check != 0);
            else
                element.SetCheck(*check);
        }
        if (const std::optional<QString>& text = ui.GetText())
            element.SetText(*text);
    });
    // The destructor deletes the bar by hand, so the router may outlive it; the hook therefore
    // tests for the bar at each call.
    m_router->SetUpdateHook([this](platform::ui::CmdUpdateReason) {
        if (m_pRibbonBar)
            m_pRibbonBar->UpdateVisibleElements();
    });
    connect(this, &MdiFrame::activeChildChanged, this, [](MdiChild* child) {
        // A null child and windows of other kinds both fail the cast and are ignored.
        if (auto* db = dynamic_cast<CDBChild*>(child))
            db->OnSetFocus();
    });

    m_presets = BuildCellPresets();

    auto style = std::make_unique<RibbonElement>(RibbonElementKind::MenuButton, kStyleButtonId,
                                                 QStringLiteral("Style"));
    style->AddSubItem(
        std::make_unique<RibbonElement>(RibbonElementKind::Button, 219, QStringLiteral("Default")));
    style->AddSubItem(
        std::make_unique<RibbonElement>(RibbonElementKind::Button, 215, QStringLiteral("Blue")));
    style->AddSubItem(
        std::make_unique<RibbonElement>(RibbonElementKind::Button, 206, QStringLiteral("Silver")));
    style->SetDefaultCommand(false);
    m_pRibbonBar->AddToTabs(std::move(style));

    BuildRibbon();
    setWindowTitle(g_strCommon.Title);
    // --- frame commands (MainFrameCommands.cpp) ---
    SetUpFrameCommands();
    return 0;
}

void CMainFrame::BuildRibbon() {
    RibbonBuildContext ctx;
    ctx.frameWindow = this;
    ctx.activeDatabaseOnline = IsActiveDatabaseOnline();
    // Stores the button before the call, because SetAltNameButton looks it up in m_ribbon and does
    // nothing without it, and the copying of the pointers below has not happened yet when this
    // runs during the build.
    ctx.setAltNameButton = [this](RibbonElement* button) {
        m_ribbon.altName = button;
        SetAltNameButton(g_UserGlobalSettings.RouteShowAltName != 0);
    };
    ctx.startAutoRefresh = [this] { StartAutoRefresh(); };
    BuildRibbonTabs(*m_pRibbonBar, ctx);

    FrameRibbonPointers& p = m_ribbon;
    p.tree = ctx.tree;
    p.graph = ctx.graph;
    p.route = ctx.route;
    p.online = ctx.online;
    p.tools = ctx.tools;
    p.report = ctx.report;
    p.help = ctx.help;
    p.dataViewer = ctx.dataViewer;
    p.video = ctx.video;
    p.advisor = ctx.advisor;
    p.openDb = ctx.openDb;
    p.newDb = ctx.newDb;
    p.addDataCell = ctx.addDataCell;
    p.templates = ctx.templates;
    p.density = ctx.density;
    p.minMax = ctx.minMax;
    p.cursorType = ctx.cursorType;
    p.graphType = ctx.graphType;
    p.filter = ctx.filter;
    p.xUnit = ctx.xUnit;
    p.changeGroup = ctx.changeGroup;
    p.speedCombo = ctx.speedCombo;
    p.loop = ctx.loop;
    p.altName = ctx.altName;
    p.onlineAuto = ctx.autoRefresh;
    p.onlineCurrent = ctx.current;
    p.treePanel = ctx.treePanel;

    SetUpFavourites();
    // --- opening databases (OpenDb.cpp) ---
    RebuildOpenDatabaseMenu();
    RebuildNewDatabaseMenu();
}

void CMainFrame::SetUpFavourites() {
    const cUserGlobalSettings& settings = g_UserGlobalSettings;
    m_favTab = std::make_unique<CRibbonFavTab>(settings.GetFavTabName(), GetRibbonFavPath());
    m_favTab->SetEnabled(settings.ShowFavTab != 0);
    m_favTab->SetPosition(settings.FavTabPos);
    m_favTab->AttachTo(*m_pRibbonBar);
    // The category is loaded only if the bar has none yet. With AutoSwitchRibbTab at 0 the
    // favourites tab also comes to the front.
    if (settings.ShowFavTab) {
        if (!m_favTab->FindCategory())
            m_favTab->LoadAndShow();
        if (settings.AutoSwitchRibbTab == 0)
            m_favTab->ActivateCategory();
    } else {
        m_favTab->RemoveCategory();
    }
}

void CMainFrame::ApplyFavouritesTab() {
    const cUserGlobalSettings& settings = g_UserGlobalSettings;
    m_favTab->ApplySettings(settings.ShowFavTab != 0, settings.GetFavTabName(), settings.FavTabPos);
}

void CMainFrame::PostApplyFavouritesTab() {
    // Posted and not called, so that the tab changes from the message loop once the caller has
    // returned, and not underneath a caller that is still working with it.
    PostMessage(WM_APPLY_FAVOURITES_TAB);
}

intptr_t CMainFrame::OnApplyFavouritesTabMsg(uintptr_t, intptr_t) {
    ApplyFavouritesTab();
    return 0;
}

intptr_t CMainFrame::DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_APPLY_FAVOURITES_TAB)
        return OnApplyFavouritesTabMsg(wParam, lParam);
    if (message == WM_UPDATE_CHECK_DONE) {
        OnUpdateCheckDone();
        return 0;
    }
    return MdiFrame::DefWindowProc(message, wParam, lParam);
}

// True ends the handling of the command here, false lets the normal routing go on. For the two
// favourites commands lParam carries the id of the command to add or remove, while id only tells
// which of the two it is.
bool CMainFrame::OnCommandHook(uint32_t id, intptr_t lParam) {
    if (id == ID_FAV_ADD) {
        if (g_UserGlobalSettings.ShowFavTab == 0) {
            m_favTab->SetEnabled(false);
            return true;
        }
        m_favTab->SetEnabled(true);
        // The setting can be on while the bar has no favourites category; it is brought up first,
        // so that the added command has a tab to appear in.
        if (!m_favTab->FindCategory())
            ApplyFavouritesTab();
        m_favTab->AddCommand(uint32_t(lParam));
        return true;
    }
    if (id == ID_FAV_REMOVE) {
        m_favTab->RemoveCommand(uint32_t(lParam));
        return true;
    }
    // A back-end's number makes a new database of it; the routing follows in every case.
    RunBackendCommand(id);
    return false;
}

// --- the look ---

void CMainFrame::ApplyLook(int look) {
    // A refused look leaves everything as it was: m_appLook and the stored entry are written only
    // after this test.
    if (!m_look.Apply(look))
        return;
    m_appLook = look;
    if (m_pRibbonBar) {
        m_pRibbonBar->SetLookPalette(m_look.GetPalette());
        m_pRibbonBar->RecalcLayout();
    }
    update();
    for (CMyChildFrame* child : ChildFrames()) {
        child->update();
        if (auto* db = dynamic_cast<CDBChild*>(child))
            db->OnAppLookChanged();
    }
    if (platform::ui::App* app = platform::ui::App::Instance())
        app->WriteProfileInt(kPlacementSection, kLookEntry, look);
}

void CMainFrame::OnApplicationLook(uint32_t id) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The command id is the look's own number, so it needs no table. The radio mark in
    // OnUpdateApplicationLook relies on the same.
    ApplyLook(int(id));
    QApplication::restoreOverrideCursor();
}

void CMainFrame::OnUpdateApplicationLook(CmdUI& ui) {
    ui.SetRadio(int(ui.GetID()) == m_appLook);
}

// --- window arrangement ---

void CMainFrame::OnWindowTileHorz() {
    platform::ui::MDITile(*this, platform::ui::MDITILE_HORIZONTAL);
}

void CMainFrame::OnWindowTileVert() {
    platform::ui::MDITile(*this, platform::ui::MDITILE_VERTICAL);
}

void CMainFrame::OnWindowCascade() {
    platform::ui::MDICascade(*this);
}

void CMainFrame::OnUpdateWindowArrange(CmdUI& ui) {
    // Only CMyChildFrame windows count, and a single one leaves nothing to arrange.
    ui.Enable(CountMdiChildren() > 1);
}

void CMainFrame::OnWindowManager() {
    platform::ui::ShowWindowList(*this);
}

// --- children ---

QList<CMyChildFrame*> CMainFrame::ChildFrames() const {
    // The list is in Z order with the front window first, which the searches for a top window rely
    // on. It is a copy, so a loop that raises or activates windows does not disturb the list it
    // walks through.
    QList<CMyChildFrame*> frames;
    for (MdiChild* child : GetChildrenInZOrder())
        if (auto* frame = dynamic_cast<CMyChildFrame*>(child))
            frames.append(frame);
    return frames;
}

CMyChildFrame* CMainFrame::GetTopMdiChild() const {
    const QList<CMyChildFrame*> frames = ChildFrames();
    return frames.isEmpty() ? nullptr : frames.front();
}

CMyChildFrame* CMainFrame::GetNextMdiChild(const CMyChildFrame* child) const {
    const QList<CMyChildFrame*> frames = ChildFrames();
    // The const_cast only lets indexOf compare; nothing is changed through it. An unknown window
    // gives -1 and so null, as does the last window in the list.
    const qsizetype at = frames.indexOf(const_cast<CMyChildFrame*>(child));
    return at < 0 || at + 1 >= frames.size() ? nullptr : frames[at + 1];
}

CMyChildFrame* CMainFrame::FindMdiChildOfKind(int kind) const {
    for (CMyChildFrame* frame : ChildFrames())
        if (frame->GetWindowKind() == kind)
            return frame;
    return nullptr;
}

CDBChild* CMainFrame::GetTopDbChild() const {
    return dynamic_cast<CDBChild*>(FindMdiChildOfKind(CMyChildFrame::kDatabaseWindow));
}

int CMainFrame::CountMdiChildren() const {
    return int(ChildFrames().size());
}

CDBChild* CMainFrame::FindDbChild(const I_Db* db) const {
    // Databases are matched by the address of the object, not by name, so two databases with the
    // same name stay apart.
    for (CMyChildFrame* frame : ChildFrames())
        if (frame->GetWindowKind() == CMyChildFrame::kDatabaseWindow)
            if (auto* child = dynamic_cast<CDBChild*>(frame); child && child->GetDb() == db)
                return child;
    return nullptr;
}

bool CMainFrame::IsActiveDatabaseOnline() const {
    auto* child = dynamic_cast<CDBChild*>(MDIGetActive());
    return child && child->IsOnlineDb() == 1;
}

bool CMainFrame::AddDatabaseWindow(CDBChild* child, bool maximised) {
    if (!child)
        return false;
    if (I_Db* db = child->GetDb())
        child->setWindowTitle(db->GetName());
    child->setWindowIcon(GetProgramIcon());
    // A child that already has its window is not created again. When creation fails, the child has
    // not been added to the frame.
    if (!child->GetSafeHwnd() && !child->Create(nullptr, {}, platform::ui::WS_CHILD, 0))
        return false;
    AddChild(child);
    if (maximised)
        child->showMaximized();
    else
        child->show();
    MDIActivate(child);
    return true;
}

// --- categories ---

bool CMainFrame::IsRouteCategoryActive() const {
    // Without a bar the answer rests on the pointer alone. IsRouteCategoryInactive gives the exact
    // opposite in either case, so a bar without a Route tab counts as inactive.
    if (!m_pRibbonBar)
        return m_ribbon.route == nullptr;
    return m_ribbon.route && m_pRibbonBar->GetActiveCategory() == m_ribbon.route;
}

bool CMainFrame::IsRouteCategoryInactive() const {
    if (!m_pRibbonBar)
        return m_ribbon.route != nullptr;
    return !IsRouteCategoryActive();
}

// Relies on running before the bar switches: the active category is then still the tab being left,
// and comparing it with the new one tells entering Route from leaving it. The result is 1 on every
// path, so the change is not refused here.
int CMainFrame::OnRibbonCategoryChanging(RibbonCategory* category) {
    RibbonCategory* route = m_ribbon.route;
    RibbonCategory* active = m_pRibbonBar ? m_pRibbonBar->GetActiveCategory() : nullptr;
    // A tab that cannot become active changes nothing.
    if (!route || !category || !category->IsVisible() || m_pRibbonBar->GetCategoryIndex(category) < 0)
        return 1;
    if (category == route && active != route) {
        // Kept for RestoreInstrumentWindows, which activates this window again when the Route tab
        // is left.
        m_pWndBeforeRoute = dynamic_cast<CMyChildFrame*>(MDIGetActive());
        QList<CDBChild*> dbWindows;
        for (CMyChildFrame* frame : ChildFrames())
            if (auto* db = dynamic_cast<CDBChild*>(frame)) {
                dbWindows.append(db);
                if (!db->IsIconic())
                    db->SavePlacement();
            }
        // A loop of its own, so that the placements of all database windows that are not minimised
        // are saved before the first route window can change the layout.
        for (CDBChild* db : dbWindows)
            db->ShowRouteWnd();
        ArrangeWindows();
        if (CMyChildFrame* instrument = FindMdiChildOfKind(CMyChildFrame::kInstrumentWindow)) {
            instrument->show();
            instrument->raise();
        }
    } else if (active == route && category != route) {
        if (CMyChildFrame* instrument = FindMdiChildOfKind(CMyChildFrame::kInstrumentWindow))
            instrument->hide();
        if (CDBChild* top = GetTopDbChild()) {
            CGraphPane* pane = top->GetGraphPane();
            CTab* current = pane ? pane->GetCurrentPage() : nullptr;
            // The live page in front keeps its windows: a repaint of the tree is enough for it.
            const bool livePage = current && current == pane->GetActiveTab();
            // Painting is held back so that the page does not show the steps in between. It must
            // be switched on again below, or the page would stay frozen.
            if (livePage)
                current->setUpdatesEnabled(false);
            RefreshDatabaseWindowGraphs();
            RestoreInstrumentWindows();
            if (livePage) {
                top->RepaintTree();
                current->setUpdatesEnabled(true);
            } else {
                top->UpdateAllGraphs(1, 0);
            }
        }
    }
    return 1;
}

void CMainFrame::ActivateCategoryUnlessRoute(RibbonCategory* category) {
    if (!m_pRibbonBar || !category)
        return;
    RibbonCategory* active = m_pRibbonBar->GetActiveCategory();
    // The Route tab, once chosen, stays in front while the user works in the tree or graphs.
    if (active != category && (!m_ribbon.route || active != m_ribbon.route))
        m_pRibbonBar->SetActiveCategory(category);
}

void CMainFrame::ActivateTreeCategory() {
    ActivateCategoryUnlessRoute(m_ribbon.tree);
}

void CMainFrame::ActivateGraphCategory() {
    ActivateCategoryUnlessRoute(m_ribbon.graph);
}

void CMainFrame::RefreshGraphRibbonLists() {
    if (CDBChild* child = ActiveDbChild())
        child->RefillGraphRibbonLists();
}

void CMainFrame::ActivateToolsCategory() {
    ActivateCategoryUnlessRoute(m_ribbon.tools);
}

bool CMainFrame::ShowOnlineCategory(bool show) {
    if (!m_pRibbonBar || !m_ribbon.online)
        return false;
    const int index = m_pRibbonBar->GetCategoryIndex(m_ribbon.online);
    if (index < 0)
        return false;
    // The tab about to be hidden must not remain the active one, so the tree tab takes its place
    // first.
    if (!show && m_pRibbonBar->GetActiveCategory() == m_ribbon.online && m_ribbon.tree)
        m_pRibbonBar->SetActiveCategory(m_ribbon.tree);
    m_pRibbonBar->ShowCategory(index, show);
    m_pRibbonBar->RecalcLayout();
    return true;
}

void CMainFrame::HideOnlineCategoryIfIdle(const CDBChild* closing) {
    // One other online database is enough to keep the tab. The closing window may still be in the
    // list, so it is passed in and left out, as are windows already closing. Any non-zero
    // IsOnlineDb counts here, whereas IsActiveDatabaseOnline asks for exactly 1.
    for (CMyChildFrame* frame : ChildFrames())
        if (auto* db = dynamic_cast<CDBChild*>(frame);
            db && db != closing && !db->IsClosing() && db->IsOnlineDb())
            return;
    ShowOnlineCategory(false);
}

void CMainFrame::RebuildTemplatesMenu(I_Db* db) {
    RibbonElement* templates = m_ribbon.templates;
    if (!db || !m_ribbon.addDataCell || !templates)
        return;
    templates->RemoveAllSubItems();
    // The ids follow the position: the third template gets ID_TEMPLATE_FIRST + 2. A null template
    // still takes its place, with an empty name, so the ids after it keep matching their
    // positions. Templates beyond ID_TEMPLATE_LAST get no entry.
    uint32_t id = ID_TEMPLATE_FIRST;
    for (const std::shared_ptr<Protocol>& tmpl : db->GetTabTemplates()) {
        if (id > ID_TEMPLATE_LAST)
            break;
        templates->AddSubItem(std::make_unique<RibbonElement>(RibbonElementKind::Button, id++,
                                                              tmpl ? tmpl->m_Name : QString()));
    }
}

int CMainFrame::RebuildFilterMenu(bool keepItem, bool cancelFilter) {
    RibbonElement* filter = m_ribbon.filter;
    if (!filter)
        return 0;
    // The menu is built anew each time, so a call with both flags false leaves it empty. The
    // result is 0 only when there is no filter button.
    filter->RemoveAllSubItems();
    if (keepItem)
        filter->AddSubItem(std::make_unique<RibbonElement>(RibbonElementKind::CheckBox, ID_FILTER_KEEP_ITEM,
                                                           g_strTreeFilterDlg.KeepFiltrItem));
    if (cancelFilter)
        filter->AddSubItem(std::make_unique<RibbonElement>(RibbonElementKind::Button, ID_FILTER_CANCEL,
                                                           g_strTreeFilterDlg.CancelFilterBtn, 15));
    if (m_pRibbonBar)
        m_pRibbonBar->RecalcLayout();
    filter->Redraw();
    return 1;
}

void CMainFrame::SetGraphRebuildMode(int clear, int value) {
    m_graphRebuildClear = clear;
    // The value counts only without clearing: (0, 3) is stored as given, while (1, 3) becomes (1,
    // 0).
    m_graphRebuildValue = clear == 0 ? value : 0;
}

void CMainFrame::RefreshDatabaseWindowGraphs() {
    // A window takes part only if PlaceGraphPane succeeds and it has a tree; the others are passed
    // over. The rebuild mode is read for each window and not reset afterwards, so it stays in
    // force for the next pass.
    for (CMyChildFrame* frame : ChildFrames())
        if (auto* db = dynamic_cast<CDBChild*>(frame);
            db && frame->GetWindowKind() == CMyChildFrame::kDatabaseWindow && db->PlaceGraphPane())
            if (CDBTree* tree = db->GetTree()) {
                tree->UpdateGraphsForSelection(m_graphRebuildClear != 0);
                tree->UpdateDataList();
            }
}

void CMainFrame::RefreshRouteButtons() {
    // The database window's tree fills the route buttons; it has none yet.
}

void CMainFrame::ArrangeWindows() {
    if (!g_UserGlobalSettings.SetInstrumentWindowPos || CountMdiChildren() <= 1)
        return;
    QList<CMyChildFrame*> upper;
    QList<CMyChildFrame*> lower;
    for (CMyChildFrame* frame : ChildFrames()) {
        // Minimised database windows stay as they are and get no share of the space. Instrument
        // windows are taken even when minimised.
        if (frame->GetWindowKind() == CMyChildFrame::kDatabaseWindow && !frame->IsIconic())
            upper.append(frame);
        else if (frame->GetWindowKind() == CMyChildFrame::kInstrumentWindow)
            lower.append(frame);
    }
    if (lower.isEmpty())
        return;
    // The ribbon lies outside the MDI area, so the viewport's height is what is left below it.
    const QSize area = GetMdiArea()->viewport()->size();
    auto place = [&area](const QList<CMyChildFrame*>& group, int top, int height) {
        // The group must not be empty, or this divides by zero; the tests before the calls see to
        // that. In an area of 1200 by 801, three database windows get 400 by 400 each, and one
        // instrument window gets 1200 by 400 below them; the odd row at the bottom stays free.
        const int width = area.width() / int(group.size());
        for (int i = 0; i < group.size(); ++i) {
            CMyChildFrame* frame = group[i];
            // Comes first because the rectangle below is meant for the normal state, not for a
            // maximised or minimised window.
            frame->showNormal();
            frame->setGeometry(i * width, top, width, height);
            frame->update();
        }
    };
    if (upper.isEmpty()) {
        place(lower, 0, area.height());
    } else {
        const int half = area.height() / 2;
        place(upper, 0, half);
        place(lower, half, half);
    }
}

void CMainFrame::RestoreInstrumentWindows() {
    if (!g_UserGlobalSettings.SetInstrumentWindowPos)
        return;
    bool rememberedThere = false;
    for (CMyChildFrame* frame : ChildFrames()) {
        const int kind = frame->GetWindowKind();
        if ((kind != CMyChildFrame::kDatabaseWindow && kind != CMyChildFrame::kInstrumentWindow) ||
            frame->IsIconic())
            continue;
        frame->RestorePlacement();
        frame->repaint();
        // The remembered window may have been closed while the Route tab was in front, so its
        // pointer is only compared here and used once it has been met among the present windows.
        // If it is not met, or is minimised and so skipped above, it is forgotten.
        if (frame == m_pWndBeforeRoute)
            rememberedThere = true;
    }
    if (rememberedThere)
        MDIActivate(m_pWndBeforeRoute);
    else
        m_pWndBeforeRoute = nullptr;
}

// --- the route-name button and the playback speed ---

void CMainFrame::SetAltNameButton(bool showAltNames) {
    RibbonElement* button = m_ribbon.altName;
    if (!button)
        return;
    g_UserGlobalSettings.RouteShowAltName = showAltNames ? 1 : 0;
    // The caption names what a click will do, not the present state: while the alternative names
    // are shown, it offers the original ones.
    button->SetText(showAltNames ? g_strMenu.Route_ShowOrigName : g_strMenu.Route_ShowAltName);
    button->SetImageIndex(showAltNames ? 12 : 11, false);
    button->SetImageIndex(showAltNames ? 12 : 11, true);
    if (m_pRibbonBar)
        m_pRibbonBar->RecalcLayout();
}

double CMainFrame::GetPlaybackSpeedFactor() const {
    const RibbonElement* combo = m_ribbon.speedCombo;
    if (!combo || combo->GetCurSel() < 0)
        return 1.0;
    bool ok = false;
    // An entry that is no number, zero or negative falls back to normal speed, as does a missing
    // selection: "0" gives 1.0 and "2.5" gives 2.5.
    const double factor = combo->GetItemData(combo->GetCurSel()).toDouble(&ok);
    return ok && factor > 0 ? factor : 1.0;
}

// --- the rest ---

void CMainFrame::OnDestroy() {
    // Done before the base class handles the end of the window, so that the geometry is read while
    // the frame is still whole.
    SavePlacement();
    MdiFrame::OnDestroy();
    // The main window's end ends the program, also when it was hidden first (a restart),
    // which Qt's last-window rule would not count.
    if (platform::ui::App* app = platform::ui::App::Instance(); app && app->GetMainWnd() == this)
        QCoreApplication::exit(0);
}

void CMainFrame::SavePlacement() {
    if (m_placementSaved)
        return;
    // Set before the test below, so that a second call does not reconsider a placement that was
    // left unwritten. That test looks at the size and the maximised state only: moving a fitted
    // frame does not count as placing it, resizing it does.
    m_placementSaved = true;
    // A placement fitted to a smaller screen and left so by the user: the larger screen's stays.
    if (m_placementFitted && isMaximized() == m_placedMaximized &&
        normalGeometry().size() == m_placedNormalSize)
        return;
    if (platform::ui::App* app = platform::ui::App::Instance())
        app->WriteProfileBinary(kPlacementSection, kPlacementEntry, saveGeometry());
}
