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
    double value = static_cast<double>(bytes) * 1e-6;
    const char* unit = "MB";
    if (value >= 1000) {
        value = static_cast<double>(bytes) * 1e-9;
        unit = "GB";
        if (value >= 1000) {
            value = static_cast<double>(bytes) * 1e-12;
            unit = "TB";
        }
    }
    return FormatValueText(value, 2) + QLatin1Char(' ') + QLatin1String(unit);
}
