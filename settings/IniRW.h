#pragma once

#include "core/DurationText.h"
#include "core/k220/PhysicalUnit.h"
#include "platform/ColorRef.h"
#include "platform/LogFont.h"
#include "platform/WinTime.h"

#include <QString>
#include <QStringList>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {
class PrivateProfileEditor;
}

// Two program times; the lowest finite double as the start and the largest as the end
// stand for an open end.
struct DateRange {
    double start = -DBL_MAX;
    double end = DBL_MAX;
    friend bool operator==(const DateRange&, const DateRange&) = default;
};

struct TextPair {
    QString first;
    QString second;
    friend bool operator==(const TextPair&, const TextPair&) = default;
};

using ColorList = std::vector<COLORREF>;
using IntList = std::vector<int32_t>;

// The text forms of the composite kinds, also used outside the ini files.
// "RGB(%d,%d,%d)".
QString FormatColor(COLORREF color);
// Blanks, "RGB(" and ")" removed, the rest split at ","; each component missing keeps 255.
// The colour is always set; true only when all three components were there.
bool ParseColor(const QString& text, COLORREF& color);
QString FormatFont(const LOGFONTW& font);
// Exactly 14 ","-separated fields, else false and the font unchanged.
bool ParseFont(const QString& text, LOGFONTW& font);
// "day.month.year hour:minute:second.millisecond" without leading zeros.
QString FormatDateTime(const SYSTEMTIME& time);
// The long form above, or "day.month.year" (midnight; a year of 0 fails).
bool ParseDateTime(const QString& text, SYSTEMTIME& time);
// "unit, prefix, text, code page"; a free text that converts with "?" is written empty.
QString FormatUnit(const k220::PhysicalUnit& unit);
// Exactly 4 fields, else false and the unit unchanged; the record size is kept.
bool ParseUnit(const QString& text, k220::PhysicalUnit& unit);
// "ICP" for 1, "---" for anything else.
QString SensorPoweringText(int32_t powering);
inline QString FormatReductionRule(const ReductionRule& rule) {
    return ReductionRuleToText(rule);
}

// Typed values of a sections-and-keys ini file, one key at a time through the profile
// engine (nothing is cached here). Reads return true when the key is present and not
// empty (and well formed, per kind); writes return the engine's result. Between
// BeginEdit and the end of its function every read and write of this object on the
// calling thread goes through one edit of the file, replaced once at the end.
class cIniRW {
public:
    virtual QString GetIniPath() = 0;
    virtual bool Load() = 0;
    virtual bool Save() = 0;

    bool ReadString(const QString& section, const QString& key, QString& value, const QString& def);
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool ReadInt(const QString& section, const QString& key, int32_t& value, int32_t def);
    bool WriteInt(const QString& section, const QString& key, int32_t value);
    // A malformed or missing value leaves the caller's default (a default of 5 stays 5);
    // otherwise 1 only for a stored 1.
    bool ReadBool(const QString& section, const QString& key, int32_t& value, int32_t def);
    bool WriteBool(const QString& section, const QString& key, int32_t value);
    // "MAX" and "-MAX", otherwise "." decimals: the program's value precision ("ValPrec").
    bool ReadDouble(const QString& section, const QString& key, double& value, double def);
    bool WriteDouble(const QString& section, const QString& key, double value);
    bool ReadFloat(const QString& section, const QString& key, float& value, float def);
    bool WriteFloat(const QString& section, const QString& key, float value);
    // The user's number form.
    bool ReadDoubleLocale(const QString& section, const QString& key, double& value, double def);
    bool WriteDoubleLocale(const QString& section, const QString& key, double value);
    bool ReadFloatLocale(const QString& section, const QString& key, float& value, float def);
    bool ReadHex32(const QString& section, const QString& key, uint32_t& value, uint32_t def);
    bool WriteHex32(const QString& section, const QString& key, uint32_t value);
    // The eight bytes of a double in memory order, two hex digits each.
    bool ReadHex8(const QString& section, const QString& key, double& value, double def);
    bool WriteHex8(const QString& section, const QString& key, double value);
    bool ReadColor(const QString& section, const QString& key, COLORREF& value, COLORREF def);
    bool WriteColor(const QString& section, const QString& key, COLORREF value);
    bool ReadColorList(const QString& section, const QString& key, ColorList& value, const ColorList& def);
    bool WriteColorList(const QString& section, const QString& key, const ColorList& value);
    bool ReadIntList(const QString& section, const QString& key, IntList& value, const IntList& def);
    bool WriteIntList(const QString& section, const QString& key, const IntList& value);
    bool ReadDateRange(const QString& section, const QString& key, DateRange& value, const DateRange& def);
    bool ReadDateRange(const QString& section, const QString& key, double& start, double& end,
                       double defStart, double defEnd);
    bool WriteDateRange(const QString& section, const QString& key, const DateRange& value);
    bool WriteDateRange(const QString& section, const QString& key, double start, double end);
    bool ReadTextPair(const QString& section, const QString& key, TextPair& value, const TextPair& def);
    bool WriteTextPair(const QString& section, const QString& key, const TextPair& value);
    bool ReadPenStyle(const QString& section, const QString& key, int32_t& value, int32_t def);
    bool WritePenStyle(const QString& section, const QString& key, int32_t value);
    bool ReadFont(const QString& section, const QString& key, LOGFONTW& value, const LOGFONTW& def);
    bool WriteFont(const QString& section, const QString& key, const LOGFONTW& value);
    bool ReadUnit(const QString& section, const QString& key, k220::PhysicalUnit& value,
                  const k220::PhysicalUnit& def);
    bool WriteUnit(const QString& section, const QString& key, const k220::PhysicalUnit& value);
    // No default: a missing key leaves the rule as it is.
    bool ReadReductionRule(const QString& section, const QString& key, ReductionRule& value);
    bool WriteReductionRule(const QString& section, const QString& key, const ReductionRule& value);
    bool ReadBase64Text(const QString& section, const QString& key, QString& value, const QString& def);
    bool WriteBase64Text(const QString& section, const QString& key, const QString& value);

    // Removes the key (a write without a value).
    bool DeleteKey(const QString& section, const QString& key);

    // The cloud reading-count limit of the program settings (cfg.ini).
    static int32_t GetCloudMaxCount();

    // Runs fn with every read and write of this object on this thread going through one
    // edit of the file (a new file is created as UTF-16LE with byte-order mark); false
    // when the file could not be read or written. For writers of many keys at once. With
    // refusedKeys, the writes refused for a line break are listed there ("[section] key")
    // instead of failing the edit.
    bool RunAsOneEdit(const std::function<void()>& fn, QStringList* refusedKeys = nullptr);

    // Runs fn with every read and write of this object on this thread going to a copy of the
    // file in memory, dropped at the end: fn reads its own writes, the file stays as it is.
    void RunOnUnwrittenCopy(const std::function<void()>& fn);

protected:
    cIniRW() = default;
    ~cIniRW() = default;
    cIniRW(const cIniRW&) = default;
    cIniRW& operator=(const cIniRW&) = default;

    // A write or deletion of one key outside RunAsOneEdit: alone makes it on the file by itself,
    // inEdit on the edit that runs it. Here alone runs; an object whose file still owes other
    // edits makes them and the key's in one edit instead.
    virtual bool WriteKeyOutsideEdit(const std::function<void()>& inEdit, const std::function<bool()>& alone);

private:
    QString Get(const QString& section, const QString& key);
    bool Set(const QString& section, const QString& key, const QString& value);
};
