#include "core/StrSection.h"
#include "core/texts/StrAdditionalInfo.h"
#include "core/texts/StrAlertsDlg.h"
#include "core/texts/StrGSettings.h"
#include "core/texts/StrRoute.h"
#include "core/texts/StrTreeAction.h"
#include "core/texts/StrTreeAdvisorDlg.h"
#include "core/texts/StrTreeCopy.h"
#include "core/texts/StrTreeDlg.h"
#include "core/texts/StrTreeGroupsDlg.h"
#include "core/texts/StrTreeMachine.h"
#include "core/texts/StrTreeMarksDlg.h"
#include "core/texts/StrTreeNotesDlg.h"
#include "core/texts/StrTreePopup.h"
#include "core/texts/StrTreeProtocol.h"
#include "core/texts/StrTreeSpeedDlg.h"

void CStrManager::RegisterAllSections() {
    // The fixed order of the sections in a language file.
    CStrSection* const sections[] = {
        &g_strRoute,
        &g_strTreeProtocol,
        &g_strTreeDlg,
        &g_strTreeNotesDlg,
        &g_strTreeMarksDlg,
        &g_strTreeGroupsDlg,
        &g_strTreePopup,
        &g_strTreeSpeedDlg,
        &g_strTreeCopy,
        &g_strTreeAction,
        &g_strAlertsDlg,
        &g_strAdditionalInfo,
        &g_strTreeAdvisorDlg,
        &g_strGSettings,
        &g_strTreeMachine,
    };
    for (CStrSection* s : sections)
        RegisterSection(s);

    if (static_cast<int32_t>(m_sections.size()) != g_strSectionCount)
        ShowStrMessage(QStringLiteral("Chyba"), QStringLiteral("Spatny pocet zareg. textových sekci !!!!"));
}
