#include "platform/PtySerialBackend.h"

#include "platform/UsbDeviceWatch.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

class PtyDevice : public ISerialDevice {
public:
    PtyDevice(PtySerialBackend& backend, int fd) : backend_(backend), fd_(fd) {}
    ~PtyDevice() override {
        if (fd_ >= 0)
            ::close(fd_);
    }

    uint32_t SetTimeouts(uint32_t readMs, uint32_t writeMs) override {
        backend_.Record("SetTimeouts " + std::to_string(readMs) + " " + std::to_string(writeMs));
        readMs_ = readMs;
        writeMs_ = writeMs;
        return Usable();
    }
    uint32_t SetLatencyTimer(uint8_t ms) override {
        backend_.Record("SetLatencyTimer " + std::to_string(ms));
        return Usable();
    }
    uint32_t SetDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity) override {
        backend_.Record("SetDataCharacteristics " + std::to_string(wordLength) + " " + std::to_string(stopBits)
                        + " " + std::to_string(parity));
        return Usable();
    }
    uint32_t SetBaudRate(uint32_t baudRate) override {
        backend_.Record("SetBaudRate " + std::to_string(baudRate));
        return Usable();
    }
    uint32_t Purge(uint32_t mask) override {
        backend_.Record("Purge " + std::to_string(mask));
        if (fd_ < 0)
            return kSerialInvalidParameter;
        const int which = (mask & 3) == 3 ? TCIOFLUSH : (mask & kSerialPurgeRx) ? TCIFLUSH : TCOFLUSH;
        if (mask & 3)
            ::tcflush(fd_, which);
        return kSerialOk;
    }
    uint32_t ResetDevice() override {
        backend_.Record("ResetDevice");
        return Usable();
    }
    uint32_t Read(void* buffer, uint32_t count, uint32_t& received) override {
        backend_.Record("Read " + std::to_string(count));
        received = 0;
        if (fd_ < 0)
            return kSerialInvalidParameter;
        auto* bytes = static_cast<unsigned char*>(buffer);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readMs_);
        while (received < count) {
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, RemainingMs(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return kSerialIoError;
            if (ready == 0)
                break;
            const ssize_t n = ::read(fd_, bytes + received, count - received);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // A pulled cable: the master side is gone.
            if (n <= 0)
                return kSerialIoError;
            received += static_cast<uint32_t>(n);
        }
        return kSerialOk;
    }
    uint32_t Write(const void* data, uint32_t count, uint32_t& written) override {
        backend_.Record("Write " + std::to_string(count));
        written = 0;
        if (fd_ < 0)
            return kSerialInvalidParameter;
        const auto* bytes = static_cast<const unsigned char*>(data);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(writeMs_);
        while (written < count) {
            pollfd p{fd_, POLLOUT, 0};
            const int ready = ::poll(&p, 1, RemainingMs(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || (p.revents & (POLLERR | POLLHUP)))
                return kSerialIoError;
            if (ready == 0)
                break;
            const ssize_t n = ::write(fd_, bytes + written, count - written);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0)
                return kSerialIoError;
            written += static_cast<uint32_t>(n);
        }
        return kSerialOk;
    }
    uint32_t Close() override {
        backend_.Record("Close");
        if (fd_ < 0)
            return kSerialInvalidParameter;
        ::close(fd_);
        fd_ = -1;
        return kSerialOk;
    }

private:
    uint32_t Usable() const { return fd_ >= 0 ? kSerialOk : kSerialInvalidParameter; }

    PtySerialBackend& backend_;
    int fd_;
    uint32_t readMs_ = 5000;
    uint32_t writeMs_ = 5000;
};

} // namespace

PtySerialBackend::~PtySerialBackend() {
    for (auto& [name, pty] : devices_) {
        if (pty.keeper >= 0)
            ::close(pty.keeper);
        if (pty.master >= 0)
            ::close(pty.master);
    }
}

int PtySerialBackend::AddDevice(const std::string& description) {
    RemoveDevice(description);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return -1;
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return -1;
    }
    const int keeper = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (keeper < 0 || ::tcgetattr(keeper, &raw) != 0) {
        if (keeper >= 0)
            ::close(keeper);
        ::close(master);
        return -1;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(keeper, TCSANOW, &raw);
    {
        std::lock_guard lock(mutex_);
        devices_[description] = Pty{master, keeper, name};
    }
    RaiseDeviceEvent("add");
    return master;
}

void PtySerialBackend::RemoveDevice(const std::string& description) {
    {
        std::lock_guard lock(mutex_);
        auto it = devices_.find(description);
        if (it == devices_.end())
            return;
        // The keeper goes first, so that nothing holds the line up once the master is gone.
        ::close(it->second.keeper);
        ::close(it->second.master);
        devices_.erase(it);
    }
    RaiseDeviceEvent("remove");
}

void PtySerialBackend::RaiseDeviceEvent(const char* action) {
    RaiseUsbEventForTesting(FormatUsbDeviceEvent(action, "/devices/pci0000:00/0000:00:14.0/usb1/1-1", "usb",
                                                 "usb_device", "403/6001/600"));
}

uint32_t PtySerialBackend::OpenByDescription(const std::string& description,
                                             std::unique_ptr<ISerialDevice>& device) {
    device.reset();
    std::string path;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back("Open " + description);
        auto it = devices_.find(description);
        if (it == devices_.end())
            return kSerialDeviceNotFound;
        path = it->second.slavePath;
    }
    // Non-blocking, so that a write into a full buffer gives up at its time-out instead of
    // waiting for the collector for as long as it takes.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return kSerialDeviceNotOpened;
    device = std::make_unique<PtyDevice>(*this, fd);
    return kSerialOk;
}

std::vector<std::string> PtySerialBackend::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void PtySerialBackend::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void PtySerialBackend::Record(const std::string& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
}

} // namespace platform
