#include "app/settings/SettingsRouteDlg.h"

#include "app/settings/SettingsPageRows.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrRouteParamsDlg.h"
#include "settings/UserGlobalSettings.h"

ISettingsDlg* NewSettingsRoutePage() {
    return new CSettingsRouteDlg;
}

namespace {

// The yes/no rows of the route parameters, in their order below the choices.
struct YesNoRow {
    const QString& label;
    int32_t cUserGlobalSettings::*setting;
};

std::vector<YesNoRow> LaterYesNoRows() {
    const strGlobalSettings& t = g_strGlobalSettings;
    using S = cUserGlobalSettings;
    return {{t.DisplayRouteReport, &S::ShowRouteReport},
            {t.SendRouteLimits, &S::RouteLimits},
            {t.Route_SendLastValuesZirer, &S::RouteSendLast},
            {t.Route_StoreJustSelectedItems, &S::RouteStoreJustSelected},
            {t.IgnoreChnlPt2Pt, &S::IgnrChnlPt2Pt},
            {t.ShowSaveRecordsToggle, &S::ShowSkipRecords}};
}

} // namespace

bool CSettingsRouteDlg::BuildProperties() {
    if (!m_pGrid)
        return false;
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const strCellDlg& cell = g_strCellDlg;
    const strRouteParamsDlg& route = g_strRouteParamsDlg;

    AddSeparator(g_strGlobalSettings.Route_DataCellProps);
    // A new cell's transfer code: 2, not 0, means no.
    AddChoiceRow(cell.TransferToRoute, {{g_strCommon.Yes, 1}, {g_strCommon.No, 2}}, s.ToRoute);
    AddChoiceRow(cell.IntervalType,
                 {{cell.Interval_Day, 1}, {cell.Interval_Week, 2}, {cell.Interval_Month, 3}}, s.RouteIntType);
    AddRow(new CComboIntTextProperty2(
        m_pGrid, cell.Interval, {{g_strCommon.None, 0}, {"1", 1}, {"2", 2}, {"7", 7}, {"14", 14}, {"30", 30}},
        s.RouteIntSize, 0, INT32_MIN, INT32_MAX, nullptr, 0));

    AddSeparator(route.Title);
    AddYesNoRow(route.DispParamDlg, s.DispRouteParDlg);
    AddChoiceRow(route.ExpireBox, {{route.ExpireAll, 1}, {route.ExpiredOnly, 2}}, s.SendExp);
    AddYesNoRow(route.IncludeAlarmed, s.SendAlarmed);
    AddChoiceRow(route.ReferBox, {{route.ReferNone, 1}, {route.ReferLast, 2}, {route.ReferVal, 3}},
                 s.SendRef);
    AddChoiceRow(route.ReferVersion, {{route.ReferVersion_Slow_Compatible, 0}, {route.ReferVersion_Fast, 1}},
                 s.RouteRefVer);
    for (const YesNoRow& row : LaterYesNoRows())
        AddYesNoRow(row.label, s.*row.setting);
    return true;
}

bool CSettingsRouteDlg::ApplySettings() {
    if (!m_pGrid)
        return false;
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const strCellDlg& cell = g_strCellDlg;
    const strRouteParamsDlg& route = g_strRouteParamsDlg;
    ReadChoice(cell.TransferToRoute, s.ToRoute);
    ReadChoice(cell.IntervalType, s.RouteIntType);
    ReadIntList(*this, cell.Interval, s.RouteIntSize);
    ReadYesNo(route.DispParamDlg, s.DispRouteParDlg);
    ReadChoice(route.ExpireBox, s.SendExp);
    ReadYesNo(route.IncludeAlarmed, s.SendAlarmed);
    ReadChoice(route.ReferBox, s.SendRef);
    ReadChoice(route.ReferVersion, s.RouteRefVer);
    for (const YesNoRow& row : LaterYesNoRows())
        ReadYesNo(row.label, s.*row.setting);
    return true;
}
