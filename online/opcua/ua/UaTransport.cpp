/*
 * Splits an endpoint URL into what a connection needs, builds the Hello that opens the
 * conversation and reads the server's Acknowledge or Error. DecodeHeader comes first on received
 * bytes, and its type tells which body decoder applies. The body decoders expect the bytes after
 * that header.
 */
#include "online/opcua/ua/UaTransport.h"

#include "online/opcua/ua/UaBinary.h"

#include <cstring>

namespace ua {

bool ParseEndpointUrl(const QByteArray& url, EndpointUrl& out) {
    static const QByteArray scheme("opc.tcp://");
    // Only the comparison ignores case; host and path are cut from the original text and keep
    // theirs.
    if (!url.toLower().startsWith(scheme))
        return false;
    QByteArray rest = url.mid(scheme.size());
    const qsizetype slash = rest.indexOf('/');
    QByteArray authority = slash < 0 ? rest : rest.left(slash);
    out = EndpointUrl{};
    out.path = slash < 0 ? QByteArray() : rest.mid(slash);
    QByteArray portText;
    if (authority.startsWith('[')) {
        const qsizetype close = authority.indexOf(']');
        if (close < 0)
            return false;
        out.host = authority.mid(1, close - 1);
        out.ipv6 = true;
        const QByteArray after = authority.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(':'))
                return false;
            portText = after.mid(1);
        }
    } else {
        const qsizetype colon = authority.lastIndexOf(':');
        if (colon >= 0) {
            out.host = authority.left(colon);
            portText = authority.mid(colon + 1);
        } else {
            out.host = authority;
        }
        // The split is at the last colon, so one left in the host means an IPv6 address without
        // brackets, where the port cannot be told apart.
        if (out.host.contains(':'))
            return false;
    }
    if (out.host.isEmpty())
        return false;
    // With no port text the default port stands, but a colon with nothing after it is refused.
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return false;
        out.port = port;
    } else if (authority.endsWith(':')) {
        return false;
    }
    return true;
}

// Needs at least kHeaderSize readable bytes. The size is returned as received, so the caller must
// check it against its limits before relying on it.
MessageHeader DecodeHeader(const char* bytes) {
    MessageHeader h;
    std::memcpy(h.type, bytes, 3);
    h.chunk = bytes[3];
    std::memcpy(&h.size, bytes + 4, 4);
    return h;
}

bool IsType(const MessageHeader& h, const char* type) {
    return std::memcmp(h.type, type, 3) == 0;
}

QByteArray EncodeHello(const QByteArray& endpointUrl) {
    Encoder e;
    e.Bytes().append("HELF", 4);
    e.UInt32(0); // size, set below
    e.UInt32(0); // protocol version
    e.UInt32(kReceiveBufferSize);
    e.UInt32(kSendBufferSize);
    e.UInt32(kMaxMessageSize);
    e.UInt32(0); // any number of chunks
    e.String(endpointUrl);
    QByteArray& b = e.Bytes();
    // The size is known only once the URL is written: a URL of 20 bytes gives 28 + 4 + 20 = 52.
    const uint32_t size = uint32_t(b.size());
    std::memcpy(b.data() + 4, &size, 4);
    return b;
}

bool DecodeAcknowledge(const QByteArray& body, Acknowledge& out) {
    Decoder d(body);
    out.protocolVersion = d.UInt32();
    out.receiveBufferSize = d.UInt32();
    out.sendBufferSize = d.UInt32();
    out.maxMessageSize = d.UInt32();
    out.maxChunkCount = d.UInt32();
    // One check after all reads is enough, but out has been overwritten even when the result is
    // false.
    return d.Ok() && out.receiveBufferSize >= kMinBufferSize && out.sendBufferSize >= kMinBufferSize;
}

StatusCode DecodeError(const QByteArray& body, QByteArray* reason) {
    Decoder d(body);
    const StatusCode s = d.UInt32();
    const QByteArray text = d.String();
    if (!d.Ok())
        return status::BadDecodingError;
    if (reason)
        *reason = text;
    // The peer reported an error, so a code without the bad bit is replaced; callers never take
    // the result for success.
    return IsBad(s) ? s : status::BadCommunicationError;
}

} // namespace ua
