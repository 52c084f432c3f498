#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// The OPC UA server script run by Node.js in a child process of the test: started with
// PR_SET_PDEATHSIG, ready when its URL stands in the ready file, stopped with SIGTERM and,
// after 5 s, SIGKILL. Its events (one JSON line each) are collected from its standard output.
class UaTestServer {
public:
    // Why the server cannot run here (empty when it can).
    static QString Unavailable();

    // config: the script's options and address space; the port and the ready file are added.
    UaTestServer(const QString& folder, QJsonObject config);
    ~UaTestServer();

    bool Started() const { return !m_url.isEmpty(); }
    const QByteArray& Url() const { return m_url; }
    const QString& Error() const { return m_error; }

    std::vector<QJsonObject> Events(const QString& name) const;
    int Count(const QString& name) const { return int(Events(name).size()); }
    // Waits for an event of that name (and test) for at most ms.
    bool WaitFor(const QString& name, int ms, const std::function<bool(const QJsonObject&)>& test = {});
    // Waits until at least n events of the name have arrived (the server reports them on its
    // own pipe, so they can come after the client's call has returned).
    bool WaitForCount(const QString& name, int n, int ms);
    void ClearEvents();
    void Command(const QJsonObject& command);
    pid_t Pid() const { return m_pid; }
    void Stop();

private:
    // One start of the script; false when it did not get ready.
    bool Launch(const QString& folder, QJsonObject config);
    void ReadOutput();

    pid_t m_pid = -1;
    int m_stdin = -1, m_stdout = -1;
    QByteArray m_url;
    QString m_error;
    std::thread m_reader;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<QJsonObject> m_events;
};

// A free TCP port on loopback (bound, then closed again).
int FreeLoopbackPort();

// --- certificates made by the openssl tool ---
// Runs openssl; true when it ended with 0.
bool RunOpenSsl(const QStringList& args);
// A key pair of the size and a self-signed certificate: base + ".pem" and ".key.pem" for the
// server script, ".der" and ".key.der" for our client.
bool MakeOpenSslPair(const QString& base, const QString& subject, const QString& san, int bits = 2048);
// The 2048-bit pair.
bool MakeCertificatePair(const QString& base, const QString& subject, const QString& san);
// A whole file; empty when it cannot be read.
QByteArray ReadWholeFile(const QString& path);
// --- end of certificates made by the openssl tool ---

// --- address-space entries of the server script's configuration ---
// An empty parent puts the node under the Objects folder.
QJsonObject UaVariableNode(const QString& nodeId, const QString& browseName, const char* type,
                           const QJsonValue& value, const QString& parent = {}, const char* status = nullptr);
// kind "folder" (a FolderType object) or "object".
QJsonObject UaFolderNode(const QString& nodeId, const QString& browseName, const QString& parent = {},
                         const char* kind = "folder");
// --- end of address-space entries ---

// Skips the calling test, printing why, when the server script cannot run here.
#define ORVEX_SKIP_WITHOUT_UA_SERVER()                                                                       \
    do {                                                                                                     \
        const QString why = UaTestServer::Unavailable();                                                     \
        if (!why.isEmpty())                                                                                  \
            GTEST_SKIP() << why.toStdString();                                                               \
    } while (0)
