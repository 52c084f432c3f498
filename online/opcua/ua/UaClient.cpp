/*
 * Runs one OPC UA client connection over TCP in the caller's thread: connecting, securing the
 * channel, opening a session, and then reading, browsing and subscribing. A request gets an id and
 * an entry in m_pending, SendChunks cuts and protects it, and HandleMessage checks incoming chunks
 * and gathers them in the entry with their id until WaitFor or RunOnce collects the answer.
 * Connecting must go through transport, channel and session in that order, as each step uses the
 * state the one before has set. A broken transport or protocol ends in Lose, which drops the
 * connection's state and records the status that later calls report. Nothing is received or
 * renewed in the background, so a subscription lives on repeated calls of RunOnce.
 */
#include "online/opcua/ua/UaClient.h"

#include "online/opcua/ua/UaCertificates.h"
#include "online/opcua/ua/UaCrypto.h"
#include "platform/TcpSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <poll.h>

namespace ua {

namespace {

// Rounded up: a wait cut to whole milliseconds would end before its deadline.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    // With 0.4 ms left this gives 1, not 0, so poll() does not return early and make the caller
    // spin until the deadline.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // The cap keeps a very distant deadline within the int that poll() takes; a passed deadline
    // gives 0, with which poll() still reports data that has already arrived.
    return left <= 0 ? 0 : int(std::min<long long>(left, 1 << 30));
}

// Under an encryption key above 2048 bits the asymmetric padding size takes two bytes: the
// padding size's low byte before the padding, its high byte (ExtraPaddingSize) after it.
int PaddingSizeBytes(int encryptionKeyBytes) {
    return encryptionKeyBytes > 256 ? 2 : 1;
}

void PutUInt32(QByteArray& b, qsizetype at, uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

// Decides in ChooseEndpoint between endpoints of equal security level; a mode unknown here ranks
// lowest.
int ModeRank(SecurityMode m) {
    switch (m) {
    case SecurityMode::SignAndEncrypt:
        return 3;
    case SecurityMode::Sign:
        return 2;
    case SecurityMode::None:
        return 1;
    default:
        return 0;
    }
}

} // namespace

UaClient::UaClient(ClientConfig config) : m_config(std::move(config)) {}

// Can block, as Disconnect waits for the server's answer when a session is still open.
UaClient::~UaClient() {
    Disconnect();
}

StatusCode UaClient::Connect(const QByteArray& url) {
    return ConnectImpl(url, true, QByteArray(), QByteArray());
}

StatusCode UaClient::ConnectUsername(const QByteArray& url, const QByteArray& userName,
                                     const QByteArray& password) {
    return ConnectImpl(url, false, userName, password);
}

// Connects in two rounds when the chosen endpoint is secured: the endpoint list is fetched over a
// channel without security, then the connection is closed and built again under the chosen policy.
// Each step runs only if the one before was good, so s holds the first failure at the end.
StatusCode UaClient::ConnectImpl(const QByteArray& url, bool anonymous, const QByteArray& userName,
                                 const QByteArray& password) {
    Disconnect();
    EndpointUrl parsed;
    if (!ParseEndpointUrl(url, parsed))
        return m_connectStatus = status::BadTcpEndpointUrlInvalid;
    m_urlText = url;
    StatusCode s = OpenTransport(parsed, url);
    if (IsGood(s))
        s = OpenChannel(false);
    if (IsGood(s)) {
        Encoder e;
        e.String(url);
        e.Count(0); // locales
        e.Count(0); // profiles
        QByteArray body;
        s = Call(id::GetEndpointsRequest, e.Bytes(), id::GetEndpointsResponse, body);
        if (IsGood(s)) {
            Decoder d(body);
            s = CheckResponse(d, id::GetEndpointsResponse);
            if (IsGood(s)) {
                const std::vector<EndpointDescription> endpoints = DecodeEndpointArray(d);
                s = d.Ok() ? ChooseEndpoint(endpoints) : Lose(status::BadDecodingError);
            }
        }
    }
    // The endpoint list came over an unsecured channel, so the certificate in it must pass the
    // check before any key is used with it.
    if (IsGood(s) && m_endpoint.securityPolicyUri == kPolicyBasic256Sha256) {
        // The channel is opened again with the chosen policy, on the same URL.
        s = CheckServerCertificate(m_endpoint.serverCertificate, m_endpoint.serverCertificate, parsed.host,
                                   m_config.uaFolder);
        if (IsGood(s)) {
            CloseQuietly();
            s = OpenTransport(parsed, url);
        }
        if (IsGood(s)) {
            // Set only now because CloseQuietly ends in Lose, which puts m_policy back to none.
            // OpenChannel reads these three fields to sign and encrypt its request.
            m_policy = kPolicyBasic256Sha256;
            m_mode = m_endpoint.securityMode;
            m_serverCertificate = m_endpoint.serverCertificate;
            s = OpenChannel(false);
        }
    }
    if (IsGood(s))
        s = CreateAndActivate(anonymous, userName, password);
    if (IsBad(s)) {
        // The status is stored after closing, as the closing itself may fail and leave another
        // status in m_connectStatus.
        CloseQuietly();
        m_connectStatus = s;
        return s;
    }
    m_connectStatus = status::Good;
    return s;
}

// Connects the socket and exchanges Hello and Acknowledge, which settle the chunk size and the
// message limit used by SendChunks. One deadline covers the header and the body of the answer.
StatusCode UaClient::OpenTransport(const EndpointUrl& url, const QByteArray& urlText) {
    errno = 0;
    m_socket = platform::ConnectTcpSocket(url.host, url.port, url.ipv6 ? 6 : 4, int(m_config.timeoutMs));
    if (m_socket < 0)
        return status::BadConnectionRejected;
    const QByteArray hello = EncodeHello(urlText);
    if (platform::SocketSend(m_socket, hello.constData(), size_t(hello.size())) != hello.size())
        return Lose(status::BadConnectionClosed);
    m_channelState = ChannelState::HelloSent;
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_config.timeoutMs);
    char head[kHeaderSize];
    StatusCode s = ReadExact(head, kHeaderSize, deadline);
    if (IsBad(s))
        return Lose(s);
    const MessageHeader h = DecodeHeader(head);
    // The size comes from the peer, so it is bounded on both sides before it is used: below the
    // header size the subtraction that follows would wrap around, above the buffer size it would
    // allocate too much.
    if (h.size < kHeaderSize || h.size > kReceiveBufferSize)
        return Lose(status::BadTcpMessageTooLarge);
    QByteArray body(qsizetype(h.size - kHeaderSize), Qt::Uninitialized);
    s = ReadExact(body.data(), size_t(body.size()), deadline);
    if (IsBad(s))
        return Lose(s);
    if (IsType(h, "ERR"))
        return Lose(DecodeError(body));
    Acknowledge ack;
    if (!IsType(h, "ACK") || !DecodeAcknowledge(body, ack))
        return Lose(status::BadDecodingError);
    // A chunk must fit both the server's receive buffer and our own send buffer: if the server
    // takes 8192 bytes and our limit is higher, chunks are at most 8192 bytes long.
    m_sendChunkSize = std::min(ack.receiveBufferSize, kSendBufferSize);
    m_peerMaxMessage = ack.maxMessageSize;
    m_channelState = ChannelState::Acknowledged;
    return status::Good;
}

// Fills out with exactly n bytes or returns a bad status. The deadline holds for the whole read,
// so a peer that sends byte by byte cannot extend it. A failure may leave part of the bytes
// consumed, which is why callers answer it with Lose.
StatusCode UaClient::ReadExact(char* out, size_t n, Clock::time_point deadline) {
    size_t done = 0;
    while (done < n) {
        if (m_socket < 0)
            return status::BadConnectionClosed;
        pollfd pfd{m_socket, POLLIN, 0};
        int r;
        do {
            r = ::poll(&pfd, 1, RemainingMs(deadline));
        } while (r < 0 && errno == EINTR);
        if (r == 0)
            return status::BadTimeout;
        if (r < 0)
            return status::BadConnectionClosed;
        const ssize_t got = platform::SocketReceive(m_socket, out + done, n - done);
        // Zero bytes after poll() reported the socket readable means that the peer has closed its
        // side.
        if (got == 0)
            return status::BadConnectionClosed;
        if (got < 0) {
            // Readable does not guarantee data, so a receive that would block goes back to poll(),
            // which applies the deadline.
            if (platform::IsSocketTimeout(errno))
                continue;
            return status::BadConnectionClosed;
        }
        done += size_t(got);
    }
    return status::Good;
}

// Reads one chunk and passes it to HandleMessage. BadTimeout has two meanings here: nothing came
// before the deadline and the connection is still good, or a message stopped halfway and Lose has
// closed it; m_channelState tells them apart.
StatusCode UaClient::ReceiveOne(Clock::time_point deadline) {
    char head[kHeaderSize];
    // A time-out before the first byte leaves the stream intact; once a message has begun it
    // must come whole within another request time-out.
    pollfd pfd{m_socket, POLLIN, 0};
    int r;
    do {
        r = ::poll(&pfd, 1, RemainingMs(deadline));
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return status::BadTimeout;
    const auto messageDeadline = Clock::now() + std::chrono::milliseconds(m_config.timeoutMs);
    StatusCode s = ReadExact(head, kHeaderSize, messageDeadline);
    if (IsBad(s))
        return Lose(s);
    const MessageHeader h = DecodeHeader(head);
    if (h.size > kReceiveBufferSize)
        return Lose(status::BadTcpMessageTooLarge);
    // At least four bytes must follow the header, enough for the channel id or an error code.
    if (h.size < kHeaderSize + 4)
        return Lose(status::BadDecodingError);
    QByteArray payload(qsizetype(h.size - kHeaderSize), Qt::Uninitialized);
    s = ReadExact(payload.data(), size_t(payload.size()), messageDeadline);
    if (IsBad(s))
        return Lose(s);
    return HandleMessage(h.type, h.chunk, std::move(payload));
}

// Checks one chunk and files its body under its request id. The order matters: channel, policy or
// token, then signature, then sequence number, and only then the request, so a chunk that fails a
// check changes neither the sequence state nor a pending answer.
StatusCode UaClient::HandleMessage(const char* type, char chunk, QByteArray&& payload) {
    MessageHeader h;
    std::memcpy(h.type, type, 3);
    if (IsType(h, "ERR"))
        return Lose(DecodeError(payload));
    const bool opn = IsType(h, "OPN");
    if (!opn && !IsType(h, "MSG") && !IsType(h, "CLO"))
        return Lose(status::BadTcpMessageTypeInvalid);
    const bool secure = m_policy == kPolicyBasic256Sha256;
    // The whole chunk, header included, as the signatures cover it.
    QByteArray whole;
    // The header was read apart from the payload, so it is rebuilt in front of it: three type
    // bytes, the chunk byte and the four-byte size, which counts these eight bytes too.
    whole.reserve(payload.size() + qsizetype(kHeaderSize));
    whole.append(type, 3);
    whole.append(chunk);
    Encoder sizeField;
    sizeField.UInt32(uint32_t(payload.size() + qsizetype(kHeaderSize)));
    whole.append(sizeField.Bytes());
    whole.append(payload);
    payload = QByteArray();
    Decoder head(whole.constData() + kHeaderSize, size_t(whole.size()) - kHeaderSize);
    const uint32_t channelId = head.UInt32();
    // Until the first OpenSecureChannel answer the channel id is 0 and any id is let through; that
    // answer's id is adopted further down.
    if (m_channelId != 0 && channelId != m_channelId)
        return Lose(status::BadSecurityChecksFailed);
    size_t bodyEnd = size_t(whole.size());
    // In MSG and CLO chunks the sequence header starts at byte 16: eight header bytes, the channel
    // id and the token id. In OPN chunks the place depends on the length of the three security
    // strings.
    size_t sequenceAt = kHeaderSize + 8;
    if (opn) {
        const QByteArray policy = head.String();
        const QByteArray sender = head.String();
        const QByteArray thumbprint = head.String();
        if (!head.Ok())
            return Lose(status::BadDecodingError);
        sequenceAt = size_t(head.Position() - whole.constData());
        // The answer must use the policy that the request was sent with, so a secured connection
        // does not accept an OPN chunk that names no security.
        if (policy != m_policy)
            return Lose(status::BadSecurityChecksFailed);
        if (secure) {
            if (sender != m_serverCertificate || thumbprint != Thumbprint(m_config.certificate))
                return Lose(status::BadSecurityChecksFailed);
            const size_t securedFrom = sequenceAt;
            QByteArray plain;
            // The signature is as long as the server's key, because the server signs with its own;
            // the nine further bytes are the sequence header and at least one padding size byte.
            const int signatureSize = CertificateKeyBytes(m_serverCertificate);
            if (!RsaOaepDecrypt(m_config.privateKey, whole.mid(qsizetype(securedFrom)), plain) ||
                plain.size() < signatureSize + 9)
                return Lose(status::BadSecurityChecksFailed);
            // The signature covers the clear headers and the decrypted text before the signature,
            // so the two are joined again for the check.
            QByteArray signedPart =
                whole.left(qsizetype(securedFrom)) + plain.left(plain.size() - signatureSize);
            // The size field of the signed header is the size on the wire.
            if (!RsaVerifySha256(m_serverCertificate, signedPart, plain.right(signatureSize)))
                return Lose(status::BadSecurityChecksFailed);
            // The server encrypted with our key, which decides the size of the padding size.
            const int sizeBytes = PaddingSizeBytes(PrivateKeyBytes(m_config.privateKey));
            if (signedPart.size() < qsizetype(securedFrom) + 8 + sizeBytes)
                return Lose(status::BadSecurityChecksFailed);
            // The size byte has the same value as the padding bytes. With a two-byte size, the
            // last bytes 0x2C and 0x01 give (1 << 8) | 0x2C = 300 bytes of padding.
            const uint8_t low = uint8_t(signedPart[signedPart.size() - sizeBytes]);
            const int padding = sizeBytes == 2 ? (int(uint8_t(signedPart.back())) << 8) | low : low;
            // The padding length is the peer's, so it must leave the eight bytes of the sequence
            // header; without this the loop below could index before the start of the array.
            if (signedPart.size() < qsizetype(securedFrom) + 8 + padding + sizeBytes)
                return Lose(status::BadSecurityChecksFailed);
            // Runs padding + 1 times, as the low size byte that stands before the padding is
            // checked along with it. For a padding of 3, four equal bytes are expected.
            for (int i = 0; i <= padding; ++i)
                if (uint8_t(signedPart[signedPart.size() - sizeBytes - i]) != low)
                    return Lose(status::BadSecurityChecksFailed);
            signedPart.chop(padding + sizeBytes);
            whole = signedPart;
            bodyEnd = size_t(whole.size());
        }
    } else {
        const uint32_t token = head.UInt32();
        if (!head.Ok())
            return Lose(status::BadDecodingError);
        // After a renewal the server may still send chunks under the token before, so both are
        // accepted. After a first open the two are equal.
        if (token != m_tokenId && token != m_previousTokenId)
            return Lose(status::BadSecurityChecksFailed);
        if (secure) {
            auto cipher = m_receiveCiphers.find(token);
            if (cipher == m_receiveCiphers.end() ||
                !cipher->second->Check(whole, kHeaderSize + 8, m_mode == SecurityMode::SignAndEncrypt,
                                       bodyEnd))
                return Lose(status::BadSecurityChecksFailed);
        }
    }
    Decoder d(whole.constData() + sequenceAt, bodyEnd - sequenceAt);
    const uint32_t sequence = d.UInt32();
    const uint32_t requestId = d.UInt32();
    if (!d.Ok())
        return Lose(status::BadDecodingError);
    // The first chunk of a connection may carry any number, then each must follow the last by one.
    // The exception is the wrap near the end of the 32-bit range: after 4294967000 the number 5 is
    // accepted, after 1000 it is not.
    if (m_haveReceiveSequence) {
        const uint32_t expected = m_receiveSequence + 1;
        const bool wrapped = m_receiveSequence > 4294966271u && sequence < 1024;
        if (sequence != expected && !wrapped)
            return Lose(status::BadSecurityChecksFailed);
    }
    m_receiveSequence = sequence;
    m_haveReceiveSequence = true;
    if (opn && m_channelId == 0)
        m_channelId = channelId;

    // Looked up only after the sequence number is stored, so an answer nobody waits for still
    // counts and the next chunk is not taken for a gap.
    auto it = m_pending.find(requestId);
    if (it == m_pending.end())
        return status::Good; // the answer to a request given up on
    Pending& p = it->second;
    const size_t bodySize = d.Remaining();
    switch (chunk) {
    case 'C':
    case 'F':
        // An answer that grows beyond kMaxMessageSize loses its body, but its chunks are still
        // taken until the final one. So only this request fails and the stream stays in step.
        if (!p.overflow && size_t(p.body.size()) + bodySize > kMaxMessageSize) {
            p.overflow = true;
            p.body = QByteArray();
        }
        if (!p.overflow)
            p.body.append(d.Position(), qsizetype(bodySize));
        if (chunk == 'F') {
            p.done = true;
            p.status = p.overflow ? status::BadTcpMessageTooLarge : status::Good;
        }
        return status::Good;
    // The server gave up this answer halfway; what had been gathered is dropped and the reason in
    // the chunk becomes the request's status.
    case 'A':
        p.done = true;
        p.body = QByteArray();
        p.status = DecodeError(QByteArray(d.Position(), qsizetype(bodySize)));
        return status::Good;
    default:
        return Lose(status::BadTcpMessageTypeInvalid);
    }
}

// Sends a body as one or more chunks under one request id. BadServerNotConnected, BadInternalError
// and BadRequestTooLarge return before any byte is sent and leave the connection as it is; a
// failure after that goes through Lose.
StatusCode UaClient::SendChunks(const char* type, uint32_t requestId, const QByteArray& body) {
    if (m_socket < 0)
        return status::BadServerNotConnected;
    const bool opn = std::memcmp(type, "OPN", 3) == 0;
    const bool secure = m_policy == kPolicyBasic256Sha256;
    const bool encrypt = secure && m_mode == SecurityMode::SignAndEncrypt;
    Encoder security;
    if (opn) {
        security.String(secure ? kPolicyBasic256Sha256 : kPolicyNone);
        security.String(secure ? m_config.certificate : QByteArray());
        security.String(secure ? Thumbprint(m_serverCertificate) : QByteArray());
    } else {
        security.UInt32(m_tokenId);
    }
    const size_t headerSize = kHeaderSize + 4 + size_t(security.Bytes().size());
    // Ensures that the subtraction for perChunk cannot wrap around when the server announces a
    // tiny buffer or the security header is long.
    if (headerSize + 8 + 64 >= m_sendChunkSize)
        return status::BadInternalError;
    size_t perChunk = m_sendChunkSize - headerSize - 8;
    if (secure && !opn)
        perChunk = SymmetricCipher::MaxBody(m_sendChunkSize, headerSize, encrypt);
    // A limit of 0 means that the server has set none.
    if (m_peerMaxMessage != 0 && size_t(body.size()) > m_peerMaxMessage)
        return status::BadRequestTooLarge;
    size_t offset = 0;
    // The loop tests at its end so that an empty body still goes out as one final chunk. With
    // perChunk 8000, a body of 20000 bytes goes as 8000 'C', 8000 'C' and 4000 'F'.
    do {
        // An OPN message is not split: its whole body goes into a single chunk.
        const size_t n = opn ? size_t(body.size()) : std::min(perChunk, size_t(body.size()) - offset);
        const bool last = offset + n == size_t(body.size());
        QByteArray chunk;
        chunk.reserve(qsizetype(headerSize + 8 + n + 64));
        chunk.append(type, 3);
        chunk.append(last ? 'F' : 'C');
        // Room for the size field. The size is known only after padding, signature and encryption,
        // so it is filled in afterwards.
        chunk.append(4, '\0');
        Encoder e;
        e.UInt32(m_channelId);
        chunk.append(e.Bytes());
        chunk.append(security.Bytes());
        Encoder seq;
        // Every chunk takes a new sequence number, while the request id stays the same for the
        // whole message.
        seq.UInt32(++m_sendSequence);
        seq.UInt32(requestId);
        chunk.append(seq.Bytes());
        chunk.append(body.constData() + offset, qsizetype(n));
        if (secure && opn) {
            if (!ProtectAsymmetric(chunk, headerSize))
                return Lose(status::BadSecurityChecksFailed);
        } else if (secure) {
            m_sendCipher->Protect(chunk, headerSize, encrypt);
        } else {
            PutUInt32(chunk, 4, uint32_t(chunk.size()));
        }
        const char* p = chunk.constData();
        size_t left = size_t(chunk.size());
        // The socket may take only part of the data, so the rest is sent in further rounds. A
        // chunk cut short could not be made good, so an error here ends the connection.
        while (left > 0) {
            const ssize_t sent = platform::SocketSend(m_socket, p, left);
            if (sent <= 0)
                return Lose(status::BadConnectionClosed);
            p += sent;
            left -= size_t(sent);
        }
        offset += n;
    } while (offset < size_t(body.size()));
    return status::Good;
}

// Pads, signs and encrypts an OPN chunk in place, in that order. The bytes before securedFrom stay
// readable but are covered by the signature. On false the chunk may be half changed and must not
// be sent.
bool UaClient::ProtectAsymmetric(QByteArray& chunk, size_t securedFrom) {
    const int cipherBlock = CertificateKeyBytes(m_serverCertificate);
    const int signatureSize = PrivateKeyBytes(m_config.privateKey);
    // OAEP takes 42 bytes of every block, so a key block that is no longer than that has no room
    // for data.
    if (cipherBlock <= 42 || signatureSize == 0)
        return false;
    const int plainBlock = cipherBlock - 42;
    const int sizeBytes = PaddingSizeBytes(cipherBlock);
    // Padding fills the last block. With 256-byte keys a block holds 214 bytes: 140 bytes of text,
    // 1 size byte and a 256-byte signature make 397, so 31 bytes of padding bring them to 428, two
    // full blocks.
    const int plain = int(chunk.size() - qsizetype(securedFrom)) + sizeBytes + signatureSize;
    const int padding = (plainBlock - plain % plainBlock) % plainBlock;
    // Appends the low size byte and the padding in one go, as they share one value; a padding of
    // 31 adds 32 bytes.
    chunk.append(padding + 1, char(padding & 0xFF));
    if (sizeBytes == 2)
        chunk.append(char(padding >> 8));
    const int blocks = (int(chunk.size() - qsizetype(securedFrom)) + signatureSize) / plainBlock;
    // The size on the wire must stand in the header before signing, as the signature covers it. It
    // counts encrypted blocks: for two blocks of 256 bytes, securedFrom + 512.
    PutUInt32(chunk, 4, uint32_t(securedFrom + size_t(blocks) * size_t(cipherBlock)));
    QByteArray signature;
    if (!RsaSignSha256(m_config.privateKey, chunk, signature) || signature.size() != signatureSize)
        return false;
    const QByteArray plainPart = chunk.mid(qsizetype(securedFrom)) + signature;
    QByteArray cipher;
    // The size is already signed, so a cipher text of another length could not be sent under this
    // header.
    if (!RsaOaepEncrypt(m_serverCertificate, plainPart, cipher) || cipher.size() != blocks * cipherBlock)
        return false;
    chunk.truncate(qsizetype(securedFrom));
    chunk.append(cipher);
    return true;
}

// Opens the channel or, with renew, gets a new token for it. It sends through SendChunks and not
// through Call, which would itself ask for a renewal first. A failure of either kind ends the
// connection.
StatusCode UaClient::OpenChannel(bool renew) {
    Encoder e;
    e.NodeId(NodeId::Numeric(0, id::OpenSecureChannelRequest));
    EncodeRequestHeader(e, NodeId{}, ++m_requestHandle, m_config.timeoutMs);
    e.UInt32(0); // protocol version
    e.Int32(renew ? 1 : 0);
    const bool secure = m_policy == kPolicyBasic256Sha256;
    e.Int32(int32_t(secure ? m_mode : SecurityMode::None));
    const QByteArray clientNonce = secure ? RandomBytes(32) : QByteArray("", 0);
    e.String(clientNonce);
    e.UInt32(m_config.secureChannelLifetimeMs);
    const uint32_t requestId = NextRequestId();
    // The entry must exist before the request is sent, since HandleMessage drops answers whose id
    // it does not find.
    m_pending[requestId] = Pending{};
    if (!renew)
        m_channelState = ChannelState::OpenRequestSent;
    StatusCode s = SendChunks("OPN", requestId, e.Bytes());
    QByteArray body;
    if (IsGood(s))
        s = WaitFor(requestId, Clock::now() + std::chrono::milliseconds(m_config.timeoutMs), body);
    if (IsBad(s))
        return renew ? Lose(status::BadSecureChannelClosed) : Lose(s);
    Decoder d(body);
    s = CheckResponse(d, id::OpenSecureChannelResponse);
    // A renewal the server refuses ends the channel as one that was not renewed.
    if (IsBad(s))
        return Lose(renew ? status::BadSecureChannelClosed : s);
    d.UInt32(); // server protocol version
    const uint32_t channelId = d.UInt32();
    const uint32_t tokenId = d.UInt32();
    d.Int64(); // created at
    const uint32_t lifetime = d.UInt32();
    const QByteArray serverNonce = d.String();
    if (!d.Ok())
        return Lose(status::BadDecodingError);
    if (secure) {
        // The nonces are what the keys are derived from, so the server's must have the full 32
        // bytes that the client's has.
        if (serverNonce.size() != 32)
            return Lose(status::BadSecurityChecksFailed);
        // Each direction has its own keys, made from the same two nonces in opposite order;
        // swapping them here would make every later chunk fail its check.
        m_sendCipher = std::make_unique<SymmetricCipher>(SymmetricKeys::Derive(serverNonce, clientNonce));
        // Keeps only the receiving cipher of the token used until now, for chunks still under way,
        // so this must run before m_tokenId changes. After renewals from token 5 to 6 to 7, the
        // ciphers of 6 and 7 remain.
        for (auto it = m_receiveCiphers.begin(); it != m_receiveCiphers.end();)
            it = it->first == m_tokenId ? std::next(it) : m_receiveCiphers.erase(it);
        m_receiveCiphers[tokenId] =
            std::make_unique<SymmetricCipher>(SymmetricKeys::Derive(clientNonce, serverNonce));
    }
    if (renew && channelId != m_channelId)
        return Lose(status::BadSecurityChecksFailed);
    m_channelId = channelId;
    // Read before m_tokenId is overwritten. A first open has no earlier token, so both fields get
    // the new one.
    m_previousTokenId = renew ? m_tokenId : tokenId;
    m_tokenId = tokenId;
    m_revisedLifetime = lifetime;
    m_tokenSince = Clock::now();
    m_channelState = ChannelState::Open;
    return status::Good;
}

// Asks for a new token when three quarters of the lifetime have passed. It runs only from Call and
// RunOnce, so a client that makes no calls does not renew.
StatusCode UaClient::RenewIfDue() {
    if (m_channelState != ChannelState::Open || m_revisedLifetime == 0)
        return status::Good;
    // For a lifetime of 3600000 ms this is 2700000 ms after the token came. The 64-bit product
    // keeps long lifetimes from overflowing when multiplied by 3.
    const auto due = m_tokenSince + std::chrono::milliseconds(uint64_t(m_revisedLifetime) * 3 / 4);
    if (Clock::now() < due)
        return status::Good;
    return OpenChannel(true);
}

// Sends one request under the session's token. Without requestIdOut it waits for the answer and
// hands it over undecoded, so the caller still has to run CheckResponse; with it, the call returns
// at once and the answer stays in m_pending for the caller to collect.
StatusCode UaClient::Call(uint32_t requestTypeId, const QByteArray& requestBody, uint32_t,
                          QByteArray& response, uint32_t* requestIdOut) {
    if (m_channelState != ChannelState::Open)
        return NotConnected();
    // Done before the request is built, so that its chunks carry the new token.
    StatusCode s = RenewIfDue();
    if (IsBad(s))
        return s;
    Encoder e;
    e.NodeId(NodeId::Numeric(0, requestTypeId));
    EncodeRequestHeader(e, m_authToken, ++m_requestHandle, m_config.timeoutMs);
    e.Bytes().append(requestBody);
    const uint32_t requestId = NextRequestId();
    m_pending[requestId] = Pending{};
    s = SendChunks("MSG", requestId, e.Bytes());
    if (IsBad(s)) {
        // A request that was refused before sending leaves the connection open, so its entry has
        // to be removed here.
        m_pending.erase(requestId);
        return s;
    }
    if (requestIdOut) {
        *requestIdOut = requestId;
        return status::Good;
    }
    return WaitFor(requestId, Clock::now() + std::chrono::milliseconds(m_config.timeoutMs), response);
}

StatusCode UaClient::Service(uint32_t requestTypeId, const QByteArray& requestBody, uint32_t responseTypeId,
                             QByteArray& body, std::optional<Decoder>& d) {
    StatusCode s = Call(requestTypeId, requestBody, responseTypeId, body);
    if (IsBad(s))
        return s;
    // The decoder keeps pointers into body and no copy, so the caller must keep body alive and
    // unchanged while it reads from d. It is left just after the response header.
    d.emplace(body);
    return CheckResponse(*d, responseTypeId);
}

StatusCode UaClient::NotConnected() const {
    // Never connected or disconnected: BadDisconnect; lost: the loss's status.
    return IsBad(m_connectStatus) ? m_connectStatus : status::BadServerNotConnected;
}

// Receives until the given request is answered. Chunks for other requests that arrive meanwhile
// are filed under their own ids, so a Publish answer is kept for RunOnce.
StatusCode UaClient::WaitFor(uint32_t requestId, Clock::time_point deadline, QByteArray& body) {
    for (;;) {
        // Searched anew in each round, as receiving may end in Lose and clear the map. A missing
        // entry means just that, and the loss's status is returned.
        auto it = m_pending.find(requestId);
        if (it == m_pending.end())
            return IsBad(m_connectStatus) ? m_connectStatus : status::BadConnectionClosed;
        if (it->second.done) {
            const StatusCode s = it->second.status;
            body = std::move(it->second.body);
            m_pending.erase(it);
            return s;
        }
        if (Clock::now() >= deadline) {
            m_pending.erase(it);
            // --- request not answered ---
            // A server that does not answer within the request time-out is taken as gone: a
            // late answer could not be told from the next one, and the unit reconnects.
            return Lose(status::BadTimeout);
        }
        const StatusCode s = ReceiveOne(deadline);
        // A time-out goes round once more: either the deadline has passed and is handled above, or
        // the connection was lost in the middle of a message and the entry is gone.
        if (IsBad(s) && s != status::BadTimeout)
            return s;
    }
}

// Checks the answer's type and reads its header, which leaves d at the first field of the
// service's own result. A wrong type or a header that cannot be read ends the connection, while a
// bad service result is only returned.
StatusCode UaClient::CheckResponse(Decoder& d, uint32_t expectedTypeId) {
    const NodeId type = d.NodeId();
    if (!d.Ok())
        return Lose(status::BadDecodingError);
    const bool fault = type == NodeId::Numeric(0, id::ServiceFault);
    if (!fault && type != NodeId::Numeric(0, expectedTypeId))
        return Lose(status::BadUnknownResponse);
    const ResponseHeader h = DecodeResponseHeader(d);
    if (!d.Ok())
        return Lose(status::BadDecodingError);
    // --- session lost on the server ---
    // The server no longer knows the session: it is closed for the client too, so that the
    // session check sees it and the unit reconnects.
    if ((h.serviceResult == status::BadSessionIdInvalid || h.serviceResult == status::BadSessionClosed ||
         h.serviceResult == status::BadSessionNotActivated) &&
        m_sessionState == SessionState::Activated) {
        m_sessionState = SessionState::Closed;
        m_connectStatus = h.serviceResult;
    }
    // A fault must not pass for success, even when the server put a good result in it.
    if (fault)
        return IsBad(h.serviceResult) ? h.serviceResult : status::BadUnexpectedError;
    return h.serviceResult;
}

// Drops everything that belongs to the connection and returns s, so that a failing path can end
// with it. The policy goes back to none, ready for the unsecured first round of the next connect.
// Pending requests and subscriptions are gone afterwards, so iterators into them are no longer
// valid.
StatusCode UaClient::Lose(StatusCode s) {
    platform::CloseSocket(m_socket);
    m_channelState = ChannelState::Closed;
    m_sessionState = SessionState::Closed;
    m_connectStatus = s;
    m_pending.clear();
    m_subscriptions.clear();
    m_acks.clear();
    m_channelId = 0;
    m_tokenId = m_previousTokenId = 0;
    m_haveReceiveSequence = false;
    m_authToken = NodeId{};
    m_sendCipher.reset();
    m_receiveCiphers.clear();
    m_policy = kPolicyNone;
    return s;
}

// Closes session, channel and socket as far as each is open, and ignores failures on the way. The
// session goes first because its request needs the open channel.
void UaClient::CloseQuietly() {
    if (m_channelState == ChannelState::Open) {
        if (m_sessionState == SessionState::Activated || m_sessionState == SessionState::Created) {
            m_sessionState = SessionState::Closing;
            Encoder e;
            e.Boolean(true); // its subscriptions go with it
            QByteArray body;
            Call(id::CloseSessionRequest, e.Bytes(), id::CloseSessionResponse, body);
        }
        // The call above may have lost the connection, and then there is nothing left to send on.
        if (m_socket >= 0) {
            m_channelState = ChannelState::Closing;
            Encoder e;
            e.NodeId(NodeId::Numeric(0, id::CloseSecureChannelRequest));
            EncodeRequestHeader(e, NodeId{}, ++m_requestHandle, m_config.timeoutMs);
            // No entry is made in m_pending, as no answer is awaited.
            SendChunks("CLO", NextRequestId(), e.Bytes());
        }
    }
    const StatusCode keep = m_connectStatus;
    Lose(keep);
}

void UaClient::Disconnect() {
    // Without a connection the last status stays, so the reason of an earlier loss is not replaced
    // by BadDisconnect.
    if (m_socket < 0 && m_channelState == ChannelState::Closed)
        return;
    CloseQuietly();
    m_connectStatus = status::BadDisconnect;
}

// Takes the endpoint with the highest security level among those this client can use. At equal
// levels the stronger mode wins, so SignAndEncrypt at level 3 beats Sign at level 3; if that is
// equal too, the first in the list stays.
StatusCode UaClient::ChooseEndpoint(const std::vector<EndpointDescription>& endpoints) {
    const EndpointDescription* best = nullptr;
    for (const EndpointDescription& e : endpoints) {
        if (!e.transportProfileUri.isEmpty() && e.transportProfileUri != kTransportBinary)
            continue;
        const bool none = e.securityPolicyUri == kPolicyNone && e.securityMode == SecurityMode::None;
        const bool basic =
            e.securityPolicyUri == kPolicyBasic256Sha256 &&
            (e.securityMode == SecurityMode::Sign || e.securityMode == SecurityMode::SignAndEncrypt);
        // A secured endpoint needs a certificate of our own, so without one it is passed over.
        if (!none && !(basic && HasCertificate()))
            continue;
        if (!best || e.securityLevel > best->securityLevel ||
            (e.securityLevel == best->securityLevel &&
             ModeRank(e.securityMode) > ModeRank(best->securityMode)))
            best = &e;
    }
    if (!best)
        return status::BadSecurityPolicyRejected;
    m_endpoint = *best;
    return status::Good;
}

// Creates the session and activates it with an anonymous or user name token. On a secured channel
// both sides prove that they hold their private key by signing the other's certificate and nonce.
StatusCode UaClient::CreateAndActivate(bool anonymous, const QByteArray& userName,
                                       const QByteArray& password) {
    QByteArray clientNonce = RandomBytes(32);
    Encoder e;
    ApplicationDescription me;
    me.applicationUri = m_config.applicationUri;
    me.productUri = m_config.applicationUri;
    me.applicationName.text = m_config.applicationName;
    me.applicationType = 1; // client
    EncodeApplicationDescription(e, me);
    e.String(m_endpoint.server.applicationUri);
    e.String(m_urlText);
    e.String(m_config.applicationName);
    e.String(clientNonce);
    const bool secure = m_policy == kPolicyBasic256Sha256;
    e.String(secure ? m_config.certificate : QByteArray());
    e.Double(1200000.0);
    // Tells the server the same limit on an answer that HandleMessage applies to the bodies it
    // gathers.
    e.UInt32(kMaxMessageSize);
    m_sessionState = SessionState::CreateRequested;
    QByteArray body;
    std::optional<Decoder> response;
    StatusCode s = Service(id::CreateSessionRequest, e.Bytes(), id::CreateSessionResponse, body, response);
    if (IsBad(s))
        return s;
    Decoder& d = *response;
    // The fields must be read in wire order, also those not used, to reach the ones that are
    // needed.
    d.NodeId(); // session id
    const NodeId authToken = d.NodeId();
    d.Double(); // revised time-out
    const QByteArray serverNonce = d.String();
    const QByteArray serverCertificate = d.String();
    DecodeEndpointArray(d);
    // Each entry is two strings with a length of four bytes each, so eight bytes is the least it
    // can take.
    const uint32_t software = d.Count(8);
    for (uint32_t i = 0; i < software && d.Ok(); ++i) {
        d.String();
        d.String();
    }
    d.String(); // signature algorithm
    const QByteArray serverSignature = d.String();
    d.UInt32();
    if (!d.Ok())
        return Lose(status::BadDecodingError);
    // The certificate must be the one the channel was opened with, and the signature over our
    // certificate and fresh nonce shows that the server holds its key now and is not repeating an
    // old answer.
    if (secure &&
        (serverCertificate != m_serverCertificate ||
         !RsaVerifySha256(m_serverCertificate, m_config.certificate + clientNonce, serverSignature)))
        return Lose(status::BadSecurityChecksFailed);
    // Stored only after the checks. From here on Call puts this token in each request header.
    m_authToken = authToken;
    m_sessionState = SessionState::Created;

    // The identity token.
    Encoder token;
    uint32_t tokenType = id::AnonymousIdentityToken;
    if (anonymous) {
        QByteArray policyId;
        for (const UserTokenPolicy& p : m_endpoint.userIdentityTokens)
            if (p.tokenType == UserTokenType::Anonymous) {
                policyId = p.policyId;
                break;
            }
        // The name "anonymous" stands in when the endpoint lists no anonymous policy or gives it a
        // null id.
        token.String(policyId.isNull() ? QByteArray("anonymous") : policyId);
    } else {
        tokenType = id::UserNameIdentityToken;
        // Prefer a token policy that encrypts the password.
        const UserTokenPolicy* chosen = nullptr;
        // A token policy without a URI of its own takes over the endpoint's.
        auto effective = [this](const UserTokenPolicy& p) {
            return p.securityPolicyUri.isEmpty() ? m_endpoint.securityPolicyUri : p.securityPolicyUri;
        };
        for (const UserTokenPolicy& p : m_endpoint.userIdentityTokens) {
            if (p.tokenType != UserTokenType::UserName)
                continue;
            const QByteArray policy = effective(p);
            const bool usable = policy == kPolicyNone || policy == kPolicyBasic256Sha256;
            if (!usable)
                continue;
            // The first usable policy is taken, and one without encryption gives way to a later
            // one that encrypts: from None followed by Basic256Sha256 the second is chosen.
            if (!chosen || (effective(*chosen) == kPolicyNone && policy != kPolicyNone))
                chosen = &p;
        }
        if (!chosen)
            return status::BadIdentityTokenInvalid;
        const QByteArray policy = effective(*chosen);
        token.String(chosen->policyId);
        token.String(userName);
        if (policy == kPolicyNone) {
            if (m_config.log)
                m_config.log(
                    QStringLiteral("%1: the user name token's password goes to the server unencrypted")
                        .arg(m_config.name));
            token.String(password);
            token.String(QByteArray());
        } else {
            QByteArray secret;
            Encoder plain;
            // The length counts password and nonce but not itself: 8 and 32 bytes give 40. The
            // nonce makes the secret valid for this session's activation only.
            plain.UInt32(uint32_t(password.size() + serverNonce.size()));
            plain.Bytes().append(password);
            plain.Bytes().append(serverNonce);
            // The session answer may come without a certificate, and then the one from the
            // endpoint list is used.
            const QByteArray certificate =
                serverCertificate.isEmpty() ? m_endpoint.serverCertificate : serverCertificate;
            if (!RsaOaepEncrypt(certificate, plain.Bytes(), secret))
                return status::BadIdentityTokenInvalid;
            token.String(secret);
            token.String(QByteArray("http://www.w3.org/2001/04/xmlenc#rsa-oaep"));
        }
    }

    Encoder a;
    if (secure) {
        QByteArray signature;
        // Signs the server's certificate and its latest nonce, the counterpart of the server's
        // signature checked above.
        if (!RsaSignSha256(m_config.privateKey, m_serverCertificate + serverNonce, signature))
            return status::BadSecurityChecksFailed;
        a.String(QByteArray("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"));
        a.String(signature);
    } else {
        a.String(QByteArray()); // no client signature
        a.String(QByteArray());
    }
    a.Count(0); // software certificates
    a.Count(0); // locales
    a.Extension(tokenType, token.Bytes());
    a.String(QByteArray()); // user token signature
    a.String(QByteArray());
    m_sessionState = SessionState::ActivateRequested;
    // Overwrites body, into which the first answer's decoder points, so everything needed from
    // that answer must have been read before.
    s = Call(id::ActivateSessionRequest, a.Bytes(), id::ActivateSessionResponse, body);
    if (IsBad(s))
        return s;
    Decoder ad(body);
    s = CheckResponse(ad, id::ActivateSessionResponse);
    if (IsBad(s))
        return s;
    // CheckResponse treats a session error as a lost session only in this state, so errors while
    // connecting are simply returned.
    m_sessionState = SessionState::Activated;
    return status::Good;
}

StatusCode UaClient::Read(const std::vector<ReadValueId>& items, std::vector<DataValue>& results) {
    // The caller's buffer is reused, as the collect loops read the same items every cycle;
    // a failed read leaves it empty.
    const StatusCode s = ReadInto(items, results);
    if (IsBad(s))
        results.clear();
    return s;
}

// The results follow the order of items, but their count is the server's, so sizes are to be
// compared before indexing, as ReadValue does.
StatusCode UaClient::ReadInto(const std::vector<ReadValueId>& items, std::vector<DataValue>& results) {
    Encoder e;
    e.Double(0.0); // max age
    e.Int32(2);    // both timestamps
    e.Int32(int32_t(items.size()));
    for (const ReadValueId& item : items) {
        e.NodeId(item.nodeId);
        e.UInt32(item.attributeId);
        e.String(QByteArray());
        e.QualifiedName(QualifiedName{});
    }
    QByteArray body;
    std::optional<Decoder> response;
    StatusCode s = Service(id::ReadRequest, e.Bytes(), id::ReadResponse, body, response);
    if (IsBad(s))
        return s;
    Decoder& d = *response;
    d.ReadDataValueArray(results);
    // Not used, but read so that the check below covers the answer to its end.
    d.DiagnosticInfoArray();
    if (!d.Ok()) {
        results.clear();
        return Lose(status::BadDecodingError);
    }
    return status::Good;
}

StatusCode UaClient::ReadValue(const NodeId& node, Variant& value) {
    value = Variant{};
    std::vector<DataValue> results;
    StatusCode s = Read({ReadValueId{node, 13}}, results);
    if (IsBad(s))
        return s;
    if (results.size() != 1)
        return status::BadUnexpectedError;
    // A DataValue without a status counts as good; a bad one becomes the result of the call and
    // value stays empty.
    if (results[0].hasStatus && IsBad(results[0].status))
        return results[0].status;
    value = std::move(results[0].value);
    return status::Good;
}

static StatusCode DecodeBrowseResults(Decoder& d, std::vector<BrowseResult>& results) {
    // A result takes at least twelve bytes, four each for the status, the continuation point's
    // length and the reference count. With 1200 bytes left, a count above 100 fails, which also
    // bounds the reserve below.
    const uint32_t n = d.Count(4 + 4 + 4);
    results.reserve(n);
    for (uint32_t i = 0; i < n && d.Ok(); ++i)
        results.push_back(DecodeBrowseResult(d));
    d.DiagnosticInfoArray();
    return d.Ok() ? status::Good : status::BadDecodingError;
}

// Browse and BrowseNext answer with the same list of results.
StatusCode UaClient::BrowseService(uint32_t requestTypeId, const QByteArray& requestBody,
                                   uint32_t responseTypeId, std::vector<BrowseResult>& results) {
    QByteArray body;
    std::optional<Decoder> response;
    StatusCode s = Service(requestTypeId, requestBody, responseTypeId, body, response);
    if (IsBad(s))
        return s;
    // The decoding helper cannot close the connection, so that is done here.
    if (IsBad(DecodeBrowseResults(*response, results))) {
        results.clear();
        return Lose(status::BadDecodingError);
    }
    return status::Good;
}

StatusCode UaClient::Browse(const std::vector<BrowseDescription>& nodes, uint32_t maxReferences,
                            std::vector<BrowseResult>& results) {
    results.clear();
    Encoder e;
    e.NodeId(NodeId{}); // no view
    e.Int64(0);
    e.UInt32(0);
    e.UInt32(maxReferences);
    e.Int32(int32_t(nodes.size()));
    for (const BrowseDescription& b : nodes) {
        e.NodeId(b.nodeId);
        e.Int32(b.direction);
        e.NodeId(b.referenceTypeId);
        e.Boolean(b.includeSubtypes);
        e.UInt32(b.nodeClassMask);
        e.UInt32(b.resultMask);
    }
    return BrowseService(id::BrowseRequest, e.Bytes(), id::BrowseResponse, results);
}

StatusCode UaClient::BrowseNext(bool release, const std::vector<QByteArray>& points,
                                std::vector<BrowseResult>& results) {
    results.clear();
    Encoder e;
    e.Boolean(release);
    e.Int32(int32_t(points.size()));
    for (const QByteArray& p : points)
        e.String(p);
    return BrowseService(id::BrowseNextRequest, e.Bytes(), id::BrowseNextResponse, results);
}

// Collects the references of one node over as many answers as the server needs: with 250
// references and 100 an answer, one Browse and two BrowseNext. On failure references is left
// empty, never partly filled.
StatusCode UaClient::BrowseAll(const BrowseDescription& node, uint32_t maxReferences,
                               std::vector<ReferenceDescription>& references) {
    references.clear();
    std::vector<BrowseResult> results;
    StatusCode s = Browse({node}, maxReferences, results);
    if (IsBad(s))
        return s;
    if (results.size() != 1)
        return status::BadUnexpectedError;
    for (;;) {
        BrowseResult& r = results.front();
        if (IsBad(r.status)) {
            references.clear();
            return r.status;
        }
        for (ReferenceDescription& ref : r.references)
            references.push_back(std::move(ref));
        if (r.continuationPoint.isEmpty())
            return status::Good;
        // A copy, because BrowseNext clears results and with it the object that r refers to.
        const QByteArray point = r.continuationPoint;
        s = BrowseNext(false, {point}, results);
        if (IsBad(s) || results.size() != 1) {
            std::vector<BrowseResult> ignored;
            // Asks the server to free the point that will not be followed any further. If the
            // connection is gone, there is nothing to release it on.
            if (m_channelState == ChannelState::Open)
                BrowseNext(true, {point}, ignored);
            references.clear();
            return IsBad(s) ? s : status::BadUnexpectedError;
        }
    }
}

StatusCode UaClient::CreateSubscription(const SubscriptionParameters& p, uint32_t& subscriptionId) {
    subscriptionId = 0;
    Encoder e;
    e.Double(p.publishingInterval);
    e.UInt32(p.lifetimeCount);
    e.UInt32(p.maxKeepAliveCount);
    e.UInt32(p.maxNotificationsPerPublish);
    e.Boolean(p.publishingEnabled);
    e.Byte(p.priority);
    QByteArray body;
    std::optional<Decoder> response;
    StatusCode s =
        Service(id::CreateSubscriptionRequest, e.Bytes(), id::CreateSubscriptionResponse, body, response);
    if (IsBad(s))
        return s;
    Decoder& d = *response;
    const uint32_t sid = d.UInt32();
    d.Double();
    d.UInt32();
    d.UInt32();
    if (!d.Ok())
        return Lose(status::BadDecodingError);
    subscriptionId = sid;
    // The entry makes RunOnce keep a Publish request under way for this subscription.
    m_subscriptions[sid] = Subscription{};
    return status::Good;
}

StatusCode UaClient::DeleteSubscription(uint32_t subscriptionId) {
    Encoder e;
    e.Int32(1);
    e.UInt32(subscriptionId);
    QByteArray body;
    std::optional<Decoder> response;
    StatusCode s =
        Service(id::DeleteSubscriptionsRequest, e.Bytes(), id::DeleteSubscriptionsResponse, body, response);
    // Removed even when the call failed, so that no further Publish goes out for it.
    m_subscriptions.erase(subscriptionId);
    if (IsBad(s))
        return s;
    Decoder& d = *response;
    const std::vector<uint32_t> results = d.UInt32Array();
    if (!d.Ok())
        return Lose(status::BadDecodingError);
    return results.size() == 1 ? results.front() : status::BadUnexpectedError;
}

// Sends a Publish without waiting for its answer; RunOnce finds it later by the stored request id.
// The acknowledgements gathered so far, of whichever subscription, go with it.
void UaClient::SendPublish(uint32_t subscriptionId) {
    Encoder e;
    e.Int32(int32_t(m_acks.size()));
    for (const auto& [sub, seq] : m_acks) {
        e.UInt32(sub);
        e.UInt32(seq);
    }
    uint32_t requestId = 0;
    QByteArray unused;
    if (IsGood(Call(id::PublishRequest, e.Bytes(), id::PublishResponse, unused, &requestId))) {
        // Cleared only once the request has gone out, so after a refused send they travel with the
        // next one.
        m_acks.clear();
        auto it = m_subscriptions.find(subscriptionId);
        if (it != m_subscriptions.end()) {
            it->second.publishRequestId = requestId;
            it->second.publishSent = Clock::now();
        }
    }
}

StatusCode UaClient::HandlePublish(const QByteArray& body) {
    Decoder d(body);
    const StatusCode s = CheckResponse(d, id::PublishResponse);
    if (IsBad(s)) {
        // The server gave up on holding it: another one goes out.
        if (s == status::BadTimeout || s == status::BadTooManyOperations)
            return status::Good;
        return s;
    }
    const uint32_t sid = d.UInt32();
    d.UInt32Array(); // available sequence numbers
    d.Boolean();     // more notifications
    const uint32_t sequence = d.UInt32();
    d.Int64();
    // An ExtensionObject takes at least three bytes, two for the shortest type id and one for the
    // encoding. The notifications are decoded only to reach the fields after them.
    const uint32_t n = d.Count(3);
    for (uint32_t i = 0; i < n && d.Ok(); ++i)
        d.ExtensionObject();
    d.UInt32Array();
    d.DiagnosticInfoArray();
    if (!d.Ok())
        return Lose(status::BadDecodingError);
    // The id is the one in the answer, as the server may use any waiting Publish for any
    // subscription. An answer without notifications is a keep-alive and is not acknowledged.
    if (n > 0)
        m_acks.emplace_back(sid, sequence);
    return status::Good;
}

// Serves the subscriptions for up to timeoutMs. Each round collects finished Publish answers,
// sends a new Publish where none is under way and then waits for one chunk. A quiet period is
// normal and returns Good.
StatusCode UaClient::RunOnce(uint32_t timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (m_channelState != ChannelState::Open)
            return NotConnected();
        StatusCode s = RenewIfDue();
        if (IsBad(s))
            return s;
        for (auto& [sid, sub] : m_subscriptions) {
            if (sub.publishRequestId != 0) {
                auto it = m_pending.find(sub.publishRequestId);
                if (it == m_pending.end()) {
                    sub.publishRequestId = 0;
                } else if (it->second.done) {
                    const StatusCode status = it->second.status;
                    // Body and status are taken out and the entry erased before HandlePublish
                    // runs, since that may end in Lose and clear the map.
                    const QByteArray body = std::move(it->second.body);
                    m_pending.erase(it);
                    sub.publishRequestId = 0;
                    s = IsBad(status) ? status : HandlePublish(body);
                    if (IsBad(s))
                        return s;
                } else if (Clock::now() - sub.publishSent >
                           std::chrono::milliseconds(2 * uint64_t(m_config.timeoutMs))) {
                    // The server holds a Publish at most for the timeout hint.
                    m_pending.erase(it);
                    // Only this request is given up and the channel stays open. Should its answer
                    // still come, HandleMessage finds no entry and drops it.
                    sub.publishRequestId = 0;
                    return status::BadTimeout;
                }
            }
        }
        for (auto& [sid, sub] : m_subscriptions)
            if (sub.publishRequestId == 0 && m_channelState == ChannelState::Open)
                SendPublish(sid);
        // Tested after collecting and sending, so that a call with timeoutMs 0 still makes one
        // pass.
        if (Clock::now() >= deadline)
            return status::Good;
        s = ReceiveOne(deadline);
        if (s == status::BadTimeout)
            return status::Good;
        if (IsBad(s))
            return s;
    }
}

} // namespace ua
