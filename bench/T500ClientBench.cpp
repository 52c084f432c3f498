// The T500 client against the simulated unit of the online tests in the same process, each
// against a plain loopback exchange of the same bytes measured in the same run.
#include "BenchTiming.h"
#include "online/SimUnit.h"
#include "online/t516/T500Client.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Times a bulk fetch of one large block and a long series of small pings, alternating in each
// iteration between the client and a raw socket exchange with a peer thread. PlainPeer owns that
// thread and both sockets of its connection, and ReadAll and WriteAll move whole messages at
// either end. The timings gather in two vectors, and the ratio of their medians is the result,
// published as a counter.
constexpr int kQueueBytes = 5000000;
constexpr int kPings = 10000;

// A stream socket may deliver fewer bytes than asked for, so the loop goes on until all n have
// come. A closed connection (0) or an error (-1) gives false, which is also what ends the peer's
// thread.
bool ReadAll(int fd, char* p, size_t n) {
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the process by default.
        const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// A plain loopback peer: for each request of requestBytes it answers the reply bytes.
class PlainPeer {
public:
    PlainPeer(size_t requestBytes, QByteArray reply) : m_request(requestBytes), m_reply(std::move(reply)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 1);
        // The address was bound with port 0, so the kernel picked a free one. This call writes the
        // real port into addr, which the connect below needs.
        socklen_t size = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &size);
        // The socket already listens, so the client's connect can complete even before this thread
        // reaches accept. The thread reads only members set before it starts.
        m_thread = std::thread([this] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::vector<char> in(m_request);
            while (ReadAll(fd, in.data(), in.size()) &&
                   WriteAll(fd, m_reply.constData(), size_t(m_reply.size()))) {
            }
            ::close(fd);
        });
        m_client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(m_client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        const int one = 1;
        ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    // Closing the client comes first: the thread's recv then returns 0 and its loop ends. Joining
    // before that would wait forever.
    ~PlainPeer() {
        ::close(m_client);
        m_thread.join();
        ::close(m_listen);
    }
    int client() const { return m_client; }

private:
    size_t m_request;
    QByteArray m_reply;
    int m_listen = -1;
    int m_client = -1;
    std::thread m_thread;
};

void BM_GetQueueDataVsPlainRecv(benchmark::State& state) {
    sim::SimUnit unit;
    QByteArray block(kQueueBytes, Qt::Uninitialized);
    // Only the low byte is kept: i = 9 gives 279, stored as 23. The i / 1021 term shifts the
    // pattern, which would otherwise repeat every 256 bytes.
    for (int i = 0; i < kQueueBytes; ++i)
        block[i] = char(i * 31 + i / 1021);
    unit.With([&](sim::State& s) {
        s.queue = {block};
        return 0;
    });
    CT500_Client client(unit.Address());
    PlainPeer plain(1, block);
    std::vector<char> buffer(kQueueBytes);
    std::vector<double> ours, base;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        QByteArray data;
        int32_t status = 0;
        int result = 0;
        // The block is queued once, before the loop, so every iteration relies on finding all
        // 5,000,000 bytes there again.
        if (!client.GetQueueData(data, 60, status, result) || data.size() != kQueueBytes)
            state.SkipWithError("queue request failed");
        auto t1 = std::chrono::steady_clock::now();
        ours.push_back(benchtime::Seconds(t0, t1));
        t0 = std::chrono::steady_clock::now();
        WriteAll(plain.client(), "q", 1);
        ReadAll(plain.client(), buffer.data(), buffer.size());
        // DoNotOptimize keeps the checksum from being dropped as an unused result, so its cost
        // stays in the baseline.
        benchmark::DoNotOptimize(
            crc32(0L, reinterpret_cast<const Bytef*>(buffer.data()), uInt(buffer.size())));
        t1 = std::chrono::steady_clock::now();
        base.push_back(benchtime::Seconds(t0, t1));
    }
    state.counters["ratio_to_plain_recv"] = benchtime::Median(ours) / benchtime::Median(base);
}
// The time the library prints spans both halves of an iteration; only the counter compares them.
BENCHMARK(BM_GetQueueDataVsPlainRecv)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PingVsPlainExchange(benchmark::State& state) {
    sim::SimUnit unit;
    CT500_Client client(unit.Address());
    PlainPeer plain(24, QByteArray(24, 'r'));
    char request[24] = {}, reply[24];
    std::vector<double> ours, base;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPings; ++i)
            if (!client.Ping())
                state.SkipWithError("ping failed");
        auto t1 = std::chrono::steady_clock::now();
        ours.push_back(benchtime::Seconds(t0, t1));
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPings; ++i) {
            WriteAll(plain.client(), request, sizeof request);
            // The whole reply is read before the next request goes out, so the 10,000 exchanges
            // run strictly one after another.
            ReadAll(plain.client(), reply, sizeof reply);
        }
        t1 = std::chrono::steady_clock::now();
        base.push_back(benchtime::Seconds(t0, t1));
    }
    state.counters["ratio_to_plain_exchange"] = benchtime::Median(ours) / benchtime::Median(base);
}
BENCHMARK(BM_PingVsPlainExchange)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
