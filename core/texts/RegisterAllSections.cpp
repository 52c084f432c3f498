#include "core/StrSection.h"
#include "core/texts/StrGSettings.h"

void CStrManager::RegisterAllSections() {
    // The fixed order of the sections in a language file.
    CStrSection* const sections[] = {
        &g_strGSettings,
    };
    for (CStrSection* s : sections)
        RegisterSection(s);

    if (static_cast<int32_t>(m_sections.size()) != g_strSectionCount)
        ShowStrMessage(QStringLiteral("Chyba"), QStringLiteral("Spatny pocet zareg. textových sekci !!!!"));
}
