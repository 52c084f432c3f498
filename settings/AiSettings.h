#pragma once

#include <QString>

#include <cstdint>

class cUserGlobalSettings;

// The AI assistant's settings: three machine-wide values in ai.ini beside the program
// (section "ai": "enabled", "userchangecontext", "context"; each 1 when missing), which
// only an administrator can write, and the user's own context level ("context" of section
// "ai" of cfg.ini), used while users may choose it.

// The default addresses of the AI service for free and paid use ("AI_UrlFree" and
// "AI_UrlPro" of "Other_v2").
extern const char* const kDefaultAiUrlFree;
extern const char* const kDefaultAiUrlPro;

// ai.ini in the program's folder.
QString GetAiIniPath();
// "enabled" of ai.ini is not 0; read at the first call and kept.
bool IsAiEnabled();
// Replaces the kept "enabled" value (after the elevated instance stored a new one).
void SetAiEnabledKept(bool enabled);
// Forgets the kept value, so that the next IsAiEnabled reads ai.ini again.
void ResetAiEnabledKept();
// "userchangecontext" of ai.ini is not 0; read at every call.
bool CanUserChangeAiContext();
// The level in force, 0 or 1: 0 while the assistant is off, else the user's level or that
// of ai.ini; anything but 0 and 1 gives 0.
int32_t GetAiContext(cUserGlobalSettings& settings);
// Stores the user's level in cfg.ini, only while the assistant is on and users may choose.
void SetAiContext(cUserGlobalSettings& settings, int32_t level);
// Writes the three values of ai.ini, then the user's level when allowed; failures go
// unreported (without the rights the file stays as it was).
void WriteAiIni(cUserGlobalSettings& settings, int32_t enabled, int32_t userChange, int32_t level);
// The service addresses, read once, followed by the language's web path.
QString GetAiUrlFree(cUserGlobalSettings& settings);
QString GetAiUrlPro(cUserGlobalSettings& settings);
// The option of the elevated instance that stores the machine-wide values: "-ai(%d, %d,%d)".
QString FormatAiOption(int32_t enabled, int32_t userChange, int32_t level);

// Names other parts of the program use.
inline bool IsPellanEnabled() {
    return IsAiEnabled();
}
inline bool CanUserChangePellanContext() {
    return CanUserChangeAiContext();
}
inline int32_t GetPellanContext(cUserGlobalSettings& settings) {
    return GetAiContext(settings);
}
inline void SetPellanContext(cUserGlobalSettings& settings, int32_t level) {
    SetAiContext(settings, level);
}
inline void StoreAiConfig(cUserGlobalSettings& settings, int32_t enabled, int32_t userChange, int32_t level) {
    WriteAiIni(settings, enabled, userChange, level);
}
