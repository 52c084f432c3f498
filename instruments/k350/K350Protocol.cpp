// The collector's command protocol: short ASCII commands ending in ";", text replies read up
// to their ";", and raw blocks whose size the collector announces as "BLK:<hex>;".
#include "instruments/k350/K350Instrument.h"

#include "core/TickSource.h"
#include "instruments/k350/K350Pause.h"
#include "core/texts/StrK350Text.h"
#include "platform/CodePage.h"

#include <QThread>

#include <algorithm>
#include <cstring>

namespace {

// Upper bound of one raw read, so that a large block reports its progress between pieces.
constexpr uint32_t kBinaryPiece = 1024;
// Room for a "BLK:<hex>;" reply; the buffers hold one byte more.
constexpr uint32_t kBlockReplyLimit = 16;

bool StartsWith(const uint8_t* bytes, uint32_t count, const char* text) {
    const size_t n = std::strlen(text);
    return count >= n && std::memcmp(bytes, text, n) == 0;
}

// The hexadecimal number after "BLK:" within the bytes received only; false without a digit
// or for a number that does not fit 32 bits.
bool ParseBlockNumber(const uint8_t* reply, uint32_t count, uint32_t& value) {
    if (!StartsWith(reply, count, "BLK:"))
        return false;
    // 64 bits wide, because the range check comes after the multiplication: one digit beyond 32
    // bits still fits and is then refused. "BLK:200;" gives 2, 32, 512 and stops at the ";".
    uint64_t v = 0;
    uint32_t digits = 0;
    for (uint32_t i = 4; i < count; ++i) {
        const uint8_t c = reply[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        v = v * 16 + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull)
            return false;
        ++digits;
    }
    if (digits == 0)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

} // namespace

// Sends one command and collects its reply. On entry count is the room in reply, on return the
// bytes received. True does not mean a complete reply: a time-out also ends the loop with true, so
// callers must check count and the contents.
bool CK350Instrument::Exchange(const uint8_t* command, uint32_t length, uint8_t* reply, uint32_t& count,
                               bool textMode, uint32_t timeoutMs, const QString& caption, double progressFrom,
                               double progressTo) {
    uint64_t start = GetTickCountMs();
    if (!m_link.IsOpen()) {
        ShowInfo(QStringLiteral("%s - Err Opening FTDI"), caption);
        K350Pause(2000);
        return false;
    }
    if (!m_link.SendCommand(command, length)) {
        ShowInfo(QStringLiteral("Error : %s - Sending Command (%d)"), caption, m_link.GetStatus());
        K350Pause(2000);
        return false;
    }
    const uint32_t limit = count;
    count = 0;
    // Text is read byte by byte, so that nothing behind the ";" is taken from the link and lost to
    // the next read.
    const uint32_t piece = textMode ? 1 : kBinaryPiece;
    while (count < limit) {
        if (GetTickCountMs() - start >= timeoutMs)
            break;
        uint32_t received = 0;
        if (!m_link.Read(reply + count, std::min(piece, limit - count), received)) {
            ShowInfo(QStringLiteral("%s - Sending Command (%d)"), caption, m_link.GetStatus());
            K350Pause(2000);
            return false;
        }
        if (received == 0) {
            QThread::yieldCurrentThread();
            continue;
        }
        // A ";" ends a text reply, except as its very first byte.
        const bool ends = textMode && count > 0 && reply[count] == ';';
        count += received;
        if (!textMode) {
            // The fraction received, spread over the caller's part of the progress bar: 512 of
            // 2048 bytes between 10 and 100 show 32.5.
            const double x = static_cast<double>(count) / limit;
            if (caption.isEmpty())
                ShowInfo(QStringLiteral("%2.1f%% (%6d/%6d)"), x * 100.0, count, limit);
            else
                ShowInfo(QStringLiteral("%s %2.1f%% (%6d/%6d)"), caption, x * 100.0, count, limit);
            ShowValue(progressFrom + (progressTo - progressFrom) * x);
        }
        // The time-out measures silence, not the whole transfer: each received piece starts it
        // again, so a long block may take longer than timeoutMs.
        start = GetTickCountMs();
        if (ends)
            break;
    }
    // Only the exchange whose range ends at 100 closes the display; an earlier stage of a longer
    // operation leaves it alone.
    if (!textMode && count > 0 && progressTo == 100.0) {
        if (caption.isEmpty())
            ShowInfo(QStringLiteral("100.0%%"));
        else
            ShowInfo(QStringLiteral("%s 100.0%%"), caption);
    }
    return true;
}

bool CK350Instrument::Command(const char* command, uint8_t* reply, uint32_t& count, bool textMode,
                              uint32_t timeoutMs, const QString& caption, double progressFrom, double progressTo) {
    if (HasDiagnostics())
        m_link.LogLine(FormatString("Cmd: %s", command));
    // The length excludes the terminating zero, so the ";" is the last byte sent.
    return Exchange(reinterpret_cast<const uint8_t*>(command), static_cast<uint32_t>(std::strlen(command)), reply,
                    count, textMode, timeoutMs, caption, progressFrom, progressTo);
}

// Polls for "ACK;" until the time runs out. Unlike in Exchange, other replies do not extend the
// time, and a failed read counts as nothing received.
bool CK350Instrument::WaitAck(uint32_t timeoutMs, const QString& caption) {
    const uint64_t start = GetTickCountMs();
    while (GetTickCountMs() - start < timeoutMs) {
        // Cleared in each round, so that a short read is never completed by bytes of an earlier
        // one.
        uint8_t reply[4] = {};
        uint32_t received = 0;
        m_link.Read(reply, 4, received);
        if (received > 0 && std::memcmp(reply, "ACK;", 4) == 0)
            return true;
        ShowInfo(QStringLiteral("%s"), caption);
        K350Pause(1);
    }
    return false;
}

// Wakes the link in two steps: a bare ";" that may be answered by anything but silence, then
// "COM;", which must be answered by "ACK;". The pauses separate the steps and the command that
// follows.
bool CK350Instrument::Handshake() {
    uint8_t reply[8] = {};
    uint32_t count = 7;
    if (!Command(";", reply, count, true, 5000, QString()))
        return false;
    ShowValue(10);
    if (count == 0)
        return false;
    K350Pause(500);
    uint8_t ack[5] = {};
    count = 4;
    if (!Command("COM;", ack, count, true, 5000, QString()))
        return false;
    ShowValue(30);
    K350Pause(10);
    return count >= 4 && std::memcmp(ack, "ACK;", 4) == 0;
}

bool CK350Instrument::ReadVersion(QString& version) {
    uint8_t reply[128] = {};
    uint32_t count = sizeof reply;
    if (!Command("VER;", reply, count, true, 1000, QString()) || count == 0)
        return false;
    // Only the bytes received, up to a zero among them: a full reply has no terminator.
    const auto* end = static_cast<const uint8_t*>(std::memchr(reply, 0, count));
    const uint32_t length = end ? static_cast<uint32_t>(end - reply) : count;
    QString text;
    // Text the system code page cannot decode is taken as Latin-1, where each byte is a character,
    // so a version is still given.
    if (!platform::DecodeCodePage(CP_ACP, QByteArrayView(reply, length), text))
        text = QString::fromLatin1(reinterpret_cast<const char*>(reply), length);
    version = text;
    return true;
}

// Ends a broken upload by feeding filler bytes until the link takes no more, then waiting for an
// "ACK;"; after one it starts feeding again. It stops when no acknowledgement comes, the link
// closes or the limit is reached. Each exit gives false, and UploadBlocks ignores the result.
bool CK350Instrument::AbortUpload() {
    const uint64_t start = GetTickCountMs();
    const uint64_t limit = K350FillerLimitMs();
    const uint8_t filler = '0';
    for (;;) {
        while (m_link.IsOpen() && m_link.Send(&filler, 1)) {
            // A collector that keeps taking fillers never ends the sequence by itself.
            if (GetTickCountMs() - start >= limit)
                return false;
        }
        if (!WaitAck(1000, QString()))
            return false;
        if (GetTickCountMs() - start >= limit || !m_link.IsOpen())
            return false;
    }
}

// Announces the size in hexadecimal (512 bytes as ":200;" after the command name), takes the block
// size from the collector's reply and sends the data in blocks of that size, each acknowledged
// before the next.
bool CK350Instrument::UploadBlocks(const char* commandName, const uint8_t* data, uint32_t size,
                                   const QString& caption) {
    const std::string command = FormatStdString("%s:%X;", commandName, size);
    uint8_t reply[kBlockReplyLimit + 1] = {};
    uint32_t count = kBlockReplyLimit;
    if (!Command(command.c_str(), reply, count, true, 1000, caption))
        return false;
    uint32_t blockSize = 0;
    // Five bytes are the least that can hold "BLK:" and one digit.
    if (count < 5 || !ParseBlockNumber(reply, count, blockSize))
        return false;
    // A block size of 0 would send nothing and still count as sent.
    if (blockSize == 0 && size > 0)
        return false;
    uint64_t start = GetTickCountMs();
    uint32_t position = 0;
    while (position < size) {
        if (GetTickCountMs() - start >= 10000)
            return true;
        // The last block may be shorter: 1200 bytes in blocks of 512 go as 512, 512 and 176.
        const uint32_t n = std::min(size - position, blockSize);
        if (!m_link.Send(data + position, n)) {
            AbortUpload();
            return false;
        }
        // Calculated before position moves on, so it shows what was acknowledged so far: 0, 42 and
        // 85 for the 1200 bytes above. The 64-bit product keeps large positions from wrapping.
        const int32_t percent = static_cast<int32_t>(static_cast<int64_t>(position) * 100 / size);
        if (caption.isEmpty())
            ShowInfo(QStringLiteral("%2.1f%% (%6d/%6d)"), static_cast<double>(percent), position, size);
        else
            ShowInfo(QStringLiteral("%s %2.1f%% (%6d/%6d)"), caption, static_cast<double>(percent), position, size);
        position += n;
        if (n > 0)
            start = GetTickCountMs();
        if (!WaitAck(1000, caption))
            return false;
    }
    return true;
}

// Fetches one block: the command is answered by the size, and "ACK;" then makes the collector send
// the raw bytes. The caller's vector is cleared first and filled only by a complete block, so it
// is empty after a failure.
bool CK350Instrument::DownloadBlock(const char* command, std::vector<uint8_t>& data, const QString& caption,
                                    double progressFrom, double progressTo) {
    data.clear();
    // The first tenth of the progress range belongs to the size reply, the rest to the data: 0 to
    // 100 is split at 10.
    const double mid = progressFrom + (progressTo - progressFrom) / 10.0;
    uint8_t reply[kBlockReplyLimit + 1] = {};
    uint32_t count = kBlockReplyLimit;
    if (!Command(command, reply, count, true, 2000, caption, progressFrom, mid))
        return false;
    uint32_t size = 0;
    if (count <= 4 || !ParseBlockNumber(reply, count, size))
        return false;
    // An empty block is a success without data, and no "ACK;" is sent for it.
    if (size == 0)
        return true;
    // Refused before anything is reserved: no image comes near this.
    if (size > kK350MaxImageBytes)
        return false;
    std::vector<uint8_t> buffer(size);
    uint32_t received = size;
    // A time-out in Exchange still gives true, so the comparison with size is what detects a short
    // block.
    if (!Command("ACK;", buffer.data(), received, false, 2000, caption, mid, progressTo) || received != size)
        return false;
    data = std::move(buffer);
    return true;
}

// Deletes the route and then the data. Either step may be acknowledged at once or answered with
// "BSY;", after which the real "ACK;" is awaited. A failure in the first step leaves the second
// command unsent.
bool CK350Instrument::EraseInstrument() {
    struct Step {
        const char* command;
        const QString& caption;
        uint32_t busyMs;
    };
    // The last number is how long a busy collector may take, in milliseconds: 50 seconds for the
    // route, 80 for the data.
    const Step steps[] = {{"CLR;", g_strK350Text.Deletingroute, 50000}, {"CLD;", g_strK350Text.Deletingdata, 80000}};
    for (const Step& step : steps) {
        uint8_t reply[5] = {};
        uint32_t count = 4;
        if (!Command(step.command, reply, count, true, 1000, step.caption))
            return false;
        if (count >= 4 && std::memcmp(reply, "ACK;", 4) == 0)
            continue;
        if (count >= 4 && std::memcmp(reply, "BSY;", 4) == 0 && WaitAck(step.busyMs, step.caption))
            continue;
        return false;
    }
    return true;
}
