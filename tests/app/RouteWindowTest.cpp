// The route window in a real database window on the fixture plant: the route list with its
// filter, commands and drops, the route tree with its rows, drops and machine drags, checked
// in the file after reopening (and with the sqlite3 tool) and in the pixels of a grab.
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/DbChild.h"
#include "app/route/RouteList.h"
#include "app/route/RouteTree.h"
#include "app/route/RouteWnd.h"
#include "app/tree/DBTree.h"
#include "controls/DragFormats.h"
#include "controls/GraphStyleSet.h"
#include "controls/SplitWnd.h"
#include "database/Route.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using treetest::SaveArtefact;
using treetest::ScopedSetting;
using treetest::TreePlant;

// What the sqlite3 tool prints for the query on the file.
QString RouteWindowSqlite(const QString& file, const QString& sql) {
    // The query runs in a separate process on the file itself, so the answer shows what reached
    // the disk, independent of what the program's own objects hold in memory.
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {file, sql});
    // A tool that cannot start, needs longer than ten seconds or exits with an error gives
    // "<failed>". That text matches none of the values the tests expect, so the comparison reports
    // it.
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return QStringLiteral("<failed>");
    // Trimming drops the line break the tool prints last, so a single value compares directly with
    // the expected text.
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The cell ids of the route's stored list, read with the sqlite3 tool.
std::vector<int32_t> StoredCellIds(const QString& file, int32_t routeId) {
    // hex() turns the binary column into plain text, which passes through the tool's output
    // unharmed; fromHex turns it back into bytes.
    const QString hex =
        RouteWindowSqlite(file, QStringLiteral("SELECT hex(CellList) FROM Tbl_Routes WHERE ID = %1;").arg(routeId));
    // fromHex skips characters that are not hex digits. "<failed>" leaves "faed", two bytes, which
    // is less than one id, so a failed query reads as an empty list.
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    std::vector<int32_t> ids;
    // Each id takes four bytes. The condition wants a full group, so a shorter rest at the end is
    // left out and an empty column gives no ids.
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        int32_t id = 0;
        // The lowest byte is stored first, so the id is built from the last byte down: 05 01 00 00
        // gives 0, 0, 1 and then 0x105, which is 261. The cast to uint8_t keeps a byte above 0x7F
        // from being sign-extended over the bits already collected.
        for (int b = 3; b >= 0; --b)
            id = (id << 8) | uint8_t(bytes[i + b]);
        ids.push_back(id);
    }
    return ids;
}

// Sorting makes two sets of cells comparable whatever order a route keeps them in. Duplicates stay
// in the result, so a cell added twice makes a comparison fail.
std::vector<int32_t> IdsOf(const std::vector<CDataCell*>& cells) {
    std::vector<int32_t> ids;
    for (const CDataCell* cell : cells)
        ids.push_back(cell->GetId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Runs the action once a modal window that matches shows (stack dialogs shown one after the
// other may share an address, so the window is told by its kind).
void WhenModalIs(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> action) {
    // A modal dialog blocks the call that opens it but runs an event loop of its own, in which
    // this timer still fires. The function therefore has to be called before the code that opens
    // the window.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, match, action] {
        // With no modal window yet, or one of another kind, the timer just goes on and looks again
        // ten milliseconds later.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !match(modal))
            return;
        // Stopped before the action, because the action may click a button that opens the next
        // dialog, and the timer would fire again inside that dialog's loop. The timer owns the
        // running lambda through its connection, so it is deleted later and not here.
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start(10);
}

// Fixture that opens a database window on the plant, brings its route window to the front and
// keeps pointers to its parts. The helpers build routes, send mouse and drag events as a user
// would cause them, and reopen the file to see what was stored.
class RouteWindowTest : public treetest::TreeWindowTest<CDBChild> {
protected:
    void SetUp() override {
        // A static local is initialised once per process, so the formats are registered by the
        // first test that runs and not again by the later ones.
        static const bool formats = [] {
            RegisterDragFormats();
            return true;
        }();
        (void)formats;
        TreeWindowTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function. Without this check the
        // code below would go on with a plant or window that was not set up.
        ASSERT_FALSE(HasFatalFailure());
        // Every cell may go to routes, and stays on them after reopening.
        std::vector<CDataCell*> cells;
        plant.root->CollectCells(cells);
        for (CDataCell* cell : cells) {
            cell->SetToRoute(1);
            ASSERT_TRUE(cell->InsertIntoDb());
        }
        // The drags of the database tree name it by its handle.
        if (!tree->GetSafeHwnd()) {
            ASSERT_TRUE(tree->Create(tree->parentWidget(), platform::ui::RECT{},
                                     platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, CDBChild::kTreeId));
        }
        wnd = child->GetRouteWnd();
        ASSERT_NE(wnd, nullptr);
        panel = wnd->GetRouteList();
        list = panel->GetList();
        rtree = panel->GetTree();
        child->ShowRouteWnd();
        // Lets the pending show and layout events run, since the row rectangles and click
        // positions of the tests depend on the final geometry.
        QCoreApplication::processEvents();
    }

    // Creates a route in the plant's database, fills it in the order of the given cells, saves it
    // and lists it. Since the list is refilled here, a test that adds several routes can address
    // their rows at once.
    CRoute* AddRoute(const QString& name, const std::vector<CDataCell*>& cells) {
        std::unique_ptr<CRoute> route = CreateNewRoute(plant.db.get(), name);
        for (CDataCell* cell : cells)
            route->AddItem(cell);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(route->Save());
        list->RefillRoutes();
        // Without release() the route would be destroyed at the end of this function, while the
        // list's row and the calling test still point at it.
        return route.release();
    }
    // The names come in row order, so comparing them checks the sorting and the filter together.
    QStringList RowNames() const {
        QStringList names;
        for (int row = 0; row < list->GetRowCount(); ++row)
            names << list->GetRowRoute(row)->GetName();
        return names;
    }
    // The rectangle is in coordinates of the viewport, not of the list widget, which is why
    // clicks, drags and picture probes use the viewport too.
    QRect ListRow(int row) const { return list->visualRect(list->model()->index(row, 0)); }
    void ClickListRow(int row, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, ListRow(row).center());
    }
    // Builds what a drag from a database tree carries: the handle of the source tree and one entry
    // per item. The handle is what tells a drop on this window from one that comes out of another
    // database, so the tree passed must already have its window.
    QByteArray TreePayload(CDBTree* from, const std::vector<I_DB_TreeItem*>& items) const {
        TreeLBPayload payload;
        payload.sourceTree = from->GetSafeHwnd().value();
        // The first number is 1 for a data cell and 0 for any other tree item, and the id follows.
        // Dragging plant.pic gives {1, id of pic}.
        for (I_DB_TreeItem* item : items)
            payload.items.push_back(
                {uint8_t(item->GetItemKind() == TREE_ITEM_DATA_CELL ? 1 : 0), item->GetId()});
        return EncodeTreeLB(payload);
    }
    // A drag moved over the window and dropped there: the effect it was shown and whether
    // the drop was taken.
    std::pair<uint32_t, bool> DragAndDrop(QAbstractItemView* view, const QString& format,
                                          const QByteArray& payload, QPoint at) {
        // The mime data and the events live on the stack. That is enough because sendEvent returns
        // after the event was handled.
        QMimeData data;
        EXPECT_TRUE(SetDragPayload(data, format, payload));
        QWidget* target = view->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        // Read between the move and the drop, so it is the effect shown while the drag hovers at
        // this point. The view passed in has to be an IDragTarget as well.
        const uint32_t effect = dynamic_cast<IDragTarget*>(view)->GetDropTarget()->LastEffect();
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, {});
        // The drop is sent whatever the effect was, so a test can also see how the window answers
        // a drop for which it showed DROPEFFECT_NONE, such as the message when no route is
        // selected.
        QApplication::sendEvent(target, &drop);
        return {effect, drop.isAccepted()};
    }
    // Finds the top row of a machine by the branch it links to. The result is null when the shown
    // route has no row for that machine, which some tests use as their check.
    CNRouteItem* MachineRow(const CBranch* machine) const {
        for (CNRouteItem* row : rtree->GetMachineRows())
            if (row->GetLink() == machine)
                return row;
        return nullptr;
    }
    // Gives the middle of a row in the tree. The row has to be visible: one below a collapsed
    // parent has the index -1, so tests expand the parent first.
    QPoint TreeRowPoint(const I_TreeItem* row) const {
        const platform::ui::RECT r = rtree->GetItemRect(rtree->RowOfItem(row));
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The file reopened, its routes by name.
    struct Reopened {
        // Owns the reopened database and with it the routes that Find returns, so the struct has
        // to outlive these pointers.
        std::unique_ptr<DB_SQLite> db;
        // Compares the full name, case included, and returns null when the file holds no such
        // route; the tests assert on that before they use it.
        CRoute* Find(const QString& name) const {
            for (const auto& route : db->GetRoutes())
                if (route->GetName() == name)
                    return route.get();
            return nullptr;
        }
    };
    // Closes the window and loads the file anew, so that what a test then reads comes from the
    // file. The fixture's pointers into the window are of no use afterwards; ids a test still
    // needs are copied into plain numbers before the call.
    Reopened Reopen() {
        child->close();
        child = nullptr;
        // Closing leaves the deletion to a posted event, and processEvents would not be sure to
        // deliver that here. Sending it explicitly gets the old window out of the way before the
        // file is opened a second time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Reopened out{TreePlant::Open(plant.path)};
        EXPECT_TRUE(out.db && out.db->GetTreeRoot());
        return out;
    }
    // The name dialog answered: its edit seen, a text typed unless null, then OK or Cancel.
    void AnswerNameDialog(QString* seen, const QString* typed, bool ok, QWidget* after = nullptr) {
        // Both pointers are used when the dialog shows, not now, so the strings must live until
        // the call that opens the dialog has returned. The timer is kept so that TearDown can
        // remove it if no dialog comes.
        m_polls.push_back(modaltest::WhenModal(
            [seen, typed, ok](QWidget* dialog) {
                auto* edit = modaltest::Item<QLineEdit>(dialog, 1023);
                // If the dialog has no such edit, the caller's string stays as it was and the
                // test's comparison of the offered name fails, instead of the helper crashing
                // here.
                if (seen && edit)
                    *seen = edit->text();
                if (typed && edit)
                    edit->setText(*typed);
                // The click comes last because it ends the dialog: the text has to be read and
                // replaced before.
                modaltest::Item<QPushButton>(dialog, ok ? 1 : 2)->click();
            },
            after));
    }
    // A dialog that never came must not answer the next test's.
    void TearDown() override {
        // A timer that has answered its dialog deletes itself, which turns its QPointer to null,
        // and deleting null does nothing. What is really deleted here are the timers still
        // waiting.
        for (const QPointer<QTimer>& poll : m_polls)
            delete poll.data();
        TreeWindowTest::TearDown();
    }
    // Timers of the dialogs a test expects; weak pointers, because each timer may be gone before
    // the test ends.
    std::vector<QPointer<QTimer>> m_polls;

    // Parts of the database window, looked up in SetUp and not owned by the fixture. They are good
    // until the window is closed, so tests do not touch them after Reopen.
    CRouteWnd* wnd = nullptr;
    CNRouteList* panel = nullptr;
    CNRList* list = nullptr;
    CNRTree* rtree = nullptr;
};

// Runs the same checks under both values of the route order. The first pass creates the four
// routes and the second finds them still there, so the passes depend on their order.
TEST_F(RouteWindowTest, FilterListsRoutesByTheirBeginningInRouteSortOrder) {
    for (int sort : {0, 1}) {
        SCOPED_TRACE(sort);
        ScopedSetting order(g_UserGlobalSettings.RouteSort, sort);
        if (sort == 0) {
            AddRoute(QStringLiteral("pump line"), {plant.overall});
            AddRoute(QStringLiteral("Spur"), {plant.env});
            AddRoute(QStringLiteral("Alpha"), {plant.txt});
            AddRoute(QStringLiteral("PUMP hall"), {plant.env});
        }
        QLineEdit* box = panel->GetFilterBox();
        // In the second pass the box still holds "Pux" from the first. Emptying it brings all
        // routes back, now in the order of the changed setting.
        box->clear();
        // With 0 the routes stand in the order they were added. With 1 they are sorted by name
        // without regard to case: "pump line" comes before "Spur", whereas a plain comparison of
        // character codes would put every capital first.
        const QStringList all = sort == 0 ? QStringList{"pump line", "Spur", "Alpha", "PUMP hall"}
                                          : QStringList{"Alpha", "PUMP hall", "pump line", "Spur"};
        EXPECT_EQ(RowNames(), all);

        box->setFocus();
        // The beginning is matched without regard to case, so "Pu" finds both "pump line" and
        // "PUMP hall". "Spur" contains the same letters from its second character on and must not
        // appear.
        QTest::keyClicks(box, QStringLiteral("Pu"));
        const QStringList pu =
            sort == 0 ? QStringList{"pump line", "PUMP hall"} : QStringList{"PUMP hall", "pump line"};
        EXPECT_EQ(RowNames(), pu) << "not \"Spur\", which holds it later";
        // The size is asserted first because the next line reads the first element.
        ASSERT_EQ(list->GetSelectedRoutes().size(), 1u);
        EXPECT_EQ(list->GetSelectedRoutes()[0], list->GetRowRoute(0));
        EXPECT_EQ(rtree->GetRoute(), list->GetRowRoute(0)) << "the first row's route is shown";
        EXPECT_TRUE(rtree->HasRows());

        // The box now holds "Pux", with which no name begins. The tree has to let go of its route
        // as well, since the row that selected it is gone.
        QTest::keyClicks(box, QStringLiteral("x"));
        EXPECT_EQ(list->GetRowCount(), 0);
        EXPECT_EQ(rtree->GetRoute(), nullptr);
        EXPECT_FALSE(rtree->HasRows());
        EXPECT_EQ(rtree->GetRowCount(), 0);
    }
}

// The tree shows a route while exactly one is selected. With two selected, HasOneSelectedRoute
// turns false but HasSelectedRoutes stays true, so the two questions must not be swapped for each
// other.
TEST_F(RouteWindowTest, TwoSelectedRoutesEmptyTheTree) {
    AddRoute(QStringLiteral("A"), {plant.overall, plant.env});
    AddRoute(QStringLiteral("B"), {plant.txt});
    ClickListRow(0);
    EXPECT_EQ(rtree->GetRoute(), list->GetRowRoute(0));
    EXPECT_TRUE(rtree->HasRows());
    EXPECT_TRUE(panel->HasOneSelectedRoute());

    // Control adds the second row to the selection instead of replacing it.
    ClickListRow(1, Qt::ControlModifier);
    EXPECT_EQ(list->GetSelCount(), 2);
    EXPECT_EQ(rtree->GetRoute(), nullptr);
    EXPECT_FALSE(rtree->HasRows());
    EXPECT_FALSE(panel->HasOneSelectedRoute());
    EXPECT_TRUE(panel->HasSelectedRoutes());
    // A drag of the list carries the window and the routes' ids.
    IdListPayload dragged;
    ASSERT_TRUE(DecodeRoute(list->RouteDragPayload(), dragged));
    EXPECT_EQ(dragged.window, list->GetSafeHwnd().value());
    // The ids are expected in row order, and they are the database ids of the routes, not their
    // row numbers.
    EXPECT_EQ(dragged.ids,
              (std::vector<int32_t>{list->GetRowRoute(0)->GetDbId(), list->GetRowRoute(1)->GetDbId()}));

    // A press on a selected row keeps the selection for a drag; the release alone selects it.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, ListRow(1).center());
    EXPECT_EQ(list->GetSelCount(), 2);
    // The release comes at the place of the press with no movement between, so no drag started and
    // the click may now reduce the selection to its row.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, ListRow(1).center());
    EXPECT_EQ(list->GetSelectedRoutes(), std::vector<CRoute*>{list->GetRowRoute(1)});
    EXPECT_EQ(rtree->GetRoute(), list->GetRowRoute(1));
}

// Clicks sent through the window, as the system sends them, go where a mouse grab says: the
// grab that a press on a selected route takes has to end with its release, or every later
// click of the program goes to the list, which passes them by.
TEST_F(RouteWindowTest, AClickOnTheSelectedRouteLetsTheMouseGoAgain) {
    AddRoute(QStringLiteral("A"), {plant.overall});
    AddRoute(QStringLiteral("B"), {plant.txt});
    ClickListRow(0);
    ASSERT_EQ(list->GetSelectedRoutes(), std::vector<CRoute*>{list->GetRowRoute(0)});
    // Mouse events sent to the QWindow pass through Qt's own choice of the receiving widget, which
    // respects a mouse grab. Events sent straight to a widget, as ClickListRow does, would skip
    // that and could not show a grab left behind.
    QWindow* window = list->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    // The window wants its own coordinates, so the middle of the row is mapped from the viewport
    // to the top-level widget.
    const auto inWindow = [&](int row) { return list->viewport()->mapTo(list->window(), ListRow(row).center()); };
    const auto rowColour = [&](const QImage& picture, int row) {
        return picture.pixelColor(ListRow(row).left() + 3, ListRow(row).center().y());
    };
    // Taken while the first row is selected: its first row gives the colour of a selection and its
    // second the plain colour of an unselected row.
    const QImage before = list->viewport()->grab().toImage();

    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(0));
    // Checked right after the release, before the next click, so that a grab still held shows here
    // and not just through the failing selection below.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->GetSelectedRoutes(), std::vector<CRoute*>{list->GetRowRoute(1)});
    EXPECT_EQ(rtree->GetRoute(), list->GetRowRoute(1));

    // The selection's colour went with the click to the second row; the first has its stripe.
    const QImage after = list->viewport()->grab().toImage();
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    after.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/route-list-second-clicked.png"));
    // The pictures are compared with each other and not with fixed colours. The first check makes
    // sure that selected and plain rows differ at all; without it the two that follow would say
    // little.
    EXPECT_NE(rowColour(before, 0), rowColour(before, 1));
    EXPECT_EQ(rowColour(after, 1), rowColour(before, 0));
    EXPECT_NE(rowColour(after, 0), rowColour(before, 0));
}

TEST_F(RouteWindowTest, RenamingToTheSameNameIsRefusedAndCancelStoresNothing) {
    CRoute* route = AddRoute(QStringLiteral("Tour"), {plant.overall});
    list->SelectRoute(route);
    // The whole row is remembered, so that a change to the identifier or the cell count would be
    // noticed along with one to the name.
    const QString before =
        RouteWindowSqlite(plant.path, QStringLiteral("SELECT Name, Guid, CellCount FROM Tbl_Routes;"));

    QString firstSeen, secondSeen;
    modaltest::BoxSeen box;
    // The two tests exclude each other. The step that looks for the edit field can therefore not
    // be handed the message box, nor the other way round.
    const auto isBox = [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; };
    const auto isDialog = [](QWidget* w) { return qobject_cast<QMessageBox*>(w) == nullptr; };
    // The chain is name dialog with OK, message box, name dialog again with Cancel. Each step sets
    // up the next one before its own click, because a click that opens another modal window does
    // not return until that window is closed.
    WhenModalIs(isDialog, [&](QWidget* dialog) {
        firstSeen = modaltest::Item<QLineEdit>(dialog, 1023)->text();
        WhenModalIs(isBox, [&](QWidget* modal) {
            auto* shown = qobject_cast<QMessageBox*>(modal);
            box.shown = true;
            box.text = shown->text();
            box.caption = shown->windowTitle();
            // The dialog again, once the box is answered.
            WhenModalIs(isDialog, [&](QWidget* again) {
                secondSeen = modaltest::Item<QLineEdit>(again, 1023)->text();
                modaltest::Item<QPushButton>(again, 2)->click();
            });
            shown->buttons().front()->click();
        });
        modaltest::Item<QPushButton>(dialog, 1)->click();
    });
    // Blocks until the whole chain has been played through, so the strings captured by reference
    // are still alive in every step and are filled when the call returns.
    panel->RenameRoute();
    EXPECT_EQ(firstSeen, QStringLiteral("Tour"));
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("Route with such name already exists!"));
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    EXPECT_EQ(secondSeen, QStringLiteral("Tour"));
    EXPECT_EQ(route->GetName(), QStringLiteral("Tour"));
    EXPECT_EQ(RouteWindowSqlite(plant.path, QStringLiteral("SELECT Name, Guid, CellCount FROM Tbl_Routes;")), before);
    // Also rules out that both readings above were "<failed>", which would compare as equal.
    EXPECT_EQ(RouteWindowSqlite(plant.path, QStringLiteral("SELECT Name FROM Tbl_Routes;")), QStringLiteral("Tour"));

    // A new name is taken and stored.
    const QString typed = QStringLiteral("Tour 2");
    // This time nothing of the offered name is recorded. The variable typed must stay alive until
    // RenameRoute returns, as the helper keeps its address.
    AnswerNameDialog(nullptr, &typed, true);
    panel->RenameRoute();
    EXPECT_EQ(RouteWindowSqlite(plant.path, QStringLiteral("SELECT Name FROM Tbl_Routes;")), typed);
    EXPECT_EQ(list->GetSelectedRoutes(), std::vector<CRoute*>{route});
}

// A drop on the empty part of the list asks for a name and makes a new route, while a drop on a
// row adds to that row's route without asking.
TEST_F(RouteWindowTest, DropBelowTheLastRowMakesARouteOfTheItemsOfThisDatabase) {
    AddRoute(QStringLiteral("Existing"), {plant.txt});
    // The value 2 keeps this cell out of routes, though it lies below one of the dragged points;
    // SetUp had given every cell the value 1.
    plant.overall->SetToRoute(2);
    // The list has a single route, so a point three row heights below it lies on no row.
    const QPoint below(10, ListRow(0).bottom() + 3 * ListRow(0).height());

    QString offered;
    // Nothing is typed, so the route takes the name the dialog offers.
    AnswerNameDialog(&offered, nullptr, true);
    const auto [effect, taken] =
        DragAndDrop(list, QStringLiteral("TreeLB"), TreePayload(tree, {plant.p1H, plant.w1}), below);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_TRUE(taken);
    // The offered name is that of the first dragged item: p1H comes before w1 in the payload.
    EXPECT_EQ(offered, QStringLiteral("1H"));
    CRoute* made = nullptr;
    for (const auto& route : plant.db->GetRoutes())
        if (route->GetName() == QStringLiteral("1H"))
            made = route.get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(list->GetSelectedRoutes(), std::vector<CRoute*>{made});
    EXPECT_EQ(rtree->GetRoute(), made);
    // The route gets the cells found below both dragged items, not the items themselves: five
    // cells from two points, with Overall missing because of its setting.
    const std::vector<int32_t> expected =
        IdsOf({plant.spec1H, plant.wave, plant.record, plant.env, plant.specW1});
    EXPECT_EQ(IdsOf(made->GetItems()), expected) << "Overall (ToRoute 2) left out";
    // IdsOf sorts its result, so the ids read from the file are sorted as well before the two are
    // compared.
    std::vector<int32_t> stored = StoredCellIds(plant.path, made->GetDbId());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, expected);

    // On a row: the route takes the cells it lacks.
    const int row = int(RowNames().indexOf(QStringLiteral("Existing")));
    // The row is looked up by name because the new route may have changed the row numbers.
    CRoute* existing = list->GetRowRoute(row);
    ASSERT_EQ(existing->GetName(), QStringLiteral("Existing"));
    // No dialog is prepared here, as a drop on a row needs no name.
    DragAndDrop(list, QStringLiteral("TreeLB"), TreePayload(tree, {plant.pic}), ListRow(row).center());
    EXPECT_EQ(IdsOf(existing->GetItems()), IdsOf({plant.txt, plant.pic}));
    // The drop also moves the selection from the route made before to the one that received the
    // cell.
    EXPECT_EQ(list->GetSelectedRoutes(), std::vector<CRoute*>{existing});
}

TEST_F(RouteWindowTest, ItemsOfAnotherDatabaseOnlyMakeAnEmptyRoute) {
    // The same fixture in a second file. Its items may well have ids that also exist in the first
    // database, so the ids alone cannot decide where a dragged item belongs.
    TreePlant other;
    ASSERT_TRUE(other.root);
    // Declared after the plant and so destroyed before it, as the tree shows items that the plant
    // owns. It is created as a real window because the payload names its source by handle.
    CDBTree otherTree(other.root, nullptr);
    ASSERT_TRUE(otherTree.Create(nullptr, platform::ui::RECT{0, 0, 200, 200}, 0, 1));
    CRoute* route = AddRoute(QStringLiteral("Kept"), {plant.txt});

    // On a row nothing changes.
    const auto onRow = DragAndDrop(list, QStringLiteral("TreeLB"), TreePayload(&otherTree, {other.pump}),
                                   ListRow(0).center());
    // Besides the refusal, the route's cells and the number of routes must be unchanged.
    EXPECT_FALSE(onRow.second);
    EXPECT_EQ(IdsOf(route->GetItems()), IdsOf({plant.txt}));
    EXPECT_EQ(plant.db->GetRoutes().size(), 1u);

    // Below the last row the dialog still comes, and OK makes an empty route.
    QString offered;
    AnswerNameDialog(&offered, nullptr, true);
    DragAndDrop(list, QStringLiteral("TreeLB"), TreePayload(&otherTree, {other.pump}),
                QPoint(10, ListRow(0).bottom() + 2 * ListRow(0).height()));
    // The name is still taken from the dragged item, although none of its cells can join a route
    // of this database.
    EXPECT_EQ(offered, QStringLiteral("Pump"));
    ASSERT_EQ(plant.db->GetRoutes().size(), 2u);
    CRoute* made = nullptr;
    for (const auto& r : plant.db->GetRoutes())
        if (r->GetName() == QStringLiteral("Pump"))
            made = r.get();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetItems().empty());
    // The empty route is written to the file too, with a cell count of 0, and does not exist in
    // memory alone.
    EXPECT_EQ(RouteWindowSqlite(plant.path, QStringLiteral("SELECT CellCount FROM Tbl_Routes WHERE Name = 'Pump';")),
              QStringLiteral("0"));
}

TEST_F(RouteWindowTest, DeletingTheShownRouteEmptiesTheTreeFirst) {
    CRoute* route = AddRoute(QStringLiteral("Gone"), {plant.overall, plant.env});
    AddRoute(QStringLiteral("Stays"), {plant.txt});
    list->SelectRoute(route);
    ASSERT_TRUE(rtree->HasRows());
    modaltest::BoxSeen box;
    // The answer has to be prepared before the key is sent, because the question blocks the key's
    // handler until it is closed.
    modaltest::AnswerNextBox(box, nullptr, QMessageBox::Yes);
    // The Delete key of the list.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(box.shown);
    // Each route's name is followed by a line break, the last one included. The question for the
    // tree's rows in a later test ends without one.
    EXPECT_EQ(box.text, QStringLiteral("Do you really want to delete following route(s)?\r\nGone\r\n"));
    EXPECT_EQ(box.caption, QStringLiteral("Confirm"));
    // A deleted route must not stay behind in the tree, whose rows and route pointer would
    // otherwise refer to an object that is gone.
    EXPECT_EQ(rtree->GetRoute(), nullptr);
    EXPECT_FALSE(rtree->HasRows());
    EXPECT_EQ(rtree->GetRowCount(), 0);
    EXPECT_EQ(RowNames(), QStringList{"Stays"});
    EXPECT_EQ(RouteWindowSqlite(plant.path, QStringLiteral("SELECT Name FROM Tbl_Routes;")), QStringLiteral("Stays"));
}

TEST_F(RouteWindowTest, RouteTreeShowsMachinesPointsAndCells) {
    // One cell hangs directly on a machine and one directly on the site. They are the two cases in
    // which there is no point above the cell.
    CDataCell* direct = plant.AddCell(plant.pump, 1, QStringLiteral("Direct"));
    CDataCell* loose = plant.AddCell(plant.north, 1, QStringLiteral("Loose"));
    // These cells were added after SetUp had marked the others, so they have to be marked and
    // stored here.
    for (CDataCell* cell : {direct, loose}) {
        cell->SetToRoute(1);
        ASSERT_TRUE(cell->InsertIntoDb());
    }
    // The cells are added in an order unlike that of the database tree, so the checks below show
    // that the rows follow the tree and not the route's list.
    CRoute* route = AddRoute(QStringLiteral("Tour"), {plant.env, plant.overall, direct, loose, plant.spec1H});
    list->SelectRoute(route);
    ASSERT_EQ(rtree->GetMachineRows().size(), 2u);
    EXPECT_EQ(rtree->GetRowCount(), 2) << "collapsed machine rows";
    CNRouteItem* pump = MachineRow(plant.pump);
    CNRouteItem* fan = MachineRow(plant.fan);
    ASSERT_TRUE(pump && fan);
    EXPECT_LT(rtree->RowOfItem(pump), rtree->RowOfItem(fan)) << "tree order";
    EXPECT_EQ(rtree->FindRowFor(loose), nullptr) << "below no machine";

    // Opens one level: the points below the machine appear, while their cells stay hidden.
    rtree->ExpandItem(pump, false, false);
    CNRouteItem* point = rtree->FindRowFor(plant.p1H);
    CNRouteItem* directRow = rtree->FindRowFor(direct);
    ASSERT_TRUE(point && directRow);
    EXPECT_EQ(point->GetParentRow(), pump);
    EXPECT_EQ(directRow->GetParentRow(), pump) << "a cell without point hangs under its machine";
    EXPECT_GE(rtree->RowOfItem(point), 0);
    // A row inside a collapsed parent can still be found by its item, but has no position, which
    // RowOfItem reports as -1.
    EXPECT_EQ(rtree->RowOfItem(rtree->FindRowFor(plant.overall)), -1) << "the point is still collapsed";
    rtree->ExpandItem(point, false, false);
    const int overallRow = rtree->RowOfItem(rtree->FindRowFor(plant.overall));
    const int specRow = rtree->RowOfItem(rtree->FindRowFor(plant.spec1H));
    EXPECT_GT(overallRow, rtree->RowOfItem(point));
    // Overall was added second and the spectrum last, yet they stand directly below each other.
    EXPECT_EQ(specRow, overallRow + 1) << "cells in database tree order";
    EXPECT_EQ(rtree->FindRowFor(plant.spec1H)->GetName(), QStringLiteral("Spectrum"));
    EXPECT_EQ(point->GetName(), QStringLiteral("1H"));
    // A machine row carries the path from the site down, which tells machines of the same name at
    // different sites apart.
    EXPECT_EQ(pump->GetName(), QStringLiteral("North\\Pump"));

    // A drop of the site adds its machines' cells, not the loose one (already listed but
    // never shown), and stores the route.
    route->RemoveItem(loose);
    route->Save();
    DragAndDrop(rtree, QStringLiteral("TreeLB"), TreePayload(tree, {plant.north}), QPoint(5, 5));
    // The cell may go to routes and lies below the dropped site, so what keeps it out is that no
    // machine stands above it.
    EXPECT_FALSE(route->ContainsItem(loose));
    EXPECT_TRUE(route->ContainsItem(plant.photo));
    EXPECT_EQ(rtree->FindRowFor(loose), nullptr);
    // Comparing the count with the route in memory shows that the drop itself stored the route;
    // the test does not save after it.
    const std::vector<int32_t> stored = StoredCellIds(plant.path, route->GetDbId());
    EXPECT_EQ(stored.size(), route->GetItems().size());
    EXPECT_EQ(std::count(stored.begin(), stored.end(), loose->GetId()), 0);
}

TEST_F(RouteWindowTest, DropsOnTheRouteTreeAddCellsOnceAndNeedARoute) {
    // No route shown.
    {
        modaltest::BoxSeen box;
        modaltest::AnswerNextBox(box, nullptr);
        const auto [effect, taken] =
            DragAndDrop(rtree, QStringLiteral("TreeLB"), TreePayload(tree, {plant.press}), QPoint(5, 5));
        // No effect is offered while hovering, but DragAndDrop sends the drop all the same, and
        // that is what brings up the message checked below.
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        EXPECT_FALSE(taken);
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(box.text, QStringLiteral("Select route first!"));
        EXPECT_EQ(box.caption, QStringLiteral("Error"));
    }
    CRoute* route = AddRoute(QStringLiteral("Tour"), {plant.overall});
    list->SelectRoute(route);
    const auto [effect, taken] =
        DragAndDrop(rtree, QStringLiteral("TreeLB"), TreePayload(tree, {plant.press}), QPoint(5, 5));
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_TRUE(taken);
    // The cell the route already had, plus the four cells found below the press.
    const std::vector<int32_t> expected =
        IdsOf({plant.overall, plant.txt, plant.pic, plant.pic2, plant.specP1});
    EXPECT_EQ(IdsOf(route->GetItems()), expected);
    ASSERT_NE(MachineRow(plant.press), nullptr);

    modaltest::BoxSeen again;
    modaltest::AnswerNextBox(again, nullptr);
    DragAndDrop(rtree, QStringLiteral("TreeLB"), TreePayload(tree, {plant.press}), QPoint(5, 5));
    ASSERT_TRUE(again.shown);
    // The number counts the cells of the dropped item, not those of the route: the press has four,
    // while the route holds five.
    EXPECT_EQ(again.text, QStringLiteral("All data cells(4) are allready in route."));
    EXPECT_EQ(again.caption, QStringLiteral("Info"));

    // The same result is checked once more on routes loaded from the file, after the window has
    // been closed.
    Reopened file = Reopen();
    CRoute* stored = file.Find(QStringLiteral("Tour"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(IdsOf(stored->GetItems()), expected);
    file.db->CloseDatabase();
}

TEST_F(RouteWindowTest, DeletingRowsTakesTheirCellsOutOnceAndForgetsMachinePositions) {
    // Two of the five cells lie below the point that is deleted next. One of them is also selected
    // by itself, so it is reached in two ways and must still be removed just once.
    CRoute* route =
        AddRoute(QStringLiteral("Tour"), {plant.overall, plant.spec1H, plant.orbit, plant.env, plant.txt});
    list->SelectRoute(route);
    CNRouteItem* pump = MachineRow(plant.pump);
    // Rows are selected by position, and a row below a collapsed parent has none, so the machine
    // is opened all the way first.
    rtree->ExpandItemFully(pump);
    CNRouteItem* point = rtree->FindRowFor(plant.p1H);
    rtree->ClearSelection();
    rtree->SetRowSelected(rtree->RowOfItem(point), true);
    rtree->SetRowSelected(rtree->RowOfItem(rtree->FindRowFor(plant.spec1H)), true);
    EXPECT_TRUE(panel->HasSelectedRows());
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, nullptr, QMessageBox::Yes);
    // The Delete key of the tree.
    rtree->setFocus();
    QTest::keyClick(rtree, Qt::Key_Delete);
    ASSERT_TRUE(box.shown);
    // The question names the selected rows in the order shown. Overall, which goes with its point,
    // is not mentioned.
    EXPECT_EQ(box.text, QStringLiteral("Do you really want to delete following item(s)?\r\n1H\r\nSpectrum"));
    // Of five cells three remain: the point takes Overall and the spectrum with it, and selecting
    // the spectrum as well changes nothing.
    EXPECT_EQ(IdsOf(route->GetItems()), IdsOf({plant.orbit, plant.env, plant.txt}));
    EXPECT_EQ(rtree->FindRowFor(plant.p1H), nullptr);
    EXPECT_EQ(rtree->FindRowFor(plant.overall), nullptr);
    EXPECT_TRUE(rtree->RowIndexMatches());
    std::vector<int32_t> stored = StoredCellIds(plant.path, route->GetDbId());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, IdsOf({plant.orbit, plant.env, plant.txt}));

    // A machine row in a route of its own order: its position goes with it.
    route->SetSortMode(1);
    // Two machines get a position, so that the checks can tell removing one entry from dropping
    // the whole order.
    route->SetSortValue(plant.fan->GetId(), 4);
    route->SetSortValue(plant.press->GetId(), 5);
    route->Save();
    rtree->ClearSelection();
    rtree->SetRowSelected(rtree->RowOfItem(MachineRow(plant.fan)), true);
    modaltest::BoxSeen machineBox;
    modaltest::AnswerNextBox(machineBox, nullptr, QMessageBox::Yes);
    panel->DeleteSelectedRows();
    // A lookup gives -1 for a machine that has no position in the route.
    EXPECT_EQ(route->LookupIntMapValue(plant.fan->GetId()), -1);
    EXPECT_FALSE(route->ContainsItem(plant.env));

    // Read now, because the branches belong to the database that Reopen leaves behind.
    const int32_t fanId = plant.fan->GetId(), pressId = plant.press->GetId();
    Reopened file = Reopen();
    CRoute* again = file.Find(QStringLiteral("Tour"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSortMode(), 1);
    EXPECT_EQ(again->LookupIntMapValue(fanId), -1);
    // The press keeps the value 5: the remaining positions are not renumbered to close the gap.
    EXPECT_EQ(again->LookupIntMapValue(pressId), 5);
    file.db->CloseDatabase();
}

TEST_F(RouteWindowTest, FirstMachineDragSwitchesToTheRoutesOwnOrder) {
    // The cells are added in the order press, fan, pump. The rows come as pump, fan, press, so a
    // route with sort mode 0 follows the database tree.
    CRoute* route = AddRoute(QStringLiteral("Tour"), {plant.txt, plant.env, plant.overall});
    list->SelectRoute(route);
    ASSERT_EQ(rtree->GetRowCount(), 3);
    EXPECT_EQ(rtree->GetRowItem(0), MachineRow(plant.pump));
    EXPECT_EQ(rtree->GetRowItem(1), MachineRow(plant.fan));
    EXPECT_EQ(rtree->GetRowItem(2), MachineRow(plant.press));
    EXPECT_EQ(route->GetSortMode(), 0);

    // Press dragged onto Pump: after it, Fan moves down.
    rtree->ClearSelection();
    // Row 2 is the press, as checked above. The payload is built from the selected row.
    rtree->SetRowSelected(2, true);
    const QByteArray payload = rtree->MachineDragPayload();
    ASSERT_FALSE(payload.isEmpty());
    const auto [effect, taken] =
        DragAndDrop(rtree, QStringLiteral("RouteMachine"), payload, TreeRowPoint(MachineRow(plant.pump)));
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    EXPECT_TRUE(taken);
    EXPECT_EQ(route->GetSortMode(), 1);
    EXPECT_EQ(rtree->GetRowItem(0), MachineRow(plant.pump));
    // The dragged machine lands directly behind the one it was dropped on: pump, fan, press
    // becomes pump, press, fan.
    EXPECT_EQ(rtree->GetRowItem(1), MachineRow(plant.press));
    EXPECT_EQ(rtree->GetRowItem(2), MachineRow(plant.fan));
    EXPECT_TRUE(rtree->RowIndexMatches());

    // Onto a cell row nothing moves.
    rtree->ExpandItemFully(MachineRow(plant.pump));
    // Expanding the pump has pushed the rows below it down, so the fan's position is asked for
    // again instead of being counted.
    rtree->ClearSelection();
    rtree->SetRowSelected(rtree->RowOfItem(MachineRow(plant.fan)), true);
    const auto onCell = DragAndDrop(rtree, QStringLiteral("RouteMachine"), rtree->MachineDragPayload(),
                                    TreeRowPoint(rtree->FindRowFor(plant.overall)));
    EXPECT_EQ(onCell.first, DROPEFFECT_NONE);

    // A payload of another window is refused.
    IdListPayload foreign{list->GetSafeHwnd().value(), {plant.fan->GetId()}};
    // The payload names a machine the route does contain. What differs is the window handle, which
    // is the list's and not the tree's, so the refusal rests on the handle.
    EXPECT_EQ(
        DragAndDrop(rtree, QStringLiteral("RouteMachine"), EncodeRouteMachine(foreign), QPoint(5, 5)).first,
        DROPEFFECT_NONE);

    // Reads the column with the tool while the window is still open, which shows that the drop
    // stored the order at once and not the closing of the window.
    const QString params = RouteWindowSqlite(plant.path, QStringLiteral("SELECT Params FROM Tbl_Routes;"));
    EXPECT_TRUE(params.contains(QStringLiteral("RouteSrt"))) << params.toStdString();
    const int32_t pumpId = plant.pump->GetId(), pressId = plant.press->GetId(), fanId = plant.fan->GetId();
    Reopened file = Reopen();
    CRoute* again = file.Find(QStringLiteral("Tour"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSortMode(), 1);
    // All three machines got a position, counted from 0 in the order shown, and not just the one
    // that was dragged.
    EXPECT_EQ(again->LookupIntMapValue(pumpId), 0);
    EXPECT_EQ(again->LookupIntMapValue(pressId), 1);
    EXPECT_EQ(again->LookupIntMapValue(fanId), 2);
    file.db->CloseDatabase();
}

TEST_F(RouteWindowTest, AlternativeNamesShowShortPaths) {
    ASSERT_TRUE(plant.north->SetShortName(QStringLiteral("N")));
    ASSERT_TRUE(plant.pump->SetShortName(QStringLiteral("PU")));
    CRoute* route = AddRoute(QStringLiteral("Tour"), {plant.overall});
    list->SelectRoute(route);
    CNRouteItem* pump = MachineRow(plant.pump);
    ASSERT_NE(pump, nullptr);
    // The argument chooses the form of the path: false gives the names, true the short names
    // joined in the same way.
    EXPECT_EQ(pump->GetDisplayText(false), QStringLiteral("North\\Pump"));
    // One call on the database window has to reach both the tree, which changes its texts, and the
    // header, whose subtitle tells the user about it.
    child->SetRouteShowAltName(true);
    EXPECT_TRUE(rtree->GetShowAltNames());
    EXPECT_EQ(pump->GetDisplayText(rtree->GetShowAltNames()), QStringLiteral("N\\PU"));
    EXPECT_EQ(wnd->GetInfoWnd()->GetSubtitle(), QStringLiteral(" - alternative names are displayed"));
    child->SetRouteShowAltName(false);
    EXPECT_FALSE(rtree->GetShowAltNames());
    EXPECT_TRUE(wnd->GetInfoWnd()->GetSubtitle().isEmpty());

    // The tree's menu names the machine through its dialog; the name is stored.
    rtree->ClearSelection();
    rtree->SetRowSelected(rtree->RowOfItem(pump), true);
    modaltest::WhenModal([](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        // In a lambda a fatal assertion leaves just the lambda. The dialog would then stay open,
        // though the test is marked as failed.
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("PU"));
        edit->setText(QStringLiteral("P9"));
        modaltest::Item<QPushButton>(dialog, 1)->click();
    });
    panel->SetAltName();
    // The id outlives the reopening, the branch pointer does not; the machine is found again in
    // the new tree by this number.
    const int32_t pumpId = plant.pump->GetId();
    Reopened file = Reopen();
    auto* again = dynamic_cast<CBranch*>(file.db->FindTreeItem(pumpId));
    ASSERT_NE(again, nullptr);
    QString shortName;
    ASSERT_TRUE(again->GetShortName(shortName));
    EXPECT_EQ(shortName, QStringLiteral("P9"));
    file.db->CloseDatabase();
}

// The deletion starts in the database tree, not in the route window. The route, its rows and the
// stored list all have to follow.
TEST_F(RouteWindowTest, DeletingASiteRemovesItsMachinesRows) {
    CRoute* route = AddRoute(QStringLiteral("Tour"), {plant.overall, plant.env, plant.txt});
    list->SelectRoute(route);
    ASSERT_EQ(rtree->GetMachineRows().size(), 3u);
    ExpandAll();
    tree->ClearSelection();
    tree->SetRowSelected(tree->RowOfItem(plant.north), true);
    // Taken before the deletion so that the stored list can be compared with a plain number.
    const int32_t txtId = plant.txt->GetId();
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, nullptr, QMessageBox::Yes);
    tree->DeleteSelection();
    ASSERT_TRUE(box.shown);
    // The pump and the fan stand below the deleted site, so of three machine rows the press alone
    // is left.
    ASSERT_EQ(rtree->GetMachineRows().size(), 1u);
    EXPECT_EQ(rtree->GetMachineRows()[0]->GetLink(), plant.press);
    EXPECT_EQ(rtree->GetRowCount(), 1);
    ASSERT_EQ(route->GetItems().size(), 1u);
    // The deletion has rewritten the stored list by itself; the test does not save the route.
    EXPECT_EQ(StoredCellIds(plant.path, route->GetDbId()), std::vector<int32_t>{txtId});
}

TEST_F(RouteWindowTest, RemovalFromAWorkerRunsOnTheGuiThread) {
    CRoute* route = AddRoute(QStringLiteral("Tour"), {plant.overall, plant.env});
    CRoute* other = AddRoute(QStringLiteral("Other"), {plant.txt});
    list->SelectRoute(route);
    ASSERT_NE(rtree->FindRowFor(plant.env), nullptr);
    std::vector<CRoute*> changed;
    std::atomic<bool> done{false};
    // The flag is set after the result is written, and the result is read after join, so the two
    // threads do not touch the vector at the same time.
    std::thread worker([&] {
        changed = panel->RemoveItemFromRoutes(plant.w1);
        done = true;
    });
    // Waiting this way keeps the GUI thread's event loop running, and the removal needs it because
    // its work is passed to that thread. Calling join straight away would leave both threads
    // waiting for each other.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    // Just the changed routes are returned. The other route held no cell below the removed item
    // and is not among them.
    EXPECT_EQ(changed, std::vector<CRoute*>{route});
    EXPECT_EQ(IdsOf(route->GetItems()), IdsOf({plant.overall}));
    EXPECT_EQ(IdsOf(other->GetItems()), IdsOf({plant.txt}));
    EXPECT_EQ(rtree->FindRowFor(plant.env), nullptr);
    EXPECT_EQ(rtree->FindRowFor(plant.w1), nullptr);
    EXPECT_NE(MachineRow(plant.fan), nullptr) << "a machine row left without children stays";
    EXPECT_TRUE(rtree->RowIndexMatches());
    // Nothing is stored: the caller stores.
    EXPECT_EQ(StoredCellIds(plant.path, route->GetDbId()).size(), 2u);
}

TEST_F(RouteWindowTest, ADeletedCellsIdNeverJoinsItsRoutesAgain) {
    // Added after all other cells, so that its number is the one the file hands out again once the
    // cell is deleted; the assertion on the fresh cell confirms it.
    CDataCell* last = plant.AddCell(plant.pP1, 1, QStringLiteral("Last"));
    last->SetToRoute(1);
    ASSERT_TRUE(last->InsertIntoDb());
    const int32_t lastId = last->GetId();
    CRoute* route = AddRoute(QStringLiteral("Hidden"), {plant.txt, last});
    const int32_t routeId = route->GetDbId();
    // Not sorted here: the list is stored in the order in which the cells were added.
    ASSERT_EQ(StoredCellIds(plant.path, routeId), (std::vector<int32_t>{plant.txt->GetId(), lastId}));
    EXPECT_EQ(rtree->GetRoute(), nullptr) << "the route is never shown";

    ExpandAll();
    tree->ClearSelection();
    // The row is selected by its position, which it has because the tree was fully expanded
    // before.
    tree->SetRowSelected(tree->RowOfItem(last), true);
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, nullptr, QMessageBox::Yes);
    tree->DeleteSelection();
    ASSERT_TRUE(box.shown);
    // The id has to leave the stored list even though no view shows this route. If it stayed, it
    // would point at whichever cell gets the number next.
    EXPECT_EQ(StoredCellIds(plant.path, routeId), std::vector<int32_t>{plant.txt->GetId()});

    CDataCell* fresh = plant.AddCell(plant.pP1, 1, QStringLiteral("Fresh"));
    // The new cell may go to routes as well, so its own setting cannot be what keeps it out after
    // reopening.
    fresh->SetToRoute(1);
    ASSERT_TRUE(fresh->InsertIntoDb());
    ASSERT_EQ(fresh->GetId(), lastId) << "the file gives the new cell the deleted one's id";

    const int32_t txtId = plant.txt->GetId();
    Reopened file = Reopen();
    CRoute* again = file.Find(QStringLiteral("Hidden"));
    ASSERT_NE(again, nullptr);
    // One cell and not two: an id left in the list would now have brought in the fresh cell.
    ASSERT_EQ(again->GetItems().size(), 1u);
    EXPECT_EQ(again->GetItems()[0]->GetId(), txtId);
    file.db->CloseDatabase();
}

TEST_F(RouteWindowTest, PaintedListHeaderAndTitle) {
    // Four routes give plain rows of both stripes besides the selected one.
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
        AddRoute(QString::fromLatin1(name), {plant.overall, plant.env});
    list->SelectRow(2);
    ExpandAll();
    rtree->ExpandItemFully(MachineRow(plant.pump));
    QCoreApplication::processEvents();
    const CFixedGdiSet& gdi = g_FixedGdiSet;

    const QImage listImage = list->viewport()->grab().toImage();
    const auto probe = [&](int row) {
        const QRect r = ListRow(row);
        // Right of the text, where only the background shows.
        return listImage.pixelColor(r.right() - 3, r.center().y());
    };
    EXPECT_EQ(probe(2), gdi.brSelection.Get().color());
    // Rows 1 and 3 carry the stripe and row 0 the window colour. Row 2 would be plain as well, but
    // the selection covers it.
    EXPECT_EQ(probe(1), QColor(255, 250, 205));
    EXPECT_EQ(probe(0), gdi.clrWindow);
    EXPECT_EQ(probe(3), QColor(255, 250, 205));

    CRouteInfoWnd* header = wnd->GetInfoWnd();
    EXPECT_EQ(header->height(), CRouteWnd::kHeaderHeight);
    EXPECT_EQ(header->GetTitle(), QStringLiteral("Routes"));
    const QImage headerImage = header->grab().toImage();
    // The lowest pixel row of the header is a black line, and the one just above it is background
    // again, so the line is exactly one pixel high.
    EXPECT_EQ(headerImage.pixelColor(header->width() / 2, header->height() - 1), QColor(0, 0, 0));
    EXPECT_EQ(headerImage.pixelColor(header->width() / 2, header->height() - 2), gdi.clrWindow);
    // The title's ink starts right of the picture (48 wide at x = 10), at its place.
    ASSERT_NE(header->GetPicture(), nullptr);
    // With a picture 48 wide this gives 78. It lies 20 pixels behind the picture's right edge,
    // which is at 58.
    const int textX = header->GetPicture()->width() + 30;
    bool ink = false;
    // Looks for one dark pixel in a field 60 wide around the middle of the header. Text smoothing
    // makes single pixels unreliable, so a lightness below 100 anywhere in it is enough.
    for (int x = textX; x < textX + 60 && !ink; ++x)
        for (int y = header->height() / 2 - 5; y < header->height() / 2 + 20 && !ink; ++y)
            ink = headerImage.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(ink);
    bool inkLeft = false;
    // Covers x from 62 to 76, a little clear of the picture on one side and of the title on the
    // other. The last pixel row is left out, because the black line there would count as ink.
    for (int x = 62; x < textX - 1 && !inkLeft; ++x)
        for (int y = 0; y < header->height() - 1 && !inkLeft; ++y)
            inkLeft = headerImage.pixelColor(x, y).lightness() < 100;
    EXPECT_FALSE(inkLeft) << "nothing between the picture and the title";
    SaveArtefact(wnd, QStringLiteral("route-window"));
}

TEST_F(RouteWindowTest, DatabaseWindowHoldsTheRouteWindowAsChild4) {
    EXPECT_EQ(child->GetRoutePlace(), wnd);
    EXPECT_EQ(wnd->objectName(), QStringLiteral("4"));
    EXPECT_EQ(wnd->parentWidget(), child->GetClient());
    EXPECT_TRUE(wnd->isVisible());
    // The graphs and the routes share one place in the window, so showing the one hides the other.
    child->ShowGraphPane();
    QCoreApplication::processEvents();
    EXPECT_FALSE(wnd->isVisible());
    child->ShowRouteWnd();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wnd->isVisible());
    // The list panel begins right where the header ends, with no gap and no overlap.
    EXPECT_EQ(wnd->GetRouteList()->geometry().top(), CRouteWnd::kHeaderHeight);

    // Around a restore nothing shown points at the routes; afterwards they are listed again.
    CRoute* route = AddRoute(QStringLiteral("Tour"), {plant.overall});
    list->SelectRoute(route);
    ASSERT_TRUE(rtree->HasRows());
    // The routes may be replaced while the views are released, so the list gives up its rows and
    // the tree its route; a pointer kept here would outlive its object.
    child->ReleaseTreeViews();
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(rtree->GetRoute(), nullptr);
    EXPECT_EQ(rtree->GetRowCount(), 0);
    child->ReattachTreeViews();
    EXPECT_EQ(RowNames(), QStringList{"Tour"});

    // A window made with "RouteShowAltName" 1 shows the alternative names.
    ScopedSetting altNames(g_UserGlobalSettings.RouteShowAltName, 1);
    // A second database, because the setting is looked at when a window is made and the fixture's
    // own window exists already.
    TreePlant other;
    ASSERT_TRUE(other.root);
    auto* second = new CDBChild(other.db.get());
    ASSERT_TRUE(frame.AddDatabaseWindow(second));
    ASSERT_NE(second->GetRouteWnd(), nullptr);
    EXPECT_TRUE(second->GetRouteWnd()->GetRouteList()->GetTree()->GetShowAltNames());
    EXPECT_EQ(second->GetRouteWnd()->GetInfoWnd()->GetSubtitle(),
              QStringLiteral(" - alternative names are displayed"));
    // Closed and deleted before the end of the test, since the database it shows belongs to the
    // local plant and goes away with it.
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Chooses the entry of the next popup menu with the keys (-1 closes it), recording its entries.
void ChooseFromNextMenu(QStringList& entries, int index) {
    // A popup menu blocks its caller like a modal dialog, so the choice is made from a timer
    // started before the click. The list of entries is filled later through a reference and must
    // live until the menu has closed.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &entries, index] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the keys are sent, as choosing an entry can open a dialog whose event
        // loop would let the timer fire again.
        poll->stop();
        poll->deleteLater();
        for (const QAction* action : menu->actions())
            entries << action->text();
        if (index < 0) {
            menu->close();
            return;
        }
        // A menu just opened has no entry highlighted, and the first Down goes to entry 0. Index 2
        // therefore takes three presses and lands on the third entry.
        for (int i = 0; i <= index; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll->start(10);
}

TEST_F(RouteWindowTest, ContextMenusOfTheListAndTheTree) {
    AddRoute(QStringLiteral("A"), {plant.overall});
    CRoute* b = AddRoute(QStringLiteral("B"), {plant.env});
    QStringList listEntries;
    // Index 2 is "Delete" in the list's menu, which then asks for confirmation.
    ChooseFromNextMenu(listEntries, 2);
    modaltest::BoxSeen box;
    // Both answers are waiting before the click. They do not get in each other's way, because one
    // looks for a popup and the other for a modal window.
    modaltest::AnswerNextBox(box, nullptr, QMessageBox::Yes);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, ListRow(1).center());
    EXPECT_EQ(listEntries, (QStringList{"New", "Rename", "Delete"}));
    ASSERT_TRUE(box.shown);
    EXPECT_TRUE(box.text.endsWith(QStringLiteral("\r\nB\r\n"))) << "the clicked row alone";
    EXPECT_EQ(RowNames(), QStringList{"A"});
    (void)b;

    // The tree: a branch row offers its alternative name first.
    list->SelectRow(0);
    CNRouteItem* pump = MachineRow(plant.pump);
    ASSERT_NE(pump, nullptr);
    QStringList treeEntries;
    // Index 0 takes one press of Down and chooses the alternative name.
    ChooseFromNextMenu(treeEntries, 0);
    bool dialogShown = false;
    // The dialog is cancelled, so the machine keeps its name for the rest of the test.
    m_polls.push_back(modaltest::WhenModal([&](QWidget* dialog) {
        dialogShown = dialog->windowTitle() == QStringLiteral("Set Route Alt. Name");
        modaltest::Item<QPushButton>(dialog, 2)->click();
    }));
    QTest::mouseClick(rtree->viewport(), Qt::RightButton, {}, TreeRowPoint(pump));
    EXPECT_EQ(treeEntries, (QStringList{"Set Route Alt. Name", "Delete"}));
    EXPECT_TRUE(dialogShown);

    rtree->ExpandItemFully(pump);
    QStringList cellEntries;
    // The menu is closed without a choice, as just its entries matter: a cell has no alternative
    // name to set.
    ChooseFromNextMenu(cellEntries, -1);
    QTest::mouseClick(rtree->viewport(), Qt::RightButton, {}, TreeRowPoint(rtree->FindRowFor(plant.overall)));
    EXPECT_EQ(cellEntries, QStringList{"Delete"});
}

} // namespace
