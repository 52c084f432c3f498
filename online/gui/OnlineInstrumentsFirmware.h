#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The firmware update's rules, kept apart so that they can be checked on their own.
namespace onlinegui {

// A T516 installer: ".exe" found at a position of 1 or more and "T516_ver" anywhere, both
// case-sensitive; such a file is run silently and followed until the unit reports its version.
bool IsT516InstallerPath(const QString& localPath);
// major × 1000000 + minor × 10000 + build × 100 + revision.
int64_t PackUnitVersion(const std::array<int16_t, 4>& version);
// A remote update needs a server program above 5.2.1.0.
bool SupportsRemoteUpdate(const std::array<int16_t, 4>& serverVersion);
// The path the uploaded file gets on the unit: "C:\" and the local file's name.
QString FirmwareUnitPath(const QString& localPath);

} // namespace onlinegui
