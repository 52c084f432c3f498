// Frames of the service protocol from a peer: the input is written to one end of a socket pair
// and read as one message from the other; its payload (what follows the first ";") goes to the
// message reader and to each reader of the documents the messages carry, as does the
// "result_info" of a message that was read. A message read writes a text that reads again to
// the same message.
#include "online/servicelink/ServiceProtocol.h"
#include "tray/KxProcessList.h"

#include "FuzzSupport.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

void CheckRoundTrip(const ServiceMessage& message) {
    const std::string text = message.ToJson();
    ServiceMessage again;
    if (!again.FromJson(text.data(), text.size()))
        fuzz::Fail("the text of a message read does not read");
    // Keys that are not UTF-8 become U+FFFD once written; after that the text is stable.
    const std::string second = again.ToJson();
    ServiceMessage third;
    if (!third.FromJson(second.data(), second.size()) || third.Values() != again.Values())
        fuzz::Fail("a written message does not read back as written");
}

void ReadDocuments(const std::string& text) {
    ParseDbInfoDocument(text);
    ParseDbListDocument(text);
    CKxData status;
    status.FromJson(QString::fromStdString(text));
}

void ReadPayload(const char* data, size_t size) {
    ServiceMessage message;
    if (message.FromJson(data, size))
        CheckRoundTrip(message);
    ReadDocuments(std::string(data, size));
}

// The reader waits for a closed peer's late bytes while the count has not ended: such an
// input is left out, so that every input costs no more than its bytes.
bool CountEnds(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size && i < 9; ++i)
        if (data[i] == ';')
            return true;
    return size >= 9;
}

void ReadFrame(const uint8_t* data, size_t size) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        fuzz::Fail("no socket pair");
    const int room = 256 * 1024;
    ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::send(pair[0], data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0)
            fuzz::Fail("cannot write the frame");
        done += size_t(n);
    }
    ::shutdown(pair[0], SHUT_WR);
    ServiceMessage message;
    if (ReceiveServiceMessage(pair[1], message)) {
        CheckRoundTrip(message);
        ReadDocuments(message.GetResultInfoUtf8());
    }
    ::close(pair[0]);
    ::close(pair[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Whole frames are written before they are read: the pair's buffer holds this much.
    if (size <= 64 * 1024 && CountEnds(data, size))
        ReadFrame(data, size);
    const void* semicolon = std::memchr(data, ';', size);
    const size_t from = semicolon ? size_t(static_cast<const uint8_t*>(semicolon) - data) + 1 : 0;
    ReadPayload(reinterpret_cast<const char*>(data) + from, size - from);
    return 0;
}
