// Database items made from the items of an analyser route, written into a real database and
// checked in a fresh reader of the file.
#include "instruments/analysers/cells/RouteItemCells.h"

#include "core/I_InfoWnd.h"

#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/zemo/Zemo4ProInstrument.h"
#include "instruments/framework/InstrumentProject.h"
#include "instruments/framework/RecordsSuppressed.h"
#include "model/tree/ITreeWindowSink.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/instruments/support/ZemoScriptFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using routetest::FindByName;
using routetest::RoutePlant;
using zemotest::Record;

namespace {

// Names are kept in the order the code under test announces them, so a plain list comparison also
// proves that a parent is announced before its children. Expand requests are ignored.
struct RecordingTreeWindow : ITreeWindowSink {
    QStringList shown;
    void AddItemAndRedraw(I_DB_TreeItem* item) override { shown << item->GetName(); }
    void ExpandItem(I_DB_TreeItem*) override {}
};

// Texts and values go into separate lists, so each sequence can be compared whole. Both setters
// return 0 whatever they are given.
struct RecordingProgress : I_InfoWnd {
    QStringList texts;
    std::vector<double> values;
    int SetInfoText(const QString& text) override {
        texts << text;
        return 0;
    }
    int SetInfoValue(double percent) override {
        values.push_back(percent);
        return 0;
    }
};

// The initialiser runs first so that it cannot overwrite the type or the channel. A channel of 0
// means that no input channel is set here, which suits types whose channel does not matter to the
// case.
k220::MeasDefinition Definition(int32_t type, uint8_t channel = 0) {
    k220::MeasDefinition definition;
    k220::InitMeasDefinition(definition);
    definition.SetDataType(type);
    if (channel)
        k220::SetSetupInputChannel(definition, channel);
    return definition;
}

// Every test gets its own folder, database file and route. The route exists only in memory;
// Create() turns parts of it into database items below the target, and Stored() reads them back
// through a second database object, so a check on its result covers what reached the file and not
// just the live tree.
class RouteItemCells : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so the bodies can use the
        // plant, the target and the route without checking them again.
        ASSERT_TRUE(plant.IsOpen());
        target = plant.AddBranch(plant.Root(), BRANCH_GENERAL, QStringLiteral("Target"));
        ASSERT_TRUE(target);
        // The cast is unchecked: it relies on this instrument creating routes of exactly this
        // class. The smart pointer takes over the raw pointer.
        route.reset(static_cast<CZemo4InstrumentRoute*>(zemo4.CreateRouteProject(QStringLiteral("Weekly"))));
        route->SetRootItem(std::make_unique<CZemo4RouteItem>(Record(k220::Root, 0, 0, "Weekly"), nullptr,
                                                             route.get(), ZEMO_ITEM_ROOT));
        SetRecordsSuppressed(false);
    }
    // The switch lives outside the fixture and would carry over into later tests. TearDown also
    // runs after a failed assertion, so a test that turns it on needs no cleanup of its own.
    void TearDown() override { SetRecordsSuppressed(false); }

    CZemo4RouteItem* Root() const { return route->GetRootItem(); }
    // Numbers are incremented before use, so the first added item gets 1 while the route root has
    // 0. The same number serves as position key, which keeps both unique within a test. Items have
    // to be added from the top down, because the parent's file number goes into the child's
    // record.
    CZemo4RouteItem* Add(CZemo4RouteItem* parent, uint32_t kind, const char* name, int32_t role) {
        auto* item = new CZemo4RouteItem(Record(kind, ++m_number, parent->GetDataFileNumber(), name), parent,
                                         route.get(), role);
        item->Setup().positionKey = int32_t(m_number);
        parent->AddChild(item, true);
        return item;
    }
    // The definition is copied into the item's setup after the item has joined its parent, so the
    // caller's object may be a temporary.
    CZemo4RouteItem* AddMeas(CZemo4RouteItem* parent, const char* name,
                             const k220::MeasDefinition& definition) {
        CZemo4RouteItem* item = Add(parent, k220::Measurement, name, ZEMO_ITEM_MEASUREMENT);
        item->Setup().body.measurement.params = definition;
        return item;
    }
    // The parent handed over is the target, wherever the item sits in the route. The created list
    // and the messages grow from call to call; a test that calls this repeatedly and wants the
    // messages of one call must clear them first.
    int Create(CZemo4RouteItem* item, I_InfoWnd* progress = nullptr, double from = 0, double to = 100) {
        return CreateCellsFromRouteItem(route.get(), &zemo4, &window, item, target, created, messages,
                                        progress, from, to);
    }
    // The item of the name below the target as a fresh reader of the file finds it.
    I_DB_TreeItem* Stored(const QString& name) {
        // The assignment destroys the reader of the previous call. Pointers obtained from an
        // earlier Stored() must therefore not be used after the next one; copy the values out
        // first.
        again = plant.OpenAgain();
        if (!again)
            return nullptr;
        // The search is narrowed to the target first, so an item of the same name elsewhere in the
        // plant cannot satisfy a check.
        I_DB_TreeItem* storedTarget = FindByName(again->GetTreeRoot(), QStringLiteral("Target"));
        return storedTarget ? FindByName(storedTarget, name) : nullptr;
    }

    // The declaration order matters: the plant is built from the folder's path, so the folder must
    // come first. Destruction runs in reverse, which closes the second reader before the plant and
    // the plant before the folder, and frees the route before the instrument that created it.
    testsupport::TempFolder temp;
    RoutePlant plant{temp.path()};
    CBranch* target = nullptr;
    CZemo4ProInstrument zemo4;
    std::unique_ptr<CZemo4InstrumentRoute> route;
    RecordingTreeWindow window;
    CreatedRouteItems created;
    TransferMessageList messages;
    std::unique_ptr<DB_SQLite> again;

private:
    uint32_t m_number = 0;
};

} // namespace

TEST_F(RouteItemCells, ARouteRootBecomesAFolderWithItsMachinesBelow) {
    CZemo4RouteItem* machine = Add(Root(), k220::Machine, "Pump P1", ZEMO_ITEM_MACHINE);
    Add(machine, k220::MeasPoint, "DE", ZEMO_ITEM_POINT);
    // The result is not the number of items made: one call creates a folder, a machine and a point
    // here and still returns 1.
    ASSERT_EQ(Create(Root()), 1);
    EXPECT_EQ(window.shown, QStringList({"Weekly", "Pump P1", "DE"}));
    EXPECT_TRUE(messages.empty());

    auto* root = dynamic_cast<CBranch*>(Stored(QStringLiteral("Weekly")));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetType(), BRANCH_GENERAL);
    EXPECT_EQ(root->GetParent()->GetName(), QStringLiteral("Target"));
    // Searching on from the item already found stays within the same reader, which is what allows
    // the parent to be compared by address below.
    auto* storedMachine = dynamic_cast<CBranch*>(FindByName(root, QStringLiteral("Pump P1")));
    ASSERT_TRUE(storedMachine);
    EXPECT_EQ(storedMachine->GetType(), BRANCH_MACHINE);
    EXPECT_EQ(storedMachine->GetParent(), root);
    auto* point = dynamic_cast<CBranch*>(FindByName(storedMachine, QStringLiteral("DE")));
    ASSERT_TRUE(point);
    EXPECT_EQ(point->GetType(), BRANCH_POINT_1D);
    // No bump-test block: no bump test.
    int32_t hits = 0;
    bool averaged = false;
    EXPECT_FALSE(point->GetBumpTest(hits, averaged));
}

TEST_F(RouteItemCells, ABumpTestPointTakesFourHitsAndTheBlocksOption) {
    // Both points end up under the same target, so the option is part of the name to let Stored()
    // tell them apart.
    for (uint8_t option : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(option));
        const QByteArray name = "Bump " + QByteArray::number(option);
        CZemo4RouteItem* point = Add(Root(), k220::MeasPoint, name.constData(), ZEMO_ITEM_POINT);
        // The block's presence alone makes the point a bump-test point. Its option only decides
        // the averaged flag: with option 0 GetBumpTest() must still succeed.
        point->Setup().body.point.bumpTest = std::make_unique<k220::BumpTestRecord>();
        point->Setup().body.point.bumpTest->enabled = option;
        ASSERT_EQ(Create(point), 1);
        auto* stored = dynamic_cast<CBranch*>(Stored(QString::fromLatin1(name)));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->GetType(), BRANCH_POINT_1D);
        int32_t hits = 0;
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails. For option 0 it starts true and must come back false.
        bool averaged = !option;
        ASSERT_TRUE(stored->GetBumpTest(hits, averaged));
        EXPECT_EQ(hits, 4);
        EXPECT_EQ(averaged, option != 0);
    }
}

// The channel is taken over only if the measurements agree on a single usable input. A two-channel
// measurement, a second input or channel 16 leaves the new point's default in place.
TEST_F(RouteItemCells, APointTakesTheOneInputChannelAllItsMeasurementsShare) {
    struct Case {
        const char* name;
        std::vector<k220::MeasDefinition> measurements;
        int32_t channel; // of the point's first sensor after reopening
    };
    // The default is read from the initialiser instead of being written down here, so the cases
    // follow it if it changes.
    const int32_t unchanged = [] {
        ChannelSensorRec sensors[6];
        InitNewBranchChannelSensors(sensors);
        return sensors[0].Channel;
    }();
    const Case cases[] = {
        {"all on 2", {Definition(1, 2), Definition(12, 2), Definition(4, 2)}, 2},
        {"one two-channel", {Definition(1, 2), Definition(3, 2)}, unchanged},
        {"two inputs", {Definition(1, 2), Definition(1, 3)}, unchanged},
        {"channel 16", {Definition(1, 16)}, unchanged},
    };
    // With a default of 2 the first case could not tell a channel taken over from one left alone.
    ASSERT_NE(unchanged, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZemo4RouteItem* point = Add(Root(), k220::MeasPoint, c.name, ZEMO_ITEM_POINT);
        int i = 0;
        // Names count from m1, so the first case adds m1, m2 and m3. The temporary byte array
        // lives until the call ends, which is long enough for the pointer into it.
        for (const k220::MeasDefinition& definition : c.measurements)
            AddMeas(point, QByteArray("m" + QByteArray::number(++i)).constData(), definition);
        ASSERT_EQ(Create(point), 1);
        auto* stored = dynamic_cast<CBranch*>(Stored(QString::fromLatin1(c.name)));
        ASSERT_TRUE(stored);
        // Measurements that do not agree on a channel still become cells; only the point's sensor
        // is left alone.
        EXPECT_EQ(stored->GetChildCount(), c.measurements.size());
        ChannelSensorRec first;
        // Sensor 1 here corresponds to element 0 of the array that supplied the default.
        ASSERT_TRUE(stored->GetChannelSensor(1, first));
        EXPECT_EQ(first.Channel, c.channel);
    }
}

// The entry mode matters as well as the data type: type 1 gives cell type 3 with route entry 3
// when entered manually, but cell type 1 with route entry 2 otherwise.
TEST_F(RouteItemCells, MeasurementsBecomeCellsOfTheirClassWithTheirRouteSettings) {
    CZemo4RouteItem* point = Add(Root(), k220::MeasPoint, "P", ZEMO_ITEM_POINT);
    k220::MeasDefinition manual = Definition(1, 1);
    manual.SetEntryMode(k220::EntryModeManual);
    AddMeas(point, "Manual", manual);
    AddMeas(point, "Overall", Definition(1, 1));
    AddMeas(point, "Spectrum", Definition(4, 1));
    ASSERT_EQ(Create(point), 1);
    EXPECT_TRUE(messages.empty());

    const struct {
        const char* name;
        int32_t cellType;
        int32_t routeEntry;
    } want[] = {{"Manual", 3, 3}, {"Overall", 1, 2}, {"Spectrum", 7, 2}};
    // Plain numbers are collected because each Stored() call replaces the reader that owns the
    // cell.
    std::vector<int32_t> sortIds;
    for (const auto& w : want) {
        SCOPED_TRACE(w.name);
        auto* cell = dynamic_cast<CDataCell*>(Stored(QString::fromLatin1(w.name)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->GetDataType(), w.cellType);
        EXPECT_EQ(cell->GetRouteEntry(), w.routeEntry);
        EXPECT_EQ(cell->GetParent()->GetName(), QStringLiteral("P"));
        sortIds.push_back(cell->GetSortId());
    }
    // Each new cell 100 above the highest sort id among its siblings.
    EXPECT_EQ(sortIds[1], sortIds[0] + 100);
    EXPECT_EQ(sortIds[2], sortIds[1] + 100);
}

// Three of the four measurements are skipped silently; only the unknown type 5 is reported. An
// item below a skipped one is still created and takes the nearest place available, here the
// target.
TEST_F(RouteItemCells, MeasurementsWithoutACellMakeNothingAndTheirChildrenLandUnderTheTarget) {
    k220::MeasDefinition density = Definition(34);
    density.SetInnerType(1);
    density.SetDensityInterval(5);
    AddMeas(Root(), "Density", density);
    k220::MeasDefinition otherInner = Definition(35);
    otherInner.SetInnerType(1);
    AddMeas(Root(), "MinMax", otherInner);
    AddMeas(Root(), "Recording", Definition(25, 1));
    CZemo4RouteItem* unknown = AddMeas(Root(), "Type five", Definition(5));
    // An item below one that made nothing.
    Add(unknown, k220::MeasPoint, "Orphan", ZEMO_ITEM_POINT);

    // Must be on before the loop: the recording is skipped only because of this switch, as the
    // last part shows.
    SetRecordsSuppressed(true);
    // The children are passed one by one, so no folder for the root itself appears. Each call
    // returns 1 although none of the four measurements becomes a cell.
    for (uint64_t i = 0; i < Root()->GetChildCount(); ++i)
        EXPECT_EQ(Create(Root()->ChildItem(size_t(i))), 1);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("Unknown instrument data type 5 - Type five"));
    EXPECT_EQ(messages[0].cell, nullptr);
    EXPECT_EQ(window.shown, QStringList({"Orphan"}));
    for (const char* name : {"Density", "MinMax", "Recording", "Type five"})
        EXPECT_FALSE(Stored(QString::fromLatin1(name))) << name;
    I_DB_TreeItem* orphan = Stored(QStringLiteral("Orphan"));
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->GetParent()->GetName(), QStringLiteral("Target"));

    // With records allowed the recording becomes a record cell.
    SetRecordsSuppressed(false);
    // Index 2 is the recording, the third measurement added to the root.
    ASSERT_EQ(Create(Root()->ChildItem(2)), 1);
    auto* record = dynamic_cast<CDataCell*>(Stored(QStringLiteral("Recording")));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetDataType(), 16);
}

// Four children split 0 to 100 into steps of 25, and each reports the start of its own share: 0,
// 25, 50 and 75. The machine reports 0 before them, hence two zeros, and 100 is not reported.
TEST_F(RouteItemCells, ChildrenShareTheProgressRangeInEqualSteps) {
    CZemo4RouteItem* machine = Add(Root(), k220::Machine, "M", ZEMO_ITEM_MACHINE);
    for (const char* name : {"A", "B", "C", "D"})
        Add(machine, k220::MeasPoint, name, ZEMO_ITEM_POINT);
    RecordingProgress progress;
    ASSERT_EQ(Create(machine, &progress, 0, 100), 1);
    EXPECT_EQ(progress.texts, QStringList({"0.0%", "0.0%", "25.0%", "50.0%", "75.0%"}));
    EXPECT_EQ(progress.values, (std::vector<double>{0, 0, 25, 50, 75}));
}

// Both records are of the measurement kind, so the role alone makes the difference. The result is
// 0 here, unlike the 1 returned for a measurement that has no cell.
TEST_F(RouteItemCells, BalancingAndRecorderItemsOfAnotherFolderMakeNothing) {
    CZemo4RouteItem* balancing = Add(Root(), k220::Measurement, "Bal", ZEMO_ITEM_BALANCING);
    CZemo4RouteItem* recording = Add(Root(), k220::Measurement, "Rec", ZEMO_ITEM_RECORDING);
    EXPECT_EQ(Create(balancing), 0);
    EXPECT_EQ(Create(recording), 0);
    EXPECT_TRUE(created.empty());
    EXPECT_TRUE(window.shown.isEmpty());
}

namespace {

// The names below the item, depth-first, each as its path below the item.
QStringList Outline(const I_TreeItem* item, const QString& prefix = QString()) {
    QStringList lines;
    // A null item gives an empty outline, so a failed search shows up as a difference instead of a
    // crash.
    for (uint64_t i = 0; item && i < item->GetChildCount(); ++i) {
        const I_TreeItem* child = item->GetChild(i);
        const QString path = prefix + u'/' + child->GetName();
        // A parent's line precedes those below it: a machine M with point P gives "/M", then
        // "/M/P". Equal outlines therefore mean equal names, nesting and order.
        lines << path << Outline(child, path);
    }
    return lines;
}

} // namespace

// An item the file refuses is not left in the tree: the tree shows what a fresh reader of the
// file finds, the report says which item was not saved, and nothing is stored without a parent.
TEST_F(RouteItemCells, AnItemTheFileRefusesLeavesTheTreeAsTheFileHoldsIt) {
    const struct {
        const char* name;
        QString refuse;
        QString refusedPath;
        QStringList shown;
    } cases[] = {
        // The point's measurements go with it: none lands under the target.
        {"a point",
         QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Tree WHEN NEW.Type = %1 "
                        "BEGIN SELECT RAISE(ABORT, 'x'); END;")
             .arg(BRANCH_POINT_1D),
         QStringLiteral("Plant\\Target\\M a point\\P"),
         {"M a point"}},
        {"a cell",
         QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Cell WHEN NEW.Name = 'Spectrum' "
                        "BEGIN SELECT RAISE(ABORT, 'x'); END;"),
         QStringLiteral("Plant\\Target\\M a cell\\P\\Spectrum"),
         {"M a cell", "P", "Overall"}},
    };
    // The cases share one target, so the machine left by the first is still present in both
    // outlines of the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray machineName = QByteArray("M ") + c.name;
        CZemo4RouteItem* machine = Add(Root(), k220::Machine, machineName.constData(), ZEMO_ITEM_MACHINE);
        CZemo4RouteItem* point = Add(machine, k220::MeasPoint, "P", ZEMO_ITEM_POINT);
        AddMeas(point, "Overall", Definition(1, 1));
        AddMeas(point, "Spectrum", Definition(4, 1));
        // The trigger is set just before the creation and dropped right after it, so only these
        // inserts can be refused. ABORT undoes the failing statement alone, so rows written
        // earlier, such as the machine's, can stay.
        plant.Sql(c.refuse);
        // Messages and shown names from the previous case would otherwise be counted again.
        messages.clear();
        window.shown.clear();
        Create(machine);
        plant.Sql(QStringLiteral("DROP TRIGGER refuse;"));

        again = plant.OpenAgain();
        ASSERT_TRUE(again);
        // Joined into one string, a mismatch prints both whole outlines.
        EXPECT_EQ(
            Outline(target).join(u'\n').toStdString(),
            Outline(FindByName(again->GetTreeRoot(), QStringLiteral("Target"))).join(u'\n').toStdString());
        EXPECT_EQ(plant
                      .Sql(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE Parent = -1 UNION ALL "
                                          "SELECT Name FROM Tbl_Cell WHERE Parent = -1;"))
                      .toStdString(),
                  "");
        // Siblings saved before the refusal stay: Overall is shown although Spectrum after it is
        // refused.
        EXPECT_EQ(window.shown.join(u',').toStdString(), c.shown.join(u',').toStdString());
        // One refusal gives one message. The two measurements below a refused point add none of
        // their own.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, ROUTE_RESULT_ERROR);
        EXPECT_EQ(messages[0].text.toStdString(), ("cannot save - " + c.refusedPath).toStdString());
    }
}
