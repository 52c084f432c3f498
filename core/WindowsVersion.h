#pragma once

#include <QString>

#include <cstdint>

// The system version checks and the short system description that crash reports and
// support information carry.

// True when major.minor is at least the packed version 0xMMmm (major in the high byte).
bool IsVersionAtLeast(uint32_t major, uint32_t minor, uint16_t packedVersion);
// IsVersionAtLeast on the running kernel's major and minor number.
bool IsWindowsVersionAtLeast(uint16_t packedVersion);

// The old-system checks hold back work-arounds for systems this build never runs on, so
// they always answer true (a kernel number is no Windows version to compare).
bool IsWindowsVistaOrLater();
bool IsWindows7OrLater();
bool IsWindows8OrLater();

// The system's name and kernel version followed by the bitness text.
QString GetWindowsVersionText();
// " (64-bit)" on a 64-bit system, else " (32-bit)".
QString GetWindowsBitnessText();
