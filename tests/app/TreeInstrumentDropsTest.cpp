// The database tree's drops from the instrument windows on the fixture plant: the effects the
// drop target answers to real drag events with payloads of the real codecs, and what a drop
// writes.
#include "TreeTestSupport.h"
#include "controls/DragFormats.h"
#include "core/texts/StrCommon.h"
#include "instruments/framework/InstrumentUi.h"
#include "instruments/gui/InstrumentWindows.h"
#include "instruments/gui/K350ContentList.h"
#include "instruments/gui/ProjectsWnd.h"
#include "instruments/gui/Zemo4ProRouteTreeWnd.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"
#include "instruments/k350/K350Tree.h"
#include "support/ScopedFileSizeLimit.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/WalkedRoute.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace {

// Splits the 64-bit result of MsToFileTime into a FILETIME, low half first: the first cast keeps
// the lower 32 bits and the shift brings down the upper ones. A t of 0x100000002 becomes {2, 1}.
FILETIME TreeInstrumentDropsAt(double ms) {
    const uint64_t t = MsToFileTime(ms);
    return FILETIME{uint32_t(t), uint32_t(t >> 32)};
}

// A project whose content window records where it was asked to store.
class RecordingContent : public QWidget, public IProjectContentWindow {
public:
    void AddTopRow(I_TreeItem*) override {}
    // Nothing is written here. The call is noted and false is returned, so a test sees where a
    // drop was sent without any row reaching the database.
    bool StoreItemsToTree(ITreeWindowSink* tree, I_DB_TreeItem* target, int flags) override {
        // The sink is reduced to a flag, so a record never holds a pointer that could outlive the
        // tree window.
        stored.push_back({target, flags, tree != nullptr});
        return false;
    }
    struct Call {
        I_DB_TreeItem* target;
        int flags;
        bool withSink;
    };
    std::vector<Call> stored;
};

class RecordingProject : public CInstrumentRoute {
public:
    using CInstrumentRoute::CInstrumentRoute;
    // Repeated calls keep the first window, and with it the calls recorded so far. A fresh window
    // per drop would reset the count that the projects test checks.
    bool CreateContentWindow(QObject*) override {
        if (!m_content)
            m_content = std::make_unique<RecordingContent>();
        return true;
    }
    // The cast holds because CreateContentWindow above puts a RecordingContent into m_content.
    // Before that call the result is null, which lets a test tell "never opened" from "opened but
    // not asked to store".
    RecordingContent* Content() const { return static_cast<RecordingContent*>(m_content.get()); }
};

class ProjectsInstrument : public CInstrument {
public:
    // Hands out the address of its own list, so the window built on this instrument must be
    // destroyed before it. The fixture declares the instrument ahead of that window for this
    // reason.
    InstrumentProjectList* GetProjects() override { return &projects; }
    InstrumentProjectList projects;
};

// Sets up the drag sources beside the plant's tree: a K350 list with one measurement selected, a
// projects window with two rows and, on request, an analyser route window. The tests encode a
// payload from one of them and send it to the tree's viewport through Over or DropAt, then look at
// the effect, the rows or the database.
class TreeInstrumentDrops : public treetest::TreeWindowTest<CDBChild> {
protected:
    void SetUp() override {
        // A function-local static is initialised once per process, so the formats are registered
        // by the first test that runs and not again for the later ones.
        static const bool formats = [] {
            RegisterDragFormats();
            return true;
        }();
        (void)formats;
        TreeWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the code below would go on with a tree or plant that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        ExpandAll();
        velocity = plant.AddCell(plant.p1H, 1, QStringLiteral("Velocity"));
        velocity->SetUnit(k220::UnitMmPerS);
        ASSERT_TRUE(velocity->InsertIntoDb());
        tree->AddItem(velocity);
        QCoreApplication::processEvents();

        point = std::make_unique<CK350MeasPoint>(QStringLiteral("Bearing"), &analyser, INSTRUMENT_K350);
        // The type is matched by address, not by name, so this relies on FindK350MeasType
        // returning the same object that the pool entry refers to. If no entry matches, meas stays
        // null and the assertion below stops the setup.
        for (const auto& m : point->pool)
            if (&m->Type() == FindK350MeasType("CK350StatMeas_Vel_RMS"))
                meas = m.get();
        ASSERT_TRUE(meas);
        point->ActivateMeas(meas);
        auto* value = new CK350StaticValue;
        value->value = 4.5;
        value->time = TreeInstrumentDropsAt(7000.0);
        meas->values.emplace_back(value);
        ASSERT_TRUE(list->Create(nullptr, platform::ui::RECT{}, 0, 0));
        list->AddTopRow(point.get());
        // The point is expanded before its measurement is selected, so the measurement has a row
        // by then. This selection is what a K350 drop carries until a test changes it.
        list->ExpandItem(point.get(), false, false);
        list->SelectOnlyItem(meas);

        // The order here gives the row numbers used by ProjectsPayload: 0 is "First" and 1 is
        // "Second".
        for (const char* name : {"First", "Second"})
            projectsInstrument.projects.push_back(
                std::make_unique<RecordingProject>(&projectsInstrument, QString::fromLatin1(name)));
        projects = std::make_unique<CProjectsWnd>(&projectsInstrument);
    }
    // The route goes before the walk it was read from, and the source windows go before the base
    // class takes down the tree. Resetting a pointer that is already empty does nothing, so a test
    // may release any of these earlier itself.
    void TearDown() override {
        route.reset();
        walk.reset();
        projects.reset();
        list.reset();
        TreeWindowTest::TearDown();
    }
    // A point 30 pixels in from the row's left edge and halfway down it. The item needs a row at
    // the time of the call, and the point goes stale as soon as rows above it are added, removed
    // or collapsed.
    QPoint On(const I_TreeItem* item) const {
        const QRect r = RowRect(item);
        return QPoint(r.left() + 30, r.center().y());
    }
    // Qt's drag events point to the mime data without owning it, so the fixture keeps each object
    // until the test ends. A failed encoding is reported but does not stop the test.
    QMimeData* Data(const QString& format, const QByteArray& payload) {
        auto* data = new QMimeData;
        EXPECT_TRUE(SetDragPayload(*data, format, payload));
        m_data.emplace_back(data);
        return data;
    }
    // Sends an enter and then a move, as a real drag does. sendEvent delivers synchronously, so
    // LastEffect already reflects the move when it is read. Both copy and move are offered, so a
    // copy answer is the target's own choice.
    uint32_t Over(QMimeData* data, QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        return tree->GetDropTarget()->LastEffect();
    }
    // The drop is preceded by the hover events, so the target goes through its usual sequence. No
    // button is held any more at the drop. Queued work is run before returning, so callers can
    // check rows and values at once.
    void DropAt(QMimeData* data, QPoint at) {
        Over(data, at);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::NoButton, {});
        QApplication::sendEvent(tree->viewport(), &drop);
        QCoreApplication::processEvents();
    }
    // The payload holds just the window's handle, not the rows. What gets dropped is therefore
    // decided by the list's selection when the tree reads it, and the window has to be alive for
    // the handle to be taken.
    QByteArray K350Payload() const { return EncodeWindowPayload(platform::ui::HandleOf(list.get()).value()); }
    // A walked analyser route of one point with an overall value and a spectrum, read back
    // from the drive and shown in its route tree window, the point's rows expanded.
    void WalkAnalyserRoute() {
        RegisterProjectContentWindows();
        walk = std::make_unique<walkedtest::WalkedRoute>();
        CBranch* machine = walk->Machine(QStringLiteral("Press P7"));
        CBranch* walkedPoint = walk->Point(machine, QStringLiteral("DE"));
        CDataCell* walkedValue = walk->Cell(walkedPoint, 1, QStringLiteral("Walked velocity"), k220::UnitMmPerS);
        CDataCell* walkedSpectrum = walk->Cell(walkedPoint, 7, QStringLiteral("Walked spectrum"), k220::UnitMmPerS);
        // The order matters: the route is written first, then measured, and read back last, so
        // that the project holds the entries. Only the overall value is measured; the spectrum is
        // part of the route but gets no entry here.
        ASSERT_TRUE(walk->WriteRoute(QStringLiteral("Weekly"), {walkedValue, walkedSpectrum}) && walk->WriteInfo());
        walkedtest::WalkedEntry first, second;
        first.value = 2.5;
        // The second entry gets its own time while the first keeps the default, which makes them
        // two distinct records with values 2.5 and 3.5.
        second.ms = 1000;
        second.value = 3.5;
        ASSERT_TRUE(walk->Measure(walkedValue, {first, second}));
        route = walk->ReadProject();
        ASSERT_TRUE(route->CreateContentWindow(nullptr));
        zemoWnd = dynamic_cast<CZemo4ProRouteTreeWnd*>(route->GetContentWindow());
        ASSERT_TRUE(zemoWnd);
        zemoWnd->ExpandItemFully(route->GetRootItem());
        // The project is read back from the drive and has its own items, so the cell is looked up
        // by id and not by pointer.
        zemoValue = FindRouteItem(route->GetRootItem(), walkedValue->GetId());
        // Null if either the measurement or its parent is missing, so the one assertion below
        // covers both. Assertions here end just this helper, which is why the tests check
        // HasFatalFailure after calling it.
        zemoPoint = zemoValue ? zemoValue->GetParent() : nullptr;
        ASSERT_TRUE(zemoPoint);
        zemoWnd->SelectOnlyItem(zemoValue);
    }
    // Depth-first search that returns the first match, or null if there is none. The kind is
    // compared along with the id, so an item of another kind carrying the same number is passed
    // over. The starting item must not be null.
    static CZemo4RouteItem* FindRouteItem(CZemo4RouteItem* item, int32_t cellId) {
        if (item->Setup().body.kind == k220::Measurement && item->Setup().treeItemId == cellId)
            return item;
        for (uint64_t i = 0; i < item->GetChildCount(); ++i)
            if (CZemo4RouteItem* found = FindRouteItem(item->ChildItem(size_t(i)), cellId))
                return found;
        return nullptr;
    }
    QByteArray ZemoPayload() const { return EncodeWindowPayload(platform::ui::HandleOf(zemoWnd).value()); }
    // Unlike the other two payloads this one names its rows as well as the window, so the
    // selection in the projects window plays no part: {0, 1} means both projects.
    QByteArray ProjectsPayload(std::vector<int32_t> rows) const {
        IdListPayload payload;
        payload.window = platform::ui::HandleOf(projects.get()).value();
        payload.ids = std::move(rows);
        return EncodeInstrProj(payload);
    }

    CDataCell* velocity = nullptr;
    CK350Instrument k350;
    // Holds the address of k350, so it has to stay declared after it.
    CK350Analyser analyser{&k350};
    std::unique_ptr<CK350MeasPoint> point;
    // Points into the pool of point and is valid as long as point is.
    CK350Meas* meas = nullptr;
    std::unique_ptr<CK350ContentList> list = std::make_unique<CK350ContentList>(&analyser);
    ProjectsInstrument projectsInstrument;
    std::unique_ptr<CProjectsWnd> projects;
    std::vector<std::unique_ptr<QMimeData>> m_data;
    std::unique_ptr<walkedtest::WalkedRoute> walk;
    std::unique_ptr<CZemo4InstrumentRoute> route;
    // This pointer and the two below refer to objects that go away with route, so none of them may
    // be used after route is reset.
    CZemo4ProRouteTreeWnd* zemoWnd = nullptr;
    CZemo4RouteItem* zemoValue = nullptr;
    I_TreeItem* zemoPoint = nullptr;
};

} // namespace

TEST_F(TreeInstrumentDrops, TheEffectsFollowTheFormatAndTheRowUnderTheDrop) {
    WalkAnalyserRoute();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* what;
        QString format;
        QByteArray payload;
        QPoint at;
        uint32_t effect;
    };
    const QString k350 = QStringLiteral("K350Tree");
    const QString projectsFormat = QStringLiteral("InstrProj");
    const QString zemo = QStringLiteral("Zemo4Tree");
    // Payloads and positions are all worked out before the loop starts, so nothing in the loop may
    // move the tree's rows. Hovering alone must leave them where they are. The velocity cell has
    // the unit mm/s, like the dragged analyser measurement.
    const Case cases[] = {
        {"K350 over a branch", k350, K350Payload(), On(plant.pump), DROPEFFECT_COPY},
        {"K350 over a matching cell", k350, K350Payload(), On(velocity), DROPEFFECT_COPY},
        {"K350 over a spectrum cell", k350, K350Payload(), On(plant.spec1H), DROPEFFECT_NONE},
        {"projects over a branch", projectsFormat, ProjectsPayload({0, 1}), On(plant.north), DROPEFFECT_COPY},
        {"projects over a cell", projectsFormat, ProjectsPayload({0}), On(velocity), DROPEFFECT_NONE},
        {"projects over a spectrum cell", projectsFormat, ProjectsPayload({0}), On(plant.spec1H), DROPEFFECT_NONE},
        {"analyser route over a branch", zemo, ZemoPayload(), On(plant.pump), DROPEFFECT_COPY},
        {"analyser measurement over a matching cell", zemo, ZemoPayload(), On(velocity), DROPEFFECT_COPY},
        {"analyser measurement over a spectrum cell", zemo, ZemoPayload(), On(plant.spec1H), DROPEFFECT_NONE},
        {"analyser route window that is gone", zemo, EncodeWindowPayload(1), On(plant.pump), DROPEFFECT_NONE},
        {"K350 list that is gone", k350, EncodeWindowPayload(1), On(plant.pump), DROPEFFECT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Over(Data(c.format, c.payload), c.at), c.effect);
    }
    // Below the last row.
    tree->CollapseItemFully(plant.root);
    QCoreApplication::processEvents();
    // With the root collapsed the lower part of the viewport is empty. The assertion confirms that
    // no item lies there, since otherwise a refusal could come from a row.
    const QPoint nowhere(10, tree->viewport()->height() - 2);
    ASSERT_FALSE(tree->ItemFromPoint(platform::ui::POINT{nowhere.x(), nowhere.y()}));
    EXPECT_EQ(Over(Data(k350, K350Payload()), nowhere), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(projectsFormat, ProjectsPayload({0})), nowhere), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(zemo, ZemoPayload()), nowhere), DROPEFFECT_NONE);
    // The rows are needed again, because the checks below ask for the positions of the pump, north
    // and velocity.
    tree->ExpandItemFully(plant.root);
    QCoreApplication::processEvents();
    // Without the right to edit the tree nothing is taken.
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
    // Makes sure the account really lacks the right; otherwise the three refusals below would not
    // show that the right is what counts.
    ASSERT_FALSE(g_UserAccounts.CanEditTree());
    EXPECT_EQ(Over(Data(k350, K350Payload()), On(plant.pump)), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(projectsFormat, ProjectsPayload({0})), On(plant.north)), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(zemo, ZemoPayload()), On(plant.pump)), DROPEFFECT_NONE);
    // The accounts object is global, so the restriction is lifted here for the checks that follow
    // and for later tests.
    g_UserAccounts.SetAccountsOn(false);
    // Two analyser rows selected: no single measurement for a cell, a branch still takes them.
    zemoWnd->SelectItemRow(zemoPoint);
    EXPECT_EQ(Over(Data(zemo, ZemoPayload()), On(velocity)), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(zemo, ZemoPayload()), On(plant.pump)), DROPEFFECT_COPY);
}

TEST_F(TreeInstrumentDrops, AMeasurementDroppedOnACellWritesItsValues) {
    DropAt(Data(QStringLiteral("K350Tree"), K350Payload()), On(velocity));
    std::vector<MeasValue> values;
    plant.db->ReadAllStatValues(velocity, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0].value1, 4.5, 1e-9);
}

TEST_F(TreeInstrumentDrops, ProjectsDroppedOnABranchStoreTheirContentThere) {
    DropAt(Data(QStringLiteral("InstrProj"), ProjectsPayload({0, 1})), On(plant.north));
    for (const auto& project : projectsInstrument.projects) {
        // The cast relies on SetUp filling the list with RecordingProject objects and nothing
        // else. A project whose window was never opened yields null and fails the next assertion.
        RecordingContent* content = static_cast<RecordingProject*>(project.get())->Content();
        ASSERT_TRUE(content) << project->GetName().toStdString();
        // Exactly one call per project: two rows in the payload must not make either project store
        // twice.
        ASSERT_EQ(content->stored.size(), 1u);
        EXPECT_EQ(content->stored[0].target, plant.north);
        EXPECT_EQ(content->stored[0].flags, 0);
        EXPECT_TRUE(content->stored[0].withSink);
    }
}

TEST_F(TreeInstrumentDrops, APayloadOfAWindowThatIsGoneIsRefused) {
    WalkAnalyserRoute();
    ASSERT_FALSE(HasFatalFailure());
    // The payloads are taken while the windows still exist, since building one needs a live
    // window. Afterwards they are well formed but carry handles of destroyed windows.
    const QByteArray k350 = K350Payload();
    const QByteArray rows = ProjectsPayload({0});
    const QByteArray zemo = ZemoPayload();
    list.reset();
    projects.reset();
    // The project takes its route tree window with it.
    route.reset();
    zemoWnd = nullptr;
    const uint64_t pumpChildren = plant.pump->GetChildCount();
    EXPECT_EQ(Over(Data(QStringLiteral("K350Tree"), k350), On(plant.pump)), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(QStringLiteral("InstrProj"), rows), On(plant.north)), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(QStringLiteral("Zemo4Tree"), zemo), On(plant.pump)), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(QStringLiteral("Zemo4Tree"), zemo), On(velocity)), DROPEFFECT_NONE);
    // A drop that comes anyway stores nothing.
    const QPoint atPump = On(plant.pump);
    const QPoint atCell = On(velocity);
    // Calls the drop directly, without the hover events that would have refused it, so the drop
    // itself has to notice that the window is gone. A result of 0 means nothing was taken.
    EXPECT_EQ(tree->DropData(QStringLiteral("Zemo4Tree"), zemo, DROPEFFECT_COPY, {atPump.x(), atPump.y()}), 0);
    EXPECT_EQ(tree->DropData(QStringLiteral("Zemo4Tree"), zemo, DROPEFFECT_COPY, {atCell.x(), atCell.y()}), 0);
    EXPECT_EQ(tree->DropData(QStringLiteral("K350Tree"), k350, DROPEFFECT_COPY, {atCell.x(), atCell.y()}), 0);
    EXPECT_EQ(plant.pump->GetChildCount(), pumpChildren);
    std::vector<MeasValue> values;
    plant.db->ReadAllStatValues(velocity, values);
    EXPECT_TRUE(values.empty());
}

TEST_F(TreeInstrumentDrops, AnAnalyserMeasurementOnACellCopiesAndAnalyserRowsOnABranchAreStored) {
    WalkAnalyserRoute();
    ASSERT_FALSE(HasFatalFailure());
    DropAt(Data(QStringLiteral("Zemo4Tree"), ZemoPayload()), On(velocity));
    {
        // Opens the file a second time to check what reached the disk and not what the running
        // tree has in memory. The block closes this connection before the next drop writes.
        std::unique_ptr<DB_SQLite> again = treetest::TreePlant::Open(plant.path);
        ASSERT_TRUE(again);
        std::vector<MeasValue> values;
        again->ReadAllStatValues(again->FindCell(velocity->GetId()), values);
        ASSERT_EQ(values.size(), 2u);
        EXPECT_DOUBLE_EQ(values[0].value1, 2.5);
        EXPECT_DOUBLE_EQ(values[1].value1, 3.5);
    }
    // Dropped again: the records it holds already are not stored twice.
    DropAt(Data(QStringLiteral("Zemo4Tree"), ZemoPayload()), On(velocity));
    std::vector<MeasValue> values;
    plant.db->ReadAllStatValues(velocity, values);
    // Still the two records 2.5 and 3.5; storing them again would give four.
    EXPECT_EQ(values.size(), 2u);

    // The point row on a branch: a new point with both measurements, shown in the tree.
    zemoWnd->SelectOnlyItem(zemoPoint);
    DropAt(Data(QStringLiteral("Zemo4Tree"), ZemoPayload()), On(plant.fan));
    // A drop that switched painting off must have switched it on again, or the tree would stay
    // frozen.
    EXPECT_TRUE(tree->updatesEnabled());
    std::unique_ptr<DB_SQLite> again = treetest::TreePlant::Open(plant.path);
    ASSERT_TRUE(again);
    I_DB_TreeItem* fan = again->FindTreeItem(plant.fan->GetId());
    ASSERT_TRUE(fan);
    auto* point = dynamic_cast<CBranch*>(treetest::FindByName(fan, QStringLiteral("DE")));
    ASSERT_TRUE(point);
    EXPECT_EQ(point->GetType(), BRANCH_POINT_1D);
    auto* stored = dynamic_cast<CDataCell*>(treetest::FindByName(point, QStringLiteral("Walked velocity")));
    ASSERT_TRUE(stored);
    values.clear();
    again->ReadAllStatValues(stored, values);
    EXPECT_EQ(values.size(), 2u);
    EXPECT_TRUE(treetest::FindByName(point, QStringLiteral("Walked spectrum")));
    // The reopened database has its own objects, so the row is checked through the plant's fan,
    // whose children the tree window shows. RowOfItem gives a value of at least 0 when the item
    // has a row.
    I_DB_TreeItem* shown = nullptr;
    for (uint64_t i = 0; i < plant.fan->GetChildCount(); ++i)
        if (plant.fan->GetDbChild(i)->GetName() == QStringLiteral("DE"))
            shown = plant.fan->GetDbChild(i);
    ASSERT_TRUE(shown);
    EXPECT_GE(tree->RowOfItem(shown), 0);
}

// The analyser's point dropped on a machine while the disk has no room for the commit: the new
// point and its cell leave the tree window again, the machine keeps the rows it had, and the
// refusal is told; with room again the same drop shows and keeps them once.
TEST_F(TreeInstrumentDrops, AnAnalyserPointTheFileDidNotKeepLeavesTheTreeWindow) {
    k350test::ScriptedInstrumentUi ui;
    // Selects the whole point instead of its measurement, so the drop on a branch brings a new
    // point named "Bearing".
    list->SelectOnlyItem(point.get());
    // Collects the pointers themselves, so the later comparison also notices a child that was
    // replaced or moved while the count stayed the same.
    const auto childrenOf = [](const I_TreeItem* item) {
        std::vector<const I_TreeItem*> children;
        for (uint64_t i = 0; i < item->GetChildCount(); ++i)
            children.push_back(item->GetChild(i));
        return children;
    };
    const auto rowsNamed = [&](const QString& name) {
        int rows = 0;
        for (int row = 0; row < tree->GetRowCount(); ++row)
            rows += tree->GetRowItem(row)->GetName() == name ? 1 : 0;
        return rows;
    };
    const auto fanChildren = childrenOf(plant.fan);
    const int rows = tree->GetRowCount();
    // Measured before the drop, because it marks where the rows have to end again afterwards.
    const QRect lastRow = RowRect(tree->GetRowItem(rows - 1));
    {
        // The limit holds for this block alone. It must be lifted before the picture is saved
        // below and before the second drop, which is expected to succeed.
        testsupport::ScopedFileSizeLimit full(0);
        DropAt(Data(QStringLiteral("K350Tree"), K350Payload()), On(plant.fan));
    }
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes().back().caption, g_strCommon.Error);
    EXPECT_EQ(childrenOf(plant.fan), fanChildren);
    EXPECT_EQ(tree->GetRowCount(), rows);
    EXPECT_EQ(rowsNamed(QStringLiteral("Bearing")), 0);
    EXPECT_TRUE(tree->RowIndexMatches());
    // Below the last row the pane is blank, as before the drop: no row was pushed down there.
    QCoreApplication::processEvents();
    treetest::SaveArtefact(child, QStringLiteral("k350-drop-not-kept"));
    const QImage pane = tree->viewport()->grab().toImage();
    // The background colour is taken near the bottom right corner, so that corner has to be free
    // of rows.
    const QColor blank = pane.pixelColor(pane.width() - 2, pane.height() - 2);
    int marked = 0;
    // Scans a strip two rows high just under the last row, cut off at the pane's edge. With a
    // bottom of 99 and a height of 20 it covers y from 100 to 139. Any pixel that differs from the
    // background counts as a leftover of the withdrawn rows.
    for (int y = lastRow.bottom() + 1;
         y < std::min(pane.height(), lastRow.bottom() + 1 + 2 * lastRow.height()); ++y)
        for (int x = 0; x < pane.width(); ++x)
            marked += pane.pixelColor(x, y) != blank ? 1 : 0;
    EXPECT_EQ(marked, 0);
    {
        std::unique_ptr<DB_SQLite> again = treetest::TreePlant::Open(plant.path);
        ASSERT_TRUE(again);
        EXPECT_FALSE(
            treetest::FindByName(again->FindTreeItem(plant.fan->GetId()), QStringLiteral("Bearing")));
    }

    DropAt(Data(QStringLiteral("K350Tree"), K350Payload()), On(plant.fan));
    // The count is still the one from the refused drop, so the successful one raised no message.
    EXPECT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(plant.fan->GetChildCount(), fanChildren.size() + 1);
    EXPECT_EQ(rowsNamed(QStringLiteral("Bearing")), 1);
    std::unique_ptr<DB_SQLite> again = treetest::TreePlant::Open(plant.path);
    ASSERT_TRUE(again);
    I_DB_TreeItem* kept =
        treetest::FindByName(again->FindTreeItem(plant.fan->GetId()), QStringLiteral("Bearing"));
    ASSERT_TRUE(kept);
    // One child, because SetUp activated a single measurement of the point.
    ASSERT_EQ(kept->GetChildCount(), 1u);
    std::vector<MeasValue> values;
    again->ReadAllStatValues(dynamic_cast<CDataCell*>(kept->GetDbChild(0)), values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0].value1, 4.5, 1e-9);
}
