#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

// Code-page identifiers as stored files and callers name them.
inline constexpr uint32_t CP_ACP = 0;        // the ANSI code page (a platform setting)
inline constexpr uint32_t CP_OEMCP = 1;      // the OEM code page that goes with the ANSI one
inline constexpr uint32_t CP_THREAD_ACP = 3; // there is no per-thread code page: the ANSI one
inline constexpr uint32_t CP_UTF7 = 65000;
inline constexpr uint32_t CP_UTF8 = 65001;

// 8-bit code-page conversion with the results the Windows converter gives without flags:
// - a byte that the code page leaves undefined becomes the control character of the same
//   value (0x81 in windows-1252 gives U+0081, and U+0081 gives 0x81 back);
// - invalid UTF-8 becomes U+FFFD, one for each maximal ill-formed part;
// - a character the code page cannot hold becomes the code page's "?"; a lone surrogate
//   becomes U+FFFD in UTF-8 and "?" elsewhere;
// - NUL characters are converted like any other, so a caller decides where a text ends.
// Only an unknown code page makes a conversion fail. Safe to call from any thread.
namespace platform {

// The ANSI code page, 1252 unless set otherwise.
uint32_t GetAnsiCodePage();
// Makes codePage the ANSI code page; false (and nothing changed) for an unknown or
// pseudo code page.
bool SetAnsiCodePage(uint32_t codePage);
// The OEM code page that Windows pairs with the current ANSI code page (850 for 1252).
uint32_t GetOemCodePage();

// The real code page behind the pseudo identifiers CP_ACP, CP_OEMCP and CP_THREAD_ACP.
uint32_t ResolveCodePage(uint32_t codePage);
// True when texts can be converted with this code page (pseudo identifiers included).
bool IsValidCodePage(uint32_t codePage);

// Converts all of bytes to UTF-16 into text; false, text unchanged, for an unknown code page.
bool DecodeCodePage(uint32_t codePage, QByteArrayView bytes, QString& text);
// Converts all of text into bytes; false, bytes unchanged, for an unknown code page.
bool EncodeCodePage(uint32_t codePage, QStringView text, QByteArray& bytes);

} // namespace platform
