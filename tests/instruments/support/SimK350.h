#pragma once

// A simulated K350 collector on the master side of a pseudo-terminal: it answers the host's
// commands, keeps a route memory and a data memory, can be scripted to misbehave, and records
// every command it got.
#include "platform/PtySerialBackend.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace k350test {

// One scripted answer in place of the collector's own.
struct SimReply {
    std::string bytes;      // sent first ("" sends nothing: silence)
    int delayMs = 0;        // before the bytes
    int trickleMs = 0;      // between bytes, when above 0
    std::string later;      // sent laterMs after the bytes ("ACK;" after "BSY;")
    int laterMs = 0;
    bool pull = false;      // pulls the device instead of answering
    // For "TXR;" and "TXD;": the bytes served on the next "ACK;" (the announced size is the
    // script's own text).
    bool servesPayload = false;
    std::string payload;
};

// The scripted answers the tests use.
inline SimReply Reply(const std::string& bytes) {
    SimReply r;
    r.bytes = bytes;
    return r;
}
inline SimReply Silence() {
    return SimReply();
}
inline SimReply Trickled(const std::string& bytes, int msPerByte) {
    SimReply r = Reply(bytes);
    r.trickleMs = msPerByte;
    return r;
}
inline SimReply ThenLater(const std::string& bytes, const std::string& later, int laterMs) {
    SimReply r = Reply(bytes);
    r.later = later;
    r.laterMs = laterMs;
    return r;
}
// A block reply of the script's own, then those bytes on "ACK;".
inline SimReply Serving(const std::string& blockReply, const std::string& payload) {
    SimReply r = Reply(blockReply);
    r.servesPayload = true;
    r.payload = payload;
    return r;
}

class SimK350 {
public:
    SimK350(platform::PtySerialBackend& backend, const std::string& description);
    ~SimK350();
    SimK350(const SimK350&) = delete;
    SimK350& operator=(const SimK350&) = delete;

    // Answers to the command (";", "VER;", "RXR", "CLR;" ...) in order, before the own ones.
    void Script(const std::string& command, const SimReply& reply);
    // The version reply ("V2.10;" by default).
    void SetVersion(const std::string& version);
    // The block size that "RXR" is answered with.
    void SetBlockSize(uint32_t size);
    // The acknowledgement of the upload block with that index (0 first) is left out.
    void DropBlockAck(int index);
    // The device is pulled once the upload block with that index has come.
    void PullAtBlock(int index);
    // Once the upload block with that index has begun, the collector stops reading for the
    // time, so that the host's writes time out; then it acknowledges once and takes every
    // byte that comes without an answer, as a collector that lost the block does.
    void StallAtBlock(int index, int stallMs);
    // The "0" filler bytes taken since the stall.
    size_t FillersTaken() const { return m_fillers; }
    void SetRouteMemory(const std::vector<uint8_t>& bytes);
    void SetDataMemory(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> RouteMemory() const;
    std::vector<uint8_t> DataMemory() const;
    // Every command, "RXR:1A;" with its number; block bytes are not commands.
    std::vector<std::string> Commands() const;
    // Waits until the command came, for at most the time.
    bool WaitForCommand(const std::string& command, int timeoutMs) const;
    bool IsPulled() const { return m_pulled; }

private:
    void Run();
    void OnCommand(const std::string& command);
    void Send(const std::string& bytes, int trickleMs = 0);
    void Answer(const SimReply& reply);

    platform::PtySerialBackend& m_backend;
    std::string m_description;
    int m_master = -1;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, std::deque<SimReply>> m_script;
    std::string m_version = "V2.10;";
    uint32_t m_blockSize = 0x1000;
    int m_dropAck = -1;
    int m_pullAt = -1;
    int m_stallAt = -1;
    int m_stallMs = 0;
    bool m_swallowing = false;
    std::atomic<size_t> m_fillers{0};
    std::vector<uint8_t> m_route;
    std::vector<uint8_t> m_data;
    std::vector<std::string> m_commands;
    // Upload: the bytes still to come, the block being filled, its index.
    uint32_t m_uploadLeft = 0;
    uint32_t m_blockFill = 0;
    int m_blockIndex = 0;
    std::vector<uint8_t> m_upload;
    // Download: what the next "ACK;" serves.
    bool m_serving = false;
    std::string m_pending;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pulled{false};
    std::thread m_thread;
};

} // namespace k350test
