// The spectrum window's cursor: its modes and the cursor bar, the exchange with the other
// windows of the page, the keys, double-clicks on painters and overlays, the window's own
// messages, labels at the cursor and stepping through the records.
#include "graphs/windows/GraphWnd_Spec.h"

#include "controls/DragDrop.h"
#include "controls/GraphHost.h"
#include "core/NumericUtils.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrLabel.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/data/SpecViewSettings.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphSpecLayer.h"
#include "graphs/painters/GraphSpecWaterfall.h"
#include "graphs/painters/GraphSpectrgrph.h"
#include "model/cells/GraphParams.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/Branch.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>
#include <mutex>

using namespace platform::ui;

namespace {

// The label type whose induction-motor labels zoom the axes to the marked lines.
constexpr int kLabelTypeMarkedLines = 8;

// Scale type 2 means that the ranges stay as they are when another record is shown. Without view
// parameters the answer is false, so the scales are fitted again.
bool KeepsScales(const GraphView* view) {
    return view && view->ScaleType == 2;
}

void RebuildBufferTrends(CBuffer_Spec* buffer) {
    if (buffer && buffer->GetNTrendData())
        buffer->GetNTrendData()->Rebuild();
}

} // namespace

// ======== Cursor modes ========

int GraphWnd_Spec::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    // Without data the caller's list is left untouched, not cleared, so the result has to be
    // checked before the list is used.
    if (!dataBuffer)
        return 0;
    modes.clear();
    modes.push_back({kCursorNone, g_strCursors.None});
    modes.push_back({kCursorSingle, g_strCursors.Simple});
    // The harmonic, sideband, delta and band cursors work along a frequency axis. A cepstrum has
    // quefrency there, so it offers only the first two entries.
    if (!IsCepstrum()) {
        modes.push_back({kCursorDeltaRms, g_strCursors.DeltaRMS});
        modes.push_back({kCursorDeltaMax, g_strCursors.DeltaMax});
        modes.push_back({kCursorHarmonic, g_strCursors.Harmonic});
        modes.push_back({kCursorSideband, g_strCursors.SideBand});
        modes.push_back({kCursorBand, g_strCursors.Band});
    }
    return 1;
}

// Switches the cursor to a mode and brings the bar, the trends and the picture into line with it.
// A result of 0 does not mean that the mode is unchanged: the cursor already has the new mode when
// the two exits after SetMode are reached.
int GraphWnd_Spec::ApplyCursorMode(int mode) {
    if (!dataBuffer || !HasData())
        return 0;
    WaitForPendingUpdate();
    const int old = cursor.GetMode();
    // The bar keeps its place only when one active mode follows another. From 1 to 5 this is false
    // and the layout stays; from 0 to 1 or from 1 to 0 it is true, and the painters are placed
    // again because the bar takes or frees space.
    const bool barChanges = !(old != 0 && mode != 0);
    cursor.SetMode(mode);
    // An existing bar is emptied for another mode; mode 0 destroys it.
    if (mode == 0 && !(cursorBar && cursorBar->Exists()))
        return 0;
    if (!PrepareCursorBarForMode(this, cursorBar, mode))
        return 0;
    int level = 5;
    if (barChanges) {
        PlacePainters();
        level = 4;
    }
    const int view = GetViewMode();
    // The trends depend on what the cursor marks, so a new mode needs them built again and their
    // scales fitted. In the other views filling the bar is enough.
    if (view == kViewAmplitudeTrend || view == kViewAmplitudeTrendAmplSpd) {
        RebuildBufferTrends(dataBuffer);
        trendUnitScales.SetAutoFitAll(1);
        level = 2;
    } else {
        FillCursorBar();
    }
    RequestUpdate(level);
    // Remembered only after the mode has been applied, so the kept state describes a cursor that
    // was really shown.
    RememberCursor();
    RefreshFamilyList();
    return 1;
}

void GraphWnd_Spec::RememberCursor() {
    if (!g_UserGlobalSettings.KeepCursor || !dataBuffer)
        return;
    // The unit is kept as the axis kind (1 Hz .. 6 quefrency), which names every axis.
    KeptMarkerState& kept = GetKeptSpecViews().Markers[kSpecGraphKind];
    // There is one entry for this kind of graph, and each call overwrites it. Position and width
    // are stored in the unit of the present axis; OnFirstUpdateDoneMsg converts them if the next
    // window uses another one.
    kept.Mode = cursor.GetMode();
    kept.Unit = dataBuffer->GetXUnitCode();
    kept.Position = cursor.GetPosition();
    kept.Width = cursor.GetSpacing();
}

intptr_t GraphWnd_Spec::OnMsgKeepCursor(uintptr_t, intptr_t) {
    RememberCursor();
    return 0;
}

// ======== Sharing and setting the cursor ========

void GraphWnd_Spec::AlignCursor() {
    // Only an active cursor is passed on; switching it off here leaves the other windows' cursors
    // alone.
    const int mode = cursor.GetMode();
    if (mode < 1 || mode > 10)
        return;
    if (IGraphTabPage* page = GetParentTab())
        page->SyncCursorToOthers(this, &cursor);
}

// The argument is a time, not a position on the frequency axis: the window moves to the record
// nearest to it and then refreshes what depends on the record.
void GraphWnd_Spec::SetCursorValue(double time) {
    if (!dataBuffer)
        return;
    WaitForPendingUpdate();
    StepToNearestTime(time);
    PostRefresh();
    // The entries of the bar were read from the previous record, so they are removed before the
    // new one is drawn.
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    const bool keep = KeepsScales(GetViewParams());
    const int view = GetViewMode();
    int level = 2;
    switch (view) {
    case kViewWaterfall:
        // A waterfall of a single cell already shows all its records, so its scales and bar stay
        // and a different update level is enough. With several cells the scales are fitted again
        // unless the user keeps them.
        if (GetShownCellCount() > 1) {
            if (!keep) {
                yScale.SetAutoFit(1);
                phaseScale.SetAutoFit(1);
            }
            cursorBarRebuild = 1;
        } else {
            level = 5;
        }
        break;
    // This view has no spectrum to redraw: it refreshes the family list and leaves before the
    // update request.
    case kViewUnused:
        RefreshFamilyList();
        return;
    case kViewOverlay:
        if (!keep) {
            yScale.SetAutoFit(1);
            phaseScale.SetAutoFit(1);
        }
        if (GetShownCellCount() > 1)
            cursorBarRebuild = 1;
        break;
    default:
        if (!keep) {
            yScale.SetAutoFit(1);
            phaseScale.SetAutoFit(1);
        }
        // These trends are built around the selected record and have to follow it; the plain trend
        // view is not rebuilt here.
        if (view == kViewAmplitudeTrendAmplSpd)
            RebuildBufferTrends(dataBuffer);
        break;
    }
    RequestUpdate(level);
    RefreshFamilyList();
}

// The number passed in is not used. The cursor is taken as it stands, and the edit runs the same
// way as one made in the picture.
int GraphWnd_Spec::OnCursorBarEdited(double) {
    return OnCursorEdited(&cursor);
}

void GraphWnd_Spec::OnCursorChanged(ICCursor* edited) {
    if (edited)
        OnCursorEdited(edited);
}

void GraphWnd_Spec::OnPainterCursorReleased(ICCursor* released) {
    if (released)
        OnCursorEdited(released);
}

// Common end of the cursor edits from the bar, the painters and the arrow keys in the trend views.
// Every path returns 0, so the result says nothing about whether something changed.
int GraphWnd_Spec::OnCursorEdited(ICCursor* edited) {
    if (!dataBuffer)
        return 0;
    WaitForPendingUpdate();
    // Remembers that the axes were zoomed, because outside the trend views that zoom is what makes
    // an update necessary here.
    bool zoomed = false;
    if (dataBuffer->GetLabelDisplayMode() == kLabelTypeMarkedLines) {
        CDataCell* cell = GetActiveDataCell();
        CBranch* machine = cell ? cell->GetMachine() : nullptr;
        if (machine && machine->GetElMFlHz() == -1.0) {
            ZoomToMarkedLines(1);
            zoomed = true;
        }
    }
    const int view = GetViewMode();
    if (view == kViewAmplitudeTrend || view == kViewAmplitudeTrendAmplSpd) {
        // The address tells the cursors apart. The main cursor changes what the trends are built
        // from, so they are rebuilt; the trend cursor selects the record nearest to its position.
        // Any other cursor, such as a fixed one, changes nothing in a trend view.
        if (edited == &cursor) {
            RebuildBufferTrends(dataBuffer);
            trendUnitScales.SetAutoFitAll(1);
            FitTrendUnitScales();
            RequestUpdate(4);
            if (g_UserGlobalSettings.LockCursor)
                AlignCursor();
        } else if (edited == static_cast<ICCursor*>(&trendCursor)) {
            SetCursorValue(trendCursor.GetPosition());
            NotifyCursorChanged();
        }
        return 0;
    }
    if (cursor.GetMode() != 0 && g_UserGlobalSettings.LockCursor)
        AlignCursor();
    if (zoomed)
        RequestUpdate(4);
    return 0;
}

intptr_t GraphWnd_Spec::OnLegendItemClicked(uintptr_t index, intptr_t) {
    const int view = GetViewMode();
    if (!dataBuffer || (view != kViewAmplitudeStacked && view != kViewOverlay))
        return 0;
    // The worker reads the active records: it finishes first.
    WaitForPendingUpdate();
    bool activated = false;
    {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        // The index comes with a message and the list may have become shorter since, so it is
        // checked under the lock. An index past the end, or an empty entry, activates nothing and
        // asks for no update.
        if (index < recordAmpProviders.size() && recordAmpProviders[index])
            activated = recordAmpProviders[index]->MakeActiveRecord();
    }
    // The request may wait for the worker, which takes the provider lock.
    if (activated)
        RequestUpdate(view == kViewOverlay ? 4 : 2);
    return 0;
}

// ======== Labels ========

bool GraphWnd_Spec::CanUseRecordCommands() const {
    if (!dataBuffer)
        return false;
    const int view = GetViewMode();
    if (view == kViewWaterfall || view == kViewSpectrograph)
        return false;
    // In the trend views the answer depends on the painter in use: the commands are refused on the
    // trend, whose points are not lines of a spectrum, and allowed on the spectrum beside it.
    if ((view == kViewAmplitudeTrend || view == kViewAmplitudeTrendAmplSpd) && trendPainter &&
        activePainter == static_cast<IGraph*>(trendPainter))
        return false;
    return true;
}

bool GraphWnd_Spec::HasCursor() const {
    if (!dataBuffer)
        return false;
    const int mode = cursor.GetMode();
    if (mode < 1 || mode > 10)
        return false;
    // The views that pass are those where the cursor stands on a spectrum line. The waterfall, the
    // spectrograph and the unused view answer false even when a mode is set.
    switch (GetViewMode()) {
    case kViewAmplitude:
    case kViewAmplitudePhase:
    case kViewAmplitudeTrend:
    case kViewAmplitudeStacked:
    case kViewAmplitudeTrendAmplSpd:
    case kViewOverlay:
        return true;
    default:
        return false;
    }
}

void GraphWnd_Spec::AddCursorMarks() {
    // An update still running (a cursor mode just changed asks for one) replaces the providers.
    WaitUntilIdle();
    const int view = GetViewMode();
    if (!dataBuffer || view < kViewAmplitude || view > kViewAmplitudeTrend || !ampProvider || !ampPainter)
        return;
    AddCursorLabel(ampPainter, ampProvider);
}

// Both pointers must be valid; AddCursorMarks checks them beforehand. The marks are switched on
// even if the provider refuses the label, but the update is requested only for a label really
// added.
bool GraphWnd_Spec::AddCursorLabel(IGraph* painter, IProviderSpecLine* provider) {
    const double x = cursor.GetPosition();
    // The value the cursor bar shows, so that label and bar agree after a jump onto a peak.
    const double y = CursorValueOf(provider);
    const QString text = LabelText(provider, x, y);
    const bool added = provider->AddLabel(text, x, CursorLabelBoxY(painter, provider, text, x), 1, x, y);
    ShowMarksAfterAdding();
    if (added)
        RequestUpdate(5);
    return added;
}

// Finds the height of a new label's box, in axis units, so that it covers neither the cursor's own
// row of labels nor the box of another user label. Without usable transforms the result is the
// span of the scale.
double GraphWnd_Spec::CursorLabelBoxY(IGraph* painter, IProviderSpecLine* provider, const QString& text,
                                      double x) {
    CScale scale;
    painter->GetYScale(&scale);
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    if (!painter->GetTransforms(&tx, &ty) || !tx || !ty)
        return scale.GetSpan();
    const QRect plot = painter->GetArea().GetGraphRect();
    const bool belowRow = cursor.DrawsTopLabels();
    int top = belowRow ? plot.top() + CCursorDynamic::TopLabelRowHeight()
                       : RoundToInt(ty->Transform(scale.GetSpan()));
    // This label is never stored: it is set up only to learn how wide and high a box with this
    // text becomes.
    CMovableLabel box;
    box.Setup(QString(), text, x, 0.0, x, 0.0, CMovableLabel::kShowAll, CMovableLabel::kUserLabel, 0);
    const int left = RoundToInt(tx->Transform(x));
    // Boxes at the same height and overlapping columns would hide each other's text.
    bool moved = false;
    std::vector<CMovableLabel*>* labels = provider->GetLabelList();
    // After each move all labels are tested again, since the new place may touch one already
    // passed. With 20 pixel boxes, a label at 10 has its bottom at 30, so the new box goes to 32
    // and the search restarts. A move always goes down and stops at the plot's lower edge, so the
    // loop ends.
    for (bool again = labels != nullptr; again;) {
        again = false;
        const QRect mine(left, top, box.m_BoxWidth + 1, box.m_BoxHeight + 1);
        for (const CMovableLabel* other : *labels) {
            // Only user labels with a known place count as obstacles; DBL_MAX marks a box without
            // one, and transforming it would give no usable pixel.
            if (!other || other->m_LabelType != CMovableLabel::kUserLabel || other->m_TextX == DBL_MAX ||
                other->m_TextY == DBL_MAX)
                continue;
            const QRect theirs(RoundToInt(tx->Transform(other->m_TextX)),
                               RoundToInt(ty->Transform(other->m_TextY)), other->m_BoxWidth + 1,
                               other->m_BoxHeight + 1);
            // If the box would no longer fit above the lower edge, it stays where it is and the
            // overlap is accepted.
            if (theirs.intersects(mine) && theirs.bottom() + 2 + box.m_BoxHeight < plot.bottom()) {
                top = theirs.bottom() + 2;
                again = moved = true;
                break;
            }
        }
    }
    // The pixel is converted back only when the box does not stand at the default height.
    // Otherwise the exact span is returned, without the rounding to whole pixels.
    return belowRow || moved ? ty->InverseTransform(top) : scale.GetSpan();
}

// An amplitude line can name its bare unit, which suits a label better than the whole axis text
// that the other lines give.
QString GraphWnd_Spec::YUnitText(IProviderSpecLine* provider) {
    if (auto* amplitude = dynamic_cast<CProviderAmplitude*>(provider))
        return amplitude->GetAmplitudeUnitText();
    return provider ? provider->GetYAxisText() : QString();
}

// Writes the position with its unit, a semicolon, a line break, then the value with its unit. The
// provider must not be null here, although YUnitText would accept that.
QString GraphWnd_Spec::LabelText(IProviderSpecLine* provider, double x, double y) {
    const int digits = g_UserGlobalSettings.ValPrec;
    return FormatValueText(x, digits) + QStringLiteral(" ") + provider->GetXUnitText() +
           QStringLiteral("; ") + QStringLiteral("\r\n") + FormatValueText(y, digits) + QStringLiteral(" ") +
           YUnitText(provider);
}

// Finds the line a painter draws. The waterfall, spectrogram and overlay draw many records with
// one painter, so there the active record's line is returned, or null if none is active.
IProviderSpecLine* GraphWnd_Spec::GetPainterProvider(IGraph* painter) {
    if (!painter)
        return nullptr;
    if (ampPainter && painter == static_cast<IGraph*>(ampPainter))
        return ampProvider;
    if (phasePainter && painter == static_cast<IGraph*>(phasePainter))
        return phaseProvider;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    const bool recordPainter = (waterfallPainter && painter == static_cast<IGraph*>(waterfallPainter)) ||
                               (spectrogramPainter && painter == static_cast<IGraph*>(spectrogramPainter)) ||
                               (overlayPainter && painter == static_cast<IGraph*>(overlayPainter));
    if (recordPainter) {
        for (IProviderSpecLine* provider : recordAmpProviders)
            if (provider && provider->IsActiveRecord())
                return provider;
        return nullptr;
    }
    // Stack painters and record lines belong together by their index. While the numbers differ, an
    // index could lead to the wrong record, so no line is returned.
    if (stackPainters.size() == recordAmpProviders.size())
        for (size_t i = 0; i < stackPainters.size(); ++i)
            if (painter == static_cast<IGraph*>(stackPainters[i]))
                return recordAmpProviders[i];
    return nullptr;
}

void GraphWnd_Spec::OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) {
    if (!graph_rights::CanEditData())
        return;
    // The click is stored first because the posted messages below carry no arguments and run only
    // after this function has returned; the editing that follows finds its target through these
    // members.
    clickPoint = point;
    activePainter = painter;
    clickedOverlay.Set(painter, movable);
    if (!dataBuffer)
        return;
    const bool band = movable && movable->GetType() == kMovableBand;
    // With Ctrl a double-click adds instead of editing: a band on an empty place, a limit value on
    // a band. On any other overlay it does nothing.
    if ((flags & MK_CONTROL) != 0) {
        if (!movable)
            PostMessage(WM_SPEC_ADD_BAND);
        else if (band)
            PostMessage(WM_SPEC_ADD_LIMIT_VALUE);
        return;
    }
    if (band) {
        // The part that was hit decides: the body and the edges edit the band, its level line
        // edits the limit value, and any other part is ignored.
        const int part = static_cast<CMovableBand*>(movable)->m_HitPart;
        if (part >= CMovableBand::kPartBody && part <= CMovableBand::kPartHighEdge)
            PostMessage(WM_SPEC_EDIT_BAND);
        else if (part == CMovableBand::kPartLevel)
            PostMessage(WM_SPEC_EDIT_LIMIT_VALUE);
        return;
    }
    if (!CanUseRecordCommands())
        return;
    auto* label =
        movable && movable->GetType() == kMovableLabel ? static_cast<CMovableLabel*>(movable) : nullptr;
    // Labels the program creates itself are not edited by hand; only user labels and empty places
    // go further.
    if (label && label->m_LabelType != CMovableLabel::kUserLabel)
        return;
    // A label added while marks are hidden would not be seen, so the user agrees to show them
    // first. Cancel ends the command.
    if (!GetShowMarks()) {
        if (ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel,
                           MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        SetShowMarks(true);
        // That update rebuilds the providers on the worker: the one asked for below is the new one.
        WaitUntilIdle();
    }
    if (!painter)
        return;
    // Looked up only after the wait above, because a pointer taken before the marks were switched
    // on could belong to a line that has since been replaced.
    IProviderSpecLine* provider = GetPainterProvider(painter);
    if (!provider)
        return;
    if (label) {
        CLabelAddOrEditDlg dialog(label, this);
        if (dialog.DoModal() != IDOK)
            return;
        // An update may have run while the dialog was open: the label is looked up again.
        IProviderSpecLine* now = nullptr;
        if (CMovableLabel* edited = ClickedLabel(now);
            edited && now->SetLabelText(edited, dialog.GetText(), dialog.GetLink()))
            RequestUpdate(5);
        return;
    }
    double x = 0.0;
    double y0 = 0.0;
    if (!painter->PixelToValue(&point, &x, &y0))
        return;
    // The height of the click is dropped. The label takes the line's own value at that position,
    // so clicking above a peak still gives the peak's value.
    const double y = provider->GetValueAt(x);
    CLabelAddOrEditDlg dialog(LabelText(provider, x, y), this);
    if (dialog.DoModal() != IDOK)
        return;
    CScale scale;
    painter->GetYScale(&scale);
    if (provider->AddLabel(dialog.GetText(), x, scale.GetSpan(), dialog.GetLink(), x, y))
        RequestUpdate(5);
}

// The list points into fixedCursors itself, so its entries are valid only while that container is
// unchanged.
std::vector<IMovable*> GraphWnd_Spec::GetExtraMovables() {
    std::vector<IMovable*> list;
    for (CCursorDynamic& fixed : fixedCursors)
        list.push_back(&fixed);
    return list;
}

void GraphWnd_Spec::GetFurtherCursors(std::vector<ICCursor*>& cursors) {
    for (CCursorDynamic& fixed : fixedCursors)
        cursors.push_back(&fixed);
}

// ======== Keys ========

double GraphWnd_Spec::LineSpacingOrOne(IProviderSpecLine* provider) {
    // A null provider also gives 1, since the cast fails before the pointer is used. The negated
    // comparison catches NaN as well as 0 and negative spacings, so callers can divide by the
    // result.
    double spacing = 0.0;
    if (!dynamic_cast<CProvideSpecLine*>(provider) || !provider->GetXSpacing(spacing) || !(spacing > 0.0) ||
        !std::isfinite(spacing))
        return 1.0;
    return spacing;
}

void GraphWnd_Spec::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    // The painter is active only while the key is handled and is cleared at the end. A case that
    // returned early instead of using break would leave it set.
    activePainter = painter ? painter : GetActivePainter();
    const int view = GetViewMode();
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: {
        if (!dataBuffer || view == kViewSpectrograph)
            break;
        const int page = GetStackedGraphCountInForce();
        const bool keep = KeepsScales(GetViewParams());
        const bool waterfall = view == kViewWaterfall;
        // Without Shift the keys move through the records in time; with Shift they choose the
        // active line among the cells shown, which needs at least two of them.
        if (!IsShiftKeyDown()) {
            WaitForPendingUpdate();
            if (waterfall) {
                // The waterfall runs the other way, and the page keys move by one record.
                StepNextRecord(key == VK_UP || key == VK_PRIOR);
            } else if (key == VK_UP || key == VK_DOWN) {
                StepNextRecord(key == VK_DOWN);
            } else {
                // A page is as many records as the stacked view has graphs: with 4 graphs, Page
                // Down moves by 4 and Page Up by -4.
                StepRecordsBy(key == VK_NEXT ? page : -page);
            }
            NotifyCursorChanged();
            cursor.SetPosition(cursor.GetPosition(), false);
            PostRefresh();
            if (waterfall && GetShownCellCount() <= 1) {
                cursorBarRebuild = 1;
                RequestUpdate(5);
            } else if (view != kViewUnused) {
                if (!keep) {
                    yScale.SetAutoFit(1);
                    phaseScale.SetAutoFit(1);
                }
                cursorBarRebuild = 1;
                RequestUpdate(2);
                if (!waterfall)
                    RefreshFamilyList();
            }
        } else if (GetShownCellCount() > 1) {
            WaitForPendingUpdate();
            // With a page of 4 the steps are -1, 1, -4 and 4 for Up, Down, Page Up and Page Down.
            // The waterfall reverses only the arrows, so there Up gives 1 and Page Up still gives
            // -4.
            int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
            if (waterfall && (key == VK_UP || key == VK_DOWN))
                step = -step;
            dataBuffer->StepActiveLine(step);
            NotifyOwnerTab();
            PostRefresh();
            if (waterfall) {
                cursorBarRebuild = 1;
                RequestUpdate(5);
            } else if (view == kViewUnused) {
                RequestUpdate(2);
            } else {
                if (!keep) {
                    yScale.SetAutoFit(1);
                    phaseScale.SetAutoFit(1);
                }
                cursorBarRebuild = 1;
                RequestUpdate(2);
            }
        } else {
            // Nothing was moved, so this leaves the switch before the label panel is refreshed.
            break;
        }
        if (labelPanel)
            RefreshRecordLabels();
        break;
    }
    case VK_LEFT:
    case VK_RIGHT: {
        const int mode = cursor.GetMode();
        if (!dataBuffer || view == kViewSpectrograph || mode < 1 || mode > 10 || !activePainter ||
            view < kViewAmplitude || view > kViewOverlay)
            break;
        IProviderSpecLine* provider = GetPainterProvider(activePainter);
        if (!provider)
            break;
        // A band cursor jumps from band to band, not from line to line. It needs the place of its
        // present label as a starting point and stays put if that label is no longer found.
        if (mode == kCursorBand) {
            auto* source = dynamic_cast<IBandLabelSource*>(provider);
            double here = 0.0;
            double value = 0.0;
            if (!source || !source->GetBandLabel(cursor.GetLabel(), here, value))
                break;
            const std::pair<double, QString>* best = nullptr;
            const auto labels = source->GetBandLabels();
            for (const auto& label : labels) {
                if (label.second == cursor.GetLabel())
                    continue;
                // Only bands on the side of the arrow remain, and the nearest of them wins. A band
                // at the very same place but with another label still counts, and of two equally
                // near the first in the list is kept.
                if (key == VK_LEFT ? label.first > here : label.first < here)
                    continue;
                if (!best || std::fabs(label.first - here) < std::fabs(best->first - here))
                    best = &label;
            }
            if (!best)
                break;
            cursor.SetLabelAndPosition(best->first, best->second, true);
        } else {
            double df = 0.0;
            // A line spacing that is not above 0 gives no step: the cursor stays.
            if (!provider->GetXSpacing(df) || !(df > 0.0) || !std::isfinite(df))
                break;
            const bool fine = IsCtrlKeyDown();
            const double s = fine ? df / 10.0 : df;
            const double x = cursor.GetPosition();
            // The nearest line is the starting point. With a spacing of 2.5 and the cursor at 6, k
            // is 2 and the line is 5: Left goes to 5 and Right to 7.5. From 5 exactly, Left gives
            // 2.5. With Ctrl the step is 0.25, so 6 becomes 5.75 or 6.25.
            const double k = RoundHalfAway(x / s);
            double next = 0.0;
            if (key == VK_LEFT) {
                next = fine ? k * s - s : k * df;
                if (!fine && !(next < x))
                    next -= df;
            } else {
                next = fine ? k * s + s : k * df;
                if (!fine && !(next > x))
                    next += df;
            }
            // A step that would leave the visible axis is dropped, so the cursor stays inside the
            // picture.
            if (xScale.Contains(next))
                cursor.SetPosition(next, true);
        }
        const bool trendView = view == kViewAmplitudeTrend || view == kViewAmplitudeTrendAmplSpd;
        if (!(key == VK_RIGHT && view == kViewAmplitudeTrend) &&
            dataBuffer->GetLabelDisplayMode() == kLabelTypeMarkedLines) {
            CDataCell* cell = GetActiveDataCell();
            CBranch* machine = cell ? cell->GetMachine() : nullptr;
            if (machine && machine->GetElMFlHz() == -1.0)
                ZoomToMarkedLines(1);
        }
        // OnCursorEdited rebuilds the trends, requests the update and passes a locked cursor on by
        // itself; the other views do the last two here.
        if (trendView) {
            OnCursorEdited(&cursor);
        } else {
            RequestUpdate(5);
            if (g_UserGlobalSettings.LockCursor)
                AlignCursor();
        }
        break;
    }
    case 'C':
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        break;
    }
    activePainter = nullptr;
}

// ======== Record stepping ========

bool GraphWnd_Spec::StepToNearestTime(double time) {
    return dataBuffer && dataBuffer->SelectRecordNearestTime(time);
}

bool GraphWnd_Spec::StepNextRecord(bool forward) {
    return dataBuffer && dataBuffer->StepToNeighbourRecord(forward);
}

// A negative count goes back in the list, as Page Up uses it. Without data the result is false and
// nothing moves.
bool GraphWnd_Spec::StepRecordsBy(int n) {
    return dataBuffer && dataBuffer->StepActiveRecord(n);
}

// ======== Cursor modes from outside the picture ========

void GraphWnd_Spec::SetCursorMode(int mode) {
    if (!dataBuffer || !SupportsCursorMode(mode))
        return;
    const CScale& axis = xScale;
    // The axis may run either way, so its ends are sorted before positions are compared with them.
    const double from = std::min(axis.GetFrom(), axis.GetMax());
    const double to = std::max(axis.GetFrom(), axis.GetMax());
    if (mode == cursor.GetMode()) {
        // The present mode again switches the cursor off.
        if (g_UserGlobalSettings.SkipToSpd)
            cursor.SetPosition(0.0, true);
        mode = kCursorNone;
    } else if (mode == kCursorBand) {
        auto* provider = dynamic_cast<CProviderSpecAmplitude*>(GetActiveAmplitudeProvider());
        std::vector<CMovableBand*>* bands = provider ? provider->GetBandOverlays() : nullptr;
        CMovableBand* chosen = nullptr;
        if (bands) {
            // The first band whose centre lies inside the visible axis is preferred, otherwise the
            // first band at all is taken. With no bands the cursor keeps its place, but the mode
            // is still set.
            for (CMovableBand* b : *bands)
                if (b && b->GetCentre() > from && b->GetCentre() < to) {
                    chosen = b;
                    break;
                }
            if (!chosen)
                for (CMovableBand* b : *bands)
                    if (b) {
                        chosen = b;
                        break;
                    }
        }
        if (chosen)
            cursor.SetLabelAndPosition(chosen->GetCentre(), chosen->m_Title, true);
    } else {
        IProviderSpecLine* provider = GetActiveAmplitudeProvider();
        // A spacing that is not above 0 counts as 1, as a missing provider does.
        const double d = LineSpacingOrOne(provider);
        const double p = cursor.GetPosition();
        // A cursor already inside the axis stays where the user put it. One on or beyond an end is
        // moved, since it would be hard to see or to grab.
        if (mode != kCursorNone && (p <= from || p >= to)) {
            double b = -1.0;
            if (provider) {
                const double speedHz = provider->GetSpeedInUnit(k220::UnitHz);
                b = speedHz;
                // DBL_MAX stands for a record without speed, and the negated test also rejects
                // NaN. The conversion works on b in place, so a failure sets it back to -1 and the
                // fallback below applies.
                if (!(speedHz < DBL_MAX) ||
                    !ConvertValueBetweenUnits(&b, 1, dataBuffer->GetXUnitCode(), speedHz))
                    b = -1.0;
            }
            // The speed line is the preferred place, otherwise a tenth of the way into the axis.
            // On an axis from 0 to 1000 with spacing 2.5, a speed of 24.7 gives the line at 22.5;
            // without a speed the cursor goes to 100.
            if (!(b > 0.0) || b < from || b > to)
                b = from + 0.1 * (to - from);
            cursor.SetPosition(std::trunc(b / d) * d, false);
        }
        if (mode >= kCursorHarmonic && mode <= kCursorDeltaMax && cursor.GetSpacing() <= 0.0) {
            const double span = to - from;
            double w = cursor.GetPosition();
            // The distance starts as the cursor's own position. If twice that exceeds the span, or
            // it is less than two lines, a tenth of the span is used, cut to whole lines: at 600
            // on a span of 1000 with spacing 2.5 it becomes 100.
            if (2.0 * w > span || w < 2.0 * d)
                w = std::trunc(0.1 * span / d) * d;
            cursor.SetSidebandSpacing(w, false);
        }
    }
    // Position and spacing are ready by now, so the bar and the picture are built once, from the
    // final values.
    ApplyCursorMode(mode);
    if (g_UserGlobalSettings.LockCursor)
        AlignCursor();
}

// Takes over mode, position and spacing from another window's cursor. It returns 0 if the cursor
// cannot be used here, for instance because of its kind, its axis or a unit that does not convert.
int GraphWnd_Spec::AdoptCursor(ICCursor* source, IGraphWnd* sourceWindow) {
    auto* dynamic = dynamic_cast<CCursorDynamic*>(source);
    const int view = GetViewMode();
    if (!dataBuffer || !sourceWindow || view == kViewSpectrograph || !dynamic)
        return 0;
    const int mode = dynamic->GetMode();
    double x = dynamic->GetPosition();
    double s = dynamic->GetSpacing();
    if (auto* spectrum = dynamic_cast<GraphWnd_Spec*>(sourceWindow)) {
        const bool otherCepstrum = spectrum->dataBuffer && spectrum->dataBuffer->IsCepstrumBuffer();
        // A quefrency and a frequency cannot mark the same place, so a cepstrum and a spectrum do
        // not exchange cursors.
        if (otherCepstrum != dataBuffer->IsCepstrumBuffer())
            return 0;
        const int from = spectrum->dataBuffer ? spectrum->dataBuffer->GetXUnitCode() : 1;
        const int to = dataBuffer->GetXUnitCode();
        // Both values are converted in local copies, so a failed conversion leaves this window's
        // cursor untouched. The active line's speed is needed because an axis in orders depends on
        // it.
        if (from != to) {
            auto* provider = dynamic_cast<CProvideSpecLine*>(GetActiveAmplitudeProvider());
            if (!provider)
                return 0;
            const double speedHz = provider->GetSpeedInUnit(k220::UnitHz);
            if (!ConvertValueBetweenUnits(&x, from, to, speedHz) ||
                !ConvertValueBetweenUnits(&s, from, to, speedHz))
                return 0;
        }
    } else if (auto* other = dynamic_cast<IGWndDyn*>(sourceWindow)) {
        // Other kinds of window deliver position and spacing already in this window's unit, so no
        // conversion follows.
        if (!other->GetCursorInUnit(&x, &s, GetXUnit()))
            return 0;
    } else {
        return 0;
    }
    const bool trendView = view == kViewAmplitudeTrend || view == kViewAmplitudeTrendAmplSpd;
    // Another mode also changes the bar, so the values are put in first and ApplyCursorMode does
    // the rest. With the same mode only the values move and a plain update is enough.
    if (mode != cursor.GetMode()) {
        cursor.SetSidebandSpacing(s, false);
        cursor.SetPosition(x, false);
        if (mode == kCursorBand && !SnapBandCursor(cursor, false))
            return 0;
        if (trendView) {
            RebuildBufferTrends(dataBuffer);
            trendUnitScales.SetAutoFitAll(1);
            FitTrendUnitScales();
        }
        return ApplyCursorMode(mode);
    }
    cursor.SetSidebandSpacing(s, false);
    if (mode == kCursorBand) {
        cursor.SetPosition(x, false);
        if (!SnapBandCursor(cursor, true))
            return 0;
    } else {
        cursor.SetPosition(x, true);
    }
    if (trendView) {
        RebuildBufferTrends(dataBuffer);
        trendUnitScales.SetAutoFitAll(1);
        FitTrendUnitScales();
        RequestUpdate(4);
    } else {
        RequestUpdate(5);
    }
    return 1;
}

int GraphWnd_Spec::SetDynamicCursorPosition(double x, IGraphWnd* sourceWindow) {
    if (!dataBuffer)
        return 0;
    // With a source window the x passed in is replaced by that window's cursor frequency in Hz,
    // converted to this axis if its unit is not Hz. Without one, x is taken as it is, in this
    // window's own unit.
    if (sourceWindow) {
        auto* spectrum = dynamic_cast<GraphWnd_Spec*>(sourceWindow);
        if (!spectrum || spectrum->cursor.GetMode() == 0)
            return 0;
        double hz = 0.0;
        if (!spectrum->GetCursorFrequencyHz(&hz))
            return 0;
        x = hz;
        const int own = dataBuffer->GetXUnitCode();
        if (own != 1) {
            auto* provider = dynamic_cast<CProvideSpecLine*>(GetActiveAmplitudeProvider());
            if (!provider || !ConvertValueBetweenUnits(&x, 1, own, provider->GetSpeedInUnit(k220::UnitHz)))
                return 0;
        }
    }
    // An active cursor keeps its mode and just moves. If it is off, the position is set first and
    // then the single cursor is switched on there.
    if (cursor.GetMode() != 0) {
        cursor.SetPosition(x, true);
        RequestUpdate(5);
        return 1;
    }
    cursor.SetPosition(x, false);
    return ApplyCursorMode(kCursorSingle);
}

void GraphWnd_Spec::OnFirstUpdateDone() {
    // On the worker: the cursor is restored on the GUI thread.
    PostMessage(WM_SPEC_FIRST_UPDATE_DONE);
}

intptr_t GraphWnd_Spec::OnFirstUpdateDoneMsg(uintptr_t, intptr_t) {
    if (!g_UserGlobalSettings.KeepCursor || !dataBuffer)
        return 0;
    const auto& markers = GetKeptSpecViews().Markers;
    const auto found = markers.find(kSpecGraphKind);
    if (found == markers.end())
        return 0;
    const KeptMarkerState kept = found->second;
    // The line supplies the speed for converting units, which is why the cursor is restored only
    // after the first update has created the lines.
    IProviderSpecLine* provider = GetActiveAmplitudeProvider();
    if (!provider)
        return 0;
    const double speedHz = provider->GetSpeedInUnit(k220::UnitHz);
    const int own = dataBuffer->GetXUnitCode();
    double position = kept.Position;
    double spacing = kept.Width;
    // A kept value that does not convert is not taken.
    if (!ConvertValueBetweenUnits(&position, kept.Unit, own, speedHz) ||
        !ConvertValueBetweenUnits(&spacing, kept.Unit, own, speedHz))
        return 0;
    // Position and spacing are set directly, while the mode goes through a posted command, so the
    // bar and the picture change when that command is handled, with both values already in place.
    cursor.SetPosition(position, false);
    cursor.SetSidebandSpacing(spacing, false);
    PostCursorModeCommand(this, kept.Mode);
    return 0;
}

// Moves the cursor to the band whose centre is nearest, whether or not it is visible. With bands
// at 90 and 110 and the cursor at 100, the later one in the list is chosen. The result is 0, with
// the cursor unchanged, when there are no bands.
int GraphWnd_Spec::SnapBandCursor(CCursorDynamic& target, bool notify) {
    auto* provider = dynamic_cast<CProviderSpecAmplitude*>(GetActiveAmplitudeProvider());
    std::vector<CMovableBand*>* bands = provider ? provider->GetBandOverlays() : nullptr;
    if (!bands)
        return 0;
    CMovableBand* nearest = nullptr;
    for (CMovableBand* band : *bands) {
        // Of equal distances the later band wins.
        if (band && (!nearest || std::fabs(band->GetCentre() - target.GetPosition()) <=
                                     std::fabs(nearest->GetCentre() - target.GetPosition())))
            nearest = band;
    }
    if (!nearest)
        return 0;
    // The band's title goes in together with its centre, because the arrow keys use that label to
    // find the band they start from.
    target.SetLabelAndPosition(nearest->GetCentre(), nearest->m_Title, notify);
    return 1;
}
