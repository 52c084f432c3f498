// The window's commands on tree items on the plant file: cut refused while an online collection
// holds the database, pasting cells into the points of one name, finding items by id and by
// online unit, the extended-information switch, and the waiting for background tasks.
#include "DbItemsTestSupport.h"
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeClipboard.h"
#include "controls/ItemIdTAndTypeDlg.h"
#include "controls/OneParamComboDlg.h"
#include "controls/OneParamDlg.h"
#include "core/I_InfoWnd.h"
#include "core/texts/StrCommon.h"
#include "database/OnlineUnitList.h"
#include "database/Progress.h"
#include "model/tree/TreeLookups.h"
#include "online/units/OnlineUnitTypes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <future>
#include <mutex>
#include <thread>

namespace {

using itemstest::ChildNamed;
using modaltest::Item;
using treetest::TreePlant;

// A back-end as a collector's database appears: an online lock can hold it.
class DbItemCommandsLockableDb : public DB_SQLite {
public:
    DbItemCommandsLockableDb() : DB_SQLite(QStringLiteral("Plant"), nullptr) {}
    int GetTypeId() override { return DB_SQLite::kTypeId + 1000; }
    bool ReadOnlineLock(QString& text) override {
        text = lock;
        return true;
    }
    QString lock;
};

class DbItemCommandsTest : public treetest::TreeWindowTest<CDBChild> {
protected:
    void TearDown() override {
        g_TreeClipboard.Clear();
        treetest::TreeWindowTest<CDBChild>::TearDown();
    }
};

TEST_F(DbItemCommandsTest, CutIsRefusedWhileTheOnlineLockIsHeld) {
    // The plant's file as an online database of a collector, in a window of its own.
    auto db = std::make_unique<DbItemCommandsLockableDb>();
    db->SetDatabaseFile(plant.path);
    int code = 0;
    ASSERT_TRUE(db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr));
    db->SetOnlineDatabase(1);
    db->lock = QStringLiteral("PC-7");
    auto* online = new CDBChild(db.get());
    ASSERT_TRUE(frame.AddDatabaseWindow(online));
    CDBTree* onlineTree = online->GetTree();
    I_DB_TreeItem* pump = db->FindTreeItem(plant.pump->GetId());
    ASSERT_NE(pump, nullptr);
    onlineTree->ExpandItemFully(db->GetTreeRoot());
    ASSERT_TRUE(onlineTree->SelectItem(pump));

    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    online->RunCmdHandler(57635, 0);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, g_strCommon.msgNoDelTreeRunKx);
    EXPECT_EQ(seen.caption, "Warning");
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kNone);

    online->RunCmdHandler(57634, 0);
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kCopy);
    EXPECT_EQ(g_TreeClipboard.items, std::vector<I_DB_TreeItem*>{pump});

    db->lock.clear();
    online->RunCmdHandler(57635, 0);
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kCut);
    EXPECT_EQ(g_TreeClipboard.items, std::vector<I_DB_TreeItem*>{pump});

    // Without the right to change the tree the clipboard stays as it was.
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
    ASSERT_FALSE(g_UserAccounts.CanEditTree());
    for (uint32_t id : {57634u, 57635u, 57637u}) {
        modaltest::BoxSeen denied;
        modaltest::AnswerNextBox(denied, nullptr);
        online->RunCmdHandler(id, 0);
        EXPECT_EQ(denied.text, g_strCommon.msgNoPremision) << id;
        EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kCut);
    }
    g_TreeClipboard.Clear();
    online->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DbItemCommandsTest, PasteToPointReachesOnlyThePointsOfThatName) {
    CBranch* p1H = plant.AddBranch(plant.press, BRANCH_POINT_1D, QStringLiteral("1H"));
    CBranch* p2H = plant.AddBranch(plant.press, BRANCH_POINT_1D, QStringLiteral("2H"));
    CBranch* p2HA = plant.AddBranch(plant.press, BRANCH_POINT_1D, QStringLiteral("2H-A"));
    ExpandAll();
    // A branch and two cells on the clipboard: only the cells are copied.
    g_TreeClipboard.Mark(TreeClipboard::kCopy, tree, {plant.fan, plant.overall, plant.env});
    ASSERT_TRUE(tree->SelectItem(plant.press));
    QString proposed;
    modaltest::WhenModal([&proposed](QWidget* modal) {
        auto* prompt = dynamic_cast<OneParam2Dlg*>(modal);
        if (!prompt)
            return;
        proposed = prompt->findChild<QLineEdit*>()->text();
        modaltest::PressOk(prompt);
    });
    child->RunCmdHandler(34542, 0);
    EXPECT_EQ(proposed, "2H");
    EXPECT_EQ(p2H->GetChildCount(), 2u);
    EXPECT_EQ(p1H->GetChildCount(), 0u);
    EXPECT_EQ(p2HA->GetChildCount(), 0u);

    std::unique_ptr<DB_SQLite> again = TreePlant::Open(plant.path);
    ASSERT_TRUE(again);
    I_TreeItem* press =
        ChildNamed(ChildNamed(again->GetTreeRoot(), QStringLiteral("South")), QStringLiteral("Press"));
    I_DB_TreeItem* stored2H = ChildNamed(press, QStringLiteral("2H"));
    ASSERT_NE(stored2H, nullptr);
    ASSERT_EQ(stored2H->GetChildCount(), 2u);
    EXPECT_NE(ChildNamed(stored2H, QStringLiteral("Overall")), nullptr);
    EXPECT_NE(ChildNamed(stored2H, QStringLiteral("Env")), nullptr);
    EXPECT_EQ(ChildNamed(press, QStringLiteral("1H"))->GetChildCount(), 0u);
    EXPECT_EQ(ChildNamed(press, QStringLiteral("2H-A"))->GetChildCount(), 0u);
}

TEST_F(DbItemCommandsTest, FindByIdAsksAgainUntilTheKindFits) {
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    struct Shown {
        QString id;
        bool cell = false;
    };
    std::vector<Shown> shown;
    // A branch whose id no cell has.
    CBranch* target = nullptr;
    for (int i = 0; i < 40 && !target; ++i) {
        CBranch* branch = plant.AddBranch(plant.south, BRANCH_GENERAL, QStringLiteral("B%1").arg(i));
        if (!plant.db->FindCell(branch->GetId()))
            target = branch;
    }
    ASSERT_NE(target, nullptr);
    tree->ReloadRows();
    ExpandAll();
    const QString pressId = QString::number(target->GetId());
    itemstest::ModalAnswerer answerer([&](QWidget* modal) {
        auto* dlg = dynamic_cast<ItemIdTAndTypeDlg*>(modal);
        if (!dlg)
            return;
        auto* edit = Item<QLineEdit>(dlg, 1895);
        shown.push_back({edit->text(), Item<QRadioButton>(dlg, 1266)->isChecked()});
        if (shown.size() == 1) {
            edit->setText(pressId);
        } else if (shown.size() == 2) {
            modaltest::ClickIndicator(Item<QRadioButton>(dlg, 1265));
        }
        modaltest::PressOk(dlg);
    });
    child->RunCmdHandler(34237, 0);
    ASSERT_EQ(shown.size(), 2u);
    // The proposal: the first cell depth first, as a data cell.
    EXPECT_EQ(shown[0].id, QString::number(plant.overall->GetId()));
    EXPECT_TRUE(shown[0].cell);
    EXPECT_EQ(shown[1].id, pressId);
    EXPECT_TRUE(shown[1].cell);
    EXPECT_EQ(answerer.boxes, std::vector<QString>{"Not found!"});
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{target});

    // A tree without cells proposes 100.
    testsupport::TempFolder folder;
    std::unique_ptr<DB_SQLite> empty = TreePlant::Open(folder.file(QStringLiteral("empty.vxb")));
    ASSERT_TRUE(empty);
    EXPECT_EQ(FindFirstCellId(empty->GetTreeRoot()), -1);
    auto* other = new CDBChild(empty.get());
    ASSERT_TRUE(frame.AddDatabaseWindow(other));
    shown.clear();
    modaltest::WhenModal([&shown](QWidget* modal) {
        if (auto* dlg = dynamic_cast<ItemIdTAndTypeDlg*>(modal)) {
            shown.push_back({Item<QLineEdit>(dlg, 1895)->text(), Item<QRadioButton>(dlg, 1266)->isChecked()});
            dlg->reject();
        }
    });
    answerer.Stop();
    other->RunCmdHandler(34237, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, "100");
    other->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DbItemCommandsTest, FindByOnlineUnit) {
    RegisterOnlineUnitTypes();
    COnlineUnitList* units = plant.db->GetOnlineUnitManager();
    ASSERT_NE(units, nullptr);
    ASSERT_TRUE(units->AddOrUpdateUnit(QStringLiteral("unit-a"), QStringLiteral("Unit A"), 6, QString(), 1, 1,
                                       QString(), 0, QString()));
    ASSERT_TRUE(units->AddOrUpdateUnit(QStringLiteral("unit-b"), QStringLiteral("Unit B"), 6, QString(), 1, 1,
                                       QString(), 0, QString()));
    plant.p1H->SetOnlineInstrumentGuid(QStringLiteral("unit-a"));
    plant.w3->SetOnlineInstrumentGuid(QStringLiteral("unit-a"));
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.south));

    // Unit B: no point refers to it; the dialog comes back with it chosen, then is cancelled.
    std::vector<QString> preselected;
    itemstest::ModalAnswerer answerer([&](QWidget* modal) {
        auto* dlg = dynamic_cast<OneParamComboDlg2*>(modal);
        if (!dlg)
            return;
        auto* combo = dlg->findChild<QComboBox*>();
        preselected.push_back(combo->currentText());
        if (preselected.size() == 1) {
            combo->setCurrentIndex(combo->findText(QStringLiteral("Unit B")));
            modaltest::PressOk(dlg);
        } else {
            dlg->reject();
        }
    });
    child->RunCmdHandler(34238, 0);
    EXPECT_EQ(preselected, (std::vector<QString>{"Unit A", "Unit B"}));
    EXPECT_EQ(answerer.boxes, std::vector<QString>{"Not found!"});
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.south});

    // Unit A: both of its points selected.
    answerer.Stop();
    modaltest::WhenModal([](QWidget* modal) {
        if (auto* dlg = dynamic_cast<OneParamComboDlg2*>(modal))
            modaltest::PressOk(dlg);
    });
    child->RunCmdHandler(34238, 0);
    EXPECT_EQ(Selected(), (std::vector<I_DB_TreeItem*>{plant.p1H, plant.w3}));
}

TEST_F(DbItemCommandsTest, ExtendedInformationSwitchedTwiceIsBack) {
    ExpandAll();
    treetest::ScopedSetting setting(g_UserGlobalSettings.DisplayTreeExtInfo, 0);
    QCoreApplication::processEvents();
    const QImage before = tree->grab().toImage();
    child->RunCmdHandler(33399, 0);
    EXPECT_EQ(g_UserGlobalSettings.DisplayTreeExtInfo, 1);
    QCoreApplication::processEvents();
    EXPECT_NE(tree->grab().toImage(), before);
    child->RunCmdHandler(33399, 0);
    EXPECT_EQ(g_UserGlobalSettings.DisplayTreeExtInfo, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->grab().toImage(), before);
}

// A progress window that fulfils the next promise each time it is shown a new percentage.
class PromiseKeeper : public I_InfoWnd {
public:
    explicit PromiseKeeper(std::vector<std::promise<void>>& promises) : m_promises(promises) {}
    int SetInfoText(const QString&) override { return 0; }
    int SetInfoValue(double percent) override {
        std::lock_guard lock(m_mutex);
        if (!reports.empty() && reports.back() == percent)
            return 0;
        reports.push_back(percent);
        if (m_next < m_promises.size())
            m_promises[m_next++].set_value();
        return 0;
    }
    std::vector<double> reports;

private:
    std::vector<std::promise<void>>& m_promises;
    size_t m_next = 0;
    std::mutex m_mutex;
};

TEST_F(DbItemCommandsTest, WaitForTasksReportsWholePercentagesUntilTheLast) {
    std::vector<std::promise<void>> promises(3);
    std::vector<std::future<void>> tasks;
    for (std::promise<void>& promise : promises)
        tasks.push_back(promise.get_future());
    PromiseKeeper window(promises);
    SetProgressRunner([&window](CProgress& owner, ProgressJob& job) {
        owner.SetProgressWindow(&window);
        std::thread worker(job.worker, &job);
        worker.join();
        owner.SetProgressWindow(nullptr);
    });
    child->WaitForTasks(tasks);
    SetProgressRunner(nullptr);
    EXPECT_EQ(window.reports, (std::vector<double>{0, 33, 66, 100}));
    for (std::future<void>& task : tasks)
        EXPECT_EQ(task.wait_for(std::chrono::seconds(0)), std::future_status::ready);

    std::vector<std::future<void>> none;
    child->WaitForTasks(none);
    EXPECT_EQ(window.reports.size(), 4u);
}

} // namespace
