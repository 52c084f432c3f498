#pragma once

#include <QByteArray>
#include <QObject>

#include <cstddef>
#include <memory>

class QSocketNotifier;

// The kernel's plug and pull events of USB devices, read from its device-event netlink socket
// (readable without privileges) on the thread that owns the watch.
namespace platform {

// The fields of one kernel device event that the watch looks at.
struct UsbDeviceEvent {
    QByteArray action;    // "add", "remove", "bind", ...
    QByteArray subsystem; // "usb", "tty", ...
    QByteArray devType;   // "usb_device", "usb_interface", ...
    QByteArray product;   // "403/6001/600": vendor id / product id / release, in hex
};

enum class UsbDeviceChange { Arrival, RemoveComplete, Other };

// Parses one message in the kernel's form ("action@devpath\0KEY=VALUE\0..."); false for a
// message that is not one (udev's own broadcasts among them).
bool ParseUsbDeviceEvent(const char* data, size_t size, UsbDeviceEvent& event);
// A whole FTDI device, not one of its interfaces or its serial port.
bool IsFtdiDeviceEvent(const UsbDeviceEvent& event);
UsbDeviceChange GetUsbDeviceChange(const UsbDeviceEvent& event);
// One message in the kernel's form.
QByteArray FormatUsbDeviceEvent(const QByteArray& action, const QByteArray& devPath,
                                const QByteArray& subsystem, const QByteArray& devType,
                                const QByteArray& product);

// Watches made from now on read from a duplicate of readFd instead of the kernel's socket;
// readFd -1 gives the kernel's socket again, -2 a socket that cannot be opened.
// RaiseUsbEventForTesting writes into writeFd (-1: nowhere).
void SetUsbEventSourceForTesting(int readFd, int writeFd = -1);
// Writes one message into the test source; nothing when none is set.
void RaiseUsbEventForTesting(const QByteArray& message);

class UsbDeviceWatch : public QObject {
    Q_OBJECT
public:
    explicit UsbDeviceWatch(QObject* parent = nullptr);
    ~UsbDeviceWatch() override;

    // False when the socket could not be opened: no events will come.
    bool IsWatching() const { return fd_ >= 0; }

signals:
    // One event of any device class; the receiver filters.
    void DeviceEvent(const platform::UsbDeviceEvent& event);

private:
    void ReadEvents();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace platform
