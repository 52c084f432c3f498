/*
 * Lists the view, axis, sorting and label choices for dynamic graphs as bound rows, from which
 * BuildProperties fills the grid and ApplySettings writes g_UserGlobalSettings. One row, the
 * density Y axis type, is built only if its key is down when the page is made. The two methods
 * therefore pass Rows a different flag: building asks the keyboard, applying asks for the full
 * list.
 */
#include "app/settings/SettingsDynamicGrphDlg.h"

#include "app/settings/SettingsPageRows.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrUnits.h"
#include "settings/UserGlobalSettings.h"

ISettingsDlg* NewSettingsDynamicGraphsPage() {
    return new CSettingsDynamicGrphDlg;
}

namespace {

// withDensityY: the hidden density Y-axis row, for while its key is held as the page opens.
std::vector<BoundRow> Rows(bool withDensityY) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const strGlobalSettings& t = g_strGlobalSettings;
    const strCommon& c = g_strCommon;
    const strDataType& d = g_strDataType;
    const strGraphViewType& v = g_strGraphViewType;
    // Shared by the three detection rows, so they offer the same choices with the same stored
    // numbers.
    const std::vector<TextDataOption> detection{{c.RMS, 1}, {c.ZeroPeak, 2}, {c.PeakPeak, 3}};
    // The numbers are what gets stored, and the view lists do not share one numbering:
    // AmplitudeStacked is 3 in the time row but 6 in the spectrum row, where 3 means
    // AmplitudeTrend. An option copied from one list to another needs its number checked.
    std::vector<BoundRow> rows{
        SeparatorRow(t.ViewType),
        ChoiceRow(d.Time, {{v.Amplitude, 1}, {v.AmplitudeStacked, 3}}, s.TimedViewType),
        ChoiceRow(d.Spec,
                  {{v.Amplitude, 1},
                   {v.AmplitudePhase, 2},
                   {v.AmplitudeTrend, 3},
                   {v.AmplitudeStacked, 6},
                   {v.Waterfall, 4},
                   {v.Spectrograph, 7}},
                  s.SpecViewType),
        ChoiceRow(t.SpecMultiGraph, {{v.Overlay, 9}, {v.AmplitudeStacked, 6}, {v.Waterfall, 4}},
                  s.ViewTypeMulti),
        ChoiceRow(d.Order,
                  {{v.Amplitude, 1},
                   {v.AmplitudePhase, 2},
                   {v.AmplitudeTrend, 3},
                   {v.AmplitudePhaseTrend, 10},
                   {v.AmplitudeStacked, 6},
                   {v.Waterfall, 4}},
                  s.OrdaViewType),
        ChoiceRow(d.Orbit, {{v.SignalA, 1}, {v.SignalB, 2}, {v.Orbit, 4}, {v.OrbitAB, 5}}, s.OrbitViewType),
        SeparatorRow(c.Other),
        ChoiceRow(t.SpecAxisXType, {{c.Linear, 1}, {c.Logarithmic, 2}}, s.SpecTpAxeTypeX),
        ChoiceRow(t.SpecAxisYType, {{c.Linear, 1}, {c.Logarithmic, 2}, {c.Decibel, 3}}, s.SpecTpAxeTypeY),
    };
    // This row belongs between the spectrum axis rows and the density X row, which is why the list
    // is put together in two parts.
    if (withDensityY)
        rows.push_back(ChoiceRow(t.DensityAxisYType, {{c.Linear, 1}, {c.Logarithmic, 2}}, s.DensityAxeTypeY));
    // Logarithmic is 4 for the density X axis, not 2 as in the other axis rows. The extended
    // bearing info row binds to no field: it reads through a getter that turns the flag into 1 or
    // 0 and writes through a setter.
    const std::vector<BoundRow> rest{
        ChoiceRow(t.DensityAxisXType, {{c.Linear, 1}, {c.Logarithmic, 4}}, s.DensityAxeTypeX),
        ChoiceRow(c.SortBy, {{g_strUnits.Time, 1}, {g_strUnits.Speed, 3}, {g_strUnits.Order, 2}},
                  s.SortMeasBy),
        ChoiceRow(c.OrderType, {{c.Asc, 1}, {c.Desc, 2}}, s.OrderType),
        ChoiceRow(t.DetectTypeAcc, detection, s.DetectType_Acc),
        ChoiceRow(t.DetectTypeVel, detection, s.DetectType_Vel),
        ChoiceRow(t.DetectTypeDisp, detection, s.DetectType_Disp),
        ChoiceRow(t.BandViewType,
                  {{c.Off, 1}, {g_strBands.ViewType_Basic, 2}, {g_strBands.ViewType_WithLimits, 3}},
                  s.BandViewType),
        ChoiceRow(t.DispGenLabel,
                  {{c.Off, 0},
                   {c.Bearings, 2},
                   {c.General, 3},
                   {c.Gear, 4},
                   {c.Blades, 5},
                   {g_strUnits.Speed, 6},
                   {c.TopPeaks, 7}},
                  s.DispGenLabelTp),
        IntRow(t.TopPeakCnt, s.TopPeakCnt, 2, 32),
        YesNoRow(t.TopPeakDispLbl, s.TopPeakLbl),
        IntListRow(t.DbRange, {{"20", 20}, {"40", 40}, {"60", 60}, {"80", 80}, {"100", 100}, {"120", 120}},
                   s.DecibelRange, 1, 10000),
        YesNoRow(t.DispTachoMarks, s.DispTachoMarks),
        BearingShapeRow(t.DefDisplayOrbitBearingShape, QStringLiteral("Dyn_Graph_v2"),
                        QStringLiteral("Orbit")),
        OutsideYesNoRow(
            t.ShowExtendedInfoInBearings,
            [] { return g_UserGlobalSettings.GetBearingExtInfoShown() ? 1 : 0; },
            [](int32_t value) { g_UserGlobalSettings.SetBearingExtInfoShown(value); }),
        YesNoRow(t.ShowDcDemodSpec, s.ShowDemodDC),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

} // namespace

bool CSettingsDynamicGrphDlg::BuildProperties() {
    // The key is asked about once, here; pressing or releasing it later neither adds nor removes
    // the row.
    if (!BuildBoundRows(*this, Rows(IsOem3KeyDown())))
        return false;
    m_pGrid->setFocus();
    return true;
}

// Passing the key state instead of true would lose an edit of the density Y row whenever the key
// had been released before OK.
bool CSettingsDynamicGrphDlg::ApplySettings() {
    // A row not built is not found, and its setting stays.
    return ApplyBoundRows(*this, Rows(true));
}
