// The assistant's web window on a test page served over plain http on loopback: the page
// writes the parameters it received into its title. Also the fallback to the desktop's
// browser, the debug dump, and the machines' data.
#include "AdvisorDlgSupport.h"
#include "ChatService.h"

#include "advisor/web/AssistantWindow.h"
#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrMenu.h"
#include "core/texts/StrPellan.h"
#include "platform/PrivateProfile.h"
#include "settings/AiSettings.h"
#include "settings/UserGlobalSettings.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedCfgIni.h"
#include "support/ScopedProgramFolder.h"
#include "support/XvfbServer.h"
#include "tests/app/OffscreenScreen.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <sys/stat.h>

namespace advisortest {
namespace {

// Stands in for the assistant's real page and reports through its title what the window handed to
// it. With no parameters the title becomes the text null, so a title that opens with a brace
// proves that an object arrived; PageParams waits for exactly that. The fixture serves this page
// under the English and the Czech path, and one test swaps in a page that reports keys instead.
const QString kPage = QStringLiteral(
    "<html><head><script>document.title = JSON.stringify(window.AppParams || null);</script></head>"
    "<body style='background:#fff'><h1>Assistant test page</h1></body></html>");

// Serves the page on loopback and points the global settings at it, so the windows under test open
// with the address from AiUrlPro as they do in the program. Since those settings are shared by the
// whole process, TearDown has to undo what SetUp and the tests changed in them.
class AssistantWindowTest : public AdvisorDlgTest {
    // ai.ini of this test alone, not beside the test program where other tests look for it.
    const testsupport::ScopedProgramFolder programFolder;

protected:
    void SetUp() override {
        AdvisorDlgTest::SetUp();
        // A failed ASSERT in SetUp also keeps the test body from running, so no test waits for a
        // page that nobody serves.
        ASSERT_TRUE(page.Started());
        const QJsonObject reply{{"status", 200}, {"body", kPage}, {"type", "text/html"}};
        page.Script({{"/ai/", QJsonArray{reply}}, {"/ai/cs/", QJsonArray{reply}}});
        g_UserGlobalSettings.AiUrlPro = page.Url(QStringLiteral("/ai/"));
        g_UserGlobalSettings.Language = TextPair{QStringLiteral("English"), QStringLiteral("eng.lng")};
    }
    void TearDown() override {
        // An assistant window closed inside a dialog's loop is deleted later, by a loop that may
        // never run again: its page must go before the web profile does at the program's end.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<CWebView2Child*>(w))
                window->close();
        // Deferred deletes are normally carried out by an event loop, and none is running here.
        // Sending them by hand destroys the closed windows now, before the base class takes down
        // what it set up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_UserGlobalSettings.AiUrlPro.clear();
        g_UserGlobalSettings.Language = TextPair{QStringLiteral("English"), QStringLiteral("eng.lng")};
        AdvisorDlgTest::TearDown();
    }
    // The parameters the page received, once its own script has run.
    // The title holds them once the page's script ran; a long text is read back in full.
    static QJsonObject PageParams(CWebView2Child* window) {
        QWebEngineView* view = window->View();
        // An empty object is the answer for a window without a view, for a page that never loaded
        // and for one that got null, so callers check for emptiness or for a value they expect.
        if (!view || !QTest::qWaitFor([view] { return view->title().startsWith(u'{'); }, 60000))
            return {};
        QString full;
        bool done = false;
        // The script's result comes back later through the callback, so the function has to keep
        // events running until done is set.
        view->page()->runJavaScript(QStringLiteral("JSON.stringify(window.AppParams)"),
                                    [&](const QVariant& v) {
                                        full = v.toString();
                                        done = true;
                                    });
        if (!QTest::qWaitFor([&done] { return done; }, 30000))
            return {};
        return QJsonDocument::fromJson(full.toUtf8()).object();
    }
    // The assistant window that AI Chat opened, once it shows; null after the wait.
    static CWebView2Child* WaitForAssistantWindow() {
        // The loop assigns this for each widget it looks at, so after a timeout it may still point
        // to a hidden assistant window. That is why the return goes by shown and not by the
        // pointer.
        CWebView2Child* window = nullptr;
        const bool shown = QTest::qWaitFor(
            [&window] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if ((window = dynamic_cast<CWebView2Child*>(w)) && w->isVisible())
                        return true;
                return false;
            },
            10000);
        return shown ? window : nullptr;
    }
    // Writes ai.ini anew with the given context level: 0 makes the advisor hand over empty texts,
    // 1 the report and the machines' data. The reset belongs after the write, so that what is read
    // next comes from the new file. The ASSERT leaves this helper alone, not the calling test.
    static void SetContext(int level) {
        ASSERT_TRUE(
            testsupport::WriteBytes(GetAiIniPath(), QByteArray("[ai]\r\nenabled=1\r\nuserchangecontext=0\r\n"
                                                               "context=") +
                                                        QByteArray::number(level) + "\r\n"));
        ResetAiEnabledKept();
    }
    ChatService page{false};
};

TEST_F(AssistantWindowTest, PageReceivesTheParametersUnchanged) {
    AssistantParams p = MakeAssistantParams(QStringLiteral("orvex_help"));
    AddQuestion(p, QStringLiteral("Pellan PRO"));
    // The text holds what is special inside a JavaScript template literal: the backtick, the
    // backslash and a dollar sign followed by a brace. The dollar before y is followed by no brace
    // and therefore needs no escape.
    AddAdvisorData(p, QStringLiteral("a `quoted` \\path\\ and ${x} and $y {z}"));
    AddUser(p);
    AddUserAllowedData(p, false);
    CWebView2Child* window = OpenAssistantWindow(QStringLiteral("T"), g_UserGlobalSettings.AiUrlPro, p);
    const QJsonObject got = PageParams(window);
    ASSERT_FALSE(got.isEmpty());
    // QJsonObject returns its keys sorted, so this proves which members came but not their order;
    // the check on Script covers the order.
    EXPECT_EQ(got.keys(), QStringList({"advisor_data", "launch_surface", "pellan_version", "question", "user",
                                       "user_allowed_data"}));
    EXPECT_EQ(got["advisor_data"].toString(), QStringLiteral("a `quoted` \\path\\ and ${x} and $y {z}"));
    EXPECT_EQ(got["pellan_version"].toString(), QStringLiteral("1.1"));
    // The user member is itself JSON held in a string, hence the second parse.
    const QJsonObject user = QJsonDocument::fromJson(got["user"].toString().toUtf8()).object();
    EXPECT_EQ(user.keys(), QStringList({"name", "pc"}));
    // The members in the order they were added.
    EXPECT_TRUE(window->Script().startsWith(
        QStringLiteral("window.AppParams = {pellan_version: `1.1`, "
                       "launch_surface: `orvex_help`, question: `Pellan PRO`, "
                       "advisor_data: `a \\`quoted\\` \\\\path\\\\ and \\${x} and $y {z}`")));
    QTest::qWait(300);
    // Saving an image does not create missing folders.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    window->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/assistant-window.png"));
    window->close();
}

TEST_F(AssistantWindowTest, LanguageFolderFollowsTheLanguageFile) {
    for (bool czech : {false, true}) {
        SCOPED_TRACE(czech ? "cz.lng" : "eng.lng");
        g_UserGlobalSettings.Language.second = czech ? QStringLiteral("cz.lng") : QStringLiteral("eng.lng");
        // The server's list grows over both passes, so the second pass must start behind the
        // requests of the first or it would find the English path again.
        const size_t before = page.Requests().size();
        CWebView2Child* window = OpenPellanHelp();
        EXPECT_EQ(window->windowTitle(), g_strMenu.Pellan);
        // Besides fetching the values, this waits until the page's script has run, so the page's
        // request is on the server's list before it is read below.
        const QJsonObject got = PageParams(window);
        EXPECT_EQ(got["launch_surface"].toString(), QStringLiteral("orvex_help"));
        EXPECT_EQ(got["question"].toString(), QStringLiteral("Pellan PRO"));
        EXPECT_EQ(got["user_allowed_data"].toString(), QStringLiteral("false"));
        // The page itself; the engine may also ask for an icon.
        QStringList paths;
        const std::vector<SeenRequest> seen = page.Requests();
        for (size_t i = before; i < seen.size(); ++i)
            if (seen[i].path != QStringLiteral("/favicon.ico"))
                paths << seen[i].path;
        // Taking the front of an empty list is undefined, so the test has to stop here if nothing
        // was requested.
        ASSERT_FALSE(paths.isEmpty());
        EXPECT_EQ(paths.front(), czech ? QStringLiteral("/ai/cs/") : QStringLiteral("/ai/"));
        window->close();
    }
}

TEST_F(AssistantWindowTest, AdvisorChatHandsOverTheReportAndTheMachines) {
    CBranch* machine = AddMachine(QStringLiteral("Fan"));
    ReadyPoint(machine, QStringLiteral("P1"));
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        // The level is written before the dialog exists, so the dialog cannot have read the one
        // from the previous pass.
        SetContext(level);
        // The dialog is built anew for each level. What the page and the report contained is
        // copied to the locals below, because the checks run after the dialog has closed.
        CAdvisorDlg dlg(m_Db.get(), {machine}, {}, &host.window);
        QJsonObject got;
        QString report;
        bool typed = false;
        RunDialog(dlg, [&](CAdvisorDlg* d) {
            // The button's text turning into Close marks the end of the run; reading the report
            // earlier could give an unfinished text that differs from what the chat receives.
            ASSERT_TRUE(QTest::qWaitFor([d] { return Button(d, kAdvisorClose)->text() == g_strPellan.Close; },
                                        60000));
            report = d->GetReportText();
            QTest::mouseClick(Button(d, CAdvisorDlg::IDC_CHAT), Qt::LeftButton);
            CWebView2Child* window = WaitForAssistantWindow();
            ASSERT_NE(window, nullptr);
            got = PageParams(window);
            // The assistant takes keys while the advisor stays open.
            EXPECT_TRUE(d->isVisible());
            window->activateWindow();
            window->View()->setFocus();
            // No key is sent in this test: the flag records that neither the window nor its view
            // is disabled by the open dialog. The next test sends real keys.
            typed = window->View()->isEnabled() && window->isEnabled();
            window->close();
            d->reject();
        });
        EXPECT_TRUE(typed);
        EXPECT_EQ(got["launch_surface"].toString(), QStringLiteral("orvex_advisor_report_ai_chat"));
        QStringList keys;
        for (const QString& k : got.keys())
            keys << k;
        // A missing member reads as an empty string, which would satisfy the level 0 checks below,
        // so the presence of both keys is tested by itself.
        EXPECT_TRUE(keys.contains(QStringLiteral("advisor_data")) && keys.contains(QStringLiteral("data")));
        if (level == 0) {
            EXPECT_EQ(got["advisor_data"].toString(), QString());
            EXPECT_EQ(got["data"].toString(), QString());
            EXPECT_EQ(got["user_allowed_data"].toString(), QStringLiteral("false"));
        } else {
            // The report travels on one line, each line end turned into a semicolon: "a\r\nb"
            // arrives as "a;b".
            EXPECT_EQ(got["advisor_data"].toString(),
                      QString(report).replace(QStringLiteral("\r\n"), QStringLiteral(";")));
            // The data member is JSON text again, with one member for each machine under the
            // machine's name.
            const QJsonObject data = QJsonDocument::fromJson(got["data"].toString().toUtf8()).object();
            EXPECT_EQ(data.keys(), QStringList({"Fan"}));
            EXPECT_EQ(got["user_allowed_data"].toString(), QStringLiteral("true"));
        }
    }
    ResetAiEnabledKept();
}

// The advisor is modal over its owner alone: a key sent through the window system reaches the
// assistant's page while the advisor is open, and the owner's field only after it closed.
TEST_F(AssistantWindowTest, KeysReachTheAssistantWhileTheAdvisorBlocksItsOwner) {
    // The title walks through the stages that the test waits for: ready once the field has the
    // focus, clicked on a mouse press, then typed: and the field's content after each input.
    // Without margins the 200 x 40 field covers the page's top left corner, where the test clicks.
    const QString keyPage = QStringLiteral(
        "<html><body style='margin:0'><input id='q' style='width:200px;height:40px' oninput=\"document.title "
        "= 'typed:' + this.value\">"
        "<script>document.addEventListener('mousedown', () => { document.title = 'clicked'; });</script>"
        "<script>document.getElementById('q').focus(); document.title = 'ready';</script></body></html>");
    // Replaces the reply set in SetUp and has to come before the chat button is pressed, as the
    // window loads the address when it opens.
    page.Script(
        {{"/ai/", QJsonArray{QJsonObject{{"status", 200}, {"body", keyPage}, {"type", "text/html"}}}}});
    SetContext(0);
    auto* ownerField = new QLineEdit(&host.window);
    ownerField->show();
    ownerField->setFocus();
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));

    CAdvisorDlg dlg(m_Db.get(), {AddMachine(QStringLiteral("Empty"))}, {}, &host.window);
    QString typed;
    RunDialog(dlg, [&](CAdvisorDlg* d) {
        // Declared ahead of the guard, which holds it by reference: the guard closes whichever
        // window was found by the time the lambda is left, also when an ASSERT leaves it early.
        CWebView2Child* window = nullptr;
        // Whatever the checks find, both windows close, so that the run ends.
        const auto closeAll = qScopeGuard([&] {
            if (window)
                window->close();
            d->reject();
        });
        ASSERT_TRUE(WaitCloseEnabled(d));
        QTest::mouseClick(Button(d, CAdvisorDlg::IDC_CHAT), Qt::LeftButton);
        window = WaitForAssistantWindow();
        ASSERT_NE(window, nullptr);
        QWebEngineView* view = window->View();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->title() == QStringLiteral("ready"); }, 60000));
        QApplication::setActiveWindow(window);
        view->setFocus();
        // The web view passes its keyboard and mouse input to an inner widget, its focus proxy. It
        // may not exist yet, so the test waits for both the widget and its focus.
        ASSERT_TRUE(
            QTest::qWaitFor([view] { return view->focusProxy() && view->focusProxy()->hasFocus(); }, 10000));
        // The user's click into the field gives the page the keyboard.
        // The engine drops input until its first frame is up: the click is repeated until the
        // page saw one.
        bool clicked = false;
        // Sixty tries of up to one second each allow the engine about a minute. Repeated clicks do
        // no harm, since each one just sets the same title.
        for (int i = 0; i < 60 && !clicked; ++i) {
            QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(15, 15));
            clicked = QTest::qWaitFor([view] { return view->title() == QStringLiteral("clicked"); }, 1000);
        }
        ASSERT_TRUE(clicked);
        // Through the window system, which drops input to windows that a modal dialog blocks.
        QTest::keyClick(window->windowHandle(), Qt::Key_K);
        QTest::keyClick(window->windowHandle(), Qt::Key_7);
        (void)QTest::qWaitFor([view] { return view->title() == QStringLiteral("typed:k7"); }, 30000);
        // The result of the wait is dropped on purpose: after a timeout the comparison below then
        // shows the title that was really there.
        typed = view->title();
        // The owner stays blocked meanwhile.
        QTest::keyClick(host.window.windowHandle(), Qt::Key_X);
        EXPECT_TRUE(d->isVisible());
    });
    EXPECT_EQ(typed, QStringLiteral("typed:k7"));
    EXPECT_EQ(ownerField->text(), QString());
    // The same key reaches the owner once the advisor has gone.
    host.window.activateWindow();
    // The chat window and the dialog had the focus in between, so the field must get it back
    // before the key is sent.
    ownerField->setFocus();
    QTest::keyClick(host.window.windowHandle(), Qt::Key_X);
    // Exactly one x: a key held back during the dialog and delivered late would make it two.
    EXPECT_EQ(ownerField->text(), QStringLiteral("x"));
    // The field is a child of the fixture's window and would otherwise stay there until that
    // window goes.
    delete ownerField;
    ResetAiEnabledKept();
}

TEST_F(AssistantWindowTest, ItemDataCarriesTheMappedRecordsOfASingleMachine) {
    CBranch* a = AddMachine(QStringLiteral("A"));
    CBranch* p = AddPoint(a, QStringLiteral("P1"));
    CDataCellSpec* v = Vel(p);
    // Two records are stored and the map names the first, so the tree built from the map can be
    // told from the one built without it.
    const int32_t first = Store(v, At(8), Lines(4, 1));
    Store(v, At(9), Lines(4, 2));
    CBranch* b = AddMachine(QStringLiteral("B"));
    std::map<const CDataCell*, int32_t> records{{v, first}};
    const Json::Value one = BuildItemAiData(m_Db.get(), a, true, records);
    EXPECT_EQ(one["tree_item_type"].asString(), "root");
    EXPECT_EQ(one["database"].asString(), m_Db->GetName().toStdString());
    EXPECT_FALSE(one["created_at"].asString().empty());
    ASSERT_EQ(one["tree"].size(), 1u);
    // The same map with the flag off has to give another tree; if the mapped record were ignored,
    // both would be equal.
    const Json::Value none = BuildItemAiData(m_Db.get(), a, false, records);
    EXPECT_NE(one["tree"], none["tree"]);
    const QString both = BuildMachinesAiData(m_Db.get(), {a, b}, false, {});
    const QJsonObject all = QJsonDocument::fromJson(both.toUtf8()).object();
    EXPECT_EQ(all.keys(), QStringList({"A", "B"}));
    QString noneText;
    // The two results come from different JSON libraries. Writing one out as text and parsing it
    // with Qt makes them comparable, whatever the spacing or the order of members. The match also
    // shows that with the flag off the map makes no difference to A's tree.
    ASSERT_TRUE(JsonValueToText(none["tree"], noneText, false));
    EXPECT_EQ(QJsonDocument(all["A"].toObject()["tree"].toArray()),
              QJsonDocument::fromJson(noneText.toUtf8()));
}

TEST_F(AssistantWindowTest, FallbackOpensTheBrowserAndSaysNotSupported) {
    // Takes the place of the desktop's launcher, so the call is recorded and no browser starts.
    testsupport::RecordingShellLauncher launcher;
    CWebView2Child::ForceFallbackForTest() = true;
    CWebView2Child* window = OpenAssistantWindow(QStringLiteral("T"), page.Url(QStringLiteral("/ai/")), {});
    // The switch is shared by all windows of the process. It is put back right after the opening
    // and before the first check, so a failed ASSERT cannot leave it on for later tests.
    CWebView2Child::ForceFallbackForTest() = false;
    EXPECT_TRUE(window->HasFailed());
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(launcher.calls[0].arguments, QStringList{page.Url(QStringLiteral("/ai/"))});
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(200, 200, 200));
    // Counts dark pixels in a box of 121 x 21 around the middle, where the message is drawn. The
    // bare background has a grey value of 200 and counts as nothing, so more than 20 pixels below
    // 150 mean that text is there.
    int dark = 0;
    const int cx = shot.width() / 2, cy = shot.height() / 2;
    for (int y = cy - 10; y <= cy + 10; ++y)
        for (int x = cx - 60; x <= cx + 60; ++x)
            dark += qGray(shot.pixel(x, y)) < 150 ? 1 : 0;
    EXPECT_GT(dark, 20);
    window->close();
}

TEST_F(AssistantWindowTest, WithoutTheServiceTheWindowSaysSoAndFitsTheScreen) {
    // A loopback port that nobody listens on stands for a machine without a network.
    QTcpServer closed;
    // Without a port given, the system picks a free one. Closing the server after the address is
    // built leaves a port that refuses the connection.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/ai/").arg(closed.serverPort());
    closed.close();
    CWebView2Child* window = OpenAssistantWindow(QStringLiteral("T"), url, {});
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->IsUnreachable(); }, 60000));
    // Unreachable and failed are separate states: here the engine works and just the page cannot
    // be had, so the view exists but stays hidden behind the window's own message.
    EXPECT_FALSE(window->HasFailed());
    ASSERT_NE(window->View(), nullptr);
    EXPECT_FALSE(window->View()->isVisible()) << "the engine's own error page shows";
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry())) << "a 1000 x 720 window off a smaller screen";
    QTest::qWait(100);
    const QImage shot = window->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    shot.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/assistant-window-unreachable.png"));
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(200, 200, 200));
    int dark = 0;
    // The band is 41 rows high and runs across the width except for 20 pixels at each side, which
    // leaves the window's edges out of the count.
    const int cy = shot.height() / 2;
    for (int y = cy - 20; y <= cy + 20; ++y)
        for (int x = 20; x < shot.width() - 20; ++x)
            dark += qGray(shot.pixel(x, y)) < 150 ? 1 : 0;
    EXPECT_GT(dark, 100) << "no message drawn";
    window->close();
}

TEST_F(AssistantWindowTest, DebugDumpIsAPrivateFileOpenedInTheEditor) {
    const testsupport::ScopedCfgIni keptCfg;
    // This entry switches on the debug mode that writes the dump; the check after it confirms that
    // the settings see the value before the window is opened.
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Other_v2"), QStringLiteral("AdvisorDBG"),
                                                    QStringLiteral("1"), GetCfgIniPath()));
    ASSERT_TRUE(g_UserGlobalSettings.IsAdvisorDebug());
    testsupport::RecordingShellLauncher launcher;
    AssistantParams p = MakeAssistantParams(QStringLiteral("orvex_help"));
    AddQuestion(p, QStringLiteral("Pellan PRO"));
    CWebView2Child::ForceFallbackForTest() = true;
    CWebView2Child* window = OpenAssistantWindow(QStringLiteral("T"), QStringLiteral("https://x/"), p);
    CWebView2Child::ForceFallbackForTest() = false;
    window->close();
    // The dump opened in the editor, then the address in the browser.
    ASSERT_EQ(launcher.calls.size(), 2u);
    // value(0) gives an empty string when the call had no arguments, so the checks below fail in
    // an orderly way instead of reading past the list.
    const QString path = launcher.calls[0].arguments.value(0);
    EXPECT_TRUE(path.startsWith(QDir(GetSystemTempPath()).filePath(QStringLiteral("dotaz_"))));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".txt")));
    const QByteArray bytes = testsupport::ReadBytes(path);
    ASSERT_GE(bytes.size(), 2);
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    // Skips the mark and halves the byte count, as each unit takes two bytes: "Url" alone would be
    // 2 + 6 bytes and give (8 - 2) / 2 = 3 units.
    const QString back =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // The address comes first, then the parameters in the order they were added, with a line of
    // ten equals signs between entries and none after the last.
    EXPECT_EQ(back, QStringLiteral("Url:https://x/\r\n==========\r\npellan_version:1.1\r\n==========\r\n"
                                   "launch_surface:orvex_help\r\n==========\r\nquestion:Pellan PRO\r\n"));
    struct stat st {};
    // lstat looks at the entry itself where stat would follow a link; the check on the planted
    // name further down depends on that. The mask 0777 strips the file type and leaves the
    // permissions, here read and write for the owner alone.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile::remove(path);

    // A link planted at the name is replaced, never followed.
    const QString victim = m_Dir.filePath(QStringLiteral("victim.txt"));
    const QString planted = m_Dir.filePath(QStringLiteral("dotaz_planted.txt"));
    ASSERT_TRUE(testsupport::WriteBytes(victim, "keep"));
    ASSERT_TRUE(QFile::link(victim, planted));
    // Writing through the link would have changed victim.txt. The target must keep its text, and
    // the name must now belong to a regular file with the same narrow permissions.
    EXPECT_TRUE(WriteAssistantDump(planted, QStringLiteral("secret")));
    EXPECT_EQ(testsupport::ReadBytes(victim), QByteArray("keep"));
    ASSERT_EQ(::lstat(QFile::encodeName(planted).constData(), &st), 0);
    EXPECT_FALSE(S_ISLNK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The window on a screen larger than it, as the program runs it: placed by the program in the
// middle of the work area, not left to a window manager that may put its bottom below the
// screen. Run as a child of this program on a 1600 x 1000 offscreen screen.
TEST(AssistantWindowPlacement, TheWindowOpensCentredInTheWorkArea) {
    // The test runs in two roles. The parent starts this program again with the variable set, and
    // the child, finding it, does the actual checks and returns before it could start another
    // child.
    if (qEnvironmentVariableIsSet("ORVEX_TEST_ASSISTANT_PLACEMENT_CHILD")) {
        testsupport::RecordingShellLauncher launcher;
        CWebView2Child::ForceFallbackForTest() = true;
        CWebView2Child* window = OpenAssistantWindow(QStringLiteral("T"), QStringLiteral("https://x/"), {});
        CWebView2Child::ForceFallbackForTest() = false;
        const QRect area = window->screen()->availableGeometry();
        // The position checks mean something just on the larger screen, so the child stops if it
        // got another size.
        ASSERT_EQ(area.size(), QSize(1600, 1000));
        // Qt sets this attribute when a window is moved explicitly, which tells a position chosen
        // by the program from one that merely happens to fit.
        EXPECT_TRUE(window->testAttribute(Qt::WA_Moved)) << "the position was left to the window manager";
        EXPECT_TRUE(area.contains(window->frameGeometry()));
        EXPECT_EQ(window->size(), QSize(1000, 720));
        // The comparison is exact and uses the frame, not the content: for an area starting at 0,0
        // QRect gives (799, 499) as the centre of 1600 x 1000.
        EXPECT_EQ(window->frameGeometry().center(), area.center());
        window->close();
        return;
    }
    apptest::RunTestOnScreen(QStringLiteral("AssistantWindowPlacement.*"), {1600, 1000},
                             "ORVEX_TEST_ASSISTANT_PLACEMENT_CHILD");
}

// The window on a screen lower than it under a real window manager (Xvfb 1024 x 700 with
// openbox): once framed, its whole frame, the title bar included, lies on the screen. Run as a
// child of this program on the server.
TEST(AssistantWindowOnX, OnALowScreenTheTitleBarStaysOnTheScreen) {
    if (qEnvironmentVariableIsSet("ORVEX_TEST_ASSISTANT_LOW_SCREEN_CHILD")) {
        testsupport::RecordingShellLauncher launcher;
        CWebView2Child::ForceFallbackForTest() = true;
        CWebView2Child* window = OpenAssistantWindow(QStringLiteral("T"), QStringLiteral("https://x/"), {});
        CWebView2Child::ForceFallbackForTest() = false;
        // The frame is added by the window manager some time after the window shows, and its close
        // box is the sign that it is there. Geometry read earlier would lack the title bar.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !testsupport::CloseBoxOf(window).isNull(); }, 10000));
        // The manager's own moves after the framing have come by then.
        QTest::qWait(700);
        const QRect area = window->screen()->availableGeometry();
        // Asked of the native window, whose frame geometry includes the borders the manager added.
        // At 720 the usual height alone exceeds the screen's 700 rows, so the window has to be
        // made smaller to pass.
        const QRect frame = window->windowHandle()->frameGeometry();
        std::printf("frame %d %d %d %d area %d %d %d %d\n", frame.x(), frame.y(), frame.width(),
                    frame.height(), area.x(), area.y(), area.width(), area.height());
        EXPECT_GE(frame.top(), area.top());
        EXPECT_TRUE(area.contains(frame));
        const QString picture = qEnvironmentVariable("ORVEX_TEST_PICTURE");
        // Grabs the whole screen, because a picture of the widget alone would not show the
        // manager's frame.
        window->screen()->grabWindow(0).save(picture);
        window->close();
        return;
    }
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    testsupport::XvfbServer xvfb;
    QString why;
    // An empty result means that the server or the manager did not start; the reason is then in
    // why.
    ASSERT_FALSE(xvfb.StartWithWindowManager(QStringLiteral("1024x700x24"), xdotool, &why).isEmpty())
        << why.toStdString();
    QProcessEnvironment env = xvfb.ChildEnvironment();
    env.insert(QStringLiteral("ORVEX_TEST_ON_X"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVEX_TEST_ASSISTANT_LOW_SCREEN_CHILD"), QStringLiteral("1"));
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    env.insert(QStringLiteral("ORVEX_TEST_PICTURE"),
               QStringLiteral(ORVEX_ARTEFACT_DIR "/advisor-assistant-1024x700.png"));
    QProcess child;
    child.setProcessEnvironment(env);
    // Puts both output streams into one, so a failure in the parent shows the child's messages and
    // the printed geometry together.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AssistantWindowOnX.OnALowScreen*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    // An exit code of 0 is not enough: a child that skipped the test would return it too. The
    // summary line proves that one test ran and passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

} // namespace
} // namespace advisortest
