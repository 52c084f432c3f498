// The chat dialog against the fake chat service, driven through its controls: the opening with
// the introduction, messages sent with Send and Enter, rejected input, failures, scrolling and a
// close while a reply is still under way.
#include "ChatService.h"

#include "advisor/chat/ChatBotDlg.h"
#include "settings/UserGlobalSettings.h"
#include "support/ModalDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <set>
#include <tuple>

#include <gtest/gtest.h>

namespace advisortest {
namespace {

// Builds the smallest response body that yields a reply: one assistant output with one output_text
// part.
QString Answer(const QString& text) {
    QJsonObject part{{"type", "output_text"}, {"text", text}};
    QJsonObject out{{"role", "assistant"}, {"content", QJsonArray{part}}};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"output", QJsonArray{out}}}).toJson(QJsonDocument::Compact));
}

// Each test scripts the service, builds a dialog and hands Run an action that plays the user.
// Checks inside the action see the live dialog; those after Run see what the action copied out.
class ChatBotDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.Started()); }
    ChatBotClient Client() { return ChatBotClient(service.Base().toStdString(), "sk-dialog", ""); }
    // Opening the dialog uses up the first entry of responses for the introduction, so replies to
    // typed messages start with the second entry.
    void Script(const QJsonArray& responses, const QString& conversation = R"({"id":"conv_1"})") {
        service.Script({{"/v1/conversations", QJsonArray{ChatService::Reply(conversation)}},
                        {"/v1/responses", responses}});
    }
    // Runs the dialog with the action once it is ready after the introduction; the action ends it.
    void Run(ChatBotDlg& dlg, std::function<void(ChatBotDlg*)> action) {
        // DoModal() blocks until the dialog closes, so the action has to come from a timer that is
        // started beforehand and fires inside the dialog's own event loop.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &dlg, action] {
            // Being idle is not enough, since a dialog that is not shown yet has not had its
            // introduction. A failed introduction also ends the busy state, so the action runs
            // then too.
            if (!dlg.isVisible() || dlg.IsBusy())
                return;
            // Stopped before the action runs, because actions wait in nested event loops where the
            // timer would fire again and start the action a second time. deleteLater is used
            // because this code runs inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            action(&dlg);
        });
        poll->start(10);
        dlg.DoModal();
    }
    static QLineEdit* Input(QWidget* d) { return modaltest::Item<QLineEdit>(d, ChatBotDlg::IDC_INPUT); }
    static QPushButton* Send(QWidget* d) { return modaltest::Item<QPushButton>(d, ChatBotDlg::IDC_SEND); }
    // qWaitFor keeps events running, which the reply needs to get into the dialog. It gives false
    // if the dialog is still busy after 30 seconds.
    static bool WaitReady(ChatBotDlg* d) {
        return QTest::qWaitFor([d] { return !d->IsBusy(); }, 30000);
    }
    ChatService service;
};

TEST_F(ChatBotDlgTest, OpeningCreatesTheConversationAndShowsTheIntroduction) {
    // The delay stretches the busy phase so that the probe, which looks every 5 ms, is sure to
    // meet it.
    Script({ChatService::Reply(Answer(QStringLiteral("Hi, I am Pellan.")), 200, 1.0)});
    ChatBotDlg dlg(Client(), nullptr);
    bool sawBusy = false;
    auto* probe = new QTimer(&dlg);
    QObject::connect(probe, &QTimer::timeout, [&] {
        // The checks run once, at the first tick that finds the dialog both visible and busy;
        // sawBusy turns later ticks away.
        if (!dlg.isVisible() || sawBusy || !dlg.IsBusy())
            return;
        sawBusy = true;
        EXPECT_FALSE(dlg.View()->isEnabled());
        EXPECT_FALSE(Input(&dlg)->isEnabled());
        EXPECT_FALSE(Send(&dlg)->isEnabled());
        EXPECT_TRUE(modaltest::Item<QProgressBar>(&dlg, ChatBotDlg::IDC_BUSY)->isVisible());
    });
    probe->start(5);
    QString view;
    Run(dlg, [&](ChatBotDlg* d) {
        view = d->View()->toPlainText();
        EXPECT_TRUE(d->View()->isEnabled());
        EXPECT_TRUE(Input(d)->isEnabled());
        EXPECT_FALSE(modaltest::Item<QProgressBar>(d, ChatBotDlg::IDC_BUSY)->isVisible());
        d->reject();
    });
    // Without this the test would pass even if the probe had never met a busy dialog and its
    // checks had never run.
    EXPECT_TRUE(sawBusy);
    // Only the answer is shown. The prompt that asked for it goes out with the role "system" and
    // leaves no trace in the view.
    EXPECT_EQ(view, QStringLiteral("Pellan:\nHi, I am Pellan."));
    const std::vector<SeenRequest> seen = service.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, QStringLiteral("/v1/conversations"));
    const QJsonArray items = seen[0].Json()["items"].toArray();
    // The three system texts queued for the opening travel in the conversation request, before the
    // introduction is asked for. The first is long, hence the check on its size alone; the last
    // sets name and language.
    ASSERT_EQ(items.size(), 3);
    EXPECT_GT(items[0].toObject()["content"].toString().size(), 3000);
    EXPECT_TRUE(items[2].toObject()["content"].toString().startsWith(QStringLiteral("Your name is Pellan.")));
    EXPECT_EQ(seen[1].path, QStringLiteral("/v1/responses"));
    const QJsonObject input = seen[1].Json()["input"].toArray()[0].toObject();
    EXPECT_EQ(input["role"].toString(), QStringLiteral("system"));
    EXPECT_EQ(input["content"].toString(),
              QStringLiteral("Briefly introduce yourself and ask the customer what you can help them with."));
    EXPECT_EQ(seen[1].Json()["conversation"].toString(), QStringLiteral("conv_1"));
}

// The service is told to answer in the language the program shows, English without a choice.
TEST_F(ChatBotDlgTest, TheServiceAnswersInTheProgramsLanguage) {
    // The language is a global setting, so the value found here is put back at the end for the
    // tests that follow.
    const TextPair kept = g_UserGlobalSettings.Language;
    // The first text of the pair is what reaches the prompt: {"Deutsch", "deu.lng"} must give
    // "Deutsch" and not the file name. An empty pair must give "English".
    for (const auto& [language, named] :
         {std::pair{TextPair{"English", "eng.lng"}, "English"},
          std::pair{TextPair{"Deutsch", "deu.lng"}, "Deutsch"}, std::pair{TextPair{}, "English"}}) {
        SCOPED_TRACE(named);
        g_UserGlobalSettings.Language = language;
        Script({ChatService::Reply(Answer(QStringLiteral("Hi.")))});
        ChatBotDlg dlg(Client(), nullptr);
        Run(dlg, [](ChatBotDlg* d) { d->reject(); });
        // This round's opening of the conversation, the last one the service saw.
        QJsonArray items;
        for (const SeenRequest& r : service.Requests())
            if (r.path == QStringLiteral("/v1/conversations"))
                items = r.Json()["items"].toArray();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[2].toObject()["content"].toString(),
                  QStringLiteral("Your name is Pellan. Always formulate your answer in the language: %1.")
                      .arg(named));
    }
    g_UserGlobalSettings.Language = kept;
}

TEST_F(ChatBotDlgTest, MessagesGoWithSendAndWithEnter) {
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "Send");
        // "Hello." answers the introduction, "Glad to help." the typed message.
        Script({ChatService::Reply(Answer(QStringLiteral("Hello."))),
                ChatService::Reply(Answer(QStringLiteral("Glad to help.")))});
        ChatBotDlg dlg(Client(), nullptr);
        QString view;
        std::vector<std::pair<QColor, double>> formats;
        Run(dlg, [&](ChatBotDlg* d) {
            QTest::keyClicks(Input(d), QStringLiteral("Hello Pellan"));
            if (enter)
                QTest::keyClick(Input(d), Qt::Key_Return);
            else
                QTest::mouseClick(Send(d), Qt::LeftButton);
            // Checked before waiting: the input is emptied as soon as the message is taken, not
            // when the reply arrives.
            EXPECT_TRUE(Input(d)->text().isEmpty());
            ASSERT_TRUE(WaitReady(d));
            // Adds the third kind of speaker, so that the formats gathered below cover the
            // assistant, the user and the system.
            d->AddSystemLine(QStringLiteral("note"));
            view = d->View()->toPlainText();
            // A block is a paragraph and a fragment a run of text in one format, so this visits
            // each differently formatted piece of the view.
            for (QTextBlock b = d->View()->document()->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    formats.push_back({it.fragment().charFormat().foreground().color(),
                                       it.fragment().charFormat().fontPointSize()});
            if (enter) {
                QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
                d->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/chat-dialog.png"));
            }
            d->reject();
        });
        EXPECT_EQ(view,
                  QStringLiteral(
                      "Pellan:\nHello.\n\nMe:\nHello Pellan\n\nPellan:\nGlad to help.\n\nSystem:\nnote"));
        // The set drops repeats, so the comparison demands exactly these three colours and no
        // other. It does not say which speaker has which.
        std::set<std::tuple<int, int, int>> colours;
        for (const auto& [c, size] : formats) {
            colours.insert({c.red(), c.green(), c.blue()});
            EXPECT_EQ(size, 11.0);
        }
        EXPECT_EQ(colours, (std::set<std::tuple<int, int, int>>{{51, 51, 51}, {10, 52, 99}, {166, 27, 41}}));
        const std::vector<SeenRequest> seen = service.Requests();
        // The log runs on over both rounds: conversation, introduction and message make 3 requests
        // after the first and 6 after the second. The message just sent is therefore the last
        // entry, not the third.
        ASSERT_GE(seen.size(), 3u);
        const QJsonObject input = seen.back().Json()["input"].toArray()[0].toObject();
        EXPECT_EQ(input["role"].toString(), QStringLiteral("user"));
        EXPECT_EQ(input["content"].toString(), QStringLiteral("Hello Pellan"));
    }
}

TEST_F(ChatBotDlgTest, ShortAndBusyInputIsRejected) {
    Script({ChatService::Reply(Answer(QStringLiteral("Hi."))),
            ChatService::Reply(Answer(QStringLiteral("Later.")), 200, 1.5)});
    ChatBotDlg dlg(Client(), nullptr);
    QString view;
    size_t requestsAfterShort = 0;
    Run(dlg, [&](ChatBotDlg* d) {
        QTest::keyClicks(Input(d), QStringLiteral("hey"));
        QTest::keyClick(Input(d), Qt::Key_Return);
        EXPECT_TRUE(Input(d)->text().isEmpty());
        // Counted here, before the next message adds a third request. The 2 expected are the
        // conversation and the introduction, so "hey" was turned down without being sent.
        requestsAfterShort = service.Requests().size();
        QTest::keyClicks(Input(d), QStringLiteral("long enough"));
        QTest::mouseClick(Send(d), Qt::LeftButton);
        EXPECT_TRUE(d->IsBusy());
        // Called directly because the Send button is disabled while a reply is under way and a
        // click would do nothing. The input is already empty by now, yet the view must say
        // "already working" and not "tooshort", so the busy check comes before the one on length.
        d->OnSend();
        ASSERT_TRUE(WaitReady(d));
        view = d->View()->toPlainText();
        d->reject();
    });
    EXPECT_EQ(requestsAfterShort, 2u);
    // The note about being busy stands between the question and its answer, since the reply, held
    // back by 1.5, is added after it.
    EXPECT_EQ(view, QStringLiteral("Pellan:\nHi.\n\nSystem:\nError: tooshort message\n\nMe:\nlong enough\n\n"
                                   "System:\nError: already working\n\nPellan:\nLater."));
}

TEST_F(ChatBotDlgTest, RepliesAndFailuresShowInTheView) {
    // An empty base stands for the fixture's service and "-" for no address at all; anything else
    // is used as the address itself.
    struct Case {
        const char* name;
        std::string base;
        QJsonArray responses;
        QString expect;
    };
    // The number of error lines shows which calls failed. With no service to reach, creating the
    // conversation fails and the introduction is still tried, giving two lines. With the service
    // error the conversation succeeds and just the introduction fails, giving one. An empty reply
    // is no error and leaves the name with nothing under it.
    const std::vector<Case> cases = {
        {"empty reply",
         "",
         {ChatService::Reply(QStringLiteral(R"({"output":[]})"))},
         QStringLiteral("Pellan:\n")},
        {"service unreachable",
         "https://127.0.0.1:1/v1",
         {},
         QStringLiteral(
             "System:\nError - Couldn't connect to server\n\nSystem:\nError - Couldn't connect to server")},
        {"none configured",
         "-",
         {},
         QStringLiteral(
             "System:\nError - AI chat service is not configured\n\nSystem:\nError - AI chat service is "
             "not configured")},
        {"service error",
         "",
         {ChatService::Reply(QStringLiteral(R"({"error":{"message":"model overloaded"}})"), 500)},
         QStringLiteral("System:\nError - model overloaded")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script(c.responses);
        const std::string base = c.base.empty() ? service.Base().toStdString() : c.base == "-" ? "" : c.base;
        ChatBotDlg dlg(ChatBotClient(base, "sk-dialog", ""), nullptr);
        QString view;
        bool ready = false;
        Run(dlg, [&](ChatBotDlg* d) {
            view = d->View()->toPlainText();
            // A failed opening must not lock the dialog: input and button have to be usable again.
            ready = Input(d)->isEnabled() && Send(d)->isEnabled();
            d->reject();
        });
        EXPECT_EQ(view, c.expect);
        EXPECT_TRUE(ready);
    }
}

TEST_F(ChatBotDlgTest, FocusedViewKeepsItsScrollPosition) {
    // A client without address or key fails without any network traffic, so the dialog is ready
    // quickly; the entries are added by hand.
    ChatBotDlg dlg(ChatBotClient("", "", ""), nullptr);
    Run(dlg, [&](ChatBotDlg* d) {
        QString longText;
        for (int i = 0; i < 60; ++i)
            longText += QStringLiteral("line %1\n").arg(i);
        QScrollBar* bar = d->View()->verticalScrollBar();
        d->AddEntry(kChatAssistant, longText);
        QTest::qWait(20);
        // If the 60 lines fitted into the view, the maximum would be 0 and the comparisons of the
        // scroll position below would hold whatever the dialog did.
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->maximum());
        // Focus in the view decides: with it, new text leaves the position where the reader put
        // it; without it, the view follows to the end. Focus can arrive late, so the test waits
        // for it before going on.
        d->View()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->View()->hasFocus(); }, 5000));
        bar->setValue(0);
        d->AddEntry(kChatAssistant, longText);
        EXPECT_EQ(bar->value(), 0);
        Input(d)->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([d] { return !d->View()->hasFocus(); }, 5000));
        d->AddEntry(kChatAssistant, longText);
        EXPECT_EQ(bar->value(), bar->maximum());
        d->reject();
    });
}

TEST_F(ChatBotDlgTest, ClosingDuringADelayedReplyClosesAtOnce) {
    Script({ChatService::Reply(Answer(QStringLiteral("Hi."))),
            ChatService::Reply(Answer(QStringLiteral("Too late.")), 200, 1.0)});
    QElapsedTimer clock;
    {
        ChatBotDlg dlg(Client(), nullptr);
        Run(dlg, [&](ChatBotDlg* d) {
            QTest::keyClicks(Input(d), QStringLiteral("still there?"));
            QTest::keyClick(Input(d), Qt::Key_Return);
            ASSERT_TRUE(d->IsBusy());
            // Started just before the close and read as soon as DoModal() has returned, so the
            // limit of 500 ms covers the closing alone. A dialog that waited for its worker would
            // be held up by the delayed reply.
            clock.start();
            d->reject();
        });
        EXPECT_LT(clock.elapsed(), 500);
    }
    // The late answer arrives with no dialog left; its message finds no window.
    ASSERT_TRUE(QTest::qWaitFor([this] { return service.Requests().size() == 3; }, 10000));
    // Keeps events running past the delay of the reply, so that the worker's late message turns up
    // within this test and not in a later one.
    QTest::qWait(1500);
}

TEST_F(ChatBotDlgTest, WorkerThatCannotStartLeavesTheDialogReady) {
    // The switch is returned by reference and belongs to the class, not to one dialog, so it has
    // to be set back afterwards or later dialogs would fail as well.
    ChatBotDlg::FailWorkerStartForTest() = true;
    ChatBotDlg dlg(Client(), nullptr);
    QString view;
    Run(dlg, [&](ChatBotDlg* d) {
        view = d->View()->toPlainText();
        d->reject();
    });
    ChatBotDlg::FailWorkerStartForTest() = false;
    EXPECT_TRUE(view.startsWith(QStringLiteral("System:\nError - "))) << view.toStdString();
    // An empty log shows that the dialog does not fall back to making the calls without its
    // worker.
    EXPECT_TRUE(service.Requests().empty());
}

} // namespace
} // namespace advisortest
