#pragma once

#include "platform/ColorRef.h"

#include <QString>

#include <json/json.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The value types of the dashboard's style keys as a layout file holds them. A member of
// another JSON type is not a value, so the node inherits it.

// The member of an object; a null value when the object is none or lacks it. Never throws.
const Json::Value& DvMember(const Json::Value& object, const char* key);
// Each member of an object with its name, in the object's order; none of a value that is no object.
template <class Visit> void DvForEachMember(const Json::Value& object, Visit&& visit) {
    if (!object.isObject())
        return;
    const auto last = object.end();
    for (auto member = object.begin(); member != last; ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        if (name)
            visit(std::string_view(name, size_t(end - name)), *member);
    }
}
// The members of an object named by keys[0 .. count), each as DvMember gives it, into out.
void DvFindMembers(const Json::Value& object, const char* const* keys, size_t count, const Json::Value** out);
// The same for a list of keys: an element names few of the keys asked, so one walk over its
// members costs less than a search for each key.
template <size_t N>
std::array<const Json::Value*, N> DvMembers(const Json::Value& object, const char* const (&keys)[N]) {
    std::array<const Json::Value*, N> out;
    DvFindMembers(object, keys, N, out.data());
    return out;
}

// A colour text: blanks removed, then read as "RGB(%u,%u,%u)" reads it (a component that does
// not parse counts 0). Only an empty text is not a colour.
bool ParseDvColor(const QString& text, COLORREF& out);
// The colour of the member, or def when it is missing, not a string or empty.
COLORREF DvJsonGetColor(const Json::Value& object, const char* key, COLORREF def);

// The typed reads of one member; nullopt when it is absent or of another type, or when the
// object is none.
std::optional<int> DvReadInt(const Json::Value& object, const char* key);
// The same reads of a member already found.
std::optional<int> DvIntValue(const Json::Value& v);
std::optional<QString> DvTextValue(const Json::Value& v);
std::optional<double> DvReadDouble(const Json::Value& object, const char* key);
std::optional<bool> DvReadBool(const Json::Value& object, const char* key);
std::optional<QString> DvReadText(const Json::Value& object, const char* key);
std::optional<COLORREF> DvReadColor(const Json::Value& object, const char* key);
// The strings longer than nine characters of an array, each read as a colour.
std::optional<std::vector<COLORREF>> DvReadColorList(const Json::Value& object, const char* key);

// A span of time that a widget shows: kinds 1 days, 2 weeks, 3 months, 4 years, 5 none,
// 6 hours, 7 minutes, 8 seconds; anchored intervals end at the time they are asked for.
struct DvTimeInterval {
    int kind = 4;
    int count = 1;
    bool anchored = false;

    friend bool operator==(const DvTimeInterval&, const DvTimeInterval&) = default;
};
enum : int {
    DV_INTERVAL_DAYS = 1,
    DV_INTERVAL_WEEKS = 2,
    DV_INTERVAL_MONTHS = 3,
    DV_INTERVAL_YEARS = 4,
    DV_INTERVAL_NONE = 5,
    DV_INTERVAL_HOURS = 6,
    DV_INTERVAL_MINUTES = 7,
    DV_INTERVAL_SECONDS = 8,
};
// A whole count and a unit letter s, m, h, d or n (any case), optionally followed by "a".
std::optional<DvTimeInterval> ParseTimeInterval(const QString& text);
// The span in milliseconds; 0 for none.
double IntervalSpanMs(const DvTimeInterval& interval);
// from = to = t, and for an anchored interval from = t - its span (then true).
bool IntervalEndingAt(double t, const DvTimeInterval& interval, double& from, double& to);
inline double GetIntervalSpanMs(const DvTimeInterval& interval) { return IntervalSpanMs(interval); }
inline bool GetTimeWindow(double t, const DvTimeInterval& interval, double& from, double& to) {
    return IntervalEndingAt(t, interval, from, to);
}

// "database" 1, "real_time" 2.
std::optional<int> ParseDataSource(const QString& text);
// "default" 1, "view" 2.
std::optional<int> ParseUnitSource(const QString& text);
