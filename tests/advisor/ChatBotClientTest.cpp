// The chat service client against a fake service on loopback: the key from cfg.ini, the bodies
// of the two requests, the reading of replies and the failures of the transport.
#include "ChatService.h"

#include "advisor/chat/ChatBotClient.h"
#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "core/ProgramSecrets.h"
#include "platform/PrivateProfile.h"
#include "platform/SecretStore.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace advisortest {
namespace {

// The clear form of the key. Tests hand it straight to a client or protect it first, and the
// Authorization header must carry exactly this text after "Bearer ".
const std::string kKey = "sk-test-0123456789abcdef";

// gtest builds a new fixture object for each test, so each one gets its own fake service with its
// own port, script and request log. Within one test the log keeps growing, and indexes into
// Requests() count from the start of that test.
class ChatBotClientTest : public ::testing::Test {
protected:
    // The folders come first because a test writes cfg.ini, and its directory may not exist yet. A
    // fatal failure here makes gtest skip the test body, so the bodies can rely on a running
    // service.
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QDir().mkpath(QFileInfo(GetCfgIniPath()).path());
        ASSERT_TRUE(service.Started());
    }
    // The third argument is the vector store. With a store set, requests offer the file search
    // tool; clients built with an empty one leave it out.
    ChatBotClient Client() { return ChatBotClient(service.Base().toStdString(), kKey, "vs_store"); }
    static QJsonObject Conversation(const QString& id) {
        return QJsonObject{{"/v1/conversations", QJsonArray{ChatService::Reply(id)}}};
    }
    ChatService service;
};

// Follows the key both ways: protected text in cfg.ini becomes the clear key in the settings and
// in the request header, then a clear key in cfg.ini becomes protected text after a save.
TEST_F(ChatBotClientTest, KeyComesFromCfgIniAndIsStoredProtected) {
    const QString cfg = GetCfgIniPath();
    QString protectedKey;
    ASSERT_TRUE(ProgramSecretStore().Protect(QString::fromStdString(kKey), protectedKey));
    // Without this check a Protect that returned its input would let the rest of the test pass
    // while proving nothing about protection.
    ASSERT_NE(protectedKey, QString::fromStdString(kKey));
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Other_v2"), QStringLiteral("AI_ChatUrl"),
                                                    service.Base(), cfg));
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Other_v2"), QStringLiteral("AI_ChatKey"),
                                                    protectedKey, cfg));
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    EXPECT_EQ(g_UserGlobalSettings.AiChatKey.toStdString(), kKey);
    service.Script({{"/v1/conversations", QJsonArray{ChatService::Reply(R"({"id":"conv_1"})")}}});
    // This constructor takes address and key from the loaded settings, so it has to come after
    // Load(); a request that reaches the fake service also shows that AI_ChatUrl was read.
    ChatBotClient client(g_UserGlobalSettings);
    EXPECT_FALSE(client.m_bFileSearch); // no vector store set
    ASSERT_TRUE(client.CreateConversation());
    const std::vector<SeenRequest> seen = service.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    EXPECT_EQ(seen[0].Header(QStringLiteral("Authorization")).toStdString(), "Bearer " + kKey);

    // A clear key typed in by hand is read, and a save leaves only the protected form.
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Other_v2"), QStringLiteral("AI_ChatKey"),
                                                    QStringLiteral("typed-by-hand"), cfg));
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    EXPECT_EQ(g_UserGlobalSettings.AiChatKey, QStringLiteral("typed-by-hand"));
    ASSERT_TRUE(g_UserGlobalSettings.Save());
    // The file is searched as UTF-8 and as UTF-16, so the clear key would be found in either
    // encoding and the test need not know which one the profile writer uses. The division by 2
    // turns bytes into UTF-16 units.
    const QByteArray bytes = testsupport::ReadBytes(cfg);
    const QString text =
        QString::fromUtf8(bytes) +
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_FALSE(text.contains(QStringLiteral("typed-by-hand")));
    // The absence of the clear text alone would also hold if Save had dropped the key. Reading the
    // entry back and unprotecting it shows that the key is still there and usable.
    const QString stored =
        GetIniString(cfg, QStringLiteral("Other_v2"), QStringLiteral("AI_ChatKey"), QString());
    EXPECT_FALSE(stored.isEmpty());
    QString clear;
    EXPECT_TRUE(ProgramSecretStore().Unprotect(stored, clear));
    EXPECT_EQ(clear, QStringLiteral("typed-by-hand"));
    // The settings object is global and outlives this test, so key and address are emptied to keep
    // them from reaching tests that run later in the same process.
    g_UserGlobalSettings.AiChatKey.clear();
    g_UserGlobalSettings.AiChatUrl.clear();
}

// Sends six requests with the switches changed step by step, then checks them in the order they
// were logged: "early", the conversation, "hello", "b", "c" and "d".
TEST_F(ChatBotClientTest, RequestBodiesAreCompactAndComplete) {
    service.Script({{"/v1/conversations", QJsonArray{ChatService::Reply(R"({"id":"conv_7"})")}},
                    {"/v1/responses", QJsonArray{ChatService::Reply(R"({"output":[]})")}}});
    ChatBotClient client = Client();
    QString reply;
    // Before a conversation: no "conversation" member.
    ASSERT_TRUE(client.GetReply(kChatUser, QStringLiteral("early"), reply));
    // Queued items wait in the client until CreateConversation() sends them together, in the order
    // they were queued. The third has letters outside ASCII to pin down how the body is encoded.
    client.QueueItem(kChatSystem, QStringLiteral("first"));
    client.QueueItem(kChatSystem, QStringLiteral("second"));
    client.QueueItem(kChatSystem, QString::fromUtf8("čeština"));
    ASSERT_TRUE(client.CreateConversation());
    EXPECT_EQ(client.m_ConversationId, "conv_7");
    ASSERT_TRUE(client.GetReply(kChatUser, QStringLiteral("hello"), reply));
    // The switches are changed on the same client and stay changed: "b" goes without web search,
    // "c" without web search and file search.
    client.m_bWebSearch = false;
    ASSERT_TRUE(client.GetReply(kChatUser, QStringLiteral("b"), reply));
    client.m_bFileSearch = false;
    ASSERT_TRUE(client.GetReply(kChatUser, QStringLiteral("c"), reply));
    // A second client on the same service, so its request lands in the same log as the sixth. It
    // has no store but keeps web search, the opposite of what "b" was sent with.
    ChatBotClient noStore(service.Base().toStdString(), kKey, "");
    ASSERT_TRUE(noStore.GetReply(kChatUser, QStringLiteral("d"), reply));

    const std::vector<SeenRequest> seen = service.Requests();
    ASSERT_EQ(seen.size(), 6u);
    for (const SeenRequest& r : seen)
        EXPECT_EQ(r.method, QStringLiteral("POST"));
    EXPECT_EQ(seen[0].path, QStringLiteral("/v1/responses"));
    // Comparing the whole text pins the compact form, the alphabetical order of the members and
    // the defaults: the model, both tools and 8 results at most. It also shows that "conversation"
    // is left out while there is no id.
    EXPECT_EQ(seen[0].body.toStdString(),
              R"({"input":[{"content":"early","role":"user","type":"message"}],"model":"gpt-4o-mini",)"
              R"("tools":[{"max_num_results":8,"type":"file_search","vector_store_ids":["vs_store"]},)"
              R"({"type":"web_search"}]})");
    EXPECT_EQ(seen[1].path, QStringLiteral("/v1/conversations"));
    EXPECT_EQ(seen[1].body.toStdString(),
              std::string(R"({"items":[{"content":"first","role":"system","type":"message"},)") +
                  R"({"content":"second","role":"system","type":"message"},)" +
                  "{\"content\":\"\xC4\x8D"
                  "e\xC5\xA1tina\",\"role\":\"system\",\"type\":\"message\"}]," +
                  R"("metadata":{"topic":"pellan"}})");
    EXPECT_EQ(seen[2].Json()["conversation"].toString(), QStringLiteral("conv_7"));
    // One input item means that the three queued texts went with the conversation and are not sent
    // again with the next message.
    EXPECT_EQ(seen[2].Json()["input"].toArray().size(), 1);
    EXPECT_EQ(QJsonDocument(seen[3].Json()["tools"].toArray()).toJson(QJsonDocument::Compact),
              QByteArray(R"([{"max_num_results":8,"type":"file_search","vector_store_ids":["vs_store"]}])"));
    // toArray() gives an empty array for a missing member too, so this accepts a "tools" list that
    // is empty as well as one that is left out.
    EXPECT_EQ(QJsonDocument(seen[4].Json()["tools"].toArray()).toJson(QJsonDocument::Compact),
              QByteArray("[]"));
    EXPECT_EQ(QJsonDocument(seen[5].Json()["tools"].toArray()).toJson(QJsonDocument::Compact),
              QByteArray(R"([{"type":"web_search"}])"));
}

TEST_F(ChatBotClientTest, ConversationNeedsAStringId) {
    // An id that is a number, no id at all, and a body that is not JSON. Each comes with status
    // 200, so the content alone has to make the call fail and leave the id empty.
    for (const char* body : {R"({"id":42})", R"({"other":"x"})", "<html>no</html>"}) {
        SCOPED_TRACE(body);
        service.Script(Conversation(QString::fromLatin1(body)));
        ChatBotClient client = Client();
        EXPECT_FALSE(client.CreateConversation());
        EXPECT_TRUE(client.m_ConversationId.empty());
    }
}

TEST_F(ChatBotClientTest, RepliesAreReadDefensively) {
    // ok is the return value expected from GetReply. serviceError holds what the body's "error"
    // says, transferError what went wrong below that, such as a bare HTTP status; in these cases
    // at most one of them is set.
    struct Case {
        const char* name;
        const char* body;
        int status;
        bool ok;
        QString reply;
        std::string serviceError, transferError;
    };
    // An "error" object or string makes the call fail whatever the status: "broken" fails with
    // 200, and "quota exceeded" with 429 leaves the transfer error empty. A null error counts as
    // none. Without an error the status decides, so the same kind of HTML page is an empty success
    // with 200 and "HTTP error 502" with 502. Parts of the wrong kind, such as the 7 in the output
    // list, are passed over.
    const std::vector<Case> cases = {
        {"two output texts",
         R"({"output":[{"role":"assistant","content":[{"type":"output_text","text":"A"},)"
         R"({"type":"output_text","text":"B"}]}]})",
         200, true, "A\n\nB", "", ""},
        {"refusal and user output add nothing",
         R"({"output":[{"role":"user","content":[{"type":"output_text","text":"U"}]},)"
         R"({"role":"assistant","content":[{"type":"refusal","refusal":"no"},{"type":"output_text","text":"ok"}]},)"
         R"(7,{"role":3,"content":"x"}]})",
         200, true, "ok", "", ""},
        {"trailing line feeds go, CR and blanks stay",
         R"({"output":[{"role":"assistant","content":[{"type":"output_text","text":"x \r\n\n\n"}]}]})", 200,
         true, "x \r", "", ""},
        {"error null with output",
         R"({"error":null,"output":[{"role":"assistant","content":[{"type":"output_text","text":"y"}]}]})",
         200, true, "y", "", ""},
        {"error object", R"({"error":{"message":"quota exceeded","code":1}})", 429, false, "",
         "quota exceeded", ""},
        {"error as a string", R"({"error":"broken"})", 200, false, "", "broken", ""},
        {"output of the wrong kind", R"({"output":{"role":"assistant"}})", 200, true, "", "", ""},
        {"HTML with 200", "<html><body>hello</body></html>", 200, true, "", "", ""},
        {"HTML with 502", "<html><body>Bad gateway</body></html>", 502, false, "", "", "HTTP error 502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.Script(
            {{"/v1/responses", QJsonArray{ChatService::Reply(QString::fromUtf8(c.body), c.status)}}});
        // A new client for each case, because a client can keep an error text from an earlier
        // call, which would then show up in the next case.
        ChatBotClient client = Client();
        QString reply;
        EXPECT_EQ(client.GetReply(kChatUser, QStringLiteral("q"), reply), c.ok);
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(client.m_LastServiceError, c.serviceError);
        EXPECT_EQ(client.m_LastTransferError, c.transferError);
    }
}

// The expected texts are the wording of libcurl's error strings, except for the last one, which
// the client gives before it tries to connect.
TEST_F(ChatBotClientTest, TransportFailuresGiveTheirTexts) {
    QString reply;
    {
        SCOPED_TRACE("closed port");
        // Port 1 on loopback is expected to have no listener, so the connection is refused at once
        // and no time-out is involved.
        ChatBotClient client("https://127.0.0.1:1/v1", kKey, "");
        EXPECT_FALSE(client.GetReply(kChatUser, QStringLiteral("q"), reply));
        EXPECT_EQ(client.m_LastTransferError, "Couldn't connect to server");
    }
    {
        SCOPED_TRACE("untrusted certificate");
        // With trust off the constructor leaves SSL_CERT_FILE alone, but the fixture's own service
        // has already set it to another certificate. That is why the variable is overridden below
        // for the rest of this block.
        ChatService untrusted(true, false);
        ASSERT_TRUE(untrusted.Started());
        // The system's store, which knows nothing of the certificate made for this run.
        testsupport::ScopedEnv noTrust("SSL_CERT_FILE", QByteArray());
        ChatBotClient client(untrusted.Base().toStdString(), kKey, "");
        EXPECT_FALSE(client.GetReply(kChatUser, QStringLiteral("q"), reply));
        EXPECT_EQ(client.m_LastTransferError, "SSL peer certificate or SSH remote key was not OK");
        // The handshake fails before any HTTP is sent, so neither the message nor the key in the
        // header reached the service.
        EXPECT_TRUE(untrusted.Requests().empty());
    }
    {
        SCOPED_TRACE("plain http");
        // The service does listen on plain http, so the failure comes from the client refusing the
        // scheme and not from a missing server; the empty log confirms that nothing was sent.
        ChatService plain(false);
        ASSERT_TRUE(plain.Started());
        ChatBotClient client(plain.Base().toStdString(), kKey, "");
        EXPECT_FALSE(client.GetReply(kChatUser, QStringLiteral("q"), reply));
        EXPECT_EQ(client.m_LastTransferError, "Unsupported protocol");
        EXPECT_TRUE(plain.Requests().empty());
    }
    {
        SCOPED_TRACE("time-out, and the error stays after a success");
        // The first reply is held back for 4 against a total time-out of 1, so it must fail. The
        // second has no delay and goes to the next call.
        service.Script({{"/v1/responses", QJsonArray{ChatService::Reply(R"({"output":[]})", 200, 4),
                                                     ChatService::Reply(R"({"output":[]})")}}});
        ChatBotClient client = Client();
        client.m_nTotalTimeout = 1;
        EXPECT_FALSE(client.GetReply(kChatUser, QStringLiteral("q"), reply));
        EXPECT_EQ(client.m_LastTransferError, "Timeout was reached");
        client.m_nTotalTimeout = 30;
        EXPECT_TRUE(client.GetReply(kChatUser, QStringLiteral("q"), reply));
        // A success does not clear the text of an earlier failure. Callers have to go by the
        // return value and read this member only after a false.
        EXPECT_EQ(client.m_LastTransferError, "Timeout was reached");
    }
    for (bool noUrl : {true, false}) {
        SCOPED_TRACE(noUrl ? "no address" : "no key");
        // The time-out block has already left requests in the log, so the check compares counts
        // instead of expecting an empty log.
        const size_t before = service.Requests().size();
        // Address and key are each left out in turn while the other is valid: either one missing
        // is enough to count as not configured.
        ChatBotClient client(noUrl ? "" : service.Base().toStdString(), noUrl ? kKey : "", "");
        EXPECT_FALSE(client.CreateConversation());
        EXPECT_FALSE(client.GetReply(kChatUser, QStringLiteral("q"), reply));
        EXPECT_EQ(client.m_LastTransferError, "AI chat service is not configured");
        EXPECT_EQ(service.Requests().size(), before);
    }
}

} // namespace
} // namespace advisortest
