// The database window's commands of the assistant on a copy of the sample plant, driven through
// the window's command table: the refusal of a selection that is not all machines, the chat's
// launch parameters with and without shared data, the machine generation dialog, the chat
// dialog, the advisor's start and the properties the advisor asks the window for.
#include "BoxAnswerer.h"
#include "DbCommandTestSupport.h"
#include "SamplePlantWindow.h"

#include "advisor/DateEditDlg.h"
#include "advisor/chat/ChatBotDlg.h"
#include "advisor/web/AssistantWindow.h"
#include "app/dbwindow/PellanCreateTreeDlg.h"
#include "app/tree/DBTree.h"
#include "dialogs/tree/TreeDlg.h"
#include "settings/AiSettings.h"
#include "settings/UserGlobalSettings.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedProgramFolder.h"
#include "support/WaitFor.h"

#include <json/json.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using modaltest::BoxAnswerer;
using modaltest::Item;
using modaltest::WhenModal;

// These paths name tree items from below the root downwards. The point lies under Pump P1, so a
// selection of both mixes a machine with a part of the same machine.
const QStringList kDbAdvisorCmdsP1{"Pump station", "Pump P1"};
const QStringList kDbAdvisorCmdsP1Point{"Pump station", "Pump P1", "Motor NDE H"};
const QStringList kC1{"Air handling", "Compressor C1"};

// Fixture for commands that depend on process-wide state: the user settings, the kept answer on
// whether the assistant is on, and the forced fallback of the chat window. Each test starts with
// the assistant on and sharing off, and TearDown puts the state back. A typical test finds items
// with At, marks them with Select and starts a command by number with Run.
class DbAdvisorCmdsTest : public sampleplant::SamplePlantWindowTest {
protected:
    void BeforeWindow() override {
        // The copy has to be taken before the first change below, because TearDown writes it back
        // for the tests that follow.
        m_kept = g_UserGlobalSettings;
        // No chat service reached from a test.
        g_UserGlobalSettings.AiChatUrl.clear();
        UseAi(false);
    }
    // Chat windows are not modal, so one may still be open when a test body ends. They are closed
    // before the base class takes the plant window down.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<CWebView2Child*>(w))
                window->close();
        // The flag is static and RunChat leaves it set, so it would carry over into later tests
        // without this.
        CWebView2Child::ForceFallbackForTest() = false;
        SamplePlantWindowTest::TearDown();
        g_UserGlobalSettings = m_kept;
        ResetAiEnabledKept();
    }
    // The assistant on, its context level fixed by ai.ini.
    void UseAi(bool shared) {
        // A failed ASSERT in this helper leaves only the helper, not the test that called it. The
        // brackets around the conditional are needed, since + binds tighter than ?:.
        ASSERT_TRUE(
            testsupport::WriteBytes(GetAiIniPath(), QByteArray("[ai]\r\nenabled=1\r\nuserchangecontext=0\r\n"
                                                               "context=") +
                                                        (shared ? "1" : "0") + "\r\n"));
        // The enabled state is kept between queries, so it is dropped after each write of the file
        // to make the next query read the new content.
        ResetAiEnabledKept();
    }
    // Gives null when the path leads nowhere or the item found is not a database item. Callers
    // pass the result straight on, so a path must exist in the sample plant or have been built by
    // the test.
    I_DB_TreeItem* At(const QStringList& path) {
        return dynamic_cast<I_DB_TreeItem*>(sampleplant::FindByPath(m_tree->GetRootItem(), path));
    }
    void Select(const std::vector<I_DB_TreeItem*>& items) {
        m_tree->SelectItems(items);
        // Events queued by the selection are delivered here, so a command started next meets a
        // window that has caught up.
        QCoreApplication::processEvents();
    }
    // A disabled command fails the test but is still run, because EXPECT does not stop. The id is
    // printed, which tells the commands apart in the log. The result is the handler's own.
    bool Run(uint32_t id) {
        EXPECT_TRUE(m_frame.GetRouter().IsCommandEnabled(id)) << id;
        return m_child->RunCmdHandler(id, 0);
    }
    // The chat window the command opened, in the fallback that needs no web view.
    CWebView2Child* RunChat() {
        // Both the launcher and the fallback flag must be in place before the command runs. The
        // launcher lives until this function returns.
        testsupport::RecordingShellLauncher launcher;
        CWebView2Child::ForceFallbackForTest() = true;
        Run(34595);
        CWebView2Child* found = nullptr;
        // Hidden chat windows are skipped. With none visible the result is null, so callers assert
        // on it before use.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<CWebView2Child*>(w); window && window->isVisible())
                found = window;
        return found;
    }

    testsupport::ScopedProgramFolder m_program; // ai.ini of this test alone
    cUserGlobalSettings m_kept;
};

// Keeps the order of the parameters and any duplicates, so a comparison with a list checks order
// and number as well as names.
QStringList Keys(const AssistantParams& params) {
    QStringList keys;
    for (const auto& [key, value] : params)
        keys << key;
    return keys;
}

// Returns the first match. The marker for a missing key differs from an empty value, so a failure
// shows which of the two occurred.
QString DbAdvisorCmdsValue(const AssistantParams& params, const char* key) {
    for (const auto& [k, v] : params)
        if (k == QLatin1String(key))
            return v;
    return QStringLiteral("<none>");
}

// Runs four combinations: the advisor (34594) and the chat (34595), each on a machine together
// with its own point and on the station above the machines. One wrong item is enough to refuse the
// whole selection, even though the first one does contain a machine.
TEST_F(DbAdvisorCmdsTest, AdvisorAndChatRefuseASelectionThatIsNotAllMachines) {
    const std::vector<std::vector<QStringList>> selections = {{kDbAdvisorCmdsP1, kDbAdvisorCmdsP1Point}, {{"Pump station"}}};
    for (uint32_t id : {34594u, 34595u})
        for (const std::vector<QStringList>& paths : selections) {
            SCOPED_TRACE(id);
            SCOPED_TRACE(paths.back().join('/').toStdString());
            std::vector<I_DB_TreeItem*> items;
            for (const QStringList& path : paths)
                items.push_back(At(path));
            Select(items);
            // A modal box blocks inside Run until something answers it, so the answerer must exist
            // before the command starts.
            BoxAnswerer answerer;
            bool otherWindow = false;
            // A window other than a message box is closed at once so that Run can return, and the
            // flag makes its appearance a failure.
            answerer.onOther = [&otherWindow](QWidget* modal) {
                otherWindow = true;
                modal->close();
            };
            Run(id);
            ASSERT_EQ(answerer.boxes.size(), 1u);
            EXPECT_EQ(answerer.boxes[0].text, QStringLiteral("Select at least one machine"));
            EXPECT_EQ(answerer.boxes[0].caption, QStringLiteral("Error"));
            EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::NoIcon);
            EXPECT_FALSE(otherWindow);
        }
    // Looks for hidden chat windows too: after all four refusals none may even have been created.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<CWebView2Child*>(w), nullptr);
}

// The fixture wrote context=0, so the parameters have no "data" key at all rather than an empty
// one, and the chat is told so by "user_allowed_data".
TEST_F(DbAdvisorCmdsTest, ChatWithoutSharingHasNoMachineData) {
    Select({At(kDbAdvisorCmdsP1), At(kC1)});
    CWebView2Child* window = RunChat();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pellan Pro"));
    // The expected address is computed from the same settings the window uses, so the test does
    // not fix its text.
    EXPECT_EQ(window->Url(), GetAiUrlPro(g_UserGlobalSettings));
    EXPECT_EQ(Keys(window->Params()),
              (QStringList{"pellan_version", "launch_surface", "question", "user", "user_allowed_data"}));
    EXPECT_EQ(DbAdvisorCmdsValue(window->Params(), "pellan_version"), QStringLiteral("1.1"));
    EXPECT_EQ(DbAdvisorCmdsValue(window->Params(), "launch_surface"), QStringLiteral("orvex_advisor_ai_chat"));
    EXPECT_EQ(DbAdvisorCmdsValue(window->Params(), "question"), QStringLiteral("Pellan PRO"));
    EXPECT_EQ(DbAdvisorCmdsValue(window->Params(), "user_allowed_data"), QStringLiteral("false"));
    // Not modal: the command came back with the window open.
    EXPECT_FALSE(window->isModal());
}

// Sharing is switched on after the window exists, so the command has to take up the setting when
// it runs and not when the window is built.
TEST_F(DbAdvisorCmdsTest, ChatWithSharingDescribesEachMachineByItsPath) {
    UseAi(true);
    Select({At(kDbAdvisorCmdsP1), At(kC1)});
    CWebView2Child* window = RunChat();
    ASSERT_NE(window, nullptr);
    const AssistantParams& p = window->Params();
    EXPECT_EQ(Keys(p), (QStringList{"pellan_version", "launch_surface", "question", "data", "user",
                                    "user_allowed_data"}));
    EXPECT_EQ(DbAdvisorCmdsValue(p, "user_allowed_data"), QStringLiteral("true"));
    const QString text = DbAdvisorCmdsValue(p, "data");
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    Json::Value data;
    std::string errors;
    Json::CharReaderBuilder reader;
    // The parser takes raw pointers to begin and end, so the text needs a named string that
    // outlives the call.
    const std::string bytes = text.toStdString();
    std::unique_ptr<Json::CharReader> parse(reader.newCharReader());
    ASSERT_TRUE(parse->parse(bytes.data(), bytes.data() + bytes.size(), &data, &errors)) << errors;
    // The writer's compact form: what it writes back is the text itself.
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    // The round trip matches only if the sent text has no extra spaces and its members are sorted
    // by name, because JsonCpp keeps object members in that order.
    EXPECT_EQ(Json::writeString(compact, data), bytes);
    ASSERT_TRUE(data.isObject());
    // Names come back sorted, so Compressor C1 is first although Pump P1 was selected first. Each
    // key is the path below the root joined with backslashes, which keeps machines of the same
    // name in different stations apart.
    EXPECT_EQ(data.getMemberNames(),
              (std::vector<std::string>{"Air handling\\Compressor C1", "Pump station\\Pump P1"}));
    for (const std::string& name : data.getMemberNames()) {
        SCOPED_TRACE(name);
        const Json::Value& machine = data[name];
        EXPECT_EQ(machine.getMemberNames(),
                  (std::vector<std::string>{"created_at", "database", "tree", "tree_item_type"}));
        EXPECT_EQ(machine["tree_item_type"].asString(), "root");
        EXPECT_EQ(machine["database"].asString(), m_db->GetName().toStdString());
        EXPECT_FALSE(machine["created_at"].asString().empty());
        ASSERT_TRUE(machine["tree"].isArray());
        EXPECT_EQ(machine["tree"].size(), 1u);
    }
}

// The callback works through the whole dialog while Run is blocked in it. Four bad entries must
// leave it open, then 2 machines with 3 points are accepted and looked up in the file.
TEST_F(DbAdvisorCmdsTest, CreateMachinesKeepsAFieldBelowOneAndBuildsTheMachines) {
    struct Case {
        const char* machines;
        const char* points;
        int wrongField;
    };
    // In the last row the machine count is valid, so the check has to move on to the points field.
    const Case cases[] = {
        {"0", "1", CPellanCreateTreeDlg::IDC_MACHINES},
        {"-1", "1", CPellanCreateTreeDlg::IDC_MACHINES},
        {"", "1", CPellanCreateTreeDlg::IDC_MACHINES},
        {"2", "0", CPellanCreateTreeDlg::IDC_POINTS},
    };
    // Set only at the end of the callback. An ASSERT that fails in there leaves just the callback,
    // so this flag shows that it ran through.
    bool checked = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<CPellanCreateTreeDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Create Machine(s)"));
        auto* machines = Item<QLineEdit>(dialog, CPellanCreateTreeDlg::IDC_MACHINES);
        auto* points = Item<QLineEdit>(dialog, CPellanCreateTreeDlg::IDC_POINTS);
        ASSERT_TRUE(machines && points);
        EXPECT_EQ(machines->text(), QStringLiteral("1"));
        EXPECT_EQ(points->text(), QStringLiteral("1"));
        // Typing takes digits only.
        machines->clear();
        // The minus sign and the letter are rejected key by key, which leaves 12.
        QTest::keyClicks(machines, QStringLiteral("-1a2"));
        EXPECT_EQ(machines->text(), QStringLiteral("12"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.machines + std::string("/") + c.points);
            // setText bypasses the limit on typing, so "-1" can reach the check behind OK.
            machines->setText(QString::fromLatin1(c.machines));
            points->setText(QString::fromLatin1(c.points));
            // Any selection is cleared first, so the one found below can come only from the
            // refused OK.
            machines->deselect();
            points->deselect();
            modaltest::PressOk(dialog);
            EXPECT_TRUE(dialog->isVisible());
            auto* wrong = Item<QLineEdit>(dialog, c.wrongField);
            // The whole field is selected so that typing replaces the bad value. In the empty case
            // both sides are empty and only the focus check tells anything.
            EXPECT_EQ(wrong->selectedText(), wrong->text());
            EXPECT_WITHIN_MS(2000, wrong->hasFocus());
        }
        machines->setText(QStringLiteral("2"));
        points->setText(QStringLiteral("3"));
        treetest::SaveArtefact(dialog, QStringLiteral("create-machines"));
        // The field's white inside, the dialog's face around it.
        const QImage picture = dialog->grab().toImage();
        // One sample lies 6 pixels in from the right edge, clear of the short number on the left;
        // the other lies 3 pixels above the field. Both are converted to dialog coordinates
        // because the picture is of the dialog.
        const QPoint inField = machines->mapTo(dialog, QPoint(machines->width() - 6, machines->height() / 2));
        const QPoint beside = machines->mapTo(dialog, QPoint(machines->width() / 2, -3));
        // The grabbed picture is in device pixels: at a ratio of 2 the point (100, 20) is found at
        // (200, 40).
        EXPECT_NE(picture.pixelColor(inField * picture.devicePixelRatio()),
                  picture.pixelColor(beside * picture.devicePixelRatio()));
        checked = true;
        modaltest::PressOk(dialog);
    });
    BoxAnswerer answerer;
    Run(34601);
    EXPECT_TRUE(checked);
    // Bad entries are shown by selection and focus alone, without a message box.
    EXPECT_TRUE(answerer.boxes.empty());

    // A second opening reads what was stored, not what the window holds in memory.
    cmdtest::Reopened again(m_folder.file(QStringLiteral("Orvex.vxb")));
    ASSERT_TRUE(again.db);
    I_TreeItem* root = again.db->GetTreeRoot();
    for (const QString& machineName : {QStringLiteral("M1"), QStringLiteral("M2")}) {
        SCOPED_TRACE(machineName.toStdString());
        I_TreeItem* machine = sampleplant::FindByPath(root, {machineName});
        ASSERT_NE(machine, nullptr);
        QStringList points;
        for (uint64_t i = 0; i < machine->GetChildCount(); ++i)
            points << machine->GetChild(i)->GetName();
        EXPECT_EQ(points, (QStringList{"P1", "P2", "P3"}));
    }
    // Two machines were asked for, so the numbering must stop at M2.
    EXPECT_EQ(sampleplant::FindByPath(root, {QStringLiteral("M3")}), nullptr);
    // The tree draws again and shows them.
    EXPECT_TRUE(m_child->GetTreeWindow()->updatesEnabled());
    // A row of 0 or more means that the new machine is present in the window's own tree without a
    // reload by the test.
    EXPECT_GE(m_tree->RowOfItem(At({"M1"})), 0);
}

// Cancelling must leave the number of items directly below the root unchanged.
TEST_F(DbAdvisorCmdsTest, CreateMachinesCancelledBuildsNothing) {
    const uint64_t before = m_tree->GetRootItem()->GetChildCount();
    WhenModal([](QWidget* modal) { cmdtest::Cancel(modal); });
    Run(34601);
    EXPECT_EQ(m_tree->GetRootItem()->GetChildCount(), before);
}

TEST_F(DbAdvisorCmdsTest, ChatDialogShowsModallyOverTheWindow) {
    // Both values are read while the dialog is alive and checked after the command returns. Their
    // starting values fail the checks if no dialog appears.
    QWidget* parent = nullptr;
    bool modal = false;
    WhenModal([&](QWidget* shown) {
        auto* dialog = dynamic_cast<ChatBotDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        parent = dialog->parentWidget();
        modal = dialog->isModal();
        dialog->reject();
    });
    Run(34573);
    EXPECT_EQ(parent, m_child);
    EXPECT_TRUE(modal);
}

TEST_F(DbAdvisorCmdsTest, AdvisorStartsOnTheSelectedMachines) {
    Select({At(kDbAdvisorCmdsP1), At(kC1)});
    // The class name is kept as text so that a failure names the window that came up instead.
    QString shownClass;
    QWidget* owner = nullptr;
    WhenModal([&](QWidget* modal) {
        shownClass = QString::fromLatin1(modal->metaObject()->className());
        // The owner stays null for a window of another class. Closing the window ends the command,
        // so the test goes no further than this first step.
        owner = dynamic_cast<DateEditDlg*>(modal) ? modal->parentWidget() : nullptr;
        modal->close();
    });
    Run(34594);
    // The reference-date choice comes first, owned by the window.
    EXPECT_EQ(shownClass, QStringLiteral("DateEditDlg"));
    EXPECT_EQ(owner, m_child);
}

TEST_F(DbAdvisorCmdsTest, PropertiesForTheAdvisorNeedTheDataRight) {
    // The window is used here through the interface the advisor calls, and the selection made that
    // way is read back from the tree.
    IAdvisorHost& host = *m_child;
    EXPECT_EQ(host.GetAdvisorDb(), m_db.get());
    host.SelectTreeItems({At(kDbAdvisorCmdsP1), At(kC1)});
    std::vector<I_DB_TreeItem*> selected;
    m_tree->GetSelectedDbItems(selected);
    EXPECT_EQ(selected.size(), 2u);

    // With the right: the properties dialog of the machines.
    CTreeDlg* dialog = nullptr;
    WhenModal([&](QWidget* modal) {
        dialog = dynamic_cast<CTreeDlg*>(modal);
        modal->close();
    });
    host.EditItemProperties({At(kDbAdvisorCmdsP1)});
    // The dialog may be gone by now, so the pointer is only compared with null and never followed.
    EXPECT_NE(dialog, nullptr);

    // Without it: the access message and no dialog.
    g_UserAccounts.SetAccountsOn(true);
    BoxAnswerer answerer;
    bool otherWindow = false;
    answerer.onOther = [&otherWindow](QWidget* modal) {
        otherWindow = true;
        modal->close();
    };
    host.EditItemProperties({At(kDbAdvisorCmdsP1)});
    // Switched off before the checks, because a failed ASSERT leaves the test and the accounts
    // would otherwise stay on for later ones.
    g_UserAccounts.SetAccountsOn(false);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, QStringLiteral("Access denied! Insufficient access rights."));
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Warning);
    EXPECT_FALSE(otherWindow);
}

} // namespace
