#pragma once

#include "online/SimUnit.h"

#include <QString>
#include <QtEndian>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback proxy in front of a simulated T500 unit (sim::SimUnit): it serves the unit's three
// ports at an address of its own and passes everything on, until the client sends the frame of a
// given command. From then on it answers nothing more, on any connection, old or new: the unit has
// gone silent with its connections still open, as a unit whose network hangs.
class SilencingProxy {
public:
    SilencingProxy(const QString& target, int32_t silentFrom)
        : m_target(target), m_silentFrom(silentFrom),
          m_ports(true, Seed(), [this](int index, int fd) { Accepted(index, fd); }) {}
    SilencingProxy(const SilencingProxy&) = delete;
    SilencingProxy& operator=(const SilencingProxy&) = delete;

    bool IsListening() const { return m_ports.IsListening(); }
    QString Address() const { return m_ports.Address(); }
    bool IsSilent() const { return m_silent.load(); }

private:
    static constexpr size_t kHeader = 20;

    static uint32_t Seed() {
        static std::atomic<uint32_t> counter{0};
        return (uint32_t(::getpid()) * 2246822519u) ^ (counter.fetch_add(1) * 3266489917u);
    }
    static bool SendAll(int fd, const char* data, size_t length) {
        while (length > 0) {
            const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            length -= size_t(n);
        }
        return true;
    }

    // A client's connection, and one to the unit on the same port while the proxy still answers.
    void Accepted(int index, int client) {
        int unit = -1;
        if (!m_silent) {
            unit = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(sim::UnitPorts::kPorts[index]);
            ::inet_pton(AF_INET, m_target.toLatin1().constData(), &addr.sin_addr);
            if (::connect(unit, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
                ::close(unit);
                unit = -1;
            }
        }
        m_ports.Keep(client);
        if (unit >= 0)
            m_ports.Keep(unit);
        m_ports.Run([this, client, unit, frames = index == 0] { Pump(client, unit, frames); });
    }

    // Passes the client's frames on whole, each looked at for the command that silences the
    // proxy, and the unit's bytes back; once silent, reads what comes and passes nothing on.
    void Pump(int client, int unit, bool frames) {
        QByteArray pending;
        char buffer[65536];
        for (;;) {
            pollfd fds[2] = {{client, POLLIN, 0}, {unit, POLLIN, 0}};
            const int n = ::poll(fds, unit >= 0 ? 2 : 1, 200);
            if (m_ports.IsStopping())
                return;
            if (n <= 0)
                continue;
            if (fds[0].revents != 0) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    return;
                if (m_silent)
                    continue;
                if (!frames) {
                    if (unit >= 0)
                        SendAll(unit, buffer, size_t(got));
                    continue;
                }
                pending.append(buffer, got);
                while (!m_silent && size_t(pending.size()) >= kHeader) {
                    const uint32_t length = qFromLittleEndian<uint32_t>(pending.constData() + 12);
                    if (size_t(pending.size()) < kHeader + length)
                        break;
                    if (length >= 4 &&
                        qFromLittleEndian<int32_t>(pending.constData() + kHeader) == m_silentFrom) {
                        m_silent = true;
                        break;
                    }
                    if (unit >= 0)
                        SendAll(unit, pending.constData(), kHeader + length);
                    pending.remove(0, qsizetype(kHeader + length));
                }
            }
            if (unit >= 0 && fds[1].revents != 0) {
                const ssize_t got = ::recv(unit, buffer, sizeof buffer, 0);
                if (got <= 0)
                    return;
                if (!m_silent)
                    SendAll(client, buffer, size_t(got));
            }
        }
    }

    QString m_target;
    int32_t m_silentFrom;
    std::atomic<bool> m_silent{false};
    // Last: its threads end before what they use goes.
    sim::UnitPorts m_ports;
};
