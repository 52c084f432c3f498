/*
 * Shows the colours, pens and fonts of g_GraphStyleSet next to a few drawing options of
 * g_UserGlobalSettings and writes both back. Helpers wrap colour and font rows as pairs of build
 * and apply callbacks, and Rows() joins them with the plain bound rows into one list for both
 * directions. The signal width and the limit band alpha pass through locals of the calling method.
 * Applying runs the row setters first, then sets the signal pen and the alpha, and saves the style
 * set last.
 */
#include "app/settings/SettingsSkinDlg.h"

#include "app/settings/SettingsPageRows.h"
#include "controls/GraphStyleSet.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "settings/UserGlobalSettings.h"

ISettingsDlg* NewSettingsSkinPage() {
    return new CSettingsSkinDlg;
}

namespace {

// A colour of the style set, handed to its setter when applied.
BoundRow ColourRow(const QString& label, COLORREF colour, std::function<void(COLORREF)> set) {
    // The colour is copied when the list is made. The apply callback looks the row up by label
    // because it belongs to a later list than the one that built the row; if no colour row is
    // found, the setter is not called and the old colour stays.
    return CustomRow(
        [label, colour](ISettingsDlg& page) { page.AddRow(new CColorProperty(page.m_pGrid, label, colour)); },
        [label, set](const ISettingsDlg& page) {
            if (const auto* row = page.FindRow<CColorProperty>(label))
                set(row->m_colour);
        });
}

BoundRow ColourListRow(const QString& label, ColorList& setting) {
    // The colour list is captured by reference, so it must outlive the BoundRow; Rows() passes
    // members of the global settings. Applying replaces the whole list with the row's colours.
    return CustomRow(
        [label, &setting](ISettingsDlg& page) {
            page.AddRow(new CColorArrayProp(page.m_pGrid, label, setting));
        },
        [label, &setting](const ISettingsDlg& page) {
            if (const auto* row = page.FindRow<CColorArrayProp>(label))
                setting = row->GetColours();
        });
}

// A font of the style set with its colour, handed to its setter when applied.
BoundRow FontRow(const QString& label, const CFont& font, COLORREF colour,
                 std::function<void(COLORREF, const LOGFONTW&)> set) {
    // The font is held by reference until the row is built, while its colour is a copy. Colour and
    // font go to the setter in one call, so neither is applied without the other.
    return CustomRow(
        [label, &font, colour](ISettingsDlg& page) {
            page.AddRow(new CFontProperty(page.m_pGrid, label, font, colour));
        },
        [label, set](const ISettingsDlg& page) {
            if (const auto* row = page.FindRow<CFontProperty>(label))
                set(row->GetColour(), row->GetLogFont());
        });
}

// The widths offered for the signal pens: 1 to 6, picked only.
BoundRow WidthRow(const QString& label, int32_t& width) {
    std::vector<IntOption> widths;
    // Each label is the formatted number itself, so the choice 3 means a width of 3. The limits
    // passed below repeat the two ends of this loop and must change with it.
    for (int32_t w = 1; w <= 6; ++w)
        widths.push_back({FormatIntGrouped(w), w});
    BoundRow row = IntListRow(label, std::move(widths), width, 1, 6);
    row.editable = 0;
    return row;
}

// Both parameters are bound by reference in the returned rows, so the caller's variables must live
// until the list has been built or applied.
std::vector<BoundRow> Rows(int32_t& signalWidth, int32_t& alpha) {
    CGraphStyleSet& g = g_GraphStyleSet;
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const strGlobalSettings& t = g_strGlobalSettings;
    // Turns a member function of the style set into the plain callback ColourRow expects. The
    // inner lambda keeps the member pointer by value and refers to the global set, so it stays
    // valid after this function returns.
    const auto setter = [&g](void (CGraphStyleSet::*set)(COLORREF)) {
        return [&g, set](COLORREF colour) { (g.*set)(colour); };
    };
    const auto fontSetter = [&g](void (CGraphStyleSet::*set)(COLORREF, const LOGFONTW&)) {
        return [&g, set](COLORREF colour, const LOGFONTW& font) { (g.*set)(colour, font); };
    };
    return {
        SeparatorRow(t.Skin),
        ColourRow(t.GraphBackground, g.clrBackground, setter(&CGraphStyleSet::SetBackground)),
        // The signal's colour goes with its width (below), as one pen.
        ColourRow(t.GraphSignal, g.clrSignal, [](COLORREF) {}),
        ColourRow(t.GraphSignalMinMax, g.clrSignalMinMax, setter(&CGraphStyleSet::SetSignalMinMax)),
        ColourRow(t.GraphSignalMinMax_Fill, g.clrFillMinMax, setter(&CGraphStyleSet::SetFillMinMax)),
        ColourRow(t.GraphSignalSec, g.clrSignalSecond, setter(&CGraphStyleSet::SetSignalSecond)),
        ColourRow(t.GraphGrid, g.clrGrid, setter(&CGraphStyleSet::SetGrid)),
        ColourRow(t.GraphCursor, g.clrCursor, setter(&CGraphStyleSet::SetCursor)),
        ColourRow(t.GraphSecCursor, g.clrCursorSecond, setter(&CGraphStyleSet::SetCursorSecond)),
        ColourRow(t.GraphBandContour, g.clrBand, setter(&CGraphStyleSet::SetBand)),
        ColourRow(t.GraphZoomContour, g.clrZoomAxe, setter(&CGraphStyleSet::SetZoomAxe)),
        ColourRow(t.GraphLabelBorder, g.clrLabel, setter(&CGraphStyleSet::SetLabel)),
        ColourRow(t.Reference, g.clrReference, setter(&CGraphStyleSet::SetReference)),
        ColourListRow(t.MultGrpClr, s.BaseColors),
        ColourListRow(t.SpecCursorsClr, s.SpecCursorColors),
        IntRow(t.LimBarAlfa, alpha, 0, 255),
        ChoiceRow(t.GraphCursDrawMod, {{t.DrwMdNormal, 11}, {t.DrwMdMask, 7}}, s.DrawMod),
        WidthRow(t.SignPenSize, signalWidth),
        WidthRow(t.ActSignPenSize, g.selSignalWidth),
        SeparatorRow(t.Font),
        FontRow(t.GraphAxis, g.fntAxis, g.clrAxis, fontSetter(&CGraphStyleSet::SetAxis)),
        FontRow(t.GraphLabelFont, g.fntLabel, g.clrLabelFont, fontSetter(&CGraphStyleSet::SetLabelFont)),
        FontRow(t.TreeItem, g.fntTreeBranch, g.clrTreeBranch, fontSetter(&CGraphStyleSet::SetTreeBranch)),
        FontRow(g_strCommon.DataCell, g.fntTreeDtCell, g.clrTreeDtCell,
                fontSetter(&CGraphStyleSet::SetTreeDtCell)),
    };
}

} // namespace

bool CSettingsSkinDlg::BuildProperties() {
    // The width goes back through SetSignal together with the colour, and the alpha goes back as a
    // uint8_t while IntRow binds an int32_t, so both are shown from local copies.
    int32_t signalWidth = g_GraphStyleSet.signalWidth;
    int32_t alpha = g_GraphStyleSet.limitBandAlpha;
    if (!BuildBoundRows(*this, Rows(signalWidth, alpha)))
        return false;
    // The grid pointer is used after a successful build, and the build fails when there is no
    // grid.
    m_pGrid->setFocus();
    return true;
}

bool CSettingsSkinDlg::ApplySettings() {
    CGraphStyleSet& g = g_GraphStyleSet;
    // Starting from the current values means that a missing row leaves the width or the alpha as
    // it was when the locals are written back below.
    int32_t signalWidth = g.signalWidth;
    int32_t alpha = g.limitBandAlpha;
    if (!ApplyBoundRows(*this, Rows(signalWidth, alpha)))
        return false;
    // The signal pen changes only when both its colour and its width rows are there.
    const auto* signal = FindRow<CColorProperty>(g_strGlobalSettings.GraphSignal);
    // The colour row's own setter does nothing, so a newly picked signal colour takes effect here,
    // with the width that ApplyBoundRows has just put into the local.
    if (signal && FindRow<CComboIntTextProperty>(g_strGlobalSettings.SignPenSize))
        g.SetSignal(signalWidth, signal->m_colour);
    // A value within the row's limits of 0 to 255 fits uint8_t, so the cast does not change it.
    g.limitBandAlpha = uint8_t(alpha);
    // Saving comes last so that the written set includes the pen and the alpha.
    g.Save();
    return true;
}
