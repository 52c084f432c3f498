/*
 * Turns members of JSON values and short texts into typed values: numbers, flags, colours, time
 * intervals and source codes. The typed reads go through DvMember, whose shared null value makes a
 * missing member and a member of the wrong type end the same way, as nullopt. Colours and
 * intervals are parsed from text in separate functions, which the reads by key and other callers
 * share. The functions keep no state besides that constant null value.
 */
#include "dataviewer/layout/DvStyleValues.h"

#include "dataviewer/layout/DvKeys.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// One static value, so that DvMember can return a reference and DvFindMembers an address that
// stays valid after the call.
const Json::Value& None() {
    static const Json::Value none;
    return none;
}

// Past this many members a search per key is the cheaper way.
constexpr Json::ArrayIndex kWalkedMembers = 12;
// Also the size of the stack array in DvFindMembers, so a longer list of keys must take the search
// path there.
constexpr size_t kWalkedKeys = 8;

} // namespace

const Json::Value& DvMember(const Json::Value& object, const char* key) {
    // Needed before find, which jsoncpp allows on objects and null values and answers with an
    // exception on other types.
    if (!object.isObject())
        return None();
    const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : None();
}

void DvFindMembers(const Json::Value& object, const char* const* keys, size_t count,
                   const Json::Value** out) {
    // Every slot gets the null value first, so a key the walk doesn't meet needs no handling and
    // no entry of out is a null pointer.
    for (size_t k = 0; k < count; ++k)
        out[k] = &None();
    if (!object.isObject())
        return;
    // An object of 12 members asked for 8 keys is walked; with 13 members or 9 keys, each key is
    // searched for.
    if (object.size() > kWalkedMembers || count > kWalkedKeys) {
        for (size_t k = 0; k < count; ++k)
            out[k] = &DvMember(object, keys[k]);
        return;
    }
    size_t lengths[kWalkedKeys];
    for (size_t k = 0; k < count; ++k)
        lengths[k] = std::char_traits<char>::length(keys[k]);
    // The lengths are compared first, so memcmp stays within both texts. The inner loop goes on
    // after a match, so a key listed twice gets its member in both slots.
    DvForEachMember(object, [&](std::string_view name, const Json::Value& value) {
        for (size_t k = 0; k < count; ++k)
            if (lengths[k] == name.size() && std::memcmp(keys[k], name.data(), name.size()) == 0)
                out[k] = &value;
    });
}

// "RGB(255, 128, 0)" gives 255 | 128 << 8 = 0x0080FF, red in the low byte. Scanning stops at the
// first mismatch, so "RGB(10,x,5)" keeps red 10 and leaves the rest 0. Components are cut to eight
// bits, so 256 counts as 0. The empty test looks at the text before blanks are removed: a text of
// blanks alone is black, not a failure. On failure out is untouched.
bool ParseDvColor(const QString& text, COLORREF& out) {
    QString compact = text;
    compact.remove(u' ');
    compact.remove(u'\t');
    if (text.isEmpty())
        return false;
    unsigned red = 0, green = 0, blue = 0;
    const QByteArray bytes = compact.toLatin1();
    std::sscanf(bytes.constData(), "RGB(%u,%u,%u)", &red, &green, &blue);
    out = (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
    return true;
}

COLORREF DvJsonGetColor(const Json::Value& object, const char* key, COLORREF def) {
    return DvReadColor(object, key).value_or(def);
}

std::optional<int> DvReadInt(const Json::Value& object, const char* key) {
    return DvIntValue(DvMember(object, key));
}

std::optional<int> DvIntValue(const Json::Value& v) {
    if (!v.isNumeric() || v.isBool())
        return std::nullopt;
    if (v.isInt())
        return v.asInt();
    if (!v.isDouble())
        return std::nullopt;
    // Numbers that isInt refuses end here. 2.5 and 5000000000 give nullopt instead of being cut,
    // and NaN fails the first test because it differs from itself.
    const double d = v.asDouble();
    if (std::trunc(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

std::optional<double> DvReadDouble(const Json::Value& object, const char* key) {
    const Json::Value& v = DvMember(object, key);
    if (!v.isNumeric() || v.isBool())
        return std::nullopt;
    return v.asDouble();
}

std::optional<bool> DvReadBool(const Json::Value& object, const char* key) {
    const Json::Value& v = DvMember(object, key);
    if (!v.isBool())
        return std::nullopt;
    return v.asBool();
}

std::optional<QString> DvReadText(const Json::Value& object, const char* key) {
    return DvTextValue(DvMember(object, key));
}

std::optional<QString> DvTextValue(const Json::Value& v) {
    if (!v.isString())
        return std::nullopt;
    return QString::fromStdString(v.asString());
}

std::optional<COLORREF> DvReadColor(const Json::Value& object, const char* key) {
    const std::optional<QString> text = DvReadText(object, key);
    COLORREF color = 0;
    if (!text || !ParseDvColor(*text, color))
        return std::nullopt;
    return color;
}

// An array without a usable entry gives an empty list, which is still a value and replaces an
// earlier palette; nullopt is kept for a member that is no array.
std::optional<std::vector<COLORREF>> DvReadColorList(const Json::Value& object, const char* key) {
    const Json::Value& v = DvMember(object, key);
    if (!v.isArray())
        return std::nullopt;
    std::vector<COLORREF> colors;
    for (const Json::Value& item : v) {
        COLORREF color = 0;
        // The shortest full form, "RGB(0,0,0)", has ten characters.
        if (item.isString() && item.asString().size() > 9 &&
            ParseDvColor(QString::fromStdString(item.asString()), color))
            colors.push_back(color);
    }
    return colors;
}

// "12HA" is lowered to "12ha", loses the "a" and becomes anchored, then splits into unit "h" and
// count 12. No letter stands for weeks, months or years, and "m" means minutes.
std::optional<DvTimeInterval> ParseTimeInterval(const QString& text) {
    QString t = text.toLower();
    DvTimeInterval interval;
    if (t.endsWith(u'a')) {
        interval.anchored = true;
        t.chop(1);
    }
    // A count and a unit need two characters, so "h" or "n" alone is refused while "1n" is
    // accepted.
    if (t.size() < 2)
        return std::nullopt;
    const QChar unit = t.back();
    t.chop(1);
    bool ok = false;
    const int count = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    switch (unit.unicode()) {
    case u's': interval.kind = DV_INTERVAL_SECONDS; break;
    case u'm': interval.kind = DV_INTERVAL_MINUTES; break;
    case u'h': interval.kind = DV_INTERVAL_HOURS; break;
    case u'd': interval.kind = DV_INTERVAL_DAYS; break;
    case u'n': interval.kind = DV_INTERVAL_NONE; break;
    default: return std::nullopt;
    }
    // "0d" and "-3d" both become one day.
    interval.count = count <= 0 ? 1 : count;
    return interval;
}

// Months count 30 days and years 365, whatever the calendar says; two weeks give 1,209,600,000.
// The sum is done in double because 30 days in milliseconds already exceed a 32-bit int.
double IntervalSpanMs(const DvTimeInterval& interval) {
    constexpr double kDay = 86'400'000.0;
    double unit = 0;
    switch (interval.kind) {
    case DV_INTERVAL_SECONDS: unit = 1000.0; break;
    case DV_INTERVAL_MINUTES: unit = 60'000.0; break;
    case DV_INTERVAL_HOURS: unit = 3'600'000.0; break;
    case DV_INTERVAL_DAYS: unit = kDay; break;
    case DV_INTERVAL_WEEKS: unit = 7 * kDay; break;
    case DV_INTERVAL_MONTHS: unit = 30 * kDay; break;
    case DV_INTERVAL_YEARS: unit = 365 * kDay; break;
    default: return 0;
    }
    return interval.count * unit;
}

// t is in milliseconds, like the span. An anchored "1ha" at t = 10,000,000 gives from = 6,400,000.
// Both outputs are set before the test, so they hold t when the answer is false.
bool IntervalEndingAt(double t, const DvTimeInterval& interval, double& from, double& to) {
    from = to = t;
    if (!interval.anchored || interval.kind == DV_INTERVAL_NONE || interval.count < 0)
        return false;
    from = t - IntervalSpanMs(interval);
    return true;
}

std::optional<int> ParseDataSource(const QString& text) {
    if (text == QLatin1StringView(dvkey::kDatabase))
        return 1;
    if (text == QLatin1StringView(dvkey::kRealTime))
        return 2;
    return std::nullopt;
}

std::optional<int> ParseUnitSource(const QString& text) {
    if (text == QLatin1StringView(dvkey::kDefault))
        return 1;
    if (text == QLatin1StringView(dvkey::kView))
        return 2;
    return std::nullopt;
}
