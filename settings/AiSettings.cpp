/*
 * Combines the machine-wide values of ai.ini with the user's own level in the settings object.
 * GetAiContext and SetAiContext first ask IsAiEnabled and then CanUserChangeAiContext, which
 * decides whose level counts. The enabled flag is kept in an atomic for the whole process;
 * SetAiEnabledKept and ResetAiEnabledKept change it without touching the file.
 */
#include "settings/AiSettings.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/IniProfile.h"
#include "settings/UserGlobalSettings.h"

#include <atomic>

const char* const kDefaultAiUrlFree = "https://pellan.quelm.com/";
const char* const kDefaultAiUrlPro = "https://pellan.quelm.com/pro/";

namespace {

const QString kAi = QStringLiteral("ai");
const QString kContext = QStringLiteral("context");

std::atomic<int32_t> g_aiEnabled{-1}; // -1 until read

int32_t ReadAiIniInt(const char* key) {
    return GetIniInt(GetAiIniPath(), kAi, QString::fromLatin1(key), 1);
}

bool UserMayChooseLevel() {
    return IsAiEnabled() && CanUserChangeAiContext();
}

QString KeptUrl(cUserGlobalSettings& settings, QString& kept, const char* key, const char* def) {
    // Just the base address is kept; the language path is added at each call, so a change of
    // language shows in the next address.
    if (kept.isEmpty())
        settings.ReadString(QStringLiteral("Other_v2"), QString::fromLatin1(key), kept,
                            QString::fromLatin1(def));
    return kept + settings.GetWebLanguagePath();
}

} // namespace

QString GetAiIniPath() {
    return GetModuleFolder() + QStringLiteral("ai.ini");
}

bool IsAiEnabled() {
    int32_t enabled = g_aiEnabled.load();
    if (enabled == -1) {
        // Reduced to 0 or 1 so that a stored number such as -1 cannot be taken for the unread
        // mark.
        enabled = ReadAiIniInt("enabled") != 0 ? 1 : 0;
        g_aiEnabled.store(enabled);
    }
    return enabled != 0;
}

void SetAiEnabledKept(bool enabled) {
    g_aiEnabled.store(enabled ? 1 : 0);
}

void ResetAiEnabledKept() {
    g_aiEnabled.store(-1);
}

bool CanUserChangeAiContext() {
    return ReadAiIniInt("userchangecontext") != 0;
}

int32_t GetAiContext(cUserGlobalSettings& settings) {
    if (!IsAiEnabled())
        return 0;
    int32_t level = 1;
    if (CanUserChangeAiContext())
        settings.ReadInt(kAi, kContext, level, 1);
    else
        level = ReadAiIniInt("context");
    return level == 0 || level == 1 ? level : 0;
}

void SetAiContext(cUserGlobalSettings& settings, int32_t level) {
    if (UserMayChooseLevel())
        settings.WriteInt(kAi, kContext, level);
}

void WriteAiIni(cUserGlobalSettings& settings, int32_t enabled, int32_t userChange, int32_t level) {
    const QString ini = GetAiIniPath();
    WriteIniInt(ini, kAi, QStringLiteral("enabled"), enabled);
    WriteIniInt(ini, kAi, QStringLiteral("userchangecontext"), userChange);
    WriteIniInt(ini, kAi, kContext, level);
    // Comes after the ini writes because CanUserChangeAiContext reads ai.ini afresh and so sees
    // the new userChange. The other half of the check uses the kept enabled flag, which this
    // function does not change.
    SetAiContext(settings, level);
}

QString GetAiUrlFree(cUserGlobalSettings& settings) {
    return KeptUrl(settings, settings.AiUrlFree, "AI_UrlFree", kDefaultAiUrlFree);
}

QString GetAiUrlPro(cUserGlobalSettings& settings) {
    return KeptUrl(settings, settings.AiUrlPro, "AI_UrlPro", kDefaultAiUrlPro);
}

QString FormatAiOption(int32_t enabled, int32_t userChange, int32_t level) {
    return FormatString("-ai(%d, %d,%d)", enabled, userChange, level);
}
