#pragma once

#include "platform/SerialLink.h"

#include <string>

// The serial back-end over libftdi, opened at run time so that the programs start without it
// and simply find no collector. libftdi detaches the kernel's serial driver while it holds a
// device; it needs read-write access to the USB device node (a udev rule).
namespace platform {

class FtdiSerialBackend : public ISerialBackend {
public:
    // Opens the library on first use; a library lacking one of the functions called is
    // released again and counts as absent.
    bool Load() override;
    bool IsLoaded() const override;
    // Takes the first device of the chip maker's default ids whose product string equals the
    // text: 2 when none does, 3 when it would not open.
    uint32_t OpenByDescription(const std::string& description,
                               std::unique_ptr<ISerialDevice>& device) override;
};

FtdiSerialBackend& GetFtdiSerialBackend();

// Tests: the library file to open instead of the system's; releases the library loaded so far
// (no device may be open then). An empty path restores the system's.
void SetFtdiLibraryForTesting(const std::string& path);

} // namespace platform
