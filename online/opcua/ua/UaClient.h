#pragma once

#include "online/opcua/ua/UaSecurity.h"
#include "online/opcua/ua/UaServices.h"
#include "online/opcua/ua/UaTransport.h"
#include "online/opcua/ua/UaTypes.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The OPC UA binary client: one UA TCP connection, one secure channel and one session, with
// the services the online units use. Not thread-safe: one caller at a time.
namespace ua {

enum class ChannelState : int {
    Closed = 0,
    HelloSent = 1,
    Acknowledged = 4,
    OpenRequestSent = 5,
    Open = 6,
    Closing = 7
};
enum class SessionState : int {
    Closed = 0,
    CreateRequested = 1,
    Created = 2,
    ActivateRequested = 3,
    Activated = 4,
    Closing = 5
};

struct ClientConfig {
    uint32_t timeoutMs = 5000;                 // request time-out, also each call's timeout hint
    uint32_t secureChannelLifetimeMs = 600000; // requested lifetime of a channel token
    QByteArray applicationUri = "urn:quelm:orvex";
    QByteArray applicationName = "Orvex";
    QString name; // the unit that the warning lines name
    // The client certificate and its private key (DER); with both, Basic256Sha256 is offered.
    QByteArray certificate, privateKey;
    // The data folder's "ua" with the "trusted" and "rejected" server certificates.
    QString uaFolder;
    // A warning line of the client (never carries a secret).
    std::function<void(const QString&)> log;
};

class UaClient {
public:
    explicit UaClient(ClientConfig config = {});
    ~UaClient(); // closes the session, the channel and the socket
    UaClient(const UaClient&) = delete;
    UaClient& operator=(const UaClient&) = delete;

    // Connects to url, chooses the endpoint, opens the channel and the session; anonymous when
    // userName is null. Good or the first bad status met.
    StatusCode Connect(const QByteArray& url);
    StatusCode ConnectUsername(const QByteArray& url, const QByteArray& userName, const QByteArray& password);
    void Disconnect();

    ChannelState GetChannelState() const { return m_channelState; }
    SessionState GetSessionState() const { return m_sessionState; }
    StatusCode GetConnectStatus() const { return m_connectStatus; }
    bool IsActivated() const { return m_sessionState == SessionState::Activated; }

    // Read of a list of items; results in the order of the items.
    StatusCode Read(const std::vector<ReadValueId>& items, std::vector<DataValue>& results);
    StatusCode ReadValue(const NodeId& node, Variant& value);
    // One Browse request, and the continuation of its results.
    StatusCode Browse(const std::vector<BrowseDescription>& nodes, uint32_t maxReferences,
                      std::vector<BrowseResult>& results);
    StatusCode BrowseNext(bool release, const std::vector<QByteArray>& points,
                          std::vector<BrowseResult>& results);
    // Browse of one node with every continuation point followed; a bad result status or a
    // failed BrowseNext fails it (the points left are released).
    StatusCode BrowseAll(const BrowseDescription& node, uint32_t maxReferences,
                         std::vector<ReferenceDescription>& references);

    StatusCode CreateSubscription(const SubscriptionParameters& p, uint32_t& subscriptionId);
    StatusCode DeleteSubscription(uint32_t subscriptionId);
    // For at most timeoutMs: handles what has arrived, renews the channel when due and keeps one
    // Publish outstanding for each subscription.
    StatusCode RunOnce(uint32_t timeoutMs);

    const EndpointDescription& Endpoint() const { return m_endpoint; }

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        bool done = false;
        bool overflow = false;
        StatusCode status = status::Good;
        QByteArray body;
    };

    StatusCode ConnectImpl(const QByteArray& url, bool anonymous, const QByteArray& userName,
                           const QByteArray& password);
    StatusCode OpenTransport(const EndpointUrl& url, const QByteArray& urlText);
    StatusCode OpenChannel(bool renew);
    StatusCode SendChunks(const char* type, uint32_t requestId, const QByteArray& body);
    StatusCode Call(uint32_t requestTypeId, const QByteArray& requestBody, uint32_t responseTypeId,
                    QByteArray& response, uint32_t* requestIdOut = nullptr);
    // Call and the check of the response's type and header; d reads on after the header.
    StatusCode BrowseService(uint32_t requestTypeId, const QByteArray& requestBody, uint32_t responseTypeId,
                             std::vector<BrowseResult>& results);
    StatusCode Service(uint32_t requestTypeId, const QByteArray& requestBody, uint32_t responseTypeId,
                       QByteArray& body, std::optional<Decoder>& d);
    StatusCode NotConnected() const;
    StatusCode ReadInto(const std::vector<ReadValueId>& items, std::vector<DataValue>& results);
    StatusCode WaitFor(uint32_t requestId, Clock::time_point deadline, QByteArray& body);
    // Receives and dispatches one chunk within the deadline.
    StatusCode ReceiveOne(Clock::time_point deadline);
    StatusCode ReadExact(char* out, size_t n, Clock::time_point deadline);
    StatusCode HandleMessage(const char* type, char chunk, QByteArray&& payload);
    StatusCode CheckResponse(Decoder& d, uint32_t expectedTypeId);
    StatusCode RenewIfDue();
    void SendPublish(uint32_t subscriptionId);
    StatusCode HandlePublish(const QByteArray& body);
    // Ends the connection with a status: both states 0, the socket closed.
    StatusCode Lose(StatusCode s);
    void CloseQuietly();
    StatusCode ChooseEndpoint(const std::vector<EndpointDescription>& endpoints);
    StatusCode CreateAndActivate(bool anonymous, const QByteArray& userName, const QByteArray& password);
    uint32_t NextRequestId() { return ++m_requestId; }
    bool HasCertificate() const { return !m_config.certificate.isEmpty() && !m_config.privateKey.isEmpty(); }
    bool ProtectAsymmetric(QByteArray& chunk, size_t securedFrom);

    ClientConfig m_config;
    int m_socket = -1;
    ChannelState m_channelState = ChannelState::Closed;
    SessionState m_sessionState = SessionState::Closed;
    StatusCode m_connectStatus = status::BadDisconnect;
    uint32_t m_sendChunkSize = kMinBufferSize;
    uint32_t m_peerMaxMessage = 0;
    uint32_t m_channelId = 0;
    uint32_t m_tokenId = 0, m_previousTokenId = 0;
    uint32_t m_revisedLifetime = 0;
    Clock::time_point m_tokenSince;
    uint32_t m_sendSequence = 0;
    uint32_t m_receiveSequence = 0;
    bool m_haveReceiveSequence = false;
    uint32_t m_requestId = 0;
    uint32_t m_requestHandle = 0;
    NodeId m_authToken;
    QByteArray m_urlText;
    EndpointDescription m_endpoint;
    std::map<uint32_t, Pending> m_pending;
    struct Subscription {
        uint32_t publishRequestId = 0; // 0: none outstanding
        Clock::time_point publishSent;
    };
    std::map<uint32_t, Subscription> m_subscriptions;
    std::vector<std::pair<uint32_t, uint32_t>> m_acks; // subscription, sequence number
    StatusCode m_publishStatus = status::Good;
    QByteArray m_policy = kPolicyNone; // of the open channel
    SecurityMode m_mode = SecurityMode::None;
    QByteArray m_serverCertificate;
    std::unique_ptr<SymmetricCipher> m_sendCipher;
    std::map<uint32_t, std::unique_ptr<SymmetricCipher>> m_receiveCiphers; // by token id
};

} // namespace ua
