/*
 * Serves a simulated unit over TCP on a loopback address of its own, so that tests can talk to it
 * as to a real one and order broken replies. UnitPorts finds the address, accepts connections on
 * one thread and owns the sockets and serving threads; SimUnit gives each connection a loop,
 * ServeFrames for port index 0 and ServePackets for the other two. Both loops read a request, log
 * it, work out the answer from the shared State, take a matching fault from the queue and write
 * the reply through WriteAll, by way of SendReply when a fault may apply. The tests' own calls
 * reach the same State from other threads, under m_mutex.
 */
#include "online/SimUnit.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace sim {

namespace {

// Compared and copied as 12 bytes, so the terminating zero never goes over the wire.
constexpr char kTag[] = "QUELM_SOCKET";
constexpr char kMagic[] = "QUELM";

uint32_t Crc(const QByteArray& bytes) {
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// One recv may deliver only part of what was asked, so this loops until length bytes are in. False
// means the peer closed or the read failed, and a part already read is then lost to the caller. A
// length of 0 succeeds without touching the socket.
bool ReadAll(int fd, char* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::recv(fd, buffer + done, length - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the whole test process.
        const ssize_t n = ::send(fd, data + done, length - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// File names compare without regard to case, so everything that stores or looks up a path must go
// through here.
QString Key(const QString& path) {
    return path.toLower();
}

// The 8-bit text of a zero-terminated field (the unit's ANSI code page is windows-1252, which
// is Latin-1 for every byte the tests send).
QString FieldText(const char* data, size_t size) {
    // strnlen stops at size, so a field filled to its last byte needs no terminating zero.
    return QString::fromLatin1(data, qsizetype(strnlen(data, size)));
}

QString Utf16Text(const QByteArray& bytes) {
    // An odd last byte is dropped: 5 bytes give 2 characters. A terminating zero is not looked for
    // and would become part of the text.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<uint16_t>(bytes.constData() + 2 * i));
    return text;
}

// Low byte first whatever the host's order: 258 becomes the bytes 2, 1, 0, 0.
void AppendI32(QByteArray& out, int32_t value) {
    char b[4];
    qToLittleEndian<int32_t>(value, b);
    out.append(b, 4);
}

// Returns a listening socket that the caller must close, or -1 with nothing left open.
int OpenListener(const QString& address, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Lets the port be bound again while connections of an earlier listener still linger in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    ::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// --- queue blocks and acknowledgements (the T516 collection) ---
// The elements that one queue block hands out.
size_t BlockElements(const State& s) {
    // A blockElements of 0 means no limit. With a limit of 3 and 2 elements queued, the block has
    // 2.
    return s.blockElements == 0 ? s.queue.size() : std::min(s.blockElements, s.queue.size());
}

// Drops the first count elements; the hook sees them first.
void DropElements(State& s, int32_t count) {
    // A negative count drops nothing and one beyond the queue drops all of it, so the iterators
    // below stay in range.
    const size_t n = std::min(size_t(std::max(count, 0)), s.queue.size());
    // The hook gets copies, before the erase, and is called with an empty list when nothing is
    // dropped. For a frame request it runs while Handle holds m_mutex, so it must not call a
    // SimUnit method that locks it.
    if (s.onAck)
        s.onAck(std::vector<QByteArray>(s.queue.begin(), s.queue.begin() + qsizetype(n)));
    s.queue.erase(s.queue.begin(), s.queue.begin() + qsizetype(n));
}
// --- end of queue blocks and acknowledgements ---

} // namespace

// Tries up to 64 loopback addresses until one has all the needed ports free. Without serveFrames
// the port of index 0 is left unopened. The caller must ask whether it is listening, as failure
// throws nothing here.
UnitPorts::UnitPorts(bool serveFrames, uint32_t seed, std::function<void(int, int)> accepted)
    : m_accepted(std::move(accepted)) {
    const int first = serveFrames ? 0 : 1;
    for (int attempt = 0; attempt < 64 && !m_listening; ++attempt, seed += 7919) {
        const uint32_t host = 1 + seed % 0xFFFFFD;
        if ((host & 0xFF) == 0 || (host & 0xFF) == 255)
            continue;
        m_address =
            QStringLiteral("127.%1.%2.%3").arg((host >> 16) & 0xFF).arg((host >> 8) & 0xFF).arg(host & 0xFF);
        bool ok = true;
        // The ports must all be at one address, so the first that fails ends the attempt.
        for (int i = first; i < 3 && ok; ++i)
            ok = (m_listen[i] = OpenListener(m_address, kPorts[i])) >= 0;
        if (ok) {
            m_listening = true;
            break;
        }
        // Closes what this attempt did open. The exchange puts -1 back, so that the destructor
        // does not close the same number a second time.
        for (int& fd : m_listen)
            if (fd >= 0)
                ::close(std::exchange(fd, -1));
    }
    // The acceptor polls without a timeout, and this pipe is what lets the destructor wake it.
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        m_listening = false;
    if (m_listening)
        m_acceptor = std::thread([this] { AcceptLoop(); });
}

// The order matters. The acceptor ends first, so it can add no more sockets or threads; shutdown
// then wakes threads blocked in a read or write; and the sockets are closed only after the joins,
// as a number closed earlier could be reused while a thread still works with it.
UnitPorts::~UnitPorts() {
    m_stop = true;
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], "x", 1);
    // Not joinable when the constructor found no address or got no pipe.
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        std::lock_guard lock(m_lock);
        for (int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& thread : m_threads)
        thread.join();
    for (int fd : m_fds)
        ::close(fd);
    for (int fd : m_listen)
        if (fd >= 0)
            ::close(fd);
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

// Takes ownership: the socket stays open until the destructor, even after the loop that serves it
// has ended.
void UnitPorts::Keep(int fd) {
    std::lock_guard lock(m_lock);
    m_fds.push_back(fd);
}

// The thread is joined only in the destructor, so body must return once its sockets are shut down
// or IsStopping is true. Sockets it blocks on must be given to Keep first.
void UnitPorts::Run(std::function<void()> body) {
    std::lock_guard lock(m_lock);
    m_threads.emplace_back(std::move(body));
}

void UnitPorts::AcceptLoop() {
    while (!m_stop) {
        // poll ignores an entry with a negative descriptor, so a port that was not opened needs no
        // special case.
        pollfd fds[4] = {{m_listen[0], POLLIN, 0},
                         {m_listen[1], POLLIN, 0},
                         {m_listen[2], POLLIN, 0},
                         {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 4, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the listeners, so a connection that arrives together with the stop is
        // no longer accepted.
        if (fds[3].revents != 0)
            return;
        for (int i = 0; i < 3; ++i) {
            if ((fds[i].revents & POLLIN) == 0)
                continue;
            const int fd = ::accept4(m_listen[i], nullptr, nullptr, SOCK_CLOEXEC);
            // Runs on the acceptor's thread, so a slow callback holds up new connections on all
            // ports. The callback takes over the socket.
            if (fd >= 0)
                m_accepted(i, fd);
        }
    }
}

namespace {

// The process id sets test processes running side by side apart, the counter the units within one
// process. A clash does no harm, as UnitPorts then moves on to another address.
uint32_t SimSeed() {
    static std::atomic<uint32_t> counter{0};
    return (uint32_t(::getpid()) * 2654435761u) ^ (counter.fetch_add(1) * 40503u);
}

} // namespace

// The acceptor thread may call Accepted before this constructor is done, and the serving threads
// run until m_ports is destroyed. The members they use must therefore be declared before m_ports.
SimUnit::SimUnit(bool serveFrames)
    : m_ports(serveFrames, SimSeed(), [this](int index, int fd) { Accepted(index, fd); }) {}

SimUnit::~SimUnit() = default;

void SimUnit::Accepted(int i, int fd) {
    // Sends small pieces at once, so that a reply cut in two by a pause fault also reaches the
    // client in two parts.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Keep and Run take the ports' own lock while this one is held; taking the two in the other
    // order elsewhere could deadlock.
    std::lock_guard lock(m_mutex);
    ++m_state.accepted;
    m_ports.Keep(fd);
    if (i == 0)
        m_ports.Run([this, fd] { ServeFrames(fd); });
    else
        m_ports.Run([this, fd, i] { ServePackets(fd, UnitPorts::kPorts[i]); });
}

void SimUnit::SetFault(const Fault& fault) {
    std::lock_guard lock(m_mutex);
    m_faults.push_back(fault);
}

// Takes the oldest fault of the right kind whose command matches, where -1 matches any command.
// With times at 2 it serves two requests and is then erased; 0 and 1 both serve one. When nothing
// matches, fault is left as the caller set it.
bool SimUnit::TakeFault(bool frame, int command, Fault& fault) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        const bool kind = frame ? it->frame != FrameFault::None : it->packet != PacketFault::None;
        if (!kind || (it->command != -1 && it->command != command))
            continue;
        fault = *it;
        if (--it->times <= 0)
            m_faults.erase(it);
        return true;
    }
    return false;
}

void SimUnit::PutFile(const QString& path, const QByteArray& content) {
    std::lock_guard lock(m_mutex);
    m_state.files[Key(path)] = content;
}

std::optional<QByteArray> SimUnit::GetFile(const QString& path) {
    std::lock_guard lock(m_mutex);
    const auto it = m_state.files.find(Key(path));
    if (it == m_state.files.end())
        return std::nullopt;
    return it->second;
}

std::vector<FrameRequest> SimUnit::Requests() {
    std::lock_guard lock(m_mutex);
    return m_state.requests;
}

std::vector<PacketRequest> SimUnit::Packets() {
    std::lock_guard lock(m_mutex);
    return m_state.packets;
}

// Empties the two request logs only; counters, acknowledgements and files stay.
void SimUnit::ClearLog() {
    std::lock_guard lock(m_mutex);
    m_state.requests.clear();
    m_state.packets.clear();
}

// Looks up to 100 times, 10 ms apart, so it gives up after about a second. The count is the total
// since the unit started, not the number of new closes.
bool SimUnit::WaitClosedByPeer(int count) {
    for (int i = 0; i < 100; ++i) {
        if (With([](State& s) { return s.closedByPeer; }) >= count)
            return true;
        Sleep(10);
    }
    return false;
}

// Works on its own copy of the reply, whose checksums are already in place, so a changed byte no
// longer fits them. Delay, WrongTag and FlipBit go on to the full write at the end; the cases that
// write for themselves return. Failed writes are ignored, as the serving loop notices a lost
// connection at its next read.
void SimUnit::SendReply(int fd, QByteArray bytes, const Fault& fault, size_t payloadStart) {
    switch (fault.frame == FrameFault::None ? FrameFault::None : fault.frame) {
    case FrameFault::Delay:
        Sleep(fault.param);
        break;
    case FrameFault::WrongTag:
        // Changes the case of a letter: param 0 turns the tag's Q into q. The frame checksum
        // covers the payload only and still fits.
        bytes[fault.param] = char(bytes[fault.param] ^ 0x20);
        break;
    case FrameFault::FlipBit:
        // In a frame this is the low byte of the status, so a status of 0 arrives as 1 under a
        // checksum made for 0.
        if (size_t(bytes.size()) > payloadStart)
            bytes[qsizetype(payloadStart)] = char(bytes[qsizetype(payloadStart)] ^ 0x01);
        break;
    // param counts from the start of the reply, header included: 20 sends a frame's header alone,
    // 24 the status as well.
    case FrameFault::CloseAfter:
        // The rest never comes; the unit then waits for the program to close its side.
        WriteAll(fd, bytes.constData(), size_t(std::min<qsizetype>(fault.param, bytes.size())));
        ::shutdown(fd, SHUT_WR);
        return;
    case FrameFault::HeaderOnly:
        // The connection stays open, so the client is left waiting for the payload that the header
        // announced.
        WriteAll(fd, bytes.constData(), std::min<size_t>(20, size_t(bytes.size())));
        return;
    case FrameFault::PauseAfter: {
        const size_t first = std::min<size_t>(size_t(fault.param), size_t(bytes.size()));
        WriteAll(fd, bytes.constData(), first);
        Sleep(fault.param2);
        WriteAll(fd, bytes.constData() + first, size_t(bytes.size()) - first);
        return;
    }
    default:
        break;
    }
    switch (fault.packet) {
    case PacketFault::WrongMagic:
        bytes[0] = 'X'; // the check byte no longer fits either
        break;
    case PacketFault::WrongCheck:
        bytes[31] = char(bytes[31] ^ 0x5A);
        break;
    case PacketFault::Close:
        ::shutdown(fd, SHUT_RDWR);
        return;
    // --- queue blocks and acknowledgements (the T516 collection) ---
    case PacketFault::CloseAfter:
        // Unlike the frame fault of this name, it shuts both directions, and ServePackets then
        // leaves its loop.
        WriteAll(fd, bytes.constData(), size_t(std::min<qsizetype>(fault.param, bytes.size())));
        ::shutdown(fd, SHUT_RDWR);
        return;
    // --- end of queue blocks and acknowledgements ---
    case PacketFault::PauseAfter: {
        // One more byte after the pause, then the rest: the receiver must look at its clock
        // again after the pause.
        const size_t first = std::min<size_t>(size_t(fault.param), size_t(bytes.size()) - 1);
        WriteAll(fd, bytes.constData(), first);
        Sleep(fault.param2);
        WriteAll(fd, bytes.constData() + first, 1);
        Sleep(20);
        // A reply of 40 bytes with param 32 goes out as 32, 1 and 7 bytes. Keeping one byte back
        // above means there is always something to send after the pause.
        WriteAll(fd, bytes.constData() + first + 1, size_t(bytes.size()) - first - 1);
        return;
    }
    default:
        break;
    }
    WriteAll(fd, bytes.constData(), size_t(bytes.size()));
}

// A frame has the tag in bytes 0 to 11, the payload length at 12, the payload's CRC-32 at 16 and
// the payload from 20. A request's payload starts with the command, a reply's with the status, 4
// bytes each.
void SimUnit::ServeFrames(int fd) {
    for (;;) {
        char header[20];
        if (!ReadAll(fd, header, sizeof header))
            break;
        const uint32_t length = qFromLittleEndian<uint32_t>(header + 12);
        QByteArray payload(qsizetype(length), '\0');
        if (!ReadAll(fd, payload.data(), length))
            break;
        // A bad frame gets no reply and ends the loop. The payload must hold at least the 4 bytes
        // of the command, which is read next.
        if (std::memcmp(header, kTag, 12) != 0 || qFromLittleEndian<uint32_t>(header + 16) != Crc(payload) ||
            length < 4)
            break;
        // The counter is shared by all connections, so a value other than 0 means another request
        // is still being answered. The flag stays set from then on.
        if (m_inFlight.fetch_add(1) != 0)
            With([](State& s) { return s.overlap = true; });
        FrameRequest request{qFromLittleEndian<int32_t>(payload.constData()), payload.mid(4)};
        With([&](State& s) {
            s.requests.push_back(request);
            return 0;
        });
        int32_t status = 0;
        const QByteArray data = Handle(request, status);
        Fault fault;
        // Taken after Handle, so the request has had its full effect on the State even when its
        // reply is then spoiled or lost.
        TakeFault(true, request.command, fault);
        char head[24];
        std::memcpy(head, kTag, 12);
        qToLittleEndian<int32_t>(status, head + 20);
        // The length includes the status, so a reply without data announces 4.
        uint32_t replyLength = uint32_t(4 + data.size());
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(head + 20), 4);
        if (!data.isEmpty()) {
            // A unit keeps its block's checksum: a block sent again unchanged is not summed again.
            std::lock_guard crcLock(m_crcMutex);
            // Comparing addresses is enough because m_lastBlock shares the buffer: it cannot be
            // freed and reused meanwhile, and a change through another QByteArray would move that
            // one to a new buffer.
            if (data.constData() != m_lastBlock.constData() || data.size() != m_lastBlock.size()) {
                m_lastBlock = data;
                m_lastBlockCrc =
                    uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
            }
            // Gives the checksum of status followed by data from the two separate ones, without
            // reading the data again.
            crc = crc32_combine(crc, m_lastBlockCrc, z_off_t(data.size()));
        }
        // Length and checksum agree on 2 bytes, so the frame itself is valid but too short to hold
        // a status.
        if (fault.frame == FrameFault::ShortReply) {
            replyLength = 2;
            crc = crc32(0L, reinterpret_cast<const Bytef*>(head + 20), 2);
        }
        qToLittleEndian<uint32_t>(replyLength, head + 12);
        qToLittleEndian<uint32_t>(uint32_t(crc), head + 16);
        // Header and data go out separately here, which spares copying a large block into one
        // buffer.
        if (fault.frame == FrameFault::None) {
            WriteAll(fd, head, sizeof head);
            WriteAll(fd, data.constData(), size_t(data.size()));
        } else {
            // 22 bytes for ShortReply, otherwise 24 with the data after them.
            QByteArray bytes(head, 20 + std::min<qsizetype>(4, replyLength));
            if (fault.frame != FrameFault::ShortReply)
                bytes += data;
            SendReply(fd, bytes, fault, 20);
        }
        // Lowered only once the reply is out, so a request that arrives during a delay fault
        // counts as overlapping.
        m_inFlight.fetch_sub(1);
    }
    With([](State& s) { return ++s.closedByPeer; });
}

// Requests are 32 bytes, of which only the command at 5 and the argument at 6 are used. A reply
// has the error flag at 18, the value at 19, the data's CRC-32 at 23 and a check byte at 31, with
// the data after these 32 bytes.
void SimUnit::ServePackets(int fd, uint32_t port) {
    for (;;) {
        char in[32];
        if (!ReadAll(fd, in, sizeof in))
            break;
        const uint8_t command = uint8_t(in[5]);
        const int32_t argument = qFromLittleEndian<int32_t>(in + 6);
        QByteArray data;
        int32_t value = 0;
        bool error = false;
        With([&](State& s) {
            s.packets.push_back({port, command, argument});
            error = s.packetError[command];
            if (command == 1) {
                const size_t elements = BlockElements(s);
                for (size_t i = 0; i < elements; ++i) {
                    const QByteArray& item = s.queue[i];
                    // Only whole elements are sent, within argument bytes: three of 40 bytes and
                    // an argument of 100 give 80. They stay queued until command 2 drops them.
                    if (data.size() + item.size() > argument)
                        break;
                    data += item;
                }
                value = int32_t(data.size());
            } else if (command == 2 && !error) {
                s.acks.push_back(argument);
                DropElements(s, argument);
                // Tells the client whether elements are left.
                value = s.queue.empty() ? 0 : 1;
            }
            return 0;
        });
        Fault fault;
        TakeFault(false, command, fault);
        QByteArray out(32, '\0');
        std::memcpy(out.data(), kMagic, 5);
        out[5] = char(command);
        out[18] = char(error || fault.packet == PacketFault::ErrorFlag ? 1 : 0);
        qToLittleEndian<int32_t>(value, out.data() + 19);
        uint32_t crc = data.isEmpty() ? 0 : Crc(data);
        if (fault.packet == PacketFault::WrongDataCrc)
            crc ^= 1;
        qToLittleEndian<uint32_t>(crc, out.data() + 23);
        // The XOR of the first 31 bytes, so that all 32 together give 0. It must come after every
        // other field is set.
        uint8_t check = 0;
        for (int i = 0; i < 31; ++i)
            check ^= uint8_t(out[i]);
        out[31] = char(check);
        SendReply(fd, out + data, fault, 32);
        // The unit ended this connection itself, so it is not counted as closed by the peer.
        if (fault.packet == PacketFault::Close || fault.packet == PacketFault::CloseAfter)
            return;
    }
    With([](State& s) { return ++s.closedByPeer; });
}

// Holds m_mutex throughout, so each command is one step for other threads. A reply or a nonzero
// status preset for the command replaces the built-in behaviour: the State below is then left
// unchanged.
QByteArray SimUnit::Handle(const FrameRequest& request, int32_t& status) {
    std::lock_guard lock(m_mutex);
    State& s = m_state;
    const QByteArray& in = request.data;
    const auto statusIt = s.status.find(request.command);
    status = statusIt != s.status.end() ? statusIt->second : 0;
    const auto dataIt = s.data.find(request.command);
    if (dataIt != s.data.end())
        return dataIt->second;
    if (status != 0)
        return {};
    QByteArray out;
    switch (request.command) {
    case 1:
        ++s.restarts;
        break;
    case 2:
        ++s.shutdowns;
        break;
    case 3:
        // The name fills the first 1024 bytes and the rest is the content, so a request of exactly
        // 1024 bytes stores an empty file.
        if (in.size() < 1024) {
            status = 1;
            break;
        }
        s.files[Key(FieldText(in.constData(), 1024))] = in.mid(1024);
        break;
    case 4: {
        const auto it =
            s.files.find(Key(FieldText(in.constData(), size_t(std::min<qsizetype>(in.size(), 1024)))));
        if (it == s.files.end())
            status = 1;
        else
            out = it->second;
        break;
    }
    case 5:
        // 1024 bytes and 100 bytes of text, then a 32-bit number at 1124 that must be -1: 1128 in
        // all.
        if (in.size() != 1128 || qFromLittleEndian<int32_t>(in.constData() + 1124) != -1) {
            status = 1;
            break;
        }
        s.programRuns.emplace_back(
            FieldText(in.constData(), 1024),
            QByteArray(in.constData() + 1024, qsizetype(strnlen(in.constData() + 1024, 100))));
        break;
    case 6:
        s.setup = in;
        break;
    case 7:
        out = s.itemTable;
        break;
    case 9:
        ++s.engineStarts;
        s.engineState = 1;
        break;
    case 10:
        ++s.engineStops;
        s.engineState = 0;
        break;
    case 11:
        if (in.size() != 16) {
            status = 1;
            break;
        }
        s.clock.emplace();
        for (int i = 0; i < 8; ++i)
            (*s.clock)[size_t(i)] = qFromLittleEndian<uint16_t>(in.constData() + 2 * i);
        break;
    case 16:
        AppendI32(out, s.configVersion);
        break;
    case 17:
        // The count, then each record after its own length: records of 3 and 5 bytes give 4 + 4 +
        // 3 + 4 + 5 = 20 bytes.
        AppendI32(out, int32_t(s.measList.size()));
        for (const QByteArray& record : s.measList) {
            AppendI32(out, int32_t(record.size()));
            out += record;
        }
        break;
    case 19: {
        QByteArray entries;
        int32_t count = 0;
        // Names come in fields of 128 bytes and an incomplete last one is ignored: 300 bytes hold
        // two names.
        for (qsizetype o = 0; o + 128 <= in.size(); o += 128) {
            const QByteArray name(in.constData() + o, qsizetype(strnlen(in.constData() + o, 128)));
            const auto it = s.values.find(name);
            // Unknown names are left out, so the client must match entries by name, not by
            // position. The count is known only after the loop, hence the separate buffer.
            if (it == s.values.end())
                continue;
            QByteArray field(128, '\0');
            std::memcpy(field.data(), name.constData(), size_t(name.size()));
            entries += field;
            AppendI32(entries, int32_t(it->second.size()));
            entries += it->second;
            ++count;
        }
        AppendI32(out, count);
        out += entries;
        break;
    }
    case 24:
        ++s.regulatorResets;
        break;
    case 25:
        if (s.files.erase(Key(Utf16Text(in))) == 0)
            status = 1;
        break;
    case 26:
        if (s.files.count(Key(Utf16Text(in))) == 0)
            status = 1;
        break;
    case 27:
        AppendI32(out, s.engineState);
        break;
    case 28: {
        const auto it = s.versions.find(Key(Utf16Text(in)));
        if (it == s.versions.end()) {
            status = 1;
            break;
        }
        for (int16_t v : it->second) {
            char b[2];
            qToLittleEndian<int16_t>(v, b);
            out.append(b, 2);
        }
        break;
    }
    case 29: {
        const size_t elements = BlockElements(s);
        // The assignment shares the element's buffer, so a repeated request gives ServeFrames the
        // same address and spares it a new checksum. Joined elements get a new buffer each time.
        if (elements == 1)
            out = s.queue.front();
        else
            for (size_t i = 0; i < elements; ++i)
                out += s.queue[i];
        break;
    }
    case 30: {
        // A request too short for the number counts as 0: it is logged and drops nothing.
        const int32_t n = in.size() >= 4 ? qFromLittleEndian<int32_t>(in.constData()) : 0;
        s.acks.push_back(n);
        DropElements(s, n);
        out.append(char(s.queue.empty() ? 0 : 1));
        break;
    }
    case 32:
        out = s.logText;
        break;
    case 33:
        // Neither logged as an acknowledgement nor shown to the hook.
        s.queue.clear();
        break;
    case 34: {
        // Sums the whole queue, not just the next block, in 64 bits.
        uint64_t size = 0;
        for (const QByteArray& item : s.queue)
            size += uint64_t(item.size());
        char b[8];
        qToLittleEndian<uint64_t>(size, b);
        out.append(b, 8);
        break;
    }
    default: // 0 and the collection commands: recorded only
        break;
    }
    return out;
}

} // namespace sim
