#include "database/DbDialogs.h"

#include <atomic>

namespace {
std::atomic<IDbDialogs*> g_pDbDialogs{nullptr};
}

void SetDbDialogs(IDbDialogs* dialogs) {
    g_pDbDialogs = dialogs;
}

IDbDialogs* GetDbDialogs() {
    return g_pDbDialogs;
}
