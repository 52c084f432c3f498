#include "core/InternetUtils.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// A form server on loopback: answers each POST with what it received (the raw body and
// the fields as it decodes them) as JSON followed by the byte E9; "/missing" answers 404,
// "/hang" never answers.
const char kServerScript[] = R"PY(
import http.server, json, sys, time, urllib.parse
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        if self.path == '/hang':
            time.sleep(60)
            return
        if self.path == '/missing':
            self.send_response(404)
            self.send_header('Content-Length', '9')
            self.end_headers()
            self.wfile.write(b'not found')
            return
        fields = urllib.parse.parse_qsl(body.decode('ascii'), keep_blank_values=True,
                                        encoding='utf-8', errors='strict')
        answer = {'path': self.path, 'raw': body.decode('latin-1'),
                  'type': self.headers.get('Content-Type'), 'fields': fields}
        data = json.dumps(answer, ensure_ascii=True).encode('ascii') + b'\xe9'
        self.send_response(200)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

class PostFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString script = m_folder.file(QStringLiteral("form_server.py"));
        ASSERT_TRUE(testsupport::WriteBytes(script, kServerScript));
        m_server.start(QStringLiteral("python3"), {script});
        ASSERT_TRUE(m_server.waitForStarted(10000));
        ASSERT_TRUE(m_server.waitForReadyRead(10000));
        m_host = QStringLiteral("127.0.0.1:") + QString::fromLatin1(m_server.readLine().trimmed());
    }
    void TearDown() override {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    // Posts and gives the server's JSON echo.
    QJsonObject Echo(const QString& body) {
        QString answer;
        EXPECT_TRUE(PostForm(m_host, QStringLiteral("/crash/report.php"), body, answer));
        EXPECT_TRUE(answer.endsWith(QChar(0xE9))); // the answer is read in the ANSI code page
        answer.chop(1);
        return QJsonDocument::fromJson(answer.toLatin1()).object();
    }

    testsupport::TempFolder m_folder;
    QProcess m_server;
    QString m_host;
};

TEST_F(PostFormTest, EncodedFieldsArriveIntact) {
    const std::vector<std::pair<QString, QString>> fields = {
        {QStringLiteral("text"), QStringLiteral("two words & more = 100% sure")},
        {QStringLiteral("user name"), QString::fromUtf8("J\xC3\xBCrgen \xE2\x82\xAC")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("plus"), QStringLiteral("a+b")},
    };
    const QString body = EncodeFormBody(fields);
    EXPECT_FALSE(body.contains(u' '));
    const QJsonObject echo = Echo(body);
    EXPECT_EQ(echo[QStringLiteral("path")].toString(), QStringLiteral("/crash/report.php"));
    EXPECT_EQ(echo[QStringLiteral("type")].toString(), QStringLiteral("application/x-www-form-urlencoded"));
    const QJsonArray received = echo[QStringLiteral("fields")].toArray();
    ASSERT_EQ(received.size(), static_cast<qsizetype>(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(received[i].toArray()[0].toString(), fields[i].first);
        EXPECT_EQ(received[i].toArray()[1].toString(), fields[i].second);
    }
}

TEST_F(PostFormTest, RawBodyHasOnlyItsBlanksReplaced) {
    const QJsonObject echo = Echo(QStringLiteral("Version=3.1 beta&Text=a b"));
    EXPECT_EQ(echo[QStringLiteral("raw")].toString(), QStringLiteral("Version=3.1+beta&Text=a+b"));
}

TEST_F(PostFormTest, OtherStatusGivesFalseAndNoAnswer) {
    QString answer = QStringLiteral("kept");
    EXPECT_FALSE(PostForm(m_host, QStringLiteral("/missing"), QStringLiteral("a=b"), answer));
    EXPECT_EQ(answer, QStringLiteral("kept"));
}

TEST_F(PostFormTest, SilentServerTimesOut) {
    QString answer;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(PostForm(m_host, QStringLiteral("/hang"), QStringLiteral("a=b"), answer, {1000, 1500}));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(answer.isEmpty());
}

TEST_F(PostFormTest, SchemesOtherThanHttpAreRefused) {
    QString answer;
    EXPECT_TRUE(
        PostForm(QStringLiteral("http://") + m_host, QStringLiteral("x"), QStringLiteral("a=b"), answer));
    for (const QString& scheme :
         {QStringLiteral("ftp://"), QStringLiteral("file://"), QStringLiteral("gopher://")}) {
        answer.clear();
        EXPECT_FALSE(PostForm(scheme + m_host, QStringLiteral("/x"), QStringLiteral("a=b"), answer));
        EXPECT_TRUE(answer.isEmpty());
    }
    EXPECT_FALSE(PostForm(QString(), QStringLiteral("/x"), QStringLiteral("a=b"), answer));
}

TEST(InternetUtilsTest, DefaultRouteDecision) {
    const QByteArray header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const QByteArray defaultEth0 = header + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                            "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    const QByteArray localOnly = header + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    const QByteArray v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n";
    const QByteArray v6Unreachable =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
    auto up = [](const QString&) { return true; };
    auto down = [](const QString&) { return false; };
    auto onlyWlan = [](const QString& name) { return name == QLatin1String("wlan0"); };
    EXPECT_TRUE(HasDefaultRoute(defaultEth0, {}, up));
    EXPECT_FALSE(HasDefaultRoute(defaultEth0, {}, down));
    EXPECT_FALSE(HasDefaultRoute(localOnly, v6Unreachable, up));
    EXPECT_TRUE(HasDefaultRoute(localOnly, v6Default, onlyWlan));
    EXPECT_FALSE(HasDefaultRoute({}, {}, up));
    IsInternetConnected(); // reads the machine's tables without failing
}

TEST(InternetUtilsTest, SocketsNeedNoStart) {
    EXPECT_TRUE(InitSockets());
    CleanupSockets();
}

} // namespace
