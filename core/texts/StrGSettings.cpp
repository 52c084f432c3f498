/*
 * Registers the section's single text by a direct AddText() call, without a list macro.
 */
#include "core/texts/StrGSettings.h"

strGSettings g_strGSettings;

strGSettings::strGSettings() : CStrSection(QStringLiteral("strGSettings")) {
    AddText(QStringLiteral("ThisLang"), &ThisLang, QStringLiteral("##Enter Language Name"));
}
