#include "online/units/SaveProgress.h"

#include "database/IOnlineUnit.h"

#include <mutex>

namespace {
std::mutex g_HookLock;
SaveProgressHook g_Hook;
} // namespace

void SetSaveProgressHook(SaveProgressHook hook) {
    std::lock_guard lock(g_HookLock);
    g_Hook = std::move(hook);
}

void SetSaveProgressText(const IOnlineUnit* unit, const QString& text) {
    if (!unit)
        return;
    SaveProgressHook hook;
    {
        std::lock_guard lock(g_HookLock);
        hook = g_Hook;
    }
    // Called outside the lock: the hook guards its own table.
    if (hook)
        hook(unit->GetName(), text);
}
