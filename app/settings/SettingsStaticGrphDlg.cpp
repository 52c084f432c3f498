/*
 * Maps the view types and trend options of static graphs to grid rows over g_UserGlobalSettings,
 * using one list for building and applying. The page passes itself to Rows() as the callback of
 * the time window row; a change reported there arrives in OnCallback, which puts the row's text
 * into its normal form.
 */
#include "app/settings/SettingsStaticGrphDlg.h"

#include "app/settings/SettingsPageRows.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrGraphViewType.h"
#include "settings/UserGlobalSettings.h"

ISettingsDlg* NewSettingsStaticGraphsPage() {
    return new CSettingsStaticGrphDlg;
}

namespace {

std::vector<BoundRow> Rows(ICallBack* page) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const strGlobalSettings& t = g_strGlobalSettings;
    const strCommon& c = g_strCommon;
    const strDataType& d = g_strDataType;
    const strGraphViewType& v = g_strGraphViewType;
    // The codes are stored, not the positions, so both lists made from these four options share
    // one numbering: APS adds 6 for the polar view, while SMAX adds 5 for amplitude and 6 for
    // polar. Changing a code would change the meaning of settings already stored.
    const std::vector<TextDataOption> timeAndSpeed{
        {v.AmpPhsSpd_Time, 1}, {v.AmpPhs_Time, 2}, {v.AmpPhs_Speed, 3}, {v.Amp_Speed, 4}};
    std::vector<TextDataOption> aps = timeAndSpeed;
    aps.push_back({v.Polar, 6});
    std::vector<TextDataOption> smax = timeAndSpeed;
    smax.push_back({v.Amplitude, 5});
    smax.push_back({v.Polar, 6});
    // The choice for code 2 of the centerline row is named after the two channels, joined by a
    // space.
    const QString ab =
        g_strChannelSensors.Channel_2D_A + QStringLiteral(" ") + g_strChannelSensors.Channel_2D_B;
    return {
        SeparatorRow(t.ViewType),
        ChoiceRow(d.APS, aps, s.APSViewType),
        ChoiceRow(d.SMAX, smax, s.SMAXViewType),
        ChoiceRow(d.Delvan, {{v.Delvan, 1}, {v.Delvan_Trend, 2}, {v.Trend, 3}}, s.DelvanViewType),
        ChoiceRow(d.Centerline, {{ab, 2}, {d.Centerline, 1}}, s.CentlnViewType),
        SeparatorRow(c.Other),
        ChoiceRow(t.LimitViewType, {{c.Off, 2}, {c.LimTpLines, 3}, {c.LimTpBars, 1}}, s.LimitView),
        YesNoRow(t.DisplayUnitX, s.DisplayUnitX),
        YesNoRow(t.HideTrendSign, s.HideMeasSign),
        YesNoRow(t.ShowTrendLegendUnits, s.ShowLegendUnits),
        ChoiceRow(t.MiMaDateFmt, {{c.Full, 1}, {c.Short, 2}}, s.StatMiMaDtFmt),
        TimeWindowRow(t.DefTrendTimeScale, s.DefScaleTyp, s.DefScaleSize, page),
        BearingShapeRow(t.DefDisplayCLBearingShape, QStringLiteral("Trend_Graph_v2"), QStringLiteral("CL")),
    };
}

} // namespace

bool CSettingsStaticGrphDlg::BuildProperties() {
    if (!BuildBoundRows(*this, Rows(this)))
        return false;
    m_pGrid->setFocus();
    return true;
}

bool CSettingsStaticGrphDlg::ApplySettings() {
    return ApplyBoundRows(*this, Rows(this));
}

void CSettingsStaticGrphDlg::OnCallback(void* sender, int32_t code) {
    (void)code;
    // The label selects the time window row, the one row given this page as callback, and must be
    // the same text that Rows() uses.
    NormalizeTimeWindowRow(sender, g_strGlobalSettings.DefTrendTimeScale);
}
