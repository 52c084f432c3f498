#pragma once

#include <QString>

// Free texts that may hold line breaks, stored as standard Base64 of their UTF-8 bytes.

// Without line breaks; an empty text gives an empty text.
QString TextToBase64Utf8(const QString& text);
// The decoded bytes read as UTF-8; a text that is no valid Base64 gives an empty text.
QString Base64Utf8ToText(const QString& text);
