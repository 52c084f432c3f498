// The database window's content on the real frame and real database files: its children and
// their places, the splitter shares kept in cfg.ini, the order of its destruction, the right
// pane, the page keys, the command entry, its messages, its services and the partition watch.
#include "DataListTestSupport.h"
#include "FrameTestSupport.h"
#include "ModalDriver.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/dbwindow/DbLayout.h"
#include "app/dbwindow/LBDataList.h"
#include "app/dbwindow/OnlineWnd.h"
#include "controls/DbGraphWnd.h"
#include "controls/SplitWnd.h"
#include "controls/StatusBarEx.h"
#include "core/ProgramFolders.h"
#include "core/TickSource.h"
#include "database/DbList.h"
#include "database/DbRecords.h"
#include "database/DbXmlBlobs.h"
#include "database/Route.h"
#include "database/ScriptedServerDb.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "platform/ui/App.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <map>
#include <memory>
#include <thread>

using namespace platform::ui;
using frametest::ScopedSetting;

namespace {

class DbWindowInProcessApp : public App {};

// A float setting changed for a scope.
struct ScopedShare {
    float& field;
    float saved;
    ScopedShare(float& f, float value) : field(f), saved(f) { field = value; }
    ~ScopedShare() { field = saved; }
};

// A graph window as the database window sees it, answering as the test sets it.
class TestGraphWnd : public IDbGraphWnd {
public:
    // Of the spectrum kind, but not of the spectrum window's class.
    int GetGraphKind() const override { return kSpectrumGraph; }
    bool HasData() const override { return true; }
    CDataCell* GetActiveDataCell() const override { return cell; }
    bool UsesDataCell(CDataCell* c) const override { return c && c == cell; }
    void GetDynamicMenuEntries(std::vector<GraphMenuEntry>& out) override { out = entries; }
    void SelectDynamicMenuEntry(const GraphMenuEntry& entry) override { selected.push_back(entry.value); }
    std::vector<GraphMenuEntry> entries;
    std::vector<intptr_t> selected;
    CDataCell* cell = nullptr;
};

// A database window whose place services record what the window asks of them.
class PlaceRecordingChild : public CDBChild {
    DECLARE_CMD_MAP()
public:
    using CDBChild::CDBChild;

    void UpdateAllGraphs(int reload, int keepCursor) override {
        graphs.emplace_back(reload, keepCursor);
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
    }
    void RefreshDataList() override {
        ++listRefills;
        CDBChild::RefreshDataList();
    }
    void RepaintTree() override { ++treeRepaints; }
    void ReloadNotesTab() override { ++notesReloads; }
    void UpdateTreeGraphsForSelection(bool clear) override { rebuilds.push_back(clear); }
    bool OpenActualPage() override {
        ++actualOpened;
        return actualPageAnswer;
    }
    bool CloseActualPage() override {
        ++actualClosed;
        return true;
    }
    void RefillDataListFromTree() override { ++listFromTree; }
    bool OpenPageSet(Protocol* pageSet) override {
        openedPageSets << pageSet->m_Name;
        return false;
    }
    void FillTreeFromRoot() override { ++treeFills; }
    void SetRouteShowAltName(bool show) override { altNames.push_back(show); }
    bool ActivatePage(int index) override {
        pages.push_back(index);
        return false;
    }
    bool SelectTreeItem(I_DB_TreeItem* item) override {
        selected.push_back(item);
        return true;
    }
    void RemoveFromRouteList(const std::vector<I_DB_TreeItem*>& items) override {
        routeListRemovals += items.size();
    }
    IDbGraphWnd* GetActiveGraphWindow() const override { return activeGraph; }
    // The window as it stands without its tree window.
    CDBTree* GetTree() const override { return withoutTree ? nullptr : CDBChild::GetTree(); }
    bool IsGraphWindowOnActivePage(IDbGraphWnd* graph) const override { return graph && graph == pageGraph; }

    void OnLabelCommand() { ++tableLabelCommands; }

    std::vector<std::pair<int, int>> graphs;
    bool onGuiThread = true;
    int listRefills = 0;
    int treeRepaints = 0;
    int notesReloads = 0;
    std::vector<bool> rebuilds;
    std::vector<int> pages;
    std::vector<I_DB_TreeItem*> selected;
    size_t routeListRemovals = 0;
    IDbGraphWnd* activeGraph = nullptr;
    bool withoutTree = false;
    IDbGraphWnd* pageGraph = nullptr;
    int tableLabelCommands = 0;
    int actualOpened = 0;
    int actualClosed = 0;
    bool actualPageAnswer = true;
    int listFromTree = 0;
    QStringList openedPageSets;
    int treeFills = 0;
    std::vector<bool> altNames;
};

// The window's table after the hook: a label-kind id that reaches it was routed on.
BEGIN_CMD_MAP(PlaceRecordingChild, CDBChild)
ON_CMD(33652, OnLabelCommand)
END_CMD_MAP()

// Runs sqlite3 on the file; its output.
QString Sqlite(const QString& path, const QString& sql, int* exitCode = nullptr) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {path, sql});
    process.waitForFinished(10000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void WaitFor(const std::function<bool()>& condition, int ms = 3000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QTest::qWait(10);
}

float StoredShare(const char* key) {
    float value = -1;
    g_UserGlobalSettings.ReadFloat(QStringLiteral("Other_v2"), QString::fromLatin1(key), value, -1);
    return value;
}

void StoreShare(const char* key, float value) {
    g_UserGlobalSettings.WriteFloat(QStringLiteral("Other_v2"), QString::fromLatin1(key), value);
}

// The frame, shown, and the folder of its database files.
class DbWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(g_UserGlobalSettings.GetIniPath()).absolutePath()));
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        g_FixedGdiSet.Init();
        ASSERT_TRUE(m_frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame.resize(1000, 700);
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
    }
    void TearDown() override {
        for (CDBChild* child : m_frame.GetDbChildren())
            child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString FilePath(const QString& name) const { return m_folder.file(name + QStringLiteral(".vxb")); }

    // A new database file, connected and loaded; online when asked.
    DB_SQLite* Database(const QString& name, bool online, const QString& extraSql = {}) {
        {
            std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(name, FilePath(name)));
            EXPECT_TRUE(made) << name.toStdString();
        }
        if (!extraSql.isEmpty())
            Sqlite(FilePath(name), extraSql);
        auto db = std::make_unique<DB_SQLite>(name, nullptr);
        return Keep(std::move(db), name, online);
    }
    DB_SQLite* Keep(std::unique_ptr<DB_SQLite> db, const QString& name, bool online) {
        db->SetFilePath(FilePath(name));
        int code = 0;
        EXPECT_TRUE(db->Connect(&code, nullptr));
        EXPECT_TRUE(db->CheckAndLoad(&code, nullptr));
        if (online)
            db->SetOnlineDatabase(1);
        m_dbs.push_back(std::move(db));
        return m_dbs.back().get();
    }

    template <class Child = PlaceRecordingChild> Child* Open(I_Db* db, bool maximised = true) {
        auto* child = new Child(db);
        EXPECT_TRUE(m_frame.AddDatabaseWindow(child, maximised));
        QCoreApplication::processEvents();
        return child;
    }

    // Closes the window and lets it go.
    static void CloseAndDelete(CDBChild* child) {
        QPointer<CDBChild> guard(child);
        child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }

    DbWindowInProcessApp m_app;
    testsupport::TempFolder m_folder;
    CMainFrame m_frame;
    std::vector<std::unique_ptr<DB_SQLite>> m_dbs;
};

// A machine with measuring points of types 4, 4 and 5, a plain branch and cells below them.
const QString kTreeSql = QStringLiteral(
    "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(2, 'Fan', 1, 1, 2), (3, 'P4', 2, 1, 4), "
    "(4, 'P4b', 2, 2, 4), (5, 'P5', 2, 3, 5), (6, 'Plain', 1, 2, 1);"
    "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId, DbFlags, ToRoute, MeasConditions) VALUES"
    "(101, 'c1', 3, 1, 1, 0, 1, zeroblob(2052)), (102, 'c2', 4, 2, 1, 0, 1, zeroblob(2052)), "
    "(103, 'c3', 5, 1, 1, 0, 1, zeroblob(2052));");

I_DB_TreeItem* FindItem(I_TreeItem* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->GetName() == name)
        return root->AsDbItem();
    for (uint64_t i = 0; i < root->GetChildCount(); ++i)
        if (I_DB_TreeItem* found = FindItem(root->GetChild(i), name))
            return found;
    return nullptr;
}

QRect GeometryIn(QWidget* widget, QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace

// --- Composition ---

TEST_F(DbWindowTest, ChildrenTakeTheirIdsAndPlaces) {
    frametest::ScopedSetting statusBar(g_UserGlobalSettings.DisplayStatusBar, 1);
    frametest::ScopedSetting dataList(g_UserGlobalSettings.DisplayDataList, 1);
    ScopedShare treeShare(g_UserGlobalSettings.TreeWndRelSize, 0.3f);
    ScopedShare listShare(g_UserGlobalSettings.DataListWndRelSize, 0.666f);
    PlaceRecordingChild* child = Open(Database("plant", true));
    QWidget* client = child->GetClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(child->widget(), client);

    // The five children of the client by id.
    const auto direct = [&](int id) {
        return client->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
    };
    EXPECT_EQ(direct(1), child->GetStatBarContnr());
    EXPECT_EQ(direct(2), static_cast<QWidget*>(child->GetMainSplit()));
    EXPECT_EQ(direct(3), child->GetGraphPlace());
    EXPECT_EQ(direct(4), child->GetRoutePlace());
    EXPECT_EQ(direct(5), static_cast<QWidget*>(child->GetOnlineWnd()));
    EXPECT_TRUE(child->GetGraphPlace()->isVisible());
    EXPECT_FALSE(child->GetRoutePlace()->isVisible());
    EXPECT_FALSE(child->GetOnlineWnd()->isVisible());
    // The tree split is child 1 of the container, the tree place child 1 of the split.
    QWidget* split = child->GetStatBarContnr()->findChild<QWidget*>("1", Qt::FindDirectChildrenOnly);
    EXPECT_EQ(split, static_cast<QWidget*>(child->GetTreeSplit()));
    EXPECT_EQ(split->findChild<QWidget*>("1", Qt::FindDirectChildrenOnly), child->GetTreePlace());
    EXPECT_TRUE(child->GetTreePlace()->isVisible());

    // The left column holds the tree; the graph place is right of it.
    const QRect left = GeometryIn(child->GetStatBarContnr(), client);
    const QRect graph = GeometryIn(child->GetGraphPlace(), client);
    const QRect tree = GeometryIn(child->GetTreePlace(), client);
    EXPECT_EQ(left.left(), 0);
    EXPECT_NEAR(left.width(), 0.3 * client->width(), 10);
    EXPECT_GT(graph.left(), left.right());
    EXPECT_EQ(graph.right(), client->width() - 1);
    EXPECT_TRUE(left.contains(tree));
    EXPECT_EQ(tree.top(), 0);
    EXPECT_NEAR(tree.height(), 0.666 * child->GetTreeSplit()->height(), 5);
    // The record list below it.
    CLBDataList* list = child->GetDataList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    const QRect listRect = GeometryIn(list, client);
    EXPECT_TRUE(left.contains(listRect));
    EXPECT_GT(listRect.top(), tree.bottom());
    EXPECT_EQ(listRect.left(), tree.left());

    // The status bar of an online database, along the container's bottom.
    CStatusBarEx* bar = child->GetStatBarContnr()->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GeometryIn(bar, client).bottom(), left.bottom());
    EXPECT_TRUE(child->SetStatusTexts("first", "second"));
    ASSERT_GE(bar->GetPaneCount(), 2);
    EXPECT_EQ(bar->GetPaneText(0), "first");
    EXPECT_EQ(bar->GetPaneText(1), "second");
}

TEST_F(DbWindowTest, StatusBarOnlyForAnOnlineDatabaseWithTheSetting) {
    struct Case {
        bool online;
        int32_t setting;
        bool bar;
    };
    const Case cases[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}, {false, 0, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        frametest::ScopedSetting statusBar(g_UserGlobalSettings.DisplayStatusBar, c.setting);
        PlaceRecordingChild* child = Open(Database(QStringLiteral("db%1").arg(n++), c.online));
        EXPECT_EQ(child->GetStatBarContnr()->GetStatusBar() != nullptr, c.bar);
        EXPECT_EQ(child->SetStatusTexts("a", "b"), c.bar);
        EXPECT_EQ(child->SetPaneText(CMainFrame::kAutoRefreshPane, "x"), c.bar);
        CloseAndDelete(child);
    }
}

TEST_F(DbWindowTest, WindowOpenedDuringACountdownShowsIt) {
    frametest::ScopedSetting statusBar(g_UserGlobalSettings.DisplayStatusBar, 1);
    m_frame.SetDbWindowsPaneText(CMainFrame::kAutoRefreshPane, QStringLiteral("Refresh in 7 s"));
    PlaceRecordingChild* child = Open(Database("plant", true));
    CStatusBarEx* bar = child->GetStatBarContnr()->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetPaneCount(), 1);
    EXPECT_EQ(bar->GetPaneText(0), m_frame.GetDbWindowsPaneText(CMainFrame::kAutoRefreshPane));
}

// --- Splitter shares ---

TEST_F(DbWindowTest, SharesStartClampedAndAreStoredClamped) {
    struct Case {
        float treeWnd;
        float dataList;
        int32_t displayDataList;
        double startLeft;
        double startTree;
        // Set before the close, and what cfg.ini then holds.
        double closeLeft;
        double closeTree;
        float storedLeft;
        float storedTree;
    };
    const Case cases[] = {
        {0.01f, 0.3f, 1, 0.05, 0.3, 0.99, 0.01, 0.95f, 0.05f},
        {2.0f, 0.01f, 1, 0.95, 0.05, 0.4, 0.6, 0.4f, 0.6f},
        {0.3f, 2.0f, 1, 0.3, 0.95, 0.01, 1.5, 0.05f, 0.95f},
        // Without the record list the tree takes the column and its share is not stored.
        {0.3f, 0.4f, 0, 0.3, 1.0, 0.5, 0.2, 0.5f, 0.4f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        frametest::ScopedSetting dataList(g_UserGlobalSettings.DisplayDataList, c.displayDataList);
        ScopedShare treeWnd(g_UserGlobalSettings.TreeWndRelSize, c.treeWnd);
        ScopedShare listWnd(g_UserGlobalSettings.DataListWndRelSize, c.dataList);
        StoreShare("DataListWndRelSize", c.dataList);
        PlaceRecordingChild* child = Open(Database(QStringLiteral("db%1").arg(n++), false));
        EXPECT_NEAR(child->GetMainSplit()->GetRatio(), c.startLeft, 1e-6);
        EXPECT_NEAR(child->GetTreeSplit()->GetTreeShare(), c.startTree, 1e-6);
        if (!c.displayDataList) {
            EXPECT_GE(child->GetTreePlace()->height(), child->GetTreeSplit()->height() - 2);
        }
        child->GetMainSplit()->SetRatio(c.closeLeft);
        child->GetTreeSplit()->SetTreeShare(c.closeTree);
        CloseAndDelete(child);
        EXPECT_FLOAT_EQ(StoredShare("TreeWndRelSize"), c.storedLeft);
        EXPECT_FLOAT_EQ(StoredShare("DataListWndRelSize"), c.storedTree);
    }
}

// --- Destruction ---

TEST_F(DbWindowTest, DatabaseClosesOnlyAfterTheContentWindowsAreGone) {
    DB_SQLite* db = Database("plant", false);
    PlaceRecordingChild* child = Open(db);
    std::map<QString, bool> connectedWhenGone;
    const std::pair<const char*, QWidget*> parts[] = {
        {"tree", child->GetTreePlace()},         {"graph", child->GetGraphPlace()},
        {"route", child->GetRoutePlace()},       {"online", child->GetOnlineWnd()},
        {"split", child->GetTreeSplit()},        {"main split", child->GetMainSplit()},
        {"container", child->GetStatBarContnr()}};
    for (const auto& [name, widget] : parts) {
        const QString key = QString::fromLatin1(name);
        QObject::connect(widget, &QObject::destroyed,
                         [&connectedWhenGone, key, db] { connectedWhenGone[key] = db->IsConnected(); });
    }
    CloseAndDelete(child);
    ASSERT_EQ(connectedWhenGone.size(), std::size(parts));
    for (const auto& [name, connected] : connectedWhenGone)
        EXPECT_TRUE(connected) << name.toStdString();
    EXPECT_FALSE(db->IsConnected());
    int exitCode = -1;
    Sqlite(FilePath("plant"), "BEGIN EXCLUSIVE; COMMIT;", &exitCode);
    EXPECT_EQ(exitCode, 0);
}

TEST_F(DbWindowTest, WindowWithoutDatabaseDoesNothing) {
    auto* child = new PlaceRecordingChild;
    ASSERT_TRUE(m_frame.AddDatabaseWindow(child, false));
    child->OnSetFocus();
    EXPECT_EQ(child->IsOnlineDb(), 0);
    EXPECT_FALSE(child->UpdateOnlineStartUi());
    EXPECT_FALSE(child->SetStatusTexts("a", "b"));
    child->ShowRouteWnd();
    child->ShowGraphPane();
    child->ApplyDataListSetting();
    child->StartPartitionWatch();
    child->OnPartitionTimer();
    child->RemoveItemsFromRoutes({});
    child->GoToCellById();
    EXPECT_FALSE(child->IsPartitionWatchOn());
    EXPECT_TRUE(child->PostMessage(CDBChild::WM_DATA_CHANGED));
    QCoreApplication::processEvents();
    EXPECT_EQ(child->graphs.size(), 1u);
    CloseAndDelete(child);
}

TEST_F(DbWindowTest, WindowThatNeverGotItsWindowsStillClosesItsDatabase) {
    DB_SQLite* db = Database("plant", false);
    { CDBChild child(db); }
    EXPECT_FALSE(db->IsConnected());
}

// --- Right pane, page keys, command entry ---

TEST_F(DbWindowTest, RightPaneSwapsBetweenRouteAndGraphPlaces) {
    frametest::ScopedSetting fastview(g_UserGlobalSettings.DisplayDataList, 1);
    PlaceRecordingChild* child = Open(Database("plant", false));
    const QRect graph = child->GetGraphPlace()->geometry();
    child->ShowRouteWnd();
    EXPECT_TRUE(child->GetRoutePlace()->isVisible());
    EXPECT_FALSE(child->GetGraphPlace()->isVisible());
    EXPECT_EQ(child->GetRoutePlace()->geometry(), graph);
    EXPECT_TRUE(child->rebuilds.empty());

    m_frame.SetViewModes(true, true);
    child->ShowGraphPane();
    EXPECT_TRUE(child->GetGraphPlace()->isVisible());
    EXPECT_FALSE(child->GetRoutePlace()->isVisible());
    EXPECT_EQ(child->GetGraphPlace()->geometry(), graph);
    m_frame.SetViewModes(false, true);
    child->ShowGraphPane();
    // Fastview clears the graphs of the selection before they are made again.
    EXPECT_EQ(child->rebuilds, (std::vector<bool>{true, false}));
    EXPECT_TRUE(child->IsSummaryOn());
    EXPECT_FALSE(child->IsFastviewOn());
}

TEST_F(DbWindowTest, CtrlDigitsAskForThePageAndTakeTheFocus) {
    PlaceRecordingChild* child = Open(Database("plant", false));
    QApplication::setActiveWindow(&m_frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_frame));
    // A control of the window other than the tree, which takes these keys itself.
    QWidget* tree = new QWidget(child->GetClient());
    tree->show();
    tree->setFocusPolicy(Qt::StrongFocus);
    tree->setFocus();
    ASSERT_TRUE(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(child->pages, std::vector<int>{2});
    EXPECT_FALSE(tree->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), child->GetClient());
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_9, Qt::ControlModifier);
    QTest::keyClick(tree, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(child->pages, (std::vector<int>{2, 8}));
}

TEST_F(DbWindowTest, CommandEntryAsksTheActiveGraphWindow) {
    PlaceRecordingChild* child = Open(Database("plant", false));
    CmdRouter& router = m_frame.GetRouter();
    TestGraphWnd graph;
    graph.entries = {{34700, 5}, {34701, 6}};

    // Without a graph window the hook leaves the label kind to the table (which the command
    // table's rule keeps disabled until there is a window).
    EXPECT_FALSE(child->OnCommandHook(33652, 0));
    child->RunCmdHandler(33652, 0);
    EXPECT_EQ(child->tableLabelCommands, 1);

    child->activeGraph = &graph;
    // An entry of the window is taken by the hook; the router says so.
    EXPECT_TRUE(child->OnCommandHook(34701, 0));
    EXPECT_EQ(graph.selected, std::vector<intptr_t>{6});
    EXPECT_TRUE(router.Dispatch(34700));
    EXPECT_EQ(graph.selected, (std::vector<intptr_t>{6, 5}));
    graph.selected = {6};
    EXPECT_FALSE(child->OnCommandHook(34999, 0));
    EXPECT_EQ(graph.selected.size(), 1u);

    // The label kinds test the window's class: this one leaves them disabled and unrun.
    EXPECT_FALSE(router.Dispatch(33652));
    EXPECT_EQ(child->tableLabelCommands, 1);
    child->activeGraph = nullptr;
}

// --- Messages ---

TEST_F(DbWindowTest, DataChangedFromAWorkerRefreshesOnTheGuiThread) {
    PlaceRecordingChild* child = Open(Database("plant", false));
    const HWnd hwnd = child->GetSafeHwnd();
    std::thread worker([hwnd] { PostMsg(hwnd, CDBChild::WM_DATA_CHANGED, 0, 0); });
    worker.join();
    WaitFor([&] { return !child->graphs.empty(); });
    EXPECT_EQ(child->graphs, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_TRUE(child->onGuiThread);
    EXPECT_EQ(child->listRefills, 1);
    EXPECT_EQ(child->treeRepaints, 1);
    EXPECT_EQ(child->notesReloads, 1);
}

TEST_F(DbWindowTest, CopyPropertiesMessageWithoutDialogOrTreeChangesNothing) {
    PlaceRecordingChild* child = Open(Database("plant", false));
    const auto settingsText = [] {
        QFile file(g_UserGlobalSettings.GetIniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray settingsBefore = settingsText();
    const QString before = Sqlite(FilePath("plant"), "SELECT count(*) FROM Tbl_Cell;");
    child->SendMessage(CDBChild::WM_COPY_CELL_PROPS);
    EXPECT_EQ(child->m_bCopyLimits, 0);
    EXPECT_EQ(child->m_bCopyReference, 0);
    EXPECT_TRUE(child->graphs.empty());
    // A dialog without the tree stays as it is.
    child->withoutTree = true;
    QPointer<QDialog> dialog = new QDialog(child);
    child->m_pCopyPropDlg = dialog;
    child->SendMessage(CDBChild::WM_COPY_CELL_PROPS);
    EXPECT_FALSE(dialog.isNull());
    EXPECT_EQ(child->m_pCopyPropDlg, dialog);
    EXPECT_TRUE(child->graphs.empty());
    EXPECT_EQ(Sqlite(FilePath("plant"), "SELECT count(*) FROM Tbl_Cell;"), before);
    EXPECT_EQ(settingsText(), settingsBefore);
    // Its own close deletes it.
    EXPECT_EQ(child->CloseCopyCellPropDlg(), 0);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(child->m_pCopyPropDlg, nullptr);
}

// --- Services ---

TEST_F(DbWindowTest, SelectionKindsOfTreeItems) {
    DB_SQLite* db = Database("plant", false, kTreeSql);
    I_DB_TreeItem* root = db->GetTreeRoot();
    auto item = [&](const char* name) { return FindItem(root, QString::fromLatin1(name)); };
    ASSERT_NE(item("P5"), nullptr);
    ASSERT_NE(item("c1"), nullptr);
    struct Case {
        std::vector<I_DB_TreeItem*> items;
        bool ok;
        int kind;
        int type;
    };
    const Case cases[] = {
        {{}, false, 0, 0},
        {{item("P4"), item("P4b")}, true, 1, 4},
        {{item("P4"), item("P5")}, true, 1, 0},
        {{item("P5")}, true, 1, 5},
        {{item("c1"), item("c2")}, true, 2, 0},
        {{item("P4"), item("c1")}, true, 0, 4},
        {{item("c1"), item("P4")}, true, 0, 0},
        {{item("Fan"), item("Plain")}, true, 1, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        int kind = -5;
        int type = -5;
        EXPECT_EQ(GetSelectionKinds(c.items, kind, type), c.ok);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(type, c.type);
    }
}

TEST_F(DbWindowTest, PageSetsAreFoundByNameAndOpenedAtStartLastFirst) {
    DB_SQLite* db = Database("plant", false);
    for (const char* name : {"First", "Second", "Third"}) {
        auto* pageSet = new Protocol;
        pageSet->m_Name = QString::fromLatin1(name);
        pageSet->bOpenOnStart = pageSet->m_Name != "Second";
        ASSERT_TRUE(db->StoreTabTemplate(pageSet));
    }
    frametest::ScopedSetting altName(g_UserGlobalSettings.RouteShowAltName, 1);
    PlaceRecordingChild* child = Open(db);
    // The creation's steps that ask the places.
    EXPECT_EQ(child->openedPageSets, (QStringList{"Third", "First"}));
    EXPECT_EQ(child->treeFills, 1);
    EXPECT_EQ(child->altNames, std::vector<bool>{true});
    EXPECT_EQ(child->actualOpened, 0);
    int index = -5;
    Protocol* found = nullptr;
    EXPECT_TRUE(child->FindPageTemplateByName("Second", index, found));
    EXPECT_EQ(index, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_Name, "Second");
    EXPECT_FALSE(child->FindPageTemplateByName("Fourth", index, found));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(found, nullptr);
}

TEST_F(DbWindowTest, GoToCellByIdAsksAgainForAMissingId) {
    DB_SQLite* db = Database("plant", false, kTreeSql);
    PlaceRecordingChild* child = Open(db);
    QStringList typed{"999", "102"};
    QStringList boxes;
    QStringList prompts;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property("driven").toBool())
            return;
        modal->setProperty("driven", true);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text() + "|" + box->windowTitle();
            box->button(QMessageBox::Ok)->click();
            return;
        }
        prompts << modal->windowTitle();
        auto* edit = modal->findChild<QLineEdit*>();
        if (!edit || typed.isEmpty())
            return;
        edit->setText(typed.takeFirst());
        QTest::mouseClick(modaltest::Item<QPushButton>(modal, IDOK), Qt::LeftButton);
    });
    driver.start(10);
    child->GoToCellById();
    driver.stop();
    EXPECT_EQ(boxes, QStringList{"Data cell id was not found|Info"});
    EXPECT_EQ(prompts, (QStringList{"Enter data cell id", "Enter data cell id"}));
    ASSERT_EQ(child->selected.size(), 1u);
    EXPECT_EQ(child->selected[0], FindItem(db->GetTreeRoot(), "c2"));
}

namespace {

// The SQLite back-end counting the stores of each route.
class RouteCountingDb : public DB_SQLite {
public:
    explicit RouteCountingDb(const QString& name) : DB_SQLite(name, nullptr) {}
    bool SaveRoute(RouteRec& route) override {
        ++saves[route.Name];
        return DB_SQLite::SaveRoute(route);
    }
    std::map<QString, int> saves;
};

} // namespace

TEST_F(DbWindowTest, RemovingItemsFromRoutesStoresEachRouteOnce) {
    {
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt("plant", FilePath("plant")));
        ASSERT_TRUE(made);
    }
    Sqlite(FilePath("plant"), kTreeSql);
    auto owned = std::make_unique<RouteCountingDb>("plant");
    RouteCountingDb* db = owned.get();
    Keep(std::move(owned), "plant", false);
    CDataCell* c1 = dynamic_cast<CDataCell*>(FindItem(db->GetTreeRoot(), "c1"));
    CDataCell* c2 = dynamic_cast<CDataCell*>(FindItem(db->GetTreeRoot(), "c2"));
    ASSERT_TRUE(c1 && c2);
    for (const char* name : {"North", "South", "Other"}) {
        std::unique_ptr<CRoute> route = CreateNewRoute(db, QString::fromLatin1(name));
        if (QString::fromLatin1(name) != "Other")
            route->AddItem(c1);
        route->AddItem(c2);
        ASSERT_TRUE(route->Save());
        route.release();
    }
    db->saves.clear();
    PlaceRecordingChild* child = Open(db);
    child->RemoveItemsFromRoutes({c1, FindItem(db->GetTreeRoot(), "Fan"), c1});
    EXPECT_EQ(db->saves, (std::map<QString, int>{{"North", 1}, {"South", 1}}));
    EXPECT_EQ(child->routeListRemovals, 3u);
    CloseAndDelete(child);

    // Read back: c1 is on no route, c2 still on all three.
    DB_SQLite reread("plant", nullptr);
    reread.SetFilePath(FilePath("plant"));
    int code = 0;
    ASSERT_TRUE(reread.Connect(&code, nullptr));
    ASSERT_TRUE(reread.CheckAndLoad(&code, nullptr));
    ASSERT_EQ(reread.GetRoutes().size(), 3u);
    for (const auto& route : reread.GetRoutes()) {
        ASSERT_EQ(route->GetItems().size(), 1u) << route->GetName().toStdString();
        EXPECT_EQ(route->GetItems()[0]->GetId(), 102);
    }
    reread.CloseDatabase();
}

// What the cell dialog asks of the window: its database's name, and an item taken off the
// route list's routes (nothing for none).
TEST_F(DbWindowTest, CellDialogServicesNameTheDatabaseAndPassTheItemToTheRouteList) {
    {
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt("plant", FilePath("plant")));
        ASSERT_TRUE(made);
    }
    Sqlite(FilePath("plant"), kTreeSql);
    auto owned = std::make_unique<RouteCountingDb>("plant");
    RouteCountingDb* db = owned.get();
    Keep(std::move(owned), "plant", false);
    CDataCell* c1 = dynamic_cast<CDataCell*>(FindItem(db->GetTreeRoot(), "c1"));
    ASSERT_TRUE(c1);
    PlaceRecordingChild* child = Open(db);
    IGraphHost* host = child;
    EXPECT_EQ(host->GetDatabaseName(), QStringLiteral("plant"));
    host->RemoveFromRoutes(nullptr);
    EXPECT_EQ(child->routeListRemovals, 0u);
    host->RemoveFromRoutes(c1);
    EXPECT_EQ(child->routeListRemovals, 1u);
    CloseAndDelete(child);
}

TEST_F(DbWindowTest, RecordListServicesActOnlyOnWhatTheListShows) {
    frametest::ScopedSetting dataList(g_UserGlobalSettings.DisplayDataList, 1);
    ScopedShare listShare(g_UserGlobalSettings.DataListWndRelSize, 0.5f);
    ScopedShare treeShare(g_UserGlobalSettings.TreeWndRelSize, 0.4f);
    datalisttest::PlantDb plant;
    auto* first = plant.AddCell<CDataCellWideband>("first");
    auto* second = plant.AddCell<CDataCellWideband>("second");
    plant.Store(first,
                {datalisttest::Value(datalisttest::At(1), 1.5), datalisttest::Value(datalisttest::At(2), 2.5),
                 datalisttest::Value(datalisttest::At(3), 3.5)});
    plant.Store(second, {datalisttest::Value(datalisttest::At(1), 9.0)});
    PlaceRecordingChild* child = Open(plant.db.get());
    CLBDataList* list = child->GetDataList();
    ASSERT_TRUE(list && list->GetSafeHwnd());

    // The graph link: the list follows the window, and only that window's end detaches it.
    TestGraphWnd graph;
    graph.cell = first;
    TestGraphWnd other;
    child->pageGraph = &graph;
    child->AttachDataListToGraph(&graph);
    EXPECT_EQ(list->GetGraphWindow(), &graph);
    EXPECT_EQ(list->GetCell(), first);
    ASSERT_EQ(list->GetRows().size(), 3u);
    child->SelectDataListTime(datalisttest::At(2));
    double selected = 0;
    ASSERT_TRUE(list->GetFirstSelectedTime(selected));
    EXPECT_DOUBLE_EQ(selected, datalisttest::At(2));
    child->OnGraphWndDestroyed(&other);
    EXPECT_EQ(list->GetGraphWindow(), &graph);

    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    child->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/db-window.png"));

    child->OnGraphWndDestroyed(&graph);
    EXPECT_EQ(list->GetGraphWindow(), nullptr);
    child->AttachDataListToGraph(&graph);
    child->DetachDataList();
    EXPECT_EQ(list->GetGraphWindow(), nullptr);

    // A refill reads what was stored since.
    list->SetCell(first, false);
    plant.Store(first,
                {datalisttest::Value(datalisttest::At(1), 1.5), datalisttest::Value(datalisttest::At(2), 2.5),
                 datalisttest::Value(datalisttest::At(3), 3.5),
                 datalisttest::Value(datalisttest::At(4), 4.5)});
    child->RefreshDataList();
    EXPECT_EQ(list->GetRows().size(), 4u);

    // Only the shown cell's removal empties the list.
    child->OnCellRemoved(second);
    EXPECT_EQ(list->GetCell(), first);
    EXPECT_EQ(list->GetRows().size(), 4u);
    child->OnCellRemoved(first);
    EXPECT_EQ(list->GetCell(), nullptr);
    EXPECT_TRUE(list->GetRows().empty());
    CloseAndDelete(child);

    // A window without a list.
    CDBChild bare;
    bare.DetachDataList();
    bare.OnCellRemoved(first);
    bare.RefreshDataList();
    EXPECT_EQ(bare.GetDataList(), nullptr);
}

TEST_F(DbWindowTest, DataListSettingHidesAndBringsBackTheList) {
    frametest::ScopedSetting dataList(g_UserGlobalSettings.DisplayDataList, 1);
    ScopedShare listShare(g_UserGlobalSettings.DataListWndRelSize, 0.6f);
    PlaceRecordingChild* child = Open(Database("plant", false));
    CTreeSplit* split = child->GetTreeSplit();
    split->SetTreeShare(0.3);
    g_UserGlobalSettings.DisplayDataList = 0;
    child->ApplyDataListSetting();
    EXPECT_DOUBLE_EQ(split->GetTreeShare(), 1.0);
    EXPECT_DOUBLE_EQ(split->GetRememberedShare(), 0.3);
    EXPECT_EQ(child->GetDataList()->height(), 0);
    g_UserGlobalSettings.DisplayDataList = 1;
    child->ApplyDataListSetting();
    EXPECT_DOUBLE_EQ(split->GetTreeShare(), 0.3);
    EXPECT_GT(child->GetDataList()->height(), 0);
    EXPECT_EQ(child->listFromTree, 1);
    // A remembered share outside 0 to 1 takes the setting's, clamped.
    split->SetRememberedShare(7);
    g_UserGlobalSettings.DataListWndRelSize = 0.99f;
    child->ApplyDataListSetting();
    EXPECT_DOUBLE_EQ(split->GetTreeShare(), 0.95);
}

TEST_F(DbWindowTest, TreeRepaintsAndSeverityFromTheRoot) {
    PlaceRecordingChild* child = Open(Database("plant", false, kTreeSql));
    child->InvalidateTree(false);
    EXPECT_EQ(child->treeRepaints, 0);
    child->InvalidateTree(true);
    EXPECT_EQ(child->treeRepaints, 1);
    child->RecomputeTreeSeverity();
    EXPECT_EQ(child->treeRepaints, 2);
    child->RepaintPanes();
}

TEST_F(DbWindowTest, OnlineStartRuleAndCurrentValues) {
    PlaceRecordingChild* child = Open(Database("plant", true));
    // Pending, running, stopping, locked, locked here: start allowed.
    struct Case {
        int pending, running, stopping, locked, here;
        bool start;
    };
    const Case cases[] = {{0, 0, 0, 0, 0, true},  {1, 0, 0, 0, 0, false}, {0, 1, 0, 0, 0, false},
                          {0, 0, 1, 0, 0, false}, {0, 0, 0, 1, 0, false}, {0, 0, 0, 1, 1, true}};
    for (const Case& c : cases) {
        child->m_bOnlineStartPending = c.pending;
        child->m_bOnlineRunning = c.running;
        child->m_bOnlineStopping = c.stopping;
        child->m_bOnlineLocked = c.locked;
        child->m_bOnlineLockedHere = c.here;
        child->m_dOnlineStateTime = double(GetTickCountMs());
        EXPECT_EQ(child->UpdateOnlineStartUi(), c.start)
            << c.pending << c.running << c.stopping << c.locked << c.here;
    }
    // An aged state is read anew: the service no longer lists the collection as running (no
    // service here), and the database holds no lock.
    child->m_bOnlineStartPending = 0;
    child->m_bOnlineLocked = 0;
    child->m_bOnlineLockedHere = 0;
    child->m_bOnlineRunning = 1;
    child->m_dOnlineStateTime = -1.0;
    EXPECT_TRUE(child->UpdateOnlineStartUi());
    EXPECT_EQ(child->m_bOnlineRunning, 0);
    EXPECT_GE(child->m_dOnlineStateTime, 0.0);
    // The current-values page: the graphs of the selection are made again without clearing.
    child->ShowActualTab();
    EXPECT_EQ(child->actualOpened, 1);
    EXPECT_EQ(child->rebuilds, std::vector<bool>{false});
    child->actualPageAnswer = false;
    child->ShowActualTab();
    EXPECT_EQ(child->rebuilds.size(), 1u);
    child->CloseActualTab();
    EXPECT_EQ(child->actualClosed, 1);

    // "ViewActual" opens the page as the window is made.
    {
        frametest::ScopedSetting viewActual(g_UserGlobalSettings.ViewActual, 1);
        PlaceRecordingChild* shown = Open(Database("hall", true));
        EXPECT_EQ(shown->actualOpened, 1);
        EXPECT_EQ(shown->rebuilds, std::vector<bool>{false});
    }

    // An offline database has no current values.
    PlaceRecordingChild* offline = Open(Database("office", false));
    offline->ShowActualTab();
    offline->CloseActualTab();
    EXPECT_EQ(offline->actualOpened + offline->actualClosed, 0);
    // The next-point message finds nothing and 0x4b6 does nothing.
    EXPECT_EQ(offline->SendMessage(CDBChild::WM_NEXT_ONLINE_POINT), 0);
    EXPECT_EQ(offline->SendMessage(CDBChild::WM_MSG_4B6), 0);
    EXPECT_FALSE(offline->FindNextOnlinePoint());
}

// --- Partition watch ---

namespace {

const QString kOlder = QStringLiteral("plant_part_20260101_000000");
const QString kNewer = QStringLiteral("plant_part_20270101_000000");
const QString kNewest = QStringLiteral("plant_part_20280101_000000");

} // namespace

class PartitionWatchTest : public DbWindowTest {
protected:
    void SetUp() override {
        DbWindowTest::SetUp();
        g_UserGlobalSettings.WriteInt(QStringLiteral("Online"), QStringLiteral("Part"), 1);
        g_UserGlobalSettings.WriteInt(QStringLiteral("Online"), QStringLiteral("Get_PartDBRefresh"), 600);
        m_server = m_folder.file("server");
        ASSERT_TRUE(QDir().mkpath(m_server));
        AddPartition(QStringLiteral("plant"));
        AddPartition(kOlder);
        auto* db = new dbtest::ScriptedServerDb(nullptr);
        db->SetName(kOlder);
        db->SetFilePath(ServerFile(kOlder));
        db->serverDatabaseName = kOlder;
        db->serverFolder = m_server;
        db->partitioned = true;
        m_list.Add(db);
        int code = 0;
        ASSERT_TRUE(db->Connect(&code, nullptr));
        ASSERT_TRUE(db->CheckAndLoad(&code, nullptr));
        m_db = db;
    }
    void TearDown() override {
        DbWindowTest::TearDown();
        g_UserGlobalSettings.WriteInt(QStringLiteral("Online"), QStringLiteral("Part"), 0);
    }

    QString ServerFile(const QString& name) const { return m_server + "/" + name + ".vxb"; }
    void AddPartition(const QString& name) {
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(name, ServerFile(name)));
        ASSERT_TRUE(made) << name.toStdString();
    }
    // Runs one tick of the watch, answering its boxes in turn with the buttons (then OK).
    std::vector<modaltest::BoxSeen> Tick(CDBChild* child, std::vector<QMessageBox::StandardButton> answers) {
        std::vector<modaltest::BoxSeen> seen;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("driven").toBool())
                return;
            box->setProperty("driven", true);
            seen.push_back({true, box->text(), box->windowTitle(), box->icon()});
            QMessageBox::StandardButton answer = QMessageBox::Ok;
            if (!answers.empty()) {
                answer = answers.front();
                answers.erase(answers.begin());
            }
            box->button(box->button(answer)                        ? answer
                        : box->standardButtons() & QMessageBox::Ok ? QMessageBox::Ok
                                                                   : QMessageBox::No)
                ->click();
        });
        driver.start(10);
        child->OnPartitionTimer();
        driver.stop();
        return seen;
    }

    CDbList m_list{nullptr};
    QString m_server;
    dbtest::ScriptedServerDb* m_db = nullptr;
};

TEST_F(PartitionWatchTest, WatchArmsOnlyForAPartitionedServerDatabaseWithPartitioningOn) {
    struct Case {
        int part;
        bool list;
        bool partitioned;
        bool armed;
    };
    const Case cases[] = {
        {1, true, true, true}, {0, true, true, false}, {1, false, true, false}, {1, true, false, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        g_UserGlobalSettings.WriteInt(QStringLiteral("Online"), QStringLiteral("Part"), c.part);
        m_db->supportsDatabaseList = c.list;
        m_db->partitioned = c.partitioned;
        PlaceRecordingChild* child = Open(m_db);
        EXPECT_EQ(child->IsPartitionWatchOn(), c.armed);
        EXPECT_EQ(child->GetKnownPartitions().size(), c.armed ? 2u : 0u);
        CloseAndDelete(child);
    }
}

TEST_F(PartitionWatchTest, EmptyOrUnreadableListKeepsTheTimer) {
    PlaceRecordingChild* child = Open(m_db);
    ASSERT_TRUE(child->IsPartitionWatchOn());
    m_db->serverDatabases = QStringList{};
    EXPECT_TRUE(Tick(child, {}).empty());
    EXPECT_TRUE(child->IsPartitionWatchOn());
    m_db->serverDatabases.reset();
    m_db->failDatabaseList = true;
    EXPECT_TRUE(Tick(child, {}).empty());
    EXPECT_TRUE(child->IsPartitionWatchOn());
}

TEST_F(PartitionWatchTest, EqualGreatestOrdersOfferTheFirst) {
    PlaceRecordingChild* child = Open(m_db);
    const QString twin = QStringLiteral("plant_b_part_20270101_000000");
    m_db->serverDatabases = QStringList{"plant", kOlder, kNewer, twin};
    const auto seen = Tick(child, {QMessageBox::No});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "New online database " + kNewer + " was created.\r\n Open?");
    EXPECT_EQ(seen[0].caption, "Info");
}

TEST_F(PartitionWatchTest, DecliningAsksAgainOnlyForANewerPartition) {
    PlaceRecordingChild* child = Open(m_db);
    AddPartition(kNewer);
    EXPECT_EQ(Tick(child, {QMessageBox::No}).size(), 1u);
    EXPECT_TRUE(child->IsPartitionWatchOn());
    EXPECT_EQ(child->GetKnownPartitions().size(), 3u);
    EXPECT_TRUE(Tick(child, {QMessageBox::No}).empty());
    AddPartition(kNewest);
    const auto seen = Tick(child, {QMessageBox::No});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].text.contains(kNewest));
    EXPECT_EQ(m_frame.GetDbChildren().size(), 1);
}

TEST_F(PartitionWatchTest, YesOpensTheNewerPartitionAndClosesThisWindow) {
    QPointer<PlaceRecordingChild> child = Open(m_db);
    AddPartition(kNewer);
    EXPECT_EQ(Tick(child, {QMessageBox::Yes}).size(), 1u);
    ASSERT_FALSE(child.isNull());
    EXPECT_FALSE(child->IsPartitionWatchOn());
    I_Db* newer = m_list.FindByName(kNewer);
    ASSERT_NE(newer, nullptr);
    EXPECT_TRUE(newer->IsConnected());
    WaitFor([&] { return child.isNull(); });
    EXPECT_TRUE(child.isNull());
    const QList<CDBChild*> windows = m_frame.GetDbChildren();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->GetDb(), newer);
    EXPECT_EQ(windows[0]->windowTitle(), kNewer);
}

TEST_F(PartitionWatchTest, FailedObjectShowsTheErrorAndLeavesTheWatchOff) {
    QPointer<PlaceRecordingChild> child = Open(m_db);
    AddPartition(kNewer);
    m_db->failClone = true;
    const auto seen = Tick(child, {QMessageBox::Yes});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, "Err Attach DB");
    EXPECT_EQ(seen[1].caption, "Error");
    EXPECT_EQ(seen[1].icon, QMessageBox::Warning);
    EXPECT_FALSE(child->IsPartitionWatchOn());
    QTest::qWait(50);
    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(m_frame.GetDbChildren().size(), 1);
}

TEST_F(PartitionWatchTest, TimerOneRunsTheWatchAtItsInterval) {
    g_UserGlobalSettings.WriteInt(QStringLiteral("Online"), QStringLiteral("Get_PartDBRefresh"), 1);
    QElapsedTimer clock;
    clock.start();
    PlaceRecordingChild* child = Open(m_db);
    AddPartition(kNewer);
    QStringList questions;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("driven").toBool())
            return;
        box->setProperty("driven", true);
        questions << box->text();
        box->button(QMessageBox::No)->click();
    });
    driver.start(10);
    WaitFor([&] { return !questions.isEmpty(); }, 5000);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_TRUE(child->IsPartitionWatchOn());
}

TEST_F(PartitionWatchTest, RefreshTimerRunsTheManualRefreshOnce) {
    PlaceRecordingChild* child = Open(m_db);
    child->graphs.clear();
    child->StartRefreshTimer(20);
    WaitFor([&] { return !child->graphs.empty(); });
    QTest::qWait(100);
    EXPECT_EQ(child->graphs, (std::vector<std::pair<int, int>>{{1, 1}}));
}
