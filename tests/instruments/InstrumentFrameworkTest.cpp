// The instrument interfaces: the route fill rules, the results and messages, the path texts.
#include "instruments/framework/Instrument.h"
#include "instruments/framework/InstrumentUi.h"

#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using routetest::RoutePlant;

namespace {

// Takes every cell that passes the rules.
class RecordingRoute : public CInstrumentRoute {
public:
    using CInstrumentRoute::CInstrumentRoute;
    // Gives the cell itself back as the route item, so a test can compare the item with the cell
    // it passed in.
    bool AddCell(CDataCell* cell, I_TreeItem*& routeItem, CRoute*) override {
        added.push_back(cell);
        routeItem = cell;
        return true;
    }
    // Counted to show that a fill calls this once at its end and not once for each cell.
    void OnCellsAdded() override { ++cellsAddedCalls; }
    std::vector<CDataCell*> added;
    int cellsAddedCalls = 0;
};

class RecordingInstrument : public CInstrument {
public:
    // The caller owns the new route; the tests put it into a unique_ptr at once.
    CInstrumentRoute* CreateRouteProject(const QString& name) override { return new RecordingRoute(this, name); }
    InstrumentProjectList* GetProjects() override { return &projects; }
    // Public so that the tests can add projects directly, without going through a route or an
    // import.
    InstrumentProjectList projects;
};

// A project that is no route. It takes the same name as a route to show that HasRouteNamed goes by
// the type as well.
class AnalyserProject : public CInstrumentProject {
public:
    using CInstrumentProject::CInstrumentProject;
    int GetProjectType() const override { return PROJECT_ANALYSER; }
};

// One machine with one point whose cells the cases set up.
class RoutePlantTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no case works with null
        // branches.
        ASSERT_TRUE(plant.IsOpen());
        machine = plant.AddMachine(QStringLiteral("Machine"));
        point = plant.AddPoint(machine, QStringLiteral("Point"));
    }

    // Must stand before plant, which is built from its path and has to be destroyed before the
    // folder goes.
    testsupport::TempFolder folder;
    RoutePlant plant{folder.path()};
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
};

// Measured an hour ago, every day: the interval has not expired.
void MeasuredRecently(CDataCell* cell) {
    cell->SetInterval(1);
    cell->SetIntervalType(1);
    cell->SetLastMeasuredIfNewer(MsToSystemTime(GetLocalTimeMs() - 3600.0 * 1000.0));
}

} // namespace

TEST_F(RoutePlantTest, TheSelectionRulesTakeOrRefuseEachCell) {
    // The database's levels: the lowest and one above it.
    SeverityRec lowest;
    ASSERT_TRUE(plant.Db().GetLowestSeverityLevel(lowest));
    int32_t alarmId = 0;
    // Tries the ids 1 to 49 and stops at the first level above the lowest. An alarmId of 0 means
    // none found yet, which the assertion after the loop turns into a failure.
    for (int32_t id = 1; id < 50 && !alarmId; ++id) {
        SeverityRec level;
        if (plant.Db().FindSeverityLevel(id, level) && level.Severity > lowest.Severity)
            alarmId = id;
    }
    ASSERT_GT(alarmId, 0);

    struct Case {
        const char* what;
        int32_t type;
        // The changes this case makes to its cell, passed on to AddCell.
        std::function<void(CDataCell*)> set;
        int32_t selection;
        bool includeAlarmed;
        bool taken;
        QString result;
    };
    const auto recentInAlarm = [alarmId](CDataCell* c) {
        MeasuredRecently(c);
        c->SetSeverityId(alarmId);
    };
    // Selection 1 takes the cell without regard to its interval; selection 2 asks for an expired
    // interval first. Only for a cell that is not due does includeAlarmed matter: without it the
    // cell is refused for its interval, with it the severity decides. A missing severity and the
    // lowest level both count as "alarm OK", while an id that the database does not know gives a
    // text of its own.
    const std::vector<Case> cases{
        {"a text cell", 25, {}, 1, false, false, "datacell can't be measured in route"},
        {"not to route", 1, [](CDataCell* c) { c->SetToRoute(2); }, 1, false, false, "transfer to route flag not set"},
        {"selection 1 takes a recent cell in alarm", 1, recentInAlarm, 1, false, true, {}},
        {"interval 0 is always due", 1, [](CDataCell* c) { c->SetInterval(0); }, 2, false, true, {}},
        {"an expired interval", 7, [](CDataCell* c) {
             // Three days, 3 * 86400 * 1000 = 259200000 ms, are well past the same daily interval
             // that MeasuredRecently sets.
             c->SetInterval(1);
             c->SetIntervalType(1);
             c->SetLastMeasuredIfNewer(MsToSystemTime(GetLocalTimeMs() - 3.0 * 86400.0 * 1000.0));
         }, 2, false, true, {}},
        {"recent, in alarm, alarms not included", 1, recentInAlarm, 2, false, false, "route interval not expired"},
        {"recent, in alarm, alarms included", 1, recentInAlarm, 2, true, true, {}},
        {"recent, no severity", 1, MeasuredRecently, 2, true, false, "alarm OK"},
        {"recent, at the lowest level", 1, [&](CDataCell* c) {
             MeasuredRecently(c);
             c->SetSeverityId(lowest.Id);
         }, 2, true, false, "alarm OK"},
        {"recent, an unknown level", 1, [](CDataCell* c) {
             MeasuredRecently(c);
             // An id that is meant to have no level in the database, so the lookup of the severity
             // fails.
             c->SetSeverityId(9999);
         }, 2, true, false, "reading alarm err"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each cell its own name, "Cell 1", "Cell 2" and so on, since all of
        // them hang below the same point.
        CDataCell* cell = plant.AddCell(point, c.type, QStringLiteral("Cell %1").arg(++n), c.set);
        ASSERT_NE(cell, nullptr);
        // A new route for each case, so that its cells and results come from this cell alone. The
        // rules need no instrument.
        RecordingRoute route(nullptr, QStringLiteral("R"));
        route.selection = c.selection;
        route.includeAlarmed = c.includeAlarmed;
        I_TreeItem* item = nullptr;
        EXPECT_EQ(route.CheckAndAddCell(cell, item, nullptr), c.taken);
        EXPECT_EQ(route.added.size(), c.taken ? 1u : 0u);
        if (c.taken) {
            EXPECT_TRUE(route.GetResults().empty());
            EXPECT_EQ(item, cell);
        } else {
            ASSERT_EQ(route.GetResults().size(), 1u);
            // A refusal is no error: it is recorded at the OK level, with the reason as text and
            // the cell it concerns.
            EXPECT_EQ(route.GetResults()[0].level, ROUTE_RESULT_OK);
            EXPECT_EQ(route.GetResults()[0].text, c.result);
            EXPECT_EQ(route.GetResults()[0].cell, cell);
        }
    }
    RecordingRoute route(nullptr, QStringLiteral("R"));
    I_TreeItem* item = nullptr;
    // A null cell is refused without a result, unlike a cell that breaks a rule.
    EXPECT_FALSE(route.CheckAndAddCell(nullptr, item, nullptr));
    EXPECT_TRUE(route.GetResults().empty());
}

TEST_F(RoutePlantTest, FillingSetsTheStatusOnlyWhenThereWereCells) {
    RecordingInstrument instrument;
    std::unique_ptr<CInstrumentRoute> fromTree(
        instrument.CreateRouteWithParams(QStringLiteral("Tree"), RouteParams{2, 1, 3}));
    ASSERT_TRUE(fromTree);
    // The three parameters {2, 1, 3} arrive in this order: selection, alarms included, kind of
    // reference.
    EXPECT_EQ(fromTree->selection, 2);
    EXPECT_TRUE(fromTree->includeAlarmed);
    EXPECT_EQ(fromTree->referenceKind, 3);
    // Tree items without cells: nothing changes.
    fromTree->AddTreeItems({point, machine});
    EXPECT_EQ(fromTree->GetStatus(), PROJECT_STATUS_NONE);
    // The hook is not called either, so a derived route cannot take an empty drag for a fill.
    EXPECT_EQ(static_cast<RecordingRoute*>(fromTree.get())->cellsAddedCalls, 0);

    // The cells below the dragged items in drag order, each once.
    CDataCell* a = plant.AddCell(point, 1, QStringLiteral("A"));
    // B hangs directly on the machine and A on the point below it, so the machine reaches both of
    // them.
    CDataCell* b = plant.AddCell(machine, 7, QStringLiteral("B"));
    std::unique_ptr<CInstrumentRoute> route(instrument.CreateRouteProject(QStringLiteral("Tree")));
    // The point gives A, the machine gives A again and B, and the last item is A once more. Only
    // the first sight of a cell counts, which leaves A, B.
    route->AddTreeItems({point, machine, a});
    auto* recording = static_cast<RecordingRoute*>(route.get());
    EXPECT_EQ(recording->added, (std::vector<CDataCell*>{a, b}));
    EXPECT_EQ(recording->cellsAddedCalls, 1);
    EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_NEW);

    // An empty database route still makes a new route.
    RouteRec rec;
    // Built from a default record, so there are no cells in it.
    CRoute empty(&plant.Db(), rec);
    std::unique_ptr<CInstrumentRoute> fromRoute(instrument.CreateRouteProject(QStringLiteral("Db")));
    fromRoute->AddRoute(&empty);
    EXPECT_EQ(fromRoute->GetStatus(), PROJECT_STATUS_NEW);
    // Here the hook runs although no cell came, in contrast to AddTreeItems with nothing to add.
    EXPECT_EQ(static_cast<RecordingRoute*>(fromRoute.get())->cellsAddedCalls, 1);
}

TEST(InstrumentMessages, TextsListsAndResults) {
    RecordingInstrument instrument;
    EXPECT_EQ(instrument.GetMessagesText(), QString());
    instrument.AddMessage(QStringLiteral("a"));
    instrument.AddMessage(QStringLiteral("%s"), QStringLiteral("b"));
    // Each message is followed by its separator, the last one too: a semicolon in this text, a
    // line break in GetMessageLines.
    EXPECT_EQ(instrument.GetMessagesText(), QStringLiteral("a;b;"));
    EXPECT_EQ(instrument.GetMessageLines(), QStringLiteral("a\r\nb\r\n"));
    instrument.AddMessage(QStringLiteral("%s"), QString(600, u'x'));
    // A formatted message is cut at 511 characters; 600 went in. Results have the same limit, as
    // the 700 characters further down show.
    EXPECT_EQ(instrument.GetMessages().last().size(), 511);

    instrument.projects.push_back(std::make_unique<AnalyserProject>(&instrument, QStringLiteral("Route 1")));
    // The analyser has the right name but is no route.
    EXPECT_FALSE(instrument.HasRouteNamed(QStringLiteral("Route 1")));
    instrument.projects.push_back(std::make_unique<RecordingRoute>(&instrument, QStringLiteral("Route 1")));
    EXPECT_TRUE(instrument.HasRouteNamed(QStringLiteral("Route 1")));
    // The name must match exactly: neither another case nor a trailing blank is forgiven.
    EXPECT_FALSE(instrument.HasRouteNamed(QStringLiteral("route 1")));
    EXPECT_FALSE(instrument.HasRouteNamed(QStringLiteral("Route 1 ")));

    RecordingRoute route(&instrument, QStringLiteral("R"));
    route.AddResultOk(nullptr, QStringLiteral("ok %d"), 1);
    route.AddResultOk(nullptr, QStringLiteral("ok"));
    // The two OK results lie below the warning level and are not counted.
    EXPECT_EQ(route.CountResultsAtLeast(ROUTE_RESULT_WARNING), 0);
    route.AddResultWarning(nullptr, QStringLiteral("warn"));
    route.AddResultError(nullptr, QStringLiteral("%s"), QString(700, u'e'));
    // Counts the warning and the error, since the error lies above the level asked for; asking for
    // errors leaves one.
    EXPECT_EQ(route.CountResultsAtLeast(ROUTE_RESULT_WARNING), 2);
    EXPECT_EQ(route.CountResultsAtLeast(ROUTE_RESULT_ERROR), 1);
    EXPECT_EQ(route.GetResults().back().text.size(), 511);
    TransferMessageList list{{2, QStringLiteral("earlier"), nullptr}};
    // The four results go in front of the message already there and keep their own order, so the
    // list has 4 + 1 = 5 entries and "earlier" moves to index 4.
    EXPECT_TRUE(route.PrependResultsTo(list));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].text, QStringLiteral("ok 1"));
    EXPECT_EQ(list[4].text, QStringLiteral("earlier"));
    route.ClearResults();
    EXPECT_TRUE(route.GetResults().empty());
}

TEST_F(RoutePlantTest, RoutePathTextsShortenAncestorsFirst) {
    // Every branch takes part in the path.
    auto branchChain = [&](const std::vector<QString>& names) {
        CBranch* parent = plant.Root();
        for (const QString& name : names) {
            parent = plant.AddBranch(parent, BRANCH_MACHINE, name);
            parent->SetUseInRoutePath(1);
        }
        return parent;
    };
    struct Case {
        std::vector<QString> ancestors;
        QString item;
        int maxLength;
        QString expected;
    };
    // The limits are picked to be just reached. The full text has 19 + 1 + 6 + 1 + 16 = 43
    // characters and fits into 60. For 33 only the longest name shrinks, to the 9 characters of
    // "Wat..orth": 9 + 1 + 6 + 1 + 16 = 33. For 22 both ancestors are down to two characters, and
    // for 20 the item loses its end as well. In the last case the three separators between four
    // names are already more than 2 characters.
    const std::vector<Case> cases{
        {{"Water station North", "Pump 3"}, "Pump 3 drive end", 60, "Water station North/Pump 3/Pump 3 drive end"},
        {{"Water station North", "Pump 3"}, "Pump 3 drive end", 33, "Wat..orth/Pump 3/Pump 3 drive end"},
        {{"Water station North", "Pump 3"}, "Pump 3 drive end", 28, "Wa.th/Pu. 3/Pump 3 drive end"},
        {{"Water station North", "Pump 3"}, "Pump 3 drive end", 22, "W./P./Pump 3 drive end"},
        {{"Water station North", "Pump 3"}, "Pump 3 drive end", 20, "W.ti/P. 3/Pump 3 dri"},
        // The item's name is cut only once no ancestor is longer.
        {{"Abcdefghijklmnopqrstuvwxyz"}, "Item", 8, "A.z/Item"},
        {{"Abcdefghijklmnopqrstuvwxyz"}, "Item", 6, "Abc/It"},
        // Nothing fits: the shortening ends and the text is cut.
        {{"Alpha", "Beta", "Gamma"}, "Delta", 2, "//"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Each case gets its own chain, even where the names repeat, so no case sees the items of
        // another.
        CBranch* parent = branchChain(c.ancestors);
        // The item's own name counts whether it is marked or not.
        CBranch* item = plant.AddBranch(parent, BRANCH_POINT_1D, c.item);
        const QString text = BuildRoutePathText(item, plant.Root(), c.maxLength);
        EXPECT_EQ(text, c.expected);
        EXPECT_LE(text.size(), c.maxLength);
        // The short route name follows the same rules, so it must give the identical text.
        EXPECT_EQ(MakeShortRouteName(item, plant.Root(), c.maxLength), text);
    }
    // A cell gives its name alone.
    CDataCell* cell = plant.AddCell(point, 1, QStringLiteral("Cell"));
    EXPECT_EQ(BuildRoutePathText(cell, plant.Root(), 47), QStringLiteral("Cell"));
    // No item gives an empty text.
    EXPECT_EQ(BuildRoutePathText(nullptr, nullptr, 10), QString());
}

TEST(InstrumentUiHook, WithoutAWindowBoxesAnswerCancelOrNo) {
    using namespace instrui;
    // The icon flag is combined with the buttons and must not change which answer is chosen. Where
    // a box offers Cancel, Cancel wins over No.
    EXPECT_EQ(InstrumentMessageBox("t", "c", kYesNo | kIconQuestion), kIdNo);
    EXPECT_EQ(InstrumentMessageBox("t", "c", kYesNoCancel), kIdCancel);
    EXPECT_EQ(InstrumentMessageBox("t", "c", kOkCancel), kIdCancel);
    EXPECT_EQ(InstrumentMessageBox("t", "c", kOk), kIdOk);
    // Starts with a text of its own to show that a refused choice leaves the caller's path alone.
    QString path = QStringLiteral("unchanged");
    EXPECT_FALSE(InstrumentChooseOpenFile("*.mem", "mem", "Open", path));
    EXPECT_FALSE(InstrumentChooseSaveFile("*.rvi", "rvi", "Save", path));
    EXPECT_FALSE(InstrumentChooseFolder("Folder", path));
    EXPECT_EQ(path, QStringLiteral("unchanged"));
    EXPECT_EQ(InstrumentNewInfoWindow("Title", "Text"), nullptr);
}

namespace {

class WindowedProject : public CInstrumentProject {
public:
    using CInstrumentProject::CInstrumentProject;
    // The name is the key under which the test registers its factory; without an entry no window
    // is made.
    bool CreateContentWindow(QObject* parent) override {
        return MakeContentWindow(QStringLiteral("TestProject"), parent);
    }
};

// Kept outside the window object, because the project holds that object and the test has no direct
// access to it. The flags start at -1 so that a stored 0 can be told from no call.
struct StoredCall {
    I_DB_TreeItem* target = nullptr;
    int flags = -1;
    int calls = 0;
};

// Writes what it is asked to store into the caller's StoredCall. It holds a reference only, so the
// record must still exist whenever StoreItemsToTree runs.
class RecordingContent : public IProjectContentWindow {
public:
    explicit RecordingContent(StoredCall& call) : m_call(call) {}
    void AddTopRow(I_TreeItem*) override {}
    bool StoreItemsToTree(ITreeWindowSink*, I_DB_TreeItem* target, int flags) override {
        m_call.target = target;
        m_call.flags = flags;
        ++m_call.calls;
        return true;
    }

private:
    StoredCall& m_call;
};

} // namespace

TEST_F(RoutePlantTest, ContentGoesToTheTreeThroughTheRegisteredWindow) {
    WindowedProject project(nullptr, QStringLiteral("P"));
    // No factory: no window, nothing stored.
    EXPECT_FALSE(project.StoreContentToTree(nullptr, point, nullptr));
    StoredCall call;
    int made = 0;
    // The factory captures local variables by reference and stays registered until it is replaced,
    // so the test has to take it out again before it ends.
    SetProjectContentWindowFactory(QStringLiteral("TestProject"), [&](CInstrumentProject& p, QObject*) {
        EXPECT_EQ(&p, &project);
        ++made;
        return std::make_unique<RecordingContent>(call);
    });
    EXPECT_TRUE(project.StoreContentToTree(nullptr, point, nullptr));
    EXPECT_TRUE(project.StoreContentToTree(nullptr, machine, nullptr));
    SetProjectContentWindowFactory(QStringLiteral("TestProject"), {});
    // The first store makes the window and the second uses it again: one window, two calls, and
    // the target of the later call remains.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(call.calls, 2);
    EXPECT_EQ(call.target, machine);
    EXPECT_EQ(call.flags, 0);
    EXPECT_TRUE(project.GetTimeText().isEmpty());
}
