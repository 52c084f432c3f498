// Drag and drop in the database tree on the fixture plant and a second database: the effects
// the drop target answers to real drag events, the drops with their sort ids and dialog
// checked in the files after reopening, the hover expansion and scroll with a test tick
// source, and a real drag started from the tree.
#include "ModalDriver.h"
#include "TreeCopyTestSupport.h"
#include "app/tree/CopyMoveDtCellDlg.h"
#include "app/tree/DBTree.h"
#include "controls/DragFormats.h"
#include "core/TickSource.h"
#include "core/gui/ClipboardUtils.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

using copytest::ChildNames;
using copytest::CopyFixture;
using modaltest::Item;
using treetest::SaveArtefact;

// The tests' own clock: the tree's hover and scroll waits read it through the function below, so
// time passes only when a test raises it. It keeps its value from test to test, so a test that
// measures sets it first.
uint64_t g_now = 1000;
uint64_t TestTicks() {
    return g_now;
}

class TreeDragTest : public CopyFixture {
protected:
    void SetUp() override {
        // The initialiser of a static runs once, so the formats are registered for the whole
        // program run and not again for each test.
        static const bool formats = [] {
            RegisterDragFormats();
            return true;
        }();
        (void)formats;
        CopyFixture::SetUp();
        // A failed ASSERT inside the base SetUp returns from that function alone, so it has to be
        // asked for here before the tree is used.
        ASSERT_FALSE(HasFatalFailure());
        ExpandAll();
        ASSERT_TRUE(tree->GetSafeHwnd()) << "the split gives the tree its handle";
        ASSERT_TRUE(tree->IsDropTargetRegistered());
        SetTickSource(&TestTicks);
    }
    void TearDown() override {
        // A dialog that never came must not answer into the next test.
        for (const QPointer<QTimer>& poll : m_polls)
            delete poll.data();
        SetTickSource(nullptr);
        CopyFixture::TearDown();
    }
    // Builds what a drag from that tree carries: the handle of the source window and, for each
    // item, its id with 1 for a cell or 0 for a branch. There are no pointers in it, so the
    // receiver has to find tree and items again.
    static QByteArray Payload(CDBTree* from, const std::vector<I_DB_TreeItem*>& items) {
        TreeLBPayload payload;
        payload.sourceTree = from->GetSafeHwnd().value();
        for (I_DB_TreeItem* item : items)
            payload.items.push_back(
                {uint8_t(item->GetItemKind() == TREE_ITEM_DATA_CELL ? 1 : 0), item->GetId()});
        return EncodeTreeLB(payload);
    }
    static std::unique_ptr<QMimeData> Data(const QByteArray& payload) {
        auto data = std::make_unique<QMimeData>();
        EXPECT_TRUE(SetDragPayload(*data, QStringLiteral("TreeLB"), payload));
        return data;
    }
    // A point on the row's upper or lower half.
    QPoint At(CDBTree* in, const I_TreeItem* item, bool upper) const {
        // The point lies one pixel inside the edge. The rectangle's bottom is the first pixel
        // below the row, and a drag there would meet the next row.
        const platform::ui::RECT r = in->GetItemRect(in->RowOfItem(item));
        return QPoint((r.left + r.right) / 2, upper ? r.top + 1 : r.bottom - 1);
    }
    // The effect the target shows for a drag moved over the point.
    uint32_t Over(CDBTree* in, QMimeData& data, QPoint at, Qt::KeyboardModifiers keys = {}) {
        // Enter and move go to the viewport, where a scrolling view gets its drag events. The
        // answer is read from the drop target and not from the events, because 8 and 16 are not
        // among Qt's drop actions.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(in->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(in->viewport(), &move);
        return in->GetDropTarget()->LastEffect();
    }
    uint32_t Over(CDBTree* in, const std::vector<I_DB_TreeItem*>& items, QPoint at,
                  Qt::KeyboardModifiers keys = {}, CDBTree* from = nullptr) {
        // The mime data made here lives until the whole call has ended, which is as long as the
        // events point to it.
        return Over(in, *Data(Payload(from ? from : tree, items)), at, keys);
    }
    // Moved over the point, then dropped there; the effect shown.
    uint32_t DragDrop(CDBTree* in, const std::vector<I_DB_TreeItem*>& items, QPoint at,
                      CDBTree* from = nullptr) {
        auto data = Data(Payload(from ? from : tree, items));
        // The effect is taken from the move, before the drop. The drop can open a dialog and block
        // until it is answered, so AnswerDialog has to be called earlier.
        const uint32_t effect = Over(in, *data, at);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::NoButton, {});
        QApplication::sendEvent(in->viewport(), &drop);
        QCoreApplication::processEvents();
        return effect;
    }
    // The copy / move dialog answered; whether copy was preset.
    struct Seen {
        bool shown = false;
        bool copyChecked = false;
    };
    // Sets a poll that waits for the modal dialog and answers it. seen is held by reference and
    // must live until the dialog has been answered.
    void AnswerDialog(Seen& seen, bool ok, bool chooseCopy = false) {
        m_polls.push_back(modaltest::WhenModal([&seen, ok, chooseCopy](QWidget* dialog) {
            // A dialog without the copy button is not the one expected. It is closed so that the
            // test can go on, and shown stays false.
            auto* copy = Item<QRadioButton>(dialog, CCopyMoveDtCellDlg::IDC_COPY);
            if (!copy) {
                dialog->close();
                return;
            }
            seen.shown = true;
            // Read before the click below, which would otherwise hide the preset.
            seen.copyChecked = copy->isChecked();
            if (chooseCopy)
                copy->click();
            Item<QPushButton>(dialog, ok ? platform::ui::IDOK : platform::ui::IDCANCEL)->click();
        }));
    }
    // Polls that may still be waiting. A QPointer turns null when its timer is deleted elsewhere,
    // so TearDown can delete them all without freeing one twice.
    std::vector<QPointer<QTimer>> m_polls;
    // The sort ids of the point's cells as the file holds them, by name.
    static std::vector<std::pair<QString, int32_t>> StoredOrder(DB_SQLite& db, const char* machine,
                                                                const char* point) {
        std::vector<std::pair<QString, int32_t>> out;
        I_DB_TreeItem* p = copytest::At(db.GetTreeRoot(), {"North", machine, point});
        // A path that is not in the file gives a null point and so an empty list.
        for (uint64_t i = 0; p && i < p->GetChildCount(); ++i)
            out.emplace_back(p->GetDbChild(i)->GetName(), p->GetDbChild(i)->GetSortId());
        return out;
    }
};

TEST_F(TreeDragTest, DropEffectsFollowKeysHalvesAndWhatTheTargetTakes) {
    AddTargetSite(QStringLiteral("Remote"));
    CDBTree* other = OpenTargetWindow();
    ASSERT_TRUE(other && other->GetSafeHwnd());
    I_DB_TreeItem* remote = copytest::Child(targetRoot, QStringLiteral("Remote"));
    ASSERT_TRUE(plant.photo->IsImage());
    struct Case {
        const char* what;
        std::vector<I_DB_TreeItem*> items;
        I_DB_TreeItem* onto;
        bool upper;
        Qt::KeyboardModifiers keys;
        uint32_t effect;
        CDBTree* from = nullptr;
    };
    // 0 refuses, 1 copies, 2 moves, 8 places before the target and 16 after it. Without keys the
    // half of the row decides: Pump over Fan gives 8 on the upper half and 16 on the lower. South
    // could also take North as a child, so its upper half gives 1 and its lower half 16. Ctrl and
    // Shift ask for 1 and 2, and get 0 where the target cannot take the item.
    const Case cases[] = {
        {"cell onto a cell of its point, upper", {plant.overall}, plant.wave, true, {}, 8},
        {"cell onto a cell of its point, lower", {plant.overall}, plant.wave, false, {}, 16},
        {"branch onto a sibling it can take, upper", {plant.north}, plant.south, true, {}, 1},
        {"branch onto a sibling it can take, lower", {plant.north}, plant.south, false, {}, 16},
        {"machine onto a sibling machine, upper", {plant.pump}, plant.fan, true, {}, 8},
        {"machine onto a sibling machine, lower", {plant.pump}, plant.fan, false, {}, 16},
        {"Ctrl onto a target that takes", {plant.north}, plant.south, false, Qt::ControlModifier, 1},
        {"Shift onto a target that takes", {plant.north}, plant.south, true, Qt::ShiftModifier, 2},
        {"Ctrl onto a sibling machine", {plant.pump}, plant.fan, true, Qt::ControlModifier, 0},
        {"Shift onto a sibling machine", {plant.pump}, plant.fan, true, Qt::ShiftModifier, 0},
        {"machine onto a machine of another site", {plant.pump}, plant.press, true, {}, 0},
        {"the same with Ctrl", {plant.pump}, plant.press, true, Qt::ControlModifier, 0},
        {"the same with Shift", {plant.pump}, plant.press, false, Qt::ShiftModifier, 0},
        {"plain cell onto a machine", {plant.overall}, plant.press, true, {}, 0},
        {"image cell onto a machine, upper", {plant.photo}, plant.pump, true, {}, 1},
        {"image cell onto a machine, lower", {plant.photo}, plant.pump, false, {}, 2},
        {"cell onto a point of another machine", {plant.overall}, plant.pP1, false, {}, 2},
        {"the root alone", {plant.root}, plant.north, true, {}, 0},
        {"an item onto itself", {plant.pump}, plant.pump, true, {}, 0},
        {"another database, upper", {remote}, plant.north, true, {}, 1, other},
        {"another database, lower", {remote}, plant.north, false, {}, 2, other},
        {"another database onto a cell", {remote}, plant.overall, true, {}, 0, other},
    };
    // The items are moved over the rows but not dropped, so the tree stays as it is and no case
    // depends on another.
    for (const Case& c : cases)
        EXPECT_EQ(Over(tree, c.items, At(tree, c.onto, c.upper), c.keys, c.from), c.effect) << c.what;

    // The instrument windows' formats are taken, and answer no effect yet.
    EXPECT_EQ(tree->GetDropFormats(), (QStringList{"TreeLB", "Zemo4Tree", "K350Tree", "InstrProj"}));
    for (const char* format : {"Zemo4Tree", "K350Tree", "InstrProj"}) {
        QMimeData data;
        ASSERT_TRUE(SetDragPayload(data, QString::fromLatin1(format),
                                   EncodeWindowPayload(other->GetSafeHwnd().value())));
        EXPECT_EQ(Over(tree, data, At(tree, plant.pump, true)), 0u) << format;
    }
    // A payload offered by another process, and one naming a window that is gone.
    auto data = Data(Payload(tree, {plant.overall}));
    const QString mime = GetPrivateClipboardMimeType(GetPrivateClipboardFormat(QStringLiteral("TreeLB")));
    QByteArray bytes = data->data(mime);
    // Changing the first byte is enough to make the payload count as foreign; the handle and the
    // item ids behind it are still right.
    bytes[0] = char(bytes[0] + 1);
    data->setData(mime, bytes);
    EXPECT_EQ(Over(tree, *data, At(tree, plant.wave, true)), 0u) << "another process";
    TreeLBPayload gone;
    // The item's id is a real one, so the refusal comes from the handle alone.
    gone.sourceTree = tree->GetSafeHwnd().value() + 4096;
    gone.items = {{1, plant.overall->GetId()}};
    EXPECT_EQ(Over(tree, *Data(EncodeTreeLB(gone)), At(tree, plant.wave, true)), 0u) << "window gone";

    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
    ASSERT_FALSE(g_UserAccounts.CanEditTree());
    EXPECT_EQ(Over(tree, {plant.north}, At(tree, plant.south, true)), 0u) << "no tree right";
    // DropData is called directly with effect 8, past the refusal during the drag. The drop itself
    // must also return 0 and leave the cells in their order for a user without the right.
    EXPECT_EQ(
        tree->DropData(QStringLiteral("TreeLB"), Payload(tree, {plant.overall}), 8,
                       platform::ui::POINT{At(tree, plant.wave, true).x(), At(tree, plant.wave, true).y()}),
        0);
    EXPECT_EQ(ChildNames(plant.p1H), (QStringList{"Overall", "Spectrum", "Wave", "Record"}));
}

TEST_F(TreeDragTest, PlacingAmongSiblingsRenumbersSortIdsInTheFile) {
    // The first cell onto the upper half of the third: directly before it.
    EXPECT_EQ(DragDrop(tree, {plant.overall}, At(tree, plant.wave, true)), 8u);
    EXPECT_EQ(ChildNames(plant.p1H), (QStringList{"Spectrum", "Overall", "Wave", "Record"}));
    // Two cells before Record keep their drag order; two after Spectrum come in reverse.
    EXPECT_EQ(DragDrop(tree, {plant.overall, plant.spec1H}, At(tree, plant.record, true)), 8u);
    EXPECT_EQ(ChildNames(plant.p1H), (QStringList{"Wave", "Overall", "Spectrum", "Record"}));
    EXPECT_EQ(DragDrop(tree, {plant.p2V, plant.hit}, At(tree, plant.p1H, false)), 16u);
    // The result is as if each item in turn went directly after 1H: first 2V, then Hit, which
    // pushes 2V one place down.
    EXPECT_EQ(ChildNames(plant.pump), (QStringList{"1H", "Hit", "2V"}));
    // The rows follow the children, and the dragged items are selected.
    EXPECT_LT(tree->RowOfItem(plant.hit), tree->RowOfItem(plant.p2V));
    // The cells of 1H are listed between it and its next sibling, so Hit stands below Record, the
    // last of them.
    EXPECT_GT(tree->RowOfItem(plant.hit), tree->RowOfItem(plant.record));
    const std::vector<I_DB_TreeItem*> selected = Selected();
    for (I_DB_TreeItem* dragged : {plant.p2V, plant.hit})
        EXPECT_NE(std::find(selected.begin(), selected.end(), dragged), selected.end())
            << "dragged rows selected";
    // In the picture, the moved Hit row sits between Record and 2V, painted as the selected
    // Overall row is, unlike Record.
    const QImage picture = tree->viewport()->grab().toImage();
    // Close to the right edge, to meet the row's background rather than its text.
    const int x = tree->viewport()->width() - 8;
    const auto rowColour = [&](const I_TreeItem* item) {
        return picture.pixelColor(x, At(tree, item, true).y() + 2);
    };
    EXPECT_EQ(rowColour(plant.hit), rowColour(plant.overall));
    EXPECT_NE(rowColour(plant.hit), rowColour(plant.record));
    EXPECT_EQ(rowColour(plant.p2V), rowColour(plant.overall));
    SaveArtefact(tree, QStringLiteral("tree-drag-placed"));

    std::unique_ptr<DB_SQLite> reopened = ReopenPlant();
    ASSERT_TRUE(reopened);
    const auto cells = StoredOrder(*reopened, "Pump", "1H");
    QStringList names;
    std::vector<int32_t> sorts;
    for (const auto& [name, sort] : cells) {
        names << name;
        sorts.push_back(sort);
    }
    EXPECT_EQ(names, (QStringList{"Wave", "Overall", "Spectrum", "Record"}));
    // The search is for neighbours whose left id is not smaller than the right one. Ids 1, 2, 2
    // would be caught at the second pair; finding none means that they rise strictly.
    EXPECT_TRUE(std::adjacent_find(sorts.begin(), sorts.end(), std::greater_equal<>()) == sorts.end())
        << "no two children share a sort id";
    EXPECT_EQ(ChildNames(copytest::At(reopened->GetTreeRoot(), {"North", "Pump"})),
              (QStringList{"1H", "Hit", "2V"}));
}

TEST_F(TreeDragTest, DropFromAnotherDatabaseGoesThroughTheDialog) {
    AddTargetSite(QStringLiteral("Remote"));
    CDBTree* other = OpenTargetWindow();
    ExpandAll();
    const QPoint north = At(tree, plant.north, true);
    const platform::ui::POINT onNorth{north.x(), north.y()};

    I_DB_TreeItem* remote = copytest::Child(targetRoot, QStringLiteral("Remote"));
    // Effect 1 presets copy, 2, 8 and 16 preset move; Cancel changes nothing.
    for (const auto& [effect, copyPreset] : {std::pair{1u, true}, {2u, false}, {8u, false}, {16u, false}}) {
        Seen seen;
        AnswerDialog(seen, false);
        EXPECT_EQ(tree->DropData(QStringLiteral("TreeLB"), Payload(other, {remote}), effect, onNorth), 0);
        EXPECT_TRUE(seen.shown) << effect;
        EXPECT_EQ(seen.copyChecked, copyPreset) << effect;
    }
    EXPECT_EQ(ChildNames(plant.north), (QStringList{"Pump", "Fan"}));
    // A real drop, switched to copy in the dialog.
    Seen seen;
    AnswerDialog(seen, true, true);
    DragDrop(tree, {remote}, At(tree, plant.north, true), other);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(copytest::Child(plant.north, QStringLiteral("Remote")));

    std::unique_ptr<DB_SQLite> reopened = ReopenPlant();
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(copytest::At(reopened->GetTreeRoot(), {"North", "Remote"}));
    std::unique_ptr<DB_SQLite> source = ReopenTarget();
    ASSERT_TRUE(source);
    EXPECT_TRUE(copytest::At(source->GetTreeRoot(), {"Remote"})) << "a copy leaves the source";
}

TEST_F(TreeDragTest, CutItemsMovedByADragLeaveTheClipboardEmpty) {
    AddTargetSite(QStringLiteral("Remote"));
    CDBTree* other = OpenTargetWindow();
    ASSERT_TRUE(other);
    // Remote needs a row in the other tree, since the drop point is taken from the row's
    // rectangle.
    other->ExpandItemFully(targetRoot);
    I_DB_TreeItem* remote = copytest::Child(targetRoot, QStringLiteral("Remote"));
    tree->ClearSelection();
    tree->SetRowSelected(tree->RowOfItem(plant.press), true);
    tree->CutSelection();
    ASSERT_EQ(g_TreeClipboard.items.size(), 1u);

    // Returns false for each event, so the viewport still receives its paints and draws as usual.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    // Side by side, so that the source tree shows its repaint.
    child->showNormal();
    child->setGeometry(0, 0, 480, 600);
    targetChild->showNormal();
    targetChild->setGeometry(490, 0, 480, 600);
    QCoreApplication::processEvents();
    ASSERT_TRUE(tree->viewport()->isVisible());
    // Installed after the windows are laid out, so that the paints handled during that step are
    // not counted.
    tree->viewport()->installEventFilter(&counter);
    Seen seen;
    AnswerDialog(seen, true);
    // The lower half, from another database, means a move, so the dialog has move preset and is
    // merely confirmed. The machine dragged is the one that was cut, and after the move it is no
    // longer where the clipboard's entry found it.
    EXPECT_EQ(DragDrop(other, {plant.press}, At(other, remote, false), tree), 2u);
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(seen.copyChecked);
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_TreeClipboard.items.empty());
    EXPECT_GT(counter.paints, 0) << "the clipboard's owner repainted";
    tree->viewport()->removeEventFilter(&counter);
    tree->ClearSelection();
    tree->SetRowSelected(tree->RowOfItem(plant.north), true);
    // North is selected as the place to paste, and with the clipboard empty nothing may be added
    // there.
    tree->Paste();
    EXPECT_EQ(ChildNames(plant.north), (QStringList{"Pump", "Fan"}));

    std::unique_ptr<DB_SQLite> plantFile = ReopenPlant();
    ASSERT_TRUE(plantFile);
    EXPECT_FALSE(copytest::At(plantFile->GetTreeRoot(), {"South", "Press"}));
    std::unique_ptr<DB_SQLite> targetFile = ReopenTarget();
    ASSERT_TRUE(targetFile);
    EXPECT_TRUE(copytest::At(targetFile->GetTreeRoot(), {"Remote", "Press", "P1", "Pic"}));
}

TEST_F(TreeDragTest, RestingCursorOpensRowsAndScrollsWithTheTickSource) {
    tree->ReloadRows();
    QCoreApplication::processEvents();
    // South starts as a closed row with the value 0 and has another value once it is open.
    ASSERT_EQ(plant.south->GetAuxIntB(), 0);
    const QPoint onSouth = At(tree, plant.south, true) + QPoint(0, 2);
    ASSERT_GT(onSouth.y(), int(tree->viewport()->height() * 0.05) + 1) << "outside the top band";
    auto data = Data(Payload(tree, {plant.north}));

    g_now = 10000;
    // The first move starts the wait at 10000. Each Over also sends an enter event, and the wait
    // runs on through it while the point stays the same. At 11100 exactly 1,100 ms have passed,
    // which is not yet enough.
    Over(tree, *data, onSouth);
    g_now += 1100;
    Over(tree, *data, onSouth);
    EXPECT_EQ(plant.south->GetAuxIntB(), 0) << "1,100 ms do not open";
    // 1,700 ms after the start the row would be due, but the point has moved by one pixel and the
    // wait begins again at 11700. It is over at 12801.
    g_now += 600;
    Over(tree, *data, onSouth + QPoint(1, 0)); // a move restarts the wait
    g_now += 1100;
    Over(tree, *data, onSouth + QPoint(1, 0));
    EXPECT_EQ(plant.south->GetAuxIntB(), 0);
    g_now += 1;
    Over(tree, *data, onSouth + QPoint(1, 0));
    EXPECT_NE(plant.south->GetAuxIntB(), 0) << "1,101 ms open";
    EXPECT_GE(tree->RowOfItem(plant.press), 0);

    // The bottom 5 %: one row a step, each after more than 60 ms.
    ExpandAll();
    // The low window makes the rows overflow; without a scroll range the top index could not
    // change.
    frame.resize(1000, 300);
    QCoreApplication::processEvents();
    ASSERT_GT(tree->verticalScrollBar()->maximum(), 2) << "rows to scroll";
    tree->SetTopIndex(0);
    const QPoint bottom(60, tree->viewport()->height() - 2);
    // The first move in the band starts the wait and does not scroll. After each step the wait
    // begins again, so 61 ms more bring the second row.
    Over(tree, *data, bottom);
    g_now += 60;
    Over(tree, *data, bottom);
    EXPECT_EQ(tree->GetTopIndex(), 0) << "60 ms do not scroll";
    g_now += 1;
    Over(tree, *data, bottom);
    EXPECT_EQ(tree->GetTopIndex(), 1) << "61 ms scroll";
    g_now += 61;
    Over(tree, *data, bottom);
    EXPECT_EQ(tree->GetTopIndex(), 2);
    const QPoint top(60, 1);
    // Changing to the top band starts a new wait, and 61 ms later the view goes back from row 2 to
    // row 1.
    Over(tree, *data, top);
    g_now += 61;
    Over(tree, *data, top);
    EXPECT_EQ(tree->GetTopIndex(), 1);
}

TEST_F(TreeDragTest, ADragFromTheTreeOffersItsSelectionByHandleAndIds) {
    tree->ClearSelection();
    tree->SetRowSelected(tree->RowOfItem(plant.pump), true);
    tree->SetRowSelected(tree->RowOfItem(plant.press), true);
    QByteArray offered;
    Qt::DropActions actions;
    // The observer is called while the drag is being started, and copies out what it offers,
    // because BeginDrag does not hand the drag to the test.
    SetDragStartObserver([&](QDrag& drag, Qt::DropActions allowed) {
        actions = allowed;
        GetDragPayload(drag.mimeData(), QStringLiteral("TreeLB"), offered);
        // Escape ends the drag loop.
        QTimer::singleShot(0, [] {
            // This comes from a timer because BeginDrag blocks while the drag runs; the key is
            // sent from inside that loop and ends it.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(qApp, &escape);
        });
    });
    // Set by hand as if an earlier hover had opened North, to show below that BeginDrag clears it.
    tree->m_pHoverExpanded = plant.north;
    tree->BeginDrag();
    // The observer holds references to locals of this test and must not outlast them.
    SetDragStartObserver({});
    EXPECT_EQ(tree->m_pHoverExpanded, nullptr);
    EXPECT_EQ(actions, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    TreeLBPayload payload;
    ASSERT_TRUE(DecodeTreeLB(offered, payload));
    EXPECT_EQ(payload.sourceTree, tree->GetSafeHwnd().value());
    EXPECT_EQ(payload.flags, TreeLBPayload::kAllMachines);
    // The 0 marks a branch, as in Payload; both items are machines, which fits the flag checked
    // above.
    EXPECT_EQ(payload.items,
              (std::vector<TreeDragItem>{{0, plant.pump->GetId()}, {0, plant.press->GetId()}}));
    // The way back: from the handle and the ids the receiver gets the same tree and the same two
    // objects.
    std::vector<I_DB_TreeItem*> resolved;
    EXPECT_EQ(CDBTree::ResolveDragPayload(offered, resolved), tree);
    EXPECT_EQ(resolved, (std::vector<I_DB_TreeItem*>{plant.pump, plant.press}));
}

} // namespace
