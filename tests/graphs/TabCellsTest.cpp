#include "graphs/tabs/TabCellsLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace tab_cells;

// One cell dropped on a 1000-pixel page: from the left edge in the first quarter, from the
// point after it, and 300 wide against the right edge near it.
TEST(TabCellsLayout, DropOfOneCellTakesTheRestOfTheRowWithMinimumSizes) {
    const RECT content{0, 0, 1000, 3000};
    struct Case {
        int x;
        int left;
        int right;
    };
    for (const Case c : {Case{50, 0, 1000}, Case{400, 400, 1000}, Case{900, 700, 1000}}) {
        const RECT r = DropWindowRect(content, 1, {c.x, 100}, true);
        EXPECT_EQ(r.left, c.left) << "x " << c.x;
        EXPECT_EQ(r.right, c.right) << "x " << c.x;
        // A fifth of a paper page (600) keeps its height over the minimum.
        EXPECT_EQ(r.top, 100);
        EXPECT_EQ(r.bottom, 700);
    }
    // Near the bottom the window moves up to keep 280; without minimums it stays small.
    const RECT low = DropWindowRect({0, 0, 1000, 500}, 1, {900, 450}, true);
    EXPECT_EQ(low, (RECT{700, 220, 1000, 500}));
    const RECT bare = DropWindowRect({0, 0, 1000, 500}, 1, {900, 450}, false);
    EXPECT_EQ(bare, (RECT{900, 450, 1000, 500}));
    // A content area narrower than the minimum keeps the window inside on the left.
    const RECT narrow = DropWindowRect({0, 0, 200, 1000}, 1, {150, 0}, true);
    EXPECT_EQ(narrow.left, 0);
}

TEST(TabCellsLayout, DropOfSeveralCellsFillsTwoColumns) {
    const std::vector<RECT> grid = DropGridRects({0, 0, 1000, 1000}, 25);
    ASSERT_EQ(grid.size(), 25u);
    EXPECT_EQ(grid[0], (RECT{0, 0, 500, 76}));
    EXPECT_EQ(grid[1], (RECT{500, 0, 1000, 76}));
    // Thirteen rows, the last one alone, full width, to the bottom.
    EXPECT_EQ(grid[24], (RECT{0, 912, 1000, 1000}));
    EXPECT_TRUE(DropGridRects({0, 0, 0, 1000}, 3).empty());
}

TEST(TabCellsLayout, PreviewScrollsWhenRowsWouldBeLowerThan130) {
    int range = -1;
    std::vector<RECT> rects = PreviewRects(800, 600, 3, &range);
    EXPECT_EQ(range, 0);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (RECT{0, 0, 400, 300}));
    EXPECT_EQ(rects[1], (RECT{400, 0, 800, 300}));
    EXPECT_EQ(rects[2], (RECT{0, 300, 800, 600}));
    rects = PreviewRects(800, 200, 3, &range);
    EXPECT_EQ(range, 260);
    EXPECT_EQ(rects[0], (RECT{0, 0, 400, 130}));
    EXPECT_EQ(rects[2], (RECT{0, 130, 800, 260}));
    rects = PreviewRects(800, 600, 2, &range);
    EXPECT_EQ(rects[1], (RECT{0, 300, 800, 600}));
    EXPECT_EQ(PreviewRects(800, 600, 1, &range)[0], (RECT{0, 0, 800, 600}));
}

} // namespace

#include "TabCellsSupport.h"
#include "controls/DragFormats.h"
#include "graphs/base/GraphWndHelpers.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTabBar>

#include <set>

namespace {

using namespace tabcells_test;

// Thirty spectrum cells under a machine of their own, each with data.
CBranch* MachineOfThirty() {
    static CBranch* machine = nullptr;
    if (machine)
        return machine;
    I_Db* db = PaneDatabase::Get().Db();
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    machine = new CBranch(db, root, BRANCH_MACHINE);
    machine->SetName(QStringLiteral("Thirty"));
    EXPECT_TRUE(db->StoreBranch(machine));
    root->InsertChildSorted(machine);
    auto* point = new CBranch(db, machine, BRANCH_POINT_1D);
    point->SetName(QStringLiteral("P"));
    EXPECT_TRUE(db->StoreBranch(point));
    machine->InsertChildSorted(point);
    for (int i = 0; i < 30; ++i) {
        CDataCell* cell = CreateNewDataCell(kSpectrumType, db, point);
        cell->SetName(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
        point->InsertChildSorted(cell);
        EXPECT_TRUE(db->AddCell(cell));
        cell->SetHasData(true);
    }
    return machine;
}

QByteArray TreePayload(const std::vector<std::pair<uint8_t, int32_t>>& items) {
    TreeLBPayload payload;
    for (const auto& [kind, id] : items)
        payload.items.push_back({kind, id});
    return EncodeTreeLB(payload);
}

QByteArray CellPayload(CDataCell* cell) {
    return TreePayload({{1, cell->GetId()}});
}

// The sqlite3 tool's answer to the statement on the file.
QString TabCellsSqliteTool(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

std::vector<int> Pauses;
void RecordPause(int ms) {
    Pauses.push_back(ms);
}

class CellsOnPageTest : public PageTest {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            RegisterDragFormats();
            registered = true;
        }
        PageTest::SetUp();
        SetGraphRefreshSleep(&RecordPause);
        Pauses.clear();
        // The content area 1000 wide.
        ASSERT_EQ(page->width(), 1000);
    }
    void TearDown() override {
        SetGraphRefreshSleep(nullptr);
        PageTest::TearDown();
    }
    // A drag over the page and its drop at the point, through the page's drop target.
    bool DragAndDrop(QWidget* target, const QString& format, const QByteArray& payload, QPoint at,
                     Qt::KeyboardModifiers keys = Qt::NoModifier, bool foreign = false) {
        QMimeData data;
        EXPECT_TRUE(SetDragPayload(data, format, payload));
        if (foreign) {
            const QString mime = data.formats().front();
            QByteArray bytes = data.data(mime);
            bytes[0] = char(bytes[0] ^ 0x5A);
            data.setData(mime, bytes);
        }
        QDragEnterEvent enter(at, Qt::LinkAction | Qt::CopyAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::LinkAction | Qt::CopyAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(target, &move);
        lastMoveAccepted = move.isAccepted();
        QDropEvent drop(QPointF(at), Qt::LinkAction | Qt::CopyAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    bool lastMoveAccepted = false;
};

// One cell at x 50, 400 and 900 on a 1000-wide page, through a real drag and drop.
TEST_F(CellsOnPageTest, OneDroppedCellStartsAtTheEdgeOrThePointWithMinimumWidth) {
    struct Case {
        int x;
        int left;
        int width;
    };
    for (const Case c : {Case{50, 0, 1000}, Case{400, 400, 600}, Case{900, 700, 300}}) {
        ASSERT_TRUE(DragAndDrop(page, QStringLiteral("TreeLB"), CellPayload(CellOfType(7)), {c.x, 20}));
        EXPECT_TRUE(lastMoveAccepted);
        IGraphWnd* w = Graphs().back();
        EXPECT_EQ(w->geometry().left(), c.left) << "x " << c.x;
        EXPECT_EQ(w->geometry().width(), c.width) << "x " << c.x;
        EXPECT_EQ(w->geometry().top(), 20);
        EXPECT_GE(w->geometry().height(), 280);
        EXPECT_GE(WindowLog().IndexOf("w start"), 0);
        EXPECT_TRUE(w->HasFocus() || !QApplication::focusWidget());
    }
    EXPECT_EQ(Graphs().size(), 3u);
}

TEST_F(CellsOnPageTest, BranchOfThirtyCellsGivesTwentyFiveWindowsInThirteenRows) {
    ASSERT_TRUE(
        page->OnDrop(QStringLiteral("TreeLB"), TreePayload({{0, MachineOfThirty()->GetId()}}), 0, {10, 10}));
    const std::vector<IGraphWnd*> graphs = Graphs();
    ASSERT_EQ(graphs.size(), 25u);
    std::set<int> tops;
    for (IGraphWnd* w : graphs)
        tops.insert(w->geometry().top());
    EXPECT_EQ(tops.size(), 13u);
    // The last one alone over the full width, reaching the bottom.
    EXPECT_EQ(graphs.back()->geometry().width(), page->width());
    EXPECT_EQ(graphs.back()->geometry().bottom() + 1, page->height());
    // Started in order with one pause after the first.
    EXPECT_EQ(Pauses, std::vector<int>{100});
    EXPECT_EQ(graphs.front()->params->Cells[0]->DCName, QStringLiteral("S00"));
}

TEST_F(CellsOnPageTest, CtrlGivesOneWindowOfAllCellsWithoutMinimumSizes) {
    g_UserGlobalSettings.ViewTypeMulti = 5;
    ASSERT_TRUE(DragAndDrop(page, QStringLiteral("TreeLB"),
                            TreePayload({{1, CellOfType(7)->GetId()}, {1, CellOfType(9)->GetId()}}),
                            {900, 300}, Qt::ControlModifier));
    ASSERT_EQ(Graphs().size(), 1u);
    IGraphWnd* w = Graphs().front();
    EXPECT_EQ(w->params->Cells.GetCount(), 2);
    EXPECT_EQ(w->params->ViewParams->ViewType, 5);
    EXPECT_EQ(w->geometry().left(), 900);
    // Narrower than a drop's 300: only the window's own smallest width holds.
    EXPECT_EQ(w->geometry().width(), IGraphWnd::kMinTrackWidth);
    EXPECT_LT(w->geometry().height(), 280);
}

TEST_F(CellsOnPageTest, DropOnPlusMakesANewPlotPageWithTheCells) {
    CTab* plus = Ctrl()->GetPlusTab();
    const std::vector<QString> before = Titles();
    ASSERT_TRUE(plus->OnDrop(QStringLiteral("TreeLB"), CellPayload(CellOfType(9)), 0, {10, 10}));
    CTab* made = Ctrl()->GetActiveTab();
    ASSERT_NE(made, plus);
    EXPECT_TRUE(made->GetTitle().startsWith(QStringLiteral("Plot_")));
    EXPECT_EQ(std::count(before.begin(), before.end(), made->GetTitle()), 0);
    ASSERT_EQ(Graphs(made).size(), 1u);
    EXPECT_EQ(KindOf(Graphs(made).front()), C::GraphWnd_Time);
    EXPECT_TRUE(Graphs(plus).empty());
}

// The "+" page is never shown, so a cell reaches it by its label on the bar: the drop makes a
// new page with the cell's window; the other labels take no drop.
TEST_F(CellsOnPageTest, DropOnThePlusLabelMakesANewPlotPageWithTheCell) {
    host->show();
    QTabBar* bar = Ctrl()->GetTabBar();
    const int plusIndex = Ctrl()->GetPlusTabIndex();
    ASSERT_GE(plusIndex, 0);
    const std::vector<QString> before = Titles();
    const QPoint other = bar->tabRect(Ctrl()->GetPageIndex(page)).center();
    EXPECT_FALSE(DragAndDrop(bar, QStringLiteral("TreeLB"), CellPayload(CellOfType(9)), other));
    EXPECT_FALSE(lastMoveAccepted);
    EXPECT_EQ(Titles(), before);

    ASSERT_TRUE(DragAndDrop(bar, QStringLiteral("TreeLB"), CellPayload(CellOfType(9)),
                            bar->tabRect(plusIndex).center()));
    EXPECT_TRUE(lastMoveAccepted);
    CTab* made = Ctrl()->GetActiveTab();
    ASSERT_NE(made, Ctrl()->GetPlusTab());
    ASSERT_NE(made, page);
    EXPECT_EQ(Titles().size(), before.size() + 1);
    EXPECT_TRUE(made->GetTitle().startsWith(QStringLiteral("Plot_")));
    ASSERT_EQ(Graphs(made).size(), 1u);
    // Placed from the empty page's top-left, not below it where the label was.
    EXPECT_EQ(Graphs(made).front()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(Graphs(made).front()->isVisible());
    EXPECT_TRUE(Graphs(Ctrl()->GetPlusTab()).empty());
    const QImage shot = host->grab().toImage();
    SaveArtefact(shot, QStringLiteral("tab-drop-on-plus-label.png"));
    // The window's caption shows at the page's top, the bare page below the window.
    const QRect w = Graphs(made).front()->geometry();
    EXPECT_NE(shot.pixel(w.center().x(), w.top() + 8), shot.pixel(w.center().x(), w.bottom() + 40));
}

TEST_F(CellsOnPageTest, DataListDropSetsTheCursorToTheRecordsTime) {
    DataListPayload payload;
    payload.cellId = CellOfType(7)->GetId();
    payload.time = 12345;
    EXPECT_EQ(page->OnDragOver(QStringLiteral("DATALIST"), EncodeDataList(payload), 0, {}), DROPEFFECT_LINK);
    ASSERT_TRUE(DragAndDrop(page, QStringLiteral("DATALIST"), EncodeDataList(payload), {400, 10}));
    ASSERT_EQ(Graphs().size(), 1u);
    EXPECT_LT(WindowLog().IndexOf("w cursor 12345"), WindowLog().IndexOf("w start"));
    EXPECT_GE(WindowLog().IndexOf("w cursor 12345"), 0);
}

TEST_F(CellsOnPageTest, RefusedDrops) {
    // The current-values page refuses every format.
    Ctrl()->ShowCurrentPage();
    CTab* current = Ctrl()->GetCurrentTab();
    ASSERT_NE(current, nullptr);
    DataListPayload record;
    record.cellId = CellOfType(7)->GetId();
    EXPECT_EQ(current->OnDragOver(QStringLiteral("TreeLB"), CellPayload(CellOfType(7)), 0, {}),
              DROPEFFECT_NONE);
    EXPECT_EQ(current->OnDragOver(QStringLiteral("DATALIST"), EncodeDataList(record), 0, {}),
              DROPEFFECT_NONE);
    EXPECT_FALSE(current->OnDrop(QStringLiteral("TreeLB"), CellPayload(CellOfType(7)), 0, {10, 10}));
    EXPECT_FALSE(current->OnDrop(QStringLiteral("DATALIST"), EncodeDataList(record), 0, {10, 10}));
    EXPECT_TRUE(Graphs(current).empty());
    // Branches only are refused over the page, though a drop expands them.
    EXPECT_EQ(
        page->OnDragOver(QStringLiteral("TreeLB"), TreePayload({{0, MachineOfThirty()->GetId()}}), 0, {}),
        DROPEFFECT_NONE);
    // Another process's payload, an id the database lacks, a branch without cells, no items.
    EXPECT_FALSE(DragAndDrop(page, QStringLiteral("TreeLB"), CellPayload(CellOfType(7)), {10, 10}, {}, true));
    EXPECT_FALSE(page->OnDrop(QStringLiteral("TreeLB"), TreePayload({{1, 987654}}), 0, {10, 10}));
    EXPECT_FALSE(page->OnDrop(QStringLiteral("TreeLB"), TreePayload({}), 0, {10, 10}));
    // A cell without a window class: handled, nothing made.
    EXPECT_TRUE(page->OnDrop(QStringLiteral("TreeLB"), CellPayload(CellOfType(21)), 0, {10, 10}));
    EXPECT_TRUE(Graphs().empty());
}

TEST_F(CellsOnPageTest, ShowCellsPlacesRowsAndScrollsBelow130) {
    const std::vector<CDataCell*> three = {CellOfType(7), CellOfType(9), CellOfType(1)};
    // The control sizes its pages to its page area, so the control is sized around it.
    const auto pageArea = [&](int w, int h) {
        Ctrl()->resize(w, Ctrl()->height() - Ctrl()->GetPageArea().height() + h);
        QApplication::processEvents();
        ASSERT_EQ(page->size(), QSize(w, h));
    };
    pageArea(600, 600);
    std::vector<IGraphWnd*> made;
    page->ShowCells(three, &made);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->geometry(), QRect(0, 0, 300, 300));
    EXPECT_EQ(made[1]->geometry(), QRect(300, 0, 300, 300));
    EXPECT_EQ(made[2]->geometry(), QRect(0, 300, 600, 300));
    EXPECT_EQ(KindOf(made[1]), C::GraphWnd_Time);
    page->RemoveAllWindows();

    pageArea(600, 200);
    made.clear();
    page->ShowCells(three, &made);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->geometry().height(), 130);
    EXPECT_EQ(made[2]->geometry(), QRect(0, 130, 600, 130));
    EXPECT_EQ(page->GetVertScroll().maximum, 260);
    EXPECT_EQ(page->GetVertScroll().page, 200);
    EXPECT_EQ(page->GetVertScroll().position, 0);
}

TEST_F(CellsOnPageTest, ActualValuesReplaceThePageOnlyForOtherCells) {
    const std::vector<CDataCell*> cells = {CellOfType(1), CellOfType(3)};
    std::vector<IGraphWnd*> made;
    page->ShowActualValues(cells, &made);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(KindOf(made[0]), C::GraphWnd_Static_Actual);
    std::vector<IGraphWnd*> again;
    page->ShowActualValues(cells, &again);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(Graphs(), made);
    page->ShowActualValues({CellOfType(4)}, &again);
    ASSERT_EQ(Graphs().size(), 1u);
    EXPECT_EQ(Graphs().front()->params->Cells[0]->DataCellId, CellOfType(4)->GetId());
}

// The view of a removed cell's window goes into the file only when it is to be kept.
TEST_F(CellsOnPageTest, RemovingTheWindowsOfACellWritesTheirViewOnlyWhenKept) {
    const QString path = PaneDatabase::Get().path;
    struct Case {
        int type;
        bool keep;
        const char* mark;
    };
    for (const Case c : {Case{2, false, "dropped-view"}, Case{5, true, "kept-view"}}) {
        CDataCell* cell = CellOfType(c.type);
        IGraphWnd* window = nullptr;
        ASSERT_TRUE(page->CreateGraphForCell({0, 0, 300, 300}, cell, window));
        IGraphWnd* other = nullptr;
        ASSERT_TRUE(page->CreateGraphForCell({300, 0, 600, 300}, CellOfType(7), other));
        window->params->ViewParams->ActivBearingLbl = QString::fromLatin1(c.mark);
        page->RemoveWindowsOfCell(cell, c.keep);
        EXPECT_EQ(Graphs(), std::vector<IGraphWnd*>{other});
        const QString stored = TabCellsSqliteTool(
            path, QStringLiteral("SELECT GraphView FROM Tbl_Cell WHERE Id = %1;").arg(cell->GetId()));
        EXPECT_EQ(stored.contains(QString::fromLatin1(c.mark)), c.keep)
            << c.mark << ": " << stored.toStdString();
        page->RemoveAllWindows();
    }
}

TEST_F(CellsOnPageTest, CursorCouplingsAndFocusWalks) {
    std::vector<KindWnd*> w;
    for (int i = 0; i < 3; ++i) {
        IGraphWnd* made = nullptr;
        ASSERT_TRUE(page->CreateGraphForCell({i * 300, 0, i * 300 + 300, 300}, CellOfType(7), made));
        w.push_back(Kind(made));
        w.back()->name = "w" + std::to_string(i);
    }
    EventLog& log = WindowLog();
    log.Clear();
    EXPECT_EQ(page->SetCursorValueInOthers(w[1], 7), 1);
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"w0 cursor 7", "w2 cursor 7"}));
    log.Clear();
    page->SyncTimeCursorToOthers(w[0], 3);
    page->SyncCursorToOthers(w[2], nullptr);
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"w1 time cursor 3", "w2 time cursor 3",
                                                      "w0 adopt cursor", "w1 adopt cursor"}));
    log.Clear();
    page->SetCursorValueInOne(w[2], 9);
    page->SetCursorValueInOne(nullptr, 9);
    EXPECT_EQ(log.Events(), std::vector<std::string>{"w2 cursor 9"});
    // The first window's cursor goes to all; without one nothing moves.
    w[0]->hasCursor = false;
    log.Clear();
    page->AlignCursors();
    EXPECT_TRUE(log.Events().empty());
    w[0]->hasCursor = true;
    w[0]->cursorValue = 4;
    page->AlignCursors();
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"w0 cursor 4", "w1 cursor 4", "w2 cursor 4"}));

    host->activateWindow();
    page->FocusNextWindow(w[2]);
    EXPECT_TRUE(w[0]->HasFocus());
    page->FocusPreviousWindow(w[0]);
    EXPECT_TRUE(w[2]->HasFocus());
    page->FocusPreviousWindow(w[2]);
    EXPECT_TRUE(w[1]->HasFocus());
    page->FocusNextFromFocused();
    EXPECT_TRUE(w[2]->HasFocus());
    EXPECT_EQ(page->GetFocusedGraph(), w[2]);
    EXPECT_EQ(pane->GetActiveGraph(), w[2]);
    page->setFocus();
    EXPECT_EQ(page->GetFocusedGraph(), nullptr) << "several windows, none focused";

    // The database window's cell: its windows on the active page take the focus in turn.
    Ctrl()->ActivatePage(page);
    IGraphWnd* time = nullptr;
    ASSERT_TRUE(page->CreateGraphForCell({0, 300, 300, 600}, CellOfType(9), time));
    pane->FocusGraphsOfCell(CellOfType(9));
    EXPECT_TRUE(time->HasFocus());
    pane->FocusGraphsOfCell(CellOfType(7));
    EXPECT_TRUE(w[2]->HasFocus());

    // A page of one window gives that one without focus.
    CTab* single = Ctrl()->CreateNewPage(false, CTab::kFormatGraph);
    IGraphWnd* only = nullptr;
    ASSERT_TRUE(single->CreateGraphForCell({0, 0, 300, 300}, CellOfType(7), only));
    single->setFocus();
    EXPECT_EQ(single->GetFocusedGraph(), only);
}

// The windows go inside one transaction of their own, or inside the caller's.
TEST_F(CellsOnPageTest, RemovingAllWindowsKeepsACallersTransactionOpen) {
    I_Db* db = Db();
    for (bool callerOpens : {false, true}) {
        IGraphWnd* w = nullptr;
        ASSERT_TRUE(page->CreateGraphForCell({0, 0, 300, 300}, CellOfType(5), w));
        if (callerOpens) {
            ASSERT_TRUE(db->BeginTransaction());
        }
        page->RemoveAllWindowsInTransaction();
        EXPECT_TRUE(Graphs().empty());
        EXPECT_EQ(db->IsInTransaction(), callerOpens);
        if (callerOpens)
            db->CommitTransaction();
    }
}

TEST_F(CellsOnPageTest, OperationsOverEveryPage) {
    CTab* second = Ctrl()->CreateNewPage(false, CTab::kFormatGraph);
    IGraphWnd* a = nullptr;
    IGraphWnd* b = nullptr;
    IGraphWnd* c = nullptr;
    ASSERT_TRUE(page->CreateGraphForCell({0, 0, 300, 300}, CellOfType(7), a));
    ASSERT_TRUE(second->CreateGraphForCell({0, 0, 300, 300}, CellOfType(9), b));
    ASSERT_TRUE(second->CreateGraphForCell({300, 0, 600, 300}, CellOfType(7), c));
    Kind(a)->name = "a";
    Kind(b)->name = "b";
    Kind(c)->name = "c";
    EventLog& log = WindowLog();

    log.Clear();
    EXPECT_FALSE(Ctrl()->RefreshAllGraphs());
    Kind(c)->reloadAnswer = 1;
    EXPECT_TRUE(Ctrl()->RefreshAllGraphs());

    // The cursor is kept over a rebuild that keeps the scales.
    Kind(a)->hasCursor = true;
    Kind(a)->cursorValue = 8;
    log.Clear();
    Ctrl()->RebuildAllGraphs(1, 0);
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"a rebuild 10", "a cursor 8", "b rebuild 10",
                                                      "b cursor max", "c rebuild 10", "c cursor max"}));
    log.Clear();
    Ctrl()->RebuildAllGraphs(1, 1);
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"a rebuild 11", "b rebuild 11", "c rebuild 11"}));
    // A static active cell keeps the cursor the rebuild gives it.
    Kind(c)->activeCell = CellOfType(1);
    log.Clear();
    Ctrl()->RebuildGraphsOfCell(CellOfType(7));
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"a rebuild 11", "a cursor 8", "c rebuild 11"}));
    Kind(c)->activeCell = nullptr;
    EXPECT_EQ(page->FindOnlyGraphOfCell(CellOfType(7)), a);
    EXPECT_EQ(second->FindOnlyGraphOfCell(CellOfType(9)), b);
    EXPECT_EQ(second->FindOnlyGraphOfCell(CellOfType(13)), nullptr);
    log.Clear();
    Ctrl()->ResetAllGraphViews();
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"a reset view", "a rebuild 11", "b reset view",
                                                      "b rebuild 11", "c reset view", "c rebuild 11"}));

    // The active page's windows of the cell save in order until one succeeds.
    IGraphWnd* d = nullptr;
    ASSERT_TRUE(second->CreateGraphForCell({0, 300, 300, 600}, CellOfType(7), d));
    Kind(d)->name = "d";
    Kind(c)->saveAnswer = 0;
    Kind(d)->saveAnswer = 1;
    Ctrl()->ActivatePage(second);
    log.Clear();
    EXPECT_TRUE(Ctrl()->SaveViewOfCell(CellOfType(7)));
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"c save view", "d save view"}));
    Kind(d)->saveAnswer = 0;
    EXPECT_FALSE(Ctrl()->SaveViewOfCell(CellOfType(7)));

    // The windows of the cell leave every page; the pane keeps their views.
    pane->RemoveWindowsOfCellKeepView(CellOfType(7));
    EXPECT_TRUE(Graphs(page).empty());
    EXPECT_EQ(Graphs(second), std::vector<IGraphWnd*>{b});
}

TEST_F(CellsOnPageTest, AWindowClosingOnTheActivePageMakesTheTreeDropItsShownCell) {
    Ctrl()->ShowPreviewPage();
    CTab* preview = Ctrl()->GetPreviewTab();
    Ctrl()->ActivatePage(preview);
    ASSERT_EQ(Ctrl()->GetActiveTab(), preview);
    auto params = std::make_unique<GraphParams>();
    params->AddCell(987654, QStringLiteral("gone"), 7);
    params->AddCell(CellOfType(9)->GetId(), QStringLiteral("Time"), 9);
    IGraphWnd* window = nullptr;
    ASSERT_TRUE(preview->CreateGraphWindow({0, 0, 300, 300}, params, window));
    // On a page that is not the active one the tree's list stays.
    IGraphWnd* other = nullptr;
    ASSERT_TRUE(page->CreateGraphForCell({0, 0, 300, 300}, CellOfType(7), other));
    other->DestroyWindow();
    EXPECT_TRUE(host->shownCellsDroppedOf.empty());
    // Closed as a user closes it: the window base's removal reaches the page.
    window->DestroyWindow();
    EXPECT_EQ(host->shownCellsDroppedOf, std::vector<IDbGraphWnd*>{window});
    EXPECT_TRUE(Graphs(preview).empty());
}

TEST_F(CellsOnPageTest, ActivePageGoesToTheClipboardAtItsClientSize) {
    IGraphWnd* w = nullptr;
    ASSERT_TRUE(page->CreateGraphForCell({0, 0, 300, 300}, CellOfType(7), w));
    Ctrl()->ActivatePage(page);
    ASSERT_TRUE(Ctrl()->CopyActivePageToClipboard());
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_EQ(image.size(), page->size());
    // The window's white client against the page's background beside it.
    EXPECT_EQ(image.pixelColor(150, 150), page->grab().toImage().pixelColor(150, 150));
    EXPECT_NE(image.pixelColor(150, 150), image.pixelColor(600, 400));
    SaveArtefact(image, QStringLiteral("graph-page-clipboard.png"));
}

} // namespace
