#include "core/ValueText.h"

#include "core/FormatString.h"
#include "core/NumberText.h"

#include <cmath>
#include <mutex>

namespace {

// Function-local, so that a provider installed during static initialisation stays.
struct ProviderSlot {
    std::mutex mutex;
    SmallValuesProvider provider;
};
ProviderSlot& Slot() {
    static ProviderSlot slot;
    return slot;
}

} // namespace

void SetSmallValuesProvider(SmallValuesProvider provider) {
    ProviderSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.provider = std::move(provider);
}

bool IsSmallValuesFormat() {
    SmallValuesProvider provider;
    {
        ProviderSlot& slot = Slot();
        std::lock_guard lock(slot.mutex);
        provider = slot.provider;
    }
    return provider && provider();
}

QString FormatValueText(double value, int digits) {
    if (!std::isfinite(value))
        return FormatString(u"%g", value);
    return FormatNumberLocale(value, digits, true, IsSmallValuesFormat());
}

QString FormatFloatValueText(float value, int digits) {
    return FormatValueText(static_cast<double>(value), digits);
}

QString FormatByteSizeText(uint64_t bytes) {
    double value = double(bytes) * 1e-6;
    const char16_t* unit = u"MB";
    if (value >= 1000.0) {
        value = double(bytes) * 1e-9;
        unit = u"GB";
        if (value >= 1000.0) {
            value = double(bytes) * 1e-12;
            unit = u"TB";
        }
    }
    return FormatValueText(value, 2) + QLatin1Char(' ') + QString::fromUtf16(unit);
}
