/*
 * Routes the database layer's questions to one replaceable hook, which a mutex guards.
 */
#include "database/DbQuestion.h"

#include <mutex>

namespace {

std::mutex g_HookLock;
DbQuestionHook g_Hook;

} // namespace

void SetDbQuestionHook(DbQuestionHook hook) {
    std::lock_guard guard(g_HookLock);
    g_Hook = std::move(hook);
}

int AskDbQuestion(HostWindow* parent, const QString& text, const QString& caption, int buttons) {
    DbQuestionHook hook;
    {
        // The hook is copied and then called unlocked, so it may block, ask again or replace
        // itself without deadlock.
        std::lock_guard guard(g_HookLock);
        hook = g_Hook;
    }
    return hook ? hook(parent, text, caption, buttons) : DB_ANSWER_NO;
}
