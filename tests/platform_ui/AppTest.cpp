// The application object: the framework profile, the single-instance lock and the
// hand-over server, in this process and between two processes.
#include "platform/ui/App.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>
#include <QtEndian>

#include <atomic>
#include <thread>

using namespace platform::ui;

namespace {

// Twelve random hex digits keep the lock and socket names of parallel or earlier runs apart.
QString UniqueName(const char* stem) {
    return QString::fromLatin1(stem) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Stands in for the main window and records each hand-over in order of arrival. Returning true
// reports the message as handled.
class MainWnd : public Wnd<QWidget> {
public:
    std::vector<std::pair<uintptr_t, QByteArray>> received;

protected:
    bool OnCopyData(uintptr_t dwData, const QByteArray& bytes) override {
        received.emplace_back(dwData, bytes);
        return true;
    }
};

// The application object in this process, whose QApplication the test main made.
class InProcessApp : public App {};

// Puts the low byte of each UTF-16 unit first whatever the machine's byte order, so "x" becomes 78
// 00.
QByteArray Utf16Le(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Serves this thread's events until the flag is set (or the time is up).
bool ServeUntil(const std::atomic<bool>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // qWait runs the event loop, which lets a server living on this thread accept and answer while
    // the client blocks elsewhere.
    while (!done.load() && clock.elapsed() < timeoutMs)
        QTest::qWait(5);
    return done.load();
}

// Runs the blocking client call on a worker while this thread serves.
template <class Fn> App::HandOver Client(Fn fn) {
    // The worker writes to these locals by reference, so it must be joined before the function
    // returns. The result is read only after the join, which makes the plain variable sufficient.
    std::atomic<bool> done{false};
    App::HandOver result = App::HandOver::NoAnswer;
    std::thread worker([&] {
        result = fn();
        done = true;
    });
    // This check does not leave the function on failure, because destroying a thread that is still
    // joinable would end the whole program.
    EXPECT_TRUE(ServeUntil(done, 15000));
    worker.join();
    return result;
}

// Sends raw bytes and gives what came back before the server closed (or 2 s passed).
QByteArray SendRaw(const QString& server, const QByteArray& bytes) {
    std::atomic<bool> done{false};
    QByteArray answer;
    std::thread worker([&] {
        // The socket is created, used and destroyed on the worker, as a QLocalSocket belongs to
        // the thread that made it. If the server closes without a reply, waitForReadyRead fails
        // and the answer stays empty.
        QLocalSocket socket;
        socket.connectToServer(App::HandOverPath(server));
        if (socket.waitForConnected(1000)) {
            socket.write(bytes);
            socket.waitForBytesWritten(1000);
            if (socket.waitForReadyRead(2000))
                answer = socket.readAll();
        }
        done = true;
    });
    EXPECT_TRUE(ServeUntil(done, 10000));
    worker.join();
    return answer;
}

// The integers of the hand-over messages are sent as four bytes, lowest first.
QByteArray Le32(uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

} // namespace

TEST(AppTest, ProfileKeepsIntegersTextsAndBytesInTheNativeSettings) {
    InProcessApp app;
    EXPECT_EQ(App::Instance(), &app);
    // A key that was never written gives the default passed in.
    EXPECT_EQ(app.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Missing"), 17), 17);
    ASSERT_TRUE(app.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Count"), -42));
    ASSERT_TRUE(
        app.WriteProfileString(QStringLiteral("Settings"), QStringLiteral("Name"), QStringLiteral("pump ä")));
    // The size is passed because the data starts with a zero byte, where a QByteArray built from
    // the bare literal would end.
    ASSERT_TRUE(
        app.WriteProfileBinary(QStringLiteral("Settings"), QStringLiteral("Blob"), QByteArray("\0\1\2", 3)));
    EXPECT_EQ(app.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Count"), 0), -42);
    EXPECT_EQ(app.GetProfileString(QStringLiteral("Settings"), QStringLiteral("Name")),
              QStringLiteral("pump ä"));
    EXPECT_EQ(app.GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("Blob")),
              QByteArray("\0\1\2", 3));
    // The stored text cannot be read as a number, so the caller's default of 5 comes back.
    EXPECT_EQ(app.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Name"), 5), 5)
        << "a text is no integer";

    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Quelm/Orvex.conf");
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

TEST(AppTest, HandOverReachesTheMainWindowAndBadMessagesAreDropped) {
    InProcessApp app;
    const QString lockName = UniqueName("ui-lock-");
    const QString server = UniqueName("ui-server-");
    // The order of set-up matters: the lock comes first, since the server refuses to start without
    // it. The window is then created and registered before the server starts, so a message has
    // somewhere to go from the beginning.
    EXPECT_FALSE(app.StartHandOverServer(server)) << "only the lock holder listens";
    ASSERT_TRUE(app.TryTakeInstanceLock(lockName));
    MainWnd window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 200, 100}, WS_VISIBLE, 0));
    app.SetMainWnd(&window);
    ASSERT_TRUE(app.StartHandOverServer(server));

    const QString text = QStringLiteral("/data/plant.vxb");
    // The call blocks until the server answers, and the server needs this thread's event loop, so
    // a direct call here would keep the answer from coming.
    EXPECT_EQ(Client([&] { return App::SendCopyDataToRunningInstance(server, 4565132, Utf16Le(text)); }),
              App::HandOver::Answered);
    // This one must stop the test on failure, since the next lines index the first element.
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].first, 4565132u);
    EXPECT_EQ(window.received[0].second, Utf16Le(text));

    // Unknown kind, a length past 1 MiB, trailing bytes: dropped without an answer.
    EXPECT_TRUE(SendRaw(server, Le32(9)).isEmpty());
    // A message of kind 1 carries a number, a byte length and then that many bytes. This one
    // announces a single byte more than the limit.
    EXPECT_TRUE(SendRaw(server, Le32(1) + Le32(0) + Le32(App::kMaxHandOverBytes + 1)).isEmpty());
    // Kind 2 has no payload, so the two extra bytes spoil an otherwise valid message.
    EXPECT_TRUE(SendRaw(server, Le32(2) + QByteArray("xx")).isEmpty());
    EXPECT_EQ(window.received.size(), 1u);

    // A message cut short delivers nothing, and the server goes on serving.
    {
        QLocalSocket socket;
        socket.connectToServer(App::HandOverPath(server));
        ASSERT_TRUE(socket.waitForConnected(1000));
        // Ten bytes are announced but only three follow before the connection closes.
        socket.write(Le32(1) + Le32(5) + Le32(10) + QByteArray("abc"));
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    // The server sees this connection only when events run on this thread, so the count is checked
    // after a short wait.
    QTest::qWait(50);
    EXPECT_EQ(window.received.size(), 1u);
    // An answer to a good request proves that the broken ones before it did not stop the server.
    EXPECT_EQ(Client([&] { return App::BringRunningInstanceToFront(server); }), App::HandOver::Answered);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());

    app.StopHandOverServer();
    // With nothing listening the client reports NotRunning, which is distinct from NoAnswer.
    EXPECT_EQ(Client([&] { return App::BringRunningInstanceToFront(server); }), App::HandOver::NotRunning);
}

TEST(AppTest, RunGivesExitInstancesResultEvenWhenInitFails) {
    // InitInstance adds 1 and ExitInstance adds 10, so a total of 11 means that each ran exactly
    // once, even though the first returned false.
    struct FailingApp : App {
        int steps = 0;
        bool InitInstance() override {
            steps += 1;
            return false;
        }
        int ExitInstance() override {
            steps += 10;
            return 0;
        }
    } app;
    int argc = 1;
    // The name is an array because argv needs writable characters, and the list ends with a null
    // pointer as it does for main.
    char name[] = "probe";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(app.Run(argc, argv), 0);
    EXPECT_EQ(app.steps, 11);
    EXPECT_EQ(app.GetArguments(), QStringList{QStringLiteral("probe")});
}

// Runs the hand-over between real processes, using a probe program as lock holder and as client.
// Each test gets fresh names, so a holder from another test cannot answer.
class HandOverProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_lock = UniqueName("ui-lock-");
        m_server = UniqueName("ui-server-");
    }
    void TearDown() override {
        // A holder does not end by itself during a test, so whatever still runs is killed and
        // waited for, even when the test stopped early.
        for (QProcess* p : {&m_holder, &m_second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }
    // Returns once the child has printed "ready", so clients do not race its start. A failed
    // ASSERT leaves only this helper, hence the ASSERT_NO_FATAL_FAILURE around the calls.
    void StartHolder(QProcess& holder) {
        holder.start(QStringLiteral(ORVEX_UI_APP_PROBE), {QStringLiteral("hold"), m_lock, m_server});
        ASSERT_TRUE(holder.waitForStarted(5000));
        ASSERT_TRUE(WaitForLine(holder, "ready"));
    }
    static bool WaitForLine(QProcess& process, const QByteArray& line, int timeoutMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            process.waitForReadyRead(100);
            // Output may arrive in pieces or several lines at a time, so it is collected in a
            // property on the process. Lines are never removed: a later wait also finds one that
            // came during an earlier wait, and the order of lines is not checked.
            process.setProperty("out",
                                process.property("out").toByteArray() + process.readAllStandardOutput());
            if (process.property("out").toByteArray().split('\n').contains(line))
                return true;
            // Looked at only after reading, so the last words of a process that has just ended
            // still count.
            if (process.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    // Runs the probe to its end, for at most 20 seconds, and gives its standard output without the
    // final newline. The exit code is not looked at.
    QByteArray Run(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral(ORVEX_UI_APP_PROBE), arguments);
        process.waitForFinished(20000);
        return process.readAllStandardOutput().trimmed();
    }

    QString m_lock;
    QString m_server;
    QProcess m_holder;
    QProcess m_second;
};

TEST_F(HandOverProcessTest, SecondInstanceHandsItsArgumentToTheLockHolder) {
    ASSERT_NO_FATAL_FAILURE(StartHolder(m_holder));
    const QString text = QStringLiteral("/tmp/dir/plant.vxb");
    EXPECT_EQ(Run({QStringLiteral("copy"), m_server, QStringLiteral("4565132"), text}),
              QByteArray("answered"));
    // The holder prints the bytes as hex, since UTF-16 text contains zero bytes and would not make
    // a readable line.
    EXPECT_TRUE(WaitForLine(m_holder, "copydata 4565132 " + Utf16Le(text).toHex()));

    EXPECT_EQ(Run({QStringLiteral("front"), m_server}), QByteArray("answered"));
    EXPECT_TRUE(WaitForLine(m_holder, "minimised"));
    EXPECT_TRUE(WaitForLine(m_holder, "restored"));
    EXPECT_TRUE(WaitForLine(m_holder, "paint"));

    // A second holder finds the lock taken.
    m_second.start(QStringLiteral(ORVEX_UI_APP_PROBE), {QStringLiteral("hold"), m_lock, m_server});
    // The second process has to end by itself; one that had obtained the lock would go on holding
    // it and run into the time limit.
    ASSERT_TRUE(m_second.waitForFinished(10000));
    EXPECT_EQ(m_second.exitCode(), 3);
}

TEST_F(HandOverProcessTest, NobodyListeningAndAStaleSocketLeftByADeadHolder) {
    EXPECT_EQ(Run({QStringLiteral("front"), m_server}), QByteArray("not-running"));

    ASSERT_NO_FATAL_FAILURE(StartHolder(m_holder));
    // On Unix this sends SIGKILL, so the holder gets no chance to clean up and its socket file
    // remains.
    m_holder.kill();
    ASSERT_TRUE(m_holder.waitForFinished(5000));
    // Without the file the next call would only repeat the check at the top of the test, where
    // nothing had ever listened.
    ASSERT_TRUE(QFile::exists(App::HandOverPath(m_server))) << "the killed holder left its socket file";
    EXPECT_EQ(Run({QStringLiteral("front"), m_server}), QByteArray("not-running"));

    // The next holder gets the lock (the kernel freed it) and replaces the stale socket.
    ASSERT_NO_FATAL_FAILURE(StartHolder(m_second));
    // The new holder uses the same lock and server names, so an answer shows that both were taken
    // over from the dead process.
    EXPECT_EQ(Run({QStringLiteral("copy"), m_server, QStringLiteral("1"), QStringLiteral("x")}),
              QByteArray("answered"));
    EXPECT_TRUE(WaitForLine(m_second, "copydata 1 " + Utf16Le(QStringLiteral("x")).toHex()));
}
