// The frequency-response window on a real file: a response cell with records of amplitude,
// phase and coherence, the window made in a test page as the factory makes it, driven through
// its keys, commands and menus; its panes' pictures probed at positions from the scales.
#include "controls/DialogDriving.h"

#include "core/DateTimeText.h"
#include "core/RegionalSettings.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferFResp.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/windows/GraphWnd_FResp.h"
#include "model/cells/Labels.h"
#include "platform/WinTime.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedFileSizeLimit.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using controlstest::ClickButton;
using controlstest::Item;
using namespace platform::ui;

// GraphWndFRespLines of a stored response; record k has amplitude (k + 1) (1 + i), phase 5 i, coherence 0.5.
struct GraphWndFRespLines {
    // The three vectors run in parallel, one entry per line, and must have equal lengths: Store
    // takes its count from amplitude and reads the other two at the same index.
    std::vector<float> amplitude, phase, coherence;
};

GraphWndFRespLines MakeLines(int n, int k) {
    GraphWndFRespLines l;
    for (int i = 0; i < n; ++i) {
        l.amplitude.push_back(float((k + 1) * (1 + i)));
        l.phase.push_back(float(5 * i));
        l.coherence.push_back(0.5f);
    }
    return l;
}

// The menu that is up: its entries as "text|id|enabled|checked" with a sub-menu's entries
// after ">" ; separators as "-".
std::vector<std::string> MenuEntries(QMenu* menu) {
    // An entry is its text, then " [x]" if checked, then " >" and its sub-entries, each closed by
    // ";". A cursor menu thus reads "Cursor > None [x]; Single;". Sub-menus are read by recursion,
    // so deeper levels end up in the same string.
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out.push_back("-");
            continue;
        }
        std::string e = a->text().toStdString();
        if (a->isChecked())
            e += " [x]";
        if (a->menu()) {
            e += " >";
            for (const std::string& s : MenuEntries(a->menu()))
                e += " " + s + ";";
        }
        out.push_back(e);
    }
    return out;
}

// Runs show() while a timer reads the popup menu that comes up and closes it.
std::vector<std::string> ReadPopup(const std::function<void()>& show) {
    // The timer can only fire if show() runs an event loop while the menu is up. The variables the
    // handler writes to are declared before the timer and so outlive it.
    std::vector<std::string> entries;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // No popup yet, or one that is not a menu, means waiting for the next tick.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen = true;
        entries = MenuEntries(menu);
        // Closing the menu picks nothing, and lets a show() that waits for the menu return.
        menu->close();
    });
    poll.start(10);
    show();
    poll.stop();
    // If no menu came up the test fails here, so an empty result cannot be mistaken for an empty
    // menu.
    EXPECT_TRUE(seen);
    return entries;
}

// Runs the action once a modal window that passes the test shows; other modal windows (a
// message box before it) are left to their own drivers.
void WhenModalThat(const std::function<bool(QWidget*)>& test, const std::function<void(QWidget*)>& action) {
    // The timer is on the heap because this function returns before the window appears, and the
    // lambda holds copies of both callables for the same reason. Whatever the caller's own lambdas
    // capture by reference must live until the action has run.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, test, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !test(modal))
            return;
        // Stopping comes before the action: an action that runs an event loop would otherwise be
        // started again by the next tick. The timer is deleted later because this code runs inside
        // its own signal.
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start(10);
}

// Recognises the label dialog by its CEnterSendEdit child, which tells it apart from the question
// box that may come up first.
bool IsLabelDialog(QWidget* modal) {
    return modal->findChild<CEnterSendEdit*>() != nullptr;
}

// 18 November 2024, 10:00, for the proposed file names.
void FixedClock(SYSTEMTIME& st) {
    // Clearing first leaves minutes, seconds and milliseconds at zero.
    st = {};
    st.wYear = 2024;
    st.wMonth = 11;
    st.wDay = 18;
    st.wHour = 10;
}

// The database window: records the cells attached to its tree too.
class GraphWndFRespTreeHost : public graphwnd_test::RecordingHost {
public:
    // Keeps the item and also logs the call, so a test can inspect the new cell and compare the
    // moment it was attached with that of a later repaint.
    void AttachNewTreeItem(I_DB_TreeItem* item) override {
        attachedItems.push_back(item);
        log->Add("AttachNewTreeItem");
    }
    // In the order of attachment; the host does not delete these items.
    std::vector<I_DB_TreeItem*> attachedItems;
};

// The test page over that host; its windows are destroyed with it.
struct FRespPage {
    // Declared before the page, which is built with its address and its log; members are destroyed
    // in reverse order, so the host also outlives the page.
    GraphWndFRespTreeHost host;
    std::unique_ptr<graphwnd_test::TestTabPage> page =
        std::make_unique<graphwnd_test::TestTabPage>(&host, host.log);
    ~FRespPage() {
        // Loops over a copy of the list, so a window that leaves the page's list while being
        // destroyed does not upset the iteration.
        for (IGraphWnd* w : std::vector<IGraphWnd*>(page->windows))
            w->DestroyWindow();
        // Runs the deletions that Qt has put off while the page and host still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page.reset();
    }
};

constexpr COLORREF kGraphWndFRespGrid = 0xBEBEBE;   // (190, 190, 190)
// A COLORREF keeps red in its lowest byte and blue in the third, so 0xC8 at this place is blue
// 200.
constexpr COLORREF kGraphWndFRespSignal = 0xC80000; // (0, 0, 200)
constexpr COLORREF kGraphWndFRespCursor = 0x00C800; // (0, 200, 0)

// Stores a response cell with three records in a real database file and drives a
// frequency-response window over it. SetUp pins the global settings, styles and regional formats,
// stores the records and reopens the file; Make then builds a window on a shared page and waits
// for its first update. Tests change the window through Command, CursorAt or key clicks, which
// wait for the update worker before results are read. Reopen destroys the windows and the database
// objects, so window and cell pointers taken before it must not be used after it; ids survive.
class FRespWndTest : public graphtest::GraphDbTest {
protected:
    // Line i lies at i x 100 Hz, so the last of the 30 lines is at 2900 Hz.
    static constexpr int kLines = 30;
    static constexpr double kSpacing = 100.0; // Hz

    void SetUp() override {
        GraphDbTest::SetUp();
        // These settings are global to the process, so they are copied here and put back in
        // TearDown; otherwise later tests would run with the values below.
        m_Kept = g_UserGlobalSettings;
        g_UserGlobalSettings.PhaseType = 1;
        g_UserGlobalSettings.DisplayUserLabel = 0;
        g_UserGlobalSettings.DisplayDataList = 0;
        g_UserGlobalSettings.AlignTime = 0;
        g_UserGlobalSettings.LockCursor = 0;
        g_UserGlobalSettings.DispExpTrnd = 0;
        g_UserGlobalSettings.FreqPrec = 6;
        // The tests format their expected values with the same three digits.
        g_UserGlobalSettings.ValPrec = 3;
        // The grid that a window falls back to when its stored grid is not a valid one.
        g_UserGlobalSettings.Grid = 4;
        g_UserGlobalSettings.DrawMod = 11;
        g_UserGlobalSettings.SpecTpAxeTypeX = 1;
        g_UserGlobalSettings.SpecTpAxeTypeY = 1;
        g_GraphStyleSet.SetBackground(overlay_test::kWhite);
        g_GraphStyleSet.SetAxis(overlay_test::kBlack, overlay_test::PinnedFont());
        g_GraphStyleSet.SetLabelFont(overlay_test::kBlack, overlay_test::PinnedFont());
        g_GraphStyleSet.SetGrid(kGraphWndFRespGrid);
        g_GraphStyleSet.SetSignal(1, kGraphWndFRespSignal);
        g_GraphStyleSet.SetCursor(kGraphWndFRespCursor);
        // Fixed formats make texts independent of the machine: the comma as thousands separator,
        // for example, appears in "2,345Hz" and "APS 1,000 Hz".
        SetRegionalSettingsProvider([] {
            RegionalSettings r;
            r.decimalSeparator = QStringLiteral(".");
            r.thousandSeparator = QStringLiteral(",");
            r.shortDateFormat = QStringLiteral("dd.MM.yyyy");
            r.timeFormat = QStringLiteral("HH:mm:ss");
            r.localeName = QStringLiteral("en_US");
            return r;
        });
        CDataCell* cell = CreateNewDataCell(CDataCellFResp::kDataType, m_Db.get(), m_Point);
        cell->SetName(QStringLiteral("Pump 1"));
        m_Point->InsertChildSorted(cell);
        // The cell has to be in the database before records can be stored under it.
        ASSERT_TRUE(m_Db->AddCell(cell));
        // The first record's excitation unit is undefined: the response unit names it.
        for (int k = 0; k < 3; ++k)
            m_Records.push_back(
                Store(cell, At(60.0 * k), MakeLines(kLines, k), k == 0 ? k220::UnitNone : k220::UnitNewton));
        // The id is kept, not the pointer, because Reopen closes the database that holds the cell.
        m_Cell = cell->GetId();
        // From here on the cell and its records come from the file and not from the objects just
        // built.
        Reopen();
    }
    void TearDown() override {
        // The windows work on the open database, so they go before the base class closes it.
        m_Page.reset();
        // Both overrides are removed whether or not the test set its own clock, so no later test
        // inherits them.
        SetRegionalSettingsProvider({});
        platform::SetLocalTimeSource(nullptr);
        GraphDbTest::TearDown();
        g_UserGlobalSettings = m_Kept;
    }

    // Writes one record at the given time, in milliseconds, and returns its id. It fails the test
    // but still returns if the save is refused.
    int32_t Store(CDataCell* cell, double ms, const GraphWndFRespLines& lines, k220::PhysicalUnit excitation) {
        // The block starts as zeros; the two units are copied to its front, excitation first and
        // response directly behind it.
        std::vector<uint8_t> block(328);
        const k220::PhysicalUnit response = k220::UnitMPerS2;
        std::memcpy(block.data(), &excitation, sizeof excitation);
        std::memcpy(block.data() + sizeof excitation, &response, sizeof response);
        std::vector<FRespSample> items;
        for (size_t i = 0; i < lines.amplitude.size(); ++i)
            items.push_back({lines.amplitude[i], lines.phase[i], lines.coherence[i], 0});
        DynRecordHeader h{};
        h.Time = MsToFileTime(ms);
        h.ItemCount = int32_t(items.size());
        h.DataStep = kSpacing;
        h.Speed = 25.0;
        // The id goes in as -1, which belongs to no stored record, and comes back as the new
        // record's id.
        int id = -1;
        EXPECT_TRUE(m_Db->SaveFrequencyResponseRecord(cell, id, h, block.data(), items.data()));
        return id;
    }
    // Closes the file and opens it again, so what follows is read from disk. A failed ASSERT in
    // here leaves only this function, not the test that called it.
    void Reopen() {
        // The id must be read before closing; afterwards the point is found again by it.
        const int32_t point = m_Point->GetId();
        // Windows are destroyed first, and the cloud worker is stopped before the database closes
        // under it.
        m_Page.reset();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        m_Point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(point));
        ASSERT_NE(m_Point, nullptr);
    }

    // The window over the cell, made as the factory makes it, once its first update ended.
    GraphWnd_FResp* Make(const std::function<void(GraphView&)>& view = {},
                         QRect rect = QRect(0, 0, 600, 450)) {
        // The page is made once and shared, so a test can place several windows side by side;
        // after Reopen a new one is made.
        if (!m_Page)
            m_Page = std::make_unique<FRespPage>();
        auto* params = new GraphParams;
        CDataCell* cell = m_Db->FindCell(m_Cell);
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        // Set before the callback runs, so a test can replace it, as those with unit 2 or 5 do.
        params->ViewParams->AxeXUnit = 1;
        if (view)
            view(*params->ViewParams);
        auto* w = new GraphWnd_FResp(params, m_Db.get());
        // QRect's right() and bottom() name the last pixel inside, while RECT names the first one
        // outside: a width of 600 gives right() = 599 and a RECT edge of 600. The control id is
        // 1000 plus the windows already on the page, so windows listed together get different ids.
        w->Create(m_Page->page.get(), RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1},
                  WS_CHILD | WS_VISIBLE, 1000 + int(m_Page->page->windows.size()));
        m_Page->page->windows.push_back(w);
        m_Page->page->show();
        // The window is on the page's list and the page is shown before its first update starts.
        w->StartGraph();
        Idle(w);
        return w;
    }
    // Waits until no update above level 1 is pending, then delivers queued events. The second
    // round is needed because those events may themselves ask for an update.
    static void Idle(GraphWnd_FResp* w) {
        graphwnd_test::SpinUntil([w] { return w->pendingLevel.load() <= 1; });
        QApplication::processEvents();
        graphwnd_test::SpinUntil([w] { return w->pendingLevel.load() <= 1; });
        QApplication::processEvents();
    }
    // Sends the command just as a menu would. A command that opens a modal dialog does not return
    // until the dialog closes, so its driver must be set up before this call.
    static void Command(GraphWnd_FResp* w, uint32_t id) {
        w->SendMessage(WM_COMMAND, MAKEWPARAM(int(id), 0), 0);
        Idle(w);
    }
    // Puts the single cursor at x, given in the unit of the window's frequency axis (60,000 for
    // 1000 Hz in RPM). The cursor is switched on first if it is off, and the level 4 update
    // redraws the panes.
    static void CursorAt(GraphWnd_FResp* w, double x) {
        if (w->GetCursor().GetMode() != 1)
            Command(w, GraphWnd_FResp::ID_CURSOR_SINGLE);
        w->GetCursor().SetPosition(x, true);
        w->RequestUpdate(4);
        Idle(w);
    }
    // Counts the panes that really exist in the three slots, unlike the window class's own
    // PaneCount, which works from a view number.
    static int PaneCount(GraphWnd_FResp* w) {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += w->GetPane(i) != nullptr;
        return n;
    }
    // The labels stored with the record: their texts.
    std::vector<QString> StoredLabels(int32_t recordId) {
        // Reads from the database and not from the window, so it shows what was saved and not what
        // is displayed.
        Labels labels;
        EXPECT_TRUE(m_Db->ReadLabels(m_Db->FindCell(m_Cell), recordId, &labels));
        std::vector<QString> out;
        for (int i = 0; i < labels.vLabels.GetCount(); ++i)
            out.push_back(labels.vLabels[i]->text);
        return out;
    }
    // Gives -1 if the window reports no active record, which matches no stored id.
    int32_t ActiveRecordId(GraphWnd_FResp* w) {
        int id = -1;
        w->GetActiveRecordInfo(&id, nullptr, nullptr);
        return id;
    }

    cUserGlobalSettings m_Kept;
    int32_t m_Cell = 0;
    // Ids in order of time: index 0 is at 0 s, 1 at 60 s and 2 at 120 s.
    std::vector<int32_t> m_Records;
    std::unique_ptr<FRespPage> m_Page;
};

// The cursor's column in the window's picture: where the pane's x transform puts x, within a
// pixel, coloured as the cursor somewhere in the pane's middle band.
bool CursorDrawnAt(GraphWnd_FResp* w, const QImage& picture, int pane, double x) {
    // A missing pane or transform counts as no cursor, so the caller's expectation fails without a
    // crash.
    CGraphSpec* painter = w->GetPane(pane);
    if (!painter || !painter->GetXTransform())
        return false;
    const QRect g = painter->geometry();
    // The transform counts from the pane's own left edge, so the pane's offset in the window is
    // added.
    const int column = g.left() + int(std::lround(painter->GetXTransform()->Transform(x)));
    const QColor cursor = ColorFromRef(kGraphWndFRespCursor);
    // Looks at three columns to allow for rounding, and at the middle half of the height: in a
    // pane 200 high, rows 50 to 149 from its top. One pixel of exactly the cursor's colour is
    // enough.
    for (int cx = column - 1; cx <= column + 1; ++cx)
        for (int y = g.top() + g.height() / 4; y < g.top() + 3 * g.height() / 4; ++y)
            if (picture.pixelColor(cx, y) == cursor)
                return true;
    return false;
}

// Opens the window with valid and invalid stored views and checks the panes, their stacking and
// the cursor line in each.
TEST_F(FRespWndTest, ViewsShowTheirPanesAndTheCursorInEach) {
    struct Case {
        int stored;
        int panes;
    };
    // Stored views 0 and 7 do not exist and open with the three panes of view 1.
    for (const Case& c : std::vector<Case>{{0, 3}, {7, 3}, {1, 3}, {2, 2}, {3, 1}}) {
        SCOPED_TRACE(c.stored);
        GraphWnd_FResp* w = Make([&](GraphView& v) {
            v.ViewType = c.stored;
            v.Grid = 9;
        });
        EXPECT_EQ(w->GetGraphWndKind(), IGraphWnd::kGraphWndFreqResponse);
        EXPECT_EQ(PaneCount(w), c.panes);
        // The stored grid 9 is not valid, so the window takes the 4 that SetUp put into the user's
        // settings.
        EXPECT_EQ(w->GetGrid(), 4);
        if (c.stored >= 1) {
            CursorAt(w, 1200.0);
            const QImage picture = w->grab().toImage();
            if (c.stored <= 3)
                graphwnd_test::SaveArtefact(picture, QStringLiteral("graphs-fresp-%1.png").arg(c.stored));
            for (int i = 0; i < c.panes; ++i)
                EXPECT_TRUE(CursorDrawnAt(w, picture, i, 1200.0)) << "pane " << i;
            // Panes stack under the cursor bar, one below the other, each as wide as the client.
            for (int i = 1; i < c.panes; ++i)
                EXPECT_EQ(w->GetPane(i)->geometry().top(), w->GetPane(i - 1)->geometry().bottom() + 1);
            EXPECT_GE(w->GetPane(0)->geometry().top(),
                      w->ClientToWidget(QPoint(0, 0)).y() + w->GetCursorbar()->GetHeight());
        }
        // The window is destroyed, its deferred deletion is carried out, and then the list is
        // cleared, so the page's destructor does not meet a pointer to a deleted window.
        w->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page->page->windows.clear();
    }
}

TEST_F(FRespWndTest, CursorBarItemsFollowTheView) {
    for (int view : {1, 2, 3}) {
        SCOPED_TRACE(view);
        GraphWnd_FResp* w = Make([&](GraphView& v) { v.ViewType = view; });
        CursorAt(w, 500.0);
        CCursorbar* bar = w->GetCursorbar();
        // One item for the frequency and one for each pane: 4 in view 1, 3 in view 2 and 2 in view
        // 3.
        ASSERT_TRUE(bar->Exists());
        // f, amplitude, then phase (views 1, 2) and coherence (view 1).
        EXPECT_EQ(int(bar->GetItems().size()), 1 + GraphWnd_FResp::PaneCount(view));
        Command(w, GraphWnd_FResp::ID_CURSOR_NONE);
        // The bar goes away together with the cursor.
        EXPECT_FALSE(bar->Exists());
        w->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page->page->windows.clear();
    }
}

TEST_F(FRespWndTest, CursorKeysStepByTheLineSpacingInsideTheFrequencyScale) {
    GraphWnd_FResp* w = Make();
    CursorAt(w, 1234.0);
    CGraphSpec* pane = w->GetPane(0);
    // Sends the key to the amplitude pane, waits for the update and returns where the cursor then
    // stands.
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(pane, k, m);
        Idle(w);
        return w->GetCursor().GetPosition();
    };
    EXPECT_DOUBLE_EQ(key(Qt::Key_Left), 1100.0);
    // Right after Left stands on round(p / s) x s, not on p.
    EXPECT_DOUBLE_EQ(key(Qt::Key_Right), 1200.0);
    // With Ctrl the step is a tenth of the line spacing, here 10 Hz.
    EXPECT_NEAR(key(Qt::Key_Right, Qt::ControlModifier), 1210.0, 1e-9);
    // The last line is the scale's end: a step beyond it is not taken.
    const double end = w->GetFrequencyScale().GetMax();
    // Placed directly at the scale's end, so the next Right would have to leave the scale.
    w->GetCursor().SetPosition(end, false);
    EXPECT_DOUBLE_EQ(key(Qt::Key_Right), end);
}

// Changes the record by key and by time, once with scale type 2, which keeps the scales, and once
// with 0, which fits them again.
TEST_F(FRespWndTest, UpAndDownStepRecordsAndScaleTypeTwoKeepsTheScales) {
    for (int scaleType : {2, 0}) {
        SCOPED_TRACE(scaleType);
        GraphWnd_FResp* w = Make([&](GraphView& v) { v.ScaleType = scaleType; });
        const int32_t first = ActiveRecordId(w);
        // The stored amplitudes reach 90 at most, so a maximum of 999 can only survive if the
        // scale was left alone.
        w->GetYScale(0).SetRange(0.0, 999.0);
        QTest::keyClick(w->GetPane(0), Qt::Key_Up);
        Idle(w);
        const int32_t stepped = ActiveRecordId(w);
        EXPECT_NE(stepped, first);
        EXPECT_EQ(w->GetYScale(0).GetMax() == 999.0, scaleType == 2);
        // Another window's time selects the nearest record; the scales behave alike.
        w->GetYScale(0).SetRange(0.0, 999.0);
        // The records stand at 0, 60 and 120 s; 119 s is nearest to the last one.
        w->SetCursorValue(At(119.0));
        Idle(w);
        EXPECT_EQ(ActiveRecordId(w), m_Records[2]);
        EXPECT_EQ(w->GetYScale(0).GetMax() == 999.0, scaleType == 2);
        // Up must leave the last record and Down must come back to it, so the two keys run in
        // opposite directions.
        QTest::keyClick(w->GetPane(0), Qt::Key_Up);
        Idle(w);
        EXPECT_NE(ActiveRecordId(w), m_Records[2]);
        QTest::keyClick(w->GetPane(0), Qt::Key_Down);
        Idle(w);
        EXPECT_EQ(ActiveRecordId(w), m_Records[2]);
        w->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page->page->windows.clear();
    }
}

// Adds a record behind the window's back and checks that a refresh notices it and loads it without
// doubling the others.
TEST_F(FRespWndTest, NewRecordsInTheCellAreLoadedOnce) {
    GraphWnd_FResp* w = Make();
    std::vector<int> ids;
    w->GetRecordIds(ids);
    EXPECT_EQ(ids.size(), 3u);
    // With nothing new in the cell the refresh reports 0.
    EXPECT_EQ(w->RefreshIfNewData(1), 0);
    // Another writer adds a record: the cell's modification time moves on.
    QTest::qWait(20);
    Store(m_Db->FindCell(m_Cell), At(600.0), MakeLines(kLines, 3), k220::UnitNewton);
    EXPECT_EQ(w->RefreshIfNewData(1), 1);
    Idle(w);
    w->GetRecordIds(ids);
    // Three old records and one new: a reload that appended to the old list would give more than
    // four.
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_TRUE(w->UsesDataCell(m_Db->FindCell(m_Cell)));
    int severity = 0;
    EXPECT_TRUE(w->GetWorstSeverity(&severity));
}

// Passes the cursor between windows whose frequency axes use different units.
TEST_F(FRespWndTest, AdoptedCursorsKeepTheirFrequencyAndUndefinedUnitsRefuse) {
    GraphWnd_FResp* hz = Make({}, QRect(0, 0, 300, 300));
    GraphWnd_FResp* rpm = Make([](GraphView& v) { v.AxeXUnit = 2; }, QRect(300, 0, 300, 300));
    GraphWnd_FResp* none = Make([](GraphView& v) { v.AxeXUnit = 5; }, QRect(0, 300, 300, 300));
    CursorAt(hz, 800.0);
    // The RPM window had no cursor; adopting one switches its mode on and converts the position,
    // 800 Hz x 60 = 48,000.
    EXPECT_EQ(rpm->AdoptCursor(&hz->GetCursor(), hz), 1);
    Idle(rpm);
    EXPECT_EQ(rpm->GetCursor().GetMode(), 1);
    EXPECT_NEAR(rpm->GetCursor().GetPosition(), 800.0 * 60.0, 1e-6);

    CursorAt(none, 800.0);
    double x = 0;
    double s = 0;
    // Unit 5 cannot be converted to Hz, so the window gives no position, and adoption is refused
    // in both directions.
    EXPECT_EQ(none->GetCursorInUnit(&x, &s, k220::UnitHz), 0);
    EXPECT_EQ(hz->AdoptCursor(&none->GetCursor(), none), 0);
    EXPECT_EQ(none->AdoptCursor(&hz->GetCursor(), hz), 0);
}

TEST_F(FRespWndTest, CommandsChangeTheirView) {
    GraphWnd_FResp* w = Make();
    GraphView* v = w->GetViewParams();
    struct Case {
        uint32_t id;
        std::function<bool()> holds;
    };
    // The cases run on one window in this order, each starting from what the one before left.
    // Phase type and view therefore move away from their first value before returning to it, and
    // the label command is sent twice to see it switch on and off.
    const std::vector<Case> cases = {
        {GraphWnd_FResp::ID_CURSOR_SINGLE, [&] { return w->GetCursor().GetMode() == 1; }},
        {GraphWnd_FResp::ID_CURSOR_NONE, [&] { return w->GetCursor().GetMode() == 0; }},
        {GraphWnd_FResp::ID_PHASE_180, [&] { return v->PhaseType == 2; }},
        {GraphWnd_FResp::ID_PHASE_AUTO, [&] { return v->PhaseType == 3; }},
        {GraphWnd_FResp::ID_PHASE_360, [&] { return v->PhaseType == 1; }},
        {GraphWnd_FResp::ID_VIEW_AMPL, [&] { return v->ViewType == 3 && PaneCount(w) == 1; }},
        {GraphWnd_FResp::ID_VIEW_AMPL_PHASE, [&] { return v->ViewType == 2 && PaneCount(w) == 2; }},
        {GraphWnd_FResp::ID_VIEW_AMPL_PHASE_COH, [&] { return v->ViewType == 1 && PaneCount(w) == 3; }},
        {GraphWnd_FResp::ID_LABEL_TOGGLE_DISPLAY, [&] { return v->DisplayUserLabel == 1; }},
        {GraphWnd_FResp::ID_LABEL_TOGGLE_DISPLAY, [&] { return v->DisplayUserLabel == 0; }},
        {IGraphWnd::ID_GRID_NONE, [&] { return v->Grid == 1; }},
        {IGraphWnd::ID_GRID_HORIZONTAL, [&] { return v->Grid == 2; }},
        {IGraphWnd::ID_GRID_COMPLETE, [&] { return v->Grid == 4; }},
    };
    // The conditions are evaluated after the command has settled, as the lambdas read the window
    // and view when called.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Command(w, c.id);
        EXPECT_TRUE(c.holds());
    }
}

// Reads the menu for a plain click, for a click with trend export enabled and a cursor set, and
// for clicks on two kinds of label.
TEST_F(FRespWndTest, ContextMenusByWhatWasClicked) {
    GraphWnd_FResp* w = Make();
    IGraph* pane = w->GetPane(0);
    const POINT p{50, 50};
    std::vector<std::string> full = ReadPopup([&] { w->OnContextMenu(0, p, pane, nullptr); });
    const std::vector<std::string> expected = {
        "Graph Type > Amplitude Phase Coherence [x]; Amplitude + Phase; Amplitude;",
        "Cursor > None [x]; Single;",
        "-",
        "Phase Type > <-180°, 180°>; <0°, 360°> [x]; <AUTO>;",
        "Zoom",
        "-",
        "Labels > Add Label; Delete All User; -; Display User;",
        "Grid > Complete; Horizontal; Vertical; None;",
        "-",
        "Export / Print > Copy to Clipboard; Save as Image; Print;",
        "-",
        "Position > Move to Back; Move to Front; Move Backward; Move Forward;",
        "Close",
    };
    // Both lists are indexed together below, so unequal lengths must end the test here.
    ASSERT_EQ(full.size(), expected.size());
    for (size_t i = 0; i < full.size(); ++i) {
        // The grid and z-order texts are the base's.
        if (i != 7 && i != 11) {
            EXPECT_EQ(full[i], expected[i]) << i;
        }
    }

    // With the setting on and a cursor standing, the two export entries and a separator are put
    // before the usual menu.
    g_UserGlobalSettings.DispExpTrnd = 1;
    CursorAt(w, 500.0);
    full = ReadPopup([&] { w->OnContextMenu(0, p, pane, nullptr); });
    ASSERT_GE(full.size(), 3u);
    EXPECT_EQ(full[0], "Export Trend");
    EXPECT_EQ(full[1], "Export APS");
    EXPECT_EQ(full[2], "-");

    // On a label: a user label can be edited and deleted, another label has no menu.
    CMovableLabel user;
    user.Setup(QStringLiteral("u"), QStringLiteral("u"), 1, 1, 1, 1, 1, CMovableLabel::kUserLabel, 1);
    EXPECT_EQ(ReadPopup([&] { w->OnContextMenu(0, p, pane, &user); }),
              (std::vector<std::string>{"Edit", "Delete"}));
    CMovableLabel placed;
    placed.Setup(QStringLiteral("p"), QStringLiteral("p"), 1, 1, 1, 1, 1, CMovableLabel::kPlacedLabel, 1);
    // ReadPopup cannot be used here, as it fails when no menu appears. This poll notes a menu only
    // if it has entries, and closes it so the call cannot hang.
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = !menu->actions().isEmpty();
            menu->close();
        }
    });
    poll.start(10);
    w->OnContextMenu(0, p, pane, &placed);
    EXPECT_FALSE(shown);
}

TEST_F(FRespWndTest, WithoutRecordsTheMenuIsCloseAndPosition) {
    CDataCell* empty = CreateNewDataCell(CDataCellFResp::kDataType, m_Db.get(), m_Point);
    empty->SetName(QStringLiteral("Empty"));
    m_Point->InsertChildSorted(empty);
    ASSERT_TRUE(m_Db->AddCell(empty));
    // Make opens whatever cell this id names, so the window now gets the empty one.
    m_Cell = empty->GetId();
    GraphWnd_FResp* w = Make();
    EXPECT_FALSE(w->HasData());
    const std::vector<std::string> menu = ReadPopup([&] {
        w->OnContextMenu(0, POINT{5, 5}, w->GetPane(0), nullptr);
    });
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0], "Close");
    // A search that may match only at position 0 tests how the text begins, since the entries
    // behind it are the base's.
    EXPECT_EQ(menu[1].rfind("Position >", 0), 0u);
}

// Follows user labels from the question that precedes them to their removal, checking the stored
// texts after each step.
TEST_F(FRespWndTest, LabelsAreAskedForAddedEditedAndDeletedInTheFile) {
    GraphWnd_FResp* w = Make();
    CGraphSpec* pane = w->GetPane(0);
    // Labels belong to a record, so this id is used for all later reads from the file.
    const int32_t record = ActiveRecordId(w);
    const double x = 1000.0;
    // Rounding to a whole pixel means the clicked frequency need not be exactly 1000 Hz; the
    // expected text is therefore worked out from the pixel further down.
    const POINT at{int(std::lround(pane->GetXTransform()->Transform(x))), pane->height() / 2};

    // Labels hidden: the question comes first; Cancel adds nothing.
    modaltest::BoxSeen seen;
    // The answer has to be arranged before the double click, which does not return while the box
    // is open.
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Cancel);
    w->OnPainterDoubleClick(0, at, pane, nullptr);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, g_strLabel.Msg_UsrLblNoDisp_DispAndAdd);
    EXPECT_FALSE(w->AreUserLabelsShown());

    // OK shows them and opens the label dialog with the proposed text.
    QString proposed;
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Ok);
    // Two modal windows follow each other here. This driver passes over the question box and waits
    // for the dialog with the label's text.
    WhenModalThat(IsLabelDialog, [&](QWidget* modal) {
        proposed = Item<CEnterSendEdit>(modal, 1458)->toPlainText();
        ClickButton(modal, 1459);
    });
    w->OnPainterDoubleClick(0, at, pane, nullptr);
    Idle(w);
    EXPECT_TRUE(w->AreUserLabelsShown());
    // The clicked point's x, the line's value there.
    double px = 0;
    double py = 0;
    ASSERT_TRUE(pane->PixelToValue(&at, &px, &py));
    // The label belongs to the line, so its y is the line's value at the clicked x and not the
    // height of the click.
    const double y = w->GetLine(0)->GetValueAt(px);
    EXPECT_EQ(proposed, FormatValueText(px, 3) + " Hz; \n" + FormatValueText(y, 3) + " " +
                            w->GetLine(0)->GetYAxisText());
    EXPECT_EQ(StoredLabels(record).size(), 1u);

    // Add to Cursor: three labels in view 1, nothing in view 3.
    CursorAt(w, 500.0);
    Command(w, GraphWnd_FResp::ID_LABEL_ADD_AT_CURSOR);
    // One label from the double click and three from the cursor, one for each pane.
    EXPECT_EQ(StoredLabels(record).size(), 4u);
    Command(w, GraphWnd_FResp::ID_VIEW_AMPL);
    // In view 3 adding at the cursor reports 0 labels, so the view is switched back before the
    // editing below.
    EXPECT_EQ(w->AddLabelsAtCursor(), 0);
    Command(w, GraphWnd_FResp::ID_VIEW_AMPL_PHASE_COH);

    // Edit and delete the amplitude line's first label through the menu's commands.
    CGraphSpec* amplitude = w->GetPane(0);
    std::vector<CMovableLabel*>* list = w->GetLine(0)->GetLabelList();
    ASSERT_TRUE(list && !list->empty());
    CMovableLabel* label = list->front();
    // Opening the menu on the label is what tells the window which label the next command means;
    // the popup itself is closed without a choice.
    ReadPopup([&] { w->OnContextMenu(0, at, amplitude, label); });
    WhenModalThat(IsLabelDialog, [](QWidget* modal) {
        Item<CEnterSendEdit>(modal, 1458)->setPlainText(QStringLiteral("edited"));
        ClickButton(modal, 1459);
    });
    Command(w, GraphWnd_FResp::ID_LABEL_EDIT);
    std::vector<QString> stored = StoredLabels(record);
    EXPECT_NE(std::find(stored.begin(), stored.end(), QStringLiteral("edited")), stored.end());
    const size_t before = stored.size();
    // The label is fetched from the list again, because the edit may have rebuilt the labels and
    // left the earlier pointer invalid.
    ReadPopup([&] { w->OnContextMenu(0, at, amplitude, w->GetLine(0)->GetLabelList()->front()); });
    Command(w, GraphWnd_FResp::ID_LABEL_DELETE);
    EXPECT_EQ(StoredLabels(record).size(), before - 1);

    // Delete all: read back after reopening.
    Command(w, GraphWnd_FResp::ID_LABEL_DELETE_ALL);
    // The window is gone after this, so only the file is asked.
    Reopen();
    EXPECT_TRUE(StoredLabels(record).empty());
}

// An update that rebuilds the labels while the edit dialog is open (an auto-refresh, say) frees
// the clicked label: the edited text goes to the label at the clicked place, found again, and the
// other labels keep theirs.
TEST_F(FRespWndTest, ALabelRebuiltWhileItsDialogIsOpenGetsTheEditedText) {
    GraphWnd_FResp* w = Make();
    const int32_t record = ActiveRecordId(w);
    // Labels must be shown, or the line's list would have none to click on.
    w->SetShowMarks(true);
    Idle(w);
    // Two cursor positions give the amplitude line two labels, so there is another one that could
    // wrongly receive the text.
    for (double x : {500.0, 1500.0}) {
        CursorAt(w, x);
        Command(w, GraphWnd_FResp::ID_LABEL_ADD_AT_CURSOR);
    }
    // The labels as the file gives them back.
    w->RequestUpdate(2);
    Idle(w);
    CGraphSpec* amplitude = w->GetPane(0);
    std::vector<CMovableLabel*>* list = w->GetLine(0)->GetLabelList();
    ASSERT_TRUE(list && list->size() >= 2u);
    CMovableLabel* label = list->front();
    ASSERT_EQ(label->m_LabelType, CMovableLabel::kUserLabel);
    // Position and texts are copied now, because the update inside the dialog frees the labels
    // they come from.
    const double clickedX = label->m_LinkX;
    std::vector<QString> others;
    for (size_t i = 1; i < list->size(); ++i)
        others.push_back((*list)[i]->m_Text);
    const POINT at{int(std::lround(amplitude->GetXTransform()->Transform(clickedX))), amplitude->height() / 2};
    ReadPopup([&] { w->OnContextMenu(0, at, amplitude, label); });
    bool opened = false;
    // While the dialog is open, the labels are reloaded and the worker is waited for; only then is
    // the text entered and accepted, so the window must cope with its clicked label being gone.
    WhenModalThat(IsLabelDialog, [&](QWidget* modal) {
        opened = true;
        w->RequestUpdate(2);
        w->WaitUntilIdle();
        Item<CEnterSendEdit>(modal, 1458)->setPlainText(QStringLiteral("edited"));
        ClickButton(modal, 1459);
    });
    Command(w, GraphWnd_FResp::ID_LABEL_EDIT);
    Idle(w);
    ASSERT_TRUE(opened);
    // The list and its labels are fetched anew, since the old pointers refer to freed objects.
    list = w->GetLine(0)->GetLabelList();
    ASSERT_TRUE(list && list->size() == others.size() + 1);
    EXPECT_EQ(list->front()->m_Text, QStringLiteral("edited"));
    EXPECT_DOUBLE_EQ(list->front()->m_LinkX, clickedX);
    for (size_t i = 1; i < list->size(); ++i)
        EXPECT_EQ((*list)[i]->m_Text, others[i - 1]) << i;
    const std::vector<QString> stored = StoredLabels(record);
    // Exactly one match in the file: the text was neither lost nor given to a second label.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), QStringLiteral("edited")), 1);
}

// Prints a two-pane view at double size, then saves the view and reads it back from the reopened
// file.
TEST_F(FRespWndTest, PaintToStretchesTheViewAndSaveViewStoresItInTheCell) {
    GraphWnd_FResp* w = Make([](GraphView& v) { v.ViewType = 2; });
    CursorAt(w, 1200.0);
    QImage target(w->width() * 2, w->height() * 2, QImage::Format_RGB32);
    target.fill(Qt::black);
    QString caption;
    {
        // The inner block ends the painter before the target's pixels are read.
        QPainter painter(&target);
        Dc dc(painter);
        EXPECT_FALSE(w->PaintTo(&dc, RECT{0, 0, target.width(), target.height()}, RECT{}, caption, 1));
    }
    QString title, time;
    w->GetTitleTexts(&title, &time);
    // The title is the path through the tree down to the cell, joined by backslashes; the caption
    // adds four spaces and the time.
    EXPECT_EQ(title, QStringLiteral("graphs\\Pump\\P1\\Pump 1"));
    EXPECT_EQ(caption, title + QStringLiteral("    ") + time);
    // The background fills what the panes leave, and the cursor's colour is in the picture.
    EXPECT_EQ(target.pixelColor(target.width() - 2, target.height() - 2), ColorFromRef(overlay_test::kWhite));
    bool cursorSeen = false;
    // Every second row is enough, because the cursor is a vertical line and the picture is
    // stretched to twice its height.
    for (int y = 0; y < target.height() && !cursorSeen; y += 2)
        for (int x = 0; x < target.width() && !cursorSeen; ++x)
            cursorSeen = target.pixelColor(x, y) == ColorFromRef(kGraphWndFRespCursor);
    EXPECT_TRUE(cursorSeen);
    Idle(w);

    ASSERT_EQ(w->SaveViewToCell(), 1);
    Reopen();
    // The cell is looked up again, so its view can only come from the file.
    CDataCell* cell = m_Db->FindCell(m_Cell);
    ASSERT_TRUE(cell && cell->GetGraphView());
    EXPECT_EQ(cell->GetGraphView()->ViewType, 2);
}

// Reads the titles of the zoom dialog's pages in each view; the frequency page comes last.
TEST_F(FRespWndTest, ZoomPagesFollowTheView) {
    struct Case {
        int view;
        std::vector<QString> pages;
    };
    const std::vector<Case> cases = {
        {1, {g_strCommon.Ampl, g_strCommon.Phase, g_strCommon.Coherence, g_strCommon.Freq}},
        {2, {g_strCommon.Ampl, g_strCommon.Phase, g_strCommon.Freq}},
        {3, {g_strCommon.Ampl, g_strCommon.Freq}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        GraphWnd_FResp* w = Make([&](GraphView& v) { v.ViewType = c.view; });
        std::vector<QString> titles;
        modaltest::WhenModal([&](QWidget* modal) {
            // Pages are named by number from zoomPage0 on, so the first missing number ends the
            // list.
            for (int i = 0;; ++i) {
                auto* page = dynamic_cast<IZoomScale*>(
                    modal->findChild<QWidget*>(QStringLiteral("zoomPage%1").arg(i)));
                if (!page)
                    break;
                titles.push_back(page->GetTitle());
            }
            // Closing by "reject" leaves the scales alone and lets the command return.
            QMetaObject::invokeMethod(modal, "reject");
        });
        Command(w, GraphWnd_FResp::ID_ZOOM);
        EXPECT_EQ(titles, c.pages);
        w->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page->page->windows.clear();
    }
}

// ======== Exports ========

TEST_F(FRespWndTest, ProposedTrendFileName) {
    platform::SetLocalTimeSource(&FixedClock);
    // Blanks become underscores, and the frequency is cut to whole Hz, not rounded: 2345.6 gives
    // "2,345".
    EXPECT_EQ(GraphWnd_FResp::ProposeTrendFileName(QStringLiteral("Pump 1"), GetLocalTimeMs(), 2345.6),
              QStringLiteral("Pump_1_18_11_2024_2,345Hz"));
}

// Exports the values at the cursor through the real file dialog and compares the file byte for
// byte.
TEST_F(FRespWndTest, TrendCsvLinesAndTheFolderWindow) {
    platform::SetLocalTimeSource(&FixedClock);
    // A record whose lines end below the cursor's line gives no line.
    Store(m_Db->FindCell(m_Cell), At(30.0), MakeLines(5, 7), k220::UnitNewton);
    Reopen();
    GraphWnd_FResp* w = Make();
    CursorAt(w, 2345.6);
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("trend.csv"));
    QString proposed;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        proposed = name->text();
        dialog->setDirectory(dir.path());
        // Typed without an ending; the file is still expected as trend.csv.
        name->setText(QStringLiteral("trend"));
        // QFileDialog's accept() is protected, so it is called through the base class, where it is
        // public.
        static_cast<QDialog*>(dialog)->accept();
    });
    // Must exist before the export, so that the call that shows the file's folder is recorded.
    testsupport::RecordingShellLauncher shell;
    ASSERT_TRUE(w->ExportTrendCsv());
    EXPECT_EQ(proposed, QStringLiteral("Pump_1_18_11_2024_2,345Hz"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Line 23 (2300 Hz) of each of the three full records: amplitude (k + 1) x 24, phase 115.
    QByteArray expected = "Date/Time;Amplitude;Phase;Coherence;\r\n";
    // In the vector's order: "OrderType" 2 puts the newest first.
    for (int k = 2; k >= 0; --k)
        expected +=
            (FormatMsTime(At(60.0 * k), true) + ";" + FormatValueText(24.0 * (k + 1), 3) + ";115;0.5;\r\n")
                .toLatin1();
    EXPECT_EQ(bytes.toStdString(), expected.toStdString());
    ASSERT_FALSE(shell.calls.empty());
    EXPECT_TRUE(shell.calls.back().arguments.join(' ').contains(QStringLiteral("trend.csv")));
}

// Lets the write run into a size limit, once with no file of that name and once with an older one
// that has to survive.
TEST_F(FRespWndTest, TrendCsvThatCannotBeWrittenLeavesNoFileAndFails) {
    GraphWnd_FResp* w = Make();
    CursorAt(w, 1000.0);
    testsupport::TempFolder dir;
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        const QString path = dir.file(QStringLiteral("full.csv"));
        QFile::remove(path);
        if (existing) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        modaltest::WhenModal([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // Without this option the existing file would bring up a second question that
                // nobody answers.
                dialog->setOption(QFileDialog::DontConfirmOverwrite);
                dialog->setDirectory(dir.path());
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(QStringLiteral("full"));
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        testsupport::RecordingShellLauncher shell;
        bool result = true;
        {
            // The heading line takes 38 bytes, so with a limit of 40 the write breaks off in the
            // first record's line. The block lifts the limit before the checks read and list
            // files.
            testsupport::ScopedFileSizeLimit limit(40);
            result = w->ExportTrendCsv();
        }
        EXPECT_FALSE(result);
        // After a failure no folder window may be opened.
        EXPECT_TRUE(shell.calls.empty());
        QFile f(path);
        if (existing) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("kept"));
        } else {
            EXPECT_FALSE(f.exists());
        }
        // Counting the files also catches a half-written one left under another name.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), existing ? 1 : 0);
    }
}

// Checks the cursor's conversion from RPM, then cancels the export to a cell, repeats it with a
// new name and reads the cell back from the file.
TEST_F(FRespWndTest, ApsCellHoldsAmplitudeAndPhaseAfterReopening) {
    // In RPM the cursor at 60,000 stands at 1000 Hz, the same line.
    {
        GraphWnd_FResp* rpm = Make([](GraphView& v) { v.AxeXUnit = 2; });
        CursorAt(rpm, 60000.0);
        double hz = 0;
        ASSERT_TRUE(rpm->GetCursorFrequencyHz(hz));
        EXPECT_NEAR(hz, 1000.0, 1e-9);
        std::vector<FRespValuesAtX> at;
        rpm->GetBuffer()->GetValuesAtX(rpm->GetCursor().GetPosition(), &at);
        ASSERT_EQ(at.size(), 3u);
        EXPECT_NEAR(at.front().Amplitude, 33.0, 1e-4);
        rpm->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page->page->windows.clear();
    }
    GraphWnd_FResp* w = Make();
    CursorAt(w, 1000.0);
    // Cancel creates nothing.
    modaltest::WhenModal([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    EXPECT_FALSE(w->ExportToApsCell());
    // Counted after the cancelled export, so the later difference of one belongs to the accepted
    // export alone.
    const size_t before = m_Point->GetChildCount();
    QString proposed;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* edit = Item<QLineEdit>(modal, 1384);
        proposed = edit->text();
        edit->setText(QStringLiteral("APS at 1 kHz"));
        ClickButton(modal, IDOK);
    });
    // Clearing the log makes the order of events below refer to this export only.
    m_Page->host.log->Clear();
    ASSERT_TRUE(w->ExportToApsCell());
    EXPECT_EQ(proposed, QStringLiteral("APS 1,000 Hz -> Pump 1"));
    // The new cell joins the database window's tree, which is repainted once the values are in.
    ASSERT_EQ(m_Page->host.attachedItems.size(), 1u);
    EXPECT_NE(dynamic_cast<CDataCellAPS*>(m_Page->host.attachedItems.front()), nullptr);
    // The repaint must follow the attaching, or the tree would be drawn without the finished cell.
    EXPECT_GT(m_Page->host.log->IndexOf("InvalidateTree"), m_Page->host.log->IndexOf("AttachNewTreeItem"));
    EXPECT_EQ(m_Point->GetChildCount(), before + 1);
    Reopen();
    CDataCellAPS* aps = nullptr;
    for (size_t i = 0; i < m_Point->GetChildCount(); ++i)
        if (auto* c = dynamic_cast<CDataCellAPS*>(m_Point->GetChild(i)))
            aps = c;
    ASSERT_NE(aps, nullptr);
    EXPECT_EQ(aps->GetName(), QStringLiteral("APS at 1 kHz"));
    EXPECT_EQ(aps->GetToRoute(), 2);
    EXPECT_TRUE(k220::UnitsEqual(aps->GetUnit(), k220::UnitMPerS2));
    std::vector<MeasValue> values;
    ASSERT_TRUE(aps->GetStaticValues(values, 0));
    ASSERT_EQ(values.size(), 3u);
    // The cell holds its values oldest first: 11, 22 and 33 with phase 5 x 10 = 50, each at the
    // time of its record.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(values[size_t(k)].valueType, 2);
        EXPECT_NEAR(values[size_t(k)].value1, 11.0 * (k + 1), 1e-4);
        EXPECT_NEAR(values[size_t(k)].value2, 50.0, 1e-4);
        EXPECT_EQ(values[size_t(k)].time, MsToFileTime(At(60.0 * k)));
    }
}

// With the cursor past the last line of all records, the file export has nothing to write and the
// cell export has no values to store.
TEST_F(FRespWndTest, CursorBeyondEveryRecord) {
    GraphWnd_FResp* w = Make();
    CursorAt(w, 1000.0);
    // Set without an update; 1,000,000 Hz is far beyond the last line at 2900 Hz.
    w->GetCursor().SetPosition(1e6, false);
    // No dialog, no file, success.
    bool dialogShown = false;
    // Held in a QPointer, which turns null if the timer has deleted itself after firing. If it has
    // not, it must be deleted below, or it would cancel the next export's dialog.
    QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
        dialogShown = true;
        QMetaObject::invokeMethod(modal, "reject");
    });
    EXPECT_TRUE(w->ExportTrendCsv());
    QApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    delete poll.data();
    // The cell export still makes its cell, empty.
    modaltest::WhenModal([](QWidget* modal) { ClickButton(modal, IDOK); });
    m_Page->host.log->Clear();
    ASSERT_TRUE(w->ExportToApsCell());
    EXPECT_EQ(m_Page->host.attachedItems.size(), 1u);
    // No values were stored, so the repaint that follows stored values does not take place.
    EXPECT_EQ(m_Page->host.log->Count("InvalidateTree"), 0u);
    Reopen();
    int apsCells = 0;
    for (size_t i = 0; i < m_Point->GetChildCount(); ++i)
        if (auto* c = dynamic_cast<CDataCellAPS*>(m_Point->GetChild(i))) {
            ++apsCells;
            std::vector<MeasValue> values;
            c->GetStaticValues(values, 0);
            EXPECT_TRUE(values.empty());
        }
    // Exactly one cell exists, and the loop has checked that it holds no values.
    EXPECT_EQ(apsCells, 1);
}

// A file that refuses the values: the export says it failed, and its cell stays in the tree,
// empty.
TEST_F(FRespWndTest, ApsCellWhoseValuesAreRefusedIsToldAsFailed) {
    GraphWnd_FResp* w = Make();
    CursorAt(w, 1000.0);
    // Switched on after the window has loaded, so only the storing of the exported values is
    // affected.
    ASSERT_TRUE(RefuseStoredValues());
    modaltest::WhenModal([](QWidget* modal) { ClickButton(modal, IDOK); });
    m_Page->host.log->Clear();
    // The call fails although the cell was made: it is attached and the tree is repainted all the
    // same.
    EXPECT_FALSE(w->ExportToApsCell());
    ASSERT_EQ(m_Page->host.attachedItems.size(), 1u);
    EXPECT_GE(m_Page->host.log->IndexOf("InvalidateTree"), 0);
    // Lifted before the file is closed and opened again.
    AllowStoredValues();
    Reopen();
    // The name was accepted as proposed, so the empty cell left in the file is found under it.
    EXPECT_EQ(EmptyCellsUnder<CDataCellAPS>(m_Point), std::vector<std::string>{"APS 1,000 Hz -> Pump 1"});
}

} // namespace
