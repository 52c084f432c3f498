#include "platform/UsbDeviceWatch.h"
#include "platform/PtySerialBackend.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <vector>

using namespace platform;

namespace {

QByteArray Message(std::initializer_list<const char*> parts) {
    QByteArray bytes;
    for (const char* part : parts)
        bytes.append(part).append('\0');
    return bytes;
}

// One end of a datagram socket pair handed to the watches, the other written by the test.
class EventSocket {
public:
    EventSocket() {
        ok_ = ::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, fds_) == 0;
        if (ok_)
            SetUsbEventSourceForTesting(fds_[0], fds_[1]);
    }
    ~EventSocket() {
        SetUsbEventSourceForTesting(-1, -1);
        if (ok_) {
            ::close(fds_[0]);
            ::close(fds_[1]);
        }
    }
    bool ok() const { return ok_; }
    void Write(const QByteArray& bytes) const {
        ASSERT_EQ(::send(fds_[1], bytes.data(), bytes.size(), 0), bytes.size());
    }

private:
    int fds_[2] = {-1, -1};
    bool ok_ = false;
};

struct Seen {
    std::vector<UsbDeviceEvent> events;
    void Attach(UsbDeviceWatch& watch) {
        QObject::connect(&watch, &UsbDeviceWatch::DeviceEvent,
                         [this](const UsbDeviceEvent& e) { events.push_back(e); });
    }
};

} // namespace

TEST(UsbDeviceWatch, ParsesKernelMessagesAndTellsFtdiDevicesFromOthers) {
    struct Case {
        QByteArray message;
        bool parsed;
        bool ftdi;
        UsbDeviceChange change;
    };
    const std::vector<Case> cases = {
        {Message({"remove@/devices/pci0000:00/usb1/1-1", "ACTION=remove",
                  "DEVPATH=/devices/pci0000:00/usb1/1-1", "SUBSYSTEM=usb", "DEVTYPE=usb_device",
                  "PRODUCT=403/6001/600", "SEQNUM=4711"}),
         true, true, UsbDeviceChange::RemoveComplete},
        {Message({"add@/devices/x", "ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_device",
                  "PRODUCT=403/6015/1000"}),
         true, true, UsbDeviceChange::Arrival},
        // The interface and the serial port of the same device come as events of their own.
        {Message({"add@/devices/x/1-1:1.0", "ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_interface",
                  "PRODUCT=403/6001/600"}),
         true, false, UsbDeviceChange::Arrival},
        {Message({"add@/devices/x/ttyUSB0", "ACTION=add", "SUBSYSTEM=tty"}), true, false,
         UsbDeviceChange::Arrival},
        // Another maker's device; a vendor id that merely starts with the same digits.
        {Message({"add@/devices/y", "ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_device",
                  "PRODUCT=46d/c52b/1211"}),
         true, false, UsbDeviceChange::Arrival},
        {Message({"add@/devices/y", "ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_device", "PRODUCT=4030/1/1"}),
         true, false, UsbDeviceChange::Arrival},
        {Message({"bind@/devices/x", "ACTION=bind", "SUBSYSTEM=usb", "DEVTYPE=usb_device",
                  "PRODUCT=403/6001/600"}),
         true, true, UsbDeviceChange::Other},
        // udev's re-broadcast and broken messages.
        {QByteArray("libudev\0\xfe\xed\xca\xfe", 12), false, false, UsbDeviceChange::Other},
        {Message({"add@/devices/z", "SUBSYSTEM=usb"}), false, false, UsbDeviceChange::Other},
        {QByteArray(), false, false, UsbDeviceChange::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.left(40).toStdString());
        UsbDeviceEvent event;
        ASSERT_EQ(ParseUsbDeviceEvent(c.message.constData(), size_t(c.message.size()), event), c.parsed);
        if (!c.parsed)
            continue;
        EXPECT_EQ(IsFtdiDeviceEvent(event), c.ftdi);
        EXPECT_EQ(GetUsbDeviceChange(event), c.change);
    }
    // A message without a final zero still gives its last field.
    const QByteArray cut("add@/d\0ACTION=add\0SUBSYSTEM=usb\0DEVTYPE=usb_device\0PRODUCT=403/6001/600", 71);
    UsbDeviceEvent event;
    ASSERT_TRUE(ParseUsbDeviceEvent(cut.constData(), size_t(cut.size()), event));
    EXPECT_EQ(event.product, "403/6001/600");
    EXPECT_TRUE(IsFtdiDeviceEvent(event));
}

TEST(UsbDeviceWatch, ReadsEveryMessageWrittenIntoItsSocket) {
    EventSocket socket;
    ASSERT_TRUE(socket.ok());
    UsbDeviceWatch watch;
    ASSERT_TRUE(watch.IsWatching());
    Seen seen;
    seen.Attach(watch);
    socket.Write(FormatUsbDeviceEvent("add", "/devices/a", "usb", "usb_device", "403/6001/600"));
    socket.Write(Message({"libudev", "junk"}));
    socket.Write(Message({"remove@/devices/b", "ACTION=remove", "SUBSYSTEM=usb", "DEVTYPE=usb_device",
                          "PRODUCT=403/6001/600"}));
    ASSERT_WITHIN_MS(5000, seen.events.size() >= 2);
    ASSERT_EQ(seen.events.size(), size_t(2));
    EXPECT_EQ(seen.events[0].action, "add");
    EXPECT_EQ(seen.events[1].action, "remove");
    EXPECT_TRUE(IsFtdiDeviceEvent(seen.events[1]));
}

TEST(UsbDeviceWatch, SimulatedDevicesRaiseTheKernelsEvents) {
    EventSocket socket;
    ASSERT_TRUE(socket.ok());
    UsbDeviceWatch watch;
    Seen seen;
    seen.Attach(watch);
    {
        PtySerialBackend backend;
        ASSERT_GE(backend.AddDevice("K350 A"), 0);
        backend.RemoveDevice("K350 A");
        // Pulling a device that is not there raises nothing.
        backend.RemoveDevice("K350 A");
    }
    ASSERT_WITHIN_MS(5000, seen.events.size() >= 2);
    ASSERT_EQ(seen.events.size(), size_t(2));
    EXPECT_EQ(GetUsbDeviceChange(seen.events[0]), UsbDeviceChange::Arrival);
    EXPECT_EQ(GetUsbDeviceChange(seen.events[1]), UsbDeviceChange::RemoveComplete);
    for (const UsbDeviceEvent& e : seen.events)
        EXPECT_TRUE(IsFtdiDeviceEvent(e));
}

TEST(UsbDeviceWatch, ASocketThatCannotBeOpenedGivesAWatchWithoutEvents) {
    SetUsbEventSourceForTesting(-2);
    UsbDeviceWatch failed;
    EXPECT_FALSE(failed.IsWatching());
    SetUsbEventSourceForTesting(-1);
    // Raising with no test source set goes nowhere.
    RaiseUsbEventForTesting(FormatUsbDeviceEvent("add", "/d", "usb", "usb_device", "403/6001/600"));
}
