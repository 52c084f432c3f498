/*
 * Routes tool messages to one replaceable hook, shared by all threads under a mutex, or to the log
 * when none is set.
 */
#include "tools/ToolMessages.h"

#include "core/ProgramLog.h"
#include "core/texts/StrCommon.h"

#include <mutex>

namespace {

// The toolkit's OK with the error icon.
constexpr uint32_t kErrorBox = 0x10;

std::mutex g_hookMutex;
ToolMessageHook g_hook;

} // namespace

ToolMessageHook SetToolMessageHook(ToolMessageHook hook) {
    const std::lock_guard lock(g_hookMutex);
    std::swap(g_hook, hook);
    return hook;
}

int ShowToolMessage(const QString& text, const QString& caption, uint32_t type) {
    ToolMessageHook hook;
    {
        const std::lock_guard lock(g_hookMutex);
        // Copied so that the call runs unlocked; a hook that itself replaces the hook would
        // otherwise deadlock.
        hook = g_hook;
    }
    if (hook)
        return hook(text, caption, type);
    WriteLog(QStringLiteral("%s: %s"), caption, text);
    return 1; // IDOK
}

int ShowToolError(const QString& text) {
    return ShowToolMessage(text, g_strCommon.Error, kErrorBox);
}
