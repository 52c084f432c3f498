#pragma once

#include <QString>

#include <cstdint>

// Executables carry their four-part file version in an ELF section of their own, the
// counterpart of a version resource; files without that section have no version.
namespace platform {

#define ORVEX_FILE_VERSION_SECTION "orvex_version"

struct FileVersionStamp {
    char magic[8];       // "ORVXFVER"
    uint16_t numbers[4]; // major, minor, build, revision
};
static_assert(sizeof(FileVersionStamp) == 16);

// Defines the stamp of the executable that links the defining object file.
#define ORVEX_DEFINE_FILE_VERSION_STAMP(name, major, minor, build, revision)                                 \
    [[gnu::used, gnu::section(ORVEX_FILE_VERSION_SECTION)]] const ::platform::FileVersionStamp name = {      \
        {'O', 'R', 'V', 'X', 'F', 'V', 'E', 'R'}, {major, minor, build, revision}}

// Reads the stamp of a 64-bit little-endian ELF file into numbers; false when the file
// can't be read, is no such ELF file or has no stamp section.
bool ReadFileVersionStamp(const QString& path, uint16_t numbers[4]);

} // namespace platform
