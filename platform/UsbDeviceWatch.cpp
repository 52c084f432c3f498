/*
 * Turns device-event messages into Qt signals: a socket notifier calls the reader, which drains
 * the socket, parses each message and emits those that pass. The source is picked once, when a
 * watch is constructed, from a process-wide setting that tests can change. The formatter writes
 * the same form that the parser reads, so a test can send events through the whole path.
 */
#include "platform/UsbDeviceWatch.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<int> g_testReadFd{-1};
std::atomic<int> g_testWriteFd{-1};

// The kernel's own broadcast group; udev re-sends on another one in a format of its own.
constexpr uint32_t kKernelEventGroup = 1;

int OpenKernelEventSocket() {
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (fd < 0)
        return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Without a group the socket would bind but get no broadcasts.
    address.nl_groups = kKernelEventGroup;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenEventSource() {
    const int testFd = g_testReadFd.load();
    if (testFd == -2)
        return -1;
    // The watch closes its descriptor when destroyed, so it gets a duplicate and the test keeps
    // its own.
    if (testFd >= 0)
        return ::fcntl(testFd, F_DUPFD_CLOEXEC, 0);
    return OpenKernelEventSocket();
}

} // namespace

bool ParseUsbDeviceEvent(const char* data, size_t size, UsbDeviceEvent& event) {
    // Cleared first, so fields of an earlier event can't linger when the caller reuses the
    // structure.
    event = UsbDeviceEvent{};
    if (!data || size == 0)
        return false;
    const QByteArray bytes(data, qsizetype(size));
    // Without a NUL the whole message is header; no field follows and the result is false.
    const qsizetype headerEnd = bytes.indexOf('\0');
    const QByteArray header = bytes.left(headerEnd < 0 ? bytes.size() : headerEnd);
    if (!header.contains('@'))
        return false;
    bool hasAction = false;
    qsizetype pos = headerEnd < 0 ? bytes.size() : headerEnd + 1;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\0', pos);
        if (end < 0)
            end = bytes.size();
        const QByteArray field = bytes.mid(pos, end - pos);
        const qsizetype eq = field.indexOf('=');
        // Skips fields without '=' or with an empty key. The split is at the first '=', so a value
        // may contain more of them.
        if (eq > 0) {
            const QByteArray key = field.left(eq);
            const QByteArray value = field.mid(eq + 1);
            if (key == "ACTION") {
                event.action = value;
                hasAction = true;
            } else if (key == "SUBSYSTEM")
                event.subsystem = value;
            else if (key == "DEVTYPE")
                event.devType = value;
            else if (key == "PRODUCT")
                event.product = value;
        }
        // Steps over the NUL. In "add@/d\0ACTION=add\0" the field runs from 7 to 17, and pos
        // becomes 18, the size, which ends the loop.
        pos = end + 1;
    }
    return hasAction;
}

bool IsFtdiDeviceEvent(const UsbDeviceEvent& event) {
    // The vendor id is printed in hex without leading zeros, and the slash keeps 4031 from
    // matching. The device type matters because a device's interfaces carry the same product.
    return event.subsystem == "usb" && event.devType == "usb_device" && event.product.startsWith("403/");
}

UsbDeviceChange GetUsbDeviceChange(const UsbDeviceEvent& event) {
    if (event.action == "add")
        return UsbDeviceChange::Arrival;
    if (event.action == "remove")
        return UsbDeviceChange::RemoveComplete;
    // Actions such as "bind" and "change" end here.
    return UsbDeviceChange::Other;
}

QByteArray FormatUsbDeviceEvent(const QByteArray& action, const QByteArray& devPath,
                                const QByteArray& subsystem, const QByteArray& devType,
                                const QByteArray& product) {
    QByteArray message = action + '@' + devPath;
    message.append('\0');
    const auto add = [&message](const char* key, const QByteArray& value) {
        message.append(key).append('=').append(value).append('\0');
    };
    add("ACTION", action);
    add("DEVPATH", devPath);
    add("SUBSYSTEM", subsystem);
    // An empty value leaves out the whole field, which the parser reads back as an empty member.
    if (!devType.isEmpty())
        add("DEVTYPE", devType);
    if (!product.isEmpty())
        add("PRODUCT", product);
    return message;
}

void SetUsbEventSourceForTesting(int readFd, int writeFd) {
    g_testReadFd = readFd;
    g_testWriteFd = writeFd;
}

void RaiseUsbEventForTesting(const QByteArray& message) {
    const int fd = g_testWriteFd.load();
    if (fd < 0)
        return;
    ssize_t n;
    // Needs a socket, not a pipe. A full buffer drops the message instead of blocking the test.
    do
        n = ::send(fd, message.constData(), size_t(message.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
}

UsbDeviceWatch::UsbDeviceWatch(QObject* parent) : QObject(parent), fd_(OpenEventSource()) {
    if (fd_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &UsbDeviceWatch::ReadEvents);
}

UsbDeviceWatch::~UsbDeviceWatch() {
    // The notifier goes before the descriptor is closed, so Qt never watches a closed or reused
    // number.
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void UsbDeviceWatch::ReadEvents() {
    // Kernel messages stay well below this; a longer one is cut and still parsed.
    char buffer[8192];
    for (;;) {
        // One call takes one datagram and so one event; a test source must keep message boundaries
        // too.
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        // Normally EAGAIN, the queue being empty; the notifier calls again when more arrives.
        if (n <= 0)
            return;
        UsbDeviceEvent event;
        // Directly connected receivers run inside this loop, so they must not delete the watch.
        if (ParseUsbDeviceEvent(buffer, size_t(n), event))
            emit DeviceEvent(event);
    }
}

} // namespace platform
