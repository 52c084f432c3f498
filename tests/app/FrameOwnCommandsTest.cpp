// The frame's own commands on a built frame with real database windows: the enabled and
// checked states of their ribbon elements as the widgets show them, the view switches on
// every database window, the route-name button, log-out, help, the settings file and the
// keyboard customisation.
#include "FrameTestSupport.h"
#include "ModalDriver.h"
#include "OffscreenScreen.h"
#include "app/DbChild.h"
#include "app/InfoDlg.h"
#include "app/MainFrame.h"
#include "app/accounts/LogInDlg.h"
#include "app/accounts/UserAccounts.h"
#include "app/accounts/UserAccountsDlg.h"
#include "app/ribbon/KeyboardCustomizeDlg.h"
#include "controls/web/SimpleBrowser.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrMenu.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/App.h"
#include "platform/ui/RibbonBar.h"
#include "settings/UserGlobalSettings.h"
#include "support/RecordingShellLauncher.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <map>
#include <memory>

using namespace platform::ui;

namespace {

// The tests make one as their first local, so it exists before the frame is built and outlives it.
class FrameOwnCommandsInProcessApp : public App {};

using frametest::CInstrumentFrame;

// A database window that counts what the frame asks of it.
class CountingDbChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // These overrides do not call the base: the calls are recorded and the window's real reaction
    // is left out, so a test sees only what the frame asked for.
    void ApplyNotesTabSetting() override { ++notes; }
    void ApplyDataListSetting() override { ++dataList; }
    void UpdateAllGraphs(int reload, int keepCursor) override {
        ++graphs;
        graphFlags = {reload, keepCursor};
    }
    void ShowActualTab() override { ++actualShown; }
    void CloseActualTab() override { ++actualClosed; }
    // Keeps each value in order, so a test can tell the call at the window's creation from the one
    // a switch causes.
    void SetRouteShowAltName(bool show) override { altNames.push_back(show); }
    int notes = 0;
    int dataList = 0;
    int graphs = 0;
    // The start value matches no pair a test expects, so a call that never came cannot pass as (0,
    // 0) or (0, 1).
    std::pair<int, int> graphFlags{-1, -1};
    int actualShown = 0;
    int actualClosed = 0;
    std::vector<bool> altNames;
};

using frametest::ScopedSetting;

// Keeps the event loop running until the condition holds or 3 seconds have passed. It returns the
// same way in both cases, so the caller has to check the condition again.
void FrameOwnCommandsWaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 3000)
        QTest::qWait(10);
}

using frametest::Accounts;

// A built and shown frame with its Online tab shown; the special functions on, so that the
// settings-file buttons exist.
struct FrameFixture {
    testsupport::TempFolder dbFolder;
    // Stands before the frame, so the setting is already 1 when the constructor below loads the
    // frame and its ribbon.
    ScopedSetting special{g_UserGlobalSettings.SpecialFnAllowed, 1};
    // The windows hold bare pointers to these databases. Being declared before the frame, the
    // vector is destroyed after it, and a growing vector moves only the unique_ptrs, not the
    // databases.
    std::vector<std::unique_ptr<DB_SQLite>> databases;
    CMainFrame frame;
    // Uses EXPECT throughout, because ASSERT returns from its function and cannot be used in a
    // constructor. A frame that failed to load therefore shows up as a failure, while the test
    // goes on.
    FrameFixture() {
        EXPECT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1400, 800);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.ShowOnlineCategory(true);
    }
    // The fixture keeps the database; the caller gets a pointer that is valid as long as the
    // fixture.
    I_Db* Database(const QString& name, bool online) {
        databases.push_back(frametest::OpenNewDatabase(dbFolder.path(), name, online));
        return databases.back().get();
    }
    CountingDbChild* AddDb(const QString& name, bool online = false) {
        auto* child = new CountingDbChild(Database(name, online));
        EXPECT_TRUE(frame.AddDatabaseWindow(child, false));
        return child;
    }
    // Puts an empty window of the instrument kind in front of the database windows. Activating it
    // explicitly matters: the tests want the database window to be open but not the active one.
    CInstrumentFrame* AddInstrument() {
        auto* child = new CInstrumentFrame;
        frame.AddChild(child);
        child->setWidget(new QWidget);
        child->show();
        frame.MDIActivate(child);
        return child;
    }
};

struct ShownState {
    bool enabled = false;
    int checked = -1; // -1: the element is no check box
};

// The element's state as its widget shows it, after an update with its tab in front.
ShownState FrameOwnCommandsShown(CMainFrame& frame, uint32_t id) {
    // Goes the way a user's view of the ribbon goes: find the element, bring its tab to the front,
    // let the router update the states, then read the widget. A missing element or widget is
    // reported with its id and read as disabled.
    RibbonBar* ribbon = frame.GetRibbonBar();
    RibbonElement* element = ribbon->FindByID(id);
    EXPECT_NE(element, nullptr) << id;
    if (!element)
        return {};
    // A database window's focus hides the Online tab again unless its database is online.
    if (element->GetParentCategory() == frame.GetRibbonPointers().online)
        frame.ShowOnlineCategory(true);
    // The tab comes first and the update second, so that the states read below belong to the tab
    // now in front.
    ribbon->SetActiveCategory(element->GetParentCategory());
    frame.GetRouter().UpdateCmdUI();
    QWidget* widget = element->GetWidget();
    EXPECT_NE(widget, nullptr) << id;
    if (!widget)
        return {};
    ShownState state;
    // The ribbon's own property is read rather than isEnabled(), which Qt also reports as false
    // when only a parent widget is disabled.
    state.enabled = widget->property(RibbonBar::kElementEnabledProperty).toBool();
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        state.checked = box->checkState() == Qt::Checked ? 1 : 0;
    return state;
}

// The application's table: the commands it counts.
class FrameOwnCommandsCountingTarget : public CmdTarget {
    DECLARE_CMD_MAP()
public:
    void OnCommand(uint32_t id) { ran.push_back(id); }
    std::vector<uint32_t> ran;
};

// Only 33339 is mapped, so a key that dispatched some other command would leave the list empty.
BEGIN_CMD_MAP(FrameOwnCommandsCountingTarget, CmdTarget)
ON_CMD(33339, OnCommand)
END_CMD_MAP()

enum Situation {
    // The values are used as indices into kSituationNames and into the letters of each CommandRow,
    // so the order here, the names and the letters must change together. kSituations has to stay
    // last, as it is the number of situations.
    kNoWindow,
    kDbActive,
    kInstrumentOnDb,
    kOnNobody,
    kOnView,
    kOnPowerUser,
    kTwoDbs,
    kSituations
};

// The size comes from the enum: one name too many does not compile, but one too few would leave a
// null pointer at the end.
const char* const kSituationNames[kSituations] = {
    "no window",           "database window active",         "kind 2 on a database window",
    "accounts on, nobody", "accounts on, logged in as view", "accounts on, logged in as poweruser",
    "two database windows"};

// Per situation, in the order above: E enabled, - disabled.
struct CommandRow {
    uint32_t id;
    // Needs one letter for each situation, seven in all. In "--E---E" the letters at 2 and 6 are
    // E: enabled for kInstrumentOnDb and kTwoDbs, the two situations with more than one child
    // window.
    const char* enabled;
};

// The DB+tree rows also show the rights. With one database window active, 32798 is enabled while
// accounts are off (letter 1) and for poweruser (letter 5), but not for nobody (3) or for view
// (4). Letter 2 shows that a database window behind an instrument window is not enough.
const CommandRow kCommandRows[] = {
    {33922, "EEEEEEE"}, // auto-refresh
    {33923, "EEEEEEE"}, // refresh now
    {34134, "EEEEEEE"},
    {33163, "EEEEEEE"},
    {33191, "EEEEEEE"},
    {34600, "EEEEEEE"},
    {34556, "EEEEEEE"},
    {33316, "EEEEEEE"}, // keys
    {32863, "EEEEEEE"}, // program settings
    {33972, "EEEEEEE"},
    {34340, "EEEEEEE"},
    {33314, "EEEEEEE"}, // help
    {33315, "EEEEEEE"}, // information window
    {33671, "EEEEEEE"}, // update check
    {33928, "EEE---E"}, // accounts dialog: CanEditDatabase
    {33931, "---EEE-"}, // log in: accounts on
    {33932, "----EE-"}, // log out: on and somebody logged in
    {34337, "-E---EE"}, // DB+tree
    {33834, "--E---E"}, // tiling: more than one child
    {33747, "EEEEEEE"}, // open and new database: always
    {32824, "EEEEEEE"},
    {32798, "-E---EE"}, // backup, restore and the reduction commands: DB+tree
    {32800, "-E---EE"},
    {34213, "-E---EE"},
    {34199, "-E---EE"},
    {34192, "-E---EE"},
    {34190, "-E---EE"}, // time-interval export
    // A database window with no collection pending, running or stopping, and no lock of
    // another computer, enables its online-start commands.
    {34450, "-E-EEEE"},
    // The assistant's command: enabled while the assistant is on, by the database window's rule
    // or, without one, by the frame's.
    {34602, "EEEEEEE"},
    // The video vibration window: always.
    {34484, "EEEEEEE"},
    // Synchronize wants two configured databases; these situations configure none.
    {32804, "-------"},
};

} // namespace

TEST(FrameOwnCommandsTest, EnabledStatesFollowWindowsAndAccounts) {
    FrameOwnCommandsInProcessApp app;
    for (int s = 0; s < kSituations; ++s) {
        SCOPED_TRACE(kSituationNames[s]);
        // Accounts and frame are made anew in each round, so no window or log-in carries over from
        // one situation to the next.
        Accounts accounts;
        FrameFixture f;
        switch (Situation(s)) {
        case kNoWindow:
            break;
        case kDbActive:
            f.AddDb("plant");
            break;
        case kInstrumentOnDb:
            f.AddDb("plant");
            f.AddInstrument();
            break;
        case kOnNobody:
            // The database window opens while accounts are still off and the log-in state changes
            // afterwards, so the ribbon has to follow a change made under a running frame.
            f.AddDb("plant");
            accounts.On(nullptr);
            break;
        case kOnView:
            f.AddDb("plant");
            accounts.On("view");
            break;
        case kOnPowerUser:
            f.AddDb("plant");
            accounts.On("poweruser");
            break;
        case kTwoDbs:
            f.AddDb("plant");
            f.AddDb("hall");
            break;
        default:
            break;
        }
        for (const CommandRow& row : kCommandRows) {
            const ShownState state = FrameOwnCommandsShown(f.frame, row.id);
            // The column is the situation and the row the command. Both are printed on failure,
            // the situation by the trace and the command by its id.
            EXPECT_EQ(state.enabled, row.enabled[s] == 'E') << row.id;
        }
    }
}

TEST(FrameOwnCommandsTest, CheckMarksShowTheSettings) {
    FrameOwnCommandsInProcessApp app;
    Accounts accounts;
    struct CheckRow {
        uint32_t id;
        // Points at the live setting, so one loop can write the setting and read the mark that
        // belongs to it.
        int32_t* setting;
    };
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const CheckRow rows[] = {{33922, &s.AutoResfresh},
                             {34134, &s.ViewActual},
                             {33163, &s.NotesTab},
                             {33191, &s.DisplayDataList},
                             {34600, &s.DispConfirm}};
    FrameFixture f;
    for (const CheckRow& row : rows)
        for (const int32_t value : {0, 1}) {
            SCOPED_TRACE(testing::Message() << row.id << " = " << value);
            // The setting is written directly and no command is dispatched, so the mark can only
            // come from the update reading the setting.
            ScopedSetting setting(*row.setting, value);
            EXPECT_EQ(FrameOwnCommandsShown(f.frame, row.id).checked, value);
        }
    // 2 is not "on" for the auto-refresh mark.
    ScopedSetting odd(s.AutoResfresh, 2);
    EXPECT_EQ(FrameOwnCommandsShown(f.frame, 33922).checked, 0);
    // Ends the auto-refresh while the frame still exists.
    f.frame.StopAutoRefresh();
}

TEST(FrameOwnCommandsTest, ViewSwitchesFlipTheirSettingsAndReachEveryDatabaseWindow) {
    FrameOwnCommandsInProcessApp app;
    Accounts accounts;
    cUserGlobalSettings& s = g_UserGlobalSettings;
    // The start values differ on purpose: notes goes from 0 to 1, while the data list and the
    // confirmation go from 1 to 0, so both directions of the flip are covered.
    ScopedSetting notes(s.NotesTab, 0), list(s.DisplayDataList, 1), confirm(s.DispConfirm, 1),
        actual(s.ViewActual, 0), alt(s.RouteShowAltName, 0);
    FrameFixture f;
    CountingDbChild* offline = f.AddDb("plant");
    CountingDbChild* online = f.AddDb("line", true);
    f.AddInstrument(); // on top: the switches still reach the database windows
    // The instrument window is the active child, yet the top database window is still found behind
    // it; it is the one added last.
    ASSERT_EQ(f.frame.GetTopDbChild(), online);
    CmdRouter& router = f.frame.GetRouter();

    EXPECT_TRUE(router.Dispatch(33163));
    EXPECT_EQ(s.NotesTab, 1);
    EXPECT_TRUE(router.Dispatch(33191));
    EXPECT_EQ(s.DisplayDataList, 0);
    EXPECT_TRUE(router.Dispatch(34600));
    EXPECT_EQ(s.DispConfirm, 0);
    // Three switches were dispatched, and each counter stands at 1: every switch reached both
    // windows once, and none caused a second call of another's kind. The graphs are updated with
    // neither a reload nor the cursor kept.
    for (CountingDbChild* db : {offline, online}) {
        EXPECT_EQ(db->notes, 1);
        EXPECT_EQ(db->dataList, 1);
        EXPECT_EQ(db->graphs, 1);
        EXPECT_EQ(db->graphFlags, std::make_pair(0, 0));
    }

    // Current values: only the online database.
    EXPECT_TRUE(router.Dispatch(34134));
    EXPECT_EQ(s.ViewActual, 1);
    EXPECT_TRUE(router.Dispatch(34134));
    EXPECT_EQ(s.ViewActual, 0);
    EXPECT_EQ(online->actualShown, 1);
    EXPECT_EQ(online->actualClosed, 1);
    // The counters never go below 0, so a sum of 0 means neither call came.
    EXPECT_EQ(offline->actualShown + offline->actualClosed, 0);

    // A non-zero value other than 1 flips to 0.
    s.NotesTab = 7;
    router.Dispatch(33163);
    EXPECT_EQ(s.NotesTab, 0);

    EXPECT_TRUE(router.Dispatch(34556));
    EXPECT_EQ(s.RouteShowAltName, 1);
    // The first is the window's creation telling the route window the setting.
    EXPECT_EQ(offline->altNames, (std::vector<bool>{false, true}));
    EXPECT_EQ(online->altNames, (std::vector<bool>{false, true}));
}

TEST(FrameOwnCommandsTest, RouteNameSwitchChangesItsButtonTextAndImage) {
    FrameOwnCommandsInProcessApp app;
    Accounts accounts;
    ScopedSetting alt(g_UserGlobalSettings.RouteShowAltName, 0);
    FrameFixture f;
    RibbonElement* button = f.frame.GetRibbonPointers().altName;
    ASSERT_NE(button, nullptr);
    // The widget is fetched after its tab has been brought to the front, and checked, since the
    // text is read from the real button.
    f.frame.GetRibbonBar()->SetActiveCategory(button->GetParentCategory());
    // Fetched once and used to the end: the switch must change this button and not put another in
    // its place.
    auto* widget = qobject_cast<QToolButton*>(button->GetWidget());
    ASSERT_NE(widget, nullptr);
    // The button names what the next press will do, not the present state: with the setting at 0
    // it offers the alternative name, with 1 the original one.
    EXPECT_EQ(widget->text(), g_strMenu.Route_ShowAltName);
    EXPECT_EQ(button->GetImageIndex(true), 11);

    f.frame.GetRouter().Dispatch(34556);
    EXPECT_EQ(widget->text(), g_strMenu.Route_ShowOrigName);
    // Both images of the button are checked after the switch, since changing one would leave the
    // other showing the old state.
    EXPECT_EQ(button->GetImageIndex(true), 12);
    EXPECT_EQ(button->GetImageIndex(false), 12);

    f.frame.GetRouter().Dispatch(34556);
    EXPECT_EQ(widget->text(), g_strMenu.Route_ShowAltName);
    EXPECT_EQ(button->GetImageIndex(true), 11);
    EXPECT_EQ(g_UserGlobalSettings.RouteShowAltName, 0);
}

TEST(FrameOwnCommandsTest, LogOutAsksClosesTheDatabaseWindowsAndRefreshesTheTitle) {
    FrameOwnCommandsInProcessApp app;
    Accounts accounts;
    FrameFixture f;
    accounts.On("admin");
    // QPointers, because logging out destroys the windows and plain pointers could not tell.
    QPointer<CDBChild> a = f.AddDb("plant");
    QPointer<CDBChild> b = f.AddDb("hall");
    // The log-in above did not go through the frame, so the title is refreshed by hand before its
    // ending is checked.
    f.frame.OnUpdateFrameTitle(true);
    ASSERT_TRUE(f.frame.windowTitle().endsWith(QStringLiteral(" (admin)")))
        << f.frame.windowTitle().toStdString();

    // No: nothing changes.
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::No);
    f.frame.GetRouter().Dispatch(33932);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, g_strCommon.MsgLogOutQuest);
    EXPECT_EQ(seen.caption, g_strCommon.Question);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_NE(g_UserAccounts.GetLoggedUser(), nullptr);
    EXPECT_EQ(f.frame.GetDbChildren().size(), 2);

    modaltest::BoxSeen yes;
    modaltest::AnswerNextBox(yes, nullptr, QMessageBox::Yes);
    f.frame.GetRouter().Dispatch(33932);
    EXPECT_TRUE(yes.shown);
    EXPECT_EQ(g_UserAccounts.GetLoggedUser(), nullptr);
    // Two steps are told apart: when Dispatch returns the frame must no longer list the windows,
    // while the objects themselves may be destroyed a little later from the event loop.
    EXPECT_TRUE(f.frame.GetDbChildren().isEmpty());
    FrameOwnCommandsWaitUntil([&] { return a.isNull() && b.isNull(); });
    EXPECT_TRUE(a.isNull() && b.isNull());
    EXPECT_FALSE(f.frame.windowTitle().contains(QStringLiteral("admin")));
}

TEST(FrameOwnCommandsTest, HelpOpensTheLanguagePageOrTheEnglishOneOrSaysWhatIsMissing) {
    FrameOwnCommandsInProcessApp app;
    Accounts accounts;
    const QString help = GetHelpFolder();
    // The test creates this folder and removes it with all its contents at the end, so it must not
    // run where a help folder already stands.
    ASSERT_FALSE(QFileInfo::exists(help)) << "the installation's help is not shipped with the build";
    // A destructor does the removal, so the folder also goes when a failed ASSERT leaves the test
    // early.
    struct RemoveHelp {
        QString path;
        ~RemoveHelp() { QDir(path).removeRecursively(); }
    } cleanup{help};
    const TextPair language = g_UserGlobalSettings.Language;
    // The page's folder follows from the language file: with de.lng the page is looked for in
    // de/index.htm and then in eng/index.htm, as the steps below show one after the other.
    g_UserGlobalSettings.Language = {QStringLiteral("Deutsch"), QStringLiteral("de.lng")};
    FrameFixture f;
    // Records the programs that would be started, so the test can read the command line.
    testsupport::RecordingShellLauncher launcher;

    // Neither page: the message names the English path.
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    f.frame.GetRouter().Dispatch(33314);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("File %1/eng/index.htm not found!").arg(help));
    EXPECT_EQ(seen.caption, g_strCommon.Info);
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_TRUE(launcher.calls.empty());

    // Only the English page: it opens, in the desktop's browser when the setting asks for it.
    ScopedSetting inDesktop(g_UserGlobalSettings.HelpInBrowser, 1);
    ASSERT_TRUE(QDir().mkpath(help + "/eng"));
    ASSERT_TRUE(testsupport::WriteBytes(help + "/eng/index.htm", "<html></html>"));
    // The language's folder exists but has no page in it, so the choice must rest on the page
    // itself and not on its folder.
    ASSERT_TRUE(QDir().mkpath(help + "/de"));
    f.frame.GetRouter().Dispatch(33314);
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(launcher.calls[0].arguments, QStringList{help + "/eng/index.htm"});

    // The language's own page in the desktop's browser.
    ASSERT_TRUE(
        testsupport::WriteBytes(help + "/de/index.htm", "<html><head><title>Hilfe</title></head></html>"));
    // Cleared before each step, so the count and calls[0] belong to that step alone.
    launcher.calls.clear();
    f.frame.GetRouter().Dispatch(33314);
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].arguments, QStringList{help + "/de/index.htm"});

    // F1 is help.
    launcher.calls.clear();
    // Qt gives a shortcut only to the active window, so the key press would be lost without this
    // wait.
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    QTest::keyClick(&f.frame, Qt::Key_F1);
    EXPECT_EQ(launcher.calls.size(), 1u);

    // With the setting 0 the program's own browser shows the page, owned by the frame.
    launcher.calls.clear();
    {
        ScopedSetting inProgram(g_UserGlobalSettings.HelpInBrowser, 0);
        // The dialog is closed once its page named itself.
        QString caption, title;
        QWidget* owner = nullptr;
        // Dispatch does not return while the dialog is open, so the checks run from a timer inside
        // the dialog's own event loop.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The browser's view, read through its meta-object: this program links no web engine.
            auto* browser =
                dialog ? dialog->findChild<QWidget*>(QString::number(SimpleBrowser::kViewId)) : nullptr;
            if (!browser)
                return;
            // The caption and the owner are noted once, as soon as the browser is there. The title
            // is read at each tick, because the page names itself only after it has loaded.
            if (caption.isEmpty()) {
                caption = dialog->windowTitle();
                owner = dialog->parentWidget();
            }
            title = browser->property("title").toString();
            if (title == QStringLiteral("Hilfe"))
                dialog->reject();
        });
        poll.start(5);
        // If the page never names itself, this closes the dialog after a minute; the test then
        // fails on the title instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        guard.start(60000);
        f.frame.GetRouter().Dispatch(33314);
        EXPECT_EQ(caption, g_strCommon.Help);
        EXPECT_EQ(owner, &f.frame);
        EXPECT_EQ(title, QStringLiteral("Hilfe"));
        EXPECT_TRUE(launcher.calls.empty());
    }
    g_UserGlobalSettings.Language = language;
}

TEST(FrameOwnCommandsTest, SettingsFileOpensWhenItExistsAndReloadReadsItAgain) {
    FrameOwnCommandsInProcessApp app;
    Accounts accounts;
    const QString path = g_UserGlobalSettings.GetFilePath();
    // The file's contents are kept before it is removed. Whether it existed is kept apart, so that
    // at the end a missing file is removed again rather than written back empty.
    const QByteArray before = testsupport::ReadBytes(path);
    const bool existed = QFileInfo::exists(path);
    QFile::remove(path);
    FrameFixture f;
    testsupport::RecordingShellLauncher launcher;

    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    // The file is gone at this point, so the command has to report the path and start nothing.
    f.frame.GetRouter().Dispatch(33972);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "File " + path + " not found!");
    EXPECT_EQ(seen.caption, g_strCommon.Error);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(launcher.calls.empty());

    // The settings folder may not exist either, and Save needs it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(g_UserGlobalSettings.Save());
    ASSERT_TRUE(QFileInfo::exists(path));
    f.frame.GetRouter().Dispatch(33972);
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(launcher.calls[0].arguments, QStringList{QFileInfo(path).absoluteFilePath()});

    // Reload: the edited file reaches the settings object, and the top database window redraws.
    const int32_t interval = g_UserGlobalSettings.AutoRefreshInt;
    CountingDbChild* db = f.AddDb("plant");
    // Only the file is changed, not the object. With an interval of 60 the file would hold 77, so
    // the new value can only come from reading it again.
    ASSERT_TRUE(platform::WritePrivateProfileString(
        QStringLiteral("Online"), QStringLiteral("AutoRefreshInt"), QString::number(interval + 17), path));
    f.frame.GetRouter().Dispatch(34340);
    EXPECT_EQ(g_UserGlobalSettings.AutoRefreshInt, interval + 17);
    // The reload redraws with the cursor kept (0, 1), unlike the view switches, which pass (0, 0).
    EXPECT_EQ(db->graphFlags, std::make_pair(0, 1));

    // The reload changed the settings object as well as the file, so both are put back.
    g_UserGlobalSettings.AutoRefreshInt = interval;
    if (existed)
        testsupport::WriteBytes(path, before);
    else
        QFile::remove(path);
}

// Opens the keyboard dialog in a frame, checks it and closes it; fails when it did not open.
static void FrameOwnCommandsCheckKeyboardDialog(const std::function<void(CKeyboardCustomizeDlg*)>& check) {
    FrameOwnCommandsInProcessApp app;
    Accounts accounts;
    FrameFixture f;
    // Stays false when the dialog never opens, and also when an ASSERT in the callback fails,
    // since that leaves only the callback.
    bool checked = false;
    // Set up before the dispatch, because the dialog is modal and holds Dispatch until the
    // callback clicks Close.
    modaltest::WhenModal([&](QWidget* modal) {
        auto* dlg = dynamic_cast<CKeyboardCustomizeDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        check(dlg);
        // A check stopped by a failed assertion ends the test here, as its own body would.
        if (::testing::Test::HasFatalFailure())
            return;
        checked = true;
        QTest::mouseClick(modaltest::Item<QPushButton>(dlg, CKeyboardCustomizeDlg::IDC_CLOSE),
                          Qt::LeftButton);
    });
    f.frame.GetRouter().Dispatch(33316);
    EXPECT_TRUE(checked);
}

// Each label of the keyboard dialog stands right above the control it names, whatever height
// the lists take.
TEST(FrameOwnCommandsTest, KeyboardDialogLabelsSitAboveTheirControls) {
    FrameOwnCommandsCheckKeyboardDialog([](CKeyboardCustomizeDlg* dlg) {
        // The extra height goes to the parts that can grow, which would pull a label away from its
        // control if the layout stretched the label too.
        dlg->resize(dlg->width(), dlg->height() + 200);
        // Lets the layout apply the new size before positions are measured.
        QCoreApplication::processEvents();
        // Finds a label by its exact text; null when there is none, which the ASSERT below turns
        // into a failure naming the label.
        auto label = [&](const char* text) -> QLabel* {
            for (QLabel* l : dlg->findChildren<QLabel*>())
                if (l->text() == QLatin1String(text))
                    return l;
            return nullptr;
        };
        const struct {
            const char* label;
            int control;
        } pairs[] = {
            {"Category:", CKeyboardCustomizeDlg::IDC_CATEGORY},
            {"Commands:", CKeyboardCustomizeDlg::IDC_COMMANDS},
            {"Current keys:", CKeyboardCustomizeDlg::IDC_KEYS},
            {"Press new shortcut key:", CKeyboardCustomizeDlg::IDC_NEW_KEY},
        };
        for (const auto& pair : pairs) {
            SCOPED_TRACE(pair.label);
            QLabel* l = label(pair.label);
            QWidget* control = modaltest::Item<QWidget>(dlg, pair.control);
            ASSERT_TRUE(l && control);
            // A label draws its text in the middle of the height it is given.
            const int textBottom = l->geometry().center().y() + l->fontMetrics().height() / 2;
            const int gap = control->geometry().top() - textBottom;
            EXPECT_GE(gap, 0);
            EXPECT_LE(gap, 12);
            // The left edges may differ by up to 3 pixels.
            EXPECT_LT(std::abs(control->geometry().left() - l->geometry().left()), 4);
        }
        // The picture is kept for looking at; whether saving works does not decide the test.
        QDir().mkpath(ORVEX_ARTEFACT_DIR);
        dlg->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/keyboard-customize-dialog.png"));
    });
}

// On a 1024 x 768 screen the dialog lies inside the work area, its command list shows a good
// many rows and every command of every category whole. Run as a child on such a screen.
TEST(FrameOwnCommandsScreen, TheShortcutsListShowsItsCommandsWhole) {
    // The test plays two parts. Without the variable it starts itself again on the wanted screen
    // and stops there; with the variable set it goes on to the checks.
    if (!qEnvironmentVariableIsSet("ORVEX_TEST_SHORTCUTS_SCREEN_CHILD")) {
        apptest::RunTestOnScreen(QStringLiteral("FrameOwnCommandsScreen.*"), {1024, 768},
                                 "ORVEX_TEST_SHORTCUTS_SCREEN_CHILD");
        return;
    }
    FrameOwnCommandsCheckKeyboardDialog([](CKeyboardCustomizeDlg* dlg) {
        QCoreApplication::processEvents();
        const QRect area = dlg->screen()->availableGeometry();
        // Confirms that the child really runs on that screen with the whole of it free, as the
        // measurements below mean nothing otherwise.
        ASSERT_EQ(area.size(), QSize(1024, 768));
        // frameGeometry includes the window's title bar and borders, so those have to fit as well.
        EXPECT_TRUE(area.contains(dlg->frameGeometry()));
        auto* category = modaltest::Item<QComboBox>(dlg, CKeyboardCustomizeDlg::IDC_CATEGORY);
        auto* commands = modaltest::Item<QListWidget>(dlg, CKeyboardCustomizeDlg::IDC_COMMANDS);
        ASSERT_TRUE(category && commands);
        // With no row sizeHintForRow(0) returns -1, and the division below would make no sense.
        ASSERT_GT(commands->count(), 0);
        // Whole rows only, by integer division: with rows 17 high, 204 pixels show 12 rows and
        // pass, while 203 give 11 and fail.
        EXPECT_GE(commands->viewport()->height() / commands->sizeHintForRow(0), 12);
        QDir().mkpath(ORVEX_ARTEFACT_DIR);
        dlg->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/keyboard-customize-dialog-1024x768.png"));
        // The room a row's text has: the viewport less the item's own margins.
        const int margins =
            2 * (commands->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, commands) + 1);
        for (int c = 0; c < category->count(); ++c) {
            // Changing the category fills the command list anew, so its count and items are read
            // again in each round.
            category->setCurrentIndex(c);
            for (int i = 0; i < commands->count(); ++i) {
                const QString text = commands->item(i)->text();
                EXPECT_LE(commands->fontMetrics().horizontalAdvance(text) + margins,
                          commands->viewport()->width())
                    << text.toStdString();
            }
        }
    });
}

// A command text that several groups of a tab share is listed with its group's name, so every
// entry of every category names one command.
TEST(FrameOwnCommandsTest, TheShortcutsListNamesTheGroupOfASharedCommandText) {
    FrameOwnCommandsCheckKeyboardDialog([](CKeyboardCustomizeDlg* dlg) {
        auto* category = modaltest::Item<QComboBox>(dlg, CKeyboardCustomizeDlg::IDC_CATEGORY);
        auto* commands = modaltest::Item<QListWidget>(dlg, CKeyboardCustomizeDlg::IDC_COMMANDS);
        ASSERT_TRUE(category && commands);
        // Command id to listed text, filled for the Online category alone. The id is what the list
        // keeps under Qt::UserRole.
        std::map<uint32_t, QString> online;
        for (int c = 0; c < category->count(); ++c) {
            category->setCurrentIndex(c);
            SCOPED_TRACE(category->currentText().toStdString());
            // Made anew for each category: a text may come back in another category, but not twice
            // in the same one.
            QSet<QString> texts;
            for (int i = 0; i < commands->count(); ++i) {
                const QString text = commands->item(i)->text();
                EXPECT_FALSE(texts.contains(text)) << text.toStdString();
                texts.insert(text);
                if (category->currentText() == g_strMenu.Online)
                    online[commands->item(i)->data(Qt::UserRole).toUInt()] = text;
            }
        }
        // Three groups of the tab have a Stop, so each is listed as group, colon, command. Start
        // under 33837 keeps its bare text.
        const struct {
            uint32_t id;
            QString text;
        } cases[] = {
            {34508, g_strCellDlg.Online_Manual + QStringLiteral(": ") + g_strCommon.Manual_OneValue},
            {34505, g_strCellDlg.Online_Manual + QStringLiteral(": ") + g_strCommon.Manual_Interval},
            {34506, g_strCellDlg.Online_Manual + QStringLiteral(": ") + g_strCommon.Manual_Stop},
            {34504, g_strCommon.MeasureAndSave + QStringLiteral(": ") + g_strCommon.MeasureAndSave_OneValue},
            {34507, g_strCommon.MeasureAndSave + QStringLiteral(": ") + g_strCommon.MeasureAndSave_Interval},
            {34301, g_strCommon.MeasureAndSave + QStringLiteral(": ") + g_strCommon.MeasureAndSave_Stop},
            {33838, g_strMenu.DataCollect + QStringLiteral(": ") + g_strCommon.Stop},
            // A text of its own stays as the ribbon shows it.
            {33837, g_strCommon.Start},
        };
        // An id missing from the list makes operator[] add an empty text, which then fails the
        // comparison.
        for (const auto& c : cases)
            EXPECT_EQ(online[c.id], c.text) << c.id;
    });
}

TEST(FrameOwnCommandsTest, AssignedKeyIsStoredAndDispatchesInAFrameMadeAgain) {
    FrameOwnCommandsInProcessApp app;
    // Keys stored by an earlier run would change what the dialog shows and which accelerators the
    // frame gets, so the test starts from the defaults.
    app.RemoveProfileSection(kKeyboardProfileSection);
    Accounts accounts;
    const QKeySequence key(QStringLiteral("Ctrl+Shift+K"));
    {
        // The inner block destroys this first frame before the stored keys are read and the second
        // frame is built.
        FrameFixture f;
        // First Ctrl+Shift+K goes to 33340 ("Close All"), then it moves to 33339 ("Open All").
        bool moveShown = false;
        modaltest::WhenModal([&](QWidget* modal) {
            auto* dlg = dynamic_cast<CKeyboardCustomizeDlg*>(modal);
            ASSERT_NE(dlg, nullptr);
            auto* category = modaltest::Item<QComboBox>(dlg, CKeyboardCustomizeDlg::IDC_CATEGORY);
            auto* commands = modaltest::Item<QListWidget>(dlg, CKeyboardCustomizeDlg::IDC_COMMANDS);
            auto* keys = modaltest::Item<QListWidget>(dlg, CKeyboardCustomizeDlg::IDC_KEYS);
            auto* edit = modaltest::Item<QKeySequenceEdit>(dlg, CKeyboardCustomizeDlg::IDC_NEW_KEY);
            auto* assign = modaltest::Item<QPushButton>(dlg, CKeyboardCustomizeDlg::IDC_ASSIGN);
            ASSERT_TRUE(category && commands && keys && edit && assign);
            // Both commands used below belong to this tab, and choose looks only through the list
            // as it stands, so the dialog must open on this category.
            EXPECT_EQ(category->itemText(0), g_strMenu.Tree);
            // Selects the row by the command id and then asks the dialog, so an id that is not
            // listed fails here and not in a later step.
            auto choose = [&](uint32_t id) {
                for (int i = 0; i < commands->count(); ++i)
                    if (commands->item(i)->data(Qt::UserRole).toUInt() == id)
                        commands->setCurrentRow(i);
                ASSERT_EQ(dlg->GetSelectedCommand(), id);
            };
            choose(33340);
            edit->setKeySequence(key);
            QTest::mouseClick(assign, Qt::LeftButton);
            // The key was free, so it is assigned without a question.
            EXPECT_EQ(keys->count(), 1);
            choose(33339);
            edit->setKeySequence(key);
            // The key now belongs to 33340, so assigning it to 33339 raises a message box. Its
            // answer is arranged before the click, because the click does not return while the box
            // is open.
            modaltest::WhenModal(
                [&](QWidget* box) {
                    auto* message = qobject_cast<QMessageBox*>(box);
                    ASSERT_NE(message, nullptr);
                    // The box has to name both sides of the move, the command that loses the key
                    // and the one that gets it.
                    moveShown = message->text().contains(g_strMenu.Tree_CloseAll) &&
                                message->text().contains(g_strMenu.Tree_OpenAll);
                    message->buttons().front()->click();
                },
                dlg);
            QTest::mouseClick(assign, Qt::LeftButton);
            // The list shows the keys of the selected command, 33339, so the one entry proves that
            // the move was made.
            ASSERT_EQ(keys->count(), 1);
            EXPECT_EQ(keys->item(0)->text(), key.toString(QKeySequence::NativeText));
            QTest::mouseClick(modaltest::Item<QPushButton>(dlg, CKeyboardCustomizeDlg::IDC_CLOSE),
                              Qt::LeftButton);
        });
        f.frame.GetRouter().Dispatch(33316);
        EXPECT_TRUE(moveShown);
    }
    // Each command is stored under its id with the key as text. The one that lost its key reads
    // back empty, and help still has its default.
    EXPECT_EQ(app.GetProfileString(kKeyboardProfileSection, QStringLiteral("33339")),
              QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(app.GetProfileString(kKeyboardProfileSection, QStringLiteral("33340")), QString());
    EXPECT_EQ(app.GetProfileString(kKeyboardProfileSection, QStringLiteral("33314")), QStringLiteral("F1"));

    // A frame made again binds the stored keys: the key press dispatches 33339, F1 stays help.
    FrameFixture f;
    std::vector<uint32_t> ran;
    // The ids are gathered from the accelerator table and sorted, because the order of the table
    // is not what is being checked.
    for (const Accelerator& accelerator : f.frame.GetRouter().GetAccelerators())
        ran.push_back(accelerator.id);
    std::sort(ran.begin(), ran.end());
    // Besides the graph keys of the database window.
    std::vector<uint32_t> bound = {33314, 33339};
    for (const Accelerator& accelerator : CDBChild::GraphKeyAccelerators())
        bound.push_back(accelerator.id);
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(ran, bound);
    FrameOwnCommandsCountingTarget counting;
    // Takes the place of the application's command table, so the press can be seen at the end of
    // the path from key to accelerator to router to target.
    f.frame.GetRouter().SetApplicationTarget(&counting);
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    QTest::keyClick(&f.frame, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // Exactly one entry: the press must run the command once, not twice.
    EXPECT_EQ(counting.ran, std::vector<uint32_t>{33339});
    // Leaves no stored keys behind for the tests that follow.
    app.RemoveProfileSection(kKeyboardProfileSection);
}

TEST(FrameOwnCommandsTest, KeyBindingsMoveKeysAndKeepARemovedDefault) {
    FrameOwnCommandsInProcessApp app;
    app.RemoveProfileSection(kKeyboardProfileSection);
    // With nothing stored, loading gives the defaults.
    EXPECT_EQ(LoadKeyBindings(app), DefaultKeyBindings());

    KeyBindings bindings = DefaultKeyBindings();
    // AssignKey returns the command that lost the key, here help, and 0 when the key was free. F1
    // was help's only key, so its entry leaves the map altogether.
    EXPECT_EQ(AssignKey(bindings, 33339, QKeySequence(Qt::Key_F1)), 33314u);
    EXPECT_EQ(bindings.count(33314), 0u);
    EXPECT_EQ(AssignKey(bindings, 33339, QKeySequence(QStringLiteral("Ctrl+O"))), 0u);
    // A new key is added to the command's keys and does not replace them: F1 and Ctrl+O.
    EXPECT_EQ(bindings[33339].size(), 2);
    ASSERT_TRUE(SaveKeyBindings(app, bindings));
    // Help lost F1 and gets it back only through Reset All, not at the next start.
    EXPECT_EQ(LoadKeyBindings(app), bindings);
    app.RemoveProfileSection(kKeyboardProfileSection);
}

TEST(FrameOwnCommandsTest, DialogCommandsOpenTheirDialogsWithoutOwner) {
    FrameOwnCommandsInProcessApp app;
    Accounts accounts;
    FrameFixture f;
    struct DialogCase {
        uint32_t id;
        bool accountsOn;
        // Recognises the dialog by its class, so the test does not depend on captions.
        std::function<bool(QWidget*)> isIt;
    };
    const DialogCase cases[] = {
        {33315, false, [](QWidget* w) { return dynamic_cast<CInfoDlg*>(w) != nullptr; }},
        {33928, false, [](QWidget* w) { return dynamic_cast<UserAccountsDlg*>(w) != nullptr; }},
        {33931, true, [](QWidget* w) { return dynamic_cast<LogInDlg*>(w) != nullptr; }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.id);
        // Each command must be enabled to run: logging in needs accounts on, while the accounts
        // dialog is open to everyone only with accounts off.
        g_UserAccounts.SetAccountsOn(c.accountsOn);
        // The start values are the failing ones, so a dialog that never opens fails on both.
        bool seen = false;
        bool owned = true;
        modaltest::WhenModal([&](QWidget* modal) {
            seen = c.isIt(modal);
            owned = modal->parentWidget() != nullptr;
            // Escape closes most dialogs; one still visible after it gets a mouse click instead,
            // so that Dispatch can return.
            modaltest::Key(modal, Qt::Key_Escape);
            if (modal->isVisible())
                QTest::mouseClick(modal, Qt::LeftButton);
        });
        EXPECT_TRUE(f.frame.GetRouter().Dispatch(c.id));
        EXPECT_TRUE(seen);
        if (c.id != 33315) { // the accounts dialogs run with no owner
            EXPECT_FALSE(owned);
        }
    }
    // The log-in dialog cancelled: nobody logged in, and the title says so.
    EXPECT_EQ(g_UserAccounts.GetLoggedUser(), nullptr);
    EXPECT_FALSE(f.frame.windowTitle().contains(QLatin1Char('(')));
}

// --- the assistant Pellan (34602) ---
#include "advisor/web/AssistantWindow.h"
#include "settings/AiSettings.h"
#include "support/ScopedProgramFolder.h"

TEST(FrameOwnCommandsTest, PellanOpensTheAssistantWithoutMachineData) {
    FrameOwnCommandsInProcessApp app;
    const testsupport::ScopedProgramFolder programFolder; // ai.ini of this test alone
    FrameFixture f;
    // Off comes first and on second, so the assistant is left enabled for the dispatch below.
    for (int enabled : {0, 1}) {
        SCOPED_TRACE(enabled);
        ASSERT_TRUE(testsupport::WriteBytes(GetAiIniPath(), QByteArray("[ai]\r\nenabled=") +
                                                                QByteArray::number(enabled) + "\r\n"));
        // The enabled state is kept once it has been read, so it is dropped after each change of
        // the file; otherwise the second round would still see the first value.
        ResetAiEnabledKept();
        EXPECT_EQ(FrameOwnCommandsShown(f.frame, CMainFrame::ID_PELLAN_CHAT).enabled, enabled == 1);
    }
    testsupport::RecordingShellLauncher launcher;
    // Switched on only around the dispatch that creates the window. The address then goes to the
    // desktop's browser, which the recorded call below shows.
    CWebView2Child::ForceFallbackForTest() = true;
    ASSERT_TRUE(f.frame.GetRouter().Dispatch(CMainFrame::ID_PELLAN_CHAT));
    CWebView2Child::ForceFallbackForTest() = false;
    CWebView2Child* window = nullptr;
    // The window is not modal and nobody hands it back, so it is looked for among the visible
    // top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<CWebView2Child*>(w); found && found->isVisible())
            window = found;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pellan"));
    const AssistantParams& p = window->Params();
    // A key that is absent gives a marker text, so it can be told from a key with an empty value.
    auto value = [&p](const char* key) {
        for (const auto& [k, v] : p)
            if (k == QLatin1String(key))
                return v;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(value("launch_surface"), QStringLiteral("orvex_help"));
    EXPECT_EQ(value("question"), QStringLiteral("Pellan PRO"));
    // Two things show that no machine data goes along: the permission is false, and there is no
    // data parameter at all.
    EXPECT_EQ(value("user_allowed_data"), QStringLiteral("false"));
    EXPECT_EQ(value("data"), QStringLiteral("<none>"));
    EXPECT_EQ(window->Url(), GetAiUrlPro(g_UserGlobalSettings));
    ASSERT_FALSE(launcher.calls.empty());
    EXPECT_EQ(launcher.calls.back().program, QStringLiteral("xdg-open"));
    EXPECT_EQ(launcher.calls.back().arguments, QStringList{GetAiUrlPro(g_UserGlobalSettings)});
    window->close();
    // Drops the kept state, since it came from this test's own ai.ini, which the following tests
    // do not use.
    ResetAiEnabledKept();
}
