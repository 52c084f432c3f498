/*
 * Plays the collector on its own thread, which reads the master end byte by byte. Each byte is
 * either part of a command ending in ";" or, while an announced upload is running, part of a
 * block. A scripted reply takes precedence over the built-in answer. Tests set up and inspect the
 * state from their own thread under m_mutex, which is released before the replies are slept on or
 * written, so a slow reply does not hold them up.
 */
#include "tests/instruments/support/SimK350.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace k350test {

namespace {

// The size is upper-case hexadecimal: 4096 becomes "BLK:1000;".
std::string BlockReply(uint32_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "BLK:%X;", number);
    return text;
}

void SleepMs(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

SimK350::SimK350(platform::PtySerialBackend& backend, const std::string& description)
    : m_backend(backend), m_description(description) {
    m_master = backend.AddDevice(description);
    if (m_master >= 0)
        m_thread = std::thread([this] { Run(); });
}

// The thread is joined before the device is removed, so it no longer uses the descriptor. It sees
// m_stop after a poll of at most 20 ms, but a scripted delay runs to its end first. A pulled
// device is already gone and is not removed twice.
SimK350::~SimK350() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (!m_pulled)
        m_backend.RemoveDevice(m_description);
}

// The key is the whole command with its ";", except for uploads, where "RXR" stands for any size.
void SimK350::Script(const std::string& command, const SimReply& reply) {
    std::lock_guard lock(m_mutex);
    m_script[command].push_back(reply);
}

void SimK350::SetVersion(const std::string& version) {
    std::lock_guard lock(m_mutex);
    m_version = version;
}

void SimK350::SetBlockSize(uint32_t size) {
    std::lock_guard lock(m_mutex);
    m_blockSize = size;
}

void SimK350::DropBlockAck(int index) {
    std::lock_guard lock(m_mutex);
    m_dropAck = index;
}

void SimK350::PullAtBlock(int index) {
    std::lock_guard lock(m_mutex);
    m_pullAt = index;
}

void SimK350::StallAtBlock(int index, int stallMs) {
    std::lock_guard lock(m_mutex);
    m_stallAt = index;
    m_stallMs = stallMs;
}

void SimK350::SetRouteMemory(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(m_mutex);
    m_route = bytes;
}

void SimK350::SetDataMemory(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(m_mutex);
    m_data = bytes;
}

std::vector<uint8_t> SimK350::RouteMemory() const {
    std::lock_guard lock(m_mutex);
    return m_route;
}

std::vector<uint8_t> SimK350::DataMemory() const {
    std::lock_guard lock(m_mutex);
    return m_data;
}

std::vector<std::string> SimK350::Commands() const {
    std::lock_guard lock(m_mutex);
    return m_commands;
}

// Commands that came before the call count as well, so there is no race between sending and
// waiting.
bool SimK350::WaitForCommand(const std::string& command, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const std::string& c : m_commands)
            if (c == command)
                return true;
        return false;
    });
}

// A write may take only part of the bytes, so the rest is sent in further rounds. Trickling waits
// after each byte: 10 bytes at 20 ms take about 200 ms.
void SimK350::Send(const std::string& bytes, int trickleMs) {
    if (trickleMs <= 0) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
        return;
    }
    for (char c : bytes) {
        if (m_stop)
            return;
        if (::write(m_master, &c, 1) != 1)
            return;
        SleepMs(trickleMs);
    }
}

void SimK350::Answer(const SimReply& reply) {
    if (reply.pull) {
        // Clearing m_master is what ends the loops in Run, which this is called from.
        m_pulled = true;
        m_backend.RemoveDevice(m_description);
        m_master = -1;
        return;
    }
    SleepMs(reply.delayMs);
    Send(reply.bytes, reply.trickleMs);
    if (!reply.later.empty()) {
        SleepMs(reply.laterMs);
        Send(reply.later);
    }
}

void SimK350::OnCommand(const std::string& command) {
    std::unique_lock lock(m_mutex);
    // Recorded before the reply goes out, so WaitForCommand can return while the answer is still
    // pending.
    m_commands.push_back(command);
    m_changed.notify_all();
    const std::string key = command.rfind("RXR", 0) == 0 ? "RXR" : command;
    auto scripted = m_script.find(key);
    if (scripted != m_script.end() && !scripted->second.empty()) {
        SimReply reply = scripted->second.front();
        scripted->second.pop_front();
        if (reply.servesPayload) {
            m_serving = true;
            m_pending = reply.payload;
        }
        // Only a "BLK:" reply starts an upload; after any other one the next bytes are read as
        // commands. "RXR:1A;" answered with "BLK:10;" expects 26 bytes, in blocks of 16 and 10.
        // The scripted size also stays for later uploads.
        if (key == "RXR" && reply.bytes.rfind("BLK:", 0) == 0) {
            // The script's block size, with the announced size taken as the host gave it.
            m_uploadLeft = static_cast<uint32_t>(std::stoul(command.substr(4), nullptr, 16));
            m_blockSize = static_cast<uint32_t>(std::stoul(reply.bytes.substr(4), nullptr, 16));
            m_blockFill = 0;
            m_blockIndex = 0;
            m_upload.clear();
        }
        lock.unlock();
        Answer(reply);
        return;
    }
    std::string answer;
    if (command == ";") {
        answer = "RDY;";
    } else if (command == "COM;" || command == "STP;") {
        answer = "ACK;";
    } else if (command == "VER;") {
        answer = m_version;
    } else if (command == "CLR;") {
        m_route.clear();
        answer = "ACK;";
    } else if (command == "CLD;") {
        m_data.clear();
        answer = "ACK;";
    } else if (key == "RXR") {
        m_uploadLeft = static_cast<uint32_t>(std::stoul(command.substr(4), nullptr, 16));
        m_blockFill = 0;
        m_blockIndex = 0;
        m_upload.clear();
        // Run stores the route on the last block byte, which never comes for an empty upload, so
        // the route is emptied here.
        if (m_uploadLeft == 0)
            m_route.clear();
        answer = BlockReply(m_blockSize);
    } else if (command == "TXR;" || command == "TXD;") {
        const std::vector<uint8_t>& memory = command == "TXR;" ? m_route : m_data;
        // Empty memory announces "BLK:0;" and leaves nothing to serve, so a following "ACK;" gets
        // "ERR;".
        m_serving = !memory.empty();
        m_pending.assign(memory.begin(), memory.end());
        answer = BlockReply(static_cast<uint32_t>(memory.size()));
    } else if (command == "ACK;" && m_serving) {
        // The content is served once, in one piece; a second "ACK;" is an error.
        m_serving = false;
        answer = m_pending;
    } else {
        answer = "ERR;";
    }
    lock.unlock();
    Send(answer);
}

void SimK350::Run() {
    std::string command;
    uint8_t buffer[4096];
    while (!m_stop && m_master >= 0) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        // One read can hold several commands, or a command's end and block bytes, so the state is
        // looked at anew for each byte.
        for (ssize_t i = 0; i < n && m_master >= 0; ++i) {
            const uint8_t byte = buffer[i];
            std::unique_lock lock(m_mutex);
            // Nothing ends this state: later commands are neither recorded nor answered.
            if (m_swallowing) {
                if (byte == '0')
                    ++m_fillers;
                continue;
            }
            // A fill of 0 means this is the block's first byte, which is dropped with the rest. An
            // index of -1 matches no block.
            if (m_uploadLeft > 0 && m_blockFill == 0 && m_blockIndex == m_stallAt) {
                m_swallowing = true;
                const int stallMs = m_stallMs;
                lock.unlock();
                SleepMs(stallMs);
                // What piled up while stalled goes first, so that the host's next bytes fit.
                uint8_t piled[4096];
                pollfd waiting{m_master, POLLIN, 0};
                // Bytes drained here are not counted as fillers.
                while (::poll(&waiting, 1, 0) > 0 && ::read(m_master, piled, sizeof piled) > 0) {
                }
                Send("ACK;");
                continue;
            }
            if (m_uploadLeft > 0) {
                // Block bytes of an upload.
                m_upload.push_back(byte);
                --m_uploadLeft;
                ++m_blockFill;
                // The last block may be short: 0x2800 bytes in blocks of 0x1000 end with one of
                // 0x800.
                if (m_blockFill == m_blockSize || m_uploadLeft == 0) {
                    const bool drop = m_blockIndex == m_dropAck;
                    const bool pull = m_blockIndex == m_pullAt;
                    m_blockFill = 0;
                    ++m_blockIndex;
                    // The route is replaced only when the whole upload has come, so one cut short
                    // leaves the former route in place.
                    if (m_uploadLeft == 0)
                        m_route = m_upload;
                    lock.unlock();
                    if (pull) {
                        SimReply gone;
                        gone.pull = true;
                        Answer(gone);
                        break;
                    }
                    if (!drop)
                        Send("ACK;");
                }
                continue;
            }
            // OnCommand locks the same non-recursive mutex, so it must be free here. The command
            // text lives outside the read loop, which joins commands split between reads.
            lock.unlock();
            command.push_back(static_cast<char>(byte));
            if (byte == ';') {
                OnCommand(command);
                command.clear();
            }
        }
    }
}

} // namespace k350test
