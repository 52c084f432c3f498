#pragma once

// What the OPC DA tests share: da.cfg in a program folder of the test's own, a simulated
// server registered under a ProgID of the test, and a worker whose hooks the test sets.
#include "support/TestSupport.h"

#include "online/opcda/DaComm.h"
#include "online/opcda/SimulatedOpcDaServer.h"
#include "platform/ProgramPath.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace opcdatest {

// The section "OPC_param" of da.cfg with the given keys, CR LF lines.
inline void WriteDaCfg(const QString& folder, const std::vector<std::pair<QString, QString>>& keys) {
    QByteArray text("[OPC_param]\r\n");
    for (const auto& [key, value] : keys)
        text += (key + u'=' + value).toLatin1() + "\r\n";
    QFile file(folder + QStringLiteral("/da.cfg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

// The fast settings of the tests: no wait after the group is made and none after connecting.
inline std::vector<std::pair<QString, QString>> FastDaCfg() {
    return {{QStringLiteral("ConnectionToutSec"), QStringLiteral("0")},
            {QStringLiteral("InitDelaySec"), QStringLiteral("0")}};
}

// A test whose program folder is a temporary folder of its own (for da.cfg).
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolderForTesting(m_Root.path()); }
    void TearDown() override { platform::SetProgramFolderForTesting(QString()); }
    QString Root() const { return m_Root.path(); }

    testsupport::TempFolder m_Root;
};

// A simulated server registered for this computer under its own ProgID, with its generator
// thread running.
class RegisteredServer : public SimulatedOpcDaServer {
public:
    explicit RegisteredServer(const QString& progId = QStringLiteral("Test.Sim.1"),
                              const QString& computer = {}) {
        RegisterAs(progId, computer);
        StartGenerators(20);
    }
};

// A worker with the hooks the test sets; its log lines are kept.
class TestComm : public DACOMM {
public:
    std::atomic<int> browseMode{0};
    std::atomic<bool> logEnabled{false};

    ~TestComm() override {
        // The owner disconnects before the worker ends.
        Disconnect(0);
    }
    bool IsLogEnabled() override { return logEnabled.load(); }
    void LogLine(const QString& line) override {
        std::lock_guard lock(m_LogLock);
        m_Log << line;
    }
    int GetConnectDelaySec() override { return 0; }
    int GetBrowseMode() override { return browseMode.load(); }
    QStringList Log() const {
        std::lock_guard lock(m_LogLock);
        return m_Log;
    }
    bool Command(int code, QString& text) { return RunDACommand(code, text); }
    std::set<QString> Available() {
        std::set<QString> leafs;
        GetAvailableLeafs(leafs);
        return leafs;
    }

private:
    mutable std::mutex m_LogLock;
    QStringList m_Log;
};

// Every call the server saw came from one thread, and not from the test's.
inline void ExpectCallsFromOneOtherThread(const SimulatedOpcDaServer& server) {
    const auto calls = server.GetCalls();
    ASSERT_FALSE(calls.empty());
    std::set<std::thread::id> threads;
    for (const auto& c : calls)
        threads.insert(c.thread);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

inline int CountCalls(const SimulatedOpcDaServer& server, const QString& name) {
    int n = 0;
    for (const auto& c : server.GetCalls())
        n += c.name == name ? 1 : 0;
    return n;
}

} // namespace opcdatest
