/*
 * Hands the text sections to the string manager one by one, in the order of a fixed table, and
 * then compares the number the manager holds with the expected count. The table stores pointers to
 * global section objects, one header per section, so nothing is created or copied here. The
 * table's order is part of the language file's format, while the order of the includes has no
 * effect. A mismatch in the count is reported to the user, but the manager keeps what was
 * registered.
 */
#include "core/StrSection.h"
#include "core/texts/StrActReference.h"
#include "core/texts/StrAdditionalInfo.h"
#include "core/texts/StrAlertsDlg.h"
#include "core/texts/StrAttacheDbSQLiteDlg.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrBearings.h"
#include "core/texts/StrBearingsDlg.h"
#include "core/texts/StrCTCInstrDlg.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCloud.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrConfirmVal.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrDataReduceDlg.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrDataViewer.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrDbParts.h"
#include "core/texts/StrDelvan.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrFreqFamily.h"
#include "core/texts/StrGSettings.h"
#include "core/texts/StrGearDefDlg.h"
#include "core/texts/StrGearDefPlanetDlg.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrGridType.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrHistory.h"
#include "core/texts/StrIconsDld.h"
#include "core/texts/StrImportDlg.h"
#include "core/texts/StrInfoDlg.h"
#include "core/texts/StrInstr.h"
#include "core/texts/StrInstrType.h"
#include "core/texts/StrK350Text.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrLimits.h"
#include "core/texts/StrLimitsPack.h"
#include "core/texts/StrMachLblDlg.h"
#include "core/texts/StrMachineReport.h"
#include "core/texts/StrMenu.h"
#include "core/texts/StrNewDbSQLiteDlg.h"
#include "core/texts/StrNimbetDlg.h"
#include "core/texts/StrNotes.h"
#include "core/texts/StrOnStartup.h"
#include "core/texts/StrOneParDlg.h"
#include "core/texts/StrOnline.h"
#include "core/texts/StrOnline_ViewActual.h"
#include "core/texts/StrOpenDbDlg.h"
#include "core/texts/StrOrdaTexts.h"
#include "core/texts/StrOrvexDb.h"
#include "core/texts/StrOrvexMdCom.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrPellan.h"
#include "core/texts/StrProperties.h"
#include "core/texts/StrReadableStaticsDlg.h"
#include "core/texts/StrReference.h"
#include "core/texts/StrRibbon.h"
#include "core/texts/StrRoute.h"
#include "core/texts/StrRouteName.h"
#include "core/texts/StrRouteParamsDlg.h"
#include "core/texts/StrRouteReport.h"
#include "core/texts/StrRouteResultDlg.h"
#include "core/texts/StrSensorDlg.h"
#include "core/texts/StrSetSpeedDlg.h"
#include "core/texts/StrSmallDlgs.h"
#include "core/texts/StrSpecRefDlg.h"
#include "core/texts/StrSyncDlg.h"
#include "core/texts/StrT516InstrDlg.h"
#include "core/texts/StrTab.h"
#include "core/texts/StrTabImage.h"
#include "core/texts/StrTimeIntervalExportDlg.h"
#include "core/texts/StrTreeAction.h"
#include "core/texts/StrTreeAdvisorDlg.h"
#include "core/texts/StrTreeCopy.h"
#include "core/texts/StrTreeDlg.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "core/texts/StrTreeGroupsDlg.h"
#include "core/texts/StrTreeMachine.h"
#include "core/texts/StrTreeMarksDlg.h"
#include "core/texts/StrTreeNotesDlg.h"
#include "core/texts/StrTreePopup.h"
#include "core/texts/StrTreeProtocol.h"
#include "core/texts/StrTreeSensorsDlg.h"
#include "core/texts/StrTreeSpeedDlg.h"
#include "core/texts/StrTremory.h"
#include "core/texts/StrUnits.h"
#include "core/texts/StrUpdate.h"

// The table lives only for this call, while the sections it points to are globals that outlast it.
// A new section needs its header, its entry in the table and a matching g_strSectionCount. The
// place of the entry matters: one put in the middle shifts the sections after it against language
// files written in the old order. For example, an entry added after g_strCellDlg, now second,
// would move g_strBearings from third to fourth place.
void CStrManager::RegisterAllSections() {
    // The fixed order of the sections in a language file.
    CStrSection* const sections[] = {
        &g_strCommon,
        &g_strCellDlg,
        &g_strBearings,
        &g_strOrdaTexts,
        &g_strNotes,
        &g_strCursors,
        &g_strGridType,
        &g_strDataType,
        &g_strInstrType,
        &g_strBearingsDlg,
        &g_strDb,
        &g_strMenu,
        &g_strNewDbSQLiteDlg,
        &g_strAttacheDbSQLiteDlg,
        &g_strOpenDbDlg,
        &g_strRibbon,
        &g_strRoute,
        &g_strSensorDlg,
        &g_strTab,
        &g_strOnline,
        &g_strTreeProtocol,
        &g_strTreeDlg,
        &g_strTreeNotesDlg,
        &g_strTreeMarksDlg,
        &g_strTreeGroupsDlg,
        &g_strTreeSensorsDlg,
        &g_strFreqFamily,
        &g_strTreePopup,
        &g_strRouteName,
        &g_strTreeSpeedDlg,
        &g_strInstr,
        &g_strChannelSensors,
        &g_strTreeCopy,
        &g_strTreeAction,
        &g_strConfirmVal,
        &g_strActReference,
        &g_strHistory,
        &g_strK350Text,
        &g_strIconsDld,
        &g_strAlertsDlg,
        &g_strTreeFilterDlg,
        &g_strInfoDlg,
        &g_strTabImage,
        &g_strHTML_Protocol,
        &g_strPageItems,
        &g_strAdditionalInfo,
        &g_strBands,
        &g_strUnits,
        &g_strLimitsPack,
        &g_strGlobalSettings,
        &g_strOneParDlg,
        &g_strGraphViewType,
        &g_strLabel,
        &g_strImportDlg,
        &g_strRouteParamsDlg,
        &g_strRouteReport,
        &g_strT516InstrDlg,
        &g_strOrvexMdCom,
        &g_strOrvexDb,
        &g_strSyncDlg,
        &g_strGearDefDlg,
        &g_strGearDefPlanetDlg,
        &g_strSpecRefDlg,
        &g_strRouteResultDlg,
        &g_strLimits,
        &g_strDelvan,
        &g_strOnline_ViewActual,
        &g_strUpdate,
        &g_strExpImp,
        &g_strTimeIntervalExportDlg,
        &g_strDataReduceDlg,
        &g_strSetSpeedDlg,
        &g_strReference,
        &g_strProperties,
        &g_strOnStartup,
        &g_strDataViewer,
        &g_strSmallDlgs,
        &g_strReadableStaticsDlg,
        &g_strDbParts,
        &g_strTremory,
        &g_strMachineReport,
        &g_strCommonDb,
        &g_strCTCInstrDlg,
        &g_strMachLblDlg,
        &g_strPellan,
        &g_strTreeAdvisorDlg,
        &g_strNimbetDlg,
        &g_strCloud,
        &g_strGSettings,
        &g_strTreeMachine,
    };
    // Goes strictly from the first entry to the last, because the position in the table is the
    // only order given to RegisterSection; no index or name is passed along. With the present
    // table it runs 90 times, from g_strCommon to g_strTreeMachine.
    for (CStrSection* s : sections)
        RegisterSection(s);

    // Compares what m_sections really holds, not the length of the table, so sections registered
    // by an earlier call would count as well. Only the number is checked: two entries that changed
    // places give the same count and no message, so the order has to be kept by hand. The message
    // uses fixed words instead of a section's text, and as the method returns nothing, it is the
    // only sign of a mismatch that the caller's side gets.
    if (static_cast<int32_t>(m_sections.size()) != g_strSectionCount)
        ShowStrMessage(QStringLiteral("Error"),
                       QStringLiteral("Wrong count of registered text sections!!!!"));
}
