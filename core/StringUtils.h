#pragma once

#include "platform/CodePage.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Free text helpers used throughout the program. Texts are QString; 8-bit texts are
// QByteArray (code page) or std::string (UTF-8 or 8-bit). Where the design speaks of a
// standard wide string, a QString stands in under the same function name.

// --- Code pages and UTF-8 ------------------------------------------------------------------
// The "Into" forms convert a zero-terminated text; an unknown code page falls back to the
// ANSI code page. False (output unchanged) only for a null pointer.
QString CodePageToWide(const char* pszText, uint32_t codePage);
bool CodePageToWideInto(const char* pszText, uint32_t codePage, QString& text);
QByteArray WideToCodePage(const char16_t* pszText, uint32_t codePage);
QByteArray WideToCodePage(const QString& text, uint32_t codePage); // up to the first NUL
bool WideToCodePageInto(const char16_t* pszText, uint32_t codePage, QByteArray& text);

// UTF-8 conversions; each ends at the first NUL of its input. Invalid UTF-8 and lone
// surrogates become U+FFFD.
QByteArray WideToUtf8A(const QString& text);
std::string CStringToUtf8(const QString& text);
QString Utf8AToCString(const QByteArray& text);
QString Utf8ToCString(const std::string& text);
QString Utf8ToWString(const std::string& text);
std::string WStringToUtf8(const QString& text);
// The text up to its first NUL.
QString ToStdWString(const QString& text);

// UTF-16 units from raw bytes (an odd last byte is ignored); false for no bytes.
bool TextFromUtf16Bytes(const uint8_t* pBytes, size_t byteCount, QString& text);
// The text's UTF-16 units, without terminator, in a malloc() block that the caller frees.
// False, nothing touched, when pBuffer or byteCount are not empty on entry.
bool TextToUtf16Bytes(const QString& text, uint8_t*& pBuffer, size_t& byteCount);

// --- Searching and comparing ---------------------------------------------------------------
// Index of the last occurrence; -1 when none or when search is empty.
int ReverseFind(const QString& text, const QString& search);
// Index of the last occurrence; -1 when none, the text's length for an empty search.
int FindLastIndexOf(const QString& text, const QString& search);
// -1, 0 or 1 in the order of the system locale (English order under the "C" locale),
// punctuation counted; for sorting names.
int CompareTextsForSort(const QString& a, const QString& b);
// -1, 0 or 1 in the order of the regional settings' locale, case significant.
int CompareTextLocale(const QString& a, const QString& b);
bool VectorContainsString(const std::vector<QString>& texts, const QString& text);
// True when the text holds only spaces, tabs, CR and LF (also when it is empty).
bool IsBlankText(const QString& text);
bool EndsWithText(const QString& text, const QString& ending);

// --- Splitting and joining -----------------------------------------------------------------
// Replaces fields by the fields of text between any of the separator characters, each
// trimmed of spaces; an empty field between two separators is kept, none after a trailing
// separator. False, fields untouched, for an empty text.
bool SplitFields(QString text, std::vector<QString>& fields, const QString& separators);
// Appends the non-empty runs of characters that are not separators.
void TokenizeToVector(const QString& text, const QString& separators, std::vector<QString>& tokens);
// Appends the pieces between ";" (no piece after a trailing ";"), also writing each to the
// standard output followed by a line feed.
void SplitBySemicolon(const std::string& text, std::vector<std::string>& pieces);
// Splits at the first occurrence of the one-character separator; false when there is none.
bool SplitAtSeparator(const QString& text, const QString& separator, QString& left, QString& right);
// Splits at the first occurrence of the separator text: what is before it goes to left, what
// follows it (later occurrences included) to right. False, both untouched, when the text
// holds none (or the separator is empty).
bool SplitAtFirst(const QString& text, const QString& separator, QString& left, QString& right);
// Every element followed by the separator, then the characters of the separator trimmed
// from the end; stored in result and returned.
QString JoinTexts(const std::vector<QString>& texts, const QString& separator, QString& result);
void AppendWideStringsToTexts(const std::vector<QString>& wideStrings, std::vector<QString>& texts);

// --- Changing texts ------------------------------------------------------------------------
// Replaces every occurrence left to right; inserted text is never searched again.
void ReplaceAll(QString& text, const QString& search, const QString& replacement);
// A file name without the characters Windows and our stored names forbid: cut to 125
// characters, forbidden characters (and optionally spaces, dashes, dots) become "_", runs of
// "_" shrink, outer spaces go.
QString MakeValidFileName(QString name, bool spaces, bool dashes, bool dots);
// Lower case, made valid, "-" as "_"; also stored back into name.
QString MakeLowerCaseFileName(QString& name);
inline QString MakeValidLowerFileName(QString name) {
    return MakeLowerCaseFileName(name);
}
// Case is mapped character by character, so the length stays ("ß" stays "ß").
QString UpperCaseCopy(const QString& text);
// False when the text holds one of the characters forbidden in database names.
bool IsValidNameText(const QString& text);
// Those characters for messages: / \ : * ? ! < > " ' | % [ ]
QString GetForbiddenNameCharsText();
// The same rule under the names the database dialogs use.
inline bool HasNoUnsafeChars(const QString& text) {
    return IsValidNameText(text);
}
inline QString GetUnsafeCharsText() {
    return GetForbiddenNameCharsText();
}
inline bool HasOnlySafeNameChars(const QString& text) {
    return IsValidNameText(text);
}
// Each character once: the message's formatter takes the text as it stands.
inline QString GetUnsafeNameCharsText() {
    return GetForbiddenNameCharsText();
}

// --- Extracting values ---------------------------------------------------------------------
// Finds "<tag>value</tag>" from start; the position to continue from (the closing tag's index
// less one), or -1 with value unchanged.
int FindTagValue(const QString& text, const QString& tag, QString& value, int start);
// Appends the value of every "<tag>...</tag>", trailing spaces and then line feeds removed.
bool GetAllTagValues(const QString* pText, const QString& tag, std::vector<QString>* pValues);
// The non-empty text between the first opening marker at or after key and the next closing
// marker; false, value unchanged, otherwise.
bool ExtractBetweenMarkers(const QString& text, const QString& key, QString& value, const QString& openMarker,
                           const QString& closeMarker);
// The value of key in a text of the form "key:value; key:value;".
bool GetKeyValueFromText(const QString& text, const QString& key, QString& value);

// --- 8-bit texts -----------------------------------------------------------------------------
// The text without its leading (Left) or trailing (Right) blanks, tabs, CR and LF; other
// white space stays.
std::string TrimLeftWhitespace(const std::string& text);
std::string TrimRightWhitespace(const std::string& text);
