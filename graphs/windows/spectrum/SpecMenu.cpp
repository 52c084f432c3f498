// The spectrum window's context menu: built anew at every right click from the window's state,
// tracked at the mouse, the chosen command handed to OnCommand.
#include "graphs/windows/GraphWnd_Spec.h"

#include "controls/GraphHost.h"
#include "controls/SimpleMenu.h"
#include "core/PhysicalUnitUtils.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrLimitsPack.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/windows/spectrum/SpecLabelsBands.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

using namespace platform::ui;
using namespace spec_label_commands;

namespace {

// The command of a label kind, as the menu's items take it.
uint32_t LabelCommand(int kind) {
    // A kind without a command would give id 0, the id that the submenu entries carry. The kinds
    // passed here are 2 to 9.
    return uint32_t(CommandOfLabelKind(kind));
}

// The highest cursor mode the menu offers (Band).
constexpr int kLastMenuCursorMode = 6;

bool IsOneOf(int value, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// One item with its state applied.
void Add(CSimpleMenu& menu, const QString& text, uint32_t id, bool enabled = true, bool checked = false,
         CSimpleMenu* sub = nullptr) {
    menu.AppendItem(text, id, enabled ? 1 : 0, 1, checked ? 1 : 0, sub);
}

// A row of the submenus whose items are checked by one value.
struct ChoiceRow {
    QString text;
    uint32_t id;
    // The setting's value this row stands for; the row is checked when it equals the current one.
    int value;
};

// Checks the row whose value equals current, and no row if none matches. With the detection rows
// 1, 2 and 3 and a current value of 2, only the zero-peak row is checked.
void AddChoices(CSimpleMenu& menu, std::initializer_list<ChoiceRow> rows, int current) {
    for (const ChoiceRow& row : rows)
        Add(menu, row.text, row.id, true, row.value == current);
}

} // namespace

// Keeps the point, painter and overlay as members, because the band and limit commands run later
// from posted messages and read them there. They must be set before the menu is built, which
// itself looks at the clicked overlay.
void GraphWnd_Spec::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    clickPoint = point;
    activePainter = painter;
    clickedOverlay.Set(painter, movable);
    ShowContextMenu();
}

void GraphWnd_Spec::AddGraphTypeItems(CSimpleMenu* menu) {
    if (!menu || !dataBuffer)
        return;
    // The check mark compares the item's view with the current one, while the id handed on is the
    // item's command; the two are separate numbers.
    const int current = GetViewMode();
    std::vector<GraphViewTypeItem> items;
    GetGraphTypes(items);
    for (const GraphViewTypeItem& item : items)
        Add(*menu, item.text, item.command, true, item.view == current);
}

void GraphWnd_Spec::AddCursorModeItems(CSimpleMenu* menu) {
    if (!menu)
        return;
    std::vector<GraphCursorMode> modes;
    GetCursorModes(modes);
    // The band cursor needs bands to stand on, so its item is greyed when the active record has
    // none.
    const bool bands = dataBuffer && dataBuffer->HasActiveRecordBands();
    for (const GraphCursorMode& mode : modes) {
        // The mode is used as an index into the command table below, so modes outside 0 to 6 are
        // dropped before that.
        if (mode.mode < 0 || mode.mode > kLastMenuCursorMode)
            continue;
        Add(*menu, mode.text, kCursorModeCommands[mode.mode], mode.mode != kCursorBand || bands,
            mode.mode == cursor.GetMode());
    }
}

bool GraphWnd_Spec::CanShowLabelKind(int kind) {
    if (!dataBuffer)
        return false;
    // The active provider decides whether a kind applies to its record. A missing provider, or one
    // of another class, counts as no. CycleLabelKind uses the same answer to skip kinds.
    auto* line = dynamic_cast<CProvideSpecLine*>(GetActiveAmplitudeProvider());
    return line && line->CanApplyTool(kind);
}

// Builds one of three menus: a short one without data, one for the clicked overlay if the user may
// edit, or the full one. The submenus are locals whose addresses go into the popup, so they have
// to live in this scope until the menu has been tracked.
void GraphWnd_Spec::ShowContextMenu() {
    // The menu reads the providers, which the worker replaces while it loads.
    WaitUntilIdle();
    CPopupMenu menu(this);
    CSubMenu position(this);
    // The extra functions appear when the key is held while the menu is being built, or
    // permanently through the setting.
    const bool hidden = IsOem3KeyDown() || g_UserGlobalSettings.DispHidnFnc != 0;

    if (!HasData()) {
        if (hidden) {
            Add(menu, QStringLiteral("Create Spectrum"), ID_CREATE_SPECTRUM);
            menu.AppendSeparator();
        }
        Add(menu, g_strCommon.Close, ID_CLOSE);
        AddZOrderMenu(&position);
        Add(menu, g_strPageItems.Position, 0, true, false, &position);
        menu.TrackAtCursor();
        return;
    }

    // Without the right to edit, a click on an overlay falls through to the full menu, which then
    // leaves out the label submenu.
    IMovable* overlay = clickedOverlay.Get();
    if (overlay && graph_rights::CanEditData()) {
        switch (overlay->GetType()) {
        case kMovableLegend:
            AddLegendPositionItems(&menu);
            break;
        case kMovableLabel:
            // Only a user label can be edited or deleted. Any other label can be turned into a
            // user label.
            if (static_cast<CMovableLabel*>(overlay)->m_LabelType == CMovableLabel::kUserLabel) {
                Add(menu, g_strCommon.Edit, kEditLabel);
                Add(menu, g_strCommon.Delete, kDeleteLabel);
            } else {
                Add(menu, g_strLabel.SaveAsUser, kSaveAsUser);
            }
            break;
        case kMovableBand: {
            const int part = static_cast<CMovableBand*>(overlay)->m_HitPart;
            // The range test relies on the body and edge parts having consecutive values. No limit
            // is hit in this case, so the edit command ends up opening the cell's limits page
            // instead of the limit dialog.
            if (part >= CMovableBand::kPartBody && part <= CMovableBand::kPartHighEdge) {
                Add(menu, g_strBands.EditBand, kEditBand);
                Add(menu, g_strBands.DeleteBand, kDeleteBand);
                menu.AppendSeparator();
                Add(menu, g_strLimitsPack.AddLimitVal, kAddLimitValue);
                Add(menu, g_strLimitsPack.EditLimVal, kEditLimitValue);
            } else if (part == CMovableBand::kPartLevel) {
                // A limit line itself was hit: editing now opens the dialog for that limit, and
                // deleting acts on it.
                Add(menu, g_strLimitsPack.EditLimVal, kEditLimitValue);
                Add(menu, g_strLimitsPack.DeleteLimVal, kDeleteLimitValue);
            }
            break;
        }
        default:
            break;
        }
        menu.TrackAtCursor();
        return;
    }

    const GraphView* view = GetViewParams();
    const int graphType = GetViewMode();
    const bool notSpectrograph = graphType != kViewSpectrograph;
    const bool cepstrum = IsCepstrum();
    const int cursorMode = cursor.GetMode();
    const bool cursorOn = cursorMode != 0;
    const int labelKind = dataBuffer->GetLabelDisplayMode();
    const int bandView = dataBuffer->GetBandViewType();
    const int yType = dataBuffer->GetSpecAxisYType();

    // --- The submenus ---
    CSubMenu graphTypes(this);
    AddGraphTypeItems(&graphTypes);
    CSubMenu cursors(this);
    AddCursorModeItems(&cursors);

    CSubMenu xUnits(this);
    CSubMenu detections(this);
    CSubMenu phaseTypes(this);
    // For a cepstrum these submenus stay empty, and the popup below leaves out their entries under
    // the same condition.
    if (!cepstrum) {
        const int unit = dataBuffer->GetXUnitCode();
        AddChoices(xUnits,
                   {{UnitToText(k220::UnitCps), ID_X_UNIT_CPS, 3},
                    {UnitToText(k220::UnitHz), ID_X_UNIT_HZ, 1},
                    {UnitToText(k220::UnitCpm), ID_X_UNIT_CPM, 4},
                    {UnitToText(k220::UnitRpm), ID_X_UNIT_RPM, 2}},
                   unit);
        // An order is a frequency divided by the running speed, so the entry is enabled only if
        // the active record has a speed.
        Add(xUnits, g_strUnits.xOrd, ID_X_UNIT_ORDER, dataBuffer->HasActiveRecordSpeed(), unit == 5);
        AddChoices(detections,
                   {{g_strCommon.RMS, ID_DETECT_RMS, 1},
                    {g_strCommon.ZeroPeak, ID_DETECT_0P, 2},
                    {g_strCommon.PeakPeak, ID_DETECT_PP, 3}},
                   dataBuffer->GetDetectionType());
        AddChoices(phaseTypes,
                   {{g_strCommon.Phase_180, ID_PHASE_180, 2}, {g_strCommon.Phase_360, ID_PHASE_360, 1}},
                   dataBuffer->GetTrendPhaseType());
    }

    CSubMenu grid(this);
    AddGridMenuItems(&grid, GetGridType(view));

    CSubMenu output(this);
    Add(output, g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    Add(output, g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    Add(output, g_strCommon.Print, ID_PRINT);
    if (graphType == kViewAmplitudeTrend)
        Add(output, g_strCommon.Export, ID_EXPORT_TREND);

    CSubMenu orderTypes(this);
    AddChoices(orderTypes,
               {{g_strCommon.Asc, ID_ORDER_ASCENDING, 1}, {g_strCommon.Desc, ID_ORDER_DESCENDING, 2}},
               GetRecordOrderDirection(view));
    CSubMenu sortKeys(this);
    AddChoices(sortKeys,
               {{g_strUnits.Time, ID_SORT_BY_TIME, 1},
                {g_strUnits.Speed, ID_SORT_BY_SPEED, 3},
                {g_strUnits.Order, ID_SORT_BY_ORDER, 2}},
               dataBuffer->GetRecordOrderKind());

    CSubMenu labels(this);
    // The overlay test matters for users without the right to edit, who reach this point with an
    // overlay under the mouse.
    const bool withLabels = SupportsUserLabels() && !overlay;
    if (withLabels) {
        // One entry serves two commands: with a cursor on, the label goes to the cursor, otherwise
        // the command without a cursor is sent.
        Add(labels, g_strLabel.AddLabel, uint32_t(cursorOn ? kAddLabelAtCursor : kAddLabel));
        Add(labels, g_strLabel.DeleteAllLbl, kDeleteAllUser);
        labels.AppendSeparator();
        Add(labels, g_strLabel.DisplayUser, ID_DISPLAY_USER_LABELS, true, GetShowMarks());
        labels.AppendSeparator();
        AddChoices(labels,
                   {{g_strLabel.DisplayBearing, LabelCommand(2), 2},
                    {g_strLabel.DisplayGeneral, LabelCommand(3), 3},
                    {g_strLabel.DisplayGear, LabelCommand(4), 4},
                    {g_strLabel.DisplayBlade, LabelCommand(5), 5},
                    {g_strLabel.DisplaySpeed, LabelCommand(6), 6},
                    {g_strLabel.DisplayTopPeak, LabelCommand(7), 7}},
                   labelKind);
        // Kinds 8 and 9 are greyed unless the active provider accepts them, while the kinds from 2
        // to 7 can be chosen at any time.
        Add(labels, g_strLabel.DisplayMachine, LabelCommand(9), CanShowLabelKind(9), labelKind == 9);
        labels.AppendSeparator();
        Add(labels, g_strLabel.DisplayElm, LabelCommand(8), CanShowLabelKind(8), labelKind == 8);
        // The filter concerns bearing labels, so it is offered only while kind 2 is shown.
        if (labelKind == 2) {
            labels.AppendSeparator();
            Add(labels, g_strLabel.DispOnlyActBear, kOnlySelectedBearing, true,
                g_UserGlobalSettings.OnlyActBearingLbl != 0);
        }
    }

    CSubMenu bands(this);
    AddChoices(bands,
               {{g_strCommon.Off, ID_BANDS_OFF, 1},
                {g_strBands.ViewType_Basic, ID_BANDS_BASIC, 2},
                {g_strBands.ViewType_WithLimits, ID_BANDS_WITH_LIMITS, 3}},
               bandView);
    bands.AppendSeparator();
    Add(bands, g_strCommon.ChangeByMouse, ID_LIMITS_BY_MOUSE, true, g_UserGlobalSettings.EditLimByMouse != 0);
    bands.AppendSeparator();
    // A band can be added only in the views that show bands, 2 and 3; in view 1 they are off.
    Add(bands, g_strCommon.Add, kAddBand, bandView == 2 || bandView == 3);
    Add(bands, g_strCommon.Edit, kEditBand);

    CSubMenu yScale(this);
    // Every scale type other than 2, and also a missing view, is shown as automatic, so exactly
    // one of the two entries is checked.
    const bool fixed = view && view->ScaleType == 2;
    Add(yScale, g_strCommon.AutoScale, ID_Y_SCALE_AUTO, true, !fixed);
    Add(yScale, g_strCommon.Fixed, ID_Y_SCALE_FIXED, true, fixed);

    CSubMenu legendPlaces(this);
    AddLegendPositionItems(&legendPlaces);
    AddZOrderMenu(&position);

    CSubMenu xTypes(this);
    CSubMenu yTypes(this);
    // These two submenus follow the same rule as the x units above: empty for a cepstrum, and then
    // not appended.
    if (!cepstrum) {
        AddChoices(xTypes,
                   {{g_strCommon.Linear, ID_X_AXIS_LINEAR, 1}, {g_strCommon.Logarithmic, ID_X_AXIS_LOG, 2}},
                   dataBuffer->GetSpecAxisXType());
        AddChoices(yTypes,
                   {{g_strCommon.Linear, ID_Y_AXIS_LINEAR, 1},
                    {g_strCommon.Logarithmic, ID_Y_AXIS_LOG, 2},
                    {g_strCommon.Decibel, ID_Y_AXIS_DECIBEL, 3}},
                   yType);
    }

    // The legend entry is offered in two cases: an amplitude trend with a legend and the band
    // cursor, or the top peak labels, which are kind 7.
    const bool withLegend =
        (legend && graphType == kViewAmplitudeTrend && cursorMode == kCursorBand) || labelKind == 7;

    // --- The popup ---
    if (hidden) {
        Add(menu, QStringLiteral("Create Spectrum"), ID_CREATE_SPECTRUM);
        Add(menu, QStringLiteral("Multiply Spectrum"), ID_MULTIPLY_SPECTRUM);
        menu.AppendSeparator();
        Add(menu, QStringLiteral("Peak Statistics"), ID_PEAK_STATISTICS);
        Add(menu, QStringLiteral("Zero Peaks"), ID_ZERO_PEAKS);
        // From here on, functions that do not work on a spectrograph stay visible but are greyed,
        // so the menu keeps its layout between graph types.
        Add(menu, QStringLiteral("Calc. Spec. Lines"), ID_LINES_ABOVE_THRESHOLD, notSpectrograph);
        Add(menu, QStringLiteral("Edit Peak(s)"), ID_EDIT_PEAKS, notSpectrograph);
        Add(menu, QStringLiteral("Median Spec"), ID_MEDIAN_SPECTRUM, notSpectrograph);
        if (cursorMode == kCursorHarmonic)
            Add(menu, QStringLiteral("Harm. Coef."), ID_HARMONIC_COEF_SPECTRUM, notSpectrograph);
    }
    // The export reads at a cursor in the view with phase, so it needs the setting, that view and
    // a cursor.
    if (g_UserGlobalSettings.DispExpTrnd != 0 && graphType == kViewAmplitudePhase && cursorOn)
        Add(menu, QStringLiteral("Export Phase Trend"), ID_EXPORT_PHASE_TREND);

    // Stepping between cells makes sense only with more than one shown, and only in the listed
    // graph types.
    const int cellCount = GetShownCellCount();
    if (cellCount > 1 && IsOneOf(graphType, {1, 2, 3, 4, 9})) {
        const auto& vectors = dataBuffer->GetVectors();
        const auto it = std::find(vectors.begin(), vectors.end(), dataBuffer->GetActiveVector());
        // If the active vector is not in the list, Next is enabled and Previous is not. The test
        // of found also keeps it + 1 from being formed on the end iterator. With three vectors and
        // the last one active, Next is greyed and Previous is enabled.
        const bool found = it != vectors.end();
        Add(menu, g_strCommon.NextDC, ID_NEXT_DATA_CELL, !found || it + 1 != vectors.end());
        Add(menu, g_strCommon.PrevDC, ID_PREVIOUS_DATA_CELL, found && it != vectors.begin());
        menu.AppendSeparator();
    }
    // Entries that open a submenu carry id 0, since they choose no command themselves.
    Add(menu, g_strCommon.GraphType, 0, true, false, &graphTypes);
    Add(menu, g_strCommon.Cursor, 0, notSpectrograph, false, &cursors);
    // The same condition as CanLocatePeak, so the menu and the ribbon agree.
    Add(menu, g_strCommon.LocatePeak, ID_LOCATE_PEAK, cursorOn && cursorMode != kCursorBand);
    Add(menu, g_strCommon.EnterSpeed, ID_ENTER_SPEED, notSpectrograph);
    // The family list works on a single cell: OpenFamilyList refuses more than one, and the entry
    // is greyed to match. The check mark shows that the list is open.
    if (!cepstrum)
        Add(menu, g_strCommon.HarmFamily, ID_FAMILIES, cellCount <= 1, familyList != nullptr);
    Add(menu, g_strGlobalSettings.StackedMaxGrphCnt, ID_STACKED_GRAPH_COUNT);
    menu.AppendSeparator();
    if (!cepstrum)
        Add(menu, g_strCommon.YAxisUnit, ID_Y_UNIT, notSpectrograph);
    // The dB range applies to the spectrograph and to a y axis in decibels, which is type 3.
    if (graphType == kViewSpectrograph || yType == 3)
        Add(menu, g_strCommon.dBRange, ID_DB_RANGE);
    if (!cepstrum && graphType == kViewAmplitudePhase)
        Add(menu, g_strCommon.PhaseType, 0, notSpectrograph, false, &phaseTypes);
    if (!cepstrum) {
        Add(menu, g_strCommon.AxisYType, 0, notSpectrograph, false, &yTypes);
        Add(menu, g_strCommon.YAxisDetect, 0, notSpectrograph, false, &detections);
        Add(menu, g_strCommon.XAxisUnit, 0, true, false, &xUnits);
        Add(menu, g_strCommon.AxisXType, 0, true, false, &xTypes);
    }
    Add(menu, g_strCommon.OrderType, 0, true, false, &orderTypes);
    Add(menu, g_strCommon.SortBy, 0, true, false, &sortKeys);
    menu.AppendSeparator();
    Add(menu, g_strCommon.AutoScale, ID_AUTO_SCALE);
    Add(menu, g_strCommon.ScaleY, 0, true, false, &yScale);
    Add(menu, g_strCommon.Zoom, ID_ZOOM);
    menu.AppendSeparator();
    if (withLabels)
        Add(menu, g_strCommon.Labels, 0, true, false, &labels);
    if (HasData() && IsOneOf(graphType, {1, 2, 3, 4, 6}))
        Add(menu, g_strBands.Bands, 0, notSpectrograph, false, &bands);
    Add(menu, g_strCommon.Grid, 0, notSpectrograph, false, &grid);
    if (withLegend)
        Add(menu, g_strCommon.LegendPos, 0, true, false, &legendPlaces);
    menu.AppendSeparator();
    Add(menu, g_strCommon.ExportPrint, 0, true, false, &output);
    Add(menu, g_strCommon.DataSelect, ID_SELECT_DATA);
    // Hiding needs a cursor to mark the lines, and a band cursor does not count. Both entries are
    // greyed while the family list is open.
    if (IsOneOf(graphType, {1, 2, 3, 6})) {
        Add(menu, g_strCommon.HideLines, kHideLines, cursorOn && cursorMode != kCursorBand && !familyList);
        Add(menu, g_strCommon.DispAllLines, kShowHiddenLines, !familyList);
    }
    if (cursorOn && cursorMode != kCursorBand)
        Add(menu, g_strExpImp.DatPostProc, ID_DATA_POSTPROCESSING);
    menu.AppendSeparator();
    Add(menu, g_strPageItems.Position, 0, true, false, &position);
    Add(menu, g_strCommon.Close, ID_CLOSE);
    // All submenus are still in scope here, as the popup refers to them while it is open.
    menu.TrackAtCursor();
}
