// The unit commands of the database window on a real database: the right and the online state
// before the dialog, the live-value threads around it, and the restart offer that only the
// T516 family makes.
#include "OnlineCommandsTestSupport.h"

#include "app/dbtools/CloudDlg.h"
#include "core/texts/StrCommon.h"
#include "online/gui/OnlineInstrumentsDlg.h"
#include "online/gui/OnlineUnitListDlgBase.h"
#include "online/gui/OpcDaInstrumentsDlg.h"
#include "online/gui/OpcUaInstrumentsDlg.h"

using namespace onlinecmdtest;
using namespace treetest;

namespace {

class DbOnlineUnitsTest : public OnlineWindowTest {
protected:
    // Runs the command; the unit dialog, when one shows, gets the step and is then closed with
    // OK or Cancel. A question is answered No, which leaves the collection as it is.
    struct Outcome {
        QString dialogClass;
        QStringList boxes;
    };
    Outcome Run(uint32_t id, bool ok, const std::function<void()>& whileOpen = {}) {
        Outcome out;
        Answerer answerer;
        answerer.onOther = [&](QWidget* modal) {
            out.dialogClass = QString::fromLatin1(typeid(*modal).name());
            SaveArtefact(modal, QStringLiteral("online-units-%1").arg(id));
            if (whileOpen)
                whileOpen();
            ClickButton(modal, ok ? onlinegui::IDC_OK : onlinegui::IDC_CANCEL);
            if (modal->isVisible())
                static_cast<QDialog*>(modal)->reject();
        };
        child->RunCmdHandler(id, 0);
        for (const modaltest::BoxSeen& box : answerer.boxes)
            out.boxes << box.text;
        return out;
    }
};

TEST_F(DbOnlineUnitsTest, TheRightAndTheOnlineStateGuardTheDialog) {
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
    ASSERT_FALSE(g_UserAccounts.CanControlOnline());
    Outcome refused = Run(33867, true);
    EXPECT_EQ(refused.boxes, QStringList{QString(g_strCommon.msgNoPremision)});
    EXPECT_TRUE(refused.dialogClass.isEmpty());
    g_UserAccounts.SetAccountsOn(false);

    struct Case {
        const char* name;
        bool running, locked, here, pending;
    };
    for (const Case& c :
         {Case{"pending", false, false, false, true}, Case{"running elsewhere", true, true, false, false},
          Case{"locked elsewhere", false, true, false, false}}) {
        SCOPED_TRACE(c.name);
        child->SetOnlineState(c.running, c.locked, c.here, c.pending);
        for (uint32_t id : {33867u, 34330u, 34598u}) {
            Outcome silent = Run(id, true);
            EXPECT_TRUE(silent.boxes.isEmpty());
            EXPECT_TRUE(silent.dialogClass.isEmpty());
        }
    }
    // Idle: the dialog of each kind opens.
    child->SetOnlineState(false, false, false);
    EXPECT_NE(Run(33867, false).dialogClass.indexOf(QStringLiteral("COnlineInstrumentsDlg")), -1);
    EXPECT_NE(Run(34330, false).dialogClass.indexOf(QStringLiteral("COPCDAInstrumentsDlg")), -1);
    EXPECT_NE(Run(34338, false).dialogClass.indexOf(QStringLiteral("COPCUAInstrumentsDlg")), -1);
}

TEST_F(DbOnlineUnitsTest, OnlyAChangedT516ListClosedWithOkOffersTheRestart) {
    RegisterUnitTypes();
    COnlineUnitList* list = plant.db->GetOnlineUnitManager();
    const QString question = g_strCommon.msgWanrestartOnline;
    int added = 0;
    auto addUnit = [&](int type) {
        return [&, type] {
            ASSERT_TRUE(list->AddOrUpdateUnit(QString(), QStringLiteral("New%1").arg(++added), type,
                                              QStringLiteral("127.0.0.1"), 1, 1, QString(), 0, QString()));
        };
    };
    child->SetOnlineState(true, true, true);
    // OK without a change, Cancel after one: no question.
    EXPECT_TRUE(Run(33867, true).boxes.isEmpty());
    child->SetOnlineState(true, true, true);
    EXPECT_TRUE(Run(33867, false, addUnit(1)).boxes.isEmpty());
    EXPECT_EQ(list->CountUnits(1), 0);
    // OK after a change: the question, answered No.
    child->SetOnlineState(true, true, true);
    EXPECT_EQ(Run(33867, true, addUnit(1)).boxes, QStringList{question});
    EXPECT_EQ(list->CountUnits(1), 1);
    // The same change while collection does not run here: no question.
    child->SetOnlineState(false, false, false);
    EXPECT_TRUE(Run(34243, true, addUnit(4)).boxes.isEmpty());
    // OPC and wireless dialogs never offer it.
    for (uint32_t id : {34330u, 34166u}) {
        child->SetOnlineState(true, true, true);
        EXPECT_TRUE(Run(id, true, addUnit(id == 34330u ? 6 : 2)).boxes.isEmpty());
    }
}

TEST_F(DbOnlineUnitsTest, TheLiveThreadsWaitWhileTheDialogIsOpen) {
    ASSERT_NE(AddRecordingUnit(plant.db.get(), QStringLiteral("live-1"), QStringLiteral("Live")), nullptr);
    const int restarts = RecordingUnit::Restarts();
    plant.db->ResetLiveBuffersOnce();
    ASSERT_TRUE(plant.db->AreUnitsStarted());
    ASSERT_EQ(RecordingUnit::Restarts(), restarts + 1);
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        bool startedWhileOpen = true, suspendedWhileOpen = false;
        int stopsWhileOpen = 0;
        const int stops = RecordingUnit::Stops();
        const int started = RecordingUnit::Restarts();
        Run(34330, ok, [&] {
            startedWhileOpen = plant.db->AreUnitsStarted();
            suspendedWhileOpen = plant.db->IsLiveSuspended();
            stopsWhileOpen = RecordingUnit::Stops() - stops;
        });
        EXPECT_FALSE(startedWhileOpen);
        EXPECT_TRUE(suspendedWhileOpen);
        EXPECT_EQ(stopsWhileOpen, 1);
        EXPECT_TRUE(plant.db->AreUnitsStarted());
        EXPECT_FALSE(plant.db->IsLiveSuspended());
        EXPECT_EQ(RecordingUnit::Restarts(), started + 1);
    }
    // Without live threads the dialog starts none.
    plant.db->StopLiveUnitThreads();
    const int started = RecordingUnit::Restarts();
    Run(34330, true);
    EXPECT_FALSE(plant.db->AreUnitsStarted());
    EXPECT_EQ(RecordingUnit::Restarts(), started);
}

TEST_F(DbOnlineUnitsTest, TheCloudCommandOpensItsDialogWithoutChecks) {
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
    child->SetOnlineState(true, true, false);
    Outcome cloud = Run(34606, false);
    EXPECT_NE(cloud.dialogClass.indexOf(QStringLiteral("CCloudDlg")), -1);
    EXPECT_TRUE(cloud.boxes.isEmpty());
}

} // namespace
