// A stand-in for the USB serial chip's library, so that the real back-end is driven without a
// device. One extra export scripts it and gives back the calls it got.
// Built twice: ORVEX_STUB_WITHOUT_TCIOFLUSH leaves one of the needed functions out.

#include <ftdi.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct StubDevice {
    std::string product;
};

struct StubState {
    std::mutex mutex;
    std::vector<StubDevice*> devices;
    std::deque<unsigned char> readQueue;
    int piece = 1;
    std::vector<std::string> failing;
    std::string calls;
};

StubState& State() {
    static StubState state;
    return state;
}

void Note(const std::string& line) {
    State().calls += line + "\n";
}

bool Failing(const char* name) {
    for (const std::string& f : State().failing)
        if (f == name)
            return true;
    return false;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int orvex_ftdi_stub(const char* command, const unsigned char* data,
                                                          int length, char* out, int outLength) {
    StubState& s = State();
    std::lock_guard lock(s.mutex);
    const std::string c = command;
    if (c == "reset") {
        for (StubDevice* d : s.devices)
            delete d;
        s.devices.clear();
        s.readQueue.clear();
        s.failing.clear();
        s.calls.clear();
        s.piece = 1;
    } else if (c.rfind("device ", 0) == 0) {
        s.devices.push_back(new StubDevice{c.substr(7)});
    } else if (c.rfind("feed ", 0) == 0) {
        s.piece = std::stoi(c.substr(5));
        s.readQueue.insert(s.readQueue.end(), data, data + length);
    } else if (c.rfind("fail ", 0) == 0) {
        s.failing.push_back(c.substr(5));
    } else if (c == "calls") {
        const int n = static_cast<int>(s.calls.size()) < outLength - 1 ? static_cast<int>(s.calls.size()) : outLength - 1;
        std::memcpy(out, s.calls.data(), static_cast<size_t>(n));
        out[n] = '\0';
        return n;
    } else {
        return -1;
    }
    return 0;
}

struct ftdi_context* ftdi_new(void) {
    auto* context = new ftdi_context{};
    context->usb_read_timeout = 5000;
    context->usb_write_timeout = 5000;
    return context;
}

void ftdi_free(struct ftdi_context* ftdi) {
    delete ftdi;
}

int ftdi_usb_find_all(struct ftdi_context*, struct ftdi_device_list** devlist, int vendor, int product) {
    std::lock_guard lock(State().mutex);
    Note("ftdi_usb_find_all " + std::to_string(vendor) + " " + std::to_string(product));
    *devlist = nullptr;
    ftdi_device_list** tail = devlist;
    int count = 0;
    for (StubDevice* d : State().devices) {
        *tail = new ftdi_device_list{nullptr, reinterpret_cast<libusb_device*>(d)};
        tail = &(*tail)->next;
        ++count;
    }
    return count;
}

void ftdi_list_free(struct ftdi_device_list** devlist) {
    while (*devlist) {
        ftdi_device_list* next = (*devlist)->next;
        delete *devlist;
        *devlist = next;
    }
}

int ftdi_usb_get_strings(struct ftdi_context*, struct libusb_device* dev, char* manufacturer, int mnf_len,
                         char* description, int desc_len, char* serial, int serial_len) {
    const auto* d = reinterpret_cast<const StubDevice*>(dev);
    if (manufacturer && mnf_len > 0)
        std::snprintf(manufacturer, static_cast<size_t>(mnf_len), "stub");
    if (description && desc_len > 0)
        std::snprintf(description, static_cast<size_t>(desc_len), "%s", d->product.c_str());
    if (serial && serial_len > 0)
        std::snprintf(serial, static_cast<size_t>(serial_len), "0");
    return 0;
}

int ftdi_usb_open_dev(struct ftdi_context* ftdi, struct libusb_device* dev) {
    std::lock_guard lock(State().mutex);
    Note("ftdi_usb_open_dev " + reinterpret_cast<const StubDevice*>(dev)->product);
    if (Failing("ftdi_usb_open_dev"))
        return -4;
    ftdi->usb_dev = reinterpret_cast<libusb_device_handle*>(dev);
    return 0;
}

int ftdi_usb_close(struct ftdi_context* ftdi) {
    std::lock_guard lock(State().mutex);
    Note("ftdi_usb_close");
    ftdi->usb_dev = nullptr;
    return 0;
}

int ftdi_usb_reset(struct ftdi_context*) {
    std::lock_guard lock(State().mutex);
    Note("ftdi_usb_reset");
    return 0;
}

#ifndef ORVEX_STUB_WITHOUT_TCIOFLUSH
int ftdi_tcioflush(struct ftdi_context*) {
    std::lock_guard lock(State().mutex);
    Note("ftdi_tcioflush");
    return 0;
}
#endif

int ftdi_set_baudrate(struct ftdi_context* ftdi, int baudrate) {
    std::lock_guard lock(State().mutex);
    Note("ftdi_set_baudrate " + std::to_string(baudrate));
    ftdi->baudrate = baudrate;
    return 0;
}

int ftdi_set_line_property(struct ftdi_context*, enum ftdi_bits_type bits, enum ftdi_stopbits_type sbit,
                           enum ftdi_parity_type parity) {
    std::lock_guard lock(State().mutex);
    Note("ftdi_set_line_property " + std::to_string(bits) + " " + std::to_string(sbit) + " "
         + std::to_string(parity));
    return 0;
}

int ftdi_set_latency_timer(struct ftdi_context*, unsigned char latency) {
    std::lock_guard lock(State().mutex);
    Note("ftdi_set_latency_timer " + std::to_string(latency));
    return 0;
}

int ftdi_read_data(struct ftdi_context*, unsigned char* buf, int size) {
    StubState& s = State();
    std::lock_guard lock(s.mutex);
    if (Failing("ftdi_read_data"))
        return -666;
    int n = 0;
    while (n < size && n < s.piece && !s.readQueue.empty()) {
        buf[n++] = s.readQueue.front();
        s.readQueue.pop_front();
    }
    if (n > 0)
        Note("ftdi_read_data " + std::to_string(n));
    return n;
}

int ftdi_write_data(struct ftdi_context*, const unsigned char*, int size) {
    std::lock_guard lock(State().mutex);
    Note("ftdi_write_data " + std::to_string(size));
    if (Failing("ftdi_write_data"))
        return -666;
    return size;
}

const char* ftdi_get_error_string(struct ftdi_context*) {
    return "stub error";
}

} // extern "C"
