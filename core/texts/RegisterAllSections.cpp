#include "core/StrSection.h"
#include "core/texts/StrAttacheDbSQLiteDlg.h"
#include "core/texts/StrCloud.h"
#include "core/texts/StrDataReduceDlg.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrDbParts.h"
#include "core/texts/StrGSettings.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrInfoDlg.h"
#include "core/texts/StrInstr.h"
#include "core/texts/StrK350Text.h"
#include "core/texts/StrMenu.h"
#include "core/texts/StrNewDbSQLiteDlg.h"
#include "core/texts/StrOneParDlg.h"
#include "core/texts/StrOnline_ViewActual.h"
#include "core/texts/StrOpenDbDlg.h"
#include "core/texts/StrOrvexMdCom.h"
#include "core/texts/StrReadableStaticsDlg.h"
#include "core/texts/StrRouteName.h"
#include "core/texts/StrRouteResultDlg.h"
#include "core/texts/StrT516InstrDlg.h"

void CStrManager::RegisterAllSections() {
    // The fixed order of the sections in a language file.
    CStrSection* const sections[] = {
        &g_strDb,
        &g_strMenu,
        &g_strNewDbSQLiteDlg,
        &g_strAttacheDbSQLiteDlg,
        &g_strOpenDbDlg,
        &g_strRouteName,
        &g_strInstr,
        &g_strK350Text,
        &g_strInfoDlg,
        &g_strHTML_Protocol,
        &g_strGlobalSettings,
        &g_strOneParDlg,
        &g_strT516InstrDlg,
        &g_strOrvexMdCom,
        &g_strRouteResultDlg,
        &g_strOnline_ViewActual,
        &g_strDataReduceDlg,
        &g_strReadableStaticsDlg,
        &g_strDbParts,
        &g_strCloud,
        &g_strGSettings,
    };
    for (CStrSection* s : sections)
        RegisterSection(s);

    if (static_cast<int32_t>(m_sections.size()) != g_strSectionCount)
        ShowStrMessage(QStringLiteral("Chyba"), QStringLiteral("Spatny pocet zareg. textových sekci !!!!"));
}
