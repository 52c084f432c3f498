/*
 * Describes a settings page as one list of rows, each value row tying a label to fields of
 * g_UserGlobalSettings, and uses that list both to fill the grid and to read it back.
 * BuildProperties and ApplySettings each call Rows afresh, so a setting added there is handled in
 * both directions. When the tab is opened, OnPageActivated fetches the units page from the dialog
 * and puts its chosen units behind the names of the fixed-scale rows. The units page is only read
 * for this.
 */
#include "app/settings/SettingsAllGrphDlg.h"

#include "app/settings/GlobalSettingsDlg.h"
#include "app/settings/SettingsPageRows.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrGridType.h"
#include "core/texts/StrUnits.h"
#include "settings/UserGlobalSettings.h"

// The caller owns the new page; GlobalSettingsDlg keeps it in m_pages and deletes it.
ISettingsDlg* NewSettingsAllGraphsPage() {
    return new CSettingsAllGrphDlg;
}

namespace {

// The id the units page gives its velocity row, whose label it shares with speed.
constexpr int kVelocityUnitRowId = 81235;

// The three line-count rows share these choices. Auto is stored as -1, which lies outside the 1 to
// 1000 those rows pass as bounds, so it is offered as a list entry.
std::vector<IntOption> LineCounts() {
    return {{"4", 4}, {"8", 8}, {"16", 16}, {g_strCommon.Auto, -1}};
}

std::vector<BoundRow> Rows(ICallBack* page) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const strGlobalSettings& t = g_strGlobalSettings;
    const strCommon& c = g_strCommon;
    const strCursors& cur = g_strCursors;
    const strGridType& grid = g_strGridType;
    // The numbers beside the texts are what the settings hold: options may be reordered but not
    // renumbered, or values already saved would change their meaning. Numbering differs from list
    // to list: DeltaRMS is 2 for the spectrum cursor and 3 for the time cursor, and PhaseType
    // lists 180 as 2 before 360 as 1. ShowUnitLabels later finds the fixed-scale rows by the
    // labels given here, so both places must use the same texts.
    return {
        SeparatorRow(c.Cursor),
        YesNoRow(t.AlignTime, s.AlignTime),
        YesNoRow(t.LockCursor, s.LockCursor),
        IntListRow(t.HarmonicLine, LineCounts(), s.HarmonicCount, 1, 1000),
        IntListRow(t.SidebandLine, LineCounts(), s.SidebandCount, 1, 1000),
        IntListRow(t.PeriodicLine, LineCounts(), s.PeriodicCount, 1, 1000),
        YesNoRow(t.HasmAltStyle, s.HarmAltStyle),
        ChoiceRow(t.DefaultSpecCursor,
                  {{cur.None, 0},
                   {cur.Simple, 1},
                   {cur.DeltaRMS, 2},
                   {cur.DeltaMax, 3},
                   {cur.Harmonic, 4},
                   {cur.SideBand, 5}},
                  s.DefSpecCursor),
        ChoiceRow(t.DefaultTimeCursor,
                  {{cur.None, 0},
                   {cur.Simple, 1},
                   {cur.Periodic, 2},
                   {cur.DeltaRMS, 3},
                   {cur.Delta0P, 4},
                   {cur.DeltaPP, 5}},
                  s.DefTimeCursor),
        ChoiceRow(t.SpecCursorLocatePeak,
                  {{t.SpecCursorLocatePeak_FirstTime, 0},
                   {t.SpecCursorLocatePeak_EveryTime, 1},
                   {t.SpecCursorLocatePeak_Disabled, 2}},
                  s.SpecLocatePeak),
        YesNoRow(t.KeepCursor, s.KeepCursor),
        YesNoRow(t.ResetCursorPos, s.SkipToSpd),
        SeparatorRow(c.Waterfall),
        IntRow(t.WaterfallAngle, s.WaterfallAngle, 0, 90),
        IntRow(t.WatrefallOverlap, s.WaterfallOverlap, 0, 100),
        IntRow(t.WaterfallMaxSigCnt, s.WaterfallMaxGraphCnt, 0, 50000),
        ChoiceRow(t.DrawStyle, {{t.Outline, 2}, {t.Gradient, 3}}, s.WaterfallDrawType),
        YesNoRow(t.AlwDispWfZInf, s.WfAlwDispZDesc),
        SeparatorRow(c.Other),
        ChoiceRow(c.PhaseType, {{c.Phase_180, 2}, {c.Phase_360, 1}, {c.Phase_AUTO, 3}}, s.PhaseType),
        TimeWindowRow(t.DispRecInt, s.DispTimeIntType, s.DispTimeIntSize, page),
        IntRow(t.StackedMaxGrphCnt, s.StackedGraphCnt, 2, 16),
        IntListRow(t.StackedColGrphCnt, {{c.Auto, -1}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}},
                   s.StackedGraphColumnCnt, 1, 16, BoundRow::IntList),
        ChoiceRow(c.LegendPos,
                  {{c.LeftTop, 2}, {c.CenterTop, 3}, {c.RightTop, 4}, {c.RightMiddle, 5}, {c.Off, 1}},
                  s.LegendAlign),
        YesNoRow(t.DispUserLabel, s.DisplayUserLabel),
        ChoiceRow(c.Grid, {{grid.Comlete, 4}, {grid.Horizontal, 2}, {grid.Vertical, 3}, {grid.None, 1}},
                  s.Grid),
        YesNoRow(t.DispRefer, s.DispRefer),
        YesNoRow(t.DispGrphReszDlg, s.ShowGrpReszWndDlg),
        YesNoRow(t.KeepViewType, s.KeepViewType),
        YesNoRow(t.KeepLabelType, s.KeepLabelType),
        YesNoRow(t.AutoFindFreqFam, s.AutoFindFamilies),
        YesNoRow(t.EditLimitsByMouse, s.EditLimByMouse),
        SeparatorRow(t.FixedScale),
        YesNoRow(t.FixedScaleEnable, s.FixScaleYEnable),
        RealRow(g_strUnits.Acceleration, s.FixScaleYAcc, 0, 100000),
        RealRow(g_strUnits.Velocity, s.FixScaleYVel, 0, 100000),
        RealRow(g_strUnits.Displacem, s.FixScaleYDisp, 0, 100000),
        RealRow(t.DemodAcc, s.FixScaleYDmdAcc, 0, 100000),
        RealRow(t.DemodVolt, s.FixScaleYDmdVolt, 0, 100000),
    };
}

// The label of the unit a units-page row holds; a missing row or selection gives " []".
QString UnitLabel(IPropertyItem* item) {
    k220::PhysicalUnit unit;
    const auto* row = dynamic_cast<const CComboUnitProperty*>(item);
    // A failed GetSelectedUnit ends here too, so whatever it may have left in unit is dropped. A
    // unit whose text is mm/s gives " [mm/s]"; the leading space is there because the label
    // directly follows the row's name.
    if (!row || !row->GetSelectedUnit(unit))
        unit = k220::PhysicalUnit();
    return QStringLiteral(" [") + UnitToText(unit) + QStringLiteral("]");
}

} // namespace

bool CSettingsAllGrphDlg::BuildProperties() {
    // The focus call below uses the grid without a check of its own, so it must stay behind this
    // one.
    if (!BuildBoundRows(*this, Rows(this)))
        return false;
    m_pGrid->setFocus();
    return true;
}

bool CSettingsAllGrphDlg::ApplySettings() {
    // No list is kept from BuildProperties; the new one binds to the same fields of
    // g_UserGlobalSettings.
    return ApplyBoundRows(*this, Rows(this));
}

void CSettingsAllGrphDlg::OnCallback(void* sender, int32_t code) {
    (void)code;
    // Among the rows above, the time window row is the one given this page as its callback; the
    // label tells NormalizeTimeWindowRow which row is meant.
    NormalizeTimeWindowRow(sender, g_strGlobalSettings.DispRecInt);
}

void CSettingsAllGrphDlg::OnPageActivated() {
    const GlobalSettingsDlg* dialog = GetSettingsDlg();
    // Null when the page has no dialog or the units page was not made; the names then stay as they
    // are. The units are fetched on each activation because the user may have picked others in the
    // meantime.
    const ISettingsDlg* units = dialog ? dialog->GetPage(SettingsPageId::Units) : nullptr;
    if (units)
        ShowUnitLabels(*units);
}

void CSettingsAllGrphDlg::ShowUnitLabels(const ISettingsDlg& unitsPage) {
    // Reads the units page's grid and not g_UserGlobalSettings, so a unit picked there shows here
    // before OK has stored it.
    IPropertyGridCtrl* source = unitsPage.m_pGrid;
    if (!m_pGrid || !source)
        return;
    const strUnits& u = g_strUnits;
    const QString acceleration = UnitLabel(source->FindItemByName(u.Acceleration));
    const QString velocity = UnitLabel(source->FindItemById(kVelocityUnitRowId));
    const QString displacement = UnitLabel(source->FindItemByName(u.Displacem));
    const QString voltage = UnitLabel(source->FindItemByName(u.Voltage));
    // Five rows draw on four units: DemodAcc repeats the acceleration unit, while DemodVolt takes
    // the voltage unit, which has no row of its own on this page.
    const std::pair<QString, QString> labels[] = {{u.Acceleration, acceleration},
                                                  {u.Velocity, velocity},
                                                  {u.Displacem, displacement},
                                                  {g_strGlobalSettings.DemodAcc, acceleration},
                                                  {g_strGlobalSettings.DemodVolt, voltage}};
    for (const auto& [name, label] : labels) {
        // The row is looked up by its bare name on each activation, so the suffix must stay apart
        // from the name; were it joined on, the next lookup would miss the row. A name with no
        // such row is passed over.
        if (auto* row = FindRow<CEditDblProperty>(name)) {
            row->SetNameSuffix(label);
            row->UpdateInGrid();
        }
    }
}
