#include "core/k220/SharedTexts.h"

#include <string_view>

namespace k220 {

QString SharedText::Text() const {
    if (const QString* current = m_current.load(std::memory_order_acquire))
        return *current;
    return QString::fromUtf16(m_default);
}

namespace {

// The translators' notes of the texts with placeholders.
constexpr const char16_t* NoteOf(std::u16string_view key) {
    constexpr std::u16string_view pointDays =
        u"{name} will be replaced by point name, {days} will be replaced by number of days";
    constexpr std::u16string_view pointPercentDays =
        u"{name} will be replaced by point name, {percent} will be replaced by percent value, {days} will be "
        u"replaced by number of days";
    constexpr std::u16string_view faultDays =
        u"{name} will be replaced by fault name, {days} will be replaced by number of days";
    constexpr std::u16string_view faultPercentDays =
        u"{name} will be replaced by fault name, {percent} will be replaced by percent value, {days} will be "
        u"replaced by number of days";
    constexpr std::u16string_view days = u"{days} will be replaced by number of days";
    constexpr std::u16string_view percentDays =
        u"{percent} will be replaced by percent value, {days} will be replaced by number of days";
    struct Row {
        std::u16string_view key;
        std::u16string_view note;
    };
    constexpr Row rows[] = {
        {u"BearingConditionExtremeChangeLast", pointDays},
        {u"BearingConditionExtremeChangeRef", pointDays},
        {u"BearingConditionPercentChangeLast", pointPercentDays},
        {u"BearingConditionPercentChangeRef", pointPercentDays},
        {u"FaultSeverityExtremeChangeLast", faultDays},
        {u"FaultSeverityExtremeChangeRef", faultDays},
        {u"FaultSeverityPercentChangeLast", faultPercentDays},
        {u"FaultSeverityPercentChangeRef", faultPercentDays},
        {u"MachineConditionExtremeChangeLast", days},
        {u"MachineConditionExtremeChangeRef", days},
        {u"MachineConditionPercentChangeLast", percentDays},
        {u"MachineConditionPercentChangeRef", percentDays},
        {u"MisalignmentAndLoosenessAdvice", u"{name} will be replaced by point name"},
    };
    for (const Row& row : rows) {
        if (row.key == key)
            return row.note.data();
    }
    return u"";
}

} // namespace

} // namespace k220

namespace k220::shared {
#define K220_SHARED_TEXT_DEFINE(key, text) constinit SharedText key{u"" text, NoteOf(u"" #key)};
K220_SHARED_TEXTS(K220_SHARED_TEXT_DEFINE)
#undef K220_SHARED_TEXT_DEFINE
} // namespace k220::shared
