#include "core/RegionalSettings.h"

#include <QLocale>

#include <mutex>

namespace {

struct State {
    std::mutex mutex;
    RegionalSettingsProvider provider;
    std::shared_ptr<const RegionalSettings> current;
    uint64_t generation = 0;
};

State& TheState() {
    static State state;
    return state;
}

} // namespace

RegionalSettings SystemRegionalSettings() {
    const QLocale locale = QLocale::system();
    return RegionalSettings{locale.decimalPoint(), locale.groupSeparator()};
}

void SetRegionalSettingsProvider(RegionalSettingsProvider provider) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.provider = std::move(provider);
    s.current.reset();
    ++s.generation;
}

std::shared_ptr<const RegionalSettings> CurrentRegionalSettings() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (!s.current)
        s.current =
            std::make_shared<const RegionalSettings>(s.provider ? s.provider() : SystemRegionalSettings());
    return s.current;
}

uint64_t RegionalSettingsGeneration() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.generation;
}
