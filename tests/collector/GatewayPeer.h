#pragma once

// A wireless gateway of the collector tests on a loopback port: one sensor and its latest
// measurement, which the test sets, answering every HTTP request and closing, while it runs.
#include "platform/TcpSocket.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace collectortest {

// The gateway's one sensor as the units' type parameters hold it.
inline const QString kSensorParams = QStringLiteral(
    R"({"sensors": [{"uuid": "sensor-1", "name": "S1", "fs": 25600, "cnt": 1024, "wks": 60}]})");

// A gateway with one sensor and its latest measurement, which the test sets: answers every HTTP
// request and closes, while it runs.
class HttpPeer {
public:
    explicit HttpPeer(int port) : m_port(port) {}
    ~HttpPeer() { Stop(); }
    bool Start() {
        platform::ListenStage stage{};
        m_listen = platform::ListenTcpSocket("127.0.0.1", uint32_t(m_port), stage);
        if (m_listen == platform::kInvalidSocket)
            return false;
        m_stop.store(false);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    void Stop() {
        if (!m_thread.joinable())
            return;
        m_stop.store(true);
        m_thread.join();
        platform::CloseSocket(m_listen);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // The sensor's next measurement: its time stamp and battery voltage.
    void SetReading(const std::string& time, const std::string& battery) {
        std::lock_guard lock(m_Lock);
        m_time = time;
        m_battery = battery;
    }
    // The next cached readings asked for are refused, as by a gateway that goes away between
    // the two requests of a round.
    void FailCacheRequests(int count) { m_cacheFailures.store(count); }
    int CacheFailuresLeft() const { return std::max(0, m_cacheFailures.load()); }

private:
    void Serve() {
        while (!m_stop.load()) {
            platform::SocketHandle peer = platform::AcceptTcpSocket(m_listen, 50);
            if (peer == platform::kInvalidSocket)
                continue;
            QByteArray request;
            char buffer[4096];
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = platform::SocketReceive(peer, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, qsizetype(n));
            }
            // "GET /path HTTP/1.1": the path between the first two spaces.
            const qsizetype from = request.indexOf(' ') + 1;
            const QByteArray path = request.mid(from, request.indexOf(' ', from) - from);
            QByteArray reply =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            if (!path.contains("/cache/latest") || m_cacheFailures.fetch_sub(1) <= 0) {
                const QByteArray body = Body(path);
                reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            }
            for (qsizetype sent = 0; sent < reply.size();) {
                const ssize_t n =
                    platform::SocketSend(peer, reply.constData() + sent, size_t(reply.size() - sent));
                if (n <= 0)
                    break;
                sent += n;
            }
            platform::CloseSocket(peer);
        }
    }

    QByteArray Body(const QByteArray& path) {
        std::lock_guard lock(m_Lock);
        if (path.startsWith("/device/all/header"))
            return R"({"headers": [{"uuid": "sensor-1", "blename": "S1", "sample_rate": 25600,
                       "trace_len": 1024, "wakeup_interval": 60}]})";
        if (path.startsWith("/device/sensor-1/measurement/latest"))
            return QByteArray::fromStdString(R"({"time": ")" + m_time + R"("})");
        if (path.startsWith("/device/sensor-1/cache/latest")) {
            QByteArray zeros = "[0";
            for (int i = 1; i < 1024; ++i)
                zeros += ",0";
            zeros += "]";
            return QByteArray::fromStdString(R"({"time": ")" + m_time + R"(", "battery": )" + m_battery +
                                             R"(, "temperature": 21.5, "rate": 25600, )"
                                             R"("trace": 1024, "calibration": 1e-4, "calibration_y": 1e-4, )"
                                             R"("calibration_z": 1e-4, "value": )") +
                   zeros + ", \"value_y\": " + zeros + ", \"value_z\": " + zeros + "}";
        }
        return "{}";
    }

    std::mutex m_Lock;
    std::string m_time = "2024-03-01T10:00:00Z";
    std::string m_battery = "3.5";
    int m_port;
    platform::SocketHandle m_listen = platform::kInvalidSocket;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cacheFailures{0};
    std::thread m_thread;
};

} // namespace collectortest
