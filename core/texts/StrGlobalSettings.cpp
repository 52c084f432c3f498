#include "core/texts/StrGlobalSettings.h"

strGlobalSettings g_strGlobalSettings;

strGlobalSettings::strGlobalSettings() : CStrSection(QStringLiteral("GlobalSettings")) {
    STRGLOBALSETTINGS_TEXTS(ORVEX_STR_ADD)
}
