#pragma once

// A loopback peer for the harnesses of network readers: each connection the client opens gets
// the next of the given replies written whole, then the peer's end of writing shut, so that
// the client reads exactly those bytes and then the end of the stream, never a wait.

#include "FuzzSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace fuzz {

class LoopbackPeer {
public:
    LoopbackPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &size) != 0 ||
            ::listen(m_listen, 16) != 0)
            Fail("no loopback listener");
        m_port = ntohs(addr.sin_port);
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            Fail("no wake-up pipe");
    }
    ~LoopbackPeer() {
        Finish();
        ::close(m_listen);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    uint16_t Port() const { return m_port; }

    // Serves the replies, one per accepted connection, until Finish; a connection beyond
    // them is closed at once.
    void Serve(std::vector<std::string> replies) {
        Finish();
        m_thread = std::thread([this, replies = std::move(replies)] {
            size_t next = 0;
            for (int fd; (fd = Accept()) >= 0;) {
                if (next == replies.size()) {
                    ::close(fd);
                    continue;
                }
                const std::string& reply = replies[next++];
                for (size_t done = 0; done < reply.size();) {
                    const ssize_t n = ::send(fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    done += size_t(n);
                }
                ::shutdown(fd, SHUT_WR);
                m_open.push_back(fd);
            }
        });
    }

    // After the client has closed its connections: stops accepting, reads what each
    // connection still holds (a close over unread bytes would reset it) and closes them.
    void Finish() {
        if (m_thread.joinable()) {
            const char byte = 1;
            if (::write(m_wake[1], &byte, 1) != 1)
                Fail("cannot wake the peer");
            m_thread.join();
            char drained;
            while (::read(m_wake[0], &drained, 1) == 1) {
            }
        }
        for (const int fd : m_open) {
            char sink[4096];
            pollfd pfd{fd, POLLIN, 0};
            while (::poll(&pfd, 1, 0) > 0 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
            }
            ::close(fd);
        }
        m_open.clear();
    }

private:
    // The next connection, or -1 once Finish has been asked for.
    int Accept() {
        pollfd pfd[2] = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (;;) {
            if (::poll(pfd, 2, -1) < 0)
                continue;
            if (pfd[0].revents)
                return -1;
            if (pfd[1].revents)
                return ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        }
    }

    int m_listen = -1;
    uint16_t m_port = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::vector<int> m_open;
};

// Splits the input at each occurrence of the separator: one reply per connection.
inline std::vector<std::string> SplitReplies(const uint8_t* data, size_t size, const std::string& separator) {
    std::vector<std::string> parts;
    const std::string all(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    for (;;) {
        const size_t at = all.find(separator, from);
        if (at == std::string::npos) {
            parts.push_back(all.substr(from));
            return parts;
        }
        parts.push_back(all.substr(from, at - from));
        from = at + separator.size();
    }
}

// An HTTP/1.1 answer of the status with the body, closing its connection.
inline std::string HttpAnswer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace fuzz
