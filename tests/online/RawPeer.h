/*
 * Gives a test the far end of a real TCP connection. The constructor binds, listens and then
 * starts one thread, so when ok() is true the port can be connected to at once. The script runs on
 * that thread with the accepted descriptor, which the thread closes when the script returns. Read,
 * Write and Drain are blocking helpers for such scripts.
 */
#pragma once

#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A loopback peer that accepts one connection on an ephemeral port and runs a script on it, for
// the tests of the wire formats below the client.
class RawPeer {
public:
    explicit RawPeer(std::function<void(int fd)> script, int family = AF_INET) : m_script(std::move(script)) {
        m_listen = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (family == AF_INET6) {
            sockaddr_in6 addr{};
            addr.sin6_family = AF_INET6;
            addr.sin6_addr = in6addr_loopback;
            m_ok = ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            socklen_t size = sizeof addr;
            // The port was left at zero in the bind, which lets the system pick a free one;
            // getsockname writes the chosen port back into addr.
            m_ok = m_ok && ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &size) == 0;
            m_port = ntohs(addr.sin6_port);
        } else {
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            m_ok = ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            socklen_t size = sizeof addr;
            m_ok = m_ok && ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &size) == 0;
            m_port = ntohs(addr.sin_port);
        }
        // Listening starts before the thread does, so a client that connects before accept runs
        // waits in the backlog.
        m_ok = m_ok && ::listen(m_listen, 4) == 0;
        if (m_ok)
            m_thread = std::thread([this] {
                const int fd = ::accept(m_listen, nullptr, nullptr);
                if (fd < 0)
                    return;
                m_script(fd);
                ::close(fd);
            });
    }
    // The order matters: the shutdown wakes a thread still blocked in accept, the join waits for
    // it, and only then is the descriptor closed, so the thread never uses a closed one. A script
    // that is still running must come to its end by itself, or the join keeps waiting.
    ~RawPeer() {
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }
    bool ok() const { return m_ok; }
    uint16_t port() const { return m_port; }

    // Loops because recv may deliver less than was asked for. On false, out still has the full
    // length, though only its start may have been received.
    static bool Read(int fd, QByteArray& out, size_t length) {
        out.resize(qsizetype(length));
        size_t done = 0;
        while (done < length) {
            const ssize_t n = ::recv(fd, out.data() + done, length - done, 0);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
    static bool Write(int fd, const QByteArray& bytes) {
        size_t done = 0;
        while (done < size_t(bytes.size())) {
            // With MSG_NOSIGNAL a connection closed by the other side gives an error here instead
            // of a SIGPIPE that would end the test program.
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size()) - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
    // Waits for the other side to close.
    static void Drain(int fd) {
        char b[256];
        while (::recv(fd, b, sizeof b, 0) > 0) {
        }
    }

private:
    std::function<void(int)> m_script;
    int m_listen = -1;
    bool m_ok = false;
    uint16_t m_port = 0;
    std::thread m_thread;
};
