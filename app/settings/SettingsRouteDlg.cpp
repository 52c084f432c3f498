/*
 * Binds the route settings in g_UserGlobalSettings to labelled grid rows through one list, Rows().
 * Building and applying each make that list afresh and hand it to the shared row functions, so a
 * row added there is both shown and stored. The rows hold pointers into the global settings
 * object, so applying writes straight into it. They are found again by label, so a label must stay
 * the same between building and applying.
 */
#include "app/settings/SettingsRouteDlg.h"

#include "app/settings/SettingsPageRows.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrRouteParamsDlg.h"
#include "settings/UserGlobalSettings.h"

#include <climits>

ISettingsDlg* NewSettingsRoutePage() {
    return new CSettingsRouteDlg;
}

namespace {

std::vector<BoundRow> Rows() {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const strGlobalSettings& t = g_strGlobalSettings;
    const strCellDlg& cell = g_strCellDlg;
    const strRouteParamsDlg& route = g_strRouteParamsDlg;
    // The interval is picked from its list only.
    BoundRow interval = IntListRow(
        cell.Interval, {{g_strCommon.None, 0}, {"1", 1}, {"2", 2}, {"7", 7}, {"14", 14}, {"30", 30}},
        s.RouteIntSize, INT_MIN, INT_MAX);
    // The values on offer are therefore 0, 1, 2, 7, 14 and 30, with 0 shown as None; the INT_MIN
    // to INT_MAX limits above add no narrowing of their own.
    interval.editable = 0;
    return {
        SeparatorRow(t.Route_DataCellProps),
        // A new cell's transfer code: 2, not 0, means no.
        ChoiceRow(cell.TransferToRoute, {{g_strCommon.Yes, 1}, {g_strCommon.No, 2}}, s.ToRoute),
        ChoiceRow(cell.IntervalType,
                  {{cell.Interval_Day, 1}, {cell.Interval_Week, 2}, {cell.Interval_Month, 3}},
                  s.RouteIntType),
        interval,
        SeparatorRow(route.Title),
        YesNoRow(route.DispParamDlg, s.DispRouteParDlg),
        ChoiceRow(route.ExpireBox, {{route.ExpireAll, 1}, {route.ExpiredOnly, 2}}, s.SendExp),
        YesNoRow(route.IncludeAlarmed, s.SendAlarmed),
        ChoiceRow(route.ReferBox, {{route.ReferNone, 1}, {route.ReferLast, 2}, {route.ReferVal, 3}},
                  s.SendRef),
        ChoiceRow(route.ReferVersion, {{route.ReferVersion_Slow_Compatible, 0}, {route.ReferVersion_Fast, 1}},
                  s.RouteRefVer),
        YesNoRow(t.DisplayRouteReport, s.ShowRouteReport),
        YesNoRow(t.SendRouteLimits, s.RouteLimits),
        YesNoRow(t.Route_SendLastValuesZirer, s.RouteSendLast),
        YesNoRow(t.Route_StoreJustSelectedItems, s.RouteStoreJustSelected),
        YesNoRow(t.IgnoreChnlPt2Pt, s.IgnrChnlPt2Pt),
        YesNoRow(t.ShowSaveRecordsToggle, s.ShowSkipRecords),
    };
}

} // namespace

bool CSettingsRouteDlg::BuildProperties() {
    return BuildBoundRows(*this, Rows());
}

bool CSettingsRouteDlg::ApplySettings() {
    // This second list shares no state with the one that built the page; the grid, searched by
    // label, is the link between the two calls.
    return ApplyBoundRows(*this, Rows());
}
