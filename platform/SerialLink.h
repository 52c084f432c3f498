#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The serial link to a route collector behind a USB-to-serial chip. Callers speak to one
// back-end chosen for the whole process: the USB library one by default, a pseudo-terminal
// one in tests. The status numbers are the chip driver's, so messages that quote them keep
// their meaning.
namespace platform {

enum SerialStatus : uint32_t {
    kSerialOk = 0,
    kSerialDeviceNotFound = 2,
    kSerialDeviceNotOpened = 3,
    kSerialIoError = 4,
    kSerialInvalidParameter = 6,
};

// Purge masks.
inline constexpr uint32_t kSerialPurgeRx = 1;
inline constexpr uint32_t kSerialPurgeTx = 2;

// Data characteristics as the driver numbers them.
inline constexpr uint8_t kSerialBits8 = 8;
inline constexpr uint8_t kSerialStopBits1 = 0;
inline constexpr uint8_t kSerialStopBits2 = 2;
inline constexpr uint8_t kSerialParityNone = 0;

// One opened device. Every call answers a status number.
class ISerialDevice {
public:
    virtual ~ISerialDevice() = default;
    virtual uint32_t SetTimeouts(uint32_t readMs, uint32_t writeMs) = 0;
    virtual uint32_t SetLatencyTimer(uint8_t ms) = 0;
    virtual uint32_t SetDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity) = 0;
    virtual uint32_t SetBaudRate(uint32_t baudRate) = 0;
    virtual uint32_t Purge(uint32_t mask) = 0;
    virtual uint32_t ResetDevice() = 0;
    // Reads until count bytes came or the read time-out passed; received says how many.
    virtual uint32_t Read(void* buffer, uint32_t count, uint32_t& received) = 0;
    virtual uint32_t Write(const void* data, uint32_t count, uint32_t& written) = 0;
    // The device object may be dropped after it.
    virtual uint32_t Close() = 0;
};

class ISerialBackend {
public:
    virtual ~ISerialBackend() = default;
    // Loads what the back-end needs (a library); true when it can open devices. A failed
    // load is tried again at the next call.
    virtual bool Load() = 0;
    virtual bool IsLoaded() const = 0;
    // Opens the first device whose USB description equals the text.
    virtual uint32_t OpenByDescription(const std::string& description,
                                       std::unique_ptr<ISerialDevice>& device) = 0;
};

// The back-end in use: the USB library one unless another was set.
ISerialBackend& GetSerialBackend();
// Puts a back-end in place (nullptr restores the default); gives the one it replaces, or
// nullptr when that was the default. The caller keeps ownership.
ISerialBackend* SetSerialBackend(ISerialBackend* backend);

} // namespace platform
