#pragma once

#include <QString>

#include <cstdint>

namespace zemotest {

// Writes an analyser project's "info" file: "INFO", version 1, then the information record
// (its length, a flag byte, a 32-bit value, the FILETIME), all little-endian.
bool WriteInfoFile(const QString& path, uint64_t recordTime, uint32_t version = 1);
// The FILETIME of a UTC date.
uint64_t FileTimeOf(int year, int month, int day);
// Sets the file's last-write time to that UTC date.
bool SetLastWrite(const QString& path, int year, int month, int day);

} // namespace zemotest
