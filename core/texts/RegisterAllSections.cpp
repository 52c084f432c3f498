#include "core/StrSection.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrConfirmVal.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrDataViewer.h"
#include "core/texts/StrDelvan.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrFreqFamily.h"
#include "core/texts/StrGSettings.h"
#include "core/texts/StrGearDefDlg.h"
#include "core/texts/StrGearDefPlanetDlg.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrGridType.h"
#include "core/texts/StrHistory.h"
#include "core/texts/StrIconsDld.h"
#include "core/texts/StrImportDlg.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrLimits.h"
#include "core/texts/StrLimitsPack.h"
#include "core/texts/StrNotes.h"
#include "core/texts/StrOrdaTexts.h"
#include "core/texts/StrOrvexDb.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrProperties.h"
#include "core/texts/StrReference.h"
#include "core/texts/StrRibbon.h"
#include "core/texts/StrRouteParamsDlg.h"
#include "core/texts/StrRouteReport.h"
#include "core/texts/StrSensorDlg.h"
#include "core/texts/StrSmallDlgs.h"
#include "core/texts/StrTab.h"
#include "core/texts/StrUnits.h"
#include "core/texts/StrUpdate.h"

void CStrManager::RegisterAllSections() {
    // The fixed order of the sections in a language file.
    CStrSection* const sections[] = {
        &g_strOrdaTexts,
        &g_strNotes,
        &g_strCursors,
        &g_strGridType,
        &g_strRibbon,
        &g_strSensorDlg,
        &g_strTab,
        &g_strFreqFamily,
        &g_strConfirmVal,
        &g_strHistory,
        &g_strIconsDld,
        &g_strPageItems,
        &g_strUnits,
        &g_strLimitsPack,
        &g_strGraphViewType,
        &g_strLabel,
        &g_strImportDlg,
        &g_strRouteParamsDlg,
        &g_strRouteReport,
        &g_strOrvexDb,
        &g_strGearDefDlg,
        &g_strGearDefPlanetDlg,
        &g_strLimits,
        &g_strDelvan,
        &g_strUpdate,
        &g_strExpImp,
        &g_strReference,
        &g_strProperties,
        &g_strDataViewer,
        &g_strSmallDlgs,
        &g_strCommonDb,
        &g_strGSettings,
    };
    for (CStrSection* s : sections)
        RegisterSection(s);

    if (static_cast<int32_t>(m_sections.size()) != g_strSectionCount)
        ShowStrMessage(QStringLiteral("Chyba"), QStringLiteral("Spatny pocet zareg. textových sekci !!!!"));
}
