#pragma once

// The limits and OPC-name documents that go with a T516 measurement script.
#include <json/value.h>

#include <QString>

#include <vector>

struct T516LimitRecord;
struct T516OpcNameRecord;

// The unit's own paths for the two documents.
inline constexpr const char* kT516LimitsPath = "c:\\t516\\data\\limits.json";
inline constexpr const char* kT516OpcNamesPath = "c:\\t516\\data\\opcnames.json";

// The value as the JSON library's default stream writer puts it, widened from UTF-8.
void JsonToText(const Json::Value& value, QString& text);
QString BuildLimitsJson(const std::vector<T516LimitRecord>& limits);
QString BuildOpcNamesJson(const std::vector<T516OpcNameRecord>& names);
// The text's UTF-16LE code units without byte-order mark or terminator.
QByteArray TextToUtf16Bytes(const QString& text);
// "<folder>/<title>_lim.json" and "<folder>/<title>_opcnames.json" beside a script path.
QString LimitsPathBeside(const QString& scriptPath);
QString OpcNamesPathBeside(const QString& scriptPath);
