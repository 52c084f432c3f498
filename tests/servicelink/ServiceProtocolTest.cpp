/*
 * Checks the framed service messages over real loopback sockets, where a frame is a decimal byte
 * count, a semicolon and a JSON object of string members. Raw bytes or whole messages go in at one
 * end of a SocketPair, and the receive at the other end must give back the message or fail with an
 * error text in result_info. Timing tests bound how long a receive or an exchange may wait, and
 * one test checks that exchanges on different sockets take turns. Other tests need no socket and
 * compare the JSON, the display text and the parsed documents directly.
 */
#include "online/servicelink/ServiceProtocol.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>

#include <atomic>
#include <chrono>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A connected pair of loopback TCP sockets: the test writes raw bytes on peer.
struct SocketPair {
    platform::SocketHandle listening = platform::kInvalidSocket;
    platform::SocketHandle near = platform::kInvalidSocket;
    platform::SocketHandle peer = platform::kInvalidSocket;
    SocketPair() {
        platform::ListenStage stage;
        listening = platform::ListenTcpSocket("127.0.0.1", 0, stage);
        // Listening on port 0 lets the system pick a free port, so the number to connect to has to
        // be asked of the socket.
        sockaddr_in address{};
        socklen_t size = sizeof address;
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size);
        // Connecting before accepting works on one thread because the system completes the
        // handshake for a listening socket and queues the connection until it is accepted.
        ConnectServiceSocket(QStringLiteral("127.0.0.1"), ntohs(address.sin_port), near);
        peer = platform::AcceptTcpSocket(listening, 2000);
    }
    ~SocketPair() {
        platform::CloseSocket(near);
        platform::CloseSocket(peer);
        platform::CloseSocket(listening);
    }
    // The bytes must go out in one send. MSG_NOSIGNAL turns a broken connection into a failed
    // check instead of a SIGPIPE that ends the test program. A failed ASSERT leaves this helper,
    // not the calling test.
    void Write(const QByteArray& bytes) const {
        ASSERT_EQ(::send(peer, bytes.constData(), bytes.size(), MSG_NOSIGNAL), bytes.size());
    }
};

// Counts the CPU time of the calling thread alone. Time spent blocked adds nothing, so the
// difference across a wait tells a sleeping wait from a spinning one.
double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

} // namespace

// A count outside 1 to 9999999, or one of more than 8 digits, is refused with a text naming it. A
// complete payload that is no JSON object of strings gets the j2cmd_msg text instead.
TEST(ServiceProtocolTest, BrokenFramesAndTheirTexts) {
    struct Case {
        const char* name;
        QByteArray bytes;
        // Ends the peer's sending side after the bytes, so that the reader meets the end of the
        // stream inside a payload: count 10 is announced, but 4 bytes come.
        bool close;
        const char* info;
    };
    const Case cases[] = {
        {"three non-JSON bytes", "3;abc", false, "err j2cmd_msg"},
        {"count 0", "0;", false, "len info wrong  len <= 0 || len > 9999999 :0"},
        {"count -5", "-5;", false, "len info wrong  len <= 0 || len > 9999999 :-5"},
        {"nine digits", "123456789", false, "len info too long > 8 :123456789"},
        {"count 10, four bytes", "10;{\"a\"", true, "len info wrong  len <= 0 || len > 9999999 :10"},
        {"not an object", "7;[\"a\",1]", false, "err j2cmd_msg"},
        {"a member that is no string", "8;{\"a\": 1}", false, "err j2cmd_msg"},
    };
    for (const Case& c : cases) {
        // A new pair for each case, so bytes left unread by one broken frame cannot be taken for
        // the start of the next.
        SocketPair pair;
        pair.Write(c.bytes);
        if (c.close)
            ::shutdown(pair.peer, SHUT_WR);
        // Starts with a command so that the Has check below proves a failed receive drops the
        // former content.
        ServiceMessage message(QStringLiteral("kept?"));
        EXPECT_FALSE(ReceiveServiceMessage(pair.near, message)) << c.name;
        EXPECT_EQ(message.Get("result"), QStringLiteral("err")) << c.name;
        EXPECT_EQ(message.Get("result_info"), QString::fromUtf8(c.info)) << c.name;
        EXPECT_FALSE(message.Has("command")) << c.name;
    }
    // Nothing past the ninth digit was taken: the rest is still there.
    SocketPair pair;
    pair.Write("123456789;rest");
    ServiceMessage message;
    EXPECT_FALSE(ReceiveServiceMessage(pair.near, message));
    // One byte more than is read: the zero left at the end terminates the text for the comparison.
    char rest[6] = {};
    EXPECT_EQ(::recv(pair.near, rest, 5, 0), 5);
    EXPECT_STREQ(rest, ";rest");
}

// An end of stream before any count has come is not reported at once: the receive keeps waiting
// and gives up after 5 s. A socket at its end always polls as readable, so a loop without a pause
// would spin; the CPU limit of 0.2 s catches that.
TEST(ServiceProtocolTest, SilentCloseFailsAfterFiveSecondsWithoutBusyWaiting) {
    SocketPair pair;
    ::shutdown(pair.peer, SHUT_WR);
    ServiceMessage message;
    const double cpu = ThreadCpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReceiveServiceMessage(pair.near, message));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
            .count();
    EXPECT_GE(ms, 5000);
    EXPECT_LT(ms, 6000);
    EXPECT_LT(ThreadCpuSeconds() - cpu, 0.2);
    EXPECT_TRUE(message.Get("result_info").startsWith(QStringLiteral("tout for response reached...50")));
}

TEST(ServiceProtocolTest, ReadErrorFailsAtOnce) {
    SocketPair pair;
    // A reset: the peer closes with unread data of its own.
    linger hard{1, 0};
    ::setsockopt(pair.peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    // With linger on and a time of zero, this close sends a reset instead of an ordinary end of
    // stream, so the read gets ECONNRESET and not the silent close of the test above.
    platform::CloseSocket(pair.peer);
    // Gives the reset time to reach the near end before the read begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ServiceMessage message;
    EXPECT_FALSE(ReceiveServiceMessage(pair.near, message));
    EXPECT_EQ(message.Get("result_info"), QStringLiteral("err recv %1").arg(ECONNRESET));
}

// Both frames are sent before the first read, so they can lie together in the receive buffer. The
// receive must stop exactly at the end of the first payload, or the second message would lose its
// beginning.
TEST(ServiceProtocolTest, BackToBackFramesAreTwoMessages) {
    SocketPair pair;
    ServiceMessage first(QStringLiteral("one"));
    ServiceMessage second(QStringLiteral("two"));
    second["db"] = QStringLiteral("x");
    ASSERT_TRUE(SendServiceMessage(pair.peer, first));
    ASSERT_TRUE(SendServiceMessage(pair.peer, second));
    ServiceMessage a, b;
    ASSERT_TRUE(ReceiveServiceMessage(pair.near, a));
    ASSERT_TRUE(ReceiveServiceMessage(pair.near, b));
    // The command alone: the db member of the second frame has not leaked into the first.
    EXPECT_EQ(a.Values().size(), 1u);
    EXPECT_EQ(a.Get("command"), QStringLiteral("one"));
    EXPECT_EQ(b.Get("command"), QStringLiteral("two"));
    EXPECT_EQ(b.Get("db"), QStringLiteral("x"));
}

TEST(ServiceProtocolTest, StyledJsonAndTextForms) {
    ServiceMessage message(QStringLiteral("start"));
    message["db"] = QStringLiteral("Měřicí bod");
    message["mode"] = QStringLiteral("continue");
    const std::string expected =
        "{\n\t\"command\" : \"start\",\n\t\"db\" : \"M\\u011b\\u0159ic\\u00ed bod\",\n"
        "\t\"mode\" : \"continue\"\n}\n";
    EXPECT_EQ(message.ToJson(), expected);
    ServiceMessage back;
    ASSERT_TRUE(back.FromJson(expected.data(), expected.size()));
    EXPECT_EQ(back.Get("db"), QStringLiteral("Měřicí bod"));
    EXPECT_EQ(back.ToJson(), expected);
    // Members out of key order read the same.
    const std::string shuffled =
        "{\"mode\":\"continue\",\"db\":\"M\\u011b\\u0159ic\\u00ed bod\",\"command\":\"start\"}";
    ASSERT_TRUE(back.FromJson(shuffled.data(), shuffled.size()));
    EXPECT_EQ(back.ToJson(), expected);

    EXPECT_EQ(ServiceMessage().ToText(),
              QStringLiteral("cmd not found\r\nresult not found\r\ninfo not found\r\n"));
    ServiceMessage reply(QStringLiteral("ver"));
    // A default-made QString adds no result_info member, so the text form says "info not found"
    // although the result is ok.
    reply.SetOk(QString());
    EXPECT_FALSE(reply.Has("result_info"));
    EXPECT_TRUE(reply.IsResultOk());
    EXPECT_EQ(reply.ToText(), QStringLiteral("cmd : ver\r\nresult : ok\r\ninfo not found\r\n"));
    reply.SetError(QStringLiteral("bad"));
    EXPECT_EQ(reply.ToText(), QStringLiteral("cmd : ver\r\nresult : err\r\ninfo : \r\nbad\r\n"));
    // The comparison with ok is exact: upper case or a trailing space already makes the result not
    // ok.
    for (const char* result : {"OK", "ok ", "", "err"}) {
        ServiceMessage m;
        m["result"] = QString::fromLatin1(result);
        EXPECT_FALSE(m.IsResultOk()) << result;
    }
    EXPECT_EQ(ProcessStateName(3), QStringLiteral("running"));
    EXPECT_EQ(ProcessStateName(7), QStringLiteral("undef"));
}

// ToJson must give byte for byte what JsonCpp's styled writer gives for the same members. The last
// literal is split because b is a hex digit and would otherwise be read as part of the \xD800
// escape.
TEST(ServiceProtocolTest, JsonTextIsTheStyledWritersText) {
    // Values with every kind of character the writer escapes, a character beyond the BMP and
    // a lone surrogate.
    const QString values[] = {QString(),
                              QStringLiteral("plain / text"),
                              QStringLiteral("q\"b\\s"),
                              QString::fromUtf16(u"\b\f\n\r\t\x01\x1f\x7f"),
                              QStringLiteral("Měřicí bod €"),
                              QString::fromUtf16(u"\U0001F600 x"),
                              QString::fromUtf16(u"a\xD800"
                                                 u"b")};
    ServiceMessage message;
    int n = 0;
    for (const QString& value : values)
        message[std::string("k") + std::to_string(n++)] = value;
    // The key is UTF-8 with a non-ASCII first character, so the escaping of member names is
    // compared as well as that of values.
    message["\xc3\xa9key"] = QStringLiteral("v");
    Json::Value root(Json::objectValue);
    for (const auto& [key, value] : message.Values())
        root[key] = value.toUtf8().toStdString();
    std::ostringstream styled;
    Json::StyledStreamWriter("\t").write(styled, root);
    EXPECT_EQ(message.ToJson(), styled.str());
    EXPECT_EQ(ServiceMessage().ToJson(), "{}\n");
}

// The list comes back sorted by name, whatever the order in the document. A pid that is no number
// or does not fit becomes 0 while its entry stays, and text that does not parse gives an empty
// result instead of an error.
TEST(ServiceProtocolTest, Documents) {
    const std::vector<DbListEntry> list =
        ParseDbListDocument("{\"b\": {\"state\": \"running\", \"mode\": \"continue\", \"pid\": 42},"
                            " \"a\": {\"state\": \"stopped\", \"mode\": \"stopped\", \"pid\": \"7\"}}");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "a");
    EXPECT_EQ(list[0].pid, 0); // a text is no number
    EXPECT_EQ(list[1].name, "b");
    EXPECT_EQ(list[1].state, "running");
    EXPECT_EQ(list[1].mode, "continue");
    EXPECT_EQ(list[1].pid, 42);
    EXPECT_TRUE(ParseDbListDocument("not running").empty());
    // Whole numbers beyond a 64-bit pid are no pid either.
    for (const char* pid : {"18446744073709551615", "1e19", "-1e300"}) {
        const std::vector<DbListEntry> odd =
            ParseDbListDocument(std::string("{\"a\": {\"pid\": ") + pid + "}}");
        ASSERT_EQ(odd.size(), 1u) << pid;
        EXPECT_EQ(odd[0].pid, 0) << pid;
    }

    const DbInfoDocument info =
        ParseDbInfoDocument("{\"state\": \"waiting\", \"deadline_sec\": \"3\", \"last_download\": "
                            "\"20261227_101112\", \"devices\": []}");
    EXPECT_EQ(info.state, "waiting");
    EXPECT_EQ(info.lastDownload, "20261227_101112");
    const DbInfoDocument none = ParseDbInfoDocument("{broken");
    EXPECT_TRUE(none.state.empty());
    EXPECT_TRUE(none.lastDownload.empty());
}

// Every client has its own socket, so the sockets alone would let the 8 exchanges run side by
// side. That they do not shows ExchangeServiceMessage lets one exchange finish before the next
// begins. The 24 requests therefore take at least 24 * 20 = 480 ms.
TEST(ServiceProtocolTest, ExchangesOfManyThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    std::vector<std::unique_ptr<SocketPair>> pairs;
    for (int i = 0; i < kThreads; ++i)
        pairs.push_back(std::make_unique<SocketPair>());
    // One slow echo peer for all: it notes when a request is complete and when the next begins.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> done{false};
    std::vector<std::thread> peers;
    for (int i = 0; i < kThreads; ++i)
        peers.emplace_back([&, i] {
            platform::SocketHandle socket = pairs[i]->peer;
            for (int n = 0; n < 3; ++n) {
                ServiceMessage request;
                if (!ReceiveServiceMessage(socket, request))
                    return;
                // A value other than 0 before the add means another peer holds a request it has
                // not yet answered; the 20 ms pause below makes such an overlap likely to be seen.
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                request.SetOk(request.Get("db"));
                // Must come before the reply: once a client has its answer, the next exchange may
                // begin, and a count lowered later would look like an overlap.
                inside.fetch_sub(1);
                SendServiceMessage(socket, request);
            }
        });
    std::vector<std::thread> clients;
    std::atomic<int> good{0};
    for (int i = 0; i < kThreads; ++i)
        clients.emplace_back([&, i] {
            for (int n = 0; n < 3; ++n) {
                ServiceMessage message(QStringLiteral("echo"));
                // Differs for every request, such as 31 for the second one of thread 3, so an
                // answer that reached the wrong client would not be counted as good.
                message["db"] = QString::number(i * 10 + n);
                if (ExchangeServiceMessage(pairs[i]->near, message) &&
                    message.Get("result_info") == QString::number(i * 10 + n))
                    ++good;
            }
        });
    for (auto& t : clients)
        t.join();
    done = true;
    for (auto& t : peers)
        t.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(good, kThreads * 3);
}

// Nobody reads the peer's end, yet the small request still fits the socket buffers and is sent.
// What runs out is the wait for the reply, and the failed exchange leaves the timeout text in the
// caller's message.
TEST(ServiceProtocolTest, PeerThatNeverAnswersEndsTheExchange) {
    // The collector's real wait, and a short one for the rule itself (the console's 30 s would
    // only wait longer).
    for (int waitMs : {kCollectorReplyWaitMs, 400}) {
        SocketPair pair;
        ServiceMessage message(QStringLiteral("INFO"));
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_FALSE(ExchangeServiceMessage(pair.near, message, waitMs));
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
                .count();
        EXPECT_GE(ms, waitMs);
        EXPECT_LT(ms, waitMs + 1000);
        EXPECT_TRUE(message.Get("result_info").startsWith(QStringLiteral("tout for response reached...")));
    }
}

TEST(ServiceProtocolTest, DeepOrThrowingFramesAreMalformed) {
    // Builds depth levels around inner; braces need a key at each level, so depth 2 with inner 1
    // gives {"k":{"k":1}}.
    auto nested = [](int depth, char open, char close, const std::string& inner) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open == '{' ? std::string("{\"k\":") : std::string(1, open);
        text += inner;
        text += std::string(static_cast<size_t>(depth), close);
        return text;
    };
    const std::string frames[] = {
        nested(1001, '[', ']', ""), nested(1001, '{', '}', "1"),
        "{\"a\": " + nested(64, '[', ']', "") + "}", // 65 levels with the outer object
    };
    for (const std::string& frame : frames) {
        SocketPair pair;
        // The count is the payload's length in bytes: the 65-level frame has 6 + 128 + 1 = 135, so
        // it goes out as 135; and the text.
        pair.Write(QByteArray::number(qsizetype(frame.size())) + ';' + QByteArray::fromStdString(frame));
        ServiceMessage message;
        EXPECT_FALSE(ReceiveServiceMessage(pair.near, message)) << frame.size();
        EXPECT_EQ(message.Get("result_info"), QStringLiteral("err j2cmd_msg"));
        EXPECT_TRUE(ParseDbListDocument(frame).empty());
    }
    // 64 levels still parse; brackets inside strings, escaped quotes among them, are no nesting.
    const std::vector<DbListEntry> deepest = ParseDbListDocument("{\"a\": " + nested(63, '[', ']', "") + "}");
    ASSERT_EQ(deepest.size(), 1u);
    // Holds 200 brackets in a string, far above the limit of 64. A scan that took the escaped
    // quote for the end of the string would count the 100 braces after it as levels.
    const std::string text = "{\"a\": \"" + std::string(100, '[') + "\\\"" + std::string(100, '{') + "\"}";
    ServiceMessage flat;
    ASSERT_TRUE(flat.FromJson(text.data(), text.size()));
    // 100 + 1 + 100: the escaped quote counts as one character once decoded.
    EXPECT_EQ(flat.Get("a").size(), 201);
}

TEST(ServiceProtocolTest, PauseInsideAMessageEndsTheRead) {
    // In the count, and in the payload; a long frame that keeps coming is read whole.
    for (const QByteArray& begun : {QByteArray("2"), QByteArray("20;{")}) {
        SocketPair pair;
        pair.Write(begun);
        const auto start = std::chrono::steady_clock::now();
        ServiceMessage message;
        // The wait without limit does not cover silence inside a message that has begun: that has
        // its own bound, here 300 ms. One frame stops before its semicolon, the other after 1 of
        // 20 payload bytes.
        EXPECT_FALSE(ReceiveServiceMessage(pair.near, message, kWaitWithoutLimit, 300));
        EXPECT_TRUE(message.Get("result_info").startsWith(QStringLiteral("tout for response reached...")));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    SocketPair pair;
    ServiceMessage big(QStringLiteral("x"));
    big["v"] = QString(3000000, u'a');
    // Sends from its own thread because about 3 MB can exceed the socket buffers: the send would
    // then block until the near end reads, which happens on this thread.
    std::thread writer([&] { SendServiceMessage(pair.peer, big); });
    ServiceMessage got;
    EXPECT_TRUE(ReceiveServiceMessage(pair.near, got, kWaitWithoutLimit, 300));
    writer.join();
    EXPECT_EQ(got.Get("v").size(), 3000000);
}
