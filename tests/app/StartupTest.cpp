// The application object's start-up as main runs it. The folder functions take the
// installation root from the running program and fix the data folder at their first call,
// so each case runs in a copy of this test program placed in an installation root of its
// own, with its own home, XDG and runtime folders: the StartupTest tests make the folders
// and start the copy, which runs the one StartupCase test that its filter names. The case
// drives the windows from a poll that starts with the program's QApplication.
#include "MainWindowPixels.h"
#include "ModalDriver.h"
#include "OffscreenScreen.h"
#include "RibbonTabClick.h"
#include "SettingsDlgTestSupport.h"
#include "app/AiSettingsStore.h"
#include "app/DbChild.h"
#include "app/FirstRunDlg.h"
#include "app/InfoDlg.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/ProgramIcon.h"
#include "app/ShellVerbs.h"
#include "app/TerminationKeeps.h"
#include "app/accounts/LogInDlg.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/OpenDbDlg.h"
#include "app/dbtools/ProgressDlg.h"
#include "app/route/RouteWnd.h"
#include "app/settings/GlobalSettingsDlg.h"
#include "app/settings/SettingsGeneralDlg.h"
#include "app/tree/DBTree.h"
#include "controls/ChildFrame.h"
#include "controls/GraphStyleSet.h"
#include "controls/SplitWnd.h"
#include "controls/web/SimpleBrowser.h"
#include "controls/web/WebEngineApi.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "core/StrSection.h"
#include "core/gui/SoundApi.h"
#include "core/gui/SoundMgr.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrGlobalSettings.h"
#include "database/DbList.h"
#include "database/DbXmlBlobs.h"
#include "database/I_Db.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/DataCell.h"
#include "platform/NamedLock.h"
#include "platform/PrivateProfile.h"
#include "platform/ShellLauncher.h"
#include "settings/UserGlobalSettings.h"
#include "support/FileLockHolder.h"
#include "support/RecordingShellLauncher.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

using platform::ui::App;

// Names the case a copy runs; the parent sets it.
constexpr char kCaseVariable[] = "ORVEX_STARTUP_CASE";
// The rounding policy a DpiAwareness case expects, as a number.
constexpr char kExpectedPolicyVariable[] = "ORVEX_STARTUP_EXPECTED_POLICY";
const QString kInstallRoot = QStringLiteral(ORVEX_INSTALL_ROOT);

bool IsCase(const char* name) {
    return qgetenv(kCaseVariable) == name;
}

#define STARTUP_CASE(name)                                                                                   \
    void StartupCaseBody_##name();                                                                           \
    TEST(StartupCase, name) {                                                                                \
        if (!IsCase(#name))                                                                                  \
            GTEST_SKIP() << "runs only in the copy that StartupTest starts";                                 \
        StartupCaseBody_##name();                                                                            \
    }                                                                                                        \
    void StartupCaseBody_##name()

bool TestCanTakeInstanceLock() {
    const auto lock = platform::NamedLock::Create(CPallixApp::kInstanceLockName);
    return lock && lock->tryLock(0).isLocked();
}

// ---- The copy's side ----

struct StartupBoxSeen {
    QString text;
    QString caption;
    bool frameShown = false;
};

// What the driver saw during the start-up.
struct Observed {
    std::vector<StartupBoxSeen> boxes;
    bool firstRunShown = false;
    bool infoWindowShown = false;
    bool openDialogShown = false;
    bool loopRan = false;
    std::optional<int> exitCode;
};

Observed g_seen;
std::function<void(QWidget& dialog)> g_onFirstRun;
// Runs once the main frame is shown and no modal window is up; it ends the program.
std::function<void(CPallixApp& app)> g_whenRunning = [](CPallixApp& app) { app.CloseMainWindow(); };
QPointer<QWidget> g_handled;
// Off: a message box is recorded and left open, as nobody is there to answer it.
bool g_answerBoxes = true;
// Drives a window that the poll does not know; true when it did.
std::function<bool(QWidget* modal)> g_onOtherModal;

bool FrameShown() {
    const CPallixApp* app = GetPallixApp();
    return app && app->GetMainFrame() && app->GetMainFrame()->isVisible();
}

// Answers message boxes with their first button, drives the first-run dialog, clicks the
// information window away, and hands the running program to the case.
void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        if (modal == g_handled)
            return;
        g_handled = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            g_seen.boxes.push_back({box->text(), box->windowTitle(), FrameShown()});
            if (g_answerBoxes)
                box->buttons().front()->click();
        } else if (dynamic_cast<FSet::InitSettingsDlg*>(modal)) {
            g_seen.firstRunShown = true;
            if (g_onFirstRun)
                g_onFirstRun(*modal);
            else
                modaltest::Key(modal, Qt::Key_Escape);
        } else if (dynamic_cast<CInfoDlg*>(modal)) {
            g_seen.infoWindowShown = true;
            QTest::mouseClick(modal, Qt::LeftButton);
        } else if (dynamic_cast<CProgressDlg*>(modal)) {
            // Its worker ends it.
        } else if (dynamic_cast<COpenDbDlg*>(modal)) {
            // The start-up's open-database command, when nothing else opened.
            g_seen.openDialogShown = true;
            modal->close();
        } else if (g_onOtherModal && g_onOtherModal(modal)) {
        } else {
            ADD_FAILURE() << "unexpected window " << modal->metaObject()->className();
            modal->close();
        }
        return;
    }
    // Only once the start-up has ended: a nested loop inside it may show the frame earlier.
    if (!g_seen.loopRan && FrameShown() && platform::ui::App::Instance()->IsInEventLoop()) {
        g_seen.loopRan = true;
        g_whenRunning(*GetPallixApp());
    }
}

// Starts with the program's QApplication, before anything of the start-up can wait.
void StartPoll() {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, Poll);
    poll->start(20);
}

// The start-up as main runs it, with the arguments; Run's result.
int RunProgram(const QStringList& arguments = {}) {
    SetProcessExitFunction([](int code) { g_seen.exitCode = code; });
    qAddPreRoutine(StartPoll);
    std::vector<QByteArray> texts{QFile::encodeName(GetModuleFilePath())};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    int argc = int(texts.size());
    CPallixApp app;
    return app.Run(argc, argv.data());
}

// A launcher that records the detached starts, and whether the lock was free at that moment.
class StartupRecordingLauncher : public platform::IShellLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        calls.push_back(QStringList{program} + arguments);
        lockFreeAtStart.push_back(TestCanTakeInstanceLock());
        return true;
    }
    int Run(const QString&, const QStringList&, int) override { return -1; }

    std::vector<QStringList> calls;
    std::vector<bool> lockFreeAtStart;
};

QString StartupCfgValue(const QString& section, const QString& key) {
    return platform::GetPrivateProfileString(section, key, QStringLiteral("<missing>"), GetCfgIniPath());
}

STARTUP_CASE(FreshInstallation) {
    g_onFirstRun = [](QWidget& dialog) {
        auto* frequency = modaltest::Item<QComboBox>(&dialog, 1267);
        const int index = frequency->findText(QStringLiteral("60"));
        ASSERT_GE(index, 0);
        frequency->setCurrentIndex(index);
        emit frequency->activated(index);
        QTest::mouseClick(modaltest::Item<QPushButton>(&dialog, 1459), Qt::LeftButton);
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(g_seen.firstRunShown);
    EXPECT_TRUE(g_seen.infoWindowShown);
    EXPECT_TRUE(g_seen.loopRan);
    EXPECT_TRUE(g_seen.boxes.empty());
    EXPECT_FALSE(g_seen.exitCode.has_value());

    EXPECT_TRUE(QFileInfo(GetDataFolder()).isDir());
    EXPECT_TRUE(QFileInfo(GetDatabaseFolder()).isDir());
    const QString backups = GetProgramDataSubfolder();
    EXPECT_EQ(testsupport::ReadBytes(GetDatabaseFolder() + "/Orvex.vxb"),
              testsupport::ReadBytes(backups + "/demoDbBckp.dat"));
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()), testsupport::ReadBytes(backups + "/dbIniBckp.ini"));
    EXPECT_EQ(QDir(GetDatabaseFolder()).entryList(QDir::Files), QStringList{"Orvex.vxb"});

    // The dialog's choice is in cfg.ini and, loaded again, in the settings in use.
    EXPECT_EQ(StartupCfgValue("Param", "PowerLineFreqHz").toDouble(), 60.0);
    EXPECT_EQ(g_UserGlobalSettings.PowerLineFreqHz, 60.0);
    EXPECT_EQ(g_UserGlobalSettings.Language, (TextPair{"English", "eng.lng"}));
}

STARTUP_CASE(MissingLanguageFileFallsBackToEnglish) {
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(g_seen.loopRan);
    EXPECT_TRUE(g_seen.boxes.empty()) << g_seen.boxes.front().text.toStdString();
    EXPECT_EQ(g_UserGlobalSettings.Language, (TextPair{"English", "eng.lng"}));
    EXPECT_EQ(StartupCfgValue("Param", "Language"), QStringLiteral("English;eng.lng"));
    EXPECT_EQ(g_strManager.GetLanguageFile(), GetLanguageFolder() + "/eng.lng");
}

STARTUP_CASE(WithoutEnglishFileEndsWithCode0) {
    g_whenRunning = [](CPallixApp& app) {
        ADD_FAILURE() << "the frame came up";
        app.CloseMainWindow();
    };
    RunProgram();
    const QString english = GetLanguageFolder() + "/eng.lng";
    ASSERT_EQ(g_seen.boxes.size(), 2u);
    EXPECT_EQ(g_seen.boxes[0].text, "Language file '" + english + "' not found! Using english.");
    EXPECT_EQ(g_seen.boxes[1].text, "Language file '" + english + "' for found!");
    for (const StartupBoxSeen& box : g_seen.boxes) {
        EXPECT_EQ(box.caption, QStringLiteral("Error"));
        EXPECT_FALSE(box.frameShown);
    }
    EXPECT_EQ(g_seen.exitCode, 0);
    EXPECT_FALSE(g_seen.loopRan);
    // The setting says no language, and is stored.
    EXPECT_EQ(g_UserGlobalSettings.Language, (TextPair{"---", ""}));
    EXPECT_EQ(StartupCfgValue("Param", "Language"), QStringLiteral("---;"));
}

STARTUP_CASE(DpiAwareness) {
    // Set before the start: a setting that means nothing leaves it.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    std::optional<Qt::HighDpiScaleFactorRoundingPolicy> policy;
    g_whenRunning = [&policy](CPallixApp& app) {
        policy = QGuiApplication::highDpiScaleFactorRoundingPolicy();
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_TRUE(policy.has_value());
    EXPECT_EQ(int(*policy), qEnvironmentVariableIntValue(kExpectedPolicyVariable));
}

STARTUP_CASE(NewerDbIniGivesAnEmptyListAndAWarning) {
    std::optional<size_t> databases;
    g_whenRunning = [&databases](CPallixApp& app) {
        databases = app.GetDbList()->GetAll().size();
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(databases, 0u);
    ASSERT_EQ(g_seen.boxes.size(), 1u);
    EXPECT_EQ(g_seen.boxes[0].text, g_strCommon.msgNewrDbIniVer);
    EXPECT_EQ(g_seen.boxes[0].caption, QStringLiteral("Warning"));
    EXPECT_TRUE(g_seen.boxes[0].frameShown);
    EXPECT_TRUE(g_seen.loopRan);
}

STARTUP_CASE(OneInstanceOffHoldsNoLock) {
    std::optional<bool> holds, testTakesLock, listens;
    g_whenRunning = [&](CPallixApp& app) {
        holds = app.HoldsInstanceLock();
        testTakesLock = TestCanTakeInstanceLock();
        listens = QFile::exists(App::HandOverPath(CMainFrame::kWindowClassName));
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(holds, false);
    EXPECT_EQ(testTakesLock, true);
    EXPECT_EQ(listens, false);
}

STARTUP_CASE(ElevatedRestartStartsAfterTheLockIsFree) {
    StartupRecordingLauncher launcher;
    platform::SetShellLauncher(&launcher);
    // A program not running as root: root's own restart is LanguageRestart's.
    SetRunAsRootQuery([] { return false; });
    std::optional<bool> holds, testTakesLock, hidden;
    g_whenRunning = [&](CPallixApp& app) {
        holds = app.HoldsInstanceLock();
        testTakesLock = TestCanTakeInstanceLock();
        app.RequestRestart(true);
        hidden = !app.GetMainFrame()->isVisible();
    };
    EXPECT_EQ(RunProgram(), 0);
    platform::SetShellLauncher(nullptr);
    EXPECT_EQ(holds, true);
    EXPECT_EQ(testTakesLock, false);
    EXPECT_EQ(hidden, true);
    ASSERT_EQ(launcher.calls.size(), 1u);
    const QStringList& call = launcher.calls[0];
    EXPECT_EQ(call.first(), QStringLiteral("pkexec"));
    EXPECT_EQ(call.mid(1), ElevatedCommandArguments(GetModuleFilePath(), {}, true));
    EXPECT_EQ(call.last(), QFileInfo(GetModuleFilePath()).absoluteFilePath());
    EXPECT_TRUE(launcher.lockFreeAtStart[0]);
}

// The language changed on the settings dialog's General page and the restart's question
// answered Yes, as root here (the dialog then asks for the restart elevated). The variants that
// cannot start the restart: "cannot-start", the program's own file without its execute right
// at that moment; "no-pkexec", a program taken for one not running as root, with no pkexec on
// its PATH. Each is refused with a box naming the program and why, and the program goes on; it
// is then closed.
STARTUP_CASE(LanguageRestart) {
    const QString variant = qEnvironmentVariable("ORVEX_CASE_VARIANT");
    const QString program = GetModuleFilePath();
    const std::map<QString, QString> refusals{
        {"cannot-start", program + " could not be started: Permission denied."},
        {"no-pkexec", "pkexec could not be started: it is not installed (not found on the PATH)."}};
    const bool refused = refusals.contains(variant);
    if (variant == "no-pkexec")
        SetRunAsRootQuery([] { return false; });
    g_answerBoxes = false;
    g_onOtherModal = [](QWidget* modal) { return dynamic_cast<GlobalSettingsDlg*>(modal) != nullptr; };
    std::shared_ptr<std::vector<modaltest::BoxSeen>> boxes;
    std::optional<bool> frameShown, restartRequested;
    g_whenRunning = [&](CPallixApp& app) {
        const QFileDevice::Permissions mode = QFile::permissions(program);
        if (variant == "cannot-start") {
            ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        settingstest::RunDialog([&](GlobalSettingsDlg& dlg) {
            ISettingsDlg* page = settingstest::ShowPage(dlg, SettingsPageId::General);
            boxes = settingstest::AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok});
            settingstest::Choose(page->m_pGrid, page->FindRow<CComboNameTextProperty>("Language"),
                                 QStringLiteral("Deutsch"));
            frameShown = app.GetMainFrame()->isVisible();
            restartRequested = app.IsRestartRequested();
            settingstest::SaveGrab(&dlg, "language-restart-" + variant + ".png");
            settingstest::ClickCancel(dlg);
        });
        QFile::setPermissions(program, mode);
        if (refused)
            app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    settingstest::EndAnswerPolls();
    ASSERT_TRUE(boxes);
    ASSERT_EQ(boxes->size(), refused ? 2u : 1u);
    EXPECT_EQ(boxes->at(0).text, g_strGlobalSettings.Msg_LngReqRestart);
    EXPECT_EQ(frameShown, refused);
    EXPECT_EQ(restartRequested, !refused);
    if (refused) {
        EXPECT_EQ(boxes->at(1).text, refusals.at(variant));
        EXPECT_EQ(boxes->at(1).icon, QMessageBox::Critical);
    }
    EXPECT_TRUE(StartupCfgValue("Param", "Language").contains("de.lng"));
}

// What LanguageRestart's restart started: this program, run again with no argument, which
// GTEST_FILTER sends here; it writes who it runs as and its arguments into the mark file.
TEST(StartupCase, RestartedProgram) {
    const QString mark = qEnvironmentVariable("ORVEX_RESTART_MARK");
    if (mark.isEmpty())
        GTEST_SKIP() << "runs only in the program LanguageRestart starts again";
    // Its command line as the system holds it (no application object is made here).
    QList<QByteArray> arguments = testsupport::ReadBytes(QStringLiteral("/proc/self/cmdline")).split('\0');
    arguments.removeLast();
    ASSERT_TRUE(testsupport::WriteBytes(mark, "uid " + QByteArray::number(::geteuid()) + " arguments " +
                                                  arguments.mid(1).join(' ')));
}

STARTUP_CASE(MalformedAiOptionEndsTheStartUp) {
    g_whenRunning = [](CPallixApp& app) {
        ADD_FAILURE() << "the frame came up";
        app.CloseMainWindow();
    };
    RunProgram({"-ai(1,", "0)"});
    EXPECT_EQ(g_seen.exitCode, 1);
    EXPECT_FALSE(g_seen.loopRan);
    EXPECT_FALSE(QCoreApplication::instance());
    EXPECT_FALSE(QFile::exists(GetModuleFolder() + "ai.ini"));
}

STARTUP_CASE(AiOptionWithoutElevationStoresNothing) {
    SetAiElevationQuery([] { return false; });
    g_whenRunning = [](CPallixApp& app) {
        ADD_FAILURE() << "the frame came up";
        app.CloseMainWindow();
    };
    RunProgram({"-ai(1,", "0,3)"});
    EXPECT_EQ(g_seen.exitCode, 1);
    EXPECT_FALSE(g_seen.loopRan);
    EXPECT_FALSE(QFile::exists(GetModuleFolder() + "ai.ini"));
}

// The main window as the real start-up leaves it, grabbed and kept as the build's artefact;
// its pixels are checked as read back from the file.
STARTUP_CASE(MainWindowArtefact) {
    g_whenRunning = [](CPallixApp& app) {
        CMainFrame* frame = app.GetMainFrame();
        QApplication::processEvents();
        const QString path = QStringLiteral(ORVEX_ARTEFACT_DIR "/main-window.png");
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR)));
        EXPECT_TRUE(frame->grab().save(path));
        QImage saved(path);
        saved.setDevicePixelRatio(frame->devicePixelRatioF());
        ExpectTreePanelImagesAndActiveTab(*frame, saved);
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(g_seen.loopRan);
    EXPECT_TRUE(g_seen.boxes.empty());
}

// ---- The start-up database ----

// What the running program has open once its start-up is done.
struct Opened {
    QStringList windows; // captions of the database windows, top first
    bool topMaximised = false;
    QStringList listed;
    QString defaultDb;
    bool toolsActive = false;
};

Opened RecordOpened(CPallixApp& app) {
    Opened opened;
    CMainFrame* frame = app.GetMainFrame();
    for (CMyChildFrame* child = frame->GetTopMdiChild(); child; child = frame->GetNextMdiChild(child))
        if (child->GetWindowKind() == CMyChildFrame::kDatabaseWindow)
            opened.windows.append(child->windowTitle());
    if (CMyChildFrame* top = frame->GetTopMdiChild())
        opened.topMaximised = top->isMaximized();
    for (I_Db* db : app.GetDbList()->GetAll())
        opened.listed.append(db->GetName());
    opened.defaultDb = platform::GetPrivateProfileString("General", "DefaultDB", "<missing>", GetDbIniPath());
    opened.toolsActive = frame->GetRibbonBar()->GetActiveCategory() == frame->GetRibbonPointers().tools;
    return opened;
}

// Runs the start-up with the arguments and gives what it opened.
Opened RunAndRecord(const QStringList& arguments = {}) {
    Opened opened;
    g_whenRunning = [&opened](CPallixApp& app) {
        opened = RecordOpened(app);
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(arguments), 0);
    EXPECT_TRUE(g_seen.loopRan);
    return opened;
}

QString CaseFile() {
    return qEnvironmentVariable("ORVEX_CASE_FILE");
}

STARTUP_CASE(FileArgumentOpensWithAccountsOff) {
    const Opened opened = RunAndRecord({CaseFile()});
    EXPECT_EQ(opened.windows, QStringList{"plant"}) << "the argument, not the default";
    EXPECT_TRUE(opened.topMaximised);
    EXPECT_EQ(opened.listed, (QStringList{"Orvex", "plant"}));
    EXPECT_EQ(platform::GetPrivateProfileString("plant", "DbFile", {}, GetDbIniPath()), CaseFile());
    EXPECT_EQ(opened.defaultDb, QStringLiteral("Orvex"));
    EXPECT_TRUE(g_seen.boxes.empty());
}

STARTUP_CASE(UpperCaseArgumentOpensTheDefault) {
    const Opened opened = RunAndRecord({CaseFile()});
    EXPECT_EQ(opened.windows, QStringList{"Orvex"});
    EXPECT_EQ(opened.listed, QStringList{"Orvex"});
}

STARTUP_CASE(ArgumentConfiguredUnderAnotherName) {
    const Opened opened = RunAndRecord({CaseFile()});
    EXPECT_EQ(opened.windows, QStringList{"mill"});
    EXPECT_EQ(opened.listed, (QStringList{"Orvex", "mill"})) << "no new entry";
}

STARTUP_CASE(LoginCancelledOpensNothing) {
    // Accounts on, nobody logged in: the login comes before any database.
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    g_UserAccounts.Load(GetDataFolder());
    g_UserAccounts.SetAccountsOn(true);
    ASSERT_TRUE(g_UserAccounts.Save());
    bool loginShown = false;
    g_onOtherModal = [&loginShown](QWidget* modal) {
        if (!dynamic_cast<LogInDlg*>(modal))
            return false;
        loginShown = true;
        modaltest::Key(modal, Qt::Key_Escape);
        return true;
    };
    const Opened opened = RunAndRecord({CaseFile()});
    EXPECT_TRUE(loginShown);
    EXPECT_TRUE(opened.windows.isEmpty());
    EXPECT_TRUE(opened.toolsActive);
    EXPECT_EQ(g_UserAccounts.GetLoggedUser(), nullptr);
    EXPECT_EQ(opened.defaultDb, QStringLiteral("Orvex")) << "the default was not touched";
    EXPECT_TRUE(g_seen.boxes.empty());
}

STARTUP_CASE(NothingToOpenWithoutTheOpenDialog) {
    const Opened opened = RunAndRecord();
    EXPECT_TRUE(opened.windows.isEmpty());
    EXPECT_TRUE(opened.listed.isEmpty());
    EXPECT_EQ(g_UserGlobalSettings.OnStartOpenDlg, 0);
    EXPECT_TRUE(g_seen.boxes.empty());
}

QString Sqlite3(const QString& file, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, sql});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// make run's path: a fresh data folder gets the build's sample database, which opens.
STARTUP_CASE(SampleDatabaseOpensOnAFreshStart) {
    Opened opened;
    size_t cells = 0;
    g_whenRunning = [&opened, &cells](CPallixApp& app) {
        opened = RecordOpened(app);
        for (I_Db* db : app.GetDbList()->GetAll())
            cells = db->GetCellMap().size();
        CMainFrame* frame = app.GetMainFrame();
        QApplication::processEvents();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR)));
        const QString path = QStringLiteral(ORVEX_ARTEFACT_DIR "/main-window-database.png");
        EXPECT_TRUE(frame->grab().save(path));
        const QImage saved(path);
        EXPECT_EQ(saved.size(), frame->grab().size());
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(opened.windows, QStringList{"Orvex"});
    EXPECT_TRUE(opened.topMaximised);
    EXPECT_EQ(opened.listed, QStringList{"Orvex"});
    EXPECT_EQ(opened.defaultDb, QStringLiteral("Orvex"));
    EXPECT_TRUE(g_seen.boxes.empty());
    // The database object has every cell of the file.
    EXPECT_GT(cells, 50u);
    EXPECT_EQ(QString::number(cells),
              Sqlite3(QDir(GetDataFolder()).filePath("DB/Orvex.vxb"), "SELECT count(*) FROM Tbl_Cell;"));
}

// Whether a file of the name is mapped into this process.
bool IsMapped(const QString& name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromUtf8(maps.readAll()).contains(name);
}

// Runs atPaint at the first paint of the frame's window, once. A case installs it from a
// pre-routine, before the start-up makes the frame.
class StartupFirstPaint : public QObject {
public:
    explicit StartupFirstPaint(std::function<void(CMainFrame& frame)> atPaint)
        : m_atPaint(std::move(atPaint)) {}
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const CPallixApp* app = GetPallixApp();
        CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
        if (!seen && frame && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == frame) {
            seen = true;
            m_atPaint(*frame);
        }
        return false;
    }

private:
    std::function<void(CMainFrame& frame)> m_atPaint;
};

StartupFirstPaint* g_firstPaint = nullptr;

void WatchFirstPaint(StartupFirstPaint& watcher) {
    g_firstPaint = &watcher;
    qAddPreRoutine([] { QCoreApplication::instance()->installEventFilter(g_firstPaint); });
}

STARTUP_CASE(FramePaintsBeforeTheDefaultOpens) {
    // At the first paint of the frame's window, what db.ini then held for the default.
    std::optional<QString> dbIniAtPaint;
    StartupFirstPaint watcher(
        [&dbIniAtPaint](CMainFrame&) { dbIniAtPaint = testsupport::ReadUtf16LeText(GetDbIniPath()); });
    WatchFirstPaint(watcher);
    Opened opened;
    g_whenRunning = [&opened](CPallixApp& app) {
        opened = RecordOpened(app);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR)));
        EXPECT_TRUE(app.GetMainFrame()->grab().save(
            QStringLiteral(ORVEX_ARTEFACT_DIR "/main-window-painted-first.png")));
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    g_firstPaint = nullptr;
    EXPECT_TRUE(g_seen.loopRan);
    EXPECT_EQ(opened.windows, QStringList{"Orvex"});
    EXPECT_EQ(opened.defaultDb, QStringLiteral("Orvex"));
    // The open clears the default in db.ini before it starts; the frame had painted by then.
    ASSERT_TRUE(dbIniAtPaint.has_value()) << "the frame never painted";
    EXPECT_TRUE(dbIniAtPaint->contains(QStringLiteral("DefaultDB=Orvex\r\n"))) << dbIniAtPaint->toStdString();
    EXPECT_TRUE(g_seen.boxes.empty());
}

// The window icon, drawn from its SVG, comes right after the frame's first paint: the paint
// does not wait for it, and the running frame has the program's icon.
STARTUP_CASE(WindowIconComesAfterTheFirstPaint) {
    std::optional<bool> iconAtPaint;
    StartupFirstPaint watcher(
        [&iconAtPaint](CMainFrame& frame) { iconAtPaint = !frame.windowIcon().isNull(); });
    WatchFirstPaint(watcher);
    QImage icon, programIcon;
    g_whenRunning = [&](CPallixApp& app) {
        icon = app.GetMainFrame()->windowIcon().pixmap(32, 32).toImage();
        programIcon = GetProgramIcon().pixmap(32, 32).toImage();
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    g_firstPaint = nullptr;
    ASSERT_TRUE(iconAtPaint.has_value()) << "the frame never painted";
    EXPECT_FALSE(*iconAtPaint);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon, programIcon);
    EXPECT_TRUE(g_seen.boxes.empty());
}

STARTUP_CASE(BrokenSampleDatabaseLeavesTheFrameUp) {
    const Opened opened = RunAndRecord();
    EXPECT_TRUE(opened.windows.isEmpty());
    ASSERT_EQ(g_seen.boxes.size(), 1u);
    EXPECT_EQ(g_seen.boxes[0].text, g_strDb.FailToConnect);
    EXPECT_EQ(g_seen.boxes[0].caption, g_strCommon.Error);
    EXPECT_TRUE(g_seen.boxes[0].frameShown);
    EXPECT_EQ(opened.defaultDb, QStringLiteral("Orvex"));
}

// Presses F1 in the active frame; once the program's own browser shows the help page, done(dialog)
// is asked at each poll until it returns true, and the dialog is closed. False when that never
// came (a guard closes any window left up after 60 s).
bool ShowHelpPage(CMainFrame* frame, const std::function<bool(QDialog* dialog)>& done) {
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    bool finished = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* view = dialog ? dialog->findChild<QWidget*>(QString::number(SimpleBrowser::kViewId)) : nullptr;
        if (!view || finished || view->property("title").toString() != QStringLiteral("Orvex - Help"))
            return;
        finished = done(dialog);
        if (finished)
            dialog->reject();
    });
    poll.start(20);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(60000);
    QTest::keyClick(frame, Qt::Key_F1);
    return finished;
}

// A user presses F1 in the installed program: the help page the build installed opens in the
// desktop's browser, with no message.
STARTUP_CASE(HelpOpensTheInstalledPage) {
    testsupport::RecordingShellLauncher launcher;
    g_whenRunning = [&launcher](CPallixApp& app) {
        // The program's own browser shows the page; once it is in, its picture is kept.
        QString caption;
        int leftmostText = -1;
        EXPECT_TRUE(ShowHelpPage(app.GetMainFrame(), [&caption, &leftmostText](QDialog* dialog) {
            caption = dialog->windowTitle();
            // A grab right after the load can still be blank: the picture is kept once it shows text.
            const QImage picture = dialog->grab().toImage();
            bool text = false;
            for (int y = 0; y < picture.height() && !text; y += 2)
                for (int x = 0; x < picture.width() && !text; x += 2)
                    text = qGray(picture.pixel(x, y)) < 128;
            if (!text)
                return false;
            EXPECT_TRUE(QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR)));
            EXPECT_TRUE(picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/help-page.png")));
            // The first column, from the left, that holds a dark pixel of the text.
            for (int x = 0; x < picture.width() && leftmostText < 0; ++x)
                for (int y = 0; y < picture.height(); ++y)
                    if (qGray(picture.pixel(x, y)) < 128) {
                        leftmostText = x;
                        break;
                    }
            return true;
        }));
        EXPECT_EQ(caption, g_strCommon.Help);
        // The text keeps clear of the window's left edge, by more than a dialog's margin.
        EXPECT_GE(leftmostText, 12);
        EXPECT_TRUE(launcher.calls.empty());
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(g_seen.loopRan);
    EXPECT_TRUE(g_seen.boxes.empty()) << g_seen.boxes.front().text.toStdString();
}

// The program starts without the web engine; its first web page, the help, loads the module
// from the program's folder and the engine with it.
STARTUP_CASE(WebEngineLoadsAtTheFirstWebPage) {
    g_whenRunning = [](CPallixApp& app) {
        const QString module = QDir(QCoreApplication::applicationDirPath()).filePath(webengine::kModuleFile);
        EXPECT_FALSE(IsMapped(QStringLiteral("libQt6WebEngineCore")));
        EXPECT_FALSE(IsMapped(QLatin1String(webengine::kModuleFile)));
        EXPECT_TRUE(ShowHelpPage(app.GetMainFrame(), [&module](QDialog*) {
            EXPECT_TRUE(IsMapped(QStringLiteral("libQt6WebEngineCore")));
            EXPECT_TRUE(IsMapped(module));
            return true;
        }));
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(g_seen.boxes.empty()) << g_seen.boxes.front().text.toStdString();
}

// 100 ms of a tone at 8000 Hz.
std::vector<float> Tone(size_t count) {
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = float(std::sin(double(i) * 0.3));
    return samples;
}

// The program starts without Qt Multimedia; its first sound loads the sound module from the
// program's folder and Multimedia with it (whether or not an audio output answers).
STARTUP_CASE(SoundModuleLoadsAtTheFirstSound) {
    g_whenRunning = [](CPallixApp& app) {
        const QString module = QDir(QCoreApplication::applicationDirPath()).filePath(sound::kModuleFile);
        EXPECT_FALSE(IsMapped(QStringLiteral("libQt6Multimedia")));
        EXPECT_FALSE(IsMapped(QLatin1String(sound::kModuleFile)));
        const std::vector<float> samples = Tone(800);
        GetSoundMgr().Play(samples.data(), int(samples.size()), 8000, false);
        EXPECT_TRUE(IsMapped(QStringLiteral("libQt6Multimedia")));
        EXPECT_TRUE(IsMapped(module));
        GetSoundMgr().Stop();
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(g_seen.boxes.empty()) << g_seen.boxes.front().text.toStdString();
}

// Without the module beside the program a sound does not start, and the program goes on.
STARTUP_CASE(WithoutTheSoundModuleASoundFails) {
    g_whenRunning = [](CPallixApp& app) {
        const std::vector<float> samples = Tone(800);
        EXPECT_FALSE(GetSoundMgr().Play(samples.data(), int(samples.size()), 8000, false));
        EXPECT_FALSE(GetSoundMgr().IsPlaying());
        EXPECT_FALSE(IsMapped(QStringLiteral("libQt6Multimedia")));
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(g_seen.boxes.empty()) << g_seen.boxes.front().text.toStdString();
}

// ---- The graph pane as a new user meets it ----

const QStringList kP2EnvelopeSpectrum{"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"};

// The item at the path of names below the item, or null.
I_TreeItem* FindItemByNames(I_TreeItem* item, const QStringList& names) {
    for (const QString& name : names) {
        I_TreeItem* next = nullptr;
        for (uint64_t i = 0; item && i < item->GetChildCount() && !next; ++i)
            if (I_TreeItem* child = item->GetChild(i); child && child->GetName() == name)
                next = child;
        item = next;
    }
    return item;
}

// Runs the events until the window's graphs are drawn.
void WaitForGraphs(CDBChild& window) {
    for (int round = 0; round < 4; ++round) {
        QTest::qWait(50);
        if (CTab* page = window.GetGraphTabCtrl() ? window.GetGraphTabCtrl()->GetActiveTab() : nullptr) {
            std::vector<IGraphWnd*> graphs;
            page->GetGraphWindows(graphs);
            for (IGraphWnd* graph : graphs)
                graph->WaitUntilIdle();
        }
    }
}

// A click on the item's row in the window's tree, its branches opened first as a user does;
// the item itself is left as it was.
void ClickTreeItem(CDBChild& window, const QStringList& path) {
    CDBTree* tree = window.GetTree();
    ASSERT_NE(tree, nullptr);
    I_TreeItem* root = tree->GetRootItem();
    I_TreeItem* cell = FindItemByNames(root, path);
    ASSERT_NE(cell, nullptr) << path.join('/').toStdString();
    for (qsizetype depth = 0; depth < path.size(); ++depth)
        tree->ExpandItem(FindItemByNames(root, path.mid(0, depth)), false, false);
    const int row = tree->RowOfItem(cell);
    ASSERT_GE(row, 0);
    tree->SetTopIndex(row);
    QApplication::processEvents();
    const platform::ui::RECT rect = tree->GetItemRect(row);
    const QPoint text(20 * cell->GetAuxIntA() + 40, (rect.top + rect.bottom) / 2);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, text);
    WaitForGraphs(window);
}

// The frame's picture in the artefact folder.
void SaveFrame(CMainFrame& frame, const QString& name) {
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR)));
    EXPECT_TRUE(frame.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name));
}

// The frame's picture saved under the name: the window's right pane is its graph pane, in
// front, and the click has put the cell into the preview page, which is the page shown.
void ExpectCellInGraphPane(CMainFrame& frame, CDBChild& window, const QStringList& path,
                           const QString& name) {
    CGraphPane* pane = window.GetGraphPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(window.GetMainSplit()->GetSecondPane(), pane);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_FALSE(window.GetRouteWnd()->isVisible());
    EXPECT_TRUE(window.IsPreviewModeOn());
    CTab* page = pane->GetActiveTab();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsAutoCreatedTab()) << "the preview page is shown";
    CDBTree* tree = window.GetTree();
    auto* cell = dynamic_cast<CDataCell*>(FindItemByNames(tree->GetRootItem(), path));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(tree->GetLastPreview(), std::vector<CDataCell*>{cell});
    // The picture, read back: the page's one graph draws its curve in the signal colour.
    std::vector<IGraphWnd*> graphs;
    page->GetGraphWindows(graphs);
    ASSERT_EQ(graphs.size(), 1u) << "the clicked cell's graph";
    const QString file = QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name;
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR)));
    ASSERT_TRUE(frame.grab().save(file));
    const QImage shot(file);
    const qreal ratio = frame.devicePixelRatioF();
    const QRect graph(graphs[0]->mapTo(&frame, QPoint(0, 0)), graphs[0]->size());
    ASSERT_TRUE(graph.isValid());
    const COLORREF rgb = g_GraphStyleSet.clrSignal;
    const QColor signal(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
    auto isSignal = [&signal](QColor c) {
        return std::abs(c.red() - signal.red()) + std::abs(c.green() - signal.green()) +
                   std::abs(c.blue() - signal.blue()) <
               60;
    };
    // The columns the curve is drawn in, and its tallest column: the peaks stand out.
    int columns = 0;
    int tallest = 0;
    for (int x = graph.left(); x <= graph.right(); ++x) {
        int inColumn = 0;
        for (int y = graph.top(); y <= graph.bottom(); ++y)
            inColumn += isSignal(shot.pixelColor(int(x * ratio), int(y * ratio))) ? 1 : 0;
        columns += inColumn > 0 ? 1 : 0;
        tallest = std::max(tallest, inColumn);
    }
    EXPECT_GT(columns, graph.width() / 3) << name.toStdString();
    EXPECT_GT(tallest, graph.height() / 10) << name.toStdString();
}

// What main does before the application object: the pages find their window and make their
// graph windows.
int RunProgramWithGraphs() {
    RegisterDbWindowFinder();
    RegisterGraphWindowClasses();
    return RunProgram();
}

using ribbontest::ClickRibbonTab;

// The first start on the sample plant: one click on a cell shows its graph.
STARTUP_CASE(FirstClickPaintsTheGraph) {
    g_onFirstRun = [](QWidget& dialog) {
        QTest::mouseClick(modaltest::Item<QPushButton>(&dialog, 1459), Qt::LeftButton);
    };
    g_whenRunning = [](CPallixApp& app) {
        CMainFrame* frame = app.GetMainFrame();
        CDBChild* window = frame->GetTopDbChild();
        ASSERT_NE(window, nullptr);
        ClickTreeItem(*window, kP2EnvelopeSpectrum);
        ExpectCellInGraphPane(*frame, *window, kP2EnvelopeSpectrum,
                              QStringLiteral("first-start-p2-envelope-spectrum.png"));
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgramWithGraphs(), 0);
    EXPECT_TRUE(g_seen.firstRunShown);
    EXPECT_TRUE(g_seen.loopRan);
    EXPECT_TRUE(g_seen.boxes.empty());
}

// The Route tab, then the Tree tab: every database window has its graph pane back.
STARTUP_CASE(RouteTabGivesTheGraphPaneBack) {
    g_whenRunning = [](CPallixApp& app) {
        CMainFrame* frame = app.GetMainFrame();
        const QString second = CaseFile();
        ASSERT_TRUE(frame->OpenDatabaseFile(second));
        std::vector<CDBChild*> windows;
        for (CMyChildFrame* child = frame->GetTopMdiChild(); child; child = frame->GetNextMdiChild(child))
            if (auto* db = dynamic_cast<CDBChild*>(child))
                windows.push_back(db);
        ASSERT_EQ(windows.size(), 2u);
        ClickRibbonTab(*frame, frame->GetRibbonPointers().route);
        for (CDBChild* window : windows)
            EXPECT_EQ(window->GetMainSplit()->GetSecondPane(), window->GetRouteWnd());
        ClickRibbonTab(*frame, frame->GetRibbonPointers().tree);
        for (CDBChild* window : windows)
            EXPECT_EQ(window->GetMainSplit()->GetSecondPane(), window->GetGraphPane());
        for (size_t i = 0; i < windows.size(); ++i) {
            frame->MDIActivate(windows[i]);
            QApplication::processEvents();
            ClickTreeItem(*windows[i], kP2EnvelopeSpectrum);
            ExpectCellInGraphPane(*frame, *windows[i], kP2EnvelopeSpectrum,
                                  QStringLiteral("route-then-tree-graph-pane-%1.png").arg(i + 1));
        }
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgramWithGraphs(), 0);
    EXPECT_TRUE(g_seen.loopRan);
    EXPECT_TRUE(g_seen.boxes.empty());
}

// The view a user leaves and finds at the next start: Preview unticked, two branches opened
// apart from the selection, and a point and a cell of another machine selected.
const QStringList kFanF1{"Air handling", "Fan F1"};
const QStringList kPumpStation{"Pump station"};
const QStringList kP2MotorDeH{"Pump station", "Pump P2", "Motor DE H"};
const QStringList kP2PumpDeHCell{"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"};

I_DB_TreeItem* DbItemAt(CDBTree& tree, const QStringList& path) {
    I_TreeItem* item = FindItemByNames(tree.GetRootItem(), path);
    return item ? item->AsDbItem() : nullptr;
}

// Runs the program with graphs; once it runs, the steps on its frame and its database window,
// then the program is closed. No message box may come.
void RunOnTheDatabaseWindow(std::function<void(CMainFrame&, CDBChild&)> steps) {
    g_whenRunning = [steps = std::move(steps)](CPallixApp& app) {
        CMainFrame* frame = app.GetMainFrame();
        if (CDBChild* window = frame->GetTopDbChild())
            steps(*frame, *window);
        else
            ADD_FAILURE() << "no database window";
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgramWithGraphs(), 0);
    EXPECT_TRUE(g_seen.loopRan);
    EXPECT_TRUE(g_seen.boxes.empty()) << g_seen.boxes.front().text.toStdString();
}

STARTUP_CASE(ViewLeftAtClose) {
    RunOnTheDatabaseWindow([](CMainFrame& frame, CDBChild& window) {
        ASSERT_TRUE(window.IsPreviewModeOn()) << "Preview is ticked at the first start";
        ASSERT_TRUE(frame.GetRouter().Dispatch(33159));
        ASSERT_FALSE(window.IsPreviewModeOn());
        CDBTree* tree = window.GetTree();
        for (const QStringList& path : {kFanF1.mid(0, 1), kFanF1})
            ASSERT_TRUE(tree->ExpandItem(FindItemByNames(tree->GetRootItem(), path), false, false));
        I_DB_TreeItem* point = DbItemAt(*tree, kP2MotorDeH);
        I_DB_TreeItem* cell = DbItemAt(*tree, kP2PumpDeHCell);
        ASSERT_TRUE(point && cell);
        tree->SelectItems({point, cell});
        QApplication::processEvents();
    });
}

STARTUP_CASE(ViewFoundAtStart) {
    RunOnTheDatabaseWindow([](CMainFrame& frame, CDBChild& window) {
        EXPECT_FALSE(window.IsPreviewModeOn());
        EXPECT_FALSE(window.IsItemSummaryModeOn());
        EXPECT_EQ(window.GetGraphTabCtrl()->GetPreviewTab(), nullptr);
        CDBTree* tree = window.GetTree();
        for (const QStringList& path :
             {kPumpStation, kP2MotorDeH.mid(0, 2), kP2PumpDeHCell.mid(0, 3), kFanF1.mid(0, 1), kFanF1})
            EXPECT_NE(FindItemByNames(tree->GetRootItem(), path)->GetAuxIntB(), 0)
                << path.join('/').toStdString();
        for (const QStringList& path : {QStringList{"Pump station", "Pump P1"}, kP2MotorDeH})
            EXPECT_EQ(FindItemByNames(tree->GetRootItem(), path)->GetAuxIntB(), 0)
                << path.join('/').toStdString();
        std::vector<I_DB_TreeItem*> selected;
        tree->GetSelectedDbItems(selected);
        EXPECT_EQ(selected, (std::vector<I_DB_TreeItem*>{DbItemAt(*tree, kP2MotorDeH),
                                                         DbItemAt(*tree, kP2PumpDeHCell)}));
        SaveFrame(frame, QStringLiteral("view-found-at-start.png"));
    });
}

STARTUP_CASE(SummaryTickedAtClose) {
    RunOnTheDatabaseWindow([](CMainFrame& frame, CDBChild& window) {
        ClickTreeItem(window, {"Pump station", "Pump P1"});
        ASSERT_TRUE(frame.GetRouter().Dispatch(33882));
        ASSERT_TRUE(window.IsItemSummaryModeOn());
    });
}

// Right after a start in the summary mode, one click on a machine whose branch was never
// opened gives its summary pages, not the notice that no cell holds data.
STARTUP_CASE(SummaryOfAMachineRightAfterStart) {
    RunOnTheDatabaseWindow([](CMainFrame& frame, CDBChild& window) {
        ASSERT_TRUE(window.IsItemSummaryModeOn());
        ClickTreeItem(window, {"Pump station", "Pump P2"});
        CGraphTabCtrl* tabs = window.GetGraphTabCtrl();
        ASSERT_NE(tabs, nullptr);
        int summaries = 0;
        for (int i = 0; i < tabs->GetTabCount(); ++i)
            summaries += tabs->GetPageAt(i)->IsSummaryTab() ? 1 : 0;
        EXPECT_GT(summaries, 0);
        SaveFrame(frame, QStringLiteral("summary-right-after-start.png"));
    });
}

// ---- A termination signal with an unsaved page ----

const QString kStoredNote = QStringLiteral("Stored note");
const QString kUnsavedNote = QStringLiteral("Unsaved note");

void AddNote(CTab& page, const QString& text, int top) {
    ProtocolItem item;
    item.Type = 0;
    item.text = QStringLiteral("{\\rtf1\\ansi ") + text + QLatin1Char('}');
    ASSERT_TRUE(page.AddTextBox(platform::ui::RECT{10, top, 300, top + 60}, &item));
}

// A new page "Kept <variant>" of the program's database window, with a note.
CTab* NewKeptPage(CPallixApp& app, const QString& variant, const QString& note) {
    CDBChild* window = app.GetMainFrame()->GetTopDbChild();
    EXPECT_NE(window, nullptr);
    CTab* page = window ? window->GetGraphTabCtrl()->CreateNewPage(false, 0) : nullptr;
    EXPECT_NE(page, nullptr);
    if (page) {
        window->GetGraphTabCtrl()->SetPageTitle(page, "Kept " + variant);
        AddNote(*page, note, 10);
    }
    return page;
}

// A page saved with one note, then a second note added; the parent sends SIGTERM once the
// case file is written, in the "question" variant while the close's save question is open, in
// the "section" variant while the GUI thread holds work that must finish and runs no loop.
// Nobody answers a box.
STARTUP_CASE(UnsavedPageAtTheSignal) {
    g_answerBoxes = false;
    const QString variant = qEnvironmentVariable("ORVEX_CASE_VARIANT");
    g_whenRunning = [variant](CPallixApp& app) {
        CTab* page = NewKeptPage(app, variant, kStoredNote);
        ASSERT_NE(page, nullptr);
        CDBChild* window = app.GetMainFrame()->GetTopDbChild();
        ASSERT_EQ(window->SavePageSet(33392, false), CDBChild::PageSaveResult::kStored);
        AddNote(*page, kUnsavedNote, 100);
        ASSERT_TRUE(window->HasUnsavedChanges(page));
        QApplication::processEvents();
        SaveFrame(*app.GetMainFrame(), "unsaved-page-at-the-signal-" + variant + ".png");
        if (variant == "waiting") {
            // The user goes on to a cell; once the parent holds the database's write lock, the
            // window writes to the database on its thread (the online mark, empty as it is) and
            // waits for the lock, far longer than the end's bound.
            ClickTreeItem(*window, kP2EnvelopeSpectrum);
            ASSERT_TRUE(testsupport::WriteBytes(CaseFile(), "ready"));
            ASSERT_TRUE(QTest::qWaitFor([] { return QFile::exists(CaseFile() + "-locked"); }, 60000));
            ASSERT_TRUE(testsupport::WriteBytes(CaseFile() + "-writing", "writing"));
            window->GetDb()->WriteOnlineLock(QString());
            return;
        }
        if (variant == "section") {
            // The user goes on to a cell; then the thread waits inside work the end must let finish
            // (as the online start's release of its mark may), for a file nobody writes.
            ClickTreeItem(*window, kP2EnvelopeSpectrum);
            const termination::KeepSection section;
            ASSERT_TRUE(testsupport::WriteBytes(CaseFile(), "ready"));
            QElapsedTimer held;
            held.start();
            while (!QFile::exists(CaseFile() + "-never") && held.elapsed() < 300000)
                QThread::msleep(20);
            return;
        }
        if (variant == "twice") {
            // What only the frame's end saves: a setting changed in memory and the view mode
            // the next start begins in. Then the thread is busy, running no loop, until both
            // signals have come: the loop takes them together.
            g_UserGlobalSettings.RouteShowAltName = 1;
            app.GetMainFrame()->SetViewModes(false, true);
            ASSERT_TRUE(testsupport::WriteBytes(CaseFile(), "ready"));
            QElapsedTimer held;
            held.start();
            while (!QFile::exists(CaseFile() + "-signalled") && held.elapsed() < 60000)
                QThread::msleep(10);
            return;
        }
        if (variant != "question") {
            ASSERT_TRUE(testsupport::WriteBytes(CaseFile(), "ready"));
            return;
        }
        auto* question = new QTimer(QCoreApplication::instance());
        QObject::connect(question, &QTimer::timeout, question, [question] {
            if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question->stop();
                testsupport::WriteBytes(CaseFile(), "ready");
            }
        });
        question->start(20);
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgramWithGraphs(), 0);
    EXPECT_TRUE(g_seen.loopRan);
    const size_t expected = variant == "question" ? 1 : 0;
    EXPECT_EQ(g_seen.boxes.size(), expected);
    for (const StartupBoxSeen& box : g_seen.boxes)
        EXPECT_EQ(box.text, "Do you want to save the changes to page 'Kept " + variant + "'?");
}

// One of two programs on one data folder, each with an unsaved page of its own ("Kept <variant>");
// the parent ends both with SIGTERM at once.
STARTUP_CASE(UnsavedPageOfOneOfTwoPrograms) {
    g_answerBoxes = false;
    const QString variant = qEnvironmentVariable("ORVEX_CASE_VARIANT");
    g_whenRunning = [variant](CPallixApp& app) {
        CTab* page = NewKeptPage(app, variant, kUnsavedNote);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(app.GetMainFrame()->GetTopDbChild()->HasUnsavedChanges(page));
        QApplication::processEvents();
        SaveFrame(*app.GetMainFrame(), "unsaved-page-of-program-" + variant + ".png");
        ASSERT_TRUE(testsupport::WriteBytes(CaseFile(), "ready"));
    };
    EXPECT_EQ(RunProgramWithGraphs(), 0);
    EXPECT_TRUE(g_seen.loopRan);
    EXPECT_TRUE(g_seen.boxes.empty()) << g_seen.boxes.front().text.toStdString();
}

// The next start offers the kept page; Yes opens it with both notes, still unsaved.
STARTUP_CASE(KeptPageOfferedAtTheNextStart) {
    g_whenRunning = [](CPallixApp& app) {
        CDBChild* window = app.GetMainFrame()->GetTopDbChild();
        ASSERT_NE(window, nullptr);
        CGraphTabCtrl* tabs = window->GetGraphTabCtrl();
        CTab* restored = nullptr;
        for (int i = 0; i < tabs->GetTabCount() && !restored; ++i) {
            std::unique_ptr<ProtocolTab> described(tabs->DescribePage(tabs->GetPageAt(i), 0));
            if (described && described->ToText().contains(kStoredNote) &&
                described->ToText().contains(kUnsavedNote))
                restored = tabs->GetPageAt(i);
        }
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(window->HasUnsavedChanges(restored));
        EXPECT_EQ(tabs->GetActiveTab(), restored);
        QApplication::processEvents();
        SaveFrame(*app.GetMainFrame(), QStringLiteral("kept-page-restored.png"));
        // Dropped here, so that the close asks nothing.
        tabs->ClosePage(restored);
        app.CloseMainWindow();
    };
    EXPECT_EQ(RunProgramWithGraphs(), 0);
    ASSERT_EQ(g_seen.boxes.size(), 1u);
    EXPECT_TRUE(g_seen.boxes[0].text.contains(QStringLiteral("were not saved")))
        << g_seen.boxes[0].text.toStdString();
    EXPECT_TRUE(g_seen.boxes[0].frameShown);
}

// ---- The parent's side ----

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString base = m_folder.path();
        m_root = base + "/root";
        m_data = m_root + "/userdata";
        m_env = testsupport::ProgramEnvironment(base);
        ASSERT_TRUE(QDir().mkpath(m_root + "/lng"));
        m_program = m_root + "/test_app";
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), m_program));
        ASSERT_TRUE(QFile::copy(kInstallRoot + "/lng/eng.lng", m_root + "/lng/eng.lng"));
        ASSERT_TRUE(testsupport::WriteBytes(m_root + "/paths.ini", "[Paths]\r\nData=./userdata\r\n"));
    }

    // The web engine module beside the copy, which loads it at its first web page.
    void InstallWebModule() {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_WEB_MODULE),
                                QDir(m_root).filePath(QLatin1String(webengine::kModuleFile))));
    }

    // The sound module beside the copy, which loads it at its first sound; this program has
    // its own copy beside it.
    void InstallSoundModule() {
        const QString file = QLatin1String(sound::kModuleFile);
        ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(file),
                                QDir(m_root).filePath(file)));
    }

    // cfg.ini of an installation that has run before.
    void WriteCfg(const QByteArray& content) {
        ASSERT_TRUE(QDir().mkpath(m_data));
        ASSERT_TRUE(testsupport::WriteBytes(m_data + "/cfg.ini", content));
    }

    // Starts the case in the copy.
    void StartCase(QProcess& process, const char* name, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = m_env;
        env.insert(kCaseVariable, name);
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(m_program, {QStringLiteral("--gtest_filter=StartupCase.") + name});
    }

    // Runs the case in the copy; it passes when the copy's one test passed.
    void RunCase(const char* name, const QProcessEnvironment& extra = {}) {
        QProcess process;
        StartCase(process, name, extra);
        FinishCase(process, name, 120000);
    }

    void FinishCase(QProcess& process, const char* name, int timeoutMs) {
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            ADD_FAILURE() << name << " did not end";
        }
        const QByteArray output = process.readAll();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.constData();
        EXPECT_EQ(process.exitCode(), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
    }

    QString Log() const { return testsupport::ReadUtf16LeText(m_data + "/Log/Orvex.log"); }

    testsupport::TempFolder m_folder;
    QString m_root;
    QString m_data;
    QString m_program;
    QProcessEnvironment m_env;
};

TEST_F(StartupTest, FreshInstallation) {
    ASSERT_TRUE(QDir().mkpath(m_root + "/data"));
    ASSERT_TRUE(testsupport::WriteBytes(m_root + "/data/demoDbBckp.dat", QByteArray(5000, 'S')));
    ASSERT_TRUE(testsupport::WriteBytes(m_root + "/data/dbIniBckp.ini", "[General]\r\nVersion=2\r\n"));
    RunCase("FreshInstallation");

    const QString log = Log();
    const qsizetype rule = log.indexOf("---------");
    ASSERT_GE(rule, 0) << log.toStdString();
    const QString start = "Orvex Start (version: 3.1.0.0; user: " + GetWindowsUserName() + ")";
    EXPECT_GT(log.indexOf(start, rule), rule) << log.toStdString();
    EXPECT_TRUE(log.contains("Initialize Settings"));
    EXPECT_TRUE(log.contains("Creating DbDirectory :" + m_data + "/DB"));
}

TEST_F(StartupTest, MissingLanguageFileFallsBackToEnglish) {
    WriteCfg("[Param]\r\nLanguage=Deutsch;deu.lng\r\n[Other_v2]\r\nInfoDlgOnStartup=0\r\n");
    RunCase("MissingLanguageFileFallsBackToEnglish");
}

TEST_F(StartupTest, WithoutEnglishFileEndsWithCode0) {
    ASSERT_TRUE(QFile::remove(m_root + "/lng/eng.lng"));
    WriteCfg("[Other_v2]\r\nInfoDlgOnStartup=0\r\n");
    RunCase("WithoutEnglishFileEndsWithCode0");
    EXPECT_TRUE(Log().contains("Orvex Stop..."));
}

// The option's exit ends the start-up there, before the settings and the application.
TEST_F(StartupTest, MalformedAiOptionEndsTheStartUp) {
    RunCase("MalformedAiOptionEndsTheStartUp");
    const QString log = Log();
    EXPECT_TRUE(log.contains("AICFG Parsed :2 ?")) << log.toStdString();
    EXPECT_FALSE(log.contains("Orvex Stop...")) << "the log is closed before the exit";
    EXPECT_FALSE(QFile::exists(m_data + "/cfg.ini"));
}

TEST_F(StartupTest, AiOptionWithoutElevationStoresNothing) {
    RunCase("AiOptionWithoutElevationStoresNothing");
    const QString log = Log();
    EXPECT_TRUE(log.contains("AICFG (1,0,3)")) << log.toStdString();
    EXPECT_TRUE(log.contains("User is not an admin!")) << log.toStdString();
}

TEST_F(StartupTest, DpiAwarenessOutsideItsRangeSetsNothing) {
    using Policy = Qt::HighDpiScaleFactorRoundingPolicy;
    const struct {
        int setting;
        Policy expected;
    } cases[] = {{7, Policy::Floor}, {-1, Policy::Floor}, {2, Policy::RoundPreferFloor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        WriteCfg("[Other_v2]\r\nInfoDlgOnStartup=0\r\nDpiAwareness=" + QByteArray::number(c.setting) +
                 "\r\n");
        QProcessEnvironment extra;
        extra.insert(kExpectedPolicyVariable, QString::number(int(c.expected)));
        RunCase("DpiAwareness", extra);
    }
}

TEST_F(StartupTest, NewerDbIniGivesAnEmptyListAndAWarning) {
    WriteCfg("[Other_v2]\r\nInfoDlgOnStartup=0\r\n");
    ASSERT_TRUE(testsupport::WriteBytes(m_data + "/db.ini", "[General]\r\nVersion=3\r\n"));
    RunCase("NewerDbIniGivesAnEmptyListAndAWarning");
}

TEST_F(StartupTest, OneInstanceOffHoldsNoLock) {
    WriteCfg("[Other_v2]\r\nInfoDlgOnStartup=0\r\nOneInstance=0\r\n");
    RunCase("OneInstanceOffHoldsNoLock");
}

TEST_F(StartupTest, MainWindowArtefact) {
    WriteCfg("[Other_v2]\r\nInfoDlgOnStartup=0\r\n");
    // A screen that holds the frame's first size; the frame is fitted to a smaller one, as the
    // offscreen default.
    QProcessEnvironment screen;
    screen.insert(QStringLiteral("QT_QPA_PLATFORM"),
                  apptest::OffscreenScreenPlatform(m_folder.path(), QStringLiteral("wide"), {1280, 1024}));
    RunCase("MainWindowArtefact", screen);
}

TEST_F(StartupTest, ElevatedRestartStartsAfterTheLockIsFree) {
    WriteCfg("[Other_v2]\r\nInfoDlgOnStartup=0\r\n");
    RunCase("ElevatedRestartStartsAfterTheLockIsFree");
}

// A language change's restart, by a real start of the program: it comes back (as the same
// user), or, when it cannot be started, the program says so and keeps running.
TEST_F(StartupTest, ALanguageRestartComesBackOrIsRefusedBeforeTheEnd) {
    ASSERT_TRUE(testsupport::WriteBytes(m_root + "/lng/de.lng", "[strGSettings]\r\nThisLang=Deutsch\r\n"));
    const QString mark = m_folder.file(QStringLiteral("restarted.txt"));
    const QString noPrograms = m_folder.file(QStringLiteral("no-programs"));
    ASSERT_TRUE(QDir().mkpath(noPrograms));
    for (const char* variant : {"starts", "cannot-start", "no-pkexec"}) {
        SCOPED_TRACE(variant);
        QFile::remove(mark);
        WriteCfg("[Other_v2]\r\nInfoDlgOnStartup=0\r\n");
        QProcessEnvironment extra;
        extra.insert("ORVEX_CASE_VARIANT", variant);
        if (QLatin1String(variant) == QLatin1String("no-pkexec"))
            extra.insert("PATH", noPrograms);
        extra.insert("ORVEX_RESTART_MARK", mark);
        extra.insert("GTEST_FILTER", "StartupCase.RestartedProgram");
        // Into a file, which the restarted program inherits: a pipe closed once the case has
        // ended would end that program at its first line of output.
        const QString output = m_folder.file(QStringLiteral("language-restart.txt"));
        QProcess process;
        process.setStandardOutputFile(output);
        StartCase(process, "LanguageRestart", extra);
        ASSERT_TRUE(process.waitForFinished(120000));
        const QByteArray log = testsupport::ReadBytes(output);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << log.constData();
        EXPECT_EQ(process.exitCode(), 0) << log.constData();
        EXPECT_TRUE(log.contains("[  PASSED  ] 1 test.")) << log.constData();
        const bool starts = QLatin1String(variant) == QLatin1String("starts");
        // The restarted program is detached: its mark comes when it has run.
        QElapsedTimer waited;
        waited.start();
        while (starts && !QFile::exists(mark) && waited.elapsed() < 20000)
            QThread::msleep(50);
        QThread::msleep(starts ? 0 : 1000);
        EXPECT_EQ(QFile::exists(mark), starts);
        if (starts) {
            EXPECT_EQ(testsupport::ReadBytes(mark),
                      QByteArray("uid ") + QByteArray::number(::geteuid()) + " arguments ");
        }
    }
}

// ---- The start-up database ----

// The backups that the build makes, in the copy's installation root.
void InstallBuildBackups(const QString& root) {
    ASSERT_TRUE(QDir().mkpath(root + "/data"));
    for (const char* name : {"demoDbBckp.dat", "dbIniBckp.ini"}) {
        const QString built = kInstallRoot + "/data/" + name;
        ASSERT_TRUE(QFile::exists(built)) << name;
        QFile::remove(root + "/data/" + name);
        ASSERT_TRUE(QFile::copy(built, root + "/data/" + name));
    }
}

class StartupDatabaseTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        InstallBuildBackups(m_root);
        WriteCfg("[Other_v2]\r\nInfoDlgOnStartup=0\r\n");
        m_files = m_folder.path() + "/files";
        ASSERT_TRUE(QDir().mkpath(m_files));
    }
    // A copy of the sample database outside the data folder.
    QString SampleCopy(const QString& name) {
        const QString path = m_files + "/" + name;
        EXPECT_TRUE(QFile::copy(kInstallRoot + "/data/demoDbBckp.dat", path));
        return path;
    }
    QProcessEnvironment WithFile(const QString& file) {
        QProcessEnvironment extra;
        extra.insert("ORVEX_CASE_FILE", file);
        return extra;
    }
    // Waits while the case runs until met answers true, at most a minute.
    static bool WaitWhileRunning(QProcess& process, const std::function<bool()>& met) {
        QElapsedTimer clock;
        clock.start();
        while (!met() && clock.elapsed() < 60000 && process.state() != QProcess::NotRunning)
            process.waitForFinished(50);
        return met();
    }
    // How long the case took to end from now; none (and the case is killed) when it did not end
    // within timeoutMs.
    static std::optional<qint64> TimeTheEnd(QProcess& process, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        if (process.waitForFinished(timeoutMs))
            return clock.elapsed();
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    // The page "Kept <variant>" with its unsaved note is in the recovery file, for the next start.
    void ExpectPageKept(const QString& variant, const QByteArray& output) {
        const QString kept = m_data + "/Recovery/Orvex.SQLite.pages";
        const QString keptText = QString::fromUtf8(testsupport::ReadBytes(kept));
        EXPECT_TRUE(keptText.contains("<Name>Kept " + variant + "</Name>"))
            << keptText.toStdString() << output.constData();
        EXPECT_TRUE(keptText.contains(kUnsavedNote)) << keptText.toStdString();
        EXPECT_TRUE(Log().contains("Unsaved pages of Orvex kept in " + kept)) << Log().toStdString();
    }
    // The "twice" case ended by two SIGTERMs once it is ready, the settings file locked by another
    // process or not: the end comes at once with the page kept, and the settings the frame's end
    // saves are in the file unless it was locked.
    void EndByTwoSignals(bool locked) {
        const QString cfg = m_data + "/cfg.ini";
        const auto setting = [&cfg](const char* key) {
            return platform::GetPrivateProfileString("Other_v2", key, {}, cfg);
        };
        const QString ready = m_files + "/ready-twice";
        QProcessEnvironment extra = WithFile(ready);
        extra.insert("ORVEX_CASE_VARIANT", "twice");
        QProcess process;
        StartCase(process, "UnsavedPageAtTheSignal", extra);
        ASSERT_TRUE(WaitWhileRunning(process, [&] { return QFile::exists(ready); }))
            << process.readAll().constData() << Log().toStdString();
        const QString altNameBefore = setting("RouteShowAltName");
        const QString viewBefore = setting("PevTypeOnStartup");
        ASSERT_NE(altNameBefore, QStringLiteral("1"));
        ASSERT_NE(viewBefore, QStringLiteral("3"));
        std::optional<testsupport::FileLockHolder> holder;
        if (locked) {
            holder.emplace(cfg);
            ASSERT_TRUE(holder->held());
        }
        // Each signal taken by the process before the next, which would otherwise merge with it.
        const auto termPending = [&] {
            for (const QByteArray& line :
                 testsupport::ReadBytes(QStringLiteral("/proc/%1/status").arg(process.processId()))
                     .split('\n'))
                if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:"))
                    if (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGTERM - 1)))
                        return true;
            return false;
        };
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
            ASSERT_TRUE(WaitWhileRunning(process, [&] { return !termPending(); }));
        }
        ASSERT_TRUE(testsupport::WriteBytes(ready + "-signalled", "signalled"));
        const std::optional<qint64> took = TimeTheEnd(process, 30000);
        const QByteArray output = process.readAll();
        ASSERT_TRUE(took) << output.constData();
        // The second signal's bound of a second, and room for a loaded machine.
        EXPECT_LT(*took, 4000) << output.constData();
        holder.reset();

        ExpectPageKept("twice", output);
        EXPECT_EQ(setting("RouteShowAltName"), locked ? altNameBefore : QStringLiteral("1"))
            << output.constData();
        EXPECT_EQ(setting("PevTypeOnStartup"), locked ? viewBefore : QStringLiteral("3"));
    }
    QString m_files;
};

TEST_F(StartupDatabaseTest, FileArgumentOpensWithAccountsOff) {
    RunCase("FileArgumentOpensWithAccountsOff", WithFile(SampleCopy("plant.vxb")));
}

TEST_F(StartupDatabaseTest, UpperCaseArgumentOpensTheDefault) {
    RunCase("UpperCaseArgumentOpensTheDefault", WithFile(SampleCopy("plant.VXB")));
}

TEST_F(StartupDatabaseTest, ArgumentConfiguredUnderAnotherName) {
    const QString file = SampleCopy("plant.vxb");
    ASSERT_TRUE(testsupport::WriteBytes(
        m_data + "/db.ini", "[General]\r\nVersion=2\r\nDefaultDB=Orvex\r\n"
                            "[Orvex]\r\nType=SQLite\r\nDbase=Orvex\r\nDbFile=%DB_FOLDER%/Orvex.vxb\r\n"
                            "[mill]\r\nType=SQLite\r\nDbase=mill\r\nDbFile=" +
                                file.toUtf8() + "\r\n"));
    RunCase("ArgumentConfiguredUnderAnotherName", WithFile(file));
}

TEST_F(StartupDatabaseTest, LoginCancelledOpensNothing) {
    RunCase("LoginCancelledOpensNothing", WithFile(SampleCopy("plant.vxb")));
}

TEST_F(StartupDatabaseTest, NothingToOpenWithoutTheOpenDialog) {
    ASSERT_TRUE(QFile::remove(m_root + "/data/demoDbBckp.dat"));
    ASSERT_TRUE(QFile::remove(m_root + "/data/dbIniBckp.ini"));
    WriteCfg("[Other_v2]\r\nInfoDlgOnStartup=0\r\nOnStartOpenDlg=0\r\n");
    RunCase("NothingToOpenWithoutTheOpenDialog");
}

TEST_F(StartupDatabaseTest, SampleDatabaseOpensOnAFreshStart) {
    RunCase("SampleDatabaseOpensOnAFreshStart");
    const QString file = m_data + "/DB/Orvex.vxb";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(Sqlite3(file, "PRAGMA integrity_check;"), QStringLiteral("ok"));
    EXPECT_EQ(Sqlite3(file, "SELECT Name FROM Tbl_Tree WHERE ID=1;"), QStringLiteral("Orvex sample plant"));
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM Tbl_SubTypes;"), QStringLiteral("15"));
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM Tbl_Severity;"), QStringLiteral("4"));
    EXPECT_EQ(Sqlite3(file, "SELECT Version FROM Tbl_Info;"), QStringLiteral("25"));
    EXPECT_EQ(platform::GetPrivateProfileString("Orvex", "DbFile", {}, m_data + "/db.ini"),
              QStringLiteral("%DB_FOLDER%/Orvex.vxb"));
    EXPECT_TRUE(QFileInfo(QStringLiteral(ORVEX_ARTEFACT_DIR "/main-window-database.png")).size() > 0);
}

// The frame paints first and the default database opens after; the default is stored again.
TEST_F(StartupDatabaseTest, FramePaintsBeforeTheDefaultOpens) {
    QFile::remove(QStringLiteral(ORVEX_ARTEFACT_DIR "/main-window-painted-first.png"));
    RunCase("FramePaintsBeforeTheDefaultOpens");
    EXPECT_GT(QFileInfo(QStringLiteral(ORVEX_ARTEFACT_DIR "/main-window-painted-first.png")).size(), 0);
    EXPECT_TRUE(
        testsupport::ReadUtf16LeText(m_data + "/db.ini").contains(QStringLiteral("DefaultDB=Orvex\r\n")));
}

// The frame's first paint does not wait for the window icon, which comes right after it.
TEST_F(StartupDatabaseTest, WindowIconComesAfterTheFirstPaint) {
    RunCase("WindowIconComesAfterTheFirstPaint");
}

// The build installs our help page into the installation root; the program run from there
// opens it on Help.
TEST_F(StartupDatabaseTest, HelpOpensTheInstalledPage) {
    const QString installed = kInstallRoot + "/help/eng/index.htm";
    ASSERT_TRUE(QFile::exists(installed)) << "the build installs no help page";
    ASSERT_TRUE(QDir().mkpath(m_root + "/help/eng"));
    ASSERT_TRUE(QFile::copy(installed, m_root + "/help/eng/index.htm"));
    InstallWebModule();
    RunCase("HelpOpensTheInstalledPage");
    // The page says what the program is, what the sample plant holds and where the manual goes.
    const QString page = QString::fromUtf8(testsupport::ReadBytes(installed));
    for (const char* text : {"<title>Orvex - Help</title>", "Orvex sample plant", "Pump P2", "Fan F1", "BPFO",
                             "ISO 20816", "The manual", "help"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    EXPECT_GT(QFileInfo(QStringLiteral(ORVEX_ARTEFACT_DIR "/help-page.png")).size(), 0);
}

TEST_F(StartupDatabaseTest, WebEngineLoadsAtTheFirstWebPage) {
    ASSERT_TRUE(QDir().mkpath(m_root + "/help/eng"));
    ASSERT_TRUE(QFile::copy(kInstallRoot + "/help/eng/index.htm", m_root + "/help/eng/index.htm"));
    InstallWebModule();
    RunCase("WebEngineLoadsAtTheFirstWebPage");
}

TEST_F(StartupDatabaseTest, SoundModuleLoadsAtTheFirstSound) {
    InstallSoundModule();
    RunCase("SoundModuleLoadsAtTheFirstSound");
}

TEST_F(StartupDatabaseTest, WithoutTheSoundModuleASoundFails) {
    RunCase("WithoutTheSoundModuleASoundFails");
    EXPECT_TRUE(Log().contains("Sound: the sound module cannot be loaded")) << Log().toStdString();
}

TEST_F(StartupDatabaseTest, BrokenSampleDatabaseLeavesTheFrameUp) {
    ASSERT_TRUE(QDir().mkpath(m_data + "/DB"));
    ASSERT_TRUE(testsupport::WriteBytes(m_data + "/DB/Orvex.vxb", QByteArray(6000, 'n')));
    RunCase("BrokenSampleDatabaseLeavesTheFrameUp");
    EXPECT_EQ(platform::GetPrivateProfileString("General", "DefaultDB", {}, m_data + "/db.ini"),
              QStringLiteral("Orvex"));
}

TEST_F(StartupDatabaseTest, FirstClickPaintsTheGraph) {
    // A fresh data folder: no settings yet.
    ASSERT_TRUE(QFile::remove(m_data + "/cfg.ini"));
    RunCase("FirstClickPaintsTheGraph");
}

TEST_F(StartupDatabaseTest, RouteTabGivesTheGraphPaneBack) {
    RunCase("RouteTabGivesTheGraphPaneBack", WithFile(SampleCopy("plant.vxb")));
}

// Summary ticked at the close: the next start is in the summary mode, and a machine shows.
TEST_F(StartupDatabaseTest, SummaryOfAMachineRightAfterStart) {
    RunCase("SummaryTickedAtClose");
    EXPECT_EQ(platform::GetPrivateProfileString("Other_v2", "PevTypeOnStartup", {}, m_data + "/cfg.ini"),
              QStringLiteral("3"));
    RunCase("SummaryOfAMachineRightAfterStart");
}

// SIGTERM with an unsaved page: the program ends within a few seconds and asks nothing; the
// page is in the recovery file and the stored page is as it was saved. The next start offers
// the page and opens it again.
TEST_F(StartupDatabaseTest, SignalKeepsTheUnsavedPageForTheNextStart) {
    for (const QString variant : {"plain", "question"}) {
        SCOPED_TRACE(variant.toStdString());
        const QString ready = m_files + "/ready-" + variant;
        QProcessEnvironment extra = WithFile(ready);
        extra.insert("ORVEX_CASE_VARIANT", variant);
        QProcess process;
        StartCase(process, "UnsavedPageAtTheSignal", extra);
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(ready) && clock.elapsed() < 60000 && process.state() != QProcess::NotRunning)
            process.waitForFinished(50);
        ASSERT_TRUE(QFile::exists(ready)) << process.readAll().constData();
        ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
        clock.restart();
        FinishCase(process, "UnsavedPageAtTheSignal", 10000);
        EXPECT_LT(clock.elapsed(), 4000);

        const QString kept = m_data + "/Recovery/Orvex.SQLite.pages";
        const QString keptText = QString::fromUtf8(testsupport::ReadBytes(kept));
        EXPECT_TRUE(keptText.contains("<Name>Kept " + variant + "</Name>")) << keptText.toStdString();
        EXPECT_TRUE(keptText.contains(kStoredNote) && keptText.contains(kUnsavedNote))
            << keptText.toStdString();
        const QString database = m_data + "/DB/Orvex.vxb";
        const QString query = "SELECT Params FROM Tbl_TabTempl WHERE Name='Kept " + variant + "';";
        const QString stored = Sqlite3(database, query);
        EXPECT_TRUE(stored.contains(kStoredNote)) << stored.toStdString();
        EXPECT_FALSE(stored.contains(kUnsavedNote));
        EXPECT_TRUE(Log().contains("Unsaved pages of Orvex kept in " + kept)) << Log().toStdString();

        RunCase("KeptPageOfferedAtTheNextStart");
        EXPECT_FALSE(QFile::exists(kept));
        EXPECT_EQ(Sqlite3(database, query), stored);
    }
}

// SIGTERM while the window's write waits for another process's write lock on the database, longer
// than the end's bound: the bound ends the program, the unsaved page kept all the same, and the
// next start offers it.
TEST_F(StartupDatabaseTest, SignalWhileTheWindowWaitsStillKeepsTheUnsavedPage) {
    const QString ready = m_files + "/ready-waiting";
    QProcessEnvironment extra = WithFile(ready);
    extra.insert("ORVEX_CASE_VARIANT", "waiting");
    QProcess process;
    StartCase(process, "UnsavedPageAtTheSignal", extra);
    const auto waitForFile = [&](const QString& file) {
        return WaitWhileRunning(process, [&file] { return QFile::exists(file); });
    };
    ASSERT_TRUE(waitForFile(ready)) << process.readAll().constData();
    const QString database = m_data + "/DB/Orvex.vxb";
    QProcess locker;
    locker.start("sqlite3", {database});
    ASSERT_TRUE(locker.waitForStarted(5000));
    // Nothing is printed unless the lock is held.
    locker.write(".bail on\n.timeout 10000\nBEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(locker.waitForReadyRead(10000));
    ASSERT_TRUE(locker.readAll().contains("locked"));
    ASSERT_TRUE(testsupport::WriteBytes(ready + "-locked", "locked"));
    ASSERT_TRUE(waitForFile(ready + "-writing")) << process.readAll().constData();
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
    const std::optional<qint64> took = TimeTheEnd(process, 20000);
    locker.closeWriteChannel();
    locker.waitForFinished(10000);
    const QByteArray output = process.readAll();
    ASSERT_TRUE(took) << output.constData();
    EXPECT_LT(*took, 12000) << output.constData();

    ExpectPageKept("waiting", output);
    RunCase("KeptPageOfferedAtTheNextStart");
    EXPECT_FALSE(QFile::exists(m_data + "/Recovery/Orvex.SQLite.pages"));
}

// SIGTERM while the GUI thread waits inside work that must finish: the bound waits for it beyond
// its own bound, but a second SIGTERM ends that wait, and the program ends at once with the
// unsaved page kept from the last copy of it.
TEST_F(StartupDatabaseTest, SecondSignalEndsTheWaitForWorkThatMustFinish) {
    const QString ready = m_files + "/ready-section";
    QProcessEnvironment extra = WithFile(ready);
    extra.insert("ORVEX_CASE_VARIANT", "section");
    QProcess process;
    StartCase(process, "UnsavedPageAtTheSignal", extra);
    ASSERT_TRUE(WaitWhileRunning(process, [&] { return QFile::exists(ready); }))
        << process.readAll().constData();
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
    ASSERT_TRUE(
        WaitWhileRunning(process, [&] { return Log().contains("it ends once what it must keep is kept"); }))
        << Log().toStdString() << process.readAll().constData();
    ASSERT_EQ(process.state(), QProcess::Running);
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
    const std::optional<qint64> took = TimeTheEnd(process, 30000);
    const QByteArray output = process.readAll();
    ASSERT_TRUE(took) << output.constData();
    EXPECT_LT(*took, 5000) << output.constData();
    const QString log = Log();
    EXPECT_TRUE(log.contains("A second termination signal ended the wait for what Orvex must keep"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("What Orvex must keep was not kept")) << log.toStdString();

    ExpectPageKept("section", output);
    RunCase("KeptPageOfferedAtTheNextStart");
    EXPECT_FALSE(QFile::exists(m_data + "/Recovery/Orvex.SQLite.pages"));
}

// Two SIGTERMs while the GUI thread is busy, as a logout may send them: the program ends at once,
// and what its frame's end would have saved (a setting changed in memory, the view mode of the
// next start) is in the settings file beside the kept page.
TEST_F(StartupDatabaseTest, SecondSignalKeepsTheSettingsTheFramesEndSaves) {
    EndByTwoSignals(false);
}

// The same with the settings file locked by another process: the save gives up at its bound, and
// the end still comes at once with the page kept.
TEST_F(StartupDatabaseTest, SecondSignalEndsAtOnceWhileAnotherProcessLocksTheSettings) {
    EndByTwoSignals(true);
}

// Two programs on one data folder end at one SIGTERM each with a page of one database: the
// recovery file keeps both pages. The first is held just before it replaces the file until the
// second has had its signal, so that both replace it at once.
TEST_F(StartupDatabaseTest, TwoProgramsEndingAtOnceBothKeepTheirPages) {
    WriteCfg("[Other_v2]\r\nInfoDlgOnStartup=0\r\nOneInstance=0\r\n");
    const QString gate = m_files + "/gate";
    ASSERT_TRUE(QDir().mkpath(gate));
    QProcess programs[2];
    const QString variants[2] = {"one", "two"};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment extra = WithFile(m_files + "/ready-" + variants[i]);
        extra.insert("ORVEX_CASE_VARIANT", variants[i]);
        extra.insert("ORVEX_CASE_RENAME_GATE", gate);
        StartCase(programs[i], "UnsavedPageOfOneOfTwoPrograms", extra);
    }
    QElapsedTimer clock;
    clock.start();
    const auto waitFor = [&](const QString& file, int ms) {
        clock.restart();
        while (!QFile::exists(file) && clock.elapsed() < ms)
            QThread::msleep(10);
        return QFile::exists(file);
    };
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(waitFor(m_files + "/ready-" + variants[i], 60000))
            << programs[i].readAll().constData() << "\nlog:\n" << Log().toStdString();
    ASSERT_EQ(::kill(pid_t(programs[0].processId()), SIGTERM), 0);
    ASSERT_TRUE(waitFor(gate + "/paused-" + QString::number(programs[0].processId()), 10000));
    ASSERT_EQ(::kill(pid_t(programs[1].processId()), SIGTERM), 0);
    // The second either reaches its own replacement too or waits for the first to end its own.
    waitFor(gate + "/paused-" + QString::number(programs[1].processId()), 500);
    ASSERT_TRUE(testsupport::WriteBytes(gate + "/go", "go"));
    for (int i = 0; i < 2; ++i)
        FinishCase(programs[i], "UnsavedPageOfOneOfTwoPrograms", 10000);

    const QString keptText =
        QString::fromUtf8(testsupport::ReadBytes(m_data + "/Recovery/Orvex.SQLite.pages"));
    for (const QString& variant : variants)
        EXPECT_TRUE(keptText.contains("<Name>Kept " + variant + "</Name>")) << keptText.toStdString();
}

// Preview, the opened branches and the selection, from one start to the next.
TEST_F(StartupDatabaseTest, ViewIsKeptForTheNextStart) {
    RunCase("ViewLeftAtClose");
    EXPECT_EQ(platform::GetPrivateProfileString("Other_v2", "PevTypeOnStartup", {}, m_data + "/cfg.ini"),
              QStringLiteral("1"));
    RunCase("ViewFoundAtStart");
}

} // namespace
