#pragma once

#include "online/opcua/ua/UaTypes.h"

#include <QByteArray>

#include <cstdint>

// UA TCP: endpoint URLs, the Hello/Acknowledge/Error messages and the limits of this client.
namespace ua {

inline constexpr uint32_t kReceiveBufferSize = 65535;
inline constexpr uint32_t kSendBufferSize = 65535;
inline constexpr uint32_t kMaxMessageSize = 16u * 1024u * 1024u;
inline constexpr uint32_t kDefaultPort = 4840;
// The smallest buffer a peer may acknowledge.
inline constexpr uint32_t kMinBufferSize = 8192;

struct EndpointUrl {
    QByteArray host; // without brackets for IPv6
    uint32_t port = kDefaultPort;
    QByteArray path;
    bool ipv6 = false;
};

// Parses "opc.tcp://host:port/path" (a host name, an IPv4 address or a bracketed IPv6
// address; port 4840 when none is given). False for anything else.
bool ParseEndpointUrl(const QByteArray& url, EndpointUrl& out);

// The message header: three type letters, the chunk letter and the size of the whole message.
struct MessageHeader {
    char type[3];
    char chunk;
    uint32_t size;
};
inline constexpr size_t kHeaderSize = 8;
MessageHeader DecodeHeader(const char* bytes);
bool IsType(const MessageHeader& h, const char* type);

// A Hello message with this client's limits.
QByteArray EncodeHello(const QByteArray& endpointUrl);

struct Acknowledge {
    uint32_t protocolVersion = 0, receiveBufferSize = 0, sendBufferSize = 0, maxMessageSize = 0,
             maxChunkCount = 0;
};
// The body of an ACK (after the header); false when it is malformed or its buffers are too small.
bool DecodeAcknowledge(const QByteArray& body, Acknowledge& out);
// The status of an ERR body (or an abort chunk's body); BadDecodingError when malformed.
StatusCode DecodeError(const QByteArray& body, QByteArray* reason = nullptr);

} // namespace ua
