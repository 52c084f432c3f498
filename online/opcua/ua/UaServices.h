/*
 * Holds the data passed between the service calls and the binary encoder and decoder. Replies are
 * decoded into plain structs that own their bytes, while the request structs carry defaults that
 * are usable as they stand. Enum values and encoding ids go over the wire as numbers, so they are
 * fixed by the OPC UA standard and must not be renumbered.
 */
#pragma once

#include "online/opcua/ua/UaBinary.h"
#include "online/opcua/ua/UaTypes.h"

#include <QByteArray>

#include <vector>

// The structures of the services this client calls, with their binary encoding ids.
namespace ua {

namespace id {
// Numeric node ids in namespace 0, placed before an encoded structure to tell which one follows.
// They name the binary encoding, which has another id than the data type itself. A server may
// answer any request with a ServiceFault instead of the expected response.
inline constexpr uint32_t ServiceFault = 397;
inline constexpr uint32_t AnonymousIdentityToken = 321;
inline constexpr uint32_t UserNameIdentityToken = 324;
inline constexpr uint32_t GetEndpointsRequest = 428;
inline constexpr uint32_t GetEndpointsResponse = 431;
inline constexpr uint32_t OpenSecureChannelRequest = 446;
inline constexpr uint32_t OpenSecureChannelResponse = 449;
inline constexpr uint32_t CloseSecureChannelRequest = 452;
inline constexpr uint32_t CreateSessionRequest = 461;
inline constexpr uint32_t CreateSessionResponse = 464;
inline constexpr uint32_t ActivateSessionRequest = 467;
inline constexpr uint32_t ActivateSessionResponse = 470;
inline constexpr uint32_t CloseSessionRequest = 473;
inline constexpr uint32_t CloseSessionResponse = 476;
inline constexpr uint32_t BrowseRequest = 527;
inline constexpr uint32_t BrowseResponse = 530;
inline constexpr uint32_t BrowseNextRequest = 533;
inline constexpr uint32_t BrowseNextResponse = 536;
inline constexpr uint32_t ReadRequest = 631;
inline constexpr uint32_t ReadResponse = 634;
inline constexpr uint32_t CreateSubscriptionRequest = 787;
inline constexpr uint32_t CreateSubscriptionResponse = 790;
inline constexpr uint32_t PublishRequest = 826;
inline constexpr uint32_t PublishResponse = 829;
inline constexpr uint32_t DeleteSubscriptionsRequest = 847;
inline constexpr uint32_t DeleteSubscriptionsResponse = 850;
} // namespace id

// The URIs are identifiers compared as text, not places to connect to, so their spelling must stay
// exact.
inline const QByteArray kPolicyNone("http://opcfoundation.org/UA/SecurityPolicy#None");
inline const QByteArray kPolicyBasic256Sha256("http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256");
inline const QByteArray kTransportBinary("http://opcfoundation.org/UA-Profile/Transport/uatcp-uasc-uabinary");

// DecodeEndpointDescription casts the received Int32 directly, so a value from a server may be
// none of those named here; a switch over it needs a default.
enum class SecurityMode : int32_t { Invalid = 0, None = 1, Sign = 2, SignAndEncrypt = 3 };
enum class UserTokenType : int32_t { Anonymous = 0, UserName = 1, Certificate = 2, Issued = 3 };

// serviceResult speaks for the whole call. Services that work on several items also return a
// status for each, such as BrowseResult::status.
struct ResponseHeader {
    int64_t timestamp = 0;
    uint32_t requestHandle = 0;
    StatusCode serviceResult = status::Good;
};
void EncodeRequestHeader(Encoder& e, const NodeId& authToken, uint32_t handle, uint32_t timeoutHint);
ResponseHeader DecodeResponseHeader(Decoder& d);

struct ApplicationDescription {
    QByteArray applicationUri, productUri;
    LocalizedText applicationName;
    int32_t applicationType = 0; // 0 server, 1 client
    QByteArray gatewayServerUri, discoveryProfileUri;
    std::vector<QByteArray> discoveryUrls;
};
void EncodeApplicationDescription(Encoder& e, const ApplicationDescription& a);
ApplicationDescription DecodeApplicationDescription(Decoder& d);

// The client repeats policyId in the identity token it sends, which tells the server which policy
// was chosen. An empty securityPolicyUri means that the policy of the endpoint applies to the
// token's secret.
struct UserTokenPolicy {
    QByteArray policyId;
    UserTokenType tokenType = UserTokenType::Anonymous;
    QByteArray issuedTokenType, issuerEndpointUrl, securityPolicyUri;
};

struct EndpointDescription {
    QByteArray endpointUrl;
    ApplicationDescription server;
    QByteArray serverCertificate;
    SecurityMode securityMode = SecurityMode::Invalid;
    QByteArray securityPolicyUri;
    std::vector<UserTokenPolicy> userIdentityTokens;
    QByteArray transportProfileUri;
    // The server's own ranking of its endpoints; a higher number means better secured, and it
    // compares only within one server.
    uint8_t securityLevel = 0;
};
EndpointDescription DecodeEndpointDescription(Decoder& d);
std::vector<EndpointDescription> DecodeEndpointArray(Decoder& d);

struct ReadValueId {
    NodeId nodeId;
    uint32_t attributeId = 13; // Value
};

struct ReferenceDescription {
    NodeId referenceTypeId;
    bool isForward = true;
    ExpandedNodeId nodeId;
    QualifiedName browseName;
    LocalizedText displayName;
    int32_t nodeClass = 0;
    ExpandedNodeId typeDefinition;
};

struct BrowseResult {
    StatusCode status = status::Good;
    // Opaque to the client and handed back unchanged in BrowseNext; empty when the list is
    // complete.
    QByteArray continuationPoint;
    std::vector<ReferenceDescription> references;
};
BrowseResult DecodeBrowseResult(Decoder& d);

struct BrowseDescription {
    NodeId nodeId;
    int32_t direction = 0;                           // forward
    NodeId referenceTypeId = NodeId::Numeric(0, 33); // HierarchicalReferences
    bool includeSubtypes = true;
    // 0 selects all classes; otherwise the bits of nodeclass are combined, as in Object | Variable
    // = 3.
    uint32_t nodeClassMask = 0;
    // The six low bits request every optional field of ReferenceDescription: reference type,
    // direction, node class, browse name, display name and type definition.
    uint32_t resultMask = 0x3F;
};

// Node classes of ReferenceDescription.
namespace nodeclass {
inline constexpr int32_t Object = 1, Variable = 2, Method = 4, ObjectType = 8, VariableType = 16;
}

// Wishes only, since the server may revise the interval and both counts. The counts are in
// publishing intervals: at 500 ms, a keep-alive comes after 10 × 0.5 = 5 s without data, and the
// subscription expires after 5000 s without a publish request. The lifetime must be at least three
// times the keep-alive count.
struct SubscriptionParameters {
    double publishingInterval = 500.0;
    uint32_t lifetimeCount = 10000;
    uint32_t maxKeepAliveCount = 10;
    // 0 sets no limit.
    uint32_t maxNotificationsPerPublish = 0;
    bool publishingEnabled = true;
    uint8_t priority = 0;
};

} // namespace ua
