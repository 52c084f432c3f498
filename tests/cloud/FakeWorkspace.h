/*
 * Runs a scripted HTTPS service as a child process and gives tests a client and fixture that talk
 * to it. The script is started once per test process; it announces its port through a file in a
 * temporary folder, and the root address is built from that port. Tests steer and inspect the
 * service through control requests, which use their own curl handle and not the client under test.
 * The fixture resets the shared service and installs its certificate as the CA file before each
 * test, so state left by one test does not reach the next. A separate listener stands in for a
 * server that connects but never answers.
 */
#pragma once

#include "core/CurlLibrary.h"
#include "database/cloud/TirmonItems.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cloudtest {

// Blocks until the program has ended and returns its exit code, or -1 when it ended by a signal. A
// program that cannot be executed gives 127 from the child's own _exit, so callers see it as a
// plain non-zero result.
inline int RunQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer. The other entries point into
    // args, which outlives the call.
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A self-signed certificate for 127.0.0.1, made for this run.
inline bool MakeCertificate(const std::string& cert, const std::string& key) {
    return RunQuiet({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                     "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}) == 0;
}

// Parse errors are not reported; a caller that depends on well-formed text has to check the value
// it gets.
inline Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    return value;
}

// The fake workspace service of the tests: the script beside the sources, run by python3 with
// a certificate of this run, ended with the test process.
class FakeWorkspace {
public:
    ~FakeWorkspace() {
        // 0 means no child is left to end. The test also matters for kill itself, where 0 or a
        // negative pid addresses whole groups of processes. The wait reaps the child before the
        // members, and with them the temporary folder holding its files, are destroyed.
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGTERM);
            ::waitpid(m_Pid, nullptr, 0);
        }
    }

    // Returns true once the script has written a positive port to the ready file, so requests may
    // follow at once.
    bool Start(QString& error) {
        if (!m_Dir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return false;
        }
        const std::string dir = m_Dir.path().toStdString();
        m_Cert = dir + "/cert.pem";
        // A second, unrelated certificate that the script is never given: a client trusting just
        // this one must refuse the service.
        m_OtherCert = dir + "/other.pem";
        if (!MakeCertificate(m_Cert, dir + "/key.pem") ||
            !MakeCertificate(m_OtherCert, dir + "/other-key.pem")) {
            error = QStringLiteral("openssl could not make a certificate");
            return false;
        }
        const std::string ready = dir + "/ready";
        const std::string script = ORVEX_FAKE_WORKSPACE;
        const std::string python =
            QFile::exists(QStringLiteral("/usr/bin/python3")) ? "/usr/bin/python3" : "python3";
        // Taken before the fork, because the death signal covers only a parent that ends after
        // prctl. If the parent was gone earlier, getppid in the child differs from this value and
        // the child exits by itself. The signal is tied to the thread that forked, so that thread
        // should live as long as the service is needed.
        const pid_t parent = ::getpid();
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            const std::string key = dir + "/key.pem";
            ::execlp(python.c_str(), python.c_str(), script.c_str(), "--cert", m_Cert.c_str(), "--key",
                     key.c_str(), "--ready", ready.c_str(), nullptr);
            ::_exit(127);
        }
        // Only a hung script meets the bound: a loaded machine can take over 20 s to start one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!QFile::exists(QString::fromStdString(ready))) {
            // With WNOHANG the call gives 0 while the script runs and its pid once it has ended.
            // It is then already reaped, so the pid is cleared to keep the destructor from
            // signalling a number the system may have reused.
            if (::waitpid(m_Pid, nullptr, WNOHANG) == m_Pid) {
                m_Pid = 0;
                error = QStringLiteral("the fake workspace service ended at start");
                return false;
            }
            // The pid stays set here, so the destructor still ends the hung script.
            if (std::chrono::steady_clock::now() > deadline) {
                error = QStringLiteral("the fake workspace service did not start within 120 s");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        QFile file(QString::fromStdString(ready));
        file.open(QIODevice::ReadOnly);
        // Content that is not a number becomes 0 and makes the start fail.
        m_Port = file.readAll().trimmed().toInt();
        return m_Port > 0;
    }

    int Port() const { return m_Port; }
    const std::string& CaFile() const { return m_Cert; }
    const std::string& OtherCaFile() const { return m_OtherCert; }
    std::string Root() const { return "https://127.0.0.1:" + std::to_string(m_Port); }
    std::string Api() const { return Root() + "/api"; }

    // A request to the control resources below /_fake.
    std::string Control(const char* method, const std::string& what, const std::string& body = {}) {
        const CurlApi* api = Curl();
        CURL* curl = api->easy_init();
        const std::string url = Root() + "/_fake/" + what;
        std::string received;
        api->easy_setopt(curl, CURLOPT_URL, url.c_str());
        api->easy_setopt(curl, CURLOPT_CAINFO, m_Cert.c_str());
        api->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
        // curl does not copy the body, so it must stay alive until easy_perform returns, as the
        // parameter does. Without a body just the method word is set.
        if (!body.empty()) {
            api->easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
            api->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }
        using Write = size_t (*)(char*, size_t, size_t, void*);
        // easy_setopt is variadic, so the lambda has to become a plain function pointer first.
        // curl may deliver an answer in several pieces, hence the append, and it aborts the
        // transfer unless the full byte count is returned.
        Write write = [](char* data, size_t size, size_t count, void* user) {
            static_cast<std::string*>(user)->append(data, size * count);
            return size * count;
        };
        api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
        api->easy_setopt(curl, CURLOPT_WRITEDATA, &received);
        const CURLcode result = api->easy_perform(curl);
        api->easy_cleanup(curl);
        // This catches transport failures; an HTTP error status still counts as CURLE_OK and its
        // body is returned.
        EXPECT_EQ(result, CURLE_OK) << "control request " << what;
        return received;
    }
    void Reset() { Control("POST", "reset"); }
    void ClearLog() { Control("POST", "clearlog"); }
    // path: the raw path, with or without its query; status 0 with stall set: headers, then nothing.
    void Script(const std::string& method, const std::string& path, int status, const std::string& body = {},
                int times = 1, double stall = 0) {
        Json::Value s(Json::objectValue);
        s["method"] = method;
        s["path"] = path;
        s["status"] = status;
        s["body"] = body;
        s["times"] = times;
        if (stall > 0)
            s["stall"] = stall;
        Control("POST", "script", Json::writeString(Json::StreamWriterBuilder(), s));
    }
    Json::Value Log() { return ParseJson(Control("GET", "log")); }
    Json::Value State() { return ParseJson(Control("GET", "state")); }
    void SetMe(const std::string& json) { Control("POST", "me", json); }
    // Texts the hub sends as text frames on its joined connection, as soon as it is joined.
    void HubSend(const std::vector<std::string>& frames) {
        Json::Value body(Json::objectValue);
        // Set explicitly so that an empty list is sent as [] and not as null.
        body["frames"] = Json::Value(Json::arrayValue);
        for (const std::string& frame : frames)
            body["frames"].append(frame);
        Control("POST", "hubsend", Json::writeString(Json::StreamWriterBuilder(), body));
    }
    // The hub's events of the kind ("open", "in", "close"), in order.
    std::vector<Json::Value> HubEvents(const std::string& kind) {
        std::vector<Json::Value> out;
        for (const Json::Value& e : ParseJson(Control("GET", "hublog")))
            if (e["event"].asString() == kind)
                out.push_back(e);
        return out;
    }

private:
    QTemporaryDir m_Dir;
    std::string m_Cert;
    std::string m_OtherCert;
    pid_t m_Pid = 0;
    int m_Port = 0;
};

// The one service of this test process; null with the reason when it cannot be started.
inline FakeWorkspace* SharedFake(QString& error) {
    static std::unique_ptr<FakeWorkspace> fake;
    static QString startError;
    static bool tried = false;
    // A failed start is not tried again: later tests get the kept reason at once instead of
    // waiting for another start.
    if (!tried) {
        tried = true;
        fake = std::make_unique<FakeWorkspace>();
        if (!fake->Start(startError))
            fake.reset();
    }
    error = startError;
    return fake.get();
}

// A client whose settings the test sets and whose log lines it keeps.
class TestClient : public CTirmonClient {
public:
    void LogMessage(const QString& text) override { lines.push_back(text.toStdString()); }
    int GetLogLevel() override { return logLevel; }
    bool IsEnabled() override { return true; }
    std::string GetServer() override { return server; }
    std::string GetUser() override { return user; }
    std::string GetCredential() override { return password; }
    std::string GetDatabaseName() override { return "Plant"; }
    // 0 selects the real clock, so a test that fixes the time needs a non-zero tick.
    uint64_t GetTickMs() override { return tick ? tick : CTirmonClient::GetTickMs(); }

    bool HasLine(const std::string& text) const {
        for (const std::string& l : lines)
            if (l == text)
                return true;
        return false;
    }
    // Counts lines that begin with the text, while HasLine wants the whole line: "Cloud :
    // database" counts "Cloud : database Plant was not found" here but does not match it there.
    int CountLines(const std::string& prefix) const {
        int n = 0;
        for (const std::string& l : lines)
            n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::string server;
    std::string user = "inspector";
    std::string password = "s3cret-Pw";
    int logLevel = 0;
    uint64_t tick = 0;
    std::vector<std::string> lines;
};

// Each test starts on a fresh service with a fresh client.
class CloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        fake = SharedFake(error);
        if (!fake)
            GTEST_SKIP() << error.toStdString();
        fake->Reset();
        TirmonTransferSettings settings;
        settings.caFile = fake->CaFile();
        SetTirmonTransferSettings(settings);
        client.server = fake->Api();
    }
    // Runs after a skipped SetUp too, and puts the default settings back so the CA file does not
    // stay in force for later tests.
    void TearDown() override { SetTirmonTransferSettings({}); }

    // The requests of the log with this method and raw path.
    int CountRequests(const Json::Value& log, const std::string& method, const std::string& path) {
        int n = 0;
        for (const Json::Value& e : log)
            n += e["method"].asString() == method && e["path"].asString() == path ? 1 : 0;
        return n;
    }

    FakeWorkspace* fake = nullptr;
    TestClient client;
};

// A loopback listener that accepts nothing by itself: the kernel completes the connections.
class SilentListener {
public:
    SilentListener() {
        m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the kernel picks a free one at bind; getsockname then reads it
        // back.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_Fd, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_Port = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(m_Fd); }
    int Port() const { return m_Port; }
    int Fd() const { return m_Fd; }

private:
    int m_Fd = -1;
    int m_Port = 0;
};

} // namespace cloudtest
