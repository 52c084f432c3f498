#pragma once

#include "platform/ColorRef.h"

#include <json/json.h>

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The program's conventions over jsoncpp values: keys come as texts (converted to UTF-8)
// or as UTF-8 strings, strings read become texts, and a missing member or one of the wrong
// kind gives a default or a false result, never an exception of ours. A member counts as
// missing when it is absent or null. Looking a key up in a value that is neither an object
// nor null makes the library throw its logic error. Colours are held as "RGB(r,g,b)" texts.

// The member, or the library's shared null value when there is none.
const Json::Value& JsonMember(const Json::Value& value, const QString& key);
const Json::Value& JsonMemberUtf8(const Json::Value& value, const std::string& key);

// --- Getters with a result: true and out set when the member exists with the kind asked,
// otherwise false and out untouched ---
bool JsonGetBoolTo(const Json::Value& value, const QString& key, bool& out);
bool JsonGetStringTo(const Json::Value& value, const QString& key, QString& out);
bool JsonGetStringTo(const Json::Value& value, const std::string& key, QString& out);
// Hands back the UTF-8 text unconverted.
bool JsonGetStringTo(const Json::Value& value, const std::string& key, std::string& out);
// Any number: signed, unsigned or real.
bool JsonGetDoubleTo(const Json::Value& value, const QString& key, double& out);
bool JsonGetDoubleTo(const Json::Value& value, const std::string& key, double& out);
// A number that fits a 32-bit int (3.0 does, 3.5 does not).
bool JsonGetIntTo(const Json::Value& value, const QString& key, int32_t& out);
bool JsonGetIntTo(const Json::Value& value, const std::string& key, int32_t& out);
// A number that fits an unsigned 32-bit int.
bool JsonGetUIntTo(const Json::Value& value, const QString& key, uint32_t& out);
bool JsonGetUIntTo(const Json::Value& value, const std::string& key, uint32_t& out);
// A string member parsed with ParseRgbText.
bool JsonGetColorTo(const Json::Value& value, const QString& key, COLORREF& out);

// --- Getters with a default ---
// The library's conversions: a number is true when not zero; a string, array or object
// member makes the library throw.
bool JsonGetBool(const Json::Value& value, const QString& key, bool defaultValue);
// The library's conversion: null 0, booleans 0 or 1; strings, arrays and objects throw.
double JsonGetDouble(const Json::Value& value, const QString& key, double defaultValue);
QString JsonGetString(const Json::Value& value, const QString& key, const QString& defaultValue);
int32_t JsonGetInt(const Json::Value& value, const QString& key, int32_t defaultValue);
uint32_t JsonGetUInt(const Json::Value& value, const QString& key, uint32_t defaultValue);
// The default unless the member is a well-formed colour text.
COLORREF JsonGetColor(const Json::Value& value, const QString& key, COLORREF defaultValue);

// --- Arrays: a missing member or one that is no array gives the default ---
// One text per element; an element that is no string gives an empty text.
std::vector<QString> JsonGetStringArray(const Json::Value& value, const QString& key,
                                        const std::vector<QString>& defaultValue);
// The whole default as soon as one element is not of int kind.
std::vector<int32_t> JsonGetIntArray(const Json::Value& value, const QString& key,
                                     const std::vector<int32_t>& defaultValue);
// Appends the elements that are well-formed colour texts of more than 9 characters; false
// when the member is missing or no array.
bool JsonGetColorArray(const Json::Value& value, const QString& key, std::vector<COLORREF>& out);
std::vector<COLORREF> JsonGetColorArray(const Json::Value& value, const QString& key);

// value[key] = text (the value becomes an object when it was null).
void JsonSetString(Json::Value& value, const QString& key, const QString& text);

// --- Texts ---
// Clears out, then parses the whole text into it; false for no output, an empty text or
// text that does not parse (also text nested too deep for the library).
bool JsonParseText(const QString& text, Json::Value* out);
// The same for UTF-8 text, without clearing out first.
bool JsonParseUtf8(const std::string& text, Json::Value* out);
// The library's default form (one member per line, tab indentation); "Json err" when
// writing fails.
QString JsonValueToStyledText(const Json::Value& value);
// Styled as above, or all on one line; false, out untouched, when writing fails.
bool JsonValueToText(const Json::Value& value, QString& out, bool styled);
std::string JsonValueToUtf8(const Json::Value& value, bool styled);

// --- Files ---
// Parses a file with or without a UTF-8 byte-order mark. A file that can't be opened or
// doesn't parse makes the library throw Json::RuntimeError with the parser's message,
// which the caller catches; otherwise true.
bool ReadJsonFile(const QString& path, Json::Value& out);
// Writes the value in the library's default form to a new file that replaces any old one
// once it is written whole; false, the old file as it was, when it can't be.
bool WriteJsonFile(const QString& path, const Json::Value& value);

// "RGB(r,g,b)" (blanks anywhere) as a colour, each number taken by its low 8 bits. False,
// out untouched, for an empty text or one that does not match.
bool ParseRgbText(const QString& text, COLORREF& out);
