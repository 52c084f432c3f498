/*
 * Drives the cloud client against a fake HTTPS service and judges it by three things: the result
 * of a call, the lines the client logged, and the requests the fake received. Script prepares the
 * fake's answer for a method and path, and ClearLog drops the requests of the setup so that the
 * counts cover only the step under test. The verbs log in by themselves when there is no token, so
 * some tests call Login first to have the failure fall on the verb and not on the login.
 */
#include "cloud/FakeWorkspace.h"

#include <poll.h>

using namespace cloudtest;

namespace {

// Searches inside the lines, so a secret buried in a longer message is found too.
bool AnyLineHolds(const TestClient& client, const std::string& text) {
    for (const std::string& l : client.lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST_F(CloudTest, StatusRulesOfTheVerbs) {
    client.logLevel = 1;
    Json::Value answer;
    fake->Script("GET", "/api/empty", 200, "");
    // Status 200 is not enough: an empty body gives no JSON to read, and the verb fails.
    EXPECT_FALSE(client.Get(fake->Api() + "/empty", answer));
    fake->Script("DELETE", "/api/empty", 200, "");
    EXPECT_FALSE(client.Delete(fake->Api() + "/empty", answer));
    // A POST that is not answered 200 is not read.
    fake->Script("POST", "/api/made", 201, R"({"success":true})");
    // Reset to null so that the check below shows that the refused POST left nothing of its body
    // in the answer.
    answer = Json::Value();
    EXPECT_FALSE(client.Post(fake->Api() + "/made", Json::Value(Json::objectValue), answer));
    EXPECT_TRUE(answer.isNull());
    // A PUT of any status is read.
    fake->Script("PUT", "/api/bad", 400, R"({"success":false,"error":{"code":"E1","message":"bad"}})");
    // True here means only that the answer was read; whether the service did the work has to be
    // taken from the answer itself.
    EXPECT_TRUE(client.Put(fake->Api() + "/bad", Json::Value(Json::objectValue), answer));
    EXPECT_EQ(answer["error"]["code"].asString(), "E1");
    // None of these outcomes is logged at level 1. The streamed text is evaluated only when the
    // check fails, so front() is not called on an empty list.
    EXPECT_TRUE(client.lines.empty()) << client.lines.front();
}

TEST_F(CloudTest, AnswerOf401RefreshesOnce) {
    Json::Value answer;
    ASSERT_TRUE(client.Login());
    fake->ClearLog();
    // The 401 is given once; the repeated GET after the refresh then gets the fake's usual answer,
    // which makes two GETs in the log.
    fake->Script("GET", "/api/users/me", 401, "{}");
    ASSERT_TRUE(client.Get(fake->Api() + "/users/me", answer));
    EXPECT_EQ(answer["data"]["id"].asString(), "u-1");
    EXPECT_TRUE(client.HasLine("refreshToken refreshed"));
    EXPECT_EQ(CountRequests(fake->Log(), "POST", "/api/auth/refresh/token"), 1);
    EXPECT_EQ(CountRequests(fake->Log(), "GET", "/api/users/me"), 2);

    fake->ClearLog();
    client.lines.clear();
    // Now the repeat is refused as well, and the client gives up instead of refreshing a second
    // time.
    fake->Script("GET", "/api/users/me", 401, "{}", 2);
    EXPECT_FALSE(client.Get(fake->Api() + "/users/me", answer));
    EXPECT_TRUE(client.HasLine("get auth err"));
    EXPECT_EQ(CountRequests(fake->Log(), "POST", "/api/auth/refresh/token"), 1);
}

TEST_F(CloudTest, RefusedRefreshLogsInAgainAndRepeatsOnce) {
    Json::Value answer;
    ASSERT_TRUE(client.Login());
    fake->ClearLog();
    const std::string nodes = fake->Api() + "/anything";
    // The expected path is: POST refused, refresh refused, new login accepted, POST repeated and
    // refused again. The second refusal ends the call, so there is no endless round of logins.
    fake->Script("POST", "/api/anything", 401, "{}", 2);
    fake->Script("POST", "/api/auth/refresh/token", 401, "{}");
    EXPECT_FALSE(client.Post(nodes, Json::Value(Json::objectValue), answer));
    EXPECT_EQ(client.CountLines("post auth err"), 2);
    const Json::Value log = fake->Log();
    EXPECT_EQ(CountRequests(log, "POST", "/api/auth/refresh/token"), 1);
    EXPECT_EQ(CountRequests(log, "POST", "/api/auth/token"), 1);
    EXPECT_EQ(CountRequests(log, "POST", "/api/anything"), 2);
}

TEST_F(CloudTest, LogLevelsAndSecrets) {
    Json::Value answer;
    // Level 2 silences even the line of a failed authorisation, which the tests above find at
    // their own levels.
    client.logLevel = 2;
    fake->Script("GET", "/api/users/me", 401, "{}", 2);
    EXPECT_FALSE(client.Get(fake->Api() + "/users/me", answer));
    EXPECT_TRUE(client.lines.empty()) << client.lines.front();
    client.logLevel = 0;
    Json::Value body(Json::objectValue);
    body["name"] = "Pump 1";
    body["n"] = 3;
    fake->ClearLog();
    // The fake answers this PUT with 404, and the call still succeeds because a PUT is read at any
    // status.
    ASSERT_TRUE(client.Put(fake->Api() + "/users/me", body, answer));
    EXPECT_TRUE(client.HasLine("PUT:" + fake->Api() + "/users/me"));
    EXPECT_TRUE(client.HasLine("RE:curl: 0 response:404"));

    // What the fake received: the compact body and the bearer header of the current token.
    const Json::Value log = fake->Log();
    // A single entry also shows that the PUT used the token already held: the two refusals before
    // it did not end the login.
    ASSERT_EQ(log.size(), 1u);
    // The keys come out sorted, "n" before "name", although they were set the other way round.
    EXPECT_EQ(log[0]["body"].asString(), R"({"n":3,"name":"Pump 1"})");
    const std::string auth = log[0]["headers"]["Authorization"].asString();
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // prefix.
    EXPECT_EQ(auth.rfind("Bearer acc-", 0), 0u) << auth;
    EXPECT_EQ(log[0]["headers"]["Content-Type"].asString(), "application/json");

    // A fresh login and a refresh, all logged at level 0: no secret in any line.
    TestClient other;
    other.server = fake->Api();
    fake->ClearLog();
    // The new client has no token, so one Get makes four requests: 0 is the login, 1 the GET
    // refused with the first token, 2 the refresh, 3 the GET repeated with the second token. The
    // indexes below rely on this order.
    fake->Script("GET", "/api/users/me", 401, "{}");
    ASSERT_TRUE(other.Get(fake->Api() + "/users/me", answer));
    const Json::Value log2 = fake->Log();
    ASSERT_GE(log2.size(), 3u);
    const Json::Value login = ParseJson(log2[0]["body"].asString());
    EXPECT_EQ(log2[0]["path"].asString(), "/api/auth/token");
    EXPECT_EQ(login["username"].asString(), "inspector");
    EXPECT_EQ(login["password"].asString(), "s3cret-Pw");
    const Json::Value refresh = ParseJson(log2[2]["body"].asString());
    const std::string refreshToken = refresh["refreshToken"].asString();
    // An empty text is found in every line, so the search below would fail without any secret
    // having been logged.
    ASSERT_FALSE(refreshToken.empty());
    // Cuts off the seven characters of "Bearer " and leaves the bare token.
    const std::string firstAccess = log2[1]["headers"]["Authorization"].asString().substr(7);
    const std::string secondAccess = log2[3]["headers"]["Authorization"].asString().substr(7);
    EXPECT_NE(firstAccess, secondAccess);
    for (const std::string& secret :
         {std::string("s3cret-Pw"), refreshToken, firstAccess, secondAccess, std::string("ref-")})
        EXPECT_FALSE(AnyLineHolds(other, secret)) << secret;
    // Proves that the client was logging during the login, so the missing secrets are not due to
    // an empty log.
    EXPECT_TRUE(other.HasLine("POST:" + fake->Api() + "/auth/token"));
}

TEST_F(CloudTest, LoginFailuresReportedOncePer10Seconds) {
    client.password = "wrong";
    // The clock is set by hand: the three calls run at 50000, 54000 and 58000, all within 10
    // seconds of the first report.
    client.tick = 50000;
    Json::Value answer;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(client.Get(fake->Api() + "/users/me", answer));
        client.tick += 4000;
    }
    EXPECT_EQ(client.CountLines("post noauth can't connect curl:0, http:401"), 1);
    // Only the connection line is held back; these two are written for every failed call.
    EXPECT_EQ(client.CountLines("err post noauth - cant connect?"), 3);
    EXPECT_EQ(client.CountLines("get can't connect"), 3);
    EXPECT_FALSE(client.IsLoggedIn());
    // The clock now stands at 62000, 12 seconds after the first report, so the line is written a
    // second time.
    EXPECT_FALSE(client.Get(fake->Api() + "/users/me", answer));
    EXPECT_EQ(client.CountLines("post noauth can't connect"), 2);
}

TEST_F(CloudTest, TrailingSlashGivesDoubleSlash) {
    // The server text and the path are joined as they are, so the slash at the end is kept and
    // doubled in the request.
    client.server = fake->Api() + "/";
    client.user = "nobody";
    Json::Value answer;
    EXPECT_FALSE(client.Login());
    EXPECT_EQ(CountRequests(fake->Log(), "POST", "/api//auth/token"), 1);
}

TEST_F(CloudTest, AbortDuringStalledGet) {
    Json::Value answer;
    ASSERT_TRUE(client.Login());
    fake->Script("GET", "/api/slow", 200, "", 1, 20);
    const std::string url = fake->Api() + "/slow";
    // The abort has to come from another thread, since this one is blocked in Get; the half second
    // lets the transfer get under way first.
    std::thread aborter([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        client.SetAbort();
    });
    const auto start = std::chrono::steady_clock::now();
    // A check that does not leave the test is needed before the join: destroying a thread that is
    // still joinable would end the whole program.
    EXPECT_FALSE(client.Get(url, answer));
    aborter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // 42 is curl's code for a transfer stopped by a callback.
    EXPECT_TRUE(client.HasLine("get err (42 - " + url + ")"));
    EXPECT_FALSE(client.IsLoggedIn());
    fake->ClearLog();
    // The abort does not stick: the next call logs in again and succeeds.
    ASSERT_TRUE(client.Get(fake->Api() + "/users/me", answer));
    EXPECT_EQ(CountRequests(fake->Log(), "POST", "/api/auth/token"), 1);
}

TEST_F(CloudTest, OnlyHttpsIsSpoken) {
    SilentListener listener;
    client.server = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/api";
    Json::Value answer;
    EXPECT_FALSE(client.Get(client.server + "/users/me", answer));
    EXPECT_FALSE(client.IsLoggedIn());
    EXPECT_TRUE(client.HasLine("get can't connect"));
    // curl's code 1 is an unsupported protocol, and http:0 means that no response came.
    EXPECT_EQ(client.CountLines("post noauth can't connect curl:1, http:0"), 1);
    // Nothing connected, so nothing was sent.
    pollfd p{listener.Fd(), POLLIN, 0};
    // A waiting connection would make the listening socket readable; 0 means that the 200 ms
    // passed without one.
    EXPECT_EQ(::poll(&p, 1, 200), 0);

    // A certificate that is not the trusted one.
    client.server = fake->Api();
    // The login is made while the fake's certificate is still trusted, so the refusal, curl's code
    // 60, falls on the GET itself.
    ASSERT_TRUE(client.Login());
    TirmonTransferSettings settings;
    settings.caFile = fake->OtherCaFile();
    SetTirmonTransferSettings(settings);
    const std::string url = fake->Api() + "/users/me";
    EXPECT_FALSE(client.Get(url, answer));
    EXPECT_TRUE(client.HasLine("get err (60 - " + url + ")"));
    EXPECT_FALSE(client.IsLoggedIn());
}

TEST_F(CloudTest, TimeOutsEndSilentServices) {
    // Starts from the settings in force so that only the two limits change.
    TirmonTransferSettings settings = GetTirmonTransferSettings();
    settings.connectTimeoutMs = 1000;
    settings.lowSpeedTimeSec = 2;
    SetTirmonTransferSettings(settings);
    Json::Value answer;
    ASSERT_TRUE(client.Login());
    // Headers, then a body that never comes.
    fake->Script("GET", "/api/stall", 200, "", 1, 30);
    const std::string url = fake->Api() + "/stall";
    auto start = std::chrono::steady_clock::now();
    // The connection already stands here, so it is the 2-second limit on low speed that ends the
    // wait, not the connect limit.
    EXPECT_FALSE(client.Get(url, answer));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(client.HasLine("get err (28 - " + url + ")"));
    EXPECT_FALSE(client.IsLoggedIn());

    // A listener that takes the connection and never answers the handshake.
    SilentListener listener;
    client.server = "https://127.0.0.1:" + std::to_string(listener.Port()) + "/api";
    client.lines.clear();
    start = std::chrono::steady_clock::now();
    // The stalled GET ended the login, so this PUT has to log in first, and the time-out shows up
    // in a line of the login's POST.
    EXPECT_FALSE(client.Put(client.server + "/x", Json::Value(Json::objectValue), answer));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(client.HasLine("post noauth can't connect curl:28, http:0"));
    EXPECT_TRUE(client.HasLine("put can't connect"));
    EXPECT_FALSE(client.IsLoggedIn());

    // A logged-in client whose service stops answering: the step-7 line of the verb.
    client.server = fake->Api();
    // With a token in hand the DELETE goes straight to the silent address, so its own error line
    // appears and not the one for a failed login.
    ASSERT_TRUE(client.Login());
    client.lines.clear();
    // The full address is passed to the verb, so client.server can go on pointing at the fake.
    const std::string silent = "https://127.0.0.1:" + std::to_string(listener.Port()) + "/api/x";
    EXPECT_FALSE(client.Delete(silent, answer));
    EXPECT_TRUE(client.HasLine("del err (28 - " + silent + ")"));
    EXPECT_FALSE(client.IsLoggedIn());
}
