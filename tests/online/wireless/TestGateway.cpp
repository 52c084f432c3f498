/*
 * Runs a small HTTP server on a loopback port in its own thread, answering with replies set by
 * path. A connection gathers one request, records it, looks up the reply and closes after sending
 * it. Sockets and connections live on the server thread, while tests set replies and read requests
 * from theirs, so the maps and lists they share are guarded by m_Lock. The constructor returns
 * once the port is known, and the destructor ends the event loop and joins the thread.
 */
#include "online/wireless/TestGateway.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace wirelesstest {

namespace {

const char* ReasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

// One client connection: reads one request (head and Content-Length body), answers it, closes.
class GatewayConnection : public QObject {
public:
    GatewayConnection(TestGateway* gateway, QTcpSocket* socket) : m_Gateway(gateway), m_Socket(socket) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { OnRead(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    }

private:
    // May run several times per request, since TCP delivers bytes in arbitrary pieces; it returns
    // until the buffer holds the head and the whole body.
    void OnRead() {
        m_Buffer += m_Socket->readAll();
        if (m_Answered)
            return;
        const int headEnd = m_Buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = m_Buffer.left(headEnd);
        const QList<QByteArray> lines = head.split('\n');
        int contentLength = 0;
        // Starts at 1 to skip the request line; trimming drops the '\r' that splitting at '\n'
        // leaves.
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.toLower().startsWith("content-length:"))
                contentLength = line.mid(15).trimmed().toInt();
        }
        // The 4 is the blank line's "\r\n\r\n": a head of 60 bytes with a body of 10 needs 74
        // bytes.
        if (m_Buffer.size() < headEnd + 4 + contentLength)
            return;
        // Set before the reply is sent, so bytes arriving during its delay don't record the
        // request again.
        m_Answered = true;
        const QList<QByteArray> parts = lines[0].trimmed().split(' ');
        GatewayRequest request;
        request.method = parts.value(0).toStdString();
        const std::string target = parts.value(1).toStdString();
        const size_t question = target.find('?');
        // "/a?b=1" gives path "/a" and query "b=1"; without a '?', npos makes substr take the
        // whole target.
        request.path = target.substr(0, question);
        if (question != std::string::npos)
            request.query = target.substr(question + 1);
        request.body = m_Buffer.mid(headEnd + 4, contentLength).toStdString();
        m_Gateway->Record(request);
        const GatewayReply reply = m_Gateway->ReplyFor(request);
        if (reply.noAnswer)
            return;
        // With this as context, the timer's call is dropped if the client disconnects and the
        // connection is deleted during the delay.
        QTimer::singleShot(reply.delayMs, this, [this, reply] {
            QByteArray out =
                "HTTP/1.1 " + QByteArray::number(reply.status) + " " + ReasonOf(reply.status) + "\r\n";
            if (!reply.extraHeaderLine.empty())
                out += QByteArray::fromStdString(reply.extraHeaderLine) + "\r\n";
            out += "Content-Length: " + QByteArray::number(qsizetype(reply.body.size())) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += QByteArray::fromStdString(reply.body);
            m_Socket->write(out);
            // Closes only after the pending bytes are written; the disconnected signal then
            // deletes this object.
            m_Socket->disconnectFromHost();
        });
    }

    TestGateway* m_Gateway;
    QTcpSocket* m_Socket;
    QByteArray m_Buffer;
    bool m_Answered = false;
};

TestGateway::TestGateway() {
    m_Replies["/"] = GatewayReply{200, "gateway", 0, false, {}};
    m_Thread = std::thread([this] { Serve(); });
    std::unique_lock lock(m_Lock);
    // The predicate covers a notification that comes before the wait begins.
    m_Started.wait(lock, [this] { return m_Ready; });
}

TestGateway::~TestGateway() {
    {
        std::lock_guard lock(m_Lock);
        // Queued because the loop runs in another thread. Holding the lock keeps the loop alive
        // meanwhile, as Serve() must take it to clear m_Loop before its locals go; it is released
        // before the join, which would otherwise deadlock.
        if (m_Loop)
            QMetaObject::invokeMethod(static_cast<QEventLoop*>(m_Loop), "quit", Qt::QueuedConnection);
    }
    m_Thread.join();
}

void TestGateway::Serve() {
    QEventLoop loop;
    QTcpServer server;
    // Port 0 lets the system pick a free port, read back below.
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket* socket = server.nextPendingConnection())
            (new GatewayConnection(this, socket))->setParent(&server);
    });
    {
        std::lock_guard lock(m_Lock);
        m_Port = server.serverPort();
        m_Loop = &loop;
        m_Ready = true;
    }
    m_Started.notify_all();
    loop.exec();
    std::lock_guard lock(m_Lock);
    m_Loop = nullptr;
    // Connections still open are children of the server and go with it.
}

std::string TestGateway::BaseUrl() const {
    std::lock_guard lock(m_Lock);
    return "http://127.0.0.1:" + std::to_string(m_Port);
}

void TestGateway::SetReply(const std::string& path, GatewayReply reply) {
    std::lock_guard lock(m_Lock);
    m_Replies[path] = std::move(reply);
}

void TestGateway::SetSensorReply(const std::string& encodedUuid, const std::string& resource,
                                 GatewayReply reply) {
    // The uuid must be encoded as the client sends it, since request paths are matched undecoded.
    SetReply("/device/" + encodedUuid + "/" + resource, std::move(reply));
}

void TestGateway::AcceptConfiguration(const std::string& encodedUuid, int deleteStatus, int putStatus) {
    SetReply("/device/" + encodedUuid + "/cache/all", GatewayReply{deleteStatus, {}, 0, false, {}});
    SetReply("/device/" + encodedUuid + "/configure", GatewayReply{putStatus, {}, 0, false, {}});
}

// Matches the exact path without its query; an unknown path gets 404 with "{}".
GatewayReply TestGateway::ReplyFor(const GatewayRequest& request) {
    std::lock_guard lock(m_Lock);
    const auto it = m_Replies.find(request.path);
    return it == m_Replies.end() ? GatewayReply{404, "{}", 0, false, {}} : it->second;
}

void TestGateway::Record(const GatewayRequest& request) {
    std::lock_guard lock(m_Lock);
    m_Requests.push_back(request);
}

std::vector<GatewayRequest> TestGateway::Requests() const {
    std::lock_guard lock(m_Lock);
    return m_Requests;
}

std::vector<GatewayRequest> TestGateway::RequestsTo(const std::string& path) const {
    std::vector<GatewayRequest> out;
    // Filters the copy Requests() makes under its own lock, so none is taken here.
    for (const GatewayRequest& r : Requests())
        if (r.path == path)
            out.push_back(r);
    return out;
}

void TestGateway::ClearRequests() {
    std::lock_guard lock(m_Lock);
    m_Requests.clear();
}

} // namespace wirelesstest
