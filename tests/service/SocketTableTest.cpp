// Consoles admitted at the same rate whatever the size of the machine's socket table: the
// owner check of a loopback peer looks at that one socket, not at every socket of the machine.
#include "service/ServiceHarness.h"

#include <QElapsedTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using servicetest::Console;
using servicetest::ServiceRoot;

namespace {

int TcpTableLines() {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    return int(table.readAll().count('\n')) - 1;
}

// Connected loopback pairs of the test's own, two lines of the table each.
class HeldSockets {
public:
    HeldSockets() {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // Twenty thousand lines take about as many descriptors: where the hard limit is that low
        // and the process may raise it (as root), it does.
        const rlimit wider{std::max<rlim_t>(limit.rlim_max, 32768), std::max<rlim_t>(limit.rlim_max, 32768)};
        if (::setrlimit(RLIMIT_NOFILE, &wider) != 0) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        ::getrlimit(RLIMIT_NOFILE, &limit);
        m_room = int(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - 256;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof m_address;
        const bool ok = ::bind(m_listener, reinterpret_cast<sockaddr*>(&m_address), sizeof m_address) == 0 &&
                        ::listen(m_listener, 64) == 0 &&
                        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&m_address), &size) == 0;
        EXPECT_TRUE(ok);
    }
    ~HeldSockets() {
        Release();
        ::close(m_listener);
    }
    // Pairs until the table holds at least lines, as far as this process may open descriptors.
    void FillTo(int lines) {
        int listed = TcpTableLines();
        while (listed < lines && int(m_fds.size()) + 2 <= m_room) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&m_address), sizeof m_address), 0);
            const int server = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            ASSERT_GE(server, 0);
            m_fds.push_back(client);
            m_fds.push_back(server);
            listed += 2;
            if (m_fds.size() % 1000 == 0)
                listed = TcpTableLines();
        }
    }
    int Room() const { return m_room; }
    void Release() {
        // Reset, not closed: a closed end would stay listed for a minute, waiting out its time.
        const linger reset{1, 0};
        for (int fd : m_fds) {
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(fd);
        }
        m_fds.clear();
    }

private:
    int m_listener = -1;
    sockaddr_in m_address{};
    std::vector<int> m_fds;
    int m_room = 0;
};

// Consoles opened (connected and answered) one after another, per second.
double AdmissionRate(int port, int consoles) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < consoles; ++i) {
        Console console(port);
        EXPECT_TRUE(console.ok());
    }
    return consoles / (double(timer.nsecsElapsed()) * 1e-9);
}

TEST(SocketTable, ConsolesAreAdmittedAtTheSameRateWithTwentyThousandSockets) {
    HeldSockets held;
    if (held.Room() + TcpTableLines() < 19000)
        GTEST_SKIP() << "this process may open only " << held.Room() << " descriptors";
    ServiceRoot root;
    root.WriteIni();
    ASSERT_TRUE(root.StartAndListen());
    constexpr int kConsoles = 100;
    struct Size {
        int lines;
        std::vector<double> rates;
        int listed = 0;
    } sizes[] = {{1000, {}}, {20000, {}}};
    // Rounds of both sizes, each going first in turn, compared round by round: the machine's
    // other work slows the two of a round alike.
    std::vector<double> ratios;
    for (int round = 0; round < 7; ++round) {
        for (int k = 0; k < 2; ++k) {
            Size& size = sizes[(k + round) % 2];
            held.Release();
            held.FillTo(size.lines);
            size.listed = TcpTableLines();
            size.rates.push_back(AdmissionRate(root.port(), kConsoles));
        }
        ratios.push_back(sizes[0].rates.back() / sizes[1].rates.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (const Size& size : sizes)
        std::printf("%d sockets listed: %.0f consoles/s (median of the rounds)\n", size.listed,
                    median(size.rates));
    ASSERT_GE(sizes[1].listed, 19000);
    EXPECT_LE(median(ratios), 1.5);
}

} // namespace
