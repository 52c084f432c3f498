#pragma once

// A small HTTP/1.1 gateway of the tests on loopback: a QTcpServer on a thread of its own with its
// own event loop, answering each path with the reply the test sets (after a delay, or not at
// all), and recording every request.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wirelesstest {

struct GatewayRequest {
    std::string method;
    std::string path;  // as sent, before the "?"
    std::string query; // after the "?", empty without one
    std::string body;
};

struct GatewayReply {
    int status = 200;
    std::string body;
    int delayMs = 0;
    bool noAnswer = false;       // the connection stays silent until the client gives up
    std::string extraHeaderLine; // written as it is, e.g. "Content-Type :  application/json"
};

class TestGateway {
public:
    TestGateway();
    ~TestGateway();

    // The base URL of the gateway: "http://127.0.0.1:<port>".
    std::string BaseUrl() const;
    QString BaseUrlText() const { return QString::fromStdString(BaseUrl()); }

    // The reply to a path (without query); paths without one answer 404, "/" answers 200.
    void SetReply(const std::string& path, GatewayReply reply);
    // The reply to every sensor's resource ("measurement/latest", "cache/latest").
    void SetSensorReply(const std::string& encodedUuid, const std::string& resource, GatewayReply reply);
    // The replies of the cache DELETE and the configure PUT of a sensor.
    void AcceptConfiguration(const std::string& encodedUuid, int deleteStatus = 202, int putStatus = 200);

    std::vector<GatewayRequest> Requests() const;
    std::vector<GatewayRequest> RequestsTo(const std::string& path) const;
    void ClearRequests();

private:
    void Serve();
    GatewayReply ReplyFor(const GatewayRequest& request);
    void Record(const GatewayRequest& request);

    friend class GatewayConnection;
    mutable std::mutex m_Lock;
    std::condition_variable m_Started;
    uint16_t m_Port = 0;
    bool m_Ready = false;
    std::map<std::string, GatewayReply> m_Replies;
    std::vector<GatewayRequest> m_Requests;
    void* m_Loop = nullptr; // the server thread's QEventLoop
    std::thread m_Thread;
};

} // namespace wirelesstest
