// The graph window base driven on a test page offscreen: the creation sequence and its level-2
// run, destruction while the worker is held in a level, the parameters kept unsaved under a
// collector's online lock of a real database file, keys and focus walking the page's list,
// the common commands and menus, "Set Caption" through the text prompt, the middle-button
// move with the left Shift key and the stored layout item.
#include "GraphWndTestSupport.h"
#include "controls/DialogDriving.h"

#include "controls/DragDrop.h"
#include "controls/SimpleMenu.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPageItems.h"
#include "database/DbXmlBlobs.h"
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/CellXml.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace graphwnd_test;
using namespace platform::ui;

namespace {

// Control id of the text field in the caption prompt. The dialog helpers look the field up by it,
// so it has to stay equal to the id the prompt gives that field.
constexpr int GRAPH_WND_IDC_EDIT = 1023;

// Keeps tests independent of each other although the user settings and the rights queries are
// process-wide. Some tests install query lambdas that capture locals by reference, so TearDown has
// to drop the queries before anything else can call them.
class GraphWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = g_UserGlobalSettings;
        // Fixed starting values, so that no result depends on earlier settings. Tests that need
        // another value, such as DisplayDataList 0 or StackedGraphCnt 5, set it themselves and
        // rely on TearDown to put the copy back.
        g_UserGlobalSettings.DisplayDataList = 1;
        g_UserGlobalSettings.AutoSwitchRibbTab = 0;
        g_UserGlobalSettings.AlignTime = 0;
        g_UserGlobalSettings.StackedGraphCnt = 8;
        // Null queries leave editing allowed: SaveGraphParams returns 1 with them and 0 once a
        // query answers false.
        graph_rights::SetQueries(nullptr, nullptr);
    }
    void TearDown() override {
        graph_rights::SetQueries(nullptr, nullptr);
        g_UserGlobalSettings = m_saved;
    }
    // Shows the page and makes it the active window, so that focus changes take.
    static void ShowActive(QWidget* page) {
        page->show();
        page->activateWindow();
        // ASSERT_TRUE needs a function returning void, and a failure returns from this helper
        // only; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    }
    // Sends the key message straight to the window, whichever widget has the focus.
    // QTest::keyClick goes through Qt's key events instead, so the two reach the window by
    // different ways.
    static void SendKey(IGraphWnd* w, uint32_t key) { SendMsg(w->GetSafeHwnd(), WM_KEYDOWN, key, 1); }

    cUserGlobalSettings m_saved;
};

// Swallows the database error texts. The connections keep using the sink while open, so it is
// declared before them and outlives them.
class NullSink : public IDbError {
public:
    void OutputText(const QString&) override {}
};

} // namespace

// A painter that fills its graph green with a blue bar over its left quarter.
struct PatternPainter : IGraph {
    using IGraph::IGraph;
    // The images follow the size of the painter, so a resize has to come before there is anything
    // to draw on.
    void OnSize(uint32_t, int cx, int cy) override { CreateImages(cx, cy, false); }
    int Draw(Dc* target, const RECT* client) override {
        target->FillSolidRect(*client, QColor(0, 160, 0));
        target->FillSolidRect(
            RECT{client->left, client->top, client->left + client->Width() / 4, client->bottom},
            QColor(0, 0, 255));
        return 1;
    }
};

// Checks the full first run in order: the GUI steps that build buffer and painters, the worker's
// levels 2 to 6, then the messages 1224 and 1226 handled back on the GUI thread.
TEST_F(GraphWndTest, CreationSequenceEndsWithALevelTwoRunAndItsMessagesOnTheGuiThread) {
    PageFixture f;
    f.page->show();
    // The false leaves the start to the test, so the cursor value is in place before StartGraph.
    // The lambda sets the factory before any painter is made; otherwise the window would not get
    // the pattern painter.
    TestGraphWnd* w = f.AddWindow(QRect(20, 30, 400, 300), nullptr, nullptr, false, [](TestGraphWnd* t) {
        t->painterFactory = [](TestGraphWnd* owner, int i) { return new PatternPainter(owner, i); };
    });
    w->SetCursorValue(12.5);
    w->StartGraph();
    // Both conditions are needed: 1224 shows that the GUI has been told, and a pending level of 1
    // means that the worker has nothing left to do. Reading the log earlier could catch half a
    // run.
    ASSERT_TRUE(SpinUntil([&] { return f.log->Count("1224 on GUI") == 1 && w->pendingLevel == 1; }));
    const std::vector<std::string> expected = {
        "CreateDataBuffer",    "ValidateViewMode",     "CreatePainters",  "L2 LoadGraphData",
        "L2 PrepareGraphData", "L3 AssignPainterData", "L4 DrawPainters", "L5 DrawPainterOverlays",
        "L6 DrawExtras",       "OnFirstUpdateDone"};
    std::vector<std::string> levels;
    // The window's own steps; the page's focus change also reaches the host.
    for (const std::string& e : f.log->Events())
        if (std::find(expected.begin(), expected.end(), e) != expected.end())
            levels.push_back(e);
    // Comparing the filtered list as a whole checks order and number together: a step that ran
    // twice would make the list longer and fail.
    EXPECT_EQ(levels, expected);
    EXPECT_EQ(f.log->Count("1226 on GUI"), 1u);
    EXPECT_EQ(w->lastStartedLevel, 6);
    EXPECT_TRUE(w->updatesEnabled);

    // The painter fills the client area, which starts below the caption band.
    ASSERT_EQ(w->painters.size(), 1u);
    const QPoint origin = w->GetClientOrigin();
    EXPECT_EQ(w->painters[0]->geometry().topLeft(), origin);
    EXPECT_EQ(w->painters[0]->width(), w->GetClientRect().Width());
    EXPECT_EQ(origin.x(), w->GetBorderWidth());
    EXPECT_EQ(origin.y(), w->GetBorderWidth() + w->GetCaptionBandHeight());
    // On screen the drawn graph fills the client area: the bar's left quarter, then green.
    QApplication::processEvents();
    const QImage grab = w->grab().toImage();
    SaveArtefact(f.page->grab().toImage(), QStringLiteral("graphs-window-base.png"));
    const int cw = w->GetClientRect().Width();
    const int ch = w->GetClientRect().Height();
    // The three points sit in the bar, in the middle and just right of the bar near the top edge.
    // For a client 396 wide the bar covers x 0 to 98, and the points lie at 49, 198 and 101. A
    // graph drawn with a wrong offset or scale would miss at least one colour.
    EXPECT_EQ(grab.pixelColor(w->ClientToWidget(QPoint(cw / 8, ch / 2))), QColor(0, 0, 255));
    EXPECT_EQ(grab.pixelColor(w->ClientToWidget(QPoint(cw / 2, ch / 2))), QColor(0, 160, 0));
    EXPECT_EQ(grab.pixelColor(w->ClientToWidget(QPoint(cw / 4 + 2, 2))), QColor(0, 160, 0));
}

TEST_F(GraphWndTest, DestroyAbortsTheHeldLevelEndsTheWorkerThenDeletesPaintersParamsAndBuffer) {
    PageFixture f;
    auto* params = new RecordingParams(f.log);
    // The block has to be set in the setup lambda, because the true starts the graph at once and
    // the worker could pass level 4 before a later call.
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200), params, nullptr, true,
                                  [](TestGraphWnd* t) { t->BlockLevel(4, true); });
    ASSERT_TRUE(w->WaitUntilBlocked());
    EXPECT_EQ(w->pendingLevel, 4);
    // Cleared only once the worker stands still in level 4, so the log then holds nothing but the
    // teardown.
    f.log->Clear();
    w->DestroyWindow();
    // The order is the rule being tested. The worker is stopped before the painters, parameters
    // and buffer it works with are deleted, and the parameters are written before they are freed.
    const std::vector<std::string> expected = {
        "DetachRecordList", "aborted in DrawPainters", "WriteGraphParams", "RemoveWindow",
        "UpdateTabColor",   "DestroyPainters",         "delete params",    "DeleteDataBuffer"};
    std::vector<std::string> seen;
    // The first-update event is left out because the worker was held during its first run, and
    // when that event arrives says nothing about the teardown order.
    for (const std::string& e : f.log->Events())
        if (e != "OnFirstUpdateDone")
            seen.push_back(e);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(f.page->windows.empty());
    // The window object can still be read here: DestroyWindow ends its work, but the object itself
    // is deleted later through Qt's deferred delete.
    EXPECT_FALSE(w->workerThread.joinable());
    EXPECT_EQ(w->params, nullptr);
    // A request after the end is ignored, and a second destroy does nothing.
    EXPECT_EQ(w->TryRequestUpdate(2), 0);
    EXPECT_FALSE(w->DestroyWindow());
}

TEST_F(GraphWndTest, ParametersStayUnsavedWhileACollectorHoldsTheOnlineLock) {
    // A pause function that does nothing keeps opening the database from waiting. It is
    // process-wide, so the test sets it back to null at its end.
    SetSchemaPauseFunction([](int) {});
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("online.vxb"));
    std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("online"), path));
    ASSERT_NE(made, nullptr);
    // Closes the creating connection, so that the cases below start from a file nobody holds open.
    made.reset();
    NullSink sink;
    // Uses EXPECT instead of ASSERT because the lambda returns a value, and the ASSERT macros
    // compile only in functions returning void.
    auto open = [&] {
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Test"), &sink);
        EXPECT_TRUE(db->SetDatabaseFile(path));
        int code = 1;
        EXPECT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
        return db;
    };
    struct Case {
        const char* lock;
        bool canEdit;
        size_t writes;
    };
    // One write is expected only when the lock text is empty and editing is allowed. The second
    // case also shows that an empty text releases the lock which the first case left in the same
    // file.
    const Case cases[] = {
        {"STATION-7 collector", true, 0},
        {"", true, 1},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.lock << "\" " << c.canEdit);
        {
            // The lock is written over a connection of its own, closed before the window's
            // connection opens, just as another station would leave it in the file.
            std::unique_ptr<DB_SQLite> writer = open();
            writer->WriteOnlineLock(QString::fromUtf8(c.lock));
            writer->CloseDatabase();
        }
        std::unique_ptr<DB_SQLite> db = open();
        graph_rights::SetQueries([&c] { return c.canEdit; }, nullptr);
        {
            // The inner scope ends the page and its window before the database they use is closed.
            PageFixture f;
            TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200), new GraphParams, db.get());
            // Waiting for the idle worker keeps late events of the first run out of the cleared
            // log.
            ASSERT_TRUE(SpinUntil([&] { return w->pendingLevel == 1 && f.log->Count("OnFirstUpdateDone"); }));
            f.log->Clear();
            w->DestroyWindow();
            EXPECT_EQ(f.log->Count("WriteGraphParams"), c.writes);
            // The painters go in each case, which shows that a missing write comes from the lock
            // or the right and not from a teardown that never ran.
            EXPECT_EQ(f.log->Count("DestroyPainters"), 1u);
        }
        db->CloseDatabase();
    }
    SetSchemaPauseFunction(nullptr);
}

// Calls the save directly, without closing the window. A refused save has to return 0, leave the
// stored caption empty and write nothing; the same call with the right granted copies the caption
// and writes once.
TEST_F(GraphWndTest, SaveGraphParamsCopiesTheUserCaptionOnlyWithTheRightToEdit) {
    PageFixture f;
    auto* params = new GraphParams;
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200), params);
    w->userCaption = QStringLiteral("Pump drive end");
    graph_rights::SetQueries([] { return false; }, nullptr);
    EXPECT_EQ(w->SaveGraphParams(), 0);
    EXPECT_EQ(params->altcaption, QString());
    EXPECT_EQ(f.log->Count("WriteGraphParams"), 0u);
    graph_rights::SetQueries(nullptr, nullptr);
    EXPECT_EQ(w->SaveGraphParams(), 1);
    EXPECT_EQ(params->altcaption, QStringLiteral("Pump drive end"));
    EXPECT_EQ(f.log->Count("WriteGraphParams"), 1u);
    w->DisableSaveOnClose();
}

TEST_F(GraphWndTest, TabWalksThePageListAndStaysInTheOnlyWindow) {
    {
        // The inner scope removes this page before the second one is shown and asks to be the
        // active window.
        PageFixture f;
        TestGraphWnd* only = f.AddWindow(QRect(0, 0, 300, 200));
        ShowActive(f.page.get());
        only->setFocus();
        QTest::keyClick(only, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), only);
        QTest::keyClick(only, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), only);
    }
    PageFixture f;
    TestGraphWnd* a = f.AddWindow(QRect(0, 0, 200, 150));
    TestGraphWnd* b = f.AddWindow(QRect(200, 0, 200, 150));
    TestGraphWnd* c = f.AddWindow(QRect(400, 0, 200, 150));
    ShowActive(f.page.get());
    a->setFocus();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        IGraphWnd* focused;
    };
    // Starting at a, Tab gives b, c and then a again, so the list wraps at its end; Shift+Tab from
    // a wraps the other way to c, then gives b.
    const Step steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, b},        {Qt::Key_Tab, Qt::NoModifier, c},
        {Qt::Key_Tab, Qt::NoModifier, a},        {Qt::Key_Backtab, Qt::ShiftModifier, c},
        {Qt::Key_Backtab, Qt::ShiftModifier, b},
    };
    for (const Step& s : steps) {
        // The key goes to whichever window has the focus now, so each step starts where the one
        // before ended.
        QTest::keyClick(QApplication::focusWidget(), s.key, s.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), s.focused);
    }
}

TEST_F(GraphWndTest, SpaceFocusesTheTreeEvenFromAPainterAndKeysElsewhereDoNothing) {
    PageFixture f;
    // A local child widget must be declared after the page fixture. It is then destroyed first and
    // leaves the page's child list, so the page does not try to delete an object on the stack.
    QLineEdit tree(f.page.get());
    tree.setGeometry(600, 500, 100, 20);
    f.host.tree = &tree;
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200));
    ShowActive(f.page.get());

    // The painter, a direct child, has the focus; a painter hands its keys on as WM_KEYDOWN.
    w->painters[0]->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->painters[0]);
    SendKey(w, VK_SPACE);
    EXPECT_EQ(f.log->Count("FocusDatabaseTree"), 1u);
    EXPECT_EQ(QApplication::focusWidget(), &tree);

    // The focus elsewhere: neither Space nor another key does anything.
    f.log->Clear();
    // The message does reach the window here, yet has to be ignored: the window acts on keys only
    // while it or one of its painters has the focus.
    SendKey(w, VK_SPACE);
    SendKey(w, 'A');
    SendKey(w, VK_TAB);
    EXPECT_TRUE(f.log->Events().empty());
    EXPECT_EQ(QApplication::focusWidget(), &tree);

    // Any other key with the window focused goes to the painter handler without a painter.
    w->setFocus();
    f.log->Clear();
    QTest::keyClick(w, Qt::Key_A);
    EXPECT_EQ(f.log->Count("OnPainterKeyDown 65 window"), 1u);
}

TEST_F(GraphWndTest, FocusRefreshesTheRibbonListsAndSwitchesTheCategoryWhenAsked) {
    PageFixture f;
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200));
    QLineEdit other(f.page.get());
    other.setGeometry(600, 500, 100, 20);
    ShowActive(f.page.get());
    for (int autoSwitch : {0, 1}) {
        g_UserGlobalSettings.AutoSwitchRibbTab = autoSwitch;
        // The focus has to leave the window first, since setFocus on the widget that already has
        // it raises no focus event and the second pass would log nothing.
        other.setFocus();
        f.log->Clear();
        w->setFocus();
        EXPECT_EQ(f.log->Count("RefreshGraphRibbonLists"), 1u);
        EXPECT_EQ(f.log->Count("ShowGraphRibbonCategory"), size_t(autoSwitch));
    }
}

TEST_F(GraphWndTest, SetCaptionKeepsAHundredCharactersAndAnEmptyTextBringsBackTheTitle) {
    PageFixture f;
    auto* params = new GraphParams;
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200), params);
    // The first prompt offers the title as its text, so the test waits until the window has it.
    ASSERT_TRUE(SpinUntil([&] { return w->titleText == QStringLiteral("Title"); }));
    // One character more than is kept: 101 typed, 100 stored.
    const QString typed = QString(101, QLatin1Char('x'));
    QString shownFirst, title;
    // The answers are set up before any command is sent, because SendMsg returns only after the
    // modal prompt has closed. Each prompt takes the next step: a long text with OK, an empty text
    // with OK, a text with Cancel.
    controlstest::ModalSequence steps({
        [&](QWidget* modal) {
            title = modal->windowTitle();
            shownFirst = modaltest::Item<QLineEdit>(modal, GRAPH_WND_IDC_EDIT)->text();
            controlstest::TypeInto(modal, GRAPH_WND_IDC_EDIT, typed);
            controlstest::ClickButton(modal, IDOK);
        },
        [&](QWidget* modal) {
            controlstest::TypeInto(modal, GRAPH_WND_IDC_EDIT, QString());
            controlstest::ClickButton(modal, IDOK);
        },
        [&](QWidget* modal) {
            controlstest::TypeInto(modal, GRAPH_WND_IDC_EDIT, QStringLiteral("ignored"));
            controlstest::ClickButton(modal, IDCANCEL);
        },
    });
    SendMsg(w->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(int(IGraphWnd::ID_SET_CAPTION), 0), 0);
    EXPECT_EQ(title, g_strCommon.WindowCaption);
    EXPECT_EQ(shownFirst, QStringLiteral("Title"));
    EXPECT_EQ(w->userCaption, QString(100, QLatin1Char('x')));
    EXPECT_EQ(params->altcaption, w->userCaption);

    f.log->Clear();
    SendMsg(w->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(int(IGraphWnd::ID_SET_CAPTION), 0), 0);
    // An accepted empty text clears the caption in the window and in the parameters, so the title
    // shows again. A cancelled prompt, tested last, changes neither.
    EXPECT_TRUE(w->userCaption.isEmpty());
    EXPECT_TRUE(params->altcaption.isEmpty());
    // Message 1226 repaints the caption from title and subtitle.
    EXPECT_TRUE(SpinUntil([&] { return f.log->Count("1226 on GUI") == 1; }));
    EXPECT_EQ(w->titleText, QStringLiteral("Title"));
    EXPECT_EQ(w->subtitleText, QStringLiteral("Subtitle"));
    const auto length = [](const QString& t) { return int(t.size()); };
    // The length function counts characters in place of pixels, so the limit of 1000 is far wider
    // than the text and nothing is shortened, whatever the font.
    EXPECT_EQ(IGraphWnd::FitCaptionText(w->titleText, w->subtitleText, w->userCaption, 1000, length),
              QStringLiteral("Title     Subtitle"));

    w->userCaption = QStringLiteral("Kept");
    SendMsg(w->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(int(IGraphWnd::ID_SET_CAPTION), 0), 0);
    EXPECT_EQ(w->userCaption, QStringLiteral("Kept"));
    EXPECT_EQ(steps.Done(), 3u);
}

TEST_F(GraphWndTest, MiddleDragWithLeftShiftMovesTheCentreToTheMouse) {
    // A painter that reports its mouse moves to the window, as the painter families do.
    struct MovePainter : IGraph {
        using IGraph::IGraph;
        void OnMouseMove(uint32_t flags, POINT point) override {
            GetOwner()->OnPainterMouseMove(flags, point);
        }
    };
    PageFixture f;
    TestGraphWnd* w = f.AddWindow(QRect(50, 40, 300, 200), nullptr, nullptr, true, [](TestGraphWnd* t) {
        t->painterFactory = [](TestGraphWnd* owner, int i) { return new MovePainter(owner, i); };
    });
    ShowActive(f.page.get());
    IGraph* painter = w->painters[0];
    struct Case {
        quint32 keysym;
        bool moves;
    };
    // Qt::Key_Shift is the same for both Shift keys; only the native key symbol tells them apart.
    // The right key runs first and must not move the window, then the left one must.
    for (const Case c : {Case{0xffe2, false}, Case{0xffe1, true}}) {
        SCOPED_TRACE(c.keysym);
        w->move(50, 40);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 0x32, c.keysym, 0);
        QApplication::sendEvent(painter, &press);
        const QPoint target(420, 330);
        // The real cursor and the event below are put on the same spot, so the result does not
        // depend on which of them the window reads.
        QCursor::setPos(f.page->mapToGlobal(target));
        const QPoint local = painter->mapFromGlobal(f.page->mapToGlobal(target));
        // A move event names no button as its cause; the held middle button belongs in the set of
        // pressed buttons.
        QMouseEvent move(QEvent::MouseMove, local, f.page->mapToGlobal(target), Qt::NoButton,
                         Qt::MiddleButton, Qt::ShiftModifier);
        QApplication::sendEvent(painter, &move);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 0x32, c.keysym, 0);
        QApplication::sendEvent(painter, &release);
        // QRect::center rounds down for even sizes. With the target at 420, 330 and a size of 300
        // by 200 the window lands at 270, 230, and its centre reads (270 + 569) / 2 = 419 and (230
        // + 429) / 2 = 329, one less each way.
        if (c.moves)
            EXPECT_EQ(w->geometry().center(),
                      target - QPoint(w->width() % 2 ? 0 : 1, w->height() % 2 ? 0 : 1));
        else
            EXPECT_EQ(w->pos(), QPoint(50, 40));
        EXPECT_EQ(w->size(), QSize(300, 200));
    }
    EXPECT_GE(f.log->Count("RestartAutoRefreshCountdown"), 1u);
}

TEST_F(GraphWndTest, LegendMenuShowsOtherCheckedOnlyOutsideOneToFive) {
    PageFixture f;
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200), nullptr, nullptr, false);
    const QStringList base = {g_strCommon.RightTop, g_strCommon.RightMiddle, g_strCommon.CenterTop,
                              g_strCommon.LeftTop};
    for (int p : {-1, 0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(p);
        w->legendPosition = p;
        // A new menu for each position, as the entries are added and checked when the menu is
        // filled.
        CSubMenu menu(w);
        ASSERT_TRUE(w->AddLegendPositionMenu(&menu));
        QStringList texts;
        QStringList checked;
        for (QAction* a : menu.GetMenu()->actions()) {
            texts << a->text();
            if (a->isChecked())
                checked << a->text();
        }
        QStringList expected = base;
        // The extra entry appears only when no fixed entry stands for the position, so exactly one
        // entry is checked each time. Position 3 gives five entries with the centre one checked;
        // position 6 gives six with the extra one checked.
        if (p < 1 || p > 5)
            expected << g_strCommon.Other;
        expected << g_strCommon.Off;
        EXPECT_EQ(texts, expected);
        const QString want = p == 1   ? g_strCommon.Off
                             : p == 2 ? g_strCommon.LeftTop
                             : p == 3 ? g_strCommon.CenterTop
                             : p == 4 ? g_strCommon.RightTop
                             : p == 5 ? g_strCommon.RightMiddle
                                      : g_strCommon.Other;
        EXPECT_EQ(checked, QStringList{want});
    }
    EXPECT_FALSE(w->AddLegendPositionMenu(nullptr));
}

TEST_F(GraphWndTest, GridMenuChecksTheCurrentModeInItsOrder) {
    PageFixture f;
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200), nullptr, nullptr, false);
    for (int current : {1, 2, 3, 4}) {
        CSubMenu menu(w);
        w->AddGridLinesMenu(&menu, current);
        const QList<QAction*> actions = menu.GetMenu()->actions();
        ASSERT_EQ(actions.size(), 4);
        // Grid modes by menu place: the menu does not follow their numbers, so with mode 4 the
        // first entry is checked and with mode 1 the last.
        const int modes[] = {4, 2, 3, 1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(actions[i]->isChecked(), modes[i] == current) << current << " " << i;
    }
}

TEST_F(GraphWndTest, CommonCommandsReachTheirOperationsAndCloseWaitsForTheWorker) {
    PageFixture f;
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200));
    // The loop below compares the whole log with a single event, so the first run has to be over
    // or its events would mix in.
    ASSERT_TRUE(SpinUntil([&] { return w->pendingLevel == 1 && f.log->Count("OnFirstUpdateDone"); }));
    struct Case {
        uint32_t id;
        const char* event;
    };
    const Case cases[] = {
        {IGraphWnd::ID_MOVE_TO_FRONT, "MoveInZOrder 0"},
        {IGraphWnd::ID_MOVE_TO_BACK, "MoveInZOrder 1"},
        {IGraphWnd::ID_MOVE_BACKWARD, "MoveInZOrder 2"},
        {IGraphWnd::ID_MOVE_FORWARD, "MoveInZOrder 3"},
        {IGraphWnd::ID_GRID_NONE, "SetGridLines 1"},
        {IGraphWnd::ID_GRID_HORIZONTAL, "SetGridLines 2"},
        {IGraphWnd::ID_GRID_VERTICAL, "SetGridLines 3"},
        {IGraphWnd::ID_GRID_COMPLETE, "SetGridLines 4"},
        {IGraphWnd::ID_COPY_TO_CLIPBOARD, "OnCopyToClipboard"},
        {IGraphWnd::ID_SAVE_AS_IMAGE, "SaveImageAs"},
        {IGraphWnd::ID_PRINT, "PrintGraph"},
    };
    for (const Case& c : cases) {
        f.log->Clear();
        SendMsg(w->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(int(c.id), 0), 0);
        EXPECT_EQ(f.log->Events(), std::vector<std::string>{c.event}) << c.id;
    }

    // "Close" while a level is held: the run is aborted first, then the window goes.
    w->BlockLevel(4, true);
    w->RequestUpdate(4);
    ASSERT_TRUE(w->WaitUntilBlocked());
    f.log->Clear();
    // A QPointer turns null when its widget is deleted, which lets the test see the end of the
    // window without touching freed memory.
    QPointer<QWidget> alive(w);
    SendMsg(w->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(int(IGraphWnd::ID_CLOSE), 0), 0);
    EXPECT_EQ(f.log->IndexOf("aborted in DrawPainters"), 0);
    // When the command returns, the run has been aborted and the worker is idle, but the window
    // still stands; only the posted message destroys it.
    EXPECT_EQ(w->pendingLevel, 1);
    EXPECT_EQ(f.log->Count("DestroyPainters"), 0u); // the close is posted
    ASSERT_TRUE(SpinUntil([&] { return f.log->Count("DestroyPainters") == 1; }));
    EXPECT_TRUE(f.page->windows.empty());
    // Deferred deletes may stay queued while a test spins events by hand, so they are delivered
    // here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(GraphWndTest, ProtocolItemHoldsTheRectangleInPercentTypeThreeAndTheParameters) {
    PageFixture f;
    auto* params = new GraphParams;
    // Characters with a meaning in XML, to show that the caption survives being written to text
    // and read back.
    params->altcaption = QStringLiteral("Motor <NDE> & fan");
    params->AddCell(42, QStringLiteral("Velocity"), 7);
    TestGraphWnd* w = f.AddWindow(QRect(80, 60, 400, 300), params, nullptr, false);
    std::unique_ptr<ProtocolItem> item = w->CreateProtocolItem();
    // The page is 800 by 600, so 80 / 800 and 60 / 600 give 10 percent, and 400 / 800 and 300 /
    // 600 give 50.
    EXPECT_DOUBLE_EQ(item->x, 10.0);
    EXPECT_DOUBLE_EQ(item->y, 10.0);
    EXPECT_DOUBLE_EQ(item->w, 50.0);
    EXPECT_DOUBLE_EQ(item->h, 50.0);
    EXPECT_EQ(item->Type, 3);
    EXPECT_EQ(item->Flags, 0);
    EXPECT_EQ(item->text, params->ToText());
    // The stored item reads back into the same parameters.
    ProtocolItem back;
    back.FromText(item->ToText());
    GraphParams read;
    read.FromText(back.text);
    EXPECT_EQ(read.altcaption, params->altcaption);
    ASSERT_EQ(read.Cells.GetCount(), 1);
    EXPECT_EQ(read.Cells[0]->DataCellId, 42);
}

TEST_F(GraphWndTest, PainterPressAttachesTheRecordListAndCursorChangesSelectTheRecord) {
    PageFixture f;
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200));
    w->OnPainterLButtonDown(0, {5, 5});
    EXPECT_EQ(f.log->Count("AttachRecordList"), 0u); // no active cell
    // A made-up address that only makes the active cell non-null. Nothing on these paths may read
    // through it, and it is set back to null before the window is torn down.
    w->activeCell = reinterpret_cast<CDataCell*>(0x10);
    w->hasCursor = true;
    w->cursorValue = 1234.5;
    w->OnPainterLButtonDown(0, {5, 5});
    EXPECT_EQ(f.host.attached, w);
    EXPECT_DOUBLE_EQ(f.host.selectedTime, 1234.5);
    // With the record list switched off, neither a press nor a cursor change may reach the host,
    // although cell and cursor are still set.
    g_UserGlobalSettings.DisplayDataList = 0;
    f.log->Clear();
    w->OnPainterLButtonDown(0, {5, 5});
    w->NotifyCursorChanged();
    EXPECT_TRUE(f.log->Events().empty());
    g_UserGlobalSettings.DisplayDataList = 1;
    w->cursorValue = 99;
    w->NotifyCursorChanged();
    EXPECT_DOUBLE_EQ(f.host.selectedTime, 99);
    w->activeCell = nullptr;
}

TEST_F(GraphWndTest, CursorModeTypesPostTheirCommandsAndOthersNothing) {
    PageFixture f;
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200), nullptr, nullptr, false);
    // Thirteen types and a call with a null window give eleven commands, in the order of the
    // types. Command 33574 comes twice, so two types share it.
    const std::vector<std::string> expected = {
        "command 33555", "command 33556", "command 33579", "command 33572", "command 33574", "command 33576",
        "command 33578", "command 33697", "command 33700", "command 33701", "command 33574"};
    f.log->Clear();
    for (int type = -1; type <= 11; ++type)
        IGraphWnd::PostCursorModeCommand(w, type);
    IGraphWnd::PostCursorModeCommand(nullptr, 1);
    ASSERT_TRUE(SpinUntil([&] { return f.log->Events().size() >= expected.size(); }));
    // One more round of events lets a surplus command arrive before the exact comparison; the wait
    // above ends as soon as there are enough.
    QApplication::processEvents();
    EXPECT_EQ(f.log->Events(), expected);
}

TEST_F(GraphWndTest, CaptionDoubleClickFillsThePageAndRestoresWithTheWindowsRaised) {
    PageFixture f;
    TestGraphWnd* a = f.AddWindow(QRect(40, 30, 300, 200));
    TestGraphWnd* b = f.AddWindow(QRect(100, 100, 300, 200));
    ShowActive(f.page.get());
    f.log->Clear();
    a->OnNcLButtonDblClk();
    EXPECT_TRUE(a->IsMaximizedInPage());
    EXPECT_EQ(a->geometry(), f.page->rect());
    EXPECT_DOUBLE_EQ(a->relWidth, 1.0);
    EXPECT_DOUBLE_EQ(a->relHeight, 1.0);
    EXPECT_EQ(f.log->Count("BringAllWindowsToTop"), 0u);
    // The painter follows the new client size.
    EXPECT_EQ(a->painters[0]->width(), a->GetClientRect().Width());

    a->OnNcLButtonDblClk();
    EXPECT_FALSE(a->IsMaximizedInPage());
    EXPECT_EQ(a->geometry(), QRect(40, 30, 300, 200));
    // The relative place is worked out again on restoring: 40 of the page's 800 pixels, or 0.05.
    EXPECT_DOUBLE_EQ(a->relLeft, 40.0 / 800);
    EXPECT_EQ(f.log->Count("BringAllWindowsToTop"), 1u);
    // The page's list order is the stacking order again: b above a.
    const QObjectList& children = f.page->children();
    // Qt paints later children over earlier ones, so a higher index in the child list means nearer
    // to the front.
    EXPECT_GT(children.indexOf(b), children.indexOf(a));
}

TEST_F(GraphWndTest, UseGlobalsResetsTheViewPartToItsDefaults) {
    PageFixture f;
    auto* params = new GraphParams;
    const QString defaults = params->ViewParams->ToText();
    params->ViewParams->Grid = 3;
    params->ViewParams->LegendPos = 5;
    params->ViewParams->ActivBearingLbl = QStringLiteral("6205");
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200), params, nullptr, false);
    // The reset has to refill the same object, not replace it, so that pointers to the view part
    // held elsewhere stay valid.
    GraphView* view = params->ViewParams;
    w->ResetViewParams();
    EXPECT_EQ(params->ViewParams, view);
    EXPECT_EQ(view->ToText(), defaults);
    // Without a view part nothing happens.
    delete params->ViewParams;
    // Null is what stands for a missing view part; the freed address must not stay behind for the
    // reset or the later teardown to use.
    params->ViewParams = nullptr;
    w->ResetViewParams();
    EXPECT_EQ(params->ViewParams, nullptr);
}

TEST_F(GraphWndTest, ZOrderMenuListsTheFourMovesUnchecked) {
    PageFixture f;
    TestGraphWnd* w = f.AddWindow(QRect(0, 0, 300, 200), nullptr, nullptr, false);
    CSubMenu menu(w);
    w->AddZOrderMenu(&menu);
    QStringList texts;
    for (QAction* a : menu.GetMenu()->actions()) {
        texts << a->text();
        EXPECT_FALSE(a->isChecked());
    }
    // The inner parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    EXPECT_EQ(texts, (QStringList{g_strPageItems.MoveToBack, g_strPageItems.MoveToFront,
                                  g_strPageItems.MoveBackward, g_strPageItems.MoveForward}));
}

TEST_F(GraphWndTest, OwnerServicesActOnlyWithAPageAndADatabaseWindow) {
    PageFixture f;
    TestGraphWnd* a = f.AddWindow(QRect(0, 0, 300, 200), nullptr, nullptr, false);
    TestGraphWnd* b = f.AddWindow(QRect(300, 0, 300, 200), nullptr, nullptr, false);
    std::vector<IGraphWnd*> others;
    a->GetOtherWindows(others);
    EXPECT_EQ(others, std::vector<IGraphWnd*>{b});
    EXPECT_EQ(a->GetParentTab(), f.page.get());
    EXPECT_EQ(a->GetOwnerTab(), &f.host);

    // Without a record list there is nothing to refresh; the other views are refreshed anyway.
    f.log->Clear();
    EXPECT_FALSE(a->RefreshRecordList());
    a->RefreshOwnerViews();
    EXPECT_EQ(f.log->Events(),
              (std::vector<std::string>{"UpdateTabSeverityIcons", "RefreshTreeStates", "InvalidateTree"}));
    // Only a non-null value is needed to stand for a record list; it is never a real object and is
    // taken back after the check.
    f.host.dataList = reinterpret_cast<CLBDataList*>(0x10);
    f.log->Clear();
    EXPECT_TRUE(a->RefreshRecordList());
    EXPECT_EQ(f.log->Events(), std::vector<std::string>{"RefreshDataList"});
    f.host.dataList = nullptr;

    // A page without a database window, and a window without a page.
    TestTabPage lonely(nullptr);
    auto* alone = new TestGraphWnd(nullptr, nullptr);
    alone->Create(&lonely, RECT{0, 0, 200, 150}, WS_CHILD | WS_VISIBLE, 7);
    EXPECT_EQ(alone->GetOwnerTab(), nullptr);
    EXPECT_FALSE(alone->RefreshRecordList());
    // These two calls have no result to compare; the test is that they return without a database
    // window to turn to.
    alone->FocusDatabaseTree();
    alone->OnPainterMouseMove(0, {3, 3});
    alone->setParent(nullptr);
    EXPECT_EQ(alone->GetParentTab(), nullptr);
    // The vector still holds b from the call above, so an empty result shows that the method
    // clears it even for a window without a page.
    alone->GetOtherWindows(others);
    EXPECT_TRUE(others.empty());
    // Without a parent no page will delete this window, so the test ends it and delivers the
    // deferred delete itself.
    alone->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    g_UserGlobalSettings.StackedGraphCnt = 5;
    // The setting changed after the window was created, so the row count is read from it at each
    // call and not kept.
    EXPECT_EQ(a->GetRowCount(), 5);
}
