/*
 * Opens FTDI serial devices through libftdi, which is loaded with dlopen and called through a
 * table of function pointers. One process-wide state, guarded by a mutex, holds the module, the
 * path to load and the table. Opening a device loads the library if needed, copies the table under
 * the lock, finds the device by its product string and hands the context to a device object. That
 * object calls the library without the lock, so the module must stay loaded while a device is
 * open.
 */
#include "platform/FtdiSerialBackend.h"

#include <ftdi.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {

namespace {

constexpr char kSystemLibrary[] = "libftdi1.so.2";

// Every function the back-end calls; all of them must resolve.
struct FtdiFunctions {
    decltype(&::ftdi_new) ftdi_new = nullptr;
    decltype(&::ftdi_free) ftdi_free = nullptr;
    decltype(&::ftdi_usb_find_all) ftdi_usb_find_all = nullptr;
    decltype(&::ftdi_list_free) ftdi_list_free = nullptr;
    decltype(&::ftdi_usb_get_strings) ftdi_usb_get_strings = nullptr;
    decltype(&::ftdi_usb_open_dev) ftdi_usb_open_dev = nullptr;
    decltype(&::ftdi_usb_close) ftdi_usb_close = nullptr;
    decltype(&::ftdi_usb_reset) ftdi_usb_reset = nullptr;
    decltype(&::ftdi_tcioflush) ftdi_tcioflush = nullptr;
    decltype(&::ftdi_set_baudrate) ftdi_set_baudrate = nullptr;
    decltype(&::ftdi_set_line_property) ftdi_set_line_property = nullptr;
    decltype(&::ftdi_set_latency_timer) ftdi_set_latency_timer = nullptr;
    decltype(&::ftdi_read_data) ftdi_read_data = nullptr;
    decltype(&::ftdi_write_data) ftdi_write_data = nullptr;
    decltype(&::ftdi_get_error_string) ftdi_get_error_string = nullptr;
};

// The mutex guards the other members; functions ending in Locked expect the caller to hold it. An
// empty path means kSystemLibrary.
struct LibraryState {
    std::mutex mutex;
    void* module = nullptr;
    std::string path;
    FtdiFunctions fn;
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

// Clears the table together with the module, since its pointers lead into code that dlclose may
// unmap. It also works with no module loaded.
void UnloadLocked(LibraryState& state) {
    if (state.module)
        dlclose(state.module);
    state.module = nullptr;
    state.fn = FtdiFunctions{};
}

template <typename F>
bool Resolve(void* module, const char* name, F& target) {
    target = reinterpret_cast<F>(dlsym(module, name));
    return target != nullptr;
}

bool LoadLocked(LibraryState& state) {
    if (state.module)
        return true;
    UnloadLocked(state);
    const std::string path = state.path.empty() ? std::string(kSystemLibrary) : state.path;
    // RTLD_NOW makes a library with unresolved functions of its own fail here rather than at a
    // later call; RTLD_LOCAL keeps its symbols out of the lookups of other modules.
    state.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!state.module)
        return false;
    FtdiFunctions& f = state.fn;
    void* m = state.module;
    const bool all = Resolve(m, "ftdi_new", f.ftdi_new) && Resolve(m, "ftdi_free", f.ftdi_free)
        && Resolve(m, "ftdi_usb_find_all", f.ftdi_usb_find_all)
        && Resolve(m, "ftdi_list_free", f.ftdi_list_free)
        && Resolve(m, "ftdi_usb_get_strings", f.ftdi_usb_get_strings)
        && Resolve(m, "ftdi_usb_open_dev", f.ftdi_usb_open_dev)
        && Resolve(m, "ftdi_usb_close", f.ftdi_usb_close)
        && Resolve(m, "ftdi_usb_reset", f.ftdi_usb_reset)
        && Resolve(m, "ftdi_tcioflush", f.ftdi_tcioflush)
        && Resolve(m, "ftdi_set_baudrate", f.ftdi_set_baudrate)
        && Resolve(m, "ftdi_set_line_property", f.ftdi_set_line_property)
        && Resolve(m, "ftdi_set_latency_timer", f.ftdi_set_latency_timer)
        && Resolve(m, "ftdi_read_data", f.ftdi_read_data)
        && Resolve(m, "ftdi_write_data", f.ftdi_write_data)
        && Resolve(m, "ftdi_get_error_string", f.ftdi_get_error_string);
    // A partly filled table must not remain: a non-null module makes the next LoadLocked report
    // success without resolving anything.
    if (!all) {
        UnloadLocked(state);
        return false;
    }
    return true;
}

// Owns the open context from construction to Close. Close sets context_ to null; from then on the
// operations answer kSerialInvalidParameter, while a second Close answers kSerialOk.
class FtdiDevice : public ISerialDevice {
public:
    FtdiDevice(const FtdiFunctions& fn, ftdi_context* context) : fn_(fn), context_(context) {}
    ~FtdiDevice() override { Close(); }

    uint32_t SetTimeouts(uint32_t readMs, uint32_t writeMs) override {
        if (!context_)
            return kSerialInvalidParameter;
        // The read limit is kept twice: the context's value bounds a USB transfer, readTimeoutMs_
        // the whole loop in Read.
        context_->usb_read_timeout = static_cast<int>(readMs);
        context_->usb_write_timeout = static_cast<int>(writeMs);
        readTimeoutMs_ = readMs;
        return kSerialOk;
    }
    uint32_t SetLatencyTimer(uint8_t ms) override {
        if (!context_)
            return kSerialInvalidParameter;
        return Checked(fn_.ftdi_set_latency_timer(context_, ms));
    }
    uint32_t SetDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity) override {
        if (!context_ || (wordLength != 7 && wordLength != 8) || stopBits > 2 || parity > 4)
            return kSerialInvalidParameter;
        // Codes 0, 1 and 2 mean 1, 1.5 and 2 stop bits. The parity codes 0 to 4 (none, odd, even,
        // mark, space) equal libftdi's enumeration, so a cast is enough.
        const ftdi_stopbits_type stop = stopBits == 0 ? STOP_BIT_1 : stopBits == 1 ? STOP_BIT_15 : STOP_BIT_2;
        return Checked(fn_.ftdi_set_line_property(context_, wordLength == 7 ? BITS_7 : BITS_8, stop,
                                                  static_cast<ftdi_parity_type>(parity)));
    }
    uint32_t SetBaudRate(uint32_t baudRate) override {
        if (!context_ || baudRate == 0)
            return kSerialInvalidParameter;
        return Checked(fn_.ftdi_set_baudrate(context_, static_cast<int>(baudRate)));
    }
    uint32_t Purge(uint32_t mask) override {
        if (!context_)
            return kSerialInvalidParameter;
        if ((mask & (kSerialPurgeRx | kSerialPurgeTx)) == 0)
            return kSerialOk;
        return Checked(fn_.ftdi_tcioflush(context_));
    }
    uint32_t ResetDevice() override {
        if (!context_)
            return kSerialInvalidParameter;
        return Checked(fn_.ftdi_usb_reset(context_));
    }
    // Collects pieces until count bytes are there or the time is up. A time-out is no failure:
    // with count 100, pieces of 62 and 30 bytes and then silence give kSerialOk and received 92.
    // After an error, received still counts the bytes stored before it.
    uint32_t Read(void* buffer, uint32_t count, uint32_t& received) override {
        received = 0;
        if (!context_)
            return kSerialInvalidParameter;
        // The library hands out what it has at once; the driver's read waits for the count
        // until the read time-out.
        auto* bytes = static_cast<unsigned char*>(buffer);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readTimeoutMs_);
        while (received < count) {
            const int n = fn_.ftdi_read_data(context_, bytes + received, static_cast<int>(count - received));
            if (n < 0) {
                NoteError();
                return kSerialIoError;
            }
            received += static_cast<uint32_t>(n);
            // The check comes after the read, so even a time-out of 0 reads once. The deadline
            // can't interrupt a library call under way.
            if (received >= count || std::chrono::steady_clock::now() >= deadline)
                break;
            if (n == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return kSerialOk;
    }
    uint32_t Write(const void* data, uint32_t count, uint32_t& written) override {
        written = 0;
        if (!context_)
            return kSerialInvalidParameter;
        const int n = fn_.ftdi_write_data(context_, static_cast<const unsigned char*>(data), static_cast<int>(count));
        if (n < 0) {
            NoteError();
            return kSerialIoError;
        }
        written = static_cast<uint32_t>(n);
        return kSerialOk;
    }
    uint32_t Close() override {
        if (!context_)
            return kSerialOk;
        // The order matters: closing needs the context that ftdi_free destroys. The context goes
        // even when closing fails, so Close can't be retried.
        const int rc = fn_.ftdi_usb_close(context_);
        fn_.ftdi_free(context_);
        context_ = nullptr;
        return rc < 0 ? kSerialIoError : kSerialOk;
    }
    // The library's text for the last failure, for a debugger.
    const std::string& LastError() const { return lastError_; }

private:
    uint32_t Checked(int rc) {
        if (rc >= 0)
            return kSerialOk;
        NoteError();
        return kSerialIoError;
    }
    // The text is copied at once, because the library's pointer belongs to the context and later
    // calls change it.
    void NoteError() {
        const char* text = fn_.ftdi_get_error_string(context_);
        lastError_ = text ? text : "";
    }

    FtdiFunctions fn_;
    ftdi_context* context_;
    uint32_t readTimeoutMs_ = 5000;
    std::string lastError_;
};

} // namespace

bool FtdiSerialBackend::Load() {
    LibraryState& state = State();
    std::lock_guard lock(state.mutex);
    return LoadLocked(state);
}

bool FtdiSerialBackend::IsLoaded() const {
    LibraryState& state = State();
    std::lock_guard lock(state.mutex);
    return state.module != nullptr;
}

uint32_t FtdiSerialBackend::OpenByDescription(const std::string& description,
                                              std::unique_ptr<ISerialDevice>& device) {
    device.reset();
    FtdiFunctions fn;
    {
        LibraryState& state = State();
        std::lock_guard lock(state.mutex);
        if (!LoadLocked(state))
            return kSerialDeviceNotFound;
        fn = state.fn;
    }
    ftdi_context* context = fn.ftdi_new();
    if (!context)
        return kSerialIoError;
    ftdi_device_list* list = nullptr;
    uint32_t status = kSerialDeviceNotFound;
    // Ids 0 and 0 ask for the default FTDI ids. The result is the number of devices, or negative
    // on error; an error and an empty bus both leave the status at not found.
    if (fn.ftdi_usb_find_all(context, &list, 0, 0) > 0) {
        for (ftdi_device_list* item = list; item; item = item->next) {
            char product[256] = {};
            // A device whose strings can't be read is passed over, so that one inaccessible device
            // doesn't end the search.
            if (fn.ftdi_usb_get_strings(context, item->dev, nullptr, 0, product, sizeof product, nullptr, 0) < 0)
                continue;
            product[sizeof product - 1] = '\0';
            if (description != product)
                continue;
            // The first match ends the search even when it won't open; a second device with the
            // same text isn't tried.
            status = fn.ftdi_usb_open_dev(context, item->dev) < 0 ? kSerialDeviceNotOpened : kSerialOk;
            break;
        }
    }
    // The list is freed only after opening, because item->dev belongs to it.
    if (list)
        fn.ftdi_list_free(&list);
    if (status != kSerialOk) {
        fn.ftdi_free(context);
        return status;
    }
    device = std::make_unique<FtdiDevice>(fn, context);
    return kSerialOk;
}

FtdiSerialBackend& GetFtdiSerialBackend() {
    static FtdiSerialBackend backend;
    return backend;
}

void SetFtdiLibraryForTesting(const std::string& path) {
    LibraryState& state = State();
    std::lock_guard lock(state.mutex);
    // Unloading first makes the new path count, since LoadLocked keeps a module that is already
    // loaded.
    UnloadLocked(state);
    state.path = path;
}

} // namespace platform
