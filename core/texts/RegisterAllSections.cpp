#include "core/StrSection.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrConfirmVal.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrDataViewer.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrGSettings.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrGridType.h"
#include "core/texts/StrHistory.h"
#include "core/texts/StrImportDlg.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrNotes.h"
#include "core/texts/StrOrvexDb.h"

void CStrManager::RegisterAllSections() {
    // The fixed order of the sections in a language file.
    CStrSection* const sections[] = {
        &g_strNotes,
        &g_strCursors,
        &g_strGridType,
        &g_strConfirmVal,
        &g_strHistory,
        &g_strGraphViewType,
        &g_strLabel,
        &g_strImportDlg,
        &g_strOrvexDb,
        &g_strExpImp,
        &g_strDataViewer,
        &g_strCommonDb,
        &g_strGSettings,
    };
    for (CStrSection* s : sections)
        RegisterSection(s);

    if (static_cast<int32_t>(m_sections.size()) != g_strSectionCount)
        ShowStrMessage(QStringLiteral("Chyba"), QStringLiteral("Spatny pocet zareg. textových sekci !!!!"));
}
