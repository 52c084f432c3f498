/*
 * Keeps one process-wide back-end pointer in an atomic, where null stands for the USB library
 * back-end, so swapping it needs no lock.
 */
#include "platform/SerialLink.h"

#include "platform/FtdiSerialBackend.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<ISerialBackend*> g_backend{nullptr};
} // namespace

ISerialBackend& GetSerialBackend() {
    ISerialBackend* backend = g_backend.load();
    return backend ? *backend : GetFtdiSerialBackend();
}

ISerialBackend* SetSerialBackend(ISerialBackend* backend) {
    return g_backend.exchange(backend);
}

} // namespace platform
