// The websocket link of the CTC units against a CTC system of the tests on loopback: the
// envelope as the server receives it, the login and its failures, whole messages of every size,
// time-outs, the stop flag, a closed connection, the dispatch of received messages, the times
// of the messages and the masking of the secrets in the traffic log.
#include "online/wireless/CtcPeer.h"

#include "core/ProgramKind.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineStruct.h"
#include "database/sqlite/DB_SQLite.h"
#include "online/wireless/CtcLink.h"
#include "platform/ProcessEnd.h"
#include "support/TestSupport.h"
#include "support/ThreadSanitizerBuild.h"
#include "tests/database/DbTestSupport.h"
#include "tests/database/JsonTestSupport.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

using namespace dbtest;
using namespace wirelesstest;

namespace {

// Drives the link as a unit does, through LinkUnit, which is online unit and link in one and notes
// the handler calls that DispatchMessage makes. The test system plays the server and keeps what it
// received, while the unit's log lines reach the recording sink through the database object; most
// tests compare both sides. SilentPeer is a second, minimal server for sends that get stuck. The
// fixture runs in collector mode, where a request waits for its answer until the stop flag is set.
// A test that sets the flag puts it back to 0 before it uses the link again, or the next wait
// would end at once.
double CtcLinkMsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A unit that holds the link and records what its handlers are handed.
class LinkUnit : public IOnlineUnit, public CtcLink {
public:
    // IOnlineUnit is listed first among the bases and so is complete when CtcLink receives the
    // reference to it.
    explicit LinkUnit(I_Db* db) : IOnlineUnit(Definition(), db), CtcLink(static_cast<IOnlineUnit&>(*this)) {}
    // Stopped here and not in a base destructor, while the handlers below and the vectors they
    // write to still exist.
    ~LinkUnit() override { StopThreads(); }

    // The qualified name is needed: a plain Disconnect() would call this override again without
    // end. The same holds for IsConnected.
    bool Disconnect() override { return CtcLink::Disconnect(); }
    bool IsConnected() const override { return CtcLink::IsConnected(); }

    // One line for each handler call, in the order of the calls. Tests compare the whole vector,
    // so an extra, missing or misplaced call fails as well. It has no lock because the tests
    // dispatch on their own thread.
    std::vector<std::string> calls;
    std::vector<uint32_t> reported; // the serials UpdateReportedSensor knows

protected:
    void OnBattery(const Json::Value& data) override { calls.push_back("battery " + Compact(data)); }
    void OnBatteries(const Json::Value& data) override { calls.push_back("batteries " + Compact(data)); }
    void OnTemperature(const Json::Value& data) override { calls.push_back("temperature " + Compact(data)); }
    void OnTemperatures(const Json::Value& data) override {
        calls.push_back("temperatures " + Compact(data));
    }
    void OnReading(const Json::Value& reading) override {
        calls.push_back("reading " + std::to_string(reading["Serial"].asUInt()));
    }
    void SetSensorStatus(uint32_t serial, const QString& text) override {
        calls.push_back("status " + std::to_string(serial) + " " + text.toStdString());
    }
    void TakeReading(uint32_t serial) override { calls.push_back("take " + std::to_string(serial)); }
    // The result tells the dispatcher whether the serial is known. With 7 in the list a settings
    // confirmation for 7 is followed by a new reading, one for 8 is not.
    bool UpdateReportedSensor(uint32_t serial, const Json::Value& data) override {
        calls.push_back("update " + std::to_string(serial) + " " + Compact(data));
        return std::find(reported.begin(), reported.end(), serial) != reported.end();
    }

private:
    // Static because it is called for a base's constructor argument, before any part of the object
    // exists.
    static QString Definition() {
        OnlineStruct d;
        d.GUID = QStringLiteral("ctc-link-1");
        d.Name = QStringLiteral("CTC");
        d.Type = OnlineUnitType::Ctc;
        d.Enable = 1;
        return d.ToText();
    }
    // An empty indentation puts the value on one line. JsonCpp writes members sorted by name, so
    // the expected texts have GMode before Serial even where the message has them the other way
    // round.
    static std::string Compact(const Json::Value& v) {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        return Json::writeString(builder, v);
    }
};

// A websocket peer that logs the client in and then reads nothing more, so that what the
// client sends piles up in the socket buffers.
class SilentPeer {
public:
    // Returns once the server listens, so Address() can be used straight away. The wait tests the
    // port under the lock, so a notification sent before the wait began is not missed.
    SilentPeer() {
        m_Thread = std::thread([this] { Serve(); });
        std::unique_lock lock(m_Lock);
        m_Started.wait(lock, [this] { return m_Port != 0; });
    }
    // The quit is queued to the loop's own thread. Should the loop not have been entered yet, the
    // call waits in its queue and still ends it, whereas a direct quit() at that moment would be
    // lost.
    ~SilentPeer() {
        QMetaObject::invokeMethod(m_Loop, "quit", Qt::QueuedConnection);
        m_Thread.join();
    }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_Port); }

private:
    // The loop, the server and its sockets are created and destroyed on this thread, which also
    // runs their slots. Port 0 lets the system choose a free port, so parallel test runs do not
    // collide.
    void Serve() {
        QEventLoop loop;
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
            QTcpSocket* socket = server.nextPendingConnection();
            socket->setParent(&server);
            // One buffer for each connection, shared with the slot below, which outlives this one.
            // Handshake and frames can arrive in pieces of any size, so each call appends and
            // starts parsing again.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                // The buffer size of 1 set after the login doubles as the mark that the login is
                // done.
                if (socket->readBufferSize() == 1)
                    return; // logged in: nothing is read any more
                *buffer += socket->readAll();
                const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                // After the handshake the request head is replaced by the 13 bytes "HTTP-DONE" and
                // a blank line. The marker keeps the head from being answered twice, and its blank
                // line lets the search above succeed on later calls.
                if (!buffer->startsWith("HTTP-DONE")) {
                    QByteArray key;
                    // Header names are matched without regard to case, but the key is cut from the
                    // untouched line because its own case matters. The name with its colon is 18
                    // characters long; trimming also removes the carriage return left by the
                    // split.
                    for (const QByteArray& line : buffer->left(headEnd).split('\n'))
                        if (line.toLower().startsWith("sec-websocket-key:"))
                            key = line.mid(18).trimmed();
                    const QByteArray accept =
                        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                 QCryptographicHash::Sha1)
                            .toBase64();
                    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                  "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                                  accept + "\r\n\r\n");
                    *buffer = "HTTP-DONE\r\n\r\n" + buffer->mid(headEnd + 4);
                }
                // The login frame (masked, short): answered once it is all there.
                const QByteArray frames = buffer->mid(13);
                // Two bytes are needed before the length can be read. Each early return waits for
                // the next readyRead, as the bytes so far stay in the buffer.
                if (frames.size() < 2)
                    return;
                // The top bit of the second byte marks a masked frame and is cut off. The header
                // counts 2 bytes plus the 4 of the mask key; the text is not unmasked, since the
                // peer accepts whatever login it gets.
                qsizetype length = frames[1] & 0x7f;
                qsizetype header = 2 + 4;
                // 126 means that the length follows in two bytes, high byte first: 0x00 0xC8 is
                // 200. The casts to uint8_t keep 0xC8 from being taken as a negative char.
                if (length == 126) {
                    if (frames.size() < 4)
                        return;
                    length = (qsizetype(uint8_t(frames[2])) << 8) | uint8_t(frames[3]);
                    header += 2;
                }
                if (frames.size() < header + length)
                    return;
                const QByteArray answer =
                    R"({"Type": "RTN_LOGIN", "Data": {"Verified": true, "SessionID": "s"}})";
                QByteArray frame;
                // 0x81 is a complete text frame. The answer has 67 bytes, and being below 126 its
                // length fits in the single byte that follows; a server's frames carry no mask.
                frame.append(char(0x81));
                frame.append(char(answer.size()));
                socket->write(frame + answer);
                // With one byte of room and nobody reading, Qt stops taking data from the system,
                // whose buffers then fill until the client cannot send any more.
                socket->setReadBufferSize(1);
            });
        });
        {
            // Loop and port are set under the lock the constructor waits with, so once it sees a
            // port the loop pointer is valid for the destructor too.
            std::lock_guard lock(m_Lock);
            m_Loop = &loop;
            m_Port = server.serverPort();
        }
        m_Started.notify_all();
        loop.exec();
    }

    std::mutex m_Lock;
    std::condition_variable m_Started;
    uint16_t m_Port = 0;
    // Points to a local of Serve and is valid until the loop has been told to quit, which the
    // destructor does as its last use of it.
    QEventLoop* m_Loop = nullptr;
    std::thread m_Thread;
};

class CtcLinkTest : public ::testing::Test {
protected:
    // Collector mode is the default here; a test of the main program's behaviour turns it off
    // itself.
    void SetUp() override {
        SetRunningInCollector(true);
        m_Unit = std::make_unique<LinkUnit>(&m_Db);
    }
    // The unit goes first, while the database, the sink and the server it uses are still there,
    // and before the mode it ran in changes.
    void TearDown() override {
        m_Unit.reset();
        SetRunningInCollector(false);
    }
    bool Login() {
        return m_Unit->ConnectAndLogin(m_System.AddressText(), QStringLiteral("user@example.com"),
                                       QStringLiteral("secret"));
    }
    // The unit's log lines without the unit's name.
    QStringList Lines() const {
        QStringList out;
        for (QString line : m_Sink.Messages())
            out << line.remove(QStringLiteral("CTC - "));
        return out;
    }
    // Compares the beginning of a line, so a test can name the fixed part and leave out text that
    // varies, such as a message's content.
    bool LogHas(const QString& start) const {
        for (const QString& line : Lines())
            if (line.startsWith(start))
                return true;
        return false;
    }

    TestCtcSystem m_System;
    RecordingSink m_Sink;
    DB_SQLite m_Db{QStringLiteral("m"), &m_Sink};
    std::unique_ptr<LinkUnit> m_Unit;
};

// Compares the texts literally, including the uneven blanks of the envelope, and also checks that
// the server can parse them. The login goes out without a session id; the later messages carry the
// one its answer gave. GRange 8 is sent as the text "+/- 8g".
TEST_F(CtcLinkTest, TheEnvelopeReachesTheServerByteForByte) {
    ASSERT_TRUE(Login());
    EXPECT_TRUE(m_Unit->IsConnected());
    EXPECT_EQ(m_Unit->GetSessionId(), "sess-4711");
    CTCSensorEntry entry(40871);
    entry.Coupling = 1;
    entry.ReadInterval = 5;
    entry.GRange = 8;
    entry.FreqMode = 12800;
    entry.Samples = 51200;
    ASSERT_TRUE(m_Unit->SendMessage("GET_DYN", ""));
    ASSERT_TRUE(m_Unit->SendMessage("TAKE_DYN_READING", FormatCtcTakeReadingData(40871)));
    ASSERT_TRUE(m_Unit->SendMessage("POST_DYN_WRITE_UPDATE", FormatCtcWriteUpdateData(40871, entry)));
    // Four messages are the login and the three sends. The wait is needed because a send can
    // return before the server has read the message.
    ASSERT_TRUE(m_System.WaitForReceived("", 4, 5000));

    const std::vector<CtcReceived> received = m_System.Received();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].text, R"({"Type": "POST_LOGIN","From": "UI","To": "SERV","SessionID": "", )"
                                R"("Data": {"Email": "user@example.com", "Password" : "secret"}})");
    EXPECT_EQ(received[1].text,
              R"({"Type": "GET_DYN","From": "UI","To": "SERV","SessionID": "sess-4711", "Data": {}})");
    EXPECT_EQ(received[2].text, R"({"Type": "TAKE_DYN_READING","From": "UI","To": "SERV","SessionID": )"
                                R"("sess-4711", "Data": {"Serial": 40871}})");
    EXPECT_EQ(received[3].text, R"({"Type": "POST_DYN_WRITE_UPDATE","From": "UI","To": "SERV","SessionID": )"
                                R"("sess-4711", "Data": {"Serial": 40871, "Coupling": 1, "ReadInterval": 5, )"
                                R"("GMode": "+/- 8g", "FreqMode": 12800, "Samples": 51200}})");
    for (const CtcReceived& r : received)
        EXPECT_TRUE(r.data.isObject()) << r.text; // valid JSON as the server reads it
    // The written settings come back as a confirmation.
    Json::Value answer;
    // Takes the oldest unread message. The answers come in the order of the sends, so this is the
    // RTN_DYN for GET_DYN.
    ASSERT_TRUE(m_Unit->ReceiveMessage(answer, 5000));
    EXPECT_EQ(answer["Type"].asString(), "RTN_DYN");
}

// Checks the test system itself, since the other tests rest on its answers: the sensor list,
// readings in both shapes, settings writes, scripted replies and silence.
TEST_F(CtcLinkTest, TheTestSystemAnswersSensorsReadingsAndSettingsWrites) {
    CtcSystemSensor sensor;
    sensor.serial = 40871;
    sensor.gMode = 8;
    m_System.SetSensors({sensor});
    CtcReadingSpec spec;
    // 2000 samples a second and 50 Hz give 40 samples to a period. Sample 10 is thus the peak, 0.5
    // on Z, and sample 5 is 0.5 * sin(45 degrees) = 0.354.
    spec.fs = 2000;
    spec.samples = 1000;
    spec.frequencyHz = 50;
    spec.ampZ = 0.5;
    spec.serialAsText = true;
    m_System.SetReading(40871, spec);
    ASSERT_TRUE(Login());

    Json::Value answer;
    ASSERT_TRUE(m_Unit->Request("GET_DYN", "", answer));
    CTCSensorEntry reported;
    reported.FromSystemJson(answer["Data"][0]);
    EXPECT_EQ(reported.Serial, 40871u);
    EXPECT_EQ(reported.GRange, 8);
    EXPECT_EQ(reported.ConnectionState, 1);

    ASSERT_TRUE(m_Unit->Request("TAKE_DYN_READING", FormatCtcTakeReadingData(40871), answer));
    EXPECT_EQ(answer["Type"].asString(), "NOT_DYN_READING");
    const Json::Value& reading = answer["Data"]["Reading"];
    EXPECT_EQ(reading["Serial"].asString(), "40871");
    EXPECT_EQ(reading["Fs"].asInt(), 2000);
    ASSERT_EQ(reading["Z"].size(), 1000u);
    EXPECT_FLOAT_EQ(reading["Z"][5].asFloat(), TestCtcSystem::SampleOf(0.5, 50, 2000, 5));
    EXPECT_NEAR(reading["Z"][10].asDouble(), 0.5, 1e-6); // a quarter period of 50 Hz at 2000 Hz
    EXPECT_NEAR(reading["X"][10].asDouble(), 1.0, 1e-6);
    SYSTEMTIME local{};
    EXPECT_TRUE(ParseCtcTime(reading, local));

    // Another serial gets the default reading, as a list when asked.
    CtcReadingSpec listed;
    // The same kind of request is then answered with RTN_DYN_READINGS, whose Data is an array of
    // readings, in place of NOT_DYN_READING with one reading under Data.
    listed.asReturnList = true;
    m_System.SetReading(7, listed);
    ASSERT_TRUE(m_Unit->Request("TAKE_DYN_READING", FormatCtcTakeReadingData(7), answer));
    EXPECT_EQ(answer["Type"].asString(), "RTN_DYN_READINGS");
    EXPECT_EQ(answer["Data"][0]["Samples"].asUInt(), 12800u);
    EXPECT_EQ(answer["Data"][0]["Y"].size(), 12800u);

    // A settings write is confirmed, and the sensor list reports it from then on.
    CTCSensorEntry wanted(40871);
    wanted.Coupling = 1;
    wanted.GRange = 2;
    wanted.Samples = 6400;
    ASSERT_TRUE(m_Unit->Request("POST_DYN_WRITE_UPDATE", FormatCtcWriteUpdateData(40871, wanted), answer));
    EXPECT_EQ(answer["Type"].asString(), "NOT_DYN_CONFIG_UPDATE");
    // Starts from the entry the sensor list gave, as a confirmation updates an existing entry.
    CTCSensorEntry confirmed = reported;
    confirmed.UpdateFromConfigJson(answer["Data"]);
    EXPECT_EQ(confirmed.Coupling, 1);
    EXPECT_EQ(confirmed.GRange, 2);
    EXPECT_EQ(confirmed.Samples, 6400);
    ASSERT_TRUE(m_Unit->Request("GET_DYN", "", answer));
    EXPECT_EQ(answer["Data"][0]["GMode"].asString(), "+/- 2g");
    EXPECT_EQ(answer["Data"][0]["ReadRate"].asInt(), 1);

    // Scripted replies replace the built-in ones; unanswered readings are only recorded.
    m_System.SetReplyScript("GET_DYN", [](const CtcReceived& r) {
        return std::vector<std::string>{TestCtcSystem::Message("SCRIPTED", Json::Value(r.sessionId))};
    });
    ASSERT_TRUE(m_Unit->Request("GET_DYN", "", answer));
    EXPECT_EQ(answer["Type"].asString(), "SCRIPTED");
    EXPECT_EQ(answer["Data"].asString(), "sess-4711");
    m_System.SetReplyScript("GET_DYN", nullptr);
    m_System.SetAnswerReadings(false);
    ASSERT_TRUE(m_Unit->SendMessage("TAKE_DYN_READING", FormatCtcTakeReadingData(40871)));
    // The count runs over the whole test: the readings asked of 40871 and 7 before, and this one.
    // It shows that the request arrived, so the silence checked next is the server's choice.
    EXPECT_TRUE(m_System.WaitForReceived("TAKE_DYN_READING", 3, 5000));
    EXPECT_FALSE(m_Unit->ReceiveMessage(answer, 300));
    ASSERT_TRUE(m_Unit->Request("GET_DYN", "", answer));
    EXPECT_EQ(answer["Type"].asString(), "RTN_DYN");
}

// The secrets contain a quote, a backslash and a tab, which must be escaped to keep the envelope
// valid JSON and must not make the masking stop too early. The traffic log is switched on before
// the login so that the login's own lines are covered.
TEST_F(CtcLinkTest, LoginTextsAreEscapedAndTheTrafficLogMasksTheSecrets) {
    const std::string login = "o\"neil\\x@example.com";
    const std::string password = "pa\"ss\\wo\trd";
    m_System.SetCredentials(login, password);
    m_Unit->SetTrafficLog(true);
    ASSERT_TRUE(m_Unit->ConnectAndLogin(m_System.AddressText(), QString::fromStdString(login),
                                        QString::fromStdString(password)));
    const std::vector<CtcReceived> logins = m_System.ReceivedOfType("POST_LOGIN");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_NE(logins[0].text.find(R"("Email": "o\"neil\\x@example.com", "Password" : "pa\"ss\\wo\trd")"),
              std::string::npos)
        << logins[0].text;
    // Once parsed, the texts equal the originals, so the escaping neither loses nor doubles a
    // character.
    EXPECT_EQ(logins[0].data["Email"].asString(), login);
    EXPECT_EQ(logins[0].data["Password"].asString(), password);

    // Lines of every kind that show message text, with the secrets in them.
    ASSERT_TRUE(m_Unit->SendMessage("GET_DYN", ""));
    Json::Value answer;
    ASSERT_TRUE(m_Unit->ReceiveMessage(answer, 5000));
    m_System.SendText(
        TestCtcSystem::Message("NOT_ERR", ParseJson(R"({"Error": "bad", "SessionID": "sess-4711"})")));
    m_System.SendText(TestCtcSystem::Message("NOT_ODD", ParseJson(R"({"Password": "pa\"ss"})")));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_Unit->ReceiveMessage(answer, 5000));
        m_Unit->DispatchMessage(answer);
    }
    // The lines that show message text must be present first; with an empty log the searches for
    // the secrets below would pass without proving anything.
    EXPECT_TRUE(LogHas(QStringLiteral("Login re - ")));
    EXPECT_TRUE(LogHas(QStringLiteral("S: 0 - ")));
    EXPECT_TRUE(LogHas(QStringLiteral("R: 0 - ")));
    EXPECT_TRUE(LogHas(QStringLiteral("Err msg NOT_ERR : ")));
    EXPECT_TRUE(LogHas(QStringLiteral("Unknown msg NOT_ODD : ")));
    const QString all = Lines().join(QLatin1Char('\n'));
    // The log holds the escaped form of the texts, so the password is searched for in pieces as
    // they look after escaping, such as pa\"ss.
    EXPECT_FALSE(all.contains(QStringLiteral("sess-4711"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("pa\\\"ss"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("wo\\trd"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("***")));

    // The masking itself, on the shapes the lines show.
    struct Case {
        const char* text;
        const char* masked;
    };
    // The value is replaced and the rest stays as it was, blanks around the colon included. An
    // escaped quote does not end a value, a number is masked without quotes, a name without a
    // value is left alone, and a text with no closing quote is masked to its end.
    const Case cases[] = {
        {R"({"SessionID": "abc", "Data": {}})", R"({"SessionID": "***", "Data": {}})"},
        {R"("Password" : "a\"b", "x": 1)", R"("Password" : "***", "x": 1)"},
        {"{\n\t\"SessionID\" : 42\n}", "{\n\t\"SessionID\" : ***\n}"},
        {R"({"Password"})", R"({"Password"})"},
        {R"({"Password": "unterminated)", R"({"Password": "***)"},
        {"no secrets", "no secrets"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskCtcSecrets(c.text), c.masked) << c.text;
}

// One unit goes through all the failures in turn, so each of them must also leave the link fit for
// the next login; the successful login at the end confirms it.
TEST_F(CtcLinkTest, FailedLoginsCloseTheLinkWithTheirLines) {
    struct Case {
        CtcLoginMode mode;
        const char* line;
    };
    const Case cases[] = {
        {CtcLoginMode::NotVerified, "POST Login Not verified? "},
        {CtcLoginMode::NoSessionId, "POST Login Session ID missing ? "},
        {CtcLoginMode::NotificationFirst, "POST Login Not verified? "},
        {CtcLoginMode::Close, "POST Login failed"},
    };
    for (const Case& c : cases) {
        m_Sink.Clear();
        m_System.SetLoginMode(c.mode);
        EXPECT_FALSE(Login()) << c.line;
        EXPECT_FALSE(m_Unit->IsConnected());
        EXPECT_TRUE(LogHas(QString::fromLatin1(c.line))) << c.line << "\n"
                                                         << Lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(LogHas(QStringLiteral("Connected...")));
        // Seen from the server as well: the connection is really closed and not merely forgotten
        // by the unit.
        EXPECT_TRUE(m_System.WaitForConnections(0, 5000)) << c.line;
        // Nothing can be sent on the closed link.
        EXPECT_FALSE(m_Unit->SendMessage("GET_DYN", ""));
    }
    // A wrong password is not verified either.
    m_System.SetLoginMode(CtcLoginMode::Verified);
    m_Sink.Clear();
    EXPECT_FALSE(m_Unit->ConnectAndLogin(m_System.AddressText(), QStringLiteral("user@example.com"),
                                         QStringLiteral("wrong")));
    EXPECT_TRUE(LogHas(QStringLiteral("POST Login Not verified? ")));
    // The password of a failed login must not show up in the log, here with the traffic log off.
    EXPECT_FALSE(Lines().join(QLatin1Char('\n')).contains(QStringLiteral("wrong")));

    // A server that never answers holds the login until the stop flag.
    m_System.SetLoginMode(CtcLoginMode::NoAnswer);
    m_Sink.Clear();
    const auto start = std::chrono::steady_clock::now();
    // In collector mode this login has no time limit of its own, so another thread has to set the
    // flag. The lower limit of 250 ms shows that the login was waiting until then and did not fail
    // at once.
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_Unit->StopFlag().store(1);
    });
    EXPECT_FALSE(Login());
    stopper.join();
    EXPECT_GE(CtcLinkMsSince(start), 250.0);
    EXPECT_TRUE(LogHas(QStringLiteral("POST Login failed")));
    m_Unit->StopFlag().store(0);

    // No server at all, and a host that does not resolve.
    m_Sink.Clear();
    // Nothing is expected to listen on port 1 of the loopback address, so the connection is
    // refused: curl's code 7. The host below ends in .invalid, a name reserved never to resolve,
    // which gives code 6.
    EXPECT_FALSE(m_Unit->ConnectAndLogin(QStringLiteral("127.0.0.1:1"), QString(), QString()));
    EXPECT_TRUE(LogHas(QStringLiteral("Connect err : 7")));
    EXPECT_EQ(m_Unit->GetLastResult(), CtcLinkResult::CannotConnect);
    m_Sink.Clear();
    EXPECT_FALSE(m_Unit->ConnectAndLogin(QStringLiteral("no-such-host.invalid:80"), QString(), QString()));
    EXPECT_TRUE(LogHas(QStringLiteral("Connect err : 6"))) << Lines().join(QLatin1Char('\n')).toStdString();

    // The server still logs in a client whose login it verifies.
    m_System.SetLoginMode(CtcLoginMode::Verified);
    EXPECT_TRUE(Login());
    EXPECT_TRUE(LogHas(QStringLiteral("Connected...")));
}

// A close of a window asked while the test runs; ended with the test, whatever it meets.
class AskedCut {
public:
    // Asked in the constructor and ended in the destructor, so a failed ASSERT that leaves the
    // test early cannot leave the request standing for the tests that follow.
    AskedCut() { platform::AskWaitsCut(); }
    ~AskedCut() { platform::EndWaitsCut(); }
    // A copy would end the request a second time, possibly while the first object still needs it.
    AskedCut(const AskedCut&) = delete;
    AskedCut& operator=(const AskedCut&) = delete;
};

// In the main program nothing sets the stop flag: a request nobody answers ends after the
// answer's bound, or at once when a close of a window or the program's end is asked, and
// closes the link so that a late answer is not taken for the next request's. (The collector's
// requests wait until the stop flag: FailedLoginsCloseTheLinkWithTheirLines.)
TEST_F(CtcLinkTest, ARequestNobodyAnswersEndsAfterItsBoundOrWhenACloseIsAsked) {
    using namespace std::chrono;
    // TearDown sets the same value, so the mode needs no restoring here.
    SetRunningInCollector(false);
    // Runs the work on a thread of its own: a wait without end fails the test instead of
    // holding it, and the stop flag then releases the thread.
    const auto timed = [this](const std::function<bool()>& work, double& elapsedMs) {
        const auto start = steady_clock::now();
        // The destructor of a future from std::async waits for its work. A hanging request would
        // therefore hold the test even after wait_for gave up, which is why the flag is set and
        // the work awaited before returning.
        std::future<bool> done = std::async(std::launch::async, work);
        if (done.wait_for(seconds(60)) != std::future_status::ready) {
            m_Unit->StopFlag().store(1);
            done.wait();
            m_Unit->StopFlag().store(0);
            ADD_FAILURE() << "the request did not end within 60 s";
            // An empty result means that the work had to be released by force; it is kept apart
            // from false, the result expected of a request that ends by itself.
            return std::optional<bool>();
        }
        elapsedMs = CtcLinkMsSince(start);
        return std::optional<bool>(done.get());
    };
    // With the flag at 0 the ends measured below can come from the bound or the asked close, not
    // from the flag.
    ASSERT_EQ(m_Unit->StopFlag().load(), 0u);
    double elapsed = 0;

    // The login, waited for the bound.
    m_System.SetLoginMode(CtcLoginMode::NoAnswer);
    std::optional<bool> ended = timed([this] { return Login(); }, elapsed);
    ASSERT_TRUE(ended.has_value());
    EXPECT_FALSE(*ended);
    // 50 ms are allowed for clocks that disagree slightly, and 20 s upwards for a busy machine.
    EXPECT_GE(elapsed, CtcLink::kAnswerTimeoutMs - 50.0);
    EXPECT_LT(elapsed, CtcLink::kAnswerTimeoutMs + 20000.0);
    EXPECT_FALSE(m_Unit->IsConnected());
    EXPECT_TRUE(m_System.WaitForConnections(0, 5000));

    // The login and a request of the logged-in link, cut by a close asked meanwhile.
    for (const char* type : {"POST_LOGIN", "GET_DYN"}) {
        const bool login = std::string(type) == "POST_LOGIN";
        m_System.SetLoginMode(login ? CtcLoginMode::NoAnswer : CtcLoginMode::Verified);
        if (!login) {
            ASSERT_TRUE(Login());
            // An empty list of replies: the server takes the request and stays silent, while the
            // login before it is answered normally.
            m_System.SetReplyScript("GET_DYN", [](const CtcReceived&) { return std::vector<std::string>(); });
        }
        // Without this the login messages already received would satisfy the closer's wait, and
        // the close could be asked before the request is sent.
        m_System.ClearReceived();
        // Declared outside the thread so that the request to close lasts until the work has ended.
        // It is filled by the closer and reset after the join, so the two threads do not touch it
        // at the same time.
        std::unique_ptr<AskedCut> cut;
        std::thread closer([&] {
            // Waits until the server has the message, so the close meets the unit while it waits
            // for the answer.
            m_System.WaitForReceived(type, 1, 20000);
            cut = std::make_unique<AskedCut>();
        });
        ended = timed(
            [&] {
                if (login)
                    return Login();
                Json::Value answer;
                return m_Unit->Request("GET_DYN", std::string(), answer);
            },
            elapsed);
        closer.join();
        cut.reset();
        ASSERT_TRUE(ended.has_value()) << type;
        EXPECT_FALSE(*ended) << type;
        // Ending at least 2 s before the bound shows that the asked close ended the wait.
        EXPECT_LT(elapsed, CtcLink::kAnswerTimeoutMs - 2000.0) << type;
        EXPECT_FALSE(m_Unit->IsConnected()) << type;
        EXPECT_TRUE(m_System.WaitForConnections(0, 5000)) << type;
        m_System.SetReplyScript("GET_DYN", {});
    }

    // The link answers as before once the close is carried out.
    m_System.SetLoginMode(CtcLoginMode::Verified);
    ASSERT_TRUE(Login());
    Json::Value answer;
    EXPECT_TRUE(m_Unit->Request("GET_DYN", std::string(), answer));
}

// The session id kept from a login goes in the envelope only to the system that handed it out
// (host and port); a login elsewhere carries none, and a successful one there replaces it.
TEST_F(CtcLinkTest, TheKeptSessionIdGoesOnlyToTheSystemThatHandedItOut) {
    TestCtcSystem other;
    m_System.SetSessionId("a-1");
    other.SetSessionId("b-1");
    struct Step {
        TestCtcSystem* system;
        CtcLoginMode mode;
        const char* sent; // the SessionID of the POST_LOGIN
        bool loggedIn;
    };
    // The kept id runs a-1, a-1, b-1, a-1, a-1, a-1 after the six steps. Step 4 sends none because
    // step 3 replaced the id. Step 5 fails and leaves a-1 in place, which step 6 can then send.
    const Step steps[] = {
        {&m_System, CtcLoginMode::Verified, "", true},
        {&m_System, CtcLoginMode::Verified, "a-1", true}, // the same system again
        {&other, CtcLoginMode::Verified, "", true},
        {&m_System, CtcLoginMode::Verified, "", true}, // A's id was replaced by B's
        {&other, CtcLoginMode::NotVerified, "", false},
        {&m_System, CtcLoginMode::Verified, "a-1", true}, // a failed login keeps the id
    };
    int n = 0;
    for (const Step& step : steps) {
        ++n;
        step.system->SetLoginMode(step.mode);
        // Both systems are cleared so that exactly one login is found for the step, whichever
        // system it goes to.
        m_System.ClearReceived();
        other.ClearReceived();
        EXPECT_EQ(m_Unit->ConnectAndLogin(step.system->AddressText(), QStringLiteral("user@example.com"),
                                          QStringLiteral("secret")),
                  step.loggedIn)
            << "step " << n;
        const std::vector<CtcReceived> logins = step.system->ReceivedOfType("POST_LOGIN");
        ASSERT_EQ(logins.size(), 1u) << "step " << n;
        EXPECT_EQ(logins[0].sessionId, step.sent) << "step " << n;
        if (step.loggedIn) {
            // The messages after the login carry the id it gave.
            ASSERT_TRUE(m_Unit->SendMessage("GET_DYN", ""));
            ASSERT_TRUE(step.system->WaitForReceived("GET_DYN", 1, 5000)) << "step " << n;
            EXPECT_EQ(step.system->ReceivedOfType("GET_DYN")[0].sessionId, step.system->SessionId())
                << "step " << n;
        }
    }
    m_Unit->Disconnect();
}

// The system completes the connection for a listening socket by itself, so connecting succeeds and
// the wait is for the websocket answer. The first attempt runs into the limit, the second is cut
// by the flag.
TEST_F(CtcLinkTest, AConnectThatGetsNoHandshakeEndsAfterFiveSecondsOrOnTheStopFlag) {
    // A listening socket that is never accepted: the connection stands, the handshake never comes.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the initialisation, so bind picks a free one; getsockname below reads
    // back which, in network byte order.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QString netId = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));

    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_Unit->ConnectAndLogin(netId, QString(), QString()));
    // The limit is 5 s; 4.9 s allows for rounding of the timers. Curl's code for a time-out is 28.
    EXPECT_GE(CtcLinkMsSince(start), 4900.0);
    EXPECT_LT(CtcLinkMsSince(start), 9000.0);
    EXPECT_EQ(m_Unit->GetLastResult(), CtcLinkResult::ConnectTimeout);
    EXPECT_TRUE(LogHas(QStringLiteral("Connect err : 28")));

    // Measured anew: an end below 3 s, with the flag set after 200 ms, lies clearly before the 5 s
    // limit.
    start = std::chrono::steady_clock::now();
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_Unit->StopFlag().store(1);
    });
    EXPECT_FALSE(m_Unit->ConnectAndLogin(netId, QString(), QString()));
    stopper.join();
    EXPECT_LT(CtcLinkMsSince(start), 3000.0);
    m_Unit->StopFlag().store(0);
    ::close(listener);
}

TEST_F(CtcLinkTest, MessagesOfEverySizeAndFramingArriveWhole) {
    ASSERT_TRUE(Login());
    // Messages of an exact length: {"Type": "T", "Data": {"pad": "xxx..."}}.
    const auto padded = [](size_t length) {
        const std::string head = R"({"Type": "T", "Data": {"pad": ")";
        const std::string tail = R"("}})";
        // Head and tail take 31 + 3 = 34 characters, the number subtracted in the check below. The
        // length must be at least 34, as the subtraction is unsigned and would wrap to a huge
        // count.
        return head + std::string(length - head.size() - tail.size(), 'x') + tail;
    };
    struct Case {
        size_t length;
        uint64_t frameSize; // 0: one frame
        bool ping;          // a ping before the message
    };
    // The sizes lie just below and at 4 KiB, far above it, and across many frames: 3017 bytes in
    // frames of 1000 make four, the last with 17 bytes. The pings check that control frames are
    // not handed out as messages.
    const Case cases[] = {
        {4095, 0, false},      {4096, 0, true}, {5 * 1024 * 1024, 0, false}, {3 * 1000 + 17, 1000, true},
        {200000, 1000, false}, {100, 0, true}};
    for (const Case& c : cases) {
        m_System.SetOutgoingFrameSize(c.frameSize);
        if (c.ping)
            m_System.SendPing();
        m_System.SendText(padded(c.length));
        Json::Value message;
        ASSERT_TRUE(m_Unit->ReceiveMessage(message, 10000)) << c.length;
        EXPECT_EQ(message["Type"].asString(), "T");
        EXPECT_EQ(message["Data"]["pad"].asString().size(), c.length - 34) << c.length;
    }
    // Pongs and pings left nothing behind, and the link still works both ways.
    Json::Value none;
    // Were a ping or the rest of a message still queued as a message, this call would return it
    // instead of running out after 100 ms.
    EXPECT_FALSE(m_Unit->ReceiveMessage(none, 100));
    EXPECT_TRUE(m_Unit->IsConnected());
    Json::Value answer;
    ASSERT_TRUE(m_Unit->Request("GET_DYN", "", answer));
    EXPECT_EQ(answer["Type"].asString(), "RTN_DYN");

    // Two receivers at once take whole messages between them.
    m_System.SetOutgoingFrameSize(1000);
    // Each message is longer than 3000 bytes and so travels in four frames. If two receivers could
    // take frames of the same message, the pad would come out short or the JSON broken.
    for (int i = 0; i < 20; ++i)
        m_System.SendText(R"({"Type": "N", "Data": {"n": )" + std::to_string(i) + ", \"pad\": \"" +
                          std::string(3000, 'y') + "\"}}");
    std::atomic<int> taken{0};
    const auto receiver = [this, &taken] {
        Json::Value m;
        // A receiver stops when 300 ms pass without a message. Together they must have taken
        // exactly 20, so none was lost or handed out twice.
        while (m_Unit->ReceiveMessage(m, 300)) {
            EXPECT_EQ(m["Data"]["pad"].asString().size(), 3000u);
            ++taken;
        }
    };
    std::thread a(receiver), b(receiver);
    a.join();
    b.join();
    EXPECT_EQ(taken.load(), 20);
}

// Covers both ways out of a stuck send, on a fresh connection each time. In either case the link
// is closed afterwards, since a message that went out in part leaves the connection of no use for
// another one.
TEST_F(CtcLinkTest, ASendThePeerDoesNotTakeEndsAfterItsLimitOrOnTheStopFlag) {
    SilentPeer peer;
    // 32 MiB is meant to exceed what the socket buffers of both ends take, so the send has to wait
    // for a peer that does not read.
    const std::string big = "\"pad\": \"" + std::string(32 * 1024 * 1024, 'x') + "\"";
    // The stop flag ends the wait at once; then the time limit.
    for (const bool stop : {true, false}) {
        ASSERT_TRUE(m_Unit->ConnectAndLogin(peer.Address(), QStringLiteral("a"), QStringLiteral("b")));
        // Cleared after the login, so the "Disconnecting..." looked for below belongs to this
        // send.
        m_Sink.Clear();
        const auto start = std::chrono::steady_clock::now();
        std::thread stopper;
        if (stop)
            stopper = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                m_Unit->StopFlag().store(1);
            });
        EXPECT_FALSE(m_Unit->SendMessage("BIG", big));
        const double ms = CtcLinkMsSince(start);
        if (stopper.joinable())
            stopper.join();
        m_Unit->StopFlag().store(0);
        // Under a sanitizer the 32 MiB message alone takes seconds to build and hand over.
        const double slack = testsupport::SanitizerBuild || testsupport::ThreadSanitizerBuild ? 8000.0 : 0.0;
        if (stop) {
            // The send must still be waiting when the flag is set after 300 ms, and must end well
            // before the limit of about 5 s that the other round meets.
            EXPECT_GE(ms, 290.0);
            EXPECT_LT(ms, 3000.0 + slack);
        } else {
            EXPECT_GE(ms, 4900.0);
            EXPECT_LT(ms, 9000.0 + slack);
        }
        EXPECT_EQ(m_Unit->GetLastResult(), CtcLinkResult::NothingYet);
        EXPECT_FALSE(m_Unit->IsConnected());
        EXPECT_TRUE(LogHas(QStringLiteral("Disconnecting...")));
    }
}

// The message is exactly one byte longer than kMaxMessageBytes. It is not cut or skipped: the link
// closes with curl's code 56, a failed receive.
TEST_F(CtcLinkTest, AMessageAboveTheLimitClosesTheLink) {
    ASSERT_TRUE(Login());
    const std::string head = R"({"Type": "T", "Data": {"pad": ")";
    const std::string tail = R"("}})";
    m_System.SendText(head + std::string(CtcLink::kMaxMessageBytes + 1 - head.size() - tail.size(), 'x') +
                      tail);
    Json::Value message;
    EXPECT_FALSE(m_Unit->ReceiveMessage(message, 30000));
    EXPECT_FALSE(m_Unit->IsConnected());
    EXPECT_EQ(m_Unit->GetLastResult(), CtcLinkResult::ReceiveFailed);
    EXPECT_TRUE(LogHas(QStringLiteral("Disconnecting - curl error : 56")));
}

// A false from ReceiveMessage does not by itself mean that the link is gone: a time-out, the stop
// flag and a text that cannot be parsed leave it open. A caller has to ask IsConnected to tell
// these from a closed connection.
TEST_F(CtcLinkTest, ReceiveEndsOnItsTimeOutAndTheStopFlagLeavingTheLinkOpen) {
    m_Unit->SetTrafficLog(true);
    ASSERT_TRUE(Login());
    Json::Value message;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_Unit->ReceiveMessage(message, 200));
    EXPECT_GE(CtcLinkMsSince(start), 200.0);
    EXPECT_LT(CtcLinkMsSince(start), 2000.0);
    EXPECT_TRUE(m_Unit->IsConnected());

    start = std::chrono::steady_clock::now();
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_Unit->StopFlag().store(1);
    });
    // -1 sets no time limit, so in collector mode with a silent server the flag is what ends this
    // call.
    EXPECT_FALSE(m_Unit->ReceiveMessage(message, -1));
    stopper.join();
    EXPECT_GE(CtcLinkMsSince(start), 190.0);
    EXPECT_TRUE(LogHas(QStringLiteral("Recv ended")));
    // A send while stopping is given up and closes the link; before that the link stays.
    EXPECT_TRUE(m_Unit->IsConnected());
    m_Unit->StopFlag().store(0);

    // A message that is not JSON is refused; the link stays and the next one arrives.
    m_System.SendText("not json {");
    // The bad text is consumed by the failed call; the next call gets the next message and does
    // not meet the same text again.
    EXPECT_FALSE(m_Unit->ReceiveMessage(message, 5000));
    EXPECT_TRUE(LogHas(QStringLiteral("R: 0 - ERR DECODE json")));
    EXPECT_TRUE(m_Unit->IsConnected());
    m_System.SendText(R"({"Type": "NOT_STATUS"})");
    ASSERT_TRUE(m_Unit->ReceiveMessage(message, 5000));
    EXPECT_EQ(message["Type"].asString(), "NOT_STATUS");
}

TEST_F(CtcLinkTest, AClosedConnectionClosesTheLinkAndDisconnectOnAClosedLinkLogsNothing) {
    ASSERT_TRUE(Login());
    // What came before the close is still taken.
    m_System.SendText(R"({"Type": "NOT_STATUS"})");
    // The close follows the message directly, so both may already be waiting when the first
    // receive starts; the message has to come out before the close is reported.
    m_System.CloseConnections();
    Json::Value message;
    ASSERT_TRUE(m_Unit->ReceiveMessage(message, 5000));
    // No time limit and no stop flag here: it is the peer's close that ends the call, with
    // ClosedByPeer as the result.
    EXPECT_FALSE(m_Unit->ReceiveMessage(message, -1));
    EXPECT_FALSE(m_Unit->IsConnected());
    EXPECT_EQ(m_Unit->GetLastResult(), CtcLinkResult::ClosedByPeer);
    EXPECT_TRUE(LogHas(QStringLiteral("Disconnecting - curl error : CURLE_GOT_NOTHING")));
    EXPECT_TRUE(LogHas(QStringLiteral("Disconnecting...")));

    m_Sink.Clear();
    // Disconnecting twice is allowed and succeeds; the empty log shows that the second call does
    // nothing.
    EXPECT_TRUE(m_Unit->Disconnect());
    EXPECT_TRUE(m_Sink.Messages().isEmpty());
    EXPECT_FALSE(m_Unit->ReceiveMessage(message, 100));
    EXPECT_TRUE(LogHas(QStringLiteral("Recv noc connected")));
    EXPECT_FALSE(m_Unit->SendMessage("GET_DYN", ""));

    // The unit logs in again on a new connection, whose envelope carries the session id kept.
    m_System.ClearReceived();
    ASSERT_TRUE(Login());
    // Counted over the whole test: the first login's connection and this one. The link opened a
    // new connection instead of using the old one again.
    EXPECT_EQ(m_System.AcceptedCount(), 2);
    const std::vector<CtcReceived> again = m_System.ReceivedOfType("POST_LOGIN");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].sessionId, "sess-4711");
    ASSERT_TRUE(m_Unit->Disconnect());
    EXPECT_TRUE(m_System.WaitForConnections(0, 5000));
}

// Each message is compared by the exact handler calls and, where one is named, by the start of a
// log line. Types are matched with their case, so not_dyn_batt is unknown, and a message that is
// no object is reported as unknown too.
TEST_F(CtcLinkTest, ReceivedMessagesGoToTheirHandlers) {
    // Serial 7 is known to the unit and 8 is not, which decides in the cases below whether a
    // confirmed setting is followed by a reading.
    m_Unit->reported = {7};
    m_Unit->SetTrafficLog(true);
    struct Case {
        const char* message;
        std::vector<std::string> calls;
        const char* line; // a line the message logs, empty for none
    };
    const Case cases[] = {
        {R"({"Type": "NOT_DYN_READING_STARTED"})", {}, ""},
        {R"({"Type": "NOT_RSSI_UPDATE", "Data": {}})", {}, ""},
        {R"({"Type": "NOT_DYN_STATUS_LIST"})", {}, "NOT_DYN_STATUS_LIST ignored"},
        {R"({"Type": "NOT_DYN_CONFIG_UPDATE", "Data": {"Serial": 7, "GMode": "+/- 8g"}})",
         {R"(update 7 {"GMode":"+/- 8g","Serial":7})", "take 7"},
         "Serial updated"},
        {R"({"Type": "NOT_DYN_CONFIG_UPDATE", "Data": {"Serial": 8}})",
         {R"(update 8 {"Serial":8})"},
         "Serial 8 was not found"},
        {R"({"Type": "NOT_DYN_CONFIG_UPDATE", "Data": {}})", {}, "Serial not found?"},
        {R"({"Type": "NOT_DYN_BATT", "Data": {"Serial": 7, "Batt": 80}})",
         {R"(battery {"Batt":80,"Serial":7})"},
         ""},
        {R"({"Type": "RTN_DYN_BATTS", "Data": [1]})", {"batteries [1]"}, ""},
        {R"({"Type": "NOT_DYN_TEMP", "Data": {"Temp": 21}})", {R"(temperature {"Temp":21})"}, ""},
        {R"({"Type": "RTN_DYN_TEMPS", "Data": []})", {"temperatures []"}, ""},
        {R"({"Type": "NOT_DYN_READING", "Data": {"Reading": {"Serial": 7}}})", {"reading 7"}, ""},
        {R"({"Type": "RTN_DYN_READINGS", "Data": [{"Serial": 7}, {"Serial": 9}]})",
         {"reading 7", "reading 9"},
         ""},
        {R"({"Type": "RTN_DYN_READINGS", "Data": {"Serial": 7}})", {}, ""},
        {R"({"Type": "NOT_DYN_READING_FAILED", "Data": {"Serial": 7}})",
         {"status 7 NOT_DYN_READING_FAILED"},
         "NOT_DYN_READING_FAILED sensor:7"},
        {R"({"Type": "NOT_DYN_READING_FAILED"})",
         {"status 4294967295 NOT_DYN_READING_FAILED"},
         "NOT_DYN_READING_FAILED sensor:??"},
        {R"({"Type": "NOT_DYN_CONN", "Data": {"AccessPoint": 3, "Serial": 7, "Connected": 0}})",
         {"status 7 Disconnected"},
         "NOT_DYN_CONN ap:3 sensor:7 connected:0"},
        {R"({"Type": "NOT_DYN_CONN", "Data": {"AccessPoint": 3, "Serial": 7, "Connected": 1}})",
         {"status 7 Connected", "take 7"},
         "NOT_DYN_CONN ap:3 sensor:7 connected:1"},
        {R"({"Type": "NOT_DYN_CONN", "Data": {"AccessPoint": 3, "Serial": 7, "Connected": 2}})",
         {},
         "NOT_DYN_CONN ap:3 sensor:7 connected:2"},
        {R"({"Type": "NOT_DYN_CONN"})", {}, "NOT_DYN_CONN ap:-1 sensor:-1 connected:-1"},
        {R"({"Type": "NOT_ERR", "Data": {"Error": "failed to write configuration of sensor 40871"}})",
         {"status 40871 Err write config"},
         "Msg : failed to write configuration of sensor 40871"},
        {R"({"Type": "NOT_ERR", "Data": {"Error": "failed to write configuration of sensor"}})",
         {},
         "Msg : failed to write configuration of sensor"},
        {R"({"Type": "NOT_ERR", "Data": {"Error": "sensor 12 is already taking reading"}})",
         {},
         "Msg : sensor 12 is already taking reading"},
        {R"({"Type": "NOT_ERR", "Data": {"Error": "service discovery failed for 12"}})",
         {"status 12 disconnected2"},
         "Err msg NOT_ERR : "},
        {R"({"Type": "NOT_ERR", "Data": {"Error": 5}})", {}, "Err msg NOT_ERR : "},
        {R"({"Type": "NOT_ERR"})", {}, "Err msg NOT_ERR : "},
        {R"({"Type": "not_dyn_batt", "Data": {}})", {}, "Unknown msg not_dyn_batt : "},
        {R"({"Data": {}})", {}, "Unknown msg  : "},
        {R"([1, 2])", {}, "Unknown msg  : "},
    };
    ASSERT_TRUE(Login());
    for (const Case& c : cases) {
        m_Unit->calls.clear();
        m_Sink.Clear();
        // Through the server and the link, as the collection thread takes them.
        m_System.SendText(c.message);
        Json::Value message;
        ASSERT_TRUE(m_Unit->ReceiveMessage(message, 5000)) << c.message;
        m_Unit->DispatchMessage(message);
        EXPECT_EQ(m_Unit->calls, c.calls) << c.message;
        // A case with an empty line makes no statement about the log; it still checks the calls.
        if (*c.line) {
            EXPECT_TRUE(LogHas(QString::fromLatin1(c.line))) << c.message << "\n"
                                                             << Lines().join(QLatin1Char('\n')).toStdString();
        }
    }
    // The rules of NOT_ERR that end early log no "Err msg" line.
    m_Sink.Clear();
    // Dispatched directly, since the link plays no part in this check. The text is recognised as a
    // failed write, and handling ends there without reaching the general error line.
    m_Unit->DispatchMessage(
        ParseJson(R"({"Type": "NOT_ERR", "Data": {"Error": "failed to write configuration 5"}})"));
    EXPECT_FALSE(LogHas(QStringLiteral("Err msg")));
}

// The message's time is in UTC and comes out in local time. 14:05 becomes 15:05 in the first zone.
// It is 9:05 in the second, as its summer time starts on 10 March in 2024. In the last it is 1:05
// on the 8th, which checks the change of day.
TEST_F(CtcLinkTest, TimesGModesAndNumbersOfTheMessages) {
    // 2024-3-7 14:5 UTC in local time under two zones.
    struct Zone {
        const char* tz;
        int hour;
        int day;
    };
    // The sign in a TZ rule counts westwards, so "<+11>-11" is eleven hours ahead of UTC. Rules
    // spelled out like this do not depend on a zone database.
    const Zone zones[] = {{"CET-1CEST,M3.5.0,M10.5.0/3", 15, 7},
                          {"EST+5EDT,M3.2.0/2,M11.1.0/2", 9, 7},
                          {"UTC0", 14, 7},
                          {"<+11>-11", 1, 8}};
    for (const Zone& z : zones) {
        testsupport::ScopedEnv tz("TZ", z.tz);
        SYSTEMTIME local{};
        ASSERT_TRUE(ParseCtcTime(ParseJson(R"({"Time": "2024-3-7 14:5"})"), local)) << z.tz;
        EXPECT_EQ(local.wYear, 2024);
        EXPECT_EQ(local.wMonth, 3);
        EXPECT_EQ(local.wDay, z.day) << z.tz;
        EXPECT_EQ(local.wHour, z.hour) << z.tz;
        EXPECT_EQ(local.wMinute, 5);
        EXPECT_EQ(local.wSecond, 0);
        EXPECT_EQ(local.wMilliseconds, 0);
    }
    for (const char* bad : {R"({"Time": "2024-03-07T14:05"})", R"({"Time": ""})", R"({"Time": "2024-3-7"})",
                            R"({"Time": 5})", R"({})", R"([1])", R"({"Time": "2024-13-7 14:5"})"}) {
        SYSTEMTIME local{};
        // A year the messages do not contain. Finding it unchanged shows that a failed parse
        // leaves the caller's time alone, whether the text is missing, of another kind or has a
        // month 13.
        local.wYear = 1999;
        EXPECT_FALSE(ParseCtcTime(ParseJson(bad), local)) << bad;
        EXPECT_EQ(local.wYear, 1999) << bad;
    }

    struct GCase {
        const char* sensor;
        int32_t g;
    };
    // The range is read from the form "+/- 8g". Anything else gives 16: "8g" without the sign, a
    // missing member or the number 4.
    const GCase gs[] = {{R"({"GMode": "+/- 8g"})", 8},
                        {R"({"GMode": "8g"})", 16},
                        {R"({})", 16},
                        {R"({"GMode": "+/- 2g"})", 2},
                        {R"({"GMode": 4})", 16}};
    for (const GCase& c : gs) {
        CTCSensorEntry entry;
        entry.FromSystemJson(ParseJson(c.sensor));
        EXPECT_EQ(entry.GRange, c.g) << c.sensor;
    }

    struct NCase {
        const char* text;
        bool found;
        uint32_t value;
    };
    // The number has to stand by itself: in "a12b then 34" the 12 is passed over and 34 taken.
    // 4294967295 is the largest value that fits; one more is refused and not wrapped to 0 as a
    // find.
    const NCase numbers[] = {{"failed to write configuration of sensor 40871", true, 40871},
                             {"a12b then 34", true, 34},
                             {"no number", false, 0},
                             {"sensor 4294967295", true, 4294967295u},
                             {"sensor 4294967296", false, 0},
                             {"", false, 0}};
    for (const NCase& c : numbers) {
        uint32_t value = 0;
        EXPECT_EQ(ParseFirstInteger(c.text, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(CtcLinkTest, SensorEntriesFromTheSystemsAnswers) {
    CTCSensorEntry entry(5);
    EXPECT_EQ(entry.Serial, 5u);
    // The system's list names the interval ReadRate, while a settings confirmation, further below,
    // names it ReadInterval; both end up in the same field.
    entry.FromSystemJson(ParseJson(R"({"PartNum": "WS300", "Serial": 40871, "Coupling": true, "ReadRate": 10,
        "GMode": "+/- 4g", "FreqMode": 6400, "Samples": 51200, "Connected": 1})"));
    EXPECT_EQ(entry.PartNum, QStringLiteral("WS300"));
    EXPECT_EQ(entry.Serial, 40871u);
    EXPECT_EQ(entry.Coupling, 1);
    EXPECT_EQ(entry.ReadInterval, 10);
    EXPECT_EQ(entry.GRange, 4);
    EXPECT_EQ(entry.FreqMode, 6400);
    EXPECT_EQ(entry.Samples, 51200);
    EXPECT_EQ(entry.ConnectionState, 1);

    // Missing members and members of another kind give the answer's defaults.
    CTCSensorEntry bare;
    // A serial given as text counts as 0 and is not converted, and "yes" is not a true Coupling.
    // Connected maps 1 to state 1 and 0 to state 2, and the 3 here gives 0.
    bare.FromSystemJson(ParseJson(R"({"Serial": "40871", "Coupling": "yes", "Connected": 3})"));
    EXPECT_EQ(bare.PartNum, QString());
    EXPECT_EQ(bare.Serial, 0u);
    EXPECT_EQ(bare.Coupling, 0);
    EXPECT_EQ(bare.ReadInterval, 0);
    EXPECT_EQ(bare.GRange, 16);
    EXPECT_EQ(bare.FreqMode, 25600);
    EXPECT_EQ(bare.Samples, 12800);
    EXPECT_EQ(bare.ConnectionState, 0);
    CTCSensorEntry off;
    off.FromSystemJson(ParseJson(R"({"Connected": 0})"));
    EXPECT_EQ(off.ConnectionState, 2);

    // A settings confirmation keeps the part number and the connection state.
    entry.UpdateFromConfigJson(ParseJson(
        R"({"Serial": 40871, "Coupling": false, "ReadInterval": 3, "GMode": "+/- 2g", "Samples": 6400})"));
    EXPECT_EQ(entry.PartNum, QStringLiteral("WS300"));
    EXPECT_EQ(entry.ConnectionState, 1);
    EXPECT_EQ(entry.Coupling, 0);
    EXPECT_EQ(entry.ReadInterval, 3);
    EXPECT_EQ(entry.GRange, 2);
    // The confirmation has no FreqMode, so the field goes back to the default of 25600 and does
    // not keep the 6400 read before. Part number and connection state are not touched by a
    // confirmation and stay.
    EXPECT_EQ(entry.FreqMode, 25600);
    EXPECT_EQ(entry.Samples, 6400);
}

} // namespace
