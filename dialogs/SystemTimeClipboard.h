#pragma once

#include "platform/WinTime.h"

#include <QByteArray>

class QMimeData;

// A time stamp on the clipboard: one SYSTEMTIME as eight unsigned 16-bit little-endian fields
// under a fixed MIME type of ours, beside a plain-text copy placed by the caller. It carries a
// time and no address, so any of our processes may read it.
extern const char* const kSystemTimeMimeType;

QByteArray EncodeSystemTime(const SYSTEMTIME& time);
// False for a block shorter than 16 bytes; bytes beyond the first 16 are ignored.
bool DecodeSystemTime(const QByteArray& block, SYSTEMTIME& time);

// Replaces the clipboard's content when emptyFirst, else keeps the formats already there.
// False without a clipboard (no GUI application).
bool CopySystemTimeToClipboard(const SYSTEMTIME& time, bool emptyFirst);
// False when the clipboard holds no such time or too short a block.
bool GetSystemTimeFromClipboard(SYSTEMTIME& time);
