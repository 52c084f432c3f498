#include "core/StrSection.h"
#include "core/texts/StrActReference.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrBearings.h"
#include "core/texts/StrBearingsDlg.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrGSettings.h"
#include "core/texts/StrInstrType.h"
#include "core/texts/StrOnStartup.h"
#include "core/texts/StrOnline.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "core/texts/StrTreeSensorsDlg.h"

void CStrManager::RegisterAllSections() {
    // The fixed order of the sections in a language file.
    CStrSection* const sections[] = {
        &g_strCommon,
        &g_strCellDlg,
        &g_strBearings,
        &g_strDataType,
        &g_strInstrType,
        &g_strBearingsDlg,
        &g_strOnline,
        &g_strTreeSensorsDlg,
        &g_strChannelSensors,
        &g_strActReference,
        &g_strTreeFilterDlg,
        &g_strBands,
        &g_strOnStartup,
        &g_strGSettings,
    };
    for (CStrSection* s : sections)
        RegisterSection(s);

    if (static_cast<int32_t>(m_sections.size()) != g_strSectionCount)
        ShowStrMessage(QStringLiteral("Chyba"), QStringLiteral("Spatny pocet zareg. textových sekci !!!!"));
}
