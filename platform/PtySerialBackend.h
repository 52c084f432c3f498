#pragma once

#include "platform/SerialLink.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

// The tests' serial back-end: each device is a raw pseudo-terminal pair whose master side a
// simulated collector holds. Every call is recorded with its arguments.
namespace platform {

class PtySerialBackend : public ISerialBackend {
public:
    PtySerialBackend() = default;
    ~PtySerialBackend() override;
    PtySerialBackend(const PtySerialBackend&) = delete;
    PtySerialBackend& operator=(const PtySerialBackend&) = delete;

    // Adding and pulling raise an FTDI device's event in the device watch's test source, as the
    // kernel does when a real collector is plugged in or pulled out.
    // Makes a device of that description; gives the master side's descriptor, which stays
    // the back-end's, or -1 when no pseudo-terminal could be made.
    int AddDevice(const std::string& description);
    // Pulls the device: its master side closes, so the opened link's reads fail.
    void RemoveDevice(const std::string& description);

    bool Load() override { return true; }
    bool IsLoaded() const override { return true; }
    uint32_t OpenByDescription(const std::string& description,
                               std::unique_ptr<ISerialDevice>& device) override;

    // "Open <description>", "SetTimeouts 100 100", "SetLatencyTimer 2",
    // "SetDataCharacteristics 8 0 0", "SetBaudRate 115200", "Purge 3", "ResetDevice",
    // "Read <count>", "Write <length>", "Close", in the order they came.
    std::vector<std::string> Calls() const;
    void ClearCalls();

    // Used by the devices.
    void Record(const std::string& call);

private:
    static void RaiseDeviceEvent(const char* action);

    struct Pty {
        int master = -1;
        // Held open so that the master side never sees a hang-up between two opens.
        int keeper = -1;
        std::string slavePath;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Pty> devices_;
    std::vector<std::string> calls_;
};

} // namespace platform
