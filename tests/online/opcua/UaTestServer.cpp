/*
 * Runs the server script as a Node.js child process and gives tests its URL, its events and a way
 * to send it commands. The constructor writes the configuration, forks the child and polls for the
 * ready file, while a reader thread turns the child's output lines into m_events. That list is
 * shared with the test's thread, so it is touched only under m_lock, and m_changed wakes the
 * waiting methods. Stop ends the process before it joins the reader and closes the output pipe.
 * The free functions after the class make certificates with openssl and build configuration
 * entries.
 */
#include "online/opcua/UaTestServer.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString ScriptFolder() {
    return QStringLiteral(ORVEX_UA_SERVER_DIR);
}

} // namespace

QString UaTestServer::Unavailable() {
    if (QStandardPaths::findExecutable("node").isEmpty())
        return "Node.js is not installed (scripts/install-deps.sh installs it)";
    if (!QFileInfo::exists(ScriptFolder() + "/node_modules/node-opcua/package.json"))
        return "the server script's packages are not installed in " + ScriptFolder() +
               "/node_modules (scripts/install-deps.sh runs npm ci)";
    return QString();
}

int FreeLoopbackPort() {
    return testsupport::ReserveLoopbackPort();
}

UaTestServer::UaTestServer(const QString& folder, QJsonObject config) {
    // --- unit run ---
    // A given port stays: a server started again on the port of one that was stopped.
    const bool portGiven = config.contains("port");
    // --- end unit run ---
    // A port of ours can still be taken between its reservation and the script's listen (an
    // outgoing connection of another process gets it as its ephemeral port): then the script
    // ends at once, and another port is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!portGiven)
            config["port"] = FreeLoopbackPort();
        // Another attempt is made only when no child is left. A script that is still running but
        // did not get ready keeps m_pid above 0; it is not retried, and the destructor stops it.
        if (Launch(folder, config) || portGiven || m_pid > 0)
            return;
        // Joins the reader and closes the pipes of the failed attempt. Launch assigns a new thread
        // to m_reader, and assigning over a joinable thread would terminate the program.
        Stop();
    }
}

bool UaTestServer::Launch(const QString& folder, QJsonObject config) {
    m_error.clear();
    QDir().mkpath(folder);
    const QString readyFile = folder + "/ready";
    // A ready file left by an earlier run in this folder would be taken at once for the new
    // server's URL.
    QFile::remove(readyFile);
    config["readyFile"] = readyFile;
    const QString configFile = folder + "/server.json";
    {
        // The block closes the file, and so flushes it, before the script is started to read it.
        QFile f(configFile);
        if (!f.open(QIODevice::WriteOnly)) {
            m_error = "cannot write " + configFile;
            return false;
        }
        f.write(QJsonDocument(config).toJson());
    }
    // Paths are converted before the fork, so the child has no strings to build between fork and
    // exec.
    const QByteArray node = QStandardPaths::findExecutable("node").toLocal8Bit();
    const QByteArray script = (ScriptFolder() + "/ua_test_server.js").toLocal8Bit();
    const QByteArray configPath = configFile.toLocal8Bit();
    const QByteArray xdg = (folder + "/xdg").toLocal8Bit();
    QDir().mkpath(folder + "/xdg");
    // With O_CLOEXEC these descriptors do not leak into other programs the test starts. A leaked
    // write end of the output pipe would keep the reader from seeing its end. The copies that dup2
    // puts on 0 and 1 do not carry the flag.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        m_error = "no pipes";
        return false;
    }
    // Remembered for the child: the death signal covers only a parent that ends after prctl. If
    // the parent is gone by then, getppid gives another number and the child exits.
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::setenv("XDG_CONFIG_HOME", xdg.constData(), 1);
        ::execl(node.constData(), node.constData(), script.constData(), configPath.constData(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
    // Started before the wait for readiness, so that a script with much output does not block on a
    // full pipe.
    m_reader = std::thread([this] { ReadOutput(); });
    // The ready file, polled every 50 ms. The bound only catches a script that hangs: a loaded
    // machine (the whole suite at twice the cores) can take well over 20 s to start one.
    for (int i = 0; i < 2400; ++i) {
        QFile f(readyFile);
        if (f.exists() && f.open(QIODevice::ReadOnly)) {
            // Started() reports true from here on, as it only looks at whether the URL is empty.
            m_url = f.readAll().trimmed();
            return true;
        }
        int st = 0;
        // This call also reaps the child. Clearing m_pid keeps Stop from signalling a number the
        // system may have given to another process, and lets the constructor try again.
        if (::waitpid(m_pid, &st, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "the server script ended before it was ready";
            return false;
        }
        ::usleep(50000);
    }
    m_error = "the server script was not ready within 120 s";
    return false;
}

UaTestServer::~UaTestServer() {
    Stop();
}

// May be called repeatedly: each resource is marked as released, so a test can stop the server
// early and the destructor then finds nothing to do. The collected events stay readable.
void UaTestServer::Stop() {
    // SIGCONT goes first because a process that is suspended would not act on SIGTERM until it is
    // continued.
    if (m_pid > 0) {
        ::kill(m_pid, SIGCONT);
        ::kill(m_pid, SIGTERM);
        int st = 0;
        bool gone = false;
        // 100 polls of 50 ms give the script 5 s to end by itself.
        for (int i = 0; i < 100 && !gone; ++i) {
            gone = ::waitpid(m_pid, &st, WNOHANG) == m_pid;
            if (!gone)
                ::usleep(50000);
        }
        if (!gone) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &st, 0);
        }
        m_pid = -1;
    }
    if (m_stdin >= 0) {
        ::close(m_stdin);
        m_stdin = -1;
    }
    // The reader's read returns 0 once the child's end of the pipe is closed, so the join comes
    // after the process has ended. m_stdout is closed only after that, since the reader still uses
    // it.
    if (m_reader.joinable())
        m_reader.join();
    if (m_stdout >= 0) {
        ::close(m_stdout);
        m_stdout = -1;
    }
}

void UaTestServer::ReadOutput() {
    QByteArray pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
        if (n <= 0)
            return;
        // A read can end in the middle of a line. The rest stays in pending until its line break
        // arrives, and one read can also bring several lines.
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            // Lines that are not JSON objects, such as plain messages of the script, are dropped
            // without an error.
            if (!line.startsWith('{'))
                continue;
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            if (!doc.isObject())
                continue;
            std::lock_guard<std::mutex> guard(m_lock);
            m_events.push_back(doc.object());
            m_changed.notify_all();
        }
    }
}

// Returns copies in order of arrival, so the caller can go through them while the reader adds
// more.
std::vector<QJsonObject> UaTestServer::Events(const QString& name) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<QJsonObject> out;
    for (const QJsonObject& e : m_events)
        if (e["event"].toString() == name)
            out.push_back(e);
    return out;
}

// An event that has already arrived counts, so call ClearEvents first to wait for a new one. The
// test function runs with m_lock held and must not call Events, Count or other methods that take
// it.
bool UaTestServer::WaitFor(const QString& name, int ms, const std::function<bool(const QJsonObject&)>& test) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] {
        for (const QJsonObject& e : m_events)
            if (e["event"].toString() == name && (!test || test(e)))
                return true;
        return false;
    });
}

// Counts from the last ClearEvents, not from this call: with two events already there, n = 3 waits
// for one more.
bool UaTestServer::WaitForCount(const QString& name, int n, int ms) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] {
        int count = 0;
        for (const QJsonObject& e : m_events)
            count += e["event"].toString() == name;
        return count >= n;
    });
}

void UaTestServer::ClearEvents() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.clear();
}

void UaTestServer::Command(const QJsonObject& command) {
    // The compact form has no line breaks of its own, so each command is exactly one line.
    const QByteArray line = QJsonDocument(command).toJson(QJsonDocument::Compact) + "\n";
    if (m_stdin >= 0)
        (void)!::write(m_stdin, line.constData(), size_t(line.size()));
}

// --- certificates made by the openssl tool ---
bool RunOpenSsl(const QStringList& args) {
    QProcess p;
    p.start("openssl", args);
    // Also false when openssl cannot be started or takes longer than 120 s.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The first call writes the key and certificate as PEM and the other two convert those files to
// DER, so the order matters and a failure skips the rest. The key is written without a passphrase
// (-nodes).
bool MakeOpenSslPair(const QString& base, const QString& subject, const QString& san, int bits) {
    return RunOpenSsl({"req", "-x509", "-newkey", "rsa:" + QString::number(bits), "-nodes", "-keyout",
                       base + ".key.pem", "-days", "30", "-subj", subject, "-addext", "subjectAltName=" + san,
                       "-addext",
                       "keyUsage=critical,digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment",
                       "-addext", "extendedKeyUsage=serverAuth,clientAuth", "-out", base + ".pem"}) &&
           RunOpenSsl({"x509", "-in", base + ".pem", "-outform", "DER", "-out", base + ".der"}) &&
           RunOpenSsl({"rsa", "-in", base + ".key.pem", "-outform", "DER", "-out", base + ".key.der"});
}

bool MakeCertificatePair(const QString& base, const QString& subject, const QString& san) {
    return MakeOpenSslPair(base, subject, san);
}

QByteArray ReadWholeFile(const QString& path) {
    QFile f(path);
    // An empty file gives the same result as one that cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// --- end of certificates made by the openssl tool ---

// --- address-space entries of the server script's configuration ---
QJsonObject UaVariableNode(const QString& nodeId, const QString& browseName, const char* type,
                           const QJsonValue& value, const QString& parent, const char* status) {
    QJsonObject o{{"kind", "variable"},
                  {"nodeId", nodeId},
                  {"browseName", browseName},
                  {"dataType", type},
                  {"value", value}};
    // Optional entries are left out of the object, not written as empty or null.
    if (!parent.isEmpty())
        o["parent"] = parent;
    if (status)
        o["status"] = status;
    return o;
}

QJsonObject UaFolderNode(const QString& nodeId, const QString& browseName, const QString& parent,
                         const char* kind) {
    QJsonObject o{{"kind", kind}, {"nodeId", nodeId}, {"browseName", browseName}};
    if (!parent.isEmpty())
        o["parent"] = parent;
    return o;
}
// --- end of address-space entries ---
