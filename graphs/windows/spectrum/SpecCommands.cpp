// The spectrum window's command handler: the command table, the graph type switch and the
// display commands (units, detection, order and sort key, scales, axis kinds, legend, decibel
// range, stacked count, data-cell stepping and the synthetic spectrum).
#include "graphs/windows/GraphWnd_Spec.h"

#include "controls/GraphHost.h"
#include "controls/OneParamComboDlg.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/data/SpecViewSettings.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphSpecLayer.h"
#include "graphs/painters/GraphSpecWaterfall.h"
#include "graphs/painters/GraphSpectrgrph.h"
#include "graphs/tools/CreateSpecDlg.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "graphs/windows/spectrum/SpecLabelsBands.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/cells/UnitConversion.h"
#include "settings/UserGlobalSettings.h"

#include <climits>
#include <mutex>

using namespace platform::ui;
namespace cmd = spec_label_commands;

namespace {

// The lowest decibel range taken.
constexpr int kMinDecibelRange = 20;

// True for the value that ID_Y_SCALE_FIXED stores in ScaleType. Callers then leave the y axis as
// it stands. A null view counts as not fixed, so they go on to fit the axis.
bool KeepsScales(const GraphView* view) {
    return view && view->ScaleType == 2;
}

// A missing buffer or a buffer without trend data is passed over, so callers need no check of
// their own.
void RegenerateTrend(CBuffer_Spec* buffer) {
    if (buffer && buffer->GetNTrendData())
        buffer->GetNTrendData()->Rebuild();
}

// Both trend types draw on trendScale, trendUnitScales and the buffer's trend data, so a change
// that affects those has to be applied for either of them.
bool IsTrendView(int view) {
    return view == GraphWnd_Spec::kViewAmplitudeTrend || view == GraphWnd_Spec::kViewAmplitudeTrendAmplSpd;
}

// The graph type of a graph-type command; 0 for any other id.
int GraphTypeOfCommand(uint32_t id) {
    // OnCommand reads 0 as "not a graph type", so a graph type added here must have a code other
    // than 0.
    switch (id) {
    case GraphWnd_Spec::ID_VIEW_AMPLITUDE:
        return GraphWnd_Spec::kViewAmplitude;
    case GraphWnd_Spec::ID_VIEW_AMPLITUDE_PHASE:
        return GraphWnd_Spec::kViewAmplitudePhase;
    case GraphWnd_Spec::ID_VIEW_AMPLITUDE_TREND:
        return GraphWnd_Spec::kViewAmplitudeTrend;
    case GraphWnd_Spec::ID_VIEW_AMPLITUDE_STACKED:
        return GraphWnd_Spec::kViewAmplitudeStacked;
    case GraphWnd_Spec::ID_VIEW_WATERFALL:
        return GraphWnd_Spec::kViewWaterfall;
    case GraphWnd_Spec::ID_VIEW_SPECTROGRAPH:
        return GraphWnd_Spec::kViewSpectrograph;
    case GraphWnd_Spec::ID_VIEW_AMPLITUDE_TREND_SPEED:
        return GraphWnd_Spec::kViewAmplitudeTrendAmplSpd;
    case GraphWnd_Spec::ID_VIEW_OVERLAY:
        return GraphWnd_Spec::kViewOverlay;
    default:
        return 0;
    }
}

} // namespace

// ======== Dispatch ========

bool GraphWnd_Spec::OnCommand(int id, int code) {
    // Only the low 16 bits select a command, so 0x12345 is looked up as 0x2345. The base class
    // still gets the id unmasked at the end.
    const uint32_t command = uint32_t(id) & 0xFFFF;
    bool handled = true;
    bool keepsClickContext = false;
    int mode = -1;
    // The table is indexed by the cursor mode itself, so it needs an entry for each mode from
    // kCursorNone to kCursorBand, in mode order. Without a match mode stays -1.
    for (int m = kCursorNone; m <= kCursorBand; ++m)
        if (command == kCursorModeCommands[m])
            mode = m;
    const int type = GraphTypeOfCommand(command);
    const int kind = LabelKindOfCommand(int(command));
    // The three lookups go before the switch, and the first match wins: cursor mode, graph type,
    // label kind. A missing mode is -1, while a missing type or kind is 0, hence the different
    // tests.
    if (mode >= 0)
        SetCursorMode(mode);
    else if (type)
        SetDisplayMode(type);
    else if (kind)
        ChooseLabelKind(kind);
    else
        switch (command) {
        case cmd::kAddLabel:
            AddLabelAtClick();
            break;
        case cmd::kAddLabelAtCursor:
            AddLabelAtCursor();
            break;
        case cmd::kDeleteLabel:
            DeleteClickedLabel();
            break;
        case cmd::kEditLabel:
            EditClickedLabel();
            break;
        case cmd::kSaveAsUser:
            SaveLabelAsUser();
            break;
        case cmd::kDeleteAllUser:
            DeleteAllUserLabels();
            break;
        case ID_DISPLAY_USER_LABELS:
            ShowUserLabels(!AreUserLabelsShown());
            break;
        case cmd::kOnlySelectedBearing:
            ToggleOnlySelectedBearing();
            break;
        case ID_Y_UNIT:
            ChangeYUnit();
            break;
        case ID_X_UNIT_CPS:
        case ID_X_UNIT_HZ:
        case ID_X_UNIT_CPM:
        case ID_X_UNIT_RPM:
        case ID_X_UNIT_ORDER:
            ChangeFrequencyUnit(FrequencyUnitOfCommand(int(command)));
            break;
        case ID_DETECT_RMS:
        case ID_DETECT_0P:
        case ID_DETECT_PP:
            // The detection code comes from the distance between the ids, so the three must stay
            // consecutive in the order RMS, 0P, PP: the id one above ID_DETECT_RMS gives 2.
            ChangeDetection(int(command - ID_DETECT_RMS) + 1);
            break;
        case ID_LOCATE_PEAK:
            LocatePeak();
            break;
        case ID_ENTER_SPEED:
            EnterSpeed();
            break;
        case ID_FAMILIES:
            ToggleFamilyList();
            break;
        case ID_ADD_FIXED_CURSOR:
            AddFixedCursor();
            break;
        case ID_SWITCH_FIXED_CURSOR:
            SwitchFixedCursor();
            break;
        case ID_REMOVE_FIXED_CURSOR:
            TakeFirstFixedCursor();
            break;
        case ID_ORDER_ASCENDING:
        case ID_ORDER_DESCENDING:
            SetOrderDirection(command == ID_ORDER_ASCENDING ? 1 : 2);
            break;
        case ID_SORT_BY_TIME:
            SetSortKey(1);
            break;
        case ID_SORT_BY_SPEED:
            SetSortKey(3);
            break;
        case ID_SORT_BY_ORDER:
            SetSortKey(2);
            break;
        case ID_AUTO_SCALE:
            AutoFitClickedPainter();
            break;
        case ID_BANDS_OFF:
        case ID_BANDS_BASIC:
        case ID_BANDS_WITH_LIMITS:
            // The same arithmetic as for detection: the band ids must follow one another, so that
            // off, basic and with limits become 1, 2 and 3.
            SetBandView(int(command - ID_BANDS_OFF) + 1);
            break;
        case cmd::kAddBand:
            AddBandAtPoint(activePainter, clickPoint);
            break;
        case cmd::kEditBand:
            EditBand();
            break;
        case cmd::kDeleteBand:
            // The wait comes before the overlay is fetched, so the band is taken out only when no
            // update is running.
            WaitUntilIdle();
            DeleteBand(clickedOverlay.Get());
            break;
        case ID_SELECT_DATA:
            SelectData();
            break;
        case ID_ZOOM:
            ShowZoomDialog();
            break;
        case ID_Y_SCALE_AUTO:
            // The mode is stored even when no painter was clicked. In that case
            // AutoFitClickedPainter returns at once and the axes are fitted only by a later
            // command.
            if (GraphView* view = GetViewParams())
                view->ScaleType = 1;
            AutoFitClickedPainter();
            break;
        case ID_Y_SCALE_FIXED:
            // Nothing is redrawn: the y axis stays as it is, and the later commands that ask
            // KeepsScales stop refitting it.
            if (GraphView* view = GetViewParams())
                view->ScaleType = 2;
            break;
        case ID_PHASE_180:
            SetPhaseRange(2);
            break;
        case ID_PHASE_360:
            SetPhaseRange(1);
            break;
        case ID_LEGEND_OFF:
        case ID_LEGEND_LEFT_TOP:
        case ID_LEGEND_CENTER_TOP:
        case ID_LEGEND_RIGHT_TOP:
        case ID_LEGEND_RIGHT_MIDDLE:
            SetLegendPosition(LegendPositionOfCommand(command));
            break;
        case ID_EXPORT_TREND:
            ExportTrend();
            break;
        case ID_X_AXIS_LINEAR:
        case ID_X_AXIS_LOG:
            SetAxisXType(command == ID_X_AXIS_LINEAR ? 1 : 2);
            break;
        case ID_Y_AXIS_LINEAR:
            SetAxisYType(1);
            break;
        case ID_Y_AXIS_LOG:
            SetAxisYType(2);
            break;
        case ID_Y_AXIS_DECIBEL:
            SetAxisYType(3);
            break;
        case cmd::kAddLimitValue:
        case cmd::kEditLimitValue:
        case cmd::kDeleteLimitValue:
            // Their handlers work on the click context.
            PostLimitValueCommand(int(command));
            // The command is only posted here and runs after this method has returned, so the
            // clicked overlay and painter must outlive this call.
            keepsClickContext = true;
            break;
        case ID_NEXT_DATA_CELL:
        case ID_PREVIOUS_DATA_CELL:
            StepDataCell(command == ID_NEXT_DATA_CELL ? 1 : -1);
            break;
        case cmd::kHideLines:
            HideCursorLines();
            break;
        case cmd::kShowHiddenLines:
            ShowHiddenLines();
            break;
        case ID_DB_RANGE:
            ChooseDbRange();
            break;
        case ID_EDIT_PEAKS:
            EditPeaksAtCursor();
            break;
        case ID_EXPORT_PHASE_TREND:
            ExportPhaseTrend();
            break;
        case ID_LIMITS_BY_MOUSE:
            ToggleLimitEditByMouse();
            break;
        case ID_DATA_POSTPROCESSING:
            ShowBandTrendDialog();
            break;
        case ID_STACKED_GRAPH_COUNT:
            AskStackedGraphCount();
            break;
        case ID_MEDIAN_SPECTRUM:
            CreateMedianSpectrum();
            break;
        case ID_HARMONIC_COEF_SPECTRUM:
            CreateHarmonicCoefSpectrum();
            break;
        case ID_LINES_ABOVE_THRESHOLD:
            ShowLinesAboveThreshold();
            break;
        case ID_PEAK_STATISTICS:
            ShowPeakWidthStatistics();
            break;
        case ID_ZERO_PEAKS:
            ZeroPeaks();
            break;
        case ID_CREATE_SPECTRUM:
            CreateSpectrumRecord();
            break;
        case ID_MULTIPLY_SPECTRUM:
            MultiplyRecord();
            break;
        default:
            // An unknown id leaves the click context alone and is left to the base class.
            handled = false;
            break;
        }
    // The click context serves one command. If it stayed, a later command sent without a click
    // would act on the old overlay or painter.
    if (handled && !keepsClickContext) {
        clickedOverlay.Reset();
        activePainter = nullptr;
    }
    // The base class sees handled commands too. Its result is stored first because writing the
    // call behind handled || would skip it whenever handled is true.
    const bool base = IGraphWnd::OnCommand(id, code);
    return handled || base;
}

// ======== Graph type ========

void GraphWnd_Spec::SetDisplayMode(int view) {
    // Choosing the type already shown does nothing, so the scales and painters are kept.
    if (!dataBuffer || view == GetViewMode())
        return;
    // The spectrograph starts with y axis type 1, the one ID_Y_AXIS_LINEAR sets. It is set before
    // ApplyGraphType so that the new painters are created with it.
    if (view == kViewSpectrograph) {
        dataBuffer->SetAxisYType(1);
        yScale.SetAutoFit(1);
    }
    ApplyGraphType(view);
}

// Switches the window to a graph type in a fixed order: end the running update, store the type,
// prepare the cursor bar, create the painters, mark the axes for fitting, and last request the
// update that uses all of this. Unlike SetDisplayMode it doesn't compare with the current type, so
// calling it with the same type sets the view up again.
void GraphWnd_Spec::ApplyGraphType(int type) {
    if (!dataBuffer)
        return;
    // The update worker works with the providers and painters that are exchanged below, so it has
    // to be done first.
    FinishPendingUpdate();
    dataBuffer->SetViewType(type);
    if (g_UserGlobalSettings.KeepViewType)
        GetKeptSpecViews().ViewTypes[kSpecGraphKind] = type;
    // The spectrograph has no cursor bar; otherwise the bar follows the cursor.
    const int barMode = type == kViewSpectrograph ? 0 : cursor.GetMode();
    // An existing bar has to go through the preparation even for mode 0, since it may have to
    // change for a type that has none. With mode 0 and no bar there is nothing to prepare.
    const bool barShown = cursorBar && cursorBar->Exists();
    if ((barMode != 0 || barShown) && !PrepareCursorBarForMode(this, cursorBar, barMode))
        return;
    CreatePainters();
    Refresh(true);
    const bool fixed = KeepsScales(GetViewParams());
    switch (type) {
    case kViewAmplitude:
    case kViewAmplitudeStacked:
        if (!fixed)
            yScale.SetAutoFit(1);
        break;
    case kViewAmplitudePhase:
        if (!fixed) {
            yScale.SetAutoFit(1);
            phaseScale.SetAutoFit(1);
        }
        break;
    case kViewAmplitudeTrend:
    case kViewAmplitudeTrendAmplSpd:
        if (!fixed)
            yScale.SetAutoFit(1);
        // When the type equals trendScaleMode, the trend scales and trend data are kept; another
        // type fits both sets of scales and rebuilds the data.
        if (type != trendScaleMode) {
            trendScale.SetAutoFit(1);
            trendUnitScales.SetAutoFitAll(1);
            RegenerateTrend(dataBuffer);
        }
        break;
    case kViewUnused:
        break;
    default: // waterfall, spectrograph, overlay
        if (!fixed)
            yScale.SetAutoFit(1);
        // The fixed setting covers only the y axis here, so the z axis is fitted in either case.
        zScale.SetAutoFit(1);
        break;
    }
    FocusFirstPainter();
    if (type == kViewOverlay) {
        std::vector<int> selected;
        if (IGraphHost* host = GetOwnerTab())
            selected = host->GetSelectedRecordIds();
        // An overlay compares records, so a selection is applied only from two records on. With
        // fewer, the records shown stay.
        if (selected.size() >= 2)
            ApplyRecordSelection(selected);
        // The runs before the selection fitted the axes to the records shown until then.
        if (!fixed)
            yScale.SetAutoFit(1);
        zScale.SetAutoFit(1);
        TryRequestUpdate(2);
        CloseFamilyList();
        return;
    }
    TryRequestUpdate(2);
    // The family list stays open only in the plain amplitude view.
    if (type != kViewAmplitude)
        CloseFamilyList();
}

// ======== Units and detection ========

int GraphWnd_Spec::FrequencyUnitOfCommand(int command) {
    // The unit codes don't follow the order of the command ids, so they are mapped one by one. The
    // default serves ID_X_UNIT_HZ and gives 1 for any unexpected id as well.
    switch (uint32_t(command)) {
    case ID_X_UNIT_CPS:
        return 3;
    case ID_X_UNIT_CPM:
        return 4;
    case ID_X_UNIT_RPM:
        return 2;
    case ID_X_UNIT_ORDER:
        return 5;
    default:
        return 1;
    }
}

// Carries the cursor over to the new x unit before the axis changes, so that it stays on the same
// spectrum line, and then refreshes what depends on the unit: band overlays, x range, cursor bar,
// trend data and family list.
void GraphWnd_Spec::ChangeFrequencyUnit(int unit) {
    if (!dataBuffer)
        return;
    // The update worker replaces the providers.
    WaitForPendingUpdate();
    // The provider supplies the running speed for the conversion. The clicked painter's provider
    // is preferred, since it may show another record than the active one.
    IProviderSpecLine* provider = GetPainterProvider(activePainter);
    if (!provider)
        provider = GetActiveAmplitudeProvider();
    if (!provider)
        return;
    // The old unit must be read before SetAxisXUnit below; afterwards both units would be equal
    // and the cursor would keep a number that belongs to the old one.
    const int from = dataBuffer->GetXUnitCode();
    // The speed links frequencies and orders: at a running speed of 25 Hz, 50 Hz is order 2.
    const double speedHz = provider->GetSpeedInUnit(k220::UnitHz);
    double position = cursor.GetPosition();
    // If the conversion fails, the cursor keeps its number. Position and spacing are converted
    // separately, so one can change without the other.
    if (ConvertValueBetweenUnits(&position, from, unit, speedHz))
        cursor.SetPosition(position, false);
    double spacing = cursor.GetSpacing();
    if (ConvertValueBetweenUnits(&spacing, from, unit, speedHz))
        cursor.SetSidebandSpacing(spacing, false);
    dataBuffer->SetAxisXUnit(unit);
    // The band overlays hold their edges in the x unit they were made in.
    {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        // The list is copied so that the main provider can be added without changing the member.
        // Null entries and other provider types drop out at the cast.
        std::vector<IProviderSpecLine*> amplitudes = recordAmpProviders;
        amplitudes.push_back(ampProvider);
        for (IProviderSpecLine* line : amplitudes)
            if (auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(line))
                amplitude->SyncBandOverlays();
    }
    // The old range is expressed in the old unit, so it can't be kept, even with fixed scales.
    xScale.SetAutoFit(1);
    RebuildCursorBar();
    if (GetViewMode() == kViewAmplitudeTrend)
        RegenerateTrend(dataBuffer);
    TryRequestUpdate(2);
    RefreshFamilyList();
    PlacePainters();
}

void GraphWnd_Spec::ChangeDetection(int detection) {
    GraphView* view = GetViewParams();
    if (!dataBuffer || !view)
        return;
    WaitForPendingUpdate();
    // Codes 1 to 9 are taken and anything else becomes 1. The commands above send 1 to 3.
    view->ViewDetectTp = detection >= 1 && detection <= 9 ? detection : 1;
    yScale.SetAutoFit(1);
    phaseScale.SetAutoFit(1);
    // Trend values depend on the detection as well, so their data and scales are renewed along
    // with the spectrum.
    if (IsTrendView(GetViewMode())) {
        trendUnitScales.SetAutoFitAll(1);
        RegenerateTrend(dataBuffer);
    }
    // Band values worked out for the former detection no longer match the spectrum and must be
    // computed again.
    if (auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(GetActiveAmplitudeProvider()))
        amplitude->InvalidateBandValues();
    RebuildCursorBar();
    TryRequestUpdate(2);
    RefreshFamilyList();
    SaveViewIfAllowed();
}

void GraphWnd_Spec::SetPhaseRange(int range) {
    phaseScale.SetAutoFit(1);
    // Without a buffer or view settings there is nowhere to store the range and nothing to update,
    // but the phase axis is still marked and the cursor bar rebuilt.
    if (GraphView* view = dataBuffer ? GetViewParams() : nullptr) {
        // 1 is the 360 degree range and 2 the 180 degree range; a value outside 1 to 3 falls back
        // to 1.
        view->PhaseType = range >= 1 && range <= 3 ? range : 1;
        TryRequestUpdate(2);
    }
    RebuildCursorBar();
}

// ======== Record order ========

void GraphWnd_Spec::SetOrderDirection(int direction) {
    if (!dataBuffer)
        return;
    // The record order is changed only after the running update has ended, so that one update
    // doesn't see both orders.
    WaitForPendingUpdate();
    if (GetViewMode() == kViewSpectrograph) {
        CreatePainters();
        Refresh(true);
    }
    zScale.SetAutoFit(1);
    dataBuffer->SetRecordOrderDirection(direction);
    // The amplitude and phase axes respect the fixed setting; the z axis above is fitted
    // regardless.
    if (!KeepsScales(GetViewParams()))
        AutoFitAmplitudeScales();
    TryRequestUpdate(2);
    NotifyOwnerTab();
    RefreshFamilyList();
}

// The keys are 1 for time, 2 for order and 3 for speed, as OnCommand passes them. The direction is
// set separately by SetOrderDirection.
void GraphWnd_Spec::SetSortKey(int key) {
    if (!dataBuffer)
        return;
    WaitForPendingUpdate();
    if (GetViewMode() == kViewSpectrograph) {
        CreatePainters();
        Refresh(true);
    }
    AutoFitAmplitudeScales();
    zScale.SetAutoFit(1);
    if (GetViewMode() == kViewAmplitudeTrend)
        RegenerateTrend(dataBuffer);
    dataBuffer->SetRecordOrderKind(key);
    TryRequestUpdate(2);
    PostRefresh();
    RefreshFamilyList();
}

// ======== Scales, axes, legend, bands ========

void GraphWnd_Spec::AutoFitClickedPainter() {
    // Works on the painter of the last click. Without one nothing happens, and OnCommand clears it
    // after the command.
    IGraph* painter = activePainter;
    if (!painter)
        return;
    const bool amplitude = painter == ampPainter || painter == waterfallPainter ||
                           painter == spectrogramPainter || painter == overlayPainter;
    if (painter == phasePainter) {
        xScale.SetAutoFit(1);
        phaseScale.SetAutoFit(1);
        zScale.SetAutoFit(1);
    } else if (painter == trendPainter) {
        // The trend graph has scales of its own, so the spectrum's x, y and z ranges are left
        // alone.
        trendScale.SetAutoFit(1);
        trendUnitScales.SetAutoFitAll(1);
    } else if (amplitude || !stackPainters.empty()) {
        // Any painter not named above also lands here while stackPainters isn't empty, being taken
        // for one of the stacked graphs.
        xScale.SetAutoFit(1);
        yScale.SetAutoFit(1);
        zScale.SetAutoFit(1);
    } else {
        return;
    }
    TryRequestUpdate(3);
}

// This only marks the two axes. The caller has to request the update that fits them.
void GraphWnd_Spec::AutoFitAmplitudeScales() {
    yScale.SetAutoFit(1);
    phaseScale.SetAutoFit(1);
}

void GraphWnd_Spec::SetLegendPosition(int position) {
    // The worker draws the legend where it stands.
    WaitForPendingUpdate();
    if (GraphView* view = GetViewParams())
        view->LegendPos = position;
    // The legend's own placement is reset so that the new position takes effect. With no legend
    // yet, only the setting is stored.
    if (legend)
        legend->ResetPlacement();
    TryRequestUpdate(5);
}

void GraphWnd_Spec::SetAxisXType(int type) {
    // Leaving early for an unchanged type also keeps the current x range, which would otherwise be
    // refitted.
    if (!dataBuffer || type == dataBuffer->GetSpecAxisXType())
        return;
    dataBuffer->SetSpecAxisXType(type);
    xScale.SetAutoFit(1);
    // The cursor bar is only flagged here, not rebuilt within this call.
    cursorBarRebuild = 1;
    TryRequestUpdate(2);
}

// Type 1 is linear, 2 logarithmic and 3 decibel. The old y range doesn't suit another type, so the
// axis is refitted even when the scales are fixed.
void GraphWnd_Spec::SetAxisYType(int type) {
    if (!dataBuffer || type == dataBuffer->GetSpecAxisYType())
        return;
    dataBuffer->SetAxisYType(type);
    yScale.SetAutoFit(1);
    cursorBarRebuild = 1;
    TryRequestUpdate(2);
}

void GraphWnd_Spec::SetBandView(int view) {
    if (!dataBuffer)
        return;
    dataBuffer->SetBandViewType(view);
    TryRequestUpdate(4);
}

void GraphWnd_Spec::ToggleLimitEditByMouse() {
    // The flag belongs to the global settings, not to this window. Any value other than 0 turns
    // into 0.
    g_UserGlobalSettings.EditLimByMouse = g_UserGlobalSettings.EditLimByMouse ? 0 : 1;
    WaitForPendingUpdate();
    // The overlays belong to the provider, which an update can replace, so it is asked for only
    // after the wait.
    if (auto* amplitude = dynamic_cast<CProviderAmplitude*>(GetActiveAmplitudeProvider()))
        amplitude->SetBandOverlaysEditable(g_UserGlobalSettings.EditLimByMouse);
    TryRequestUpdate(4);
}

bool GraphWnd_Spec::ChooseDbRange() {
    GraphView* view = GetViewParams();
    if (!dataBuffer || !view)
        return false;
    // These are suggestions only: the box also takes typed text, which is why the result is
    // checked below.
    std::vector<QString> choices;
    for (int range : {20, 40, 60, 80, 100, 120})
        choices.push_back(QString::number(range));
    OneParamEditComboDlg dialog(g_strCommon.dBRange, g_strCommon.Value + QStringLiteral(":"), choices,
                                FormatIntGrouped(GetAxisYDecibelRange(view)), this);
    if (dialog.DoModal() != IDOK)
        return false;
    const int32_t range = TextToInt(dialog.m_Text);
    // 20 is accepted and 19 refused, leaving the old range in place. There is no upper limit.
    if (range < kMinDecibelRange)
        return false;
    view->SpecYdBRange = range;
    yScale.SetAutoFit(1);
    TryRequestUpdate(3);
    return true;
}

// The painters are rebuilt only if the question about the count succeeds.
void GraphWnd_Spec::SetRows() {
    if (AskRunTimeStackedCount(this, 10))
        RebuildPainters(0, 0);
}

// ======== Trend export and data cells ========

void GraphWnd_Spec::ExportTrend() {
    if (!dataBuffer || GetViewMode() != kViewAmplitudeTrend)
        return;
    WaitForPendingUpdate();
    INTrendProvider* active = nullptr;
    // The loop doesn't stop at the first hit, so if several series are active the last one is
    // exported.
    for (INTrendProvider* series : trendProviders)
        if (series && series->IsActiveSeries())
            active = series;
    const ExportSeriesDialogRunner& runner = GetExportSeriesDialogRunner();
    // The dialog is reached through a registered function; while none is set, the command does
    // nothing.
    if (active && runner)
        runner(this, active, dataBuffer->GetRecordValueUnit());
}

void GraphWnd_Spec::StepDataCell(int step) {
    // With fewer than two cells shown there is no other cell to step to.
    if (!dataBuffer || GetShownCellCount() < 2)
        return;
    WaitForPendingUpdate();
    dataBuffer->StepActiveLine(step);
    NotifyOwnerTab();
    PostRefresh();
    switch (GetViewMode()) {
    case kViewAmplitude:
    case kViewAmplitudePhase:
    case kViewAmplitudeStacked:
    case kViewOverlay:
        // Another cell can have quite different amplitudes, so the axes are refitted unless the
        // user has fixed them.
        if (!KeepsScales(GetViewParams()))
            AutoFitAmplitudeScales();
        cursorBarRebuild = 1;
        TryRequestUpdate(2);
        break;
    case kViewWaterfall:
        // The waterfall keeps its scales when the cell changes, and only the cursor bar and the
        // picture are renewed.
        cursorBarRebuild = 1;
        TryRequestUpdate(5);
        break;
    default:
        TryRequestUpdate(2);
        break;
    }
}

bool GraphWnd_Spec::CreateSpectrumRecord() {
    if (!dataBuffer)
        return false;
    WaitForPendingUpdate();
    // The dialog needs a spectrum cell, so a missing active record or another cell type ends the
    // command before anything is shown.
    CRecSpec* record = dataBuffer->GetActiveRecord();
    auto* cell = record ? dynamic_cast<CDataCellSpec*>(record->GetDataCell()) : nullptr;
    if (!cell)
        return false;
    CreateSpecDlg dialog(this, cell);
    if (dialog.DoModal() != IDOK)
        return false;
    // A negative id means that the dialog created no record, so the starting value makes that the
    // result unless the dialog fills in another.
    int id = -1;
    double time = -1.0;
    dialog.GetCreatedRecord(id, time);
    if (id < 0)
        return false;
    // The new record is selected once the reload has read it.
    RebuildPainters(1, 1);
    // The first wait lets the reload finish so that the record can be found by its time; the
    // second lets the update caused by the selection finish before the list is refreshed.
    WaitUntilIdle();
    SetCursorValue(time);
    WaitUntilIdle();
    RefreshRecordList();
    return true;
}
