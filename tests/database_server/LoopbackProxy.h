#pragma once

// A plain TCP proxy on a free loopback port in front of a server's port, as an SSH tunnel, a port
// forward or a container's port mapping stands in front of a database server: the server sees the
// proxy's ports, never the client's. Each connection it takes is numbered from 0; one that is held
// keeps both its sockets open and forwards nothing either way, as a NAT or a firewall that dropped
// the flow. Given several servers, it sends each new connection to the next of them in turn, as a
// balancer in front of a pool of servers.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servertest {

class LoopbackProxy {
public:
    explicit LoopbackProxy(int serverPort) : LoopbackProxy(std::vector<int>{serverPort}) {}
    explicit LoopbackProxy(std::vector<int> serverPorts) : m_ServerPorts(std::move(serverPorts)) {
        m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Listen < 0 || ::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_Listen, 16) != 0 ||
            ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        m_Acceptor = std::thread([this] { Accept(); });
    }

    ~LoopbackProxy() {
        m_bStop = true;
        if (m_Acceptor.joinable())
            m_Acceptor.join();
        std::lock_guard lock(m_Mutex);
        for (auto& link : m_Links)
            link->thread.join();
        if (m_Listen >= 0)
            ::close(m_Listen);
    }

    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    int Port() const { return m_Port; }
    int Accepted() {
        std::lock_guard lock(m_Mutex);
        return int(m_Links.size());
    }
    // The server the next connection goes to.
    int NextServerPort() const { return m_ServerPorts[m_Next % m_ServerPorts.size()]; }
    // Stops (or starts again) forwarding connection index both ways.
    void Hold(int index, bool held = true) {
        std::lock_guard lock(m_Mutex);
        if (index >= 0 && index < int(m_Links.size()))
            m_Links[size_t(index)]->held = held;
    }

    // Every connection taken so far forwards nothing more; later ones are forwarded.
    void HoldAll() {
        std::lock_guard lock(m_Mutex);
        for (auto& link : m_Links)
            link->held = true;
    }

private:
    struct Link {
        int client = -1;
        int server = -1;
        std::atomic<bool> held{false};
        std::thread thread;
    };

    void Accept() {
        while (!m_bStop) {
            pollfd p{m_Listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(uint16_t(m_ServerPorts[m_Next++ % m_ServerPorts.size()]));
            if (server < 0 ||
                ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            auto link = std::make_unique<Link>();
            link->client = client;
            link->server = server;
            Link* raw = link.get();
            std::lock_guard lock(m_Mutex);
            link->thread = std::thread([this, raw] { Forward(*raw); });
            m_Links.push_back(std::move(link));
        }
    }

    void Forward(Link& link) {
        char buffer[16384];
        bool open = true;
        while (open && !m_bStop) {
            if (link.held) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            pollfd p[2] = {{link.client, POLLIN, 0}, {link.server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            for (int i = 0; i < 2 && open; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(p[i].fd, buffer, sizeof(buffer), 0);
                open = n > 0 && SendAll(i == 0 ? link.server : link.client, buffer, size_t(n));
            }
        }
        ::close(link.client);
        ::close(link.server);
    }

    static bool SendAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    const std::vector<int> m_ServerPorts;
    // Moved on by the accepting thread only.
    std::atomic<size_t> m_Next{0};
    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_Mutex;
    std::vector<std::unique_ptr<Link>> m_Links;
    std::thread m_Acceptor;
};

} // namespace servertest
