#include "instruments/framework/RecordsSuppressed.h"

#include <atomic>

namespace {
// Read by the store workers while the window's thread flips it.
std::atomic<bool> g_recordsSuppressed{false};
} // namespace

bool RecordsSuppressed() {
    return g_recordsSuppressed.load();
}

void SetRecordsSuppressed(bool suppressed) {
    g_recordsSuppressed.store(suppressed);
}
