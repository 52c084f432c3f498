// The frame's instrument commands on a built frame: the rights, the window of each model, one
// instrument window at a time, the Route tab, the placements put back when the last one
// closes, and the ribbon's K350 button.
#include "FrameTestSupport.h"
#include "ModalDriver.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "core/texts/StrCommon.h"
#include "instruments/framework/Instrument.h"
#include "instruments/gui/AnalyserInstrumentWnds.h"
#include "instruments/gui/K350InstrumentWnd.h"
#include "instruments/gui/ProjectList.h"
#include "platform/PrivateProfile.h"
#include "platform/PtySerialBackend.h"
#include "platform/UsbDeviceWatch.h"
#include "platform/ui/RibbonBar.h"
#include "settings/UserGlobalSettings.h"
#include "settings/VirtualUnitLauncher.h"
#include "support/ChildTestRun.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

using namespace platform::ui;
using frametest::ScopedSetting;

namespace {

constexpr uint32_t kZemo4Pro = 32865;
constexpr uint32_t kK350 = 32867;
constexpr uint32_t kK360 = 32868;
constexpr uint32_t kVirtualUnit = 32884;

using frametest::Accounts;

class FrameInstruments : public ::testing::Test {
protected:
    // The device source and the serial backend are replaced before the frame is loaded, so no
    // window of the frame is made while the real ones are in place.
    void SetUp() override {
        // No device events from the machine's kernel reach these windows.
        platform::SetUsbEventSourceForTesting(-2);
        platform::SetSerialBackend(&pty);
        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1200, 800);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    void TearDown() override {
        // The windows go while the pty backend is still set; only then are the backend and the
        // event source put back.
        for (CMyChildFrame* child = frame.GetTopMdiChild(); child; child = frame.GetTopMdiChild())
            delete child;
        platform::SetSerialBackend(nullptr);
        platform::SetUsbEventSourceForTesting(-1);
    }
    CInstrumentWnd* Open() const {
        return dynamic_cast<CInstrumentWnd*>(frame.FindMdiChildOfKind(CMyChildFrame::kInstrumentWindow));
    }
    bool Enabled(uint32_t id) { return frame.GetRouter().QueryState(id).IsEnabled(); }
    // The window keeps a bare pointer to the database. The vector holds unique_ptrs, so that
    // pointer stays valid when a second database makes the vector grow. EXPECT is used because
    // gtest's ASSERT cannot stand in a function that returns a value.
    CDBChild* AddDb(const QString& name) {
        databases.push_back(frametest::OpenNewDatabase(dbFolder.path(), name, false));
        auto* child = new CDBChild(databases.back().get());
        EXPECT_TRUE(frame.AddDatabaseWindow(child, false));
        return child;
    }

    Accounts accounts;
    platform::PtySerialBackend pty;
    testsupport::TempFolder dbFolder;
    // Declared before the frame and therefore destroyed after it, so the databases outlive any
    // window the frame still has.
    std::vector<std::unique_ptr<DB_SQLite>> databases;
    CMainFrame frame;
};

} // namespace

TEST_F(FrameInstruments, WithoutTheRouteRightTheDenialComesAndNoWindowOpens) {
    accounts.On("view");
    // Makes sure the denial below comes from the missing right and not from some other refusal.
    ASSERT_FALSE(g_UserAccounts.CanEditRoutes());
    modaltest::BoxSeen denial;
    // The answer is arranged before the dispatch, because a modal box holds Dispatch until it is
    // closed.
    modaltest::AnswerNextBox(denial, nullptr);
    frame.GetRouter().Dispatch(kK350);
    EXPECT_TRUE(denial.shown);
    EXPECT_EQ(denial.text, g_strCommon.msgNoPremision);
    EXPECT_FALSE(Open());
}

TEST_F(FrameInstruments, EachModelOpensItsWindowAndOneReplacesTheOther) {
    ASSERT_TRUE(Enabled(kK350));
    frame.GetRouter().Dispatch(kK350);
    CInstrumentWnd* k350 = Open();
    ASSERT_TRUE(dynamic_cast<CK350InstrumentWnd*>(k350));
    EXPECT_EQ(k350->GetWindowKind(), CMyChildFrame::kInstrumentWindow);
    EXPECT_EQ(k350->windowTitle(), QStringLiteral("K350 Corrin M"));
    EXPECT_TRUE(frame.IsRouteCategoryActive());
    EXPECT_TRUE(frame.IsInstrumentWindowOpen(kK350));
    EXPECT_FALSE(Enabled(kK350));
    EXPECT_TRUE(Enabled(kK360));

    // Its list empty: closed without a question.
    QPointer<CInstrumentWnd> old(k350);
    frame.GetRouter().Dispatch(kK360);
    EXPECT_TRUE(old.isNull());
    CInstrumentWnd* k360 = Open();
    ASSERT_TRUE(k360);
    EXPECT_EQ(k360->GetInstrumentType(), INSTRUMENT_K360);

    // With projects listed the question comes: No keeps the window, Yes replaces it.
    k360->GetInstrument()->GetProjects()->push_back(
        std::unique_ptr<CInstrumentProject>(k360->GetInstrument()->CreateRouteProject(QStringLiteral("R"))));
    // The project was put straight into the instrument, so the list window is refilled before it
    // is asked whether it is empty.
    k360->GetProjectList()->Refill();
    ASSERT_FALSE(k360->IsProjectListEmpty());
    modaltest::BoxSeen question;
    modaltest::AnswerNextBox(question, nullptr, QMessageBox::No);
    frame.GetRouter().Dispatch(kZemo4Pro);
    EXPECT_TRUE(question.shown);
    EXPECT_EQ(question.text, g_strCommon.msgCloseInstrWnd);
    EXPECT_EQ(question.caption, g_strCommon.Question);
    // The same pointer as before: after No the old window itself is still there, not a new one of
    // its kind.
    EXPECT_EQ(Open(), k360);
    modaltest::BoxSeen again;
    modaltest::AnswerNextBox(again, nullptr, QMessageBox::Yes);
    QPointer<CInstrumentWnd> second(k360);
    frame.GetRouter().Dispatch(kZemo4Pro);
    EXPECT_TRUE(again.shown);
    EXPECT_TRUE(second.isNull());
    ASSERT_TRUE(dynamic_cast<CZemo4ProInstrumentWnd*>(Open()));
    // The virtual unit's window would pass the cast above as well, so it is ruled out here.
    EXPECT_FALSE(dynamic_cast<CVirtualUnitWnd*>(Open()));
    EXPECT_TRUE(frame.IsInstrumentWindowOpen(kZemo4Pro));
    EXPECT_FALSE(frame.IsInstrumentWindowOpen(kVirtualUnit));
    EXPECT_FALSE(Enabled(kZemo4Pro));
    EXPECT_TRUE(Enabled(kVirtualUnit));
}

TEST_F(FrameInstruments, TheVirtualUnitNeedsItsInstallationAndItsDataFolder) {
    testsupport::TempFolder install;
    // With both folders empty the installation path is complained about first; the second half
    // sets that path and leaves only the data folder missing, which brings the other message.
    g_UserGlobalSettings.VirtUnitZemo4Dir.clear();
    g_UserGlobalSettings.VirtUnitZemo4DataDir.clear();
    modaltest::BoxSeen noPath;
    modaltest::AnswerNextBox(noPath, nullptr);
    frame.GetRouter().Dispatch(kVirtualUnit);
    EXPECT_TRUE(noPath.shown);
    EXPECT_EQ(noPath.text, g_strCommon.msgVirtualUnitPathNotSet);
    EXPECT_FALSE(Open());

    g_UserGlobalSettings.VirtUnitZemo4Dir = install.path();
    g_UserGlobalSettings.VirtUnitZemo4DataDir = install.path() + QStringLiteral("/missing");
    modaltest::BoxSeen noData;
    modaltest::AnswerNextBox(noData, nullptr);
    frame.GetRouter().Dispatch(kVirtualUnit);
    EXPECT_TRUE(noData.shown);
    EXPECT_EQ(noData.text, g_strCommon.msgZemo4VirtualUnitDiscNotPresent);
    EXPECT_FALSE(Open());
    g_UserGlobalSettings.VirtUnitZemo4Dir.clear();
    g_UserGlobalSettings.VirtUnitZemo4DataDir.clear();
}

TEST_F(FrameInstruments, ClosingTheLastInstrumentWindowPutsTheDatabaseWindowsBack) {
    ScopedSetting arrange(g_UserGlobalSettings.SetInstrumentWindowPos, 1);
    CDBChild* db = AddDb(QStringLiteral("plant"));
    db->setGeometry(10, 20, 500, 300);
    db->SavePlacement();
    // Taken from the window after the move, so the comparison at the end does not depend on the
    // frame granting exactly the size asked for.
    const QRect before = db->geometry();
    frame.GetRouter().Dispatch(kK350);
    CInstrumentWnd* wnd = Open();
    ASSERT_TRUE(wnd);
    // The frame stacked the two windows.
    EXPECT_NE(db->geometry(), before);
    QPointer<CInstrumentWnd> gone(wnd);
    wnd->close();
    // The closed window may be deleted only later from the event loop, so its end is waited for.
    EXPECT_WITHIN_MS(5000, gone.isNull());
    EXPECT_EQ(db->geometry(), before);
}

TEST_F(FrameInstruments, ADatabaseWindowBehindAnInstrumentWindowKeepsItsCommandsDisabled) {
    AddDb(QStringLiteral("plant"));
    // Enabled first, so that the disabled state below is the effect of the instrument window and
    // not of the database.
    ASSERT_TRUE(Enabled(CMainFrame::ID_DB_BACKUP));
    frame.GetRouter().Dispatch(kK350);
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Enabled(CMainFrame::ID_DB_BACKUP));
    EXPECT_TRUE(Enabled(CMainFrame::ID_VIEW_NOTES));
}

namespace {
// Set for the child process alone: it makes the parent's test skip there, and its absence makes
// the child's test skip in an ordinary run.
constexpr char kMarineChild[] = "ORVEX_TEST_FRAME_MARINE_CHILD";
}

TEST_F(FrameInstruments, TheK350ButtonTakesTheCollectorsModelName) {
    if (qEnvironmentVariableIsSet(kMarineChild))
        GTEST_SKIP() << "this is the child";
    // The frame of this process shows the name without the marine switch; the child checks the
    // other name.
    EXPECT_EQ(frame.GetRibbonBar()->FindByID(kK350)->GetText(), QStringLiteral("K350 Corrin M"));
    // The marine switch is read once a run: the frame with it on is built in a program of its own.
    testsupport::RunTestInChild(QStringLiteral("FrameInstrumentsChild.*"), kMarineChild, {}, 180000);
}

TEST(FrameInstrumentsChild, WithTheMarineSwitchTheButtonReadsK370Marine) {
    if (!qEnvironmentVariableIsSet(kMarineChild))
        GTEST_SKIP() << "runs in the child process";
    const QString ini = g_UserGlobalSettings.GetFilePath();
    // The ini file can only be written once its folder exists.
    QDir().mkpath(QFileInfo(ini).path());
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Param"), QStringLiteral("MarineVer"),
                                                    QStringLiteral("1"), ini));
    // The file must be loaded before the frame is built, since the button takes its text from the
    // settings.
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(frame.GetRibbonBar()->FindByID(kK350)->GetText(), QStringLiteral("K370 Marine"));
}
