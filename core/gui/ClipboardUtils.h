#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class QMimeData;

// The MIME type under which the HTML clipboard text (description header with byte offsets,
// version 0.9) is offered; the document itself goes as text/html beside it.
extern const char* const kHtmlClipboardFormat;

// The HTML clipboard text of a fragment: the 99-byte header, "<html><body><!--StartFragment-->",
// the fragment in UTF-8 and "<!--EndFragment--></body></html>", the header's four numbers
// the byte offsets of the document, its end, the fragment and the fragment's end. Empty when
// the whole text reaches 100,000,000 bytes, which the eight-digit numbers can't describe.
QByteArray BuildHtmlClipboardText(const QString& html);

// Puts the HTML clipboard text, the document as text/html and the html text itself as
// plain text on the clipboard; false when there is no clipboard or the text is too long
// (the clipboard is then left as it was).
bool CopyHtmlToClipboard(const QString& html);
// Puts the text on the clipboard; with emptyFirst it replaces what is there, else it joins it.
bool CopyTextToClipboard(const QString& text, bool emptyFirst);
// The same for any content: fill adds its formats to the clipboard's new data (which holds
// the formats already there unless emptyFirst). False without a clipboard.
bool SetClipboardContent(const std::function<void(QMimeData&)>& fill, bool emptyFirst);

// Private formats for drag and drop inside the running program: each name gets a format
// number and a MIME type made of a new GUID, known to this process only.
// False when the name is registered already.
bool RegisterPrivateClipboardFormat(const QString& name);
// The number registered under the name; 0 when none.
uint16_t GetPrivateClipboardFormat(const QString& name);
// "application/x-orvex-<guid>" of a registered number; empty when none.
QString GetPrivateClipboardMimeType(uint16_t format);

// Offers the payload (ids, never addresses) under a private format, marked with this
// process's id; false for a number that is not registered.
bool SetPrivateClipboardData(QMimeData& data, uint16_t format, const QByteArray& payload);
// The payload of a private format; false when it is missing, malformed, or was offered by
// another process.
bool GetPrivateClipboardData(const QMimeData* data, uint16_t format, QByteArray& payload);
