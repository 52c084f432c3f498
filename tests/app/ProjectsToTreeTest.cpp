// Projects of a collector's project list dragged out with the mouse and dropped on a branch of
// the database tree, and a point of a project's content list dropped on a database point: the
// drag's payload as the list offers it, and the stored branches and cells read back from the
// file after reopening.
#include "TreeTestSupport.h"
#include "controls/DragDrop.h"
#include "controls/DragFormats.h"
#include "instruments/gui/InstrumentWindows.h"
#include "instruments/gui/K350ContentList.h"
#include "instruments/gui/ProjectList.h"
#include "instruments/gui/ProjectsWnd.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"
#include "instruments/k350/K350Tree.h"
#include "model/tree/MeasValue.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>

#include <set>

namespace projects_to_tree_test {

// Splits the 64-bit time into the two halves of FILETIME, the low one first: 0x100000005 becomes
// low 5 and high 1.
FILETIME FileTimeAtMs(double ms) {
    const uint64_t t = MsToFileTime(ms);
    return FILETIME{uint32_t(t), uint32_t(t >> 32)};
}

// A tree window on a test plant, plus a collector with two measured projects shown in its own
// window. Each project holds one point with one velocity value, and expected remembers which value
// belongs to which point.
class ProjectsToTree : public treetest::TreeWindowTest<CDBChild> {
protected:
    void SetUp() override {
        // The static runs its initialiser once per process, so later tests of this fixture do not
        // register the formats and windows again.
        static const bool once = [] {
            RegisterDragFormats();
            RegisterProjectContentWindows();
            return true;
        }();
        (void)once;
        TreeWindowTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
        // asked for here before tree and plant are used.
        ASSERT_FALSE(HasFatalFailure());
        ExpandAll();
        // Two off-route projects of the collector, a point with a velocity value each.
        AddAnalyser(QStringLiteral("Gearbox in"), 4.5, 7000.0);
        // The order fixes the rows: "Gearbox in" is project 0 and "Gearbox out" is project 1. Both
        // exist before the window is built and the list filled.
        AddAnalyser(QStringLiteral("Gearbox out"), 6.25, 9000.0);
        projects = std::make_unique<CProjectsWnd>(&k350);
        projects->resize(700, 300);
        projects->show();
        // The tests aim the mouse at row rectangles, which need a window that is really laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(projects.get()));
        list = projects->GetProjectList();
        list->Refill();
        ASSERT_EQ(list->GetModel()->rowCount(), 2);
    }
    void TearDown() override {
        // The window refers to k350 and to the list inside it, so it goes first, while the
        // collector and the base's windows still exist.
        projects.reset();
        TreeWindowTest::TearDown();
    }
    // Builds one project from the inside out: a point, its RMS velocity measurement made active,
    // and a single value with its time. The caller has to check for fatal failures if it depends
    // on the result, as the assertion below only leaves this method.
    void AddAnalyser(const QString& pointName, double value, double ms) {
        auto analyser = std::make_unique<CK350Analyser>(&k350);
        auto point = std::make_unique<CK350MeasPoint>(pointName, analyser.get(), INSTRUMENT_K350);
        CK350Meas* velocity = nullptr;
        // Types are compared by address, so the match is on the one type object that the lookup
        // returns and not on a name.
        for (const auto& m : point->pool)
            if (&m->Type() == FindK350MeasType("CK350StatMeas_Vel_RMS"))
                velocity = m.get();
        ASSERT_NE(velocity, nullptr);
        point->ActivateMeas(velocity);
        auto* stored = new CK350StaticValue;
        stored->value = value;
        stored->time = FileTimeAtMs(ms);
        velocity->values.emplace_back(stored);
        analyser->points.push_back(std::move(point));
        analyser->SetStatus(PROJECT_STATUS_MEASURED);
        k350.GetProjects()->push_back(std::move(analyser));
        expected[pointName] = value;
    }
    // Moved over the item's row and dropped there, as a drag from another window is; the
    // effect shown.
    uint32_t DropOnTree(const QString& format, const QByteArray& payload, const I_TreeItem* item) {
        // Lives on the stack and must stay there through all three events, which carry just a
        // pointer to it.
        QMimeData data;
        EXPECT_TRUE(SetDragPayload(data, format, payload));
        // The point lies at half the row's height, away from its edges, so it clearly means this
        // item and not a neighbour.
        const QRect row = RowRect(item);
        const QPoint at(row.left() + 30, row.center().y());
        // A drop target expects enter, move and drop in this order. sendEvent delivers each one
        // before it returns.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent over(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &over);
        // Taken between move and drop: it is the effect offered while hovering, so a drop that
        // stores nothing would not show in the return value. The tests check the stored data for
        // that.
        const uint32_t effect = tree->GetDropTarget()->LastEffect();
        // No button is held any more, since letting go is what makes the drop.
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, {});
        QApplication::sendEvent(tree->viewport(), &drop);
        QCoreApplication::processEvents();
        return effect;
    }
    // In viewport coordinates, which is why the mouse events are sent to the viewport and not to
    // the list.
    QPoint RowCentre(int row) const { return list->visualRect(list->GetModel()->index(row, 0)).center(); }

    k350test::ScriptedInstrumentUi ui;
    // Declared before projects and so destroyed after it, as the window holds a pointer to this
    // collector.
    CK350Instrument k350;
    std::unique_ptr<CProjectsWnd> projects;
    // Borrowed from projects and valid only as long as that window lives.
    CProjectList* list = nullptr;
    std::map<QString, double> expected;
};

TEST_F(ProjectsToTree, TwoProjectsDraggedFromTheListAreStoredOnTheBranchAndStayAfterReopening) {
    // The user clicks the first row, then presses Shift on the second and moves the mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(0));
    QByteArray offered;
    Qt::DropActions actions;
    int drags = 0;
    // Called as the drag starts, the moment when the payload can be copied; the mime data belongs
    // to the drag and is not kept.
    SetDragStartObserver([&](QDrag& drag, Qt::DropActions allowed) {
        ++drags;
        actions = allowed;
        GetDragPayload(drag.mimeData(), QStringLiteral("InstrProj"), offered);
        // Escape ends the drag loop.
        QTimer::singleShot(0, [] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(qApp, &escape);
        });
    });
    const QPoint press = RowCentre(1);
    // Shift extends the selection from the clicked row 0 to row 1, so the press alone already
    // selects both projects.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, press);
    ASSERT_EQ(list->GetSelectedProjects().size(), 2u);
    // The left button is given as held, without which a move is no drag. 12 plus 3 pixels make a
    // distance of 15, above Qt's default start distance of 10.
    QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(12, 3)), list->viewport()->mapToGlobal(QPointF(press)),
                     Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    // Does not return before the drag's own event loop has ended, which is why the Escape key is
    // queued by a timer from inside the observer.
    QApplication::sendEvent(list->viewport(), &move);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, press + QPoint(12, 3));
    // The observer captures locals of this test by reference and must not outlive them.
    SetDragStartObserver({});
    ASSERT_EQ(drags, 1);
    EXPECT_TRUE(actions & Qt::CopyAction);
    IdListPayload payload;
    ASSERT_TRUE(DecodeInstrProj(offered, payload));
    // The payload holds no measured data: it names the projects window by its handle and the
    // projects by their position in the list. The window therefore has to stay open until the drop
    // is done.
    EXPECT_EQ(payload.window, platform::ui::HandleOf(projects.get()).value());
    EXPECT_EQ(payload.ids, (std::vector<int32_t>{0, 1}));

    // The same payload dropped on the area "North" of the database tree.
    ASSERT_EQ(DropOnTree(QStringLiteral("InstrProj"), offered, plant.north), DROPEFFECT_COPY);

    // Read back from the file: a point per project below North, its velocity cell holding the value.
    const int32_t northId = plant.north->GetId();
    // The branch's id was taken beforehand, because the tree items are not to be used once the
    // window has closed.
    child->close();
    child = nullptr;
    // Deferred deletes are normally carried out by a running event loop; here they are forced, so
    // the window is gone before the file is opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::unique_ptr<DB_SQLite> again = treetest::TreePlant::Open(plant.path);
    ASSERT_NE(again, nullptr);
    I_DB_TreeItem* north = again->FindTreeItem(northId);
    ASSERT_NE(north, nullptr);
    std::map<QString, double> found;
    for (uint64_t i = 0; i < north->GetChildCount(); ++i) {
        I_DB_TreeItem* point = north->GetDbChild(i);
        // North has other children from the plant; only points named after the two projects are of
        // interest.
        if (!expected.count(point->GetName()))
            continue;
        std::vector<CDataCell*> cells;
        point->CollectCells(cells);
        ASSERT_EQ(cells.size(), 1u) << point->GetName().toStdString();
        std::vector<MeasValue> values;
        ASSERT_TRUE(again->ReadAllStatValues(cells[0], values));
        ASSERT_EQ(values.size(), 1u);
        found[point->GetName()] = values[0].value1;
    }
    // Compared first, because found[name] below would quietly insert 0 for a missing point.
    ASSERT_EQ(found.size(), expected.size());
    for (const auto& [name, value] : expected)
        EXPECT_NEAR(found[name], value, 1e-9) << name.toStdString();
}

TEST_F(ProjectsToTree, AContentListPointDroppedOnADatabasePointAddsItsCellAboveTheSiblings) {
    // The first project added, so the value expected at the end is the 4.5 of "Gearbox in".
    CInstrumentProject* project = k350.GetProjects()->front().get();
    ASSERT_TRUE(project->CreateContentWindow(nullptr));
    auto* content = dynamic_cast<CK350ContentList*>(project->GetContentWindow());
    ASSERT_NE(content, nullptr);
    ASSERT_GE(content->GetRowCount(), 1);
    // The payload below names only the content window, so the selected row is what tells the drop
    // which point is meant.
    ASSERT_TRUE(content->SelectOnlyItem(content->GetRowItem(0)));
    // The press's point holds no velocity cell: the measurement makes one.
    int32_t highest = 0;
    std::set<int32_t> before;
    for (uint64_t i = 0; i < plant.pP1->GetChildCount(); ++i) {
        // Remembers the highest sort id and all ids before the drop; the first gives the expected
        // place of the new cell, the second tells it from the old ones.
        highest = std::max(highest, plant.pP1->GetDbChild(i)->GetSortId());
        before.insert(plant.pP1->GetDbChild(i)->GetId());
    }
    ASSERT_EQ(DropOnTree(QStringLiteral("K350Tree"), EncodeWindowPayload(platform::ui::HandleOf(content).value()),
                         plant.pP1),
              DROPEFFECT_COPY);

    // A second connection reads the file while the tree window is still open, so the cell must
    // have been written by the drop itself.
    std::unique_ptr<DB_SQLite> again = treetest::TreePlant::Open(plant.path);
    ASSERT_NE(again, nullptr);
    I_DB_TreeItem* point = again->FindTreeItem(plant.pP1->GetId());
    ASSERT_NE(point, nullptr);
    std::vector<I_DB_TreeItem*> added;
    for (uint64_t i = 0; i < point->GetChildCount(); ++i)
        if (!before.count(point->GetDbChild(i)->GetId()))
            added.push_back(point->GetDbChild(i));
    ASSERT_EQ(added.size(), 1u);
    // The new cell goes 1000 above the highest sibling: with 3000 as the highest it gets 4000.
    EXPECT_EQ(added[0]->GetSortId(), highest + 1000);
    auto* cell = dynamic_cast<CDataCell*>(added[0]);
    ASSERT_NE(cell, nullptr);
    std::vector<MeasValue> values;
    ASSERT_TRUE(again->ReadAllStatValues(cell, values));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0].value1, 4.5, 1e-9);
}

} // namespace projects_to_tree_test
