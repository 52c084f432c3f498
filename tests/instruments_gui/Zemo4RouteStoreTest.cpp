// The analyser route tree window's rows stored into the database tree through its store job:
// the job runs on a worker under the window's progress window, and what it made and copied is
// read from the database file after reopening.
#include "tests/instruments_gui/ZemoRouteTreeSupport.h"

#include "controls/RouteResultDlg.h"
#include "core/texts/StrDb.h"
#include "database/I_Db.h"
#include "instruments/framework/RecordsSuppressed.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "tests/support/FileLockHolder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ShortLockWait.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace zemo4_route_store_test {

using routetest::FindByName;
using zemoroutetree::TreeWindowRecorder;
using zemoroutetree::WalkedRouteTree;

// The progress window of the job: what it was shown, and the thread that asked.
class ProgressRecorder : public I_InfoWnd {
public:
    int SetInfoText(const QString& text) override {
        if (onText)
            onText(text);
        std::lock_guard lock(m_lock);
        texts << text;
        return 1;
    }
    // Runs on the job's thread.
    std::function<void(const QString&)> onText;
    int SetInfoValue(double percent) override {
        std::lock_guard lock(m_lock);
        values.push_back(percent);
        return 1;
    }
    QStringList texts;
    std::vector<double> values;

private:
    std::mutex m_lock;
};

class Zemo4RouteStore : public WalkedRouteTree {
protected:
    Zemo4RouteStore() = default;
    explicit Zemo4RouteStore(const char* diskSize) : WalkedRouteTree(diskSize) {}
    void SetUp() override {
        WalkedRouteTree::SetUp();
        SetRecordsSuppressed(false);
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            owner.SetProgressWindow(&progress);
            std::atomic<bool> done{false};
            ProgressJob copy = job;
            std::thread worker([&] {
                workerThread = std::this_thread::get_id();
                copy.worker(&copy);
                done = true;
            });
            EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
            worker.join();
            owner.SetProgressWindow(nullptr);
            ++runs;
        });
    }
    void TearDown() override {
        SetRecordsSuppressed(false);
        WalkedRouteTree::TearDown();
    }
    // The route of the cells, walked, with the window's rows expanded throughout.
    bool Walk(const std::vector<CDataCell*>& cells) {
        if (!WalkAndShow(cells))
            return false;
        window->ExpandItemFully(project->GetRootItem());
        return true;
    }
    bool Store(const std::vector<I_TreeItem*>& rows, I_DB_TreeItem* target) {
        Select(rows);
        return window->StoreContent(&tree, target, true);
    }
    // A fresh reader of the file, and the item of the name below the stored target.
    I_DB_TreeItem* Stored(const I_DB_TreeItem* target, const QString& name) {
        again = walk.Plant().OpenAgain();
        I_DB_TreeItem* storedTarget = again ? again->FindTreeItem(target->GetId()) : nullptr;
        return storedTarget ? FindByName(storedTarget, name) : nullptr;
    }
    std::vector<double> ValuesOf(I_DB_TreeItem* item) {
        std::vector<double> list;
        auto* cell = dynamic_cast<CDataCell*>(item);
        std::vector<MeasValue> values;
        if (cell && again && again->ReadAllStatValues(cell, values))
            for (const MeasValue& v : values)
                list.push_back(v.value1);
        return list;
    }
    // The reasons of the route report when it shows, which then closes.
    static QPointer<QTimer> CatchReport(QStringList& report) {
        return modaltest::WhenModal([&report](QWidget* modal) {
            auto* dialog = dynamic_cast<CRouteResultDlg*>(modal);
            ASSERT_TRUE(dialog);
            for (int row = 0; row < dialog->GetModel()->rowCount(); ++row)
                report << dialog->GetModel()->CellText(row, 2);
            dialog->reject();
        });
    }
    static QStringList ChildNames(const I_TreeItem* item) {
        QStringList names;
        for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
            names << item->GetChild(i)->GetName();
        return names;
    }

    ProgressRecorder progress;
    TreeWindowRecorder tree;
    std::thread::id workerThread;
    int runs = 0;
    std::unique_ptr<DB_SQLite> again;
};

TEST_F(Zemo4RouteStore, APointFillsTheMatchingCellsOfADatabasePointAndMakesTheOthers) {
    ASSERT_TRUE(Walk({velocity, spectrum, ndeVelocity}));
    CBranch* targetMachine = walk.Machine(QStringLiteral("Target machine"));
    CBranch* sameInput = walk.Point(targetMachine, QStringLiteral("Same input"));
    CDataCell* waiting = walk.Cell(sameInput, 1, QStringLiteral("Waiting velocity"), k220::UnitMmPerS);
    CBranch* otherInput = walk.Point(targetMachine, QStringLiteral("Other input"));
    otherInput->SetFirstChannelIndex(1);
    CDataCell* otherWaiting = walk.Cell(otherInput, 1, QStringLiteral("Other velocity"), k220::UnitMmPerS);

    ASSERT_TRUE(Store({PointItemOf(de)}, sameInput));
    EXPECT_EQ(runs, 1);
    EXPECT_NE(workerThread, std::this_thread::get_id());
    EXPECT_GE(tree.repaints, 1);
    EXPECT_FALSE(walk.Plant().Db().IsInTransaction());
    // The velocity went into the waiting cell; the spectrum had none and got its own.
    I_DB_TreeItem* stored = Stored(sameInput, QStringLiteral("Waiting velocity"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(ValuesOf(stored), std::vector<double>({2.5, 3.5}));
    EXPECT_EQ(ChildNames(stored->GetParent()), QStringList({"Waiting velocity", "Spectrum"}));
    EXPECT_EQ(tree.shown, QStringList({"Spectrum"}));

    // On another input the channels keep them apart, unless the setting ignores them.
    ASSERT_TRUE(Store({PointItemOf(de)}, otherInput));
    EXPECT_EQ(ChildNames(Stored(otherInput, QStringLiteral("Other input"))),
              QStringList({"Other velocity", "Velocity", "Spectrum"}));
    EXPECT_TRUE(ValuesOf(Stored(otherInput, QStringLiteral("Other velocity"))).empty());

    CBranch* thirdInput = walk.Point(targetMachine, QStringLiteral("Third input"));
    thirdInput->SetFirstChannelIndex(2);
    walk.Cell(thirdInput, 1, QStringLiteral("Third velocity"), k220::UnitMmPerS);
    g_UserGlobalSettings.IgnrChnlPt2Pt = 1;
    ASSERT_TRUE(Store({PointItemOf(de)}, thirdInput));
    EXPECT_EQ(ChildNames(Stored(thirdInput, QStringLiteral("Third input"))),
              QStringList({"Third velocity", "Spectrum"}));
    EXPECT_EQ(ValuesOf(Stored(thirdInput, QStringLiteral("Third velocity"))),
              std::vector<double>({2.5, 3.5}));
    (void)waiting;
    (void)otherWaiting;
}

TEST_F(Zemo4RouteStore, TwoMeasurementsForOneCellTheFirstTakesItTheSecondGetsANewOne) {
    ASSERT_TRUE(Walk({velocity, spectrum, ndeVelocity}));
    CBranch* targetMachine = walk.Machine(QStringLiteral("Target machine"));
    CBranch* target = walk.Point(targetMachine, QStringLiteral("Target point"));
    walk.Cell(target, 1, QStringLiteral("Only velocity"), k220::UnitMmPerS);

    ASSERT_TRUE(Store({ItemOf(velocity), ItemOf(ndeVelocity)}, target));
    EXPECT_EQ(ChildNames(Stored(target, QStringLiteral("Target point"))),
              QStringList({"Only velocity", "NDE velocity"}));
    EXPECT_EQ(ValuesOf(Stored(target, QStringLiteral("Only velocity"))), std::vector<double>({2.5, 3.5}));
    EXPECT_EQ(ValuesOf(Stored(target, QStringLiteral("NDE velocity"))), std::vector<double>({4.5, 5.5}));

    // The same cell once more: the records it holds are not stored twice.
    ASSERT_TRUE(Store({ItemOf(velocity)}, target));
    EXPECT_EQ(ValuesOf(Stored(target, QStringLiteral("Only velocity"))), std::vector<double>({2.5, 3.5}));
}

TEST_F(Zemo4RouteStore, AMachineDraggedWithOneOfItsPointsIsStoredOnceAndNothingWithoutRows) {
    ASSERT_TRUE(Walk({velocity, spectrum, ndeVelocity}));
    CBranch* target = walk.Plant().AddBranch(walk.Plant().Root(), BRANCH_GENERAL, QStringLiteral("Target"));
    CZemo4RouteItem* machineItem =
        zemoroutetree::FindRouteItem(project->GetRootItem(), machine->GetId(), k220::Machine);
    ASSERT_TRUE(Store({machineItem, PointItemOf(de)}, target));
    I_DB_TreeItem* storedTarget = Stored(target, QStringLiteral("Target"));
    ASSERT_TRUE(storedTarget);
    EXPECT_EQ(ChildNames(storedTarget), QStringList({"Pump P1"}));
    I_DB_TreeItem* storedMachine = FindByName(storedTarget, QStringLiteral("Pump P1"));
    EXPECT_EQ(ChildNames(storedMachine), QStringList({"DE", "NDE"}));
    auto* storedDe = dynamic_cast<CBranch*>(FindByName(storedMachine, QStringLiteral("DE")));
    ASSERT_TRUE(storedDe);
    EXPECT_EQ(storedDe->GetType(), BRANCH_POINT_1D);
    EXPECT_EQ(ValuesOf(FindByName(storedDe, QStringLiteral("Velocity"))), std::vector<double>({2.5, 3.5}));
    EXPECT_EQ(tree.shown, QStringList({"Pump P1", "DE", "Velocity", "Spectrum", "NDE", "NDE velocity"}));

    // Without selected rows nothing runs.
    window->ClearSelection();
    const int before = runs;
    EXPECT_FALSE(window->StoreContent(&tree, target, true));
    EXPECT_EQ(runs, before);
}

TEST_F(Zemo4RouteStore, TheRouteRootBecomesAFolderAndItsPointsTakeBumpTestAndChannel) {
    ASSERT_TRUE(Walk({velocity, spectrum, ndeVelocity}));
    CBranch* target = walk.Plant().AddBranch(walk.Plant().Root(), BRANCH_GENERAL, QStringLiteral("Target"));
    CZemo4RouteItem* deItem = PointItemOf(de);
    deItem->Setup().body.point.bumpTest = std::make_unique<k220::BumpTestRecord>();
    deItem->Setup().body.point.bumpTest->enabled = 1;
    deItem->SetInputChannel(2);
    // The NDE point's measurements disagree: its sensor stays as made.
    ItemOf(ndeVelocity)->SetInputChannel(3);
    CZemo4RouteItem* extra = nullptr;
    {
        k220::MeasSetup setup;
        k220::AssignMeasSetup(setup, ItemOf(ndeVelocity)->Setup());
        setup.number += 100;
        extra = new CZemo4RouteItem(setup, PointItemOf(nde), project.get(), ZEMO_ITEM_MEASUREMENT);
        extra->SetName(QStringLiteral("NDE second"));
        extra->SetInputChannel(1);
        PointItemOf(nde)->AddChild(extra, false);
    }

    // Every row: the root alone carries the rest.
    ASSERT_TRUE(window->StoreContent(&tree, target, false));
    const QString rootName = project->GetRootItem()->GetName();
    I_DB_TreeItem* storedTarget = Stored(target, QStringLiteral("Target"));
    EXPECT_EQ(ChildNames(storedTarget), QStringList({rootName}));
    auto* root = dynamic_cast<CBranch*>(FindByName(storedTarget, rootName));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetType(), BRANCH_GENERAL);
    auto* storedDe = dynamic_cast<CBranch*>(FindByName(root, QStringLiteral("DE")));
    auto* storedNde = dynamic_cast<CBranch*>(FindByName(root, QStringLiteral("NDE")));
    ASSERT_TRUE(storedDe && storedNde);
    int32_t hits = 0;
    bool averaged = false;
    ASSERT_TRUE(storedDe->GetBumpTest(hits, averaged));
    EXPECT_EQ(hits, 4);
    EXPECT_TRUE(averaged);
    EXPECT_FALSE(storedNde->GetBumpTest(hits, averaged));
    ChannelSensorRec first;
    ASSERT_TRUE(storedDe->GetChannelSensor(1, first));
    EXPECT_EQ(first.Channel, 2);
    ChannelSensorRec made[kChannelSensorCount];
    InitNewBranchChannelSensors(made);
    ASSERT_TRUE(storedNde->GetChannelSensor(1, first));
    EXPECT_EQ(first.Channel, made[0].Channel);
    EXPECT_EQ(ChildNames(storedNde), QStringList({"NDE velocity", "NDE second"}));
}

TEST_F(Zemo4RouteStore, OneTwoChannelMeasurementLeavesThePointsSensorAsMade) {
    ASSERT_TRUE(Walk({velocity, spectrum}));
    CBranch* target = walk.Plant().AddBranch(walk.Plant().Root(), BRANCH_GENERAL, QStringLiteral("Target"));
    CZemo4RouteItem* deItem = PointItemOf(de);
    deItem->SetInputChannel(2);
    // The spectrum becomes an orbit, on inputs 2 and the one after.
    CZemo4RouteItem* orbit = ItemOf(spectrum);
    orbit->Setup().body.measurement.params.SetDataType(3);
    orbit->SetInputChannel(2);
    ASSERT_EQ(k220::GetSetupChannelCount(orbit->Setup().body.measurement.params), 2);
    uint8_t orbitFirst = 0;
    ASSERT_TRUE(k220::GetSetupInputChannel(orbit->Setup().body.measurement.params, orbitFirst));
    ASSERT_EQ(orbitFirst, 2);

    ASSERT_TRUE(Store({deItem}, target));
    auto* storedDe = dynamic_cast<CBranch*>(Stored(target, QStringLiteral("DE")));
    ASSERT_TRUE(storedDe);
    ChannelSensorRec first;
    ASSERT_TRUE(storedDe->GetChannelSensor(1, first));
    ChannelSensorRec made[kChannelSensorCount];
    InitNewBranchChannelSensors(made);
    ASSERT_NE(made[0].Channel, 2);
    EXPECT_EQ(first.Channel, made[0].Channel);
}

TEST_F(Zemo4RouteStore, CellsOfTheStoreJobByDefinitionAndTheirReport) {
    CDataCell* manual = walk.Plant().AddCell(de, 3, QStringLiteral("Manual"), [](CDataCell* c) {
        c->SetUnit(k220::UnitMmPerS);
        c->SetViewUnit(k220::UnitMmPerS);
    });
    CDataCell* density = walk.Cell(nde, 1, QStringLiteral("Density"), k220::UnitMmPerS);
    CDataCell* unknown = walk.Cell(nde, 1, QStringLiteral("Unknown"), k220::UnitMmPerS);
    CDataCell* recording = walk.Cell(nde, 1, QStringLiteral("Recording"), k220::UnitMmPerS);
    ASSERT_TRUE(Walk({velocity, manual, ndeVelocity, density, unknown, recording}));
    CBranch* target = walk.Plant().AddBranch(walk.Plant().Root(), BRANCH_GENERAL, QStringLiteral("Target"));
    ASSERT_TRUE(ItemOf(manual));
    EXPECT_EQ(ItemOf(manual)->Setup().body.measurement.params.EntryMode(), k220::EntryModeManual);
    k220::MeasDefinition& densityDef = ItemOf(density)->Setup().body.measurement.params;
    densityDef.SetDataType(k220::DataTypeDensity);
    densityDef.SetInnerType(1);
    densityDef.SetDensityInterval(5);
    ItemOf(unknown)->Setup().body.measurement.params.SetDataType(5);
    ItemOf(recording)->Setup().body.measurement.params.SetDataType(25);
    SetRecordsSuppressed(true);

    g_UserGlobalSettings.ShowRouteReport = 1;
    QStringList report;
    QPointer<QTimer> poll = CatchReport(report);
    ASSERT_TRUE(Store({PointItemOf(de), PointItemOf(nde)}, target));
    delete poll.data();
    // The one line of the cells: the density and the recording say nothing.
    EXPECT_EQ(report.filter(QStringLiteral("data type")),
              QStringList({"Unknown instrument data type 5 - Unknown"}))
        << report.join(u'\n').toStdString();

    I_DB_TreeItem* storedDe = Stored(target, QStringLiteral("DE"));
    auto* storedManual = dynamic_cast<CDataCell*>(FindByName(storedDe, QStringLiteral("Manual")));
    ASSERT_TRUE(storedManual);
    EXPECT_EQ(storedManual->GetDataType(), 3);
    EXPECT_EQ(storedManual->GetRouteEntry(), 3);
    EXPECT_EQ(ValuesOf(storedManual), std::vector<double>({3.5, 4.5})) << report.join(u'\n').toStdString();
    auto* storedVelocity = dynamic_cast<CDataCell*>(FindByName(storedDe, QStringLiteral("Velocity")));
    ASSERT_TRUE(storedVelocity);
    EXPECT_EQ(storedVelocity->GetRouteEntry(), 2);
    // No density cell for interval 5, no recording while records are suppressed, no cell of
    // an unknown type: the point holds only its velocity.
    EXPECT_EQ(ChildNames(FindByName(Stored(target, QStringLiteral("Target")), QStringLiteral("NDE"))),
              QStringList({"NDE velocity"}));
}

TEST_F(Zemo4RouteStore, AChildOfAnItemThatMadeNothingLandsUnderTheTarget) {
    ASSERT_TRUE(Walk({velocity, ndeVelocity}));
    CBranch* target = walk.Plant().AddBranch(walk.Plant().Root(), BRANCH_GENERAL, QStringLiteral("Target"));
    // The DE measurement becomes a type without a cell and carries a copy of the NDE one.
    CZemo4RouteItem* unknown = ItemOf(velocity);
    ASSERT_TRUE(unknown && ItemOf(ndeVelocity));
    {
        k220::MeasSetup setup;
        k220::AssignMeasSetup(setup, ItemOf(ndeVelocity)->Setup());
        setup.number += 100;
        auto* child = new CZemo4RouteItem(setup, unknown, project.get(), ZEMO_ITEM_MEASUREMENT);
        child->SetName(QStringLiteral("Orphan velocity"));
        unknown->AddChild(child, false);
    }
    unknown->Setup().body.measurement.params.SetDataType(5);

    ASSERT_TRUE(Store({PointItemOf(de)}, target));
    I_DB_TreeItem* storedTarget = Stored(target, QStringLiteral("Target"));
    ASSERT_TRUE(storedTarget);
    EXPECT_EQ(ChildNames(storedTarget), QStringList({"DE", "Orphan velocity"}));
    EXPECT_TRUE(dynamic_cast<CDataCell*>(FindByName(storedTarget, QStringLiteral("Orphan velocity"))));
    EXPECT_TRUE(ChildNames(FindByName(storedTarget, QStringLiteral("DE"))).isEmpty());
}

TEST_F(Zemo4RouteStore, FourMeasurementsShareTheRangeInQuarters) {
    CDataCell* third = walk.Cell(de, 1, QStringLiteral("Third"), k220::UnitMmPerS);
    CDataCell* fourth = walk.Cell(de, 1, QStringLiteral("Fourth"), k220::UnitMmPerS);
    ASSERT_TRUE(Walk({velocity, spectrum, third, fourth}));
    CBranch* target = walk.Plant().AddBranch(walk.Plant().Root(), BRANCH_GENERAL, QStringLiteral("Target"));
    ASSERT_EQ(PointItemOf(de)->GetChildCount(), 4u);
    ASSERT_TRUE(Store({PointItemOf(de)}, target));
    QStringList starts;
    for (const QString& text : progress.texts)
        if (text.endsWith(u'%'))
            starts << text;
    EXPECT_EQ(starts, QStringList({"0.0%", "0.0%", "25.0%", "50.0%", "75.0%"}));
    EXPECT_EQ(ChildNames(Stored(target, QStringLiteral("DE"))),
              QStringList({"Velocity", "Spectrum", "Third", "Fourth"}));
}

// Every modal window shown while it lives: the route report's reasons are read and the report
// closed, any other window is rejected.
class ModalsShown {
public:
    ModalsShown() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(5);
    }
    QStringList windows;
    QStringList report;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property("seen").toBool())
            return;
        modal->setProperty("seen", true);
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            windows << box->text();
        else if (auto* dialog = dynamic_cast<CRouteResultDlg*>(modal)) {
            windows << QStringLiteral("route report");
            for (int row = 0; row < dialog->GetModel()->rowCount(); ++row)
                report << dialog->GetModel()->CellText(row, 2);
            QDir().mkpath(ORVEX_ARTEFACT_DIR);
            dialog->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/route-store-behind-a-lock.png"));
        } else
            windows << modal->windowTitle();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }
    QTimer m_poll;
};

class Zemo4RouteStoreLocked : private testsupport::ShortLockWait, public Zemo4RouteStore {};

// Another program holds the file's write lock through the whole store: the job waits for it
// once, not once an item, keeps every item out of the tree and the file, and tells it once,
// whatever the report setting.
TEST_F(Zemo4RouteStoreLocked, AStoreBehindALockHeldElsewhereWaitsOnceAndTellsItOnce) {
    std::vector<CDataCell*> cells{velocity, spectrum, ndeVelocity};
    for (int i = 1; i <= 6; ++i)
        cells.push_back(walk.Cell(de, 1, QStringLiteral("Extra %1").arg(i), k220::UnitMmPerS));
    ASSERT_TRUE(Walk(cells));
    CBranch* folder = walk.Plant().AddBranch(walk.Plant().Root(), BRANCH_GENERAL, QStringLiteral("Target"));
    CBranch* point =
        walk.Point(walk.Machine(QStringLiteral("Target machine")), QStringLiteral("Target point"));
    CDataCell* waiting = walk.Cell(point, 1, QStringLiteral("Waiting velocity"), k220::UnitMmPerS);
    std::vector<I_TreeItem*> measurements;
    for (CDataCell* cell : cells)
        measurements.push_back(ItemOf(cell));
    const struct {
        const char* name;
        std::vector<I_TreeItem*> rows;
        CBranch* target;
        // What the target holds before and after.
        QStringList children;
    } cases[] = {
        {"measurements onto a folder", measurements, folder, {}},
        {"a point onto a point with a cell for its first measurement",
         {PointItemOf(de)},
         point,
         {"Waiting velocity"}},
    };
    const int bound = walk.Plant().Db().SaveLockWaitS();
    ASSERT_GT(bound, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.shown.clear();
        ModalsShown told;
        bool stored = true;
        QElapsedTimer elapsed;
        {
            testsupport::SqliteWriteHolder lock(walk.Plant().Path());
            ASSERT_TRUE(lock.held());
            elapsed.start();
            stored = Store(c.rows, c.target);
        }
        // Every item waiting in turn would take a bound each.
        EXPECT_LT(elapsed.elapsed(), 3 * 1000 * bound);
        EXPECT_FALSE(stored);
        EXPECT_EQ(told.windows.join(u'\n').toStdString(), "route report");
        EXPECT_EQ(told.report.join(u'\n').toStdString(),
                  (QString(g_strDb.DataBusy) + QStringLiteral(" - 'Plant'")).toStdString());
        EXPECT_FALSE(walk.Plant().Db().IsInTransaction());
        EXPECT_TRUE(tree.shown.isEmpty());
        EXPECT_EQ(ChildNames(c.target).join(u',').toStdString(), c.children.join(u',').toStdString());
        I_DB_TreeItem* storedTarget = Stored(c.target, c.target->GetName());
        ASSERT_TRUE(storedTarget);
        EXPECT_EQ(ChildNames(storedTarget).join(u',').toStdString(), c.children.join(u',').toStdString());
        I_DB_TreeItem* storedWaiting = Stored(point, waiting->GetName());
        ASSERT_TRUE(storedWaiting);
        EXPECT_TRUE(ValuesOf(storedWaiting).empty());
    }
}

class Zemo4RouteStoreDiskFull : public Zemo4RouteStore {
protected:
    Zemo4RouteStoreDiskFull() : Zemo4RouteStore("8m") {}
    void SetUp() override {
        Zemo4RouteStore::SetUp();
        if (!walk.SmallDisk())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        filler = walk.DataFile(QStringLiteral("filler"));
    }
    void TearDown() override {
        QFile::remove(filler);
        Zemo4RouteStore::TearDown();
    }
    QString filler;
};

// The disk fills once the job has begun: its writes wait for its commit, which finds no room.
// Nothing reached the file, the store says so, and the report shows why although the setting
// would not show it.
TEST_F(Zemo4RouteStoreDiskFull, ACommitWithoutRoomIsAFailedStoreWithItsReport) {
    ASSERT_TRUE(Walk({velocity, spectrum, ndeVelocity}));
    CBranch* target =
        walk.Point(walk.Machine(QStringLiteral("Target machine")), QStringLiteral("Target point"));
    walk.Cell(target, 1, QStringLiteral("Waiting velocity"), k220::UnitMmPerS);
    progress.onText = [this, filled = false](const QString&) mutable {
        if (!filled)
            filled = testsupport::FillUp(filler);
    };
    QStringList report;
    QPointer<QTimer> poll = CatchReport(report);
    EXPECT_FALSE(Store({PointItemOf(de)}, target));
    delete poll.data();
    EXPECT_EQ(report, QStringList({"cannot save: disk full - 'Plant'"}));
    EXPECT_FALSE(walk.Plant().Db().IsInTransaction());
    progress.onText = nullptr;
    ASSERT_TRUE(QFile::remove(filler));
    I_DB_TreeItem* stored = Stored(target, QStringLiteral("Waiting velocity"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(ValuesOf(stored).empty());
    EXPECT_EQ(ChildNames(stored->GetParent()), QStringList({"Waiting velocity"}));
}

} // namespace zemo4_route_store_test
